// The insert tool's option pane "Image To Insert" (the fragment image as a thumbnail, the
// preview switch, Interpolate and the dithering choice), its hook procedure, and the
// preview: the fragment image scaled to the placement rectangle and cut by the mask, laid
// as an overlay into the draw context of the window that shows the target.
#include "inserttool.h"

#include <algorithm>

#include "qdfrg.h"
#include "qdlang.h"
#include "qdtmb.h"
#include "qdwablt.h"

namespace tavrin {

namespace {

// Adds the pane's live id shift to a template id: id 102 with a shift of 1000 looks up control
// 1102. While no pane is shown the result is null, so a caller can test it instead of b->pane.
HWND Control(const InsertBlock* b, int id) { return b->pane ? GetDlgItem(b->pane, id + b->paneShift) : nullptr; }

// Nulls the pointer along with the release, so ForgetPreview can run again on an empty preview
// without releasing twice.
void ReleaseImage(WA*& image)
{
    if (image)
        image->Release();
    image = nullptr;
}

// Invalidates a rectangle of image coordinates (through `placement` first when given)
// in the window, without erasing.
void InvalidateImageArea(HWND window, QD_DRAWCONTEXT* dc, RECT area, const QDXFORM* placement)
{
    // The area passes through up to two mappings: `placement` takes fragment pixels to image
    // coordinates, then the draw context's transform takes those to window coordinates.
    if (placement)
        placement->RevXForm(&area, QDXF_RECT);
    if (dc->m_xform.RevXForm(&area, QDXF_RECT))
        InvalidateRect(window, &area, FALSE);
}

void RemoveOverlay(QNHOST host, InsertBlock* b)
{
    Preview& p = b->preview;
    if (!p.overlay)
        return;
    QD_DRAWCONTEXT* dc = p.window ? QNGetImageDrawContext(host, p.window) : nullptr;
    if (!dc)
        return;
    // Size and placement are read through the overlay id, so both must be fetched before
    // RemoveOverlay ends that id. Together they give the window area to repaint.
    RECT area{0, 0, 0, 0};
    if (WA* shown = dc->GetOverlayImage(p.overlay)) {
        area.right = shown->GetW();
        area.bottom = shown->GetH();
        shown->Release();
    }
    QDXFORM placement;
    const bool placed = dc->GetOverlayPlacement(p.overlay, &placement) != 0;
    dc->RemoveOverlay(p.overlay);
    p.overlay = 0;
    if (placed)
        InvalidateImageArea(p.window, dc, area, &placement);
}

// The preview remembers a single overlay id, so the old overlay has to go before the new id
// overwrites it.
void AddOverlay(QNHOST host, InsertBlock* b, HWND window, const RECT& rect)
{
    RemoveOverlay(host, b);
    QD_DRAWCONTEXT* dc = QNGetImageDrawContext(host, window);
    if (!dc)
        return;
    // Stretches the whole fragment image over the rectangle: with a 100 pixel wide fragment and a
    // rectangle from 10 to 210, column 0 lands on 10 and each fragment pixel covers two image
    // columns.
    const QDXFORM placement(XFFACT(rect.left, rect.right, 0, b->fragmentImage->GetW()),
                            XFFACT(rect.top, rect.bottom, 0, b->fragmentImage->GetH()));
    b->preview.overlay = dc->AddOverlay(b->fragmentImage, b->mask, placement, 1);
    InvalidateImageArea(window, dc, rect, nullptr);
}

// Takes the overlay away and forgets what it showed.
void ForgetPreview(QNHOST host, InsertBlock* b)
{
    Preview& p = b->preview;
    // Must come before p.window is cleared, because RemoveOverlay finds the draw context through
    // that window.
    RemoveOverlay(host, b);
    p.window = nullptr;
    SetRectEmpty(&p.rect);
    ReleaseImage(p.image);
    ReleaseImage(p.mask);
}

}  // namespace

void ReleasePreview(QNHOST host, InsertBlock* b)
{
    ForgetPreview(host, b);
}

// Brings the overlay in line with the block's present state, so callers change a field and then
// call this without working out what follows. It ends in one of three ways: no preview, the
// existing overlay left alone, or a new overlay with its state recorded in b->preview.
void UpdatePreview(QNHOST host, InsertBlock* b)
{
    Preview& p = b->preview;
    HWND window = b->target ? QNSearchWAImageWnd(host, b->target, 0, 0) : nullptr;
    // An overlay belongs to the draw context of the window it was added to, so a change of window
    // has to clear the old one while p.window still names it.
    if (p.window && p.window != window)
        ForgetPreview(host, b);
    if (!window)
        return;
    QNRect r{};
    if (!InputsValid(b, true, &r) || !p.toolActive || !p.check) {
        ForgetPreview(host, b);
        return;
    }
    RECT rect;
    QNRectToRect(&rect, &r);
    if (p.window == window && p.image == b->fragmentImage && EqualRect(&p.rect, &rect))
        return;
    AddOverlay(host, b, window, rect);
    p.window = window;
    p.rect = rect;
    // The new references are taken before the old ones are released, so an image that is both old
    // and new cannot drop to zero in between.
    b->fragmentImage->AddRef();
    b->mask->AddRef();
    ReleaseImage(p.image);
    ReleaseImage(p.mask);
    p.image = b->fragmentImage;
    p.mask = b->mask;
}

void RefreshThumbnail(QNHOST host, InsertBlock* b)
{
    HWND thumbnail = Control(b, IDC_INSERT_THUMBNAIL);
    if (!thumbnail)
        return;
    // The thumbnail stays empty until both the fragment image and its mask are set.
    WA* shown = b->fragmentImage && b->mask ? b->fragmentImage : nullptr;
    SendMessageA(thumbnail, QDTMB_SETIMAGE, reinterpret_cast<WPARAM>(shown), 0);
    // 100 for each colour is what the thumbnail gets if the query leaves the values unwritten. Red
    // travels in wParam, green and blue share lParam.
    int red = 100, green = 100, blue = 100;
    QNGetMonitorGamma(host, &red, &green, &blue);
    SendMessageA(thumbnail, QDTMB_SETGAMMA, WPARAM(red), MAKELPARAM(green, blue));
}

void FillDitheringList(InsertBlock* b)
{
    if (!b->pane)
        return;
    DitherList& l = b->list;
    // Recorded even when the list ends up hidden, since InsertSetParameter compares these values
    // to decide whether a refill is needed.
    l.filled = 1;
    l.hadTarget = b->target ? 1 : 0;
    l.targetKind = b->target ? b->target->m_nKind : 0;
    HWND list = Control(b, IDC_INSERT_DITHERING), label = Control(b, IDC_INSERT_DITHER_LABEL);
    const bool shown = b->target && l.targetKind != WA_KIND_GRAY && l.targetKind != WA_KIND_TRUE;
    if (shown) {
        // Only 1-bit targets know the screens; paletted ones choose None or diffusion.
        const int count = l.targetKind == WA_KIND_BW ? 21 : 2;
        SendMessageA(list, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < count; ++i) {
            char name[64] = {};
            // Names have consecutive string ids, so the position in the list is the dithering type
            // itself and needs no translation when the user chooses.
            LoadLangString(g_module, IDS_INSERT_DITHER_FIRST + UINT(i), name, sizeof name);
            SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        }
        // Limits the shown selection only. With type 7 and a paletted target entry 1 is selected,
        // while b->ditheringType stays 7 and shows again once a 1-bit target returns.
        SendMessageA(list, CB_SETCURSEL, WPARAM(std::min(b->ditheringType, count - 1)), 0);
    }
    ShowWindow(label, shown ? SW_SHOW : SW_HIDE);
    ShowWindow(list, shown ? SW_SHOW : SW_HIDE);
}

void ShowPreviewCheck(InsertBlock* b)
{
    HWND check = Control(b, IDC_INSERT_PREVIEW);
    if (!check)
        return;
    SendMessageA(check, BM_SETCHECK, b->preview.check ? BST_CHECKED : BST_UNCHECKED, 0);
    EnableWindow(check, b->fragment != nullptr);
}

}  // namespace tavrin

