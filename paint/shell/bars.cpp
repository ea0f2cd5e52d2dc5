// Control bars of the main frame, the picture menu and the picture option lists.
#include "bars.h"

#include "app.h"
#include "app_resource.h"
#include "mainfrm.h"

namespace {
// Runs the frame's control bars, an owner-drawn picture menu and combo boxes that draw a bitmap
// before their text. The bars take their titles from string resources once their window exists and
// answer WM_HELPHITTEST with a help number. CAttribBar hosts an option pane as a child dialog and
// sizes itself to it. CMyMenu keeps an array of records beside the Windows menu: AppendItem adds a
// record, SetItemBitmaps gives it pictures, and MeasureItem and DrawItem find it by id. The combos
// turn an item index into a bitmap id through tables.
LRESULT HelpId(LRESULT id) { return id; }

void SetTitleFromString(CWnd* wnd, UINT id)
{
    // When the string cannot be loaded, the window keeps the title it has.
    CString title;
    if (title.LoadString(id))
        wnd->SetWindowText(title);
}
}  // namespace

// ---- CTitledToolBar ----

BEGIN_MESSAGE_MAP(CTitledToolBar, CToolBar)
    ON_WM_CREATE()
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

int CTitledToolBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CToolBar::OnCreate(cs) == -1)
        return -1;
    // m_nTitleId must be set before the toolbar's window is created, because it is read at this
    // moment.
    SetTitleFromString(this, m_nTitleId);
    return 0;
}

LRESULT CTitledToolBar::OnHelpHitTest(WPARAM, LPARAM)
{
    // Several toolbars can share this class, so the frame's main one is recognised by its address.
    // Another one answers 28 at interface level 0 and 29 otherwise, also when there is no
    // application object.
    CMainFrame* frame = TheMainFrame();
    if (frame && this == &frame->m_wndToolBar)
        return HelpId(26);
    return HelpId(TheApp() && TheApp()->m_nInterfaceLevel == 0 ? 28 : 29);
}

// ---- CSelectorBar ----

BEGIN_MESSAGE_MAP(CSelectorBar, CToolBar)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_MESSAGE(WM_ACTIVATE, OnPassToDefault)
    ON_MESSAGE(WM_SIZE, OnPassToDefault)
END_MESSAGE_MAP()

int CSelectorBar::OnCreate(LPCREATESTRUCT cs)
{
    if (CToolBar::OnCreate(cs) == -1)
        return -1;
    SetTitleFromString(this, IDS_SELECTOR_BAR);
    return 0;
}

LRESULT CSelectorBar::OnHelpHitTest(WPARAM, LPARAM) { return HelpId(27); }

// Being in this class's message map, WM_ACTIVATE and WM_SIZE are caught before the handlers of the
// MFC base classes; Default passes them on to the window procedure with their original parameters.
LRESULT CSelectorBar::OnPassToDefault(WPARAM, LPARAM) { return Default(); }

void CSelectorBar::OnDestroy() { CToolBar::OnDestroy(); }

// ---- CHelpStatusBar ----

BEGIN_MESSAGE_MAP(CHelpStatusBar, CStatusBar)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

LRESULT CHelpStatusBar::OnHelpHitTest(WPARAM, LPARAM) { return HelpId(32); }

// ---- CDialogBarMy ----

IMPLEMENT_DYNAMIC(CDialogBarMy, CDialogBar)

BEGIN_MESSAGE_MAP(CDialogBarMy, CDialogBar)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

BOOL CDialogBarMy::Create(CWnd* parent, UINT templateId, UINT style, UINT id)
{
    // The bar's window is made from a dialog template and sees no WM_CREATE of its own:
    // the title is set once it exists.
    if (!CDialogBar::Create(parent, templateId, style, id))
        return FALSE;
    SetTitleFromString(this, IDS_COLOR_BAR);
    return TRUE;
}

LRESULT CDialogBarMy::OnHelpHitTest(WPARAM, LPARAM)
{
    // CAttribBar has no map entry of its own for this message, so its help request ends up here
    // too and is told apart by address.
    CMainFrame* frame = TheMainFrame();
    if (frame && this == &frame->m_wndAttribBar)
        return HelpId(31);
    return HelpId(33);
}

