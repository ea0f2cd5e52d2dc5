// The Move Fragment tool and its pane.
#include "move_fragment.h"

#include <cmath>

#include "drag_image.h"
#include "image_helpers.h"
#include "dravel_res.h"
#include "tool_services.h"
#include "tool_table.h"

// Drags the selected part of an image to another place, another view or a new document. A press
// takes over the view's pending paste or lifts the selection into m_lifted, optionally cutting it
// out, and starts a drag image. Moves shift that image and may carry it into another view. The
// release hands picture and mask over as a new pending paste, so the next press can pick them up
// again. Between press and release a gesture is open on the image, whose AbortDrag callback gives
// the drag up.
IMPLEMENT_DYNAMIC(CSelectFloat, CSelect)

namespace {

int PictureWidth(HGLOBAL picture, int* height)
{
    // Both sizes come from the packed bitmap's header and are 0 when it cannot be locked; the
    // height loses its sign, so a top-down -40 gives 40.
    win::GlobalLockScope p(picture);
    const auto* h = p.as<BITMAPINFOHEADER>();
    *height = h ? std::abs(int(h->biHeight)) : 0;
    return h ? int(h->biWidth) : 0;
}

}  // namespace

// ---- the pane -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CMoveFragmentPane, CHelpDialog)
    ON_BN_CLICKED(IDC_CUT_OUT, OnCutOut)
END_MESSAGE_MAP()

CMoveFragmentPane::CMoveFragmentPane(CSelectFloat* tool) : CHelpDialog(IDD_MOVE_FRAGMENT), m_pTool(tool) {}

BOOL CMoveFragmentPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    CheckDlgButton(IDC_CUT_OUT, BST_UNCHECKED);
    // m_bInverted serves this tool as the Cut Out flag, so it is cleared together with the box.
    if (m_pTool)
        m_pTool->m_bInverted = 0;
    m_bInitialised = 1;
    return TRUE;
}

void CMoveFragmentPane::OnCutOut()
{
    if (m_bInitialised && m_pTool)
        m_pTool->m_bInverted = IsDlgButtonChecked(IDC_CUT_OUT) == BST_CHECKED ? 1 : 0;
}

// ---- the tool -------------------------------------------------------------------------

CSelectFloat::CSelectFloat()
{
    CToolServices* s = ToolServices();
    HMODULE module = ::GetModuleHandleA(nullptr);
    m_hPlainCursor = ::LoadCursorA(module, MAKEINTRESOURCEA(IDC_CURSOR_PLACE));
    m_hCursor = ::LoadCursorA(module, MAKEINTRESOURCEA(IDC_CURSOR_FRAGMENT_PASTE));
    s->CheckToolButton(ID_MOVE_FRAGMENT, TRUE);
    m_pPane = new CMoveFragmentPane(this);
    s->SetAttribPane(m_pPane, IDD_MOVE_FRAGMENT);
    // Comes after the pane is set up because EnableCutOut needs its window. A pending paste has
    // been lifted already, so cutting out is not offered for it.
    if (CZenborView* active = s->ActiveView())
        EnableCutOut(!s->HasPendingPaste(active));
}

CSelectFloat::~CSelectFloat()
{
    // The gesture is closed first, because its AbortDrag callback would reach into the drag image
    // and m_lifted, which are taken down below.
    CloseGesture();
    CToolServices* s = ToolServices();
    if (m_pDragImage) {
        m_pDragImage->End(m_ptShown.x, m_ptShown.y, FALSE, nullptr, nullptr);
        delete m_pDragImage;
        m_pDragImage = nullptr;
    }
    s->CheckToolButton(ID_MOVE_FRAGMENT, FALSE);
    // The pane is detached from the program's side before it is deleted.
    s->SetAttribPane(nullptr, 0);
    delete m_pPane;
    m_pPane = nullptr;
    m_lifted.Clear();
}

void CSelectFloat::EnableCutOut(BOOL enable)
{
    if (m_pPane && m_pPane->m_hWnd)
        if (HWND box = ::GetDlgItem(m_pPane->m_hWnd, IDC_CUT_OUT))
            ::EnableWindow(box, enable);
}

