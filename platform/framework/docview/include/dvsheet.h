// Property sheets: pages (child dialogs from templates) behind a tab control; the sheet
// is a modeless child window, e.g. inside a mini frame.
#pragma once

#include "dvbars.h"

#include <vector>

class CPropertySheet;

class CPropertyPage : public CDialog {
    DECLARE_DYNAMIC(CPropertyPage)
public:
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    explicit CPropertyPage(LPCSTR templateName, UINT captionId = 0);

    // Becoming the shown page: TRUE to accept. The first time the page's window is made.
    virtual BOOL OnSetActive();
    // Leaving the page: FALSE keeps it (its data did not validate).
    virtual BOOL OnKillActive();
    void OnOK() override {}
    void OnCancel() override {}
    void SetModified(BOOL changed = TRUE) { m_bChanged = changed; }

    const CString& GetCaption() const { return m_strCaption; }
    CString m_strCaption;
    UINT m_nCaptionId = 0;
    BOOL m_bChanged = FALSE;
    CPropertySheet* m_pSheet = nullptr;

    // Makes the page's window inside `sheet`.
    BOOL CreatePage(CPropertySheet* sheet);
};

class CPropertySheet : public CWnd {
    DECLARE_DYNAMIC(CPropertySheet)
public:
    explicit CPropertySheet(UINT captionId = 0, CWnd* parent = nullptr, UINT selectPage = 0);
    explicit CPropertySheet(LPCSTR caption, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;

    void AddPage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return int(pages_.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetActiveIndex() const { return active_; }
    CPropertyPage* GetActivePage() const { return GetPage(active_); }
    int GetPageIndex(CPropertyPage* page) const;
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    CTabCtrl* GetTabControl() { return &tab_; }
    void SetTitle(LPCSTR title) { m_strCaption = title; }

    // The sheet as a modeless window: a child of `parent` with WS_CHILD in `style`, or a
    // pop-up with a caption.
    virtual BOOL Create(CWnd* parent = nullptr, DWORD style = DWORD(-1), DWORD exStyle = 0);
    virtual BOOL OnInitDialog();
    BOOL PreTranslateMessage(MSG* msg) override;

    CString m_strCaption;
    CWnd* m_pParentWnd = nullptr;

    int OnCreate(LPCREATESTRUCT cs);
    void OnTabChange(NMHDR* hdr, LRESULT* result);
    void OnTabChanging(NMHDR* hdr, LRESULT* result);
    void OnSize(UINT type, int cx, int cy);

protected:
    // Places the tab control and every page for the sheet's client size.
    void LayoutPages();
    std::vector<CPropertyPage*> pages_;
    CTabCtrl tab_;
    int active_ = -1;
    UINT startPage_ = 0;
    CSize pageSize_;
    DECLARE_MESSAGE_MAP()
};

#define DV_IDC_SHEET_TAB 0x3020