// ---- CAttribBar ----

IMPLEMENT_DYNAMIC(CAttribBar, CDialogBarMy)

BEGIN_MESSAGE_MAP(CAttribBar, CDialogBarMy)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

void CAttribBar::SetPane(CDialog* pane, UINT templateId)
{
    if (pane) {
        // The pointer is stored before the window exists. If Create fails it stays set without a
        // window, which is why its users test IsWindow as well as null.
        m_pPane = pane;
        if (!pane->Create(LOWORD(templateId), this))
            return;
        if (HWND note = ::GetDlgItem(m_hWnd, IDC_NO_ATTRIBUTES))
            ::ShowWindow(note, SW_HIDE);
        CRect bar, inner;
        GetClientRect(&bar);
        pane->GetClientRect(&inner);
        // The 8 extra pixels are the 4 pixel margin on both sides: a pane 200 wide makes the bar
        // 208 wide. The bar's height is kept.
        SetWindowPos(nullptr, 0, 0, inner.Width() + 8, bar.Height(),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        pane->MoveWindow(4, 4, inner.Width(), inner.Height(), TRUE);
        pane->ShowWindow(SW_SHOW);
    } else if (m_pPane && ::IsWindow(m_pPane->m_hWnd)) {
        m_pPane->DestroyWindow();
        m_pPane = nullptr;
        if (HWND note = ::GetDlgItem(m_hWnd, IDC_NO_ATTRIBUTES))
            ::ShowWindow(note, SW_SHOW);
    }
    // Replaces the colour bar title that CDialogBarMy::Create gave this window.
    if (m_hWnd)
        SetTitleFromString(this, IDS_ATTRIB_BAR);
}

int CAttribBar::PaneHitTest(CPoint pt) const
{
    if (!m_pPane || !::IsWindow(m_pPane->m_hWnd))
        return 1;
    // The point is converted from the bar's client area to the pane's, so it can be compared with
    // a client rectangle that starts at 0,0.
    POINT p = pt;
    ::MapWindowPoints(m_hWnd, m_pPane->m_hWnd, &p, 1);
    RECT r;
    ::GetClientRect(m_pPane->m_hWnd, &r);
    return PtInRect(&r, p) ? -1 : 1;
}

void CAttribBar::OnLButtonDown(UINT flags, CPoint pt)
{
    // MFC creates the dock context when docking is enabled for the bar; without one the click
    // takes the base class's normal path.
    if (m_pDockContext && PaneHitTest(pt) == -1) {
        CPoint screen = pt;
        // StartDrag works in screen coordinates, while the message delivers client ones.
        ClientToScreen(&screen);
        m_pDockContext->StartDrag(screen);
        return;
    }
    CDialogBarMy::OnLButtonDown(flags, pt);
}

void CAttribBar::OnLButtonDblClk(UINT flags, CPoint pt)
{
    if (m_pDockContext && PaneHitTest(pt) == -1) {
        m_pDockContext->ToggleDocking();
        return;
    }
    CDialogBarMy::OnLButtonDblClk(flags, pt);
}

void CAttribBar::OnDestroy()
{
    // The pane's window goes first, while the bar is still there as its parent. The dialog object
    // itself is not deleted by this method.
    if (m_pPane && ::IsWindow(m_pPane->m_hWnd))
        m_pPane->DestroyWindow();
    m_pPane = nullptr;
    CDialogBarMy::OnDestroy();
}

// ---- CMyMenu ----

IMPLEMENT_DYNCREATE(CMyMenu, CMenu)

CMyMenu::~CMyMenu()
{
    // The array stays locked for the menu's whole life so that m_pItems remains valid; the lock is
    // released before the block is freed. The bitmaps are not touched, as they belong to the
    // caller.
    if (m_hItems) {
        GlobalUnlock(m_hItems);
        GlobalFree(m_hItems);
    }
    DestroyMenu();
}

BOOL CMyMenu::AppendItem(UINT flags, UINT id, UINT_PTR)
{
    if (!::AppendMenuA(m_hMenu, flags, id, nullptr))
        return FALSE;
    // Submenus and separators get no record, so positions in the array can differ from positions
    // in the menu.
    if (flags & (MF_POPUP | MF_SEPARATOR))
        return TRUE;
    // Room grows by four records at a time: from 0 to 4 on the first item, then from 4 to 8 when a
    // fifth record is due.
    if (m_nCount >= m_nCapacity) {
        const WORD capacity = WORD(m_nCapacity + 4);
        HGLOBAL grown;
        if (!m_hItems) {
            grown = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, capacity * sizeof(Item));
        } else {
            // The block is unlocked so that it may move while growing. If growing fails the old
            // block is still valid, so it is locked again and the existing records stay usable.
            GlobalUnlock(m_hItems);
            grown = GlobalReAlloc(m_hItems, capacity * sizeof(Item), GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (!grown) {
                m_pItems = static_cast<Item*>(GlobalLock(m_hItems));
                return FALSE;
            }
        }
        if (!grown)
            return FALSE;
        m_hItems = grown;
        // The records may have moved, so an Item pointer obtained earlier must not be used after
        // AppendItem.
        m_pItems = static_cast<Item*>(GlobalLock(m_hItems));
        m_nCapacity = capacity;
    }
    if (flags & MF_OWNERDRAW) {
        m_pItems[m_nCount] = Item{id, nullptr, nullptr};
        ++m_nCount;
    }
    return TRUE;
}

int CMyMenu::FindItem(UINT id) const
{
    // Searching from the end means that the record added last wins when an id occurs twice.
    for (int i = int(m_nCount) - 1; i >= 0; --i)
        if (m_pItems[i].id == id)
            return i;
    return -1;
}

BOOL CMyMenu::SetItemBitmaps(UINT item, UINT flags, CBitmap* normal, CBitmap* selected)
{
    if (!m_pItems)
        return FALSE;
    // With MF_BYPOSITION the position counts owner-drawn records, not menu entries: after a
    // picture item and a separator, the next picture item is 1, not 2.
    int index = (flags & MF_BYPOSITION) ? (item < m_nCount ? int(item) : -1) : FindItem(item);
    if (index < 0)
        return FALSE;
    m_pItems[index].normal = normal;
    m_pItems[index].selected = selected;
    return TRUE;
}

namespace {
SIZE BitmapSize(const CBitmap* bmp)
{
    BITMAP info{};
    ::GetObjectA(HBITMAP(bmp->m_hObject), sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

void CopyBitmap(HDC dc, const RECT& r, const CBitmap* bmp)
{
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, HBITMAP(bmp->m_hObject));
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, 0, 0, SRCCOPY);
    // The bitmap must be out of the DC before the DC is deleted; it stays the caller's and can
    // then be selected elsewhere.
    SelectObject(mem, old);
    DeleteDC(mem);
}
}  // namespace

void CMyMenu::MeasureItem(LPMEASUREITEMSTRUCT mi)
{
    if (mi->CtlType != ODT_MENU)
        return;
    int index = FindItem(mi->itemID);
    if (index < 0)
        return;
    const Item& item = m_pItems[index];
    if (item.selected) {
        SIZE s = BitmapSize(item.selected);
        // Half the width, rounded up: 33 gives 33 - 16 = 17. A normal picture, if there is one,
        // replaces this size with its own full size below.
        mi->itemWidth = UINT(s.cx - s.cx / 2);
        mi->itemHeight = UINT(s.cy);
    }
    if (item.normal) {
        SIZE s = BitmapSize(item.normal);
        mi->itemWidth = UINT(s.cx);
        mi->itemHeight = UINT(s.cy);
    }
    m_nMeasuredWidth = int(mi->itemWidth);
}

void CMyMenu::DrawItem(LPDRAWITEMSTRUCT di)
{
    if (di->CtlType != ODT_MENU)
        return;
    int index = FindItem(di->itemID);
    if (index < 0)
        return;
    const Item& item = m_pItems[index];
    RECT r = di->rcItem;
    // itemAction holds bits, not a single value. On a mere selection change, the item gaining the
    // selection paints its selected picture and the one losing it paints its normal picture.
    const bool full = di->itemAction & ODA_DRAWENTIRE;
    const bool change = di->itemAction & ODA_SELECT;
    const bool selected = di->itemState & ODS_SELECTED;
    if (selected && (full || change) && item.selected)
        CopyBitmap(di->hDC, r, item.selected);
    if (item.normal && ((change && !selected) || full))
        CopyBitmap(di->hDC, r, item.normal);
}

// ---- picture option lists ----

const UINT kSizeBitmaps[6] = {283, 282, 284, 285, 286, 287};
// The tables are indexed by list position. The extern declarations in bars.h make them shared
// objects that the combo classes name as template arguments, so the sizes must agree in both
// places.
const UINT kBrushTypeBitmaps[16] = {248, 249, 250, 251, 252, 253, 280, 281, 246, 242, 243, 245, 247, 244, 241, 322};
// Item 0 has id 0 and is drawn as text only; item 1 gets bitmap 254.
const UINT kPaperBitmaps[15] = {0, 254, 257, 261, 260, 255, 265, 256, 258, 259, 262, 266, 267, 263, 264};
const UINT kBrushPresetBitmaps[6] = {288, 289, 290, 291, 292, 293};
const UINT kPaperPresetBitmaps[8] = {316, 308, 309, 311, 312, 313, 310, 315};
const UINT kDensityBitmaps[3] = {294, 295, 296};
const UINT kFillAreaBitmaps[2] = {297, 298};
const UINT kFillToleranceBitmaps[6] = {304, 299, 300, 301, 302, 303};
const UINT kTextPaneBitmaps[3] = {305, 306, 307};
// Item 0 gets 323; CWaterTypeCombo falls back to 324 for later items.
const UINT kWaterTypeBitmaps[1] = {323};

void CIconCombo::MeasureItem(LPMEASUREITEMSTRUCT mi)
{
    // A height of 0 leaves the value already in the structure.
    if (ItemHeight() > 0)
        mi->itemHeight = UINT(ItemHeight());
}

void CIconCombo::DrawItem(LPDRAWITEMSTRUCT di)
{
    // An empty list asks for item -1, which has nothing to draw; a change of focus alone is
    // ignored too.
    if (!(di->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || int(di->itemID) < 0)
        return;
    const RECT& r = di->rcItem;
    SIZE bmp{0, 0};
    if (UINT id = BitmapOf(int(di->itemID))) {
        if (HBITMAP bitmap = ::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))) {
            BITMAP info{};
            ::GetObjectA(bitmap, sizeof info, &info);
            bmp = SIZE{info.bmWidth, info.bmHeight};
            HDC mem = CreateCompatibleDC(di->hDC);
            HGDIOBJ old = SelectObject(mem, bitmap);
            BitBlt(di->hDC, r.left, r.top, bmp.cx, bmp.cy, mem, 0, 0, SRCCOPY);
            // The order matters: a bitmap still selected into a DC cannot be deleted. It is loaded
            // anew for each draw, so leaving out the delete would leak a GDI object each time.
            SelectObject(mem, old);
            DeleteDC(mem);
            DeleteObject(bitmap);
        }
    }
    char text[248] = {};
    // The reported length leaves out the terminator, so up to 247 characters fit; longer text is
    // not fetched and the item shows no text.
    if (SendMessage(CB_GETLBTEXTLEN, di->itemID) < LRESULT(sizeof text))
        SendMessage(CB_GETLBTEXT, di->itemID, LPARAM(text));
    SIZE extent{};
    GetTextExtentPoint32A(di->hDC, text, int(strlen(text)), &extent);
    // Text starts 6 pixels after the picture and is centred vertically: 16 pixel text in a row
    // from 0 to 32 starts at 8.
    TextOutA(di->hDC, r.left + bmp.cx + 6, (r.top + r.bottom - extent.cy) / 2, text, int(strlen(text)));
    if (di->itemState & ODS_SELECTED) {
        // The frame surrounds the picture, not the text, so repainting the picture when the
        // selection leaves also wipes the frame.
        RECT focus{r.left, r.top, r.left + bmp.cx, r.top + bmp.cy};
        DrawFocusRect(di->hDC, &focus);
    }
}
