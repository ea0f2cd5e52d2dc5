// Adjust commands of the document: each opens its dialog on the live image, which the
// dialog previews in place; OK puts the image as it was before onto the undo ring.
#include <memory>

#include "adjust_dialogs.h"
#include "adjust_rows.h"
#include "curves_dlg.h"
#include "hue_sat_dlg.h"
#include "levels_dlg.h"
#include "command_services.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "framework.h"
#include "image_helpers.h"
#include "win/guard.h"

// The commands share one path: RunAdjustment settles pending pastes and text, copies the image for
// undo, gives the dialog its image, selection, edge hiding degree and callbacks, and runs it
// modally. RedrawDocumentViews and PickImageColor are those callbacks; the dialog gets the
// document pointer along with them, and they receive it as their last argument. The two update
// functions enable the menu items according to the image kind and whether a selection exists.
int RedrawDocumentViews(const RECT* imageRect, BOOL paletteChanged, int /*userData*/, CDocEdit* document)
{
    if (document && imageRect)
        document->RedrawImageRect(*imageRect, paletteChanged);
    return 0;
}

// Goes from the screen point to the window under it, to that window's client point, to an image
// position and then to the pixel. The colour is written only on success; every FALSE leaves it as
// it was.
BOOL PickImageColor(COLORREF* colour, int screenX, int screenY, CDocEdit* document)
{
    WA* image = document ? document->Image() : nullptr;
    if (!colour || !image)
        return FALSE;
    const POINT screen = {screenX, screenY};
    // The deepest window under the point.
    HWND window = ::WindowFromPoint(screen);
    // ChildWindowFromPoint looks only at immediate children, so the walk descends one level per
    // pass and converts the original screen point afresh for each window. It ends when no child,
    // or the window itself, is returned.
    while (window) {
        POINT client = screen;
        ::ScreenToClient(window, &client);
        HWND child = ::ChildWindowFromPoint(window, client);
        if (!child || child == window)
            break;
        window = child;
    }
    POINT client = screen, at;
    if (!window || !::ScreenToClient(window, &client) || !document->ViewPointToImage(window, client, &at))
        return FALSE;
    // Positions run from 0 to size - 1: in an image 640 pixels wide, x = 639 is read and x = 640
    // is refused.
    if (at.x < 0 || at.y < 0 || at.x >= image->m_nWidth || at.y >= image->m_nHeight)
        return FALSE;
    PixelAccessPtr read(image, 0);
    BYTE a = 0, b = 0, c = 0;
    // The access object is tested first, so GetPixel is not called through an empty pointer.
    const bool got = read && win::Guard<bool>(false, [&] { return read->GetPixel(at.x, at.y, &a, &b, &c) != 0; });
    if (!got)
        return FALSE;
    // True-colour pixels give red, green and blue in a, b and c: 255, 128, 0 becomes 0x0080FF. For
    // the other kinds a is a palette index, and b and c are not used.
    if (image->m_nKind == WA_KIND_TRUE) {
        *colour = COLORREF(a | b << 8 | c << 16);
    } else {
        PALETTEENTRY entry = {};
        image->GetPaletteEntries(a, 1, &entry);
        *colour = COLORREF(entry.peRed | entry.peGreen << 8 | entry.peBlue << 16);
    }
    return TRUE;
}

namespace {

// make(): the dialog; start(dialog, image, selection, degree): its SetImage.
template <class Make, class Start>
void RunAdjustment(CDocEdit& doc, Make make, Start start)
{
    WA* image = doc.Image();
    if (!image)
        return;
    // Both calls come before the copy, so whatever they change in the image is part of the undo
    // state.
    doc.CommitPendingPastes();
    CommandServices()->FinishText();
    auto dialog = make();
    // The image as it is now goes onto the undo ring at OK.
    WAPtr undo(DuplicateImage(image));
    // Stops before the dialog is given the image, so no adjustment can start that could not be
    // undone.
    if (!undo) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    // No selection is no fragment: the whole image, every pixel adjusted alike (a
    // whole-image rectangle would be feathered along the image border).
    start(*dialog, image, doc.Selection(), CommandServices()->EdgeHidingDegree());
    // On any other result the copy is freed with its WAPtr and nothing is restored here, so
    // putting back previewed pixels is left to the dialog.
    if (dialog->DoModal() == IDOK) {
        // release() gives up ownership to the undo ring; otherwise the WAPtr would free the copy
        // on return.
        doc.PushUndo(undo.release());
        doc.SetModified(TRUE);
    }
}

// For dialogs that have a default constructor and take their image through SetSource. Capturing
// the document by reference holds, because the modal dialog ends before this call returns.
template <class Dialog>
void RunAdjustment(CDocEdit& doc)
{
    RunAdjustment(
        doc, [] { return std::make_unique<Dialog>(); },
        [&doc](Dialog& dialog, WA* image, LPFRG selection, int degree) {
            dialog.SetSource(image, selection, degree, RedrawDocumentViews, &doc);
        });
}

}  // namespace

void AdjustBrightnessContrast(CDocEdit& doc) { RunAdjustment<CBrightnessContrastDlg>(doc); }

void AdjustSmartTune(CDocEdit& doc) { RunAdjustment<CSmartTuneDlg>(doc); }

void AdjustLevels(CDocEdit& doc)
{
    RunAdjustment(
        doc, [] { return std::make_unique<CLevelsDlg>(); },
        [&doc](CLevelsDlg& dialog, WA* image, LPFRG selection, int degree) {
            // This dialog also takes the colour picking callback, which the SetSource form has no
            // place for.
            dialog.SetImage(image, selection, degree, RedrawDocumentViews, PickImageColor, &doc);
        });
}

void AdjustCurves(CDocEdit& doc)
{
    RunAdjustment(
        doc, [] { return std::make_unique<CCurvesDlg>(); },
        [&doc](CCurvesDlg& dialog, WA* image, LPFRG selection, int degree) {
            dialog.SetImage(image, selection, degree, RedrawDocumentViews, PickImageColor, &doc);
        });
}

void AdjustHueSaturation(CDocEdit& doc)
{
    // Only the paint colour is used, copied into the lambda for the dialog's constructor;
    // GetColors delivers both.
    COLORREF paint = 0, paper = 0;
    CommandServices()->GetColors(&paint, &paper);
    RunAdjustment(
        doc, [paint] { return std::make_unique<CHueSaturationDlg>(paint); },
        [&doc](CHueSaturationDlg& dialog, WA* image, LPFRG selection, int degree) {
            dialog.SetImage(image, selection, degree, RedrawDocumentViews, &doc);
        });
}

void UpdateAdjustHueSaturation(CDocEdit& doc, CCmdUI* ui)
{
    WA* image = doc.Image();
    // Without an image the kind is never read and the item is disabled. Hue and saturation have an
    // allowance test of their own, separate from the one in UpdateAdjust.
    ui->Enable(image && HueSaturationAllowed(image->m_nKind, doc.Selection() != nullptr));
}

void UpdateAdjust(CDocEdit& doc, CCmdUI* ui)
{
    WA* image = doc.Image();
    ui->Enable(image && AdjustAllowed(image->m_nKind, doc.Selection() != nullptr));
}
