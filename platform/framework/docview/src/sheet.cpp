// CPropertySheet and CPropertyPage: pages made from dialog templates as child windows
// behind a tab control, in a sheet that is itself a modeless window.
#include "docview.h"

#include <algorithm>

// Tab items are inserted at their page's index in the page list, so a tab selection serves
// directly as a page index. Create makes the window hidden, OnCreate adds the tab control, and
// OnInitDialog creates and measures the pages, sizes the sheet and activates the start page. Later
// switches, by click or by call, go through SetActivePage, where the old page may refuse to leave
// and the new one may refuse to open. The sheet stores plain page pointers and never deletes them,
// so a page must outlive its place in the list.
IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)
IMPLEMENT_DYNAMIC(CPropertySheet, CWnd)

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) : CDialog(templateId), m_nCaptionId(captionId) {}

CPropertyPage::CPropertyPage(LPCSTR templateName, UINT captionId) : CDialog(templateName), m_nCaptionId(captionId) {}

BOOL CPropertyPage::CreatePage(CPropertySheet* sheet)
{
    CString caption;
    std::vector<BYTE> templ = DvChildTemplate(m_lpszTemplateName, &caption);
    if (templ.empty())
        return FALSE;
    // The template's own caption is used only when there is neither a caption set earlier nor a
    // caption id.
    if (m_strCaption.IsEmpty())
        m_strCaption = m_nCaptionId ? DvLoadText(m_nCaptionId) : caption;
    // Set before the window is created, so that handlers running during creation can already reach
    // the sheet.
    m_pSheet = sheet;
    // The template lives only for the creation: the dialog manager copies what it needs.
    return CreateIndirect(reinterpret_cast<LPCDLGTEMPLATEA>(templ.data()), sheet);
}

// Copies the page's members into its controls each time it is activated; OnKillActive does the
// reverse and returns FALSE when the data does not validate, which keeps the page active.
BOOL CPropertyPage::OnSetActive()
{
    if (m_hWnd)
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// ---- CPropertySheet ---------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_NOTIFY(TCN_SELCHANGE, DV_IDC_SHEET_TAB, OnTabChange)
    ON_NOTIFY(TCN_SELCHANGING, DV_IDC_SHEET_TAB, OnTabChanging)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : m_pParentWnd(parent), startPage_(selectPage)
{
    if (captionId)
        m_strCaption = DvLoadText(captionId);
}

CPropertySheet::CPropertySheet(LPCSTR caption, CWnd* parent, UINT selectPage)
    : m_strCaption(caption), m_pParentWnd(parent), startPage_(selectPage)
{
}

CPropertySheet::~CPropertySheet()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
}

// Before the sheet has its window the page is only listed, and OnInitDialog creates it later.
// Afterwards its window and tab are made at once, hidden until the page is activated.
void CPropertySheet::AddPage(CPropertyPage* page)
{
    pages_.push_back(page);
    if (m_hWnd && tab_.m_hWnd) {
        if (page->CreatePage(this)) {
            page->ShowWindow(SW_HIDE);
            tab_.InsertItem(int(pages_.size()) - 1, page->GetCaption());
            LayoutPages();
        }
    }
}

// Destroys the page's window but not the page object.
void CPropertySheet::RemovePage(int index)
{
    if (index < 0 || index >= int(pages_.size()))
        return;
    CPropertyPage* page = pages_[size_t(index)];
    if (page->m_hWnd)
        page->DestroyWindow();
    pages_.erase(pages_.begin() + index);
    if (tab_.m_hWnd)
        tab_.DeleteItem(index);
    if (active_ == index) {
        // The index now belongs to the page that moved into the gap, or to none, so it is cleared
        // before a neighbour is activated. Removing the active page 3 of 4 activates index 2.
        active_ = -1;
        if (!pages_.empty())
            SetActivePage(std::min(index, int(pages_.size()) - 1));
    } else if (active_ > index) {
        // Keeps the same page active after the list has shifted: removing page 1 while page 3 is
        // active makes it index 2.
        --active_;
    }
}

CPropertyPage* CPropertySheet::GetPage(int index) const
{
    return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)] : nullptr;
}

int CPropertySheet::GetPageIndex(CPropertyPage* page) const
{
    auto it = std::find(pages_.begin(), pages_.end(), page);
    return it == pages_.end() ? -1 : int(it - pages_.begin());
}

BOOL CPropertySheet::Create(CWnd* parent, DWORD style, DWORD exStyle)
{
    if (parent)
        m_pParentWnd = parent;
    if (style == DWORD(-1))
        style = WS_SYSMENU | WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)), HBRUSH(COLOR_BTNFACE + 1));
    // For a child window this argument is the control id; for a popup it would be taken as a menu,
    // so it is null there.
    HMENU id = (style & WS_CHILD) ? HMENU(UINT_PTR(0xE900)) : nullptr;
    // Created without WS_VISIBLE and at a dummy size, because the real size is known only after
    // OnInitDialog; showing it earlier would let the user see it being built.
    if (!CWnd::CreateEx(exStyle | WS_EX_CONTROLPARENT, cls, m_strCaption, style & ~WS_VISIBLE, 0, 0, 100, 100,
                        FwHwnd(m_pParentWnd), id, nullptr))
        return FALSE;
    if (!OnInitDialog()) {
        DestroyWindow();
        return FALSE;
    }
    if (style & WS_VISIBLE)
        ShowWindow(SW_SHOWNA);
    return TRUE;
}

