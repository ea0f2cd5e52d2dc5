// CMenu: the HMENU -> object maps, loading, and pop-up tracking.
#include "framework.h"
#include "handlemap.h"

namespace {
// Ties each attached HMENU to one permanent object, through a map built on first use, and makes
// temporary wrappers for menus nobody attached. Attach and Detach keep the map and m_hMenu in
// step, and DestroyMenu asks the map whether the handle is this object's to destroy.
// FindPermanentOwnerOf searches the permanent menus and their submenus for an owner-drawn item.
FwHandleMap<HMENU, CMenu, &CMenu::m_hMenu>& Menus()
{
    static FwHandleMap<HMENU, CMenu, &CMenu::m_hMenu> map;
    return map;
}

bool HoldsOwnerDrawItem(HMENU menu, UINT id, int depth)
{
    if (depth > 8)
        return false;
    int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        MENUITEMINFOA info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
        if (!::GetMenuItemInfoA(menu, UINT(i), TRUE, &info))
            continue;
        if (info.wID == id && (info.fType & MFT_OWNERDRAW) && !info.hSubMenu)
            return true;
        // A submenu with a permanent object of its own is left to its own turn in
        // FindPermanentOwnerOf, so the object found is the nearest one above the item.
        if (info.hSubMenu && HoldsOwnerDrawItem(info.hSubMenu, id, depth + 1) &&
            !CMenu::FromHandlePermanent(info.hSubMenu))
            return true;
    }
    return false;
}
}  // namespace

IMPLEMENT_DYNCREATE(CMenu, CObject)

CMenu::~CMenu() { DestroyMenu(); }

CMenu* CMenu::FromHandlePermanent(HMENU menu) { return Menus().Permanent(menu); }
CMenu* CMenu::FromHandle(HMENU menu) { return Menus().FromHandle(menu); }
void CMenu::DeleteTempMap() { Menus().DeleteTemporaries(); }

BOOL CMenu::Attach(HMENU menu)
{
    if (!menu || m_hMenu)
        return FALSE;
    m_hMenu = menu;
    Menus().Attach(menu, this);
    return TRUE;
}

HMENU CMenu::Detach()
{
    HMENU menu = m_hMenu;
    if (menu)
        Menus().Detach(menu, this);
    m_hMenu = nullptr;
    return menu;
}

BOOL CMenu::LoadMenu(UINT id) { return Attach(::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }
BOOL CMenu::LoadMenu(LPCSTR name) { return Attach(::LoadMenuA(AfxGetResourceHandle(), name)); }

BOOL CMenu::DestroyMenu()
{
    if (!m_hMenu)
        return FALSE;
    // Only a menu this object owns (it is in the permanent map) is destroyed.
    bool owned = FromHandlePermanent(m_hMenu) == this;
    // Ownership had to be read first, because Detach removes the map entry. A temporary wrapper
    // just drops its handle and returns TRUE.
    HMENU menu = Detach();
    return owned ? ::DestroyMenu(menu) : TRUE;
}

int CMenu::GetMenuString(UINT id, CString& out, UINT flags) const
{
    // With no buffer the call returns the length without the terminator, hence n + 1 below: "Open"
    // gives 4 and needs 5.
    int n = ::GetMenuStringA(m_hMenu, id, nullptr, 0, flags);
    if (n <= 0) {
        out.Empty();
        return 0;
    }
    ::GetMenuStringA(m_hMenu, id, out.GetBufferSetLength(n + 1), n + 1, flags);
    out.ReleaseBuffer();
    return out.GetLength();
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT)
{
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, FwHwnd(wnd), nullptr);
}

CMenu* CMenu::FindPermanentOwnerOf(UINT id)
{
    for (auto& e : Menus().PermanentObjects())
        if (HoldsOwnerDrawItem(e.first, id, 0))
            return e.second;
    return nullptr;
}
