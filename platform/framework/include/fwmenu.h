// CMenu: menus and popups with the handle map that owner-drawn items are dispatched through.
#pragma once

#include "fwgdi.h"

class CWnd;

class CMenu : public CObject {
    DECLARE_DYNCREATE(CMenu)
public:
    CMenu() = default;
    ~CMenu() override;   // destroys an attached menu
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    HMENU m_hMenu = nullptr;
    operator HMENU() const { return m_hMenu; }
    HMENU GetSafeHmenu() const { return m_hMenu; }

    // The permanent object of `menu` (attached to some CMenu), else a temporary one.
    static CMenu* FromHandle(HMENU menu);
    static CMenu* FromHandlePermanent(HMENU menu);
    static void DeleteTempMap();
    BOOL Attach(HMENU menu);
    HMENU Detach();

    BOOL CreateMenu() { return Attach(::CreateMenu()); }
    BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
    BOOL LoadMenu(UINT id);       // from the module's resources
    BOOL LoadMenu(LPCSTR name);
    BOOL DestroyMenu();

    BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::AppendMenuA(m_hMenu, flags, id, text); }
    BOOL AppendMenu(UINT flags, UINT_PTR id, const CBitmap* bmp)
    {
        return ::AppendMenuA(m_hMenu, flags | MF_BITMAP, id, reinterpret_cast<LPCSTR>(bmp->m_hObject));
    }
    BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::InsertMenuA(m_hMenu, pos, flags, id, text); }
    BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id, const CBitmap* bmp)
    {
        return ::InsertMenuA(m_hMenu, pos, flags | MF_BITMAP, id, reinterpret_cast<LPCSTR>(bmp->m_hObject));
    }
    BOOL ModifyMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCSTR text = nullptr) { return ::ModifyMenuA(m_hMenu, pos, flags, id, text); }
    BOOL ModifyMenu(UINT pos, UINT flags, UINT_PTR id, const CBitmap* bmp)
    {
        return ::ModifyMenuA(m_hMenu, pos, flags | MF_BITMAP, id, reinterpret_cast<LPCSTR>(bmp->m_hObject));
    }
    BOOL RemoveMenu(UINT pos, UINT flags) { return ::RemoveMenu(m_hMenu, pos, flags); }
    BOOL DeleteMenu(UINT pos, UINT flags) { return ::DeleteMenu(m_hMenu, pos, flags); }
    BOOL SetMenuItemBitmaps(UINT pos, UINT flags, const CBitmap* unchecked, const CBitmap* checked)
    {
        return ::SetMenuItemBitmaps(m_hMenu, pos, flags, unchecked ? HBITMAP(unchecked->m_hObject) : nullptr,
                                    checked ? HBITMAP(checked->m_hObject) : nullptr);
    }

    CMenu* GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
    UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
    int GetMenuString(UINT id, LPSTR out, int max, UINT flags) const { return ::GetMenuStringA(m_hMenu, id, out, max, flags); }
    int GetMenuString(UINT id, CString& out, UINT flags) const;
    UINT CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
    UINT EnableMenuItem(UINT id, UINT enable) { return ::EnableMenuItem(m_hMenu, id, enable); }
    BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) { return ::CheckMenuRadioItem(m_hMenu, first, last, item, flags); }
    BOOL GetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE) const { return ::GetMenuItemInfoA(m_hMenu, item, byPos, info); }
    BOOL SetMenuItemInfo(UINT item, LPMENUITEMINFOA info, BOOL byPos = FALSE) { return ::SetMenuItemInfoA(m_hMenu, item, byPos, info); }
    // With TPM_RETURNCMD the chosen command (0 for none) instead of a WM_COMMAND.
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* wnd, LPCRECT ignored = nullptr);

    // Owner-drawn items of this menu (dispatched from the owner window's messages).
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}

    // The permanent menu that holds an owner-drawn item `id`, searched through every
    // permanent menu and its popups (a measure request names no menu).
    static CMenu* FindPermanentOwnerOf(UINT id);
};
