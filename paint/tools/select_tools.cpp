// The rectangle, ellipse and lasso selections, the fragment-logic pane and the press,
// commit and restore procedures of every selection tool.
#include "select_tools.h"

#include <cstdio>
#include <new>
#include <string>

#include "image_helpers.h"
#include "qdwa.h"
#include "select_rows.h"
#include "tool_services.h"
#include "win/gdi.h"

namespace {

// Turns mouse gestures into selection fragments and exchanges them with the view's current and
// previous selection. A press runs BeginSelectionChange, which in New mode moves the selection to
// the previous slot; drags draw by inverting the screen; a release builds the shape in image
// coordinates and hands it to CommitSelectionShape, which replaces or combines. A release without
// a selecting press goes to RestorePreviousSelection instead. The tool and its logic pane point at
// each other, and the pane writes its mode and inverted flag straight into the tool.
HCURSOR LoadToolCursor(int id) { return ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id)); }

void ShowModeInPane(CSelect* tool)
{
    // The list index is the mode's number, so the mode can be sent as it is. A pane without a
    // window is passed over.
    if (tool->m_pPane && tool->m_pPane->m_hWnd)
        tool->m_pPane->SendDlgItemMessage(IDC_LOGIC_LIST, CB_SETCURSEL, WPARAM(tool->m_nLogicMode));
}

// A fresh fragment-logic pane of `templateId` for the tool, shown in the attribute bar.
void ShowLogicPane(CSelect* tool, CFragmentLogicPane* pane, int templateId)
{
    // Both links are set before the pane is handed over, because OnInitDialog resets the tool
    // through m_pTool and may run during that call.
    pane->m_pTool = tool;
    tool->m_pPane = pane;
    ToolServices()->SetAttribPane(pane, templateId);
}

void DropPane(CSelect* tool)
{
    // The attribute bar lets go of the pane before the pane is deleted.
    ToolServices()->SetAttribPane(nullptr, 0);
    delete tool->m_pPane;
    tool->m_pPane = nullptr;
}

}  // namespace

std::string ToolText(UINT id)
{
    // Starts empty, so an id that cannot be loaded yields an empty string. Longer texts are cut to
    // 511 characters.
    char text[512] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
    return text;
}

// ---- the shared procedures ------------------------------------------------------------

void BeginSelectionChange(CSelect* tool, UINT flags, CZenborView* view)
{
    CToolServices* s = ToolServices();
    LPFRG selection = s->Selection(view);
    // With no selection there is nothing to combine with, so Shift and Control leave the mode
    // alone; this is also why ModeAtPress can be passed true.
    if (!selection)
        return;
    const int mode = selrows::ModeAtPress(tool->m_nLogicMode, true, (flags & MK_SHIFT) != 0,
                                          (flags & MK_CONTROL) != 0);
    if (mode != tool->m_nLogicMode) {
        tool->m_nLogicMode = mode;
        ShowModeInPane(tool);
    }
    // Add and Subtract leave the selection in place, since CommitSelectionShape needs it as the
    // base of the combination.
    if (tool->m_nLogicMode != selrows::kNew)
        return;
    // The outline is erased while its selection is still set. After that the older previous
    // selection is freed, because the slot holds one fragment, and the selection moves into it
    // without being deleted.
    s->EraseSelectionOutline(view);
    if (LPFRG previous = s->PreviousSelection(view))
        DeleteFragment(previous);
    s->SetPreviousSelection(view, selection);
    s->SetSelection(view, nullptr);
}

