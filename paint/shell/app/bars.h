// The main frame's control bars (titled toolbars, Selector Bar, status bar; the dialog bars
// and the attribute bar are common to the program's parts) and the owner-drawn picture
// menu.
#pragma once

#include "attrib_bar.h"
#include "docview.h"

class CTitledToolBar : public CToolBar {
public:
    UINT m_nTitleId = 0;
    int OnCreate(LPCREATESTRUCT cs);
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
protected:
    DECLARE_MESSAGE_MAP()
};

class CSelectorBar : public CToolBar {
public:
    int OnCreate(LPCREATESTRUCT cs);
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
    LRESULT OnPassToDefault(WPARAM, LPARAM);
    void OnDestroy();
protected:
    DECLARE_MESSAGE_MAP()
};

class CHelpStatusBar : public CStatusBar {
public:
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
protected:
    DECLARE_MESSAGE_MAP()
};

// A popup menu of owner-drawn picture items (the bitmaps stay the caller's).
class CMyMenu : public CMenu {
    DECLARE_DYNCREATE(CMyMenu)
public:
    struct Item {
        UINT32 id;
        CBitmap* normal;
        CBitmap* selected;
    };
    CMyMenu() = default;
    ~CMyMenu() override;
    BOOL AppendItem(UINT flags, UINT id, UINT_PTR ignored);
    BOOL SetItemBitmaps(UINT item, UINT flags, CBitmap* normal, CBitmap* selected);
    int FindItem(UINT id) const;
    void MeasureItem(LPMEASUREITEMSTRUCT mi) override;
    void DrawItem(LPDRAWITEMSTRUCT di) override;

    WORD Count() const { return m_nCount; }
    WORD Capacity() const { return m_nCapacity; }
    const Item* Items() const { return m_pItems; }

    WORD m_nCount = 0;
    HGLOBAL m_hItems = nullptr;
    Item* m_pItems = nullptr;
    WORD m_nCapacity = 0;
    int m_nMeasuredWidth = 0;
};
