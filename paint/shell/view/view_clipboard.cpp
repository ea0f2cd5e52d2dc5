// The image view's side of the clipboard commands: the pending paste (a picture with its
// mask floating over the image until it is committed), its screen preview, and Paste As
// New Selection with the placing of the picture by a click.
#include <algorithm>

#include "clipboard.h"
#include "command_services.h"
#include "drag_image.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "view_services.h"
#include "win/global_block.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

namespace {

// Holds a pasted picture above the image until it is committed, taken back or replaced. Paste As
// New Selection starts a drag image that follows the pointer; PlacePaste turns it into a pending
// paste with a preview and a selection, while DropPlacedPaste ends it directly. The document keeps
// the picture, mask and centre point, and the view keeps the preview. While m_bPlacingPaste is
// set, the pending paste functions return early, so it must be cleared before a new paste is
// stored.
void FreeLocked(BITMAPINFOHEADER* header)
{
    if (!header)
        return;
    // The preview is kept as a pointer into a locked global block, so its handle is looked up from
    // the address.
    HGLOBAL block = GlobalHandle(header);
    GlobalUnlock(block);
    GlobalFree(block);
}

// CF_DIB and the mask format copied off the clipboard (opened for `owner`); both null
// unless both were there and could be copied.
void CopyClipboardPair(HWND owner, win::GlobalBlock* picture, win::GlobalBlock* mask)
{
    const UINT maskFormat = CommandServices()->MaskFormat();
    if (!maskFormat || !OpenClipboard(owner))
        return;
    // The handles belong to the clipboard and are good only while it is open, so the copies come
    // before CloseClipboard.
    picture->reset(CopyPackedDIB(GetClipboardData(CF_DIB)));
    mask->reset(CopyPackedDIB(GetClipboardData(maskFormat)));
    CloseClipboard();
    if (!*picture || !*mask) {
        picture->reset();
        mask->reset();
    }
}

}  // namespace

// The document's picture decides, so a paste without a preview counts as pending too.
BOOL CZenborView::HasPendingPaste() const
{
    CZenborDoc* doc = GetDocument();
    return doc && doc->m_hPasteDIB != nullptr;
}

double CZenborView::ZoomFactor() const
{
    // The horizontal factor stands for both axes. The cast comes before the division, so 3 over 2
    // gives 1.5, and a zero denominator gives 1.0.
    const XFFACT& x = m_xformZoom.x;
    return x.Denominator() ? double(x.Numerator()) / x.Denominator() : 1.0;
}

void CZenborView::FreePreview()
{
    // Null is accepted, and clearing the pointer afterwards makes repeated calls harmless.
    FreeLocked(m_pPreviewDIB);
    m_pPreviewDIB = nullptr;
}

// The preview rectangle is stored in image pixels and converted on each call, so it follows zoom
// and scrolling.
RECT CZenborView::PreviewWindowRect() const
{
    RECT r = m_rectPreview;
    if (m_pDrawContext)
        m_pDrawContext->m_xform.RevXForm(&r, QDXF_RECT);
    return r;
}

void CZenborView::PaintPreview(HDC dc)
{
    if (!m_pPreviewDIB || m_bPlacingPaste || !m_pDrawContext)
        return;
    const RECT r = PreviewWindowRect();
    const BITMAPINFOHEADER* h = m_pPreviewDIB;
    // The pixels are read straight after the header, so a preview must not carry a colour table or
    // masks.
    StretchDIBits(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, 0, h->biWidth, h->biHeight,
                  reinterpret_cast<const BYTE*>(h) + h->biSize, reinterpret_cast<const BITMAPINFO*>(h), DIB_RGB_COLORS,
                  SRCCOPY);
}