// Takes over the shape: it either becomes the selection or is deleted here, so the caller must not
// use or free it afterwards.
void CommitSelectionShape(CSelect* tool, LPFRG shape, CZenborView* view)
{
    if (!shape)
        return;
    CToolServices* s = ToolServices();
    LPFRG selection = s->Selection(view);
    if (selection)
        s->EraseSelectionOutline(view);
    // A press in New mode has usually emptied the selection, and then this step is skipped and the
    // previous selection it stored survives. The step applies when a selection is still set at
    // commit time.
    if (selection && tool->m_nLogicMode == selrows::kNew) {
        if (LPFRG previous = s->PreviousSelection(view))
            DeleteFragment(previous);
        s->SetPreviousSelection(view, selection);
        selection = nullptr;
    }
    LPFRG result = shape;
    if (selection) {
        // "Add" or "Subtract": the combination grows; the previous selection is the
        // selection as it was, kept apart from the one that changes.
        LPFRG kept = nullptr;
        LPFRG combination = selection;
        // A simple fragment is wrapped in a new complex one and serves as the previous selection
        // itself. A complex one is going to be changed in place, so a copy has to preserve its old
        // state.
        if (GetFragmentType(selection) != FRG_COMPLEX) {
            FRGITEM item = {FRGOP_ADD, selection};
            combination = CreateComplexFrg(1, &item);
            kept = selection;
        } else {
            kept = CreateFragmentIndirect(selection);
        }
        if (!combination || !kept) {
            // Out of memory: the selection stays as it was.
            if (combination && combination != selection)
                DeleteFragment(combination);
            // Only what was made in this call is deleted; the selection still belongs to the
            // document.
            if (kept && kept != selection)
                DeleteFragment(kept);
            DeleteFragment(shape);
            s->RestartSelectionOutline(view);
            CMsgBox(IDS_NO_MEMORY, 2);
            return;
        }
        // The old previous selection is given up only after both fragments exist, so running out
        // of memory leaves it intact.
        if (LPFRG previous = s->PreviousSelection(view))
            DeleteFragment(previous);
        s->SetPreviousSelection(view, kept);
        AddToComplexFrg(combination, shape, tool->m_nLogicMode == selrows::kAdd ? FRGOP_ADD : FRGOP_SUBTRACT);
        DeleteFragment(shape);
        result = combination;
    }
    s->SetSelection(view, result);
    s->RestartSelectionOutline(view);
}

void RestorePreviousSelection(CSelect* tool, CZenborView* view)
{
    CToolServices* s = ToolServices();
    LPFRG previous = s->PreviousSelection(view);
    // In Add and Subtract, or with nothing set aside, the call changes nothing.
    if (tool->m_nLogicMode != selrows::kNew || !previous)
        return;
    // The slot is emptied before its fragment becomes the selection. Otherwise both slots would
    // hold the same fragment, and a later replacement would delete one that is still in use.
    s->SetPreviousSelection(view, nullptr);
    LPFRG current = s->Selection(view);
    if (current)
        s->EraseSelectionOutline(view);
    s->SetSelection(view, previous);
    // The document does not delete what SetSelection replaces.
    if (current && current != previous)
        DeleteFragment(current);
    s->RestartSelectionOutline(view);
}

// ---- the fragment-logic pane -----------------------------------------------------------

BEGIN_MESSAGE_MAP(CFragmentLogicPane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_LOGIC_LIST, OnLogicChange)
    ON_BN_CLICKED(IDC_LOGIC_INVERTED, OnInvertedClick)
END_MESSAGE_MAP()

BOOL CFragmentLogicPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    // The order must follow LogicMode, since OnLogicChange stores the list index directly as the
    // mode.
    for (UINT id : {IDS_LOGIC_NEW, IDS_LOGIC_ADD, IDS_LOGIC_SUBTRACT})
        SendDlgItemMessage(IDC_LOGIC_LIST, CB_ADDSTRING, 0, LPARAM(ToolText(id).c_str()));
    SendDlgItemMessage(IDC_LOGIC_LIST, CB_SETCURSEL, 0);
    // The tool is reset along with the controls, so a new pane and its tool both start in New and
    // not inverted.
    if (m_pTool) {
        m_pTool->m_nLogicMode = 0;
        m_pTool->m_bInverted = 0;
    }
    return TRUE;
}

void CFragmentLogicPane::OnLogicChange()
{
    const int sel = int(SendDlgItemMessage(IDC_LOGIC_LIST, CB_GETCURSEL));
    // The index is negative when no entry is selected; the tool then keeps its mode.
    if (m_pTool && sel >= 0)
        m_pTool->m_nLogicMode = sel;
}

void CFragmentLogicPane::OnInvertedClick()
{
    if (m_pTool)
        m_pTool->m_bInverted = IsDlgButtonChecked(IDC_LOGIC_INVERTED) == BST_CHECKED ? 1 : 0;
}

