// The selection mover and its dialog.
#include "selection_mover.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>

#include "dravel_res.h"
#include "quend_child_frm.h"
#include "tool_services.h"
#include "tool_table.h"
#include "view_services.h"
#include "win/gdi.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"
#include "zoom_move_rules.h"

namespace {

// Moves the selection outline either by a drag or by a distance typed into a dialog. A press
// stores the start point, each move with the button down erases and redraws an inverted outline,
// and the release turns the drag into an offset in image pixels. That offset, or the one from the
// dialog, goes to MoveSelection, which keeps a copy of the old selection, shifts the current one
// and repaints. The drag works in view coordinates until the release, while the document's
// selection stays in image coordinates throughout.
CString LoadText(UINT id)
{
    char text[512] = "";
    ::LoadStringA(AfxGetResourceHandle(), id, text, sizeof text);
    return CString(text);
}

// A signed number of an edit; text that is no number gives 0.
int SignedNumber(HWND dialog, int id)
{
    char text[64] = "";
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    // Reading stops at the first character that does not fit, so "-12px" gives -12.
    return int(std::strtol(text, nullptr, 10));
}

}  // namespace

// ---- the dialog -----------------------------------------------------------------------

CMoveSelectionDlg::CMoveSelectionDlg(CWnd* parent) : CHelpDialog(IDD_MOVE_SELECTION, parent) {}

BOOL CMoveSelectionDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    // The TRUE makes the control show the value as signed, so a negative shift survives the cast
    // to UINT.
    SetDlgItemInt(IDC_SHIFT_X, UINT(m_nShiftX), TRUE);
    SetDlgItemInt(IDC_SHIFT_Y, UINT(m_nShiftY), TRUE);
    return TRUE;
}

void CMoveSelectionDlg::OnOK()
{
    // The fields are read while the dialog window still exists, before EndDialog.
    m_nShiftX = SignedNumber(m_hWnd, IDC_SHIFT_X);
    m_nShiftY = SignedNumber(m_hWnd, IDC_SHIFT_Y);
    EndDialog(IDOK);
}

// ---- the mover ------------------------------------------------------------------------

CSelectionMover::CSelectionMover(CZenborView* view) : m_pView(view), m_pDoc(view ? view->GetDocument() : nullptr)
{
    // The button stays checked for as long as the mover lives; the destructor unchecks it.
    ToolServices()->CheckToolButton(ID_MOVE_SELECTION, TRUE);
    m_hCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_CURSOR_MOVER));
}

CSelectionMover::~CSelectionMover()
{
    ToolServices()->CheckToolButton(ID_MOVE_SELECTION, FALSE);
}

BOOL CSelectionMover::OnSetCursor(CWnd*, UINT, UINT)
{
    // With no cursor loaded, FALSE reports that none was set here.
    if (!m_hCursor)
        return FALSE;
    ::SetCursor(m_hCursor);
    return TRUE;
}

void CSelectionMover::OnLButtonDown(UINT, int x, int y)
{
    m_ptPress = POINT{x, y};
    m_bPressed = TRUE;
    // Capture keeps moves and the release coming when the pointer leaves the view.
    m_pView->SetCapture();
}

// Draws with an inverting pen, so a second call with the same fragment and offset removes the
// outline. The status text is written on both calls.
void CSelectionMover::DrawMovedOutline(LPFRG fragment, POINT offset)
{
    WA* image = m_pDoc ? m_pDoc->Image() : nullptr;
    QD_DRAWCONTEXT* dc = m_pView->GetDrawContext();
    if (!image || !dc || !fragment)
        return;
    const QDXFORM& xf = dc->m_xform;
    const int W = image->m_nWidth, H = image->m_nHeight;
    RECT clip = {0, 0, W, H};
    // RevXForm goes from image to view coordinates; the image's bounds and the selection's are
    // both converted, so the clamp below compares like with like.
    xf.RevXForm(&clip, QDXF_RECT);
    QNRect bound{};
    if (!GetFragmentBoundRect(fragment, &bound))
        return;
    RECT r;
    QNRectToRect(&r, &bound);
    xf.RevXForm(&r, QDXF_RECT);
    QNRect v{};
    RectToQNRect(&v, &r);
    QNRect c{};
    RectToQNRect(&c, &clip);
    const int x2 = ClampMovedOrigin(v.x + offset.x, v.width, c.x, c.width);
    const int y2 = ClampMovedOrigin(v.y + offset.y, v.height, c.y, c.height);

    win::WindowDC wdc(m_pView->m_hWnd);
    const int oldRop = ::SetROP2(wdc, R2_NOT);
    // The hollow brush leaves the inside of the shape untouched.
    HGDIOBJ oldBrush = ::SelectObject(wdc, ::GetStockObject(NULL_BRUSH));
    switch (GetFragmentType(fragment)) {
    case FRG_ELLIPSE: ::Ellipse(wdc, x2, y2, x2 + v.width, y2 + v.height); break;
    case FRG_POLYGON: {
        const POINT* pts = GetPolygonFrgArray(fragment);
        const int n = GetPolygonFrgSize(fragment);
        if (!pts || n < 1)
            break;
        // The points follow the clamped shift, not the raw offset: if v.x is 10 and x2 came out as
        // 40 for an offset of 50, each point moves 30.
        const int dx = x2 - v.x, dy = y2 - v.y;
        auto at = [&](int i) {
            POINT p = pts[i];
            xf.RevXForm(&p, QDXF_POINT);
            return POINT{p.x + dx, p.y + dy};
        };
        const POINT first = at(0);
        ::MoveToEx(wdc, first.x, first.y, nullptr);
        // LineTo leaves out its end point, so joining segments do not invert a shared corner twice
        // and blot it out.
        for (int i = 1; i < n; ++i) {
            const POINT p = at(i);
            ::LineTo(wdc, p.x, p.y);
        }
        ::LineTo(wdc, first.x, first.y);
        break;
    }
    default: ::Rectangle(wdc, x2, y2, x2 + v.width, y2 + v.height); break;
    }
    ::SelectObject(wdc, oldBrush);
    ::SetROP2(wdc, oldRop);

    // The moved bounding rectangle in image pixels, rows counted from the top.
    RECT moved = {x2, y2, x2 + v.width, y2 + v.height};
    xf.XForm(&moved, QDXF_RECT);
    // The transform may swap the edges, so they are sorted before use.
    const int left = std::min(moved.left, moved.right), right = std::max(moved.left, moved.right);
    const int low = std::min(moved.top, moved.bottom), high = std::max(moved.top, moved.bottom);
    char text[512] = "";
    CQuendChildFrm* frame = m_pView->m_bRulers ? DYNAMIC_DOWNCAST(CQuendChildFrm, m_pView->GetParentFrame()) : nullptr;
    if (frame) {
        CString ax, ay, bx, by;
        // Image rows count from the bottom: with H at 200, low 50 and high 80 are shown as 120 to
        // 150.
        frame->FormatPosition(left, H - high, nullptr, nullptr, &ax, &ay);
        frame->FormatPosition(right, H - low, nullptr, nullptr, &bx, &by);
        // The resource text is the format, so it must hold four string fields here and four
        // integer fields in the pixel version.
        snprintf(text, sizeof text, LoadText(IDS_FRAGMENT_RECT_RULER).GetString(), ax.GetString(), ay.GetString(),
                 bx.GetString(), by.GetString());
    } else {
        snprintf(text, sizeof text, LoadText(IDS_FRAGMENT_RECT_PIXELS).GetString(), left, H - high, right, H - low);
    }
    ViewServices()->SetStatusText(text);
}

