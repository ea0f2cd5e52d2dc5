// The main frame's control bars (titled toolbars, Selector Bar, status bar, dialog bars
// with the attribute bar that shows the current tool's option pane), the owner-drawn
// picture menu and the option lists that draw a picture in front of each item.
#pragma once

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

class CDialogBarMy : public CDialogBar {
    DECLARE_DYNAMIC(CDialogBarMy)
public:
    // The dialog bar, titled "Color Bar" once it exists.
    BOOL Create(CWnd* parent, UINT templateId, UINT style, UINT id);
    LRESULT OnHelpHitTest(WPARAM, LPARAM);
protected:
    DECLARE_MESSAGE_MAP()
};

class CAttribBar : public CDialogBarMy {
    DECLARE_DYNAMIC(CAttribBar)
public:
    CAttribBar() = default;
    // Shows `pane` (created from `templateId` as a child of the bar), or with null takes
    // the shown pane away and shows "No attributes are available!".
    void SetPane(CDialog* pane, UINT templateId);
    CDialog* Pane() const { return m_pPane; }
    // -1 when `pt` (bar client coordinates) lies on the shown pane, 1 otherwise.
    int PaneHitTest(CPoint pt) const;

    void OnLButtonDown(UINT flags, CPoint pt);
    void OnLButtonDblClk(UINT flags, CPoint pt);
    void OnDestroy();

    CDialog* m_pPane = nullptr;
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

// ---- option lists with a picture before each item ----

class CIconCombo : public CComboBox {
public:
    // Bitmap id of item `index` (0: text only).
    virtual UINT BitmapOf(int index) const = 0;
    // Item height answered to the measure request (0: the control's own).
    virtual int ItemHeight() const { return 32; }
    void DrawItem(LPDRAWITEMSTRUCT di) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mi) override;
};

// One list class per table; `N` items map through `ids`, the rest to `rest`.
template <const UINT* ids, int N, UINT rest, int height>
class CTableCombo : public CIconCombo {
public:
    UINT BitmapOf(int index) const override { return index >= 0 && index < N ? ids[index] : rest; }
    int ItemHeight() const override { return height; }
};

extern const UINT kSizeBitmaps[6], kBrushTypeBitmaps[16], kPaperBitmaps[15], kBrushPresetBitmaps[6],
    kPaperPresetBitmaps[8], kDensityBitmaps[3], kFillAreaBitmaps[2], kFillToleranceBitmaps[6],
    kTextPaneBitmaps[3], kWaterTypeBitmaps[1];
class CSizeCombo : public CTableCombo<kSizeBitmaps, 6, 0, 32> {};
class CBrushTypeCombo : public CTableCombo<kBrushTypeBitmaps, 16, 0, 0> {};
class CPaperCombo : public CTableCombo<kPaperBitmaps, 15, 0, 0> {};
class CBrushPresetCombo : public CTableCombo<kBrushPresetBitmaps, 6, 0, 32> {};
class CPaperPresetCombo : public CTableCombo<kPaperPresetBitmaps, 8, 0, 32> {};
class CCustomBrushCombo : public CTableCombo<kPaperBitmaps, 0, 317, 0> {};
class CDensityCombo : public CTableCombo<kDensityBitmaps, 3, 0, 32> {};
class CFillAreaCombo : public CTableCombo<kFillAreaBitmaps, 2, 0, 32> {};
class CFillToleranceCombo : public CTableCombo<kFillToleranceBitmaps, 6, 0, 32> {};
class CTextPaneCombo : public CTableCombo<kTextPaneBitmaps, 3, 0, 32> {};
class CWaterTypeCombo : public CTableCombo<kWaterTypeBitmaps, 1, 324, 32> {};