using namespace tavrin;

extern "C" LRESULT WINAPI ImagePaneProc(QNHOST host, HWND pane, QNINST instance, UINT message, WPARAM wParam,
                                        LPARAM lParam)
{
    return toolentry::PaneWithBlock<InsertBlock>(host, instance, [&](InsertBlock* b) -> LRESULT {
        switch (message) {
        case QN_PANE_SHOWN:
            // The pane handle, window and id shift must be stored first, because the refresh calls
            // below reach their controls through them.
            b->paneHandle = reinterpret_cast<QNPANE>(lParam);
            b->pane = pane;
            b->paneShift = QNGetPaneIDShift(host, b->paneHandle);
            ShowPreviewCheck(b);
            SendMessageA(Control(b, IDC_INSERT_INTERPOLATE), BM_SETCHECK,
                         b->interpolateSetting ? BST_CHECKED : BST_UNCHECKED, 0);
            RefreshThumbnail(host, b);
            FillDitheringList(b);
            return 1;
        case QN_PANE_HIDDEN:
            b->paneHandle = nullptr;
            b->pane = nullptr;
            b->paneShift = 0;
            return 1;
        case WM_COMMAND: {
            // Takes the shift off again, so the comparisons below work with template ids.
            const int id = int(LOWORD(wParam)) - b->paneShift;
            const int code = HIWORD(wParam);
            if (id == IDC_INSERT_PREVIEW && code == BN_CLICKED) {
                b->preview.check = SendMessageA(Control(b, id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
                UpdatePreview(host, b);
            } else if (id == IDC_INSERT_INTERPOLATE && code == BN_CLICKED) {
                // Only the setting changes here. Begin reads it at the next run and the preview is
                // left as it is.
                b->interpolateSetting = SendMessageA(Control(b, id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
            } else if (id == IDC_INSERT_DITHERING && code == CBN_SELCHANGE) {
                const LRESULT chosen = SendMessageA(Control(b, id), CB_GETCURSEL, 0, 0);
                // Without a selection the former dithering type stays in force.
                if (chosen != CB_ERR)
                    b->ditheringType = int(chosen);
            }
            return 1;
        }
        default:
            return 0;
        }
    });
}

// Keeps toolActive in step with the tool's activation and lets UpdatePreview add or remove the
// overlay accordingly. Those two messages are answered here with result 0, others go on to the
// default hook procedure.
extern "C" int WINAPI DummyHookProc(QNHOST host, QNHOOKMSG* message, QNINST instance, LRESULT* result)
{
    return win::Guard(0, [&] {
        InsertBlock* b = Block(host, instance);
        if (b && message && (message->message == QN_HOOK_TOOLACTIVE || message->message == QN_HOOK_TOOLINACTIVE)) {
            b->preview.toolActive = message->message == QN_HOOK_TOOLACTIVE ? 1 : 0;
            UpdatePreview(host, b);
            if (result)
                *result = 0;
            return 1;
        }
        return QNDefQNHookProc(host, message, result);
    });
}