// Hands the picture and mask to the caller, who then has to free them. Both come back null while
// placing or without a document.
void CZenborView::TakePendingPaste(HGLOBAL* dib, HGLOBAL* mask, POINT* centre)
{
    *dib = *mask = nullptr;
    if (m_bPlacingPaste)
        return;
    CZenborDoc* doc = GetDocument();
    if (!doc)
        return;
    *dib = doc->m_hPasteDIB;
    *mask = doc->m_hPasteMask;
    if (centre)
        *centre = doc->m_ptPaste;
    // Forgotten here without being freed, since the caller owns them now.
    doc->m_hPasteDIB = doc->m_hPasteMask = nullptr;
    if (m_pPreviewDIB) {
        const RECT r = PreviewWindowRect();
        FreePreview();
        // Repainted at once, after the preview is gone, so that it does not linger on screen.
        RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
}

// Takes over both blocks and the preview, which are later freed from here or passed on by
// TakePendingPaste. An earlier pending paste is committed first, not lost.
void CZenborView::SetPendingPaste(HGLOBAL dib, HGLOBAL mask, BITMAPINFOHEADER* preview, POINT centre, RECT previewRect)
{
    if (m_bPlacingPaste)
        return;
    CommitPendingPaste();
    CZenborDoc* doc = GetDocument();
    if (!doc)
        return;
    doc->m_hPasteDIB = dib;
    doc->m_hPasteMask = mask;
    doc->m_ptPaste = centre;
    FreePreview();
    m_pPreviewDIB = preview;
    m_rectPreview = previewRect;
}

void CZenborView::CommitPendingPaste()
{
    if (m_bPlacingPaste)
        return;
    CZenborDoc* doc = GetDocument();
    if (!doc)
        return;
    // The preview goes first, so that the repaint after the drop shows the image itself.
    const bool hadPreview = m_pPreviewDIB != nullptr;
    // Read now because m_rectPreview is reset at the end.
    const RECT shown = PreviewWindowRect();
    FreePreview();
    if (doc->m_hPasteDIB && doc->m_hPasteMask) {
        // The drag image lives only in this block, so it is gone before the memory it was started
        // from is freed.
        CDragImage drag;
        // The picture goes where the preview showed it: centred at the image point kept.
        if (drag.Begin(this, doc->m_hPasteDIB, doc->m_hPasteMask, ZoomFactor(), TRUE))
            drag.DropAt(doc->m_ptPaste);
    } else if (hadPreview) {
        InvalidateRect(&shown, FALSE);
    }
    // Freed whether or not the drop took place; the cleared handles below then make
    // HasPendingPaste return FALSE.
    if (doc->m_hPasteDIB)
        GlobalFree(doc->m_hPasteDIB);
    if (doc->m_hPasteMask)
        GlobalFree(doc->m_hPasteMask);
    doc->m_hPasteDIB = doc->m_hPasteMask = nullptr;
    doc->m_ptPaste = POINT{0, 0};
    m_rectPreview = RECT{0, 0, 0, 0};
}

void CZenborView::OnPasteAsNewSelection()
{
    // An older paste is settled before the new placing begins, because CommitPendingPaste does
    // nothing once m_bPlacingPaste is set.
    CommitPendingPaste();
    ViewServices()->DropToolOrCommitPaste();
    m_hSavedCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    win::GlobalBlock picture, mask;
    CopyClipboardPair(ViewServices()->MainWindow(), &picture, &mask);
    // Testing the picture is enough, as the pair is copied together or not at all.
    if (!picture) {
        SetCursor(m_hSavedCursor);
        return;
    }
    delete m_pDragImage;
    m_pDragImage = new CDragImage;
    RECT client;
    GetClientRect(&client);
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(&centre);
    SetCursorPos(centre.x, centre.y);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    if (!m_pDragImage->Begin(this, picture.get(), mask.get(), ZoomFactor(), TRUE)) {
        delete m_pDragImage;
        m_pDragImage = nullptr;
        SetCursor(m_hSavedCursor);
        return;
    }
    // Set only after Begin succeeded; a failure above leaves the view out of placing mode.
    m_bPlacingPaste = TRUE;
    SetCursor(m_hSavedCursor);
    // The pointer starts in the middle of what the window shows of the image.
    CZenborDoc* doc = GetDocument();
    RECT shown = client;
    if (doc && doc->Image() && m_pDrawContext) {
        RECT image = {0, 0, doc->Image()->m_nWidth, doc->Image()->m_nHeight};
        m_pDrawContext->m_xform.RevXForm(&image, QDXF_RECT);
        IntersectRect(&shown, &client, &image);
    }
    // If the client is 800 wide and the image covers 100 to 1200, the visible part is 100 to 800
    // and the pointer goes to 450.
    POINT middle = {(shown.left + shown.right) / 2, (shown.top + shown.bottom) / 2};
    ClientToScreen(&middle);
    SetCursorPos(middle.x, middle.y);
    m_hPlaceCursor = LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_CURSOR_PLACE));
    if (m_hPlaceCursor)
        SetCursor(m_hPlaceCursor);
    // Capture brings the placing click to this view even if the pointer has left it.
    SetCapture();
}

