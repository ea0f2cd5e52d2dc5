// Control bars of the main frame and the picture menu.
#include "bars.h"

#include "app.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "mainfrm.h"

namespace {
// Supplies the help identifiers and titles of the main frame's bars, and a popup menu that draws
// its items as pictures. The menu records its owner-drawn items in a growing global memory block,
// kept locked between calls. AppendItem must come before SetItemBitmaps, which attaches the
// pictures; MeasureItem and DrawItem then look the item up by identifier when the system asks for
// its size or its painting. The pictures are borrowed, so the menu never deletes them.
LRESULT HelpId(LRESULT id) { return id; }
}  // namespace

// ---- CTitledToolBar ----

BEGIN_MESSAGE_MAP(CTitledToolBar, CToolBar)
    ON_WM_CREATE()
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

int CTitledToolBar::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 makes the window's creation fail.
    if (CToolBar::OnCreate(cs) == -1)
        return -1;
    // The title identifier is read during creation, so m_nTitleId must be set before the bar is
    // created.
    SetWindowTitleFromString(this, m_nTitleId);
    return 0;
}

LRESULT CTitledToolBar::OnHelpHitTest(WPARAM, LPARAM)
{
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
    SetWindowTitleFromString(this, IDS_SELECTOR_BAR);
    return 0;
}

LRESULT CSelectorBar::OnHelpHitTest(WPARAM, LPARAM) { return HelpId(27); }

// The map sends WM_ACTIVATE and WM_SIZE here, so CToolBar's own handling of them is passed over in
// favour of the default processing.
LRESULT CSelectorBar::OnPassToDefault(WPARAM, LPARAM) { return Default(); }

void CSelectorBar::OnDestroy() { CToolBar::OnDestroy(); }

// ---- CHelpStatusBar ----

BEGIN_MESSAGE_MAP(CHelpStatusBar, CStatusBar)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

LRESULT CHelpStatusBar::OnHelpHitTest(WPARAM, LPARAM) { return HelpId(32); }

// ---- CMyMenu ----

IMPLEMENT_DYNCREATE(CMyMenu, CMenu)

CMyMenu::~CMyMenu()
{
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
    if (flags & (MF_POPUP | MF_SEPARATOR))
        return TRUE;
    // Room is added four records at a time: the fifth owner-drawn item raises the capacity from 4
    // to 8. Popups and separators have returned above and take no record.
    if (m_nCount >= m_nCapacity) {
        const WORD capacity = WORD(m_nCapacity + 4);
        HGLOBAL grown;
        if (!m_hItems) {
            grown = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, capacity * sizeof(Item));
        } else {
            // The block is unlocked first so that the reallocation may move it; pointers from
            // Items() do not survive this.
            GlobalUnlock(m_hItems);
            grown = GlobalReAlloc(m_hItems, capacity * sizeof(Item), GMEM_MOVEABLE | GMEM_ZEROINIT);
            if (!grown) {
                // A failed reallocation leaves the old block intact, so it is locked again and the
                // earlier items keep working.
                m_pItems = static_cast<Item*>(GlobalLock(m_hItems));
                return FALSE;
            }
        }
        if (!grown)
            return FALSE;
        m_hItems = grown;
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
    // Searched from the end, so of two items with the same identifier the later one is found.
    for (int i = int(m_nCount) - 1; i >= 0; --i)
        if (m_pItems[i].id == id)
            return i;
    return -1;
}

BOOL CMyMenu::SetItemBitmaps(UINT item, UINT flags, CBitmap* normal, CBitmap* selected)
{
    if (!m_pItems)
        return FALSE;
    // A position counts records, not menu lines: after a picture, a separator and a picture, the
    // second picture is at 1.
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
    // Zeroed first, so a failed query gives a size of 0 by 0.
    BITMAP info{};
    ::GetObjectA(HBITMAP(bmp->m_hObject), sizeof info, &info);
    return SIZE{info.bmWidth, info.bmHeight};
}

void CopyBitmap(HDC dc, const RECT& r, const CBitmap* bmp)
{
    DrawBitmap(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, HBITMAP(bmp->m_hObject));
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
        // A selected picture alone gives half its width, rounded up: 25 becomes 13. A normal
        // picture, tested next, overrides both measures.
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
    const bool full = di->itemAction & ODA_DRAWENTIRE;
    const bool change = di->itemAction & ODA_SELECT;
    const bool selected = di->itemState & ODS_SELECTED;
    // When the highlight moves onto an item, the selected picture is drawn; when it leaves, the
    // normal one is put back.
    if (selected && (full || change) && item.selected)
        CopyBitmap(di->hDC, r, item.selected);
    if (item.normal && ((change && !selected) || full))
        CopyBitmap(di->hDC, r, item.normal);
}