// Runs inside CreateEx, so the tab control exists by the time OnInitDialog fills it. Returning -1
// makes the creation fail.
int CPropertySheet::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!tab_.Create(WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP, CRect(0, 0, 10, 10), this,
                     DV_IDC_SHEET_TAB))
        return -1;
    tab_.SetFont(HFONT(::GetStockObject(DEFAULT_GUI_FONT)));
    return 0;
}

BOOL CPropertySheet::OnInitDialog()
{
    // Every page is made now, so that the sheet can be as large as the largest one.
    pageSize_ = CSize(0, 0);
    for (size_t i = 0; i < pages_.size(); ++i) {
        CPropertyPage* page = pages_[i];
        if (!page->m_hWnd && !page->CreatePage(this))
            return FALSE;
        page->ShowWindow(SW_HIDE);
        CRect r;
        page->GetWindowRect(&r);
        pageSize_.cx = std::max(pageSize_.cx, LONG(r.Width()));
        pageSize_.cy = std::max(pageSize_.cy, LONG(r.Height()));
        tab_.InsertItem(int(i), page->GetCaption());
    }
    // The tab control around the page area, the sheet around the tab control.
    CRect area(0, 0, pageSize_.cx, pageSize_.cy);
    // AdjustRect(TRUE) grows a page area to the tab control that encloses it, which pushes left
    // and top below zero; the offset then puts the corner at 4, 4. If a 300 x 200 page needs a 308
    // x 226 control, the area ends at 312, 230 and the sheet's client size is 316 x 234.
    tab_.AdjustRect(TRUE, &area);
    area.OffsetRect(-area.left + 4, -area.top + 4);
    tab_.MoveWindow(&area);
    CRect outer(0, 0, area.right + 4, area.bottom + 4);
    ::AdjustWindowRectEx(&outer, GetStyle(), FALSE, GetExStyle());
    SetWindowPos(nullptr, 0, 0, outer.Width(), outer.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // A start page beyond the end falls back to the last page; the test for an empty list keeps
    // size() - 1 from wrapping round.
    if (!pages_.empty())
        SetActivePage(int(std::min<size_t>(startPage_, pages_.size() - 1)));
    return TRUE;
}

// Takes the tab control's rectangle from screen to sheet coordinates, then shrinks it to the
// display area inside the tabs. Hidden pages are placed too, so they are in position when shown.
void CPropertySheet::LayoutPages()
{
    if (!tab_.m_hWnd)
        return;
    CRect area;
    tab_.GetWindowRect(&area);
    ScreenToClient(&area);
    tab_.AdjustRect(FALSE, &area);
    for (CPropertyPage* page : pages_)
        if (page->m_hWnd)
            ::SetWindowPos(page->m_hWnd, nullptr, area.left, area.top, area.Width(), area.Height(),
                           SWP_NOZORDER | SWP_NOACTIVATE);
}

void CPropertySheet::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    LayoutPages();
}

// The steps that can fail come first: the old page's OnKillActive, creation, then OnSetActive.
// Until they succeed active_ is unchanged and the old page stays visible.
BOOL CPropertySheet::SetActivePage(int index)
{
    if (index < 0 || index >= int(pages_.size()))
        return FALSE;
    CPropertyPage* page = pages_[size_t(index)];
    // IsWindowVisible also needs a visible parent, so while the sheet is hidden a repeated call
    // for the active page runs OnSetActive again.
    if (active_ == index && page->IsWindowVisible())
        return TRUE;
    if (CPropertyPage* old = GetActivePage()) {
        if (old != page && !old->OnKillActive())
            return FALSE;
    }
    if (!page->m_hWnd && !page->CreatePage(this))
        return FALSE;
    if (!page->OnSetActive())
        return FALSE;
    if (CPropertyPage* old = GetActivePage())
        if (old != page)
            old->ShowWindow(SW_HIDE);
    active_ = index;
    LayoutPages();
    // Setting the selection by message sends no TCN_SELCHANGE, so this does not come back through
    // OnTabChange.
    if (tab_.GetCurSel() != index)
        tab_.SetCurSel(index);
    page->ShowWindow(SW_SHOW);
    return TRUE;
}

// A nonzero result makes the control keep its selection. SetActivePage asks the old page again
// after an accepted click, so OnKillActive must tolerate running twice.
void CPropertySheet::OnTabChanging(NMHDR*, LRESULT* result)
{
    // A page whose data does not validate keeps the tab.
    CPropertyPage* page = GetActivePage();
    *result = page && page->m_hWnd && !page->OnKillActive();
}

void CPropertySheet::OnTabChange(NMHDR*, LRESULT* result)
{
    int sel = tab_.GetCurSel();
    // The control has already moved its selection by now, so a refused page means putting it back
    // to the one still shown.
    if (!SetActivePage(sel))
        tab_.SetCurSel(active_);
    *result = 0;
}

BOOL CPropertySheet::PreTranslateMessage(MSG* msg)
{
    // Tab and arrow keys move between the controls of the shown page.
    if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST)
        if (CPropertyPage* page = GetActivePage())
            if (page->m_hWnd && ::IsChild(page->m_hWnd, msg->hwnd) && ::IsDialogMessageA(page->m_hWnd, msg))
                return TRUE;
    return FALSE;
}