void CSelectFloat::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    CToolServices* s = ToolServices();
    CSelect::OnLButtonDown(flags, x, y, view);
    s->SetModified(view);
    m_bShown = FALSE;
    // A drag still open from an earlier press is ended before its picture is replaced.
    if (m_bDragging)
        EndDrag();

    HGLOBAL picture = nullptr, mask = nullptr;
    POINT centre = {0, 0};
    // The handles belong to this tool from here on: a full pair goes into m_lifted, and a lone one
    // is freed before the selection is lifted instead.
    s->TakePendingPaste(view, &picture, &mask, &centre);
    if (picture && mask) {
        // The pending paste is picked up again as it is: never cut out a second time.
        EnableCutOut(FALSE);
        m_lifted.Clear();
        m_lifted.picture.reset(picture);
        m_lifted.mask.reset(mask);
        LPFRG selection = s->Selection(view);
        // A copy is taken because m_lifted owns its fragment and DropSelection later moves it.
        m_lifted.fragment = selection ? CreateFragmentIndirect(selection) : nullptr;
        if (!m_lifted.fragment) {
            m_lifted.Clear();
            return;
        }
        // LiftFragment is not run on this path, so the size has to be read from the picture.
        m_lifted.width = PictureWidth(picture, &m_lifted.height);
    } else {
        if (picture)
            ::GlobalFree(picture);
        if (mask)
            ::GlobalFree(mask);
        if (!LiftSelection(view)) {
            m_lifted.Clear();
            return;
        }
        // Only after the lift: the picture must hold the old pixels before paper covers them, and
        // the cut needs the lifted mask.
        if (m_bInverted)
            CutOut(view);
        EnableCutOut(FALSE);
    }

    m_pDragView = view;
    delete m_pDragImage;
    m_pDragImage = new CDragImage;
    const double zoom = s->ZoomFactor(view);
    // Begin receives borrowed handles; m_lifted keeps them for later views and for the drop.
    if (!m_pDragImage->Begin(view, m_lifted.picture.get(), m_lifted.mask.get(), zoom, TRUE)) {
        delete m_pDragImage;
        m_pDragImage = nullptr;
        m_lifted.Clear();
        return;
    }
    // The preview starts exactly over the lifted area.
    const QDXFORM* xf = s->ViewTransform(view);
    POINT p = {x, y};
    if (xf)
        xf->XForm(&p, QDXF_POINT);
    QNRect bound{};
    GetFragmentBoundRect(m_lifted.fragment, &bound);
    const double z = zoom > 0 ? zoom : 1.0;
    // Offset in view pixels from the pointer to the picture's centre. With width 100, bound.x 40,
    // pointer at image x 60 and zoom 2 it is (50 + 40 - 60) / 2 = 15.
    m_nOffsetX = int(((m_lifted.width >> 1) + bound.x - p.x) / z);
    // The sign is turned round because image rows count from the bottom and view rows from the
    // top: height 80, bound.y 20 and p.y 70 give (70 - 40 - 20) / 2 = 5, a centre 5 pixels below
    // the pointer.
    m_nOffsetY = int((p.y - (m_lifted.height >> 1) - bound.y) / z);
    m_bShown = m_bDragViewShows = TRUE;
    ShowAt(x + m_nOffsetX, y + m_nOffsetY);
    m_bDragging = TRUE;
    OpenGesture(s->Image(view), AbortDrag);
}

BOOL CSelectFloat::LiftSelection(CZenborView* view)
{
    CToolServices* s = ToolServices();
    m_bShown = FALSE;
    return LiftFragment(s->Image(view), s->Selection(view), s->EdgeHidingDegree(), &m_lifted);
}