void CZenborView::OnUpdatePasteAsNewSelection(CCmdUI* ui)
{
    // Placing ends in a click that needs this program's kept fragment.
    const UINT maskFormat = CommandServices()->MaskFormat();
    ui->Enable(ClipboardFragmentIsOurs() && IsClipboardFormatAvailable(CF_DIB) && maskFormat &&
               IsClipboardFormatAvailable(maskFormat));
}

void CZenborView::PlacePaste(CPoint point)
{
    CZenborDoc* doc = GetDocument();
    // The clipboard may have changed since placing began, so its owner is checked again and its
    // data copied afresh.
    if (!doc || !m_pDragImage || !ClipboardFragmentIsOurs())
        return;
    win::GlobalBlock picture, mask;
    CopyClipboardPair(ViewServices()->MainWindow(), &picture, &mask);
    if (!picture) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    HCURSOR before = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    if (doc->m_pSelection) {
        EraseSelectionOutline();
        // The outline is detached from the old fragment before that becomes the previous
        // selection.
        FreeFrgBoundPrivateData(&m_outline);
        m_outline.pFragment = nullptr;
        if (doc->m_pPrevSelection)
            DeleteFragment(doc->m_pPrevSelection);
        doc->m_pPrevSelection = doc->m_pSelection;
    }
    m_pDragImage->Move(point.x, point.y);
    LPFRG fragment = CreateFragmentIndirect(CommandServices()->ClipboardFragment());
    // The drag image works with the view point, the fragment and the pending paste with this copy
    // in image pixels.
    POINT p = point;
    if (m_pDrawContext)
        m_pDrawContext->m_xform.XForm(&p, QDXF_POINT);
    RECT previewRect = {0, 0, 0, 0};
    // Composed while the drag image still exists; it is deleted further down.
    BITMAPINFOHEADER* preview = m_pDragImage->ComposeAt(point.x, point.y, &previewRect);
    if (fragment) {
        QNRect bound{};
        GetFragmentBoundRect(fragment, &bound);
        // Puts the fragment's centre on the click: for p.x 200 and width 51, half is 25 and the
        // origin 175.
        SetFragmentOriginPoint(fragment, POINT{p.x - bound.width / 2, p.y - bound.height / 2});
    }
    delete m_pDragImage;
    m_pDragImage = nullptr;
    // Cleared before SetPendingPaste, which would otherwise return without taking the released
    // blocks.
    m_bPlacingPaste = FALSE;
    doc->SetSelection(fragment);
    if (GetCapture() == this)
        ReleaseCapture();
    SetCursor(m_hSavedCursor);
    // The same point p serves as centre here and for the selection, so the later drop lines up
    // with the outline.
    SetPendingPaste(picture.release(), mask.release(), preview, p, previewRect);
    RestartOutline();
    const RECT shown = PreviewWindowRect();
    InvalidateRect(&shown, FALSE);
    UpdateWindow();
    ViewServices()->SelectMoveFragmentIfSelection();
    SetCursor(before);
    // A paste still pending already counts as a change to the document.
    doc->SetModifiedFlag(TRUE);
}

// Ends the placing at the point without storing a pending paste or setting a selection here.
void CZenborView::DropPlacedPaste(CPoint point)
{
    if (!m_pDragImage)
        return;
    m_pDragImage->End(point.x, point.y, TRUE, nullptr, nullptr);
    delete m_pDragImage;
    m_pDragImage = nullptr;
    m_bPlacingPaste = FALSE;
    SetCursor(m_hSavedCursor);
}