void CSelectionMover::OnMouseMove(UINT flags, int x, int y)
{
    LPFRG selection = m_pDoc ? m_pDoc->m_pSelection : nullptr;
    if (!(flags & MK_LBUTTON) || !selection || !m_bPressed)
        return;
    // The old outline has to be erased with the old offset, hence before m_ptOffset changes; on
    // the first move there is none.
    if (m_bOutlineDrawn)
        DrawMovedOutline(selection, m_ptOffset);
    m_ptOffset = POINT{x - m_ptPress.x, y - m_ptPress.y};
    DrawMovedOutline(selection, m_ptOffset);
    m_bOutlineDrawn = 1;
}

void CSelectionMover::OnLButtonUp(UINT, int x, int y)
{
    ::ReleaseCapture();
    QD_DRAWCONTEXT* dc = m_pView->GetDrawContext();
    if (!m_bPressed || !dc || !m_pDoc)
        return;
    POINT press = m_ptPress;
    m_ptRelease = POINT{x, y};
    // Both ends are converted before subtracting, because converting the distance itself would
    // also add the scroll origin. When zoomed in, a short drag can end on the same image pixel and
    // then moves nothing.
    dc->m_xform.XForm(&m_ptRelease, QDXF_POINT);
    dc->m_xform.XForm(&press, QDXF_POINT);
    if ((m_ptRelease.x == press.x && m_ptRelease.y == press.y) || !m_pDoc->m_pSelection)
        return;
    // From here on m_ptRelease holds the offset, no longer a point.
    m_ptRelease = POINT{m_ptRelease.x - press.x, m_ptRelease.y - press.y};
    MoveSelection(m_ptRelease);
    EnableMoveFragmentCutOut(ViewServices()->CurrentTool(), TRUE);
}

void CSelectionMover::OnContextMenu(CWnd*, int, int)
{
    CMoveSelectionDlg dlg(m_pView);
    dlg.m_nShiftX = dlg.m_nShiftY = 10;
    // Y is negated because image rows count upwards: a typed 10 becomes -10 and moves the
    // selection down.
    if (dlg.DoModal() == IDOK && m_pDoc && m_pDoc->m_pSelection)
        MoveSelection(POINT{dlg.m_nShiftX, -dlg.m_nShiftY});
}

void CSelectionMover::MoveSelection(POINT offset)
{
    LPFRG s = m_pDoc ? m_pDoc->m_pSelection : nullptr;
    WA* image = m_pDoc ? m_pDoc->Image() : nullptr;
    if (!s || !image)
        return;
    // The outline is erased while the fragment still has its old place.
    m_pView->EraseSelectionOutline();
    // The previous selection is owned here and replaced, but must not be deleted if it is the very
    // fragment being moved.
    if (m_pDoc->m_pPrevSelection && m_pDoc->m_pPrevSelection != s)
        DeleteFragment(m_pDoc->m_pPrevSelection);
    // The copy is taken before the origin changes, so it records where the selection was.
    m_pDoc->m_pPrevSelection = CreateFragmentIndirect(s);
    QNRect b{};
    GetFragmentBoundRect(s, &b);
    // Clamped again, this time in image pixels, since the dialog's offset never went through the
    // drawing code.
    const POINT origin = {ClampMovedOrigin(b.x + offset.x, b.width, 0, image->m_nWidth),
                          ClampMovedOrigin(b.y + offset.y, b.height, 0, image->m_nHeight)};
    SetFragmentOriginPoint(s, origin);
    m_pDoc->SetSelection(s);
    m_pView->RestartOutline();
    m_pView->Invalidate(TRUE);
    m_pView->UpdateWindow();
}