void CSelectFloat::CutOut(CZenborView* view)
{
    CToolServices* s = ToolServices();
    WA* image = s->Image(view);
    if (!image || !m_lifted.mask || !m_lifted.fragment)
        return;
    HCURSOR before = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // The copy is made before any pixel changes. Without memory for it the image stays uncut, but
    // the drag still goes on with the lifted picture.
    WAPtr undo(NewImageCopy(image));
    if (!undo) {
        ::SetCursor(before);
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    s->PushUndo(view, undo.release());
    COLORREF paint, paper;
    s->GetColors(&paint, &paper);
    int paintIndex, paperIndex;
    s->GetColorIndexes(&paintIndex, &paperIndex);
    // Colour and index are both passed, since PaperFor prefers the index and falls back to the
    // colour.
    CutOutFragment(image, m_lifted, PaperFor(image, paper, paperIndex));
    s->RedrawImageRect(view, m_lifted.rect);
    ::SetCursor(before);
}

void CSelectFloat::OnMouseMove(UINT flags, int x, int y, CZenborView* view)
{
    CToolServices* s = ToolServices();
    if (!(flags & MK_LBUTTON)) {
        s->ShowPointerPosition(view, POINT{x, y});
        return;
    }
    // Button held but no drag, for instance after AbortDrag or a failed lift: this move is treated
    // as a fresh press.
    if (!m_bDragging) {
        OnLButtonDown(flags, x, y, view);
        return;
    }
    // May change m_pDragView and convert x and y to the new view's client area, so the lines below
    // use m_pDragView instead of view.
    SwitchView(view, &x, &y);
    if (m_bShown && m_pDragImage) {
        ShowAt(x + m_nOffsetX, y + m_nOffsetY);
        s->ShowPointerPosition(m_pDragView, POINT{x, y});
    }
}

CZenborView* CSelectFloat::ViewUnderPoint(CZenborView* view, int x, int y)
{
    CToolServices* s = ToolServices();
    HWND window = s->ViewWindow(view);
    if (!window)
        return nullptr;
    // Goes through screen coordinates, as the point may lie over a different window; the result is
    // null when no image view is there.
    POINT p = {x, y};
    ::ClientToScreen(window, &p);
    return s->ImageViewOfWindow(::WindowFromPoint(p));
}

void CSelectFloat::SwitchView(CZenborView* view, int* x, int* y)
{
    m_bShown = FALSE;
    // The picture's centre decides the view, not the pointer, which may be well away from it.
    CZenborView* target = ViewUnderPoint(view, *x + m_nOffsetX, *y + m_nOffsetY);
    if (!target || target == m_pDragView) {
        // Over the same view the picture shows again only if it could begin there.
        m_bShown = m_bDragViewShows;
        return;
    }
    CToolServices* s = ToolServices();
    HWND from = s->ViewWindow(view), to = s->ViewWindow(target);
    POINT p = {*x, *y};
    ::ClientToScreen(from, &p);
    ::ScreenToClient(to, &p);
    *x = p.x, *y = p.y;
    // Recorded even if Begin fails below; m_bDragViewShows then stays FALSE, and a release over
    // this view gives the drag up.
    m_pDragView = target;
    // The new view is activated, given the mouse capture and repainted at once, so that the drag
    // image starts over an up-to-date window.
    s->ActivateViewFrame(target);
    ::SetCapture(to);
    ::RedrawWindow(to, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The same drag image begins again, now with the target view's zoom.
    m_bDragViewShows = m_pDragImage &&
        m_pDragImage->Begin(target, m_lifted.picture.get(), m_lifted.mask.get(), s->ZoomFactor(target), TRUE);
    if (m_bDragViewShows) {
        m_bShown = TRUE;
        OpenGesture(s->Image(target), AbortDrag);
    }
}

void CSelectFloat::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    if (!m_bShown || !m_bDragging) {
        // A drag whose picture could not be shown over the last view is given up.
        if (m_bDragging)
            EndDrag();
        CSelect::OnLButtonUp(flags, x, y, scratch, view);
        return;
    }
    m_bTracking = 0;
    CToolServices* s = ToolServices();
    CZenborView* dragView = m_pDragView ? m_pDragView : view;
    const POINT c = {x + m_nOffsetX, y + m_nOffsetY};
    // A centre outside every image view still counts as a drop in the drag view if part of the
    // picture overlaps its client area.
    if (!ViewUnderPoint(dragView, c.x, c.y)) {
        // The picture's rectangle around c against the drag view's client area.
        RECT client = {0, 0, 0, 0};
        if (HWND window = s->ViewWindow(dragView))
            ::GetClientRect(window, &client);
        // Width 101 centred on x -60 spans -110 to -9, which misses a client area starting at 0
        // and makes a new document; centred on -40 it spans -90 to 11 and is dropped here.
        const RECT picture = {c.x - m_lifted.width / 2, c.y - m_lifted.height / 2,
                              c.x - m_lifted.width / 2 + m_lifted.width, c.y - m_lifted.height / 2 + m_lifted.height};
        RECT both;
        if (!::IntersectRect(&both, &picture, &client)) {
            // The drag is over before a new document's image is installed.
            CloseGesture();
            // Must precede EndDrag, which frees the picture and mask the new image is made from.
            DropAsNewDocument();
            EndDrag();
            return;
        }
    }
    POINT p = c;
    if (const QDXFORM* xf = s->ViewTransform(dragView))
        xf->XForm(&p, QDXF_POINT);
    // Closed before the view's earlier paste is committed: an AbortDrag in between would free the
    // picture and mask still needed below.
    CloseGesture();
    s->CommitPendingPaste(dragView);
    RECT previewRect = {0, 0, 0, 0};
    // The preview is composed while the drag image still exists; End and delete follow.
    BITMAPINFOHEADER* preview = m_pDragImage ? m_pDragImage->ComposeAt(c.x, c.y, &previewRect) : nullptr;
    // The screen under the drag goes back before the pending paste shows itself.
    if (m_pDragImage)
        m_pDragImage->End(c.x, c.y, FALSE, nullptr, nullptr);
    delete m_pDragImage;
    m_pDragImage = nullptr;
    DropSelection(dragView, p);
    // release gives up ownership of both blocks, so a later Clear of m_lifted does not free what
    // the pending paste uses.
    s->SetPendingPaste(dragView, m_lifted.picture.release(), m_lifted.mask.release(), preview, p, previewRect);
    ::ReleaseCapture();
    m_bDragging = FALSE;
    m_bShown = FALSE;
}

void CSelectFloat::DropSelection(CZenborView* view, POINT p)
{
    if (!m_lifted.fragment)
        return;
    HCURSOR before = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
    // Turns the centre into an origin, the reverse of the offset sum in OnLButtonDown: centre 200
    // with width 101 gives 150.
    SetFragmentOriginPoint(m_lifted.fragment, POINT{p.x - m_lifted.width / 2, p.y - m_lifted.height / 2});
    ToolServices()->ReplaceSelection(view, ShareFragment(m_lifted.fragment));
    ::SetCursor(before);
}

void CSelectFloat::DropAsNewDocument()
{
    CToolServices* s = ToolServices();
    COLORREF paint, paper;
    s->GetColors(&paint, &paper);
    int paintIndex, paperIndex;
    s->GetColorIndexes(&paintIndex, &paperIndex);
    WAPtr result(PictureOnPaper(m_lifted.picture.get(), m_lifted.mask.get(), paper, paperIndex));
    if (!result)
        return;
    // The copy is moved to 0, 0 because the new image holds the lifted picture alone; m_lifted's
    // fragment keeps its place.
    LPFRG fragment = m_lifted.fragment ? CreateFragmentIndirect(m_lifted.fragment) : nullptr;
    if (fragment)
        SetFragmentOriginPoint(fragment, POINT{0, 0});
    s->OpenImageWithSelection(result.get(), fragment);
}

void CSelectFloat::ShowAt(int x, int y)
{
    // Remembered so that EndDrag and the destructor can end the drag image where it was last
    // shown.
    m_ptShown = POINT{x, y};
    if (m_pDragImage)
        m_pDragImage->Move(x, y);
}

void CSelectFloat::EndDrag()
{
    CloseGesture();
    if (m_pDragImage) {
        // The last frame again, then the screen under it restored.
        m_pDragImage->End(m_ptShown.x, m_ptShown.y, FALSE, nullptr, nullptr);
        delete m_pDragImage;
        m_pDragImage = nullptr;
    }
    ::ReleaseCapture();
    // Only picture and mask are dropped here; the fragment stays in m_lifted until it is next
    // cleared or replaced.
    m_lifted.picture.reset();
    m_lifted.mask.reset();
    m_bDragging = FALSE;
    m_bShown = FALSE;
    m_bTracking = 0;
}

void CSelectFloat::AbortDrag(CSelect* tool)
{
    // Something replaces or releases the image under the drag: the drag is given up.
    static_cast<CSelectFloat*>(tool)->EndDrag();
}

BOOL CSelectFloat::OnSetCursor(CWnd* window, UINT, UINT)
{
    CToolServices* s = ToolServices();
    CZenborView* view = window ? s->ImageViewOfWindow(window->m_hWnd) : nullptr;
    if (!view)
        return FALSE;
    // The paste cursor shows that a press will pick up the pending paste; the plain one that it
    // will lift the selection.
    HCURSOR c = s->HasPendingPaste(view) ? m_hCursor : m_hPlainCursor;
    if (c)
        ::SetCursor(c);
    return TRUE;
}

// ---- what the program asks of a current Move Fragment tool ---------------------------

void EnableMoveFragmentCutOut(CSelect* tool, BOOL enable)
{
    // The downcast gives null for a null pointer or another tool, so callers may pass whichever
    // tool is current.
    if (CSelectFloat* f = DYNAMIC_DOWNCAST(CSelectFloat, tool))
        f->EnableCutOut(enable);
}

BOOL IsMoveFragmentDragging(CSelect* tool)
{
    CSelectFloat* f = DYNAMIC_DOWNCAST(CSelectFloat, tool);
    return f && f->m_bDragging;
}