LRESULT CFragmentLogicPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_MOUSEACTIVATE || message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
        // The parent receives the message with lParam unchanged, so the position of a button press
        // stays relative to this pane. Without a parent the dialog handles it as usual.
        if (HWND parent = ::GetParent(m_hWnd)) {
            ::SendMessageA(parent, message, wParam, lParam);
            return 0;
        }
    }
    return CHelpDialog::WindowProc(message, wParam, lParam);
}

// ---- rectangle and ellipse -------------------------------------------------------------

CRectSelectTool::CRectSelectTool(bool ellipse)
    : m_bEllipse(ellipse), m_nCommand(ellipse ? ID_SELECT_ELLIPSE : ID_SELECT_RECT)
{
    m_hCursor = LoadToolCursor(ellipse ? IDC_CURSOR_SELECT_ELLIPSE : IDC_CURSOR_SELECT_RECT);
    ToolServices()->CheckSelectorBarButton(m_nCommand, TRUE);
    ShowLogicPane(this, new CFragmentLogicPane(IDD_FRAGMENT_LOGIC), IDD_FRAGMENT_LOGIC);
}

CRectSelectTool::~CRectSelectTool()
{
    // The bar button is released and the pane deleted while the tool still exists, because the
    // pane keeps a pointer to it.
    ToolServices()->CheckSelectorBarButton(m_nCommand, FALSE);
    DropPane(this);
}

void CRectSelectTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    // Marks that a press reached this tool. OnLButtonUp relies on it to tell the end of a drag
    // from a stray release.
    m_bSelecting = 1;
    CSelect::OnLButtonDown(flags, x, y, view);
    // Makes the first OnDrag at the press point a no-op, so a click without movement draws no
    // tracker and counts as a click on release.
    m_ptCurrent = m_ptStart;
    BeginSelectionChange(this, flags, view);
}

void CRectSelectTool::OnDrag(int x, int y, CZenborView* view)
{
    if (x == m_ptCurrent.x && y == m_ptCurrent.y)
        return;
    // Drawing the same shape again inverts the pixels back, so the old rectangle has to be redrawn
    // before m_ptCurrent changes.
    if (m_bTrackerDrawn) {
        RECT old = {m_ptStart.x, m_ptStart.y, m_ptCurrent.x, m_ptCurrent.y};
        DrawTracker(&old, view);
    }
    selrows::Pt end{x, y};
    // A negative key state means the key is down. While a selection exists Shift means Add, so it
    // forces a square or circle only without one.
    if (::GetKeyState(VK_SHIFT) < 0 && !ToolServices()->Selection(view))
        end = selrows::SquareEnd(selrows::Pt{m_ptStart.x, m_ptStart.y}, end);
    m_ptCurrent = POINT{end.x, end.y};
    RECT now = {m_ptStart.x, m_ptStart.y, m_ptCurrent.x, m_ptCurrent.y};
    DrawTracker(&now, view);
    m_bTrackerDrawn = 1;
    ShowStatus(view);
}

WA* CRectSelectTool::DraggedImageRect(CZenborView* view, RECT* r) const
{
    CToolServices* s = ToolServices();
    const QDXFORM* xf = s->ViewTransform(view);
    WA* image = s->Image(view);
    // On null the rectangle is left unset, so callers must test the result before reading it.
    if (!xf || !image)
        return nullptr;
    *r = RECT{m_ptStart.x, m_ptStart.y, m_ptCurrent.x, m_ptCurrent.y};
    xf->XForm(r, QDXF_RECT);
    return image;
}

void CRectSelectTool::ShowStatus(CZenborView* view)
{
    CToolServices* s = ToolServices();
    const QDXFORM* xf = s->ViewTransform(view);
    WA* image = s->Image(view);
    if (!xf || !image)
        return;
    // Both corners mapped as the pointer's position is, so the numbers match its text.
    POINT a = m_ptStart, c = m_ptCurrent;
    xf->XForm(&a, QDXF_POINT);
    xf->XForm(&c, QDXF_POINT);
    const selrows::StatusBox b = selrows::StatusBoxOf(selrows::Pt{a.x, a.y}, selrows::Pt{c.x, c.y}, image->m_nHeight);
    char text[512] = "";
    char lx[64], ly[64], w[64], h[64];
    // Both pairs must be formatted for the ruler text to be used; if either fails, the numbers are
    // shown in pixels.
    if (s->FormatRulerPosition(view, b.left, b.top, lx, ly, sizeof lx) &&
        s->FormatRulerPosition(view, b.width, b.height, w, h, sizeof w)) {
        // The format comes from the resources: the ruler strings must hold four string
        // conversions, and the pixel strings below four integer ones.
        const std::string format = ToolText(m_bEllipse ? IDS_ELLIPSE_STATUS_RULER : IDS_RECT_STATUS_RULER);
        std::snprintf(text, sizeof text, format.c_str(), lx, ly, w, h);
    } else {
        const std::string format = ToolText(m_bEllipse ? IDS_ELLIPSE_STATUS_PIXELS : IDS_RECT_STATUS_PIXELS);
        std::snprintf(text, sizeof text, format.c_str(), b.left, b.top, b.width, b.height);
    }
    s->SetStatusText(text);
}

