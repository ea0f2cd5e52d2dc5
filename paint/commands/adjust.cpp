// Adjust commands of the document: each opens its dialog on the live image, which the
// dialog previews in place; OK puts the image as it was before onto the undo ring.
#include <memory>

#include "adjust_dialogs.h"
#include "adjust_rows.h"
#include "command_services.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "framework.h"
#include "image_helpers.h"
#include "levels_dlg.h"
#include "win/guard.h"

int RedrawDocumentViews(const RECT* imageRect, BOOL paletteChanged, int /*userData*/, CDocEdit* document)
{
    if (document && imageRect)
        document->RedrawImageRect(*imageRect, paletteChanged);
    return 0;
}

BOOL PickImageColor(COLORREF* colour, int screenX, int screenY, CDocEdit* document)
{
    WA* image = document ? document->Image() : nullptr;
    if (!colour || !image)
        return FALSE;
    const POINT screen = {screenX, screenY};
    // The deepest window under the point.
    HWND window = ::WindowFromPoint(screen);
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
    if (at.x < 0 || at.y < 0 || at.x >= image->m_nWidth || at.y >= image->m_nHeight)
        return FALSE;
    PixelAccessPtr read(image, 0);
    BYTE a = 0, b = 0, c = 0;
    const bool got = read && win::Guard<bool>(false, [&] { return read->GetPixel(at.x, at.y, &a, &b, &c) != 0; });
    if (!got)
        return FALSE;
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

// The dialog's SetImage: the dialogs with eyedroppers also take the colour-pick routine.
template <class Dialog>
void GiveImage(Dialog& dialog, WA* image, LPFRG fragment, int degree, CDocEdit& doc)
{
    dialog.SetImage(image, fragment, degree, RedrawDocumentViews, &doc);
}

void GiveImage(CLevelsDlg& dialog, WA* image, LPFRG fragment, int degree, CDocEdit& doc)
{
    dialog.SetImage(image, fragment, degree, RedrawDocumentViews, PickImageColor, &doc);
}

template <class Dialog>
void RunAdjustment(CDocEdit& doc)
{
    WA* image = doc.Image();
    if (!image)
        return;
    doc.CommitPendingPastes();
    CommandServices()->FinishText();
    auto dialog = std::make_unique<Dialog>();
    // The image as it is now goes onto the undo ring at OK.
    WAPtr undo(DuplicateImage(image));
    if (!undo) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    // No selection is no fragment: the whole image, every pixel adjusted alike (a
    // whole-image rectangle would be feathered along the image border).
    GiveImage(*dialog, image, doc.Selection(), CommandServices()->EdgeHidingDegree(), doc);
    if (dialog->DoModal() == IDOK) {
        doc.PushUndo(undo.release());
        doc.SetModified(TRUE);
    }
}

}  // namespace

void AdjustBrightnessContrast(CDocEdit& doc) { RunAdjustment<CBrightnessContrastDlg>(doc); }

void AdjustSmartTune(CDocEdit& doc) { RunAdjustment<CSmartTuneDlg>(doc); }

void AdjustLevels(CDocEdit& doc) { RunAdjustment<CLevelsDlg>(doc); }

void UpdateAdjust(CDocEdit& doc, CCmdUI* ui)
{
    WA* image = doc.Image();
    ui->Enable(image && AdjustAllowed(image->m_nKind, doc.Selection() != nullptr));
}