void CRectSelectTool::DrawTracker(const RECT* rect, CZenborView* view)
{
    HWND window = ToolServices()->ViewWindow(view);
    if (!window || !rect)
        return;
    win::WindowDC dc(window);
    if (!dc)
        return;
    // Inverts the screen whatever the pen's colour, and the null brush leaves the inside
    // untouched; that is what lets a second identical call erase the first.
    const int oldRop = ::SetROP2(dc, R2_NOT);
    win::SelectScope brush(dc, ::GetStockObject(NULL_BRUSH));
    win::SelectScope pen(dc, ::GetStockObject(BLACK_PEN));
    if (m_bEllipse)
        ::Ellipse(dc, rect->left, rect->top, rect->right, rect->bottom);
    else
        ::Rectangle(dc, rect->left, rect->top, rect->right, rect->bottom);
    ::SetROP2(dc, oldRop);
}

void CRectSelectTool::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    // No press has started a selection here, so tracking ends and the selection set aside earlier
    // comes back.
    if (!m_bSelecting) {
        m_bTracking = 0;
        ::ReleaseCapture();
        RestorePreviousSelection(this, view);
        return;
    }
    m_bSelecting = 0;
    if (!m_bTrackerDrawn) {
        // A click: in "New" the press has set the selection aside, so it deselects.
        m_bTracking = 0;
        ::ReleaseCapture();
        return;
    }
    // Erases the tracker and releases the mouse but leaves m_ptStart and m_ptCurrent as they are;
    // DraggedImageRect reads them next.
    CSelect::OnLButtonUp(flags, x, y, scratch, view);
    RECT r;
    WA* image = DraggedImageRect(view, &r);
    if (!image)
        return;
    QNRect q;
    RectToQNRect(&q, &r);
    // Intersected with the image: a drag that starts beside a small image must neither
    // reach past the release point nor past the image's far edge.
    const selrows::Box clipped =
        selrows::ClipToImage(selrows::Box{q.x, q.y, q.width, q.height}, image->m_nWidth, image->m_nHeight);
    q = QNRect{clipped.x, clipped.y, clipped.width, clipped.height};
    LPFRG shape = m_bEllipse ? CreateEllipticFrg(&q, m_bInverted) : CreateRectFrg(&q, m_bInverted);
    if (!shape) {
        CMsgBox(IDS_NO_MEMORY, 2);
        return;
    }
    CommitSelectionShape(this, shape, view);
}

void CRectSelectTool::OnContextMenu(CWnd* window, int x, int y, CZenborView* view)
{
    // Calls the base version, not this class's own, so an unfinished drag is erased and the mouse
    // released without making a shape. The capture must be gone before the menu opens.
    CSelect::OnLButtonUp(0, x, y, nullptr, view);
    CSelect::OnContextMenu(window, x, y, view);
}

// ---- lasso -------------------------------------------------------------------------------

CLassoSelectTool::CLassoSelectTool()
{
    m_hCursor = LoadToolCursor(IDC_CURSOR_SELECT_LASSO);
    ToolServices()->CheckSelectorBarButton(ID_SELECT_LASSO, TRUE);
    ShowLogicPane(this, new CFragmentLogicPane(IDD_FRAGMENT_LOGIC), IDD_FRAGMENT_LOGIC);
}

CLassoSelectTool::~CLassoSelectTool()
{
    ToolServices()->CheckSelectorBarButton(ID_SELECT_LASSO, FALSE);
    DropPane(this);
    delete m_pPoints;
}

void CLassoSelectTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    m_bSelecting = 1;
    CSelect::OnLButtonDown(flags, x, y, view);
    m_ptCurrent = m_ptStart;
    BeginSelectionChange(this, flags, view);
    delete m_pPoints;
    // On failure the pointer is null, which OnDrag and OnLButtonUp both check. The press point is
    // not stored; the list begins with the first drag position.
    m_pPoints = new (std::nothrow) std::vector<POINT>();
    m_nPoints = 0;
}

void CLassoSelectTool::OnDrag(int x, int y, CZenborView* view)
{
    if ((x == m_ptCurrent.x && y == m_ptCurrent.y) || !m_pPoints)
        return;
    // Point 1026 is refused, but the points collected so far stay and still form the shape on
    // release.
    if (m_pPoints->size() >= size_t(selrows::kLassoMaxPoints)) {
        ::MessageBeep(MB_ICONEXCLAMATION);
        CMsgBox(IDS_TOO_MANY_POINTS, 1);
        return;
    }
    try {
        // Stored before m_ptCurrent moves, so after a failure m_ptCurrent still names the last
        // position that was accepted.
        m_pPoints->push_back(POINT{x, y});
    } catch (const std::bad_alloc&) {
        CMsgBox(IDS_NO_MEMORY, 2);
        return;
    }
    m_nPoints = int(m_pPoints->size());
    m_ptCurrent = POINT{x, y};
    // Draws just the newest piece. The earlier ones stay on the screen and must not be drawn
    // twice, or they would vanish.
    DrawTracker(nullptr, view);
    m_bTrackerDrawn = 1;
    ToolServices()->ShowPointerPosition(view, m_ptCurrent);
}

void CLassoSelectTool::DrawTracker(const RECT*, CZenborView* view)
{
    HWND window = ToolServices()->ViewWindow(view);
    // The first point has no partner to draw a line from.
    if (!window || !m_pPoints || m_pPoints->size() < 2)
        return;
    win::WindowDC dc(window);
    const int oldRop = ::SetROP2(dc, R2_NOT);
    const POINT& a = (*m_pPoints)[m_pPoints->size() - 2];
    const POINT& b = m_pPoints->back();
    ::MoveToEx(dc, a.x, a.y, nullptr);
    ::LineTo(dc, b.x, b.y);
    ::SetROP2(dc, oldRop);
}

// Does not pass through the base release: that erases with a single DrawTracker call, which here
// would invert only the last piece.
void CLassoSelectTool::OnLButtonUp(UINT, int, int, int*, CZenborView* view)
{
    ::ReleaseCapture();
    if (!m_bSelecting) {
        m_bTracking = 0;
        RestorePreviousSelection(this, view);
        return;
    }
    m_bSelecting = 0;
    m_bTracking = 0;
    // A click without a drag ends here. In New mode the press has already set the selection aside,
    // so the click deselects.
    if (!m_pPoints || m_pPoints->empty())
        return;
    std::vector<POINT>& points = *m_pPoints;
    CToolServices* s = ToolServices();
    if (HWND window = s->ViewWindow(view)) {
        win::WindowDC dc(window);
        const int oldRop = ::SetROP2(dc, R2_NOT);
        // Inverts each piece a second time to remove the whole line. This has to come before the
        // points are converted in place, as it needs their view coordinates.
        for (size_t i = 1; i < points.size(); ++i) {
            ::MoveToEx(dc, points[i - 1].x, points[i - 1].y, nullptr);
            ::LineTo(dc, points[i].x, points[i].y);
        }
        ::SetROP2(dc, oldRop);
    }
    m_bTrackerDrawn = 0;
    const QDXFORM* xf = s->ViewTransform(view);
    WA* image = s->Image(view);
    if (!xf || !image)
        return;
    for (POINT& p : points) {
        xf->XForm(&p, QDXF_POINT);
        // Points beside the image move to its nearest edge: at a width of 100, x = 130 becomes 99.
        const selrows::Pt c = selrows::ClampToImage(selrows::Pt{p.x, p.y}, image->m_nWidth, image->m_nHeight);
        p = POINT{c.x, c.y};
    }
    LPFRG shape = CreatePolygonFrg(points.data(), int(points.size()), 0, m_bInverted);
    if (!shape) {
        CMsgBox(IDS_NO_MEMORY, 2);
        return;
    }
    CommitSelectionShape(this, shape, view);
}
