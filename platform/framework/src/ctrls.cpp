// Controls: creation by class name and reflection of owner-drawn items to the control.
#include "framework.h"

// Creates standard and common control windows and passes notifications from the parent back to the
// control objects. The Create methods end in CreateControl; those for the common controls first
// have the window classes registered. The OnChildNotify overrides share ControlChildNotify, which
// tries the owner-draw item functions first and the control's reflect entries second. The other
// methods wrap single control messages, filling the message structures and sizing the text
// buffers.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CTabCtrl, CWnd)
IMPLEMENT_DYNAMIC(CListCtrl, CWnd)

namespace {
// Turns the rectangle's edges into position and size: left 10, top 20, right 110, bottom 45
// becomes 100 by 25 at (10, 20). For a child window the menu argument carries the control id,
// widened to pointer size before the cast. The parent must exist already.
BOOL CreateControl(CWnd* ctl, LPCSTR cls, LPCSTR text, DWORD style, const RECT& r, CWnd* parent, UINT id)
{
    return ctl->CreateEx(0, cls, text, style | WS_CHILD, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         FwHwnd(parent), reinterpret_cast<HMENU>(UINT_PTR(id)));
}

void EnsureCommonControls()
{
    // The flag lets the first common control register the classes for all later ones. This has to
    // come before CreateEx, which fails for an unknown class name.
    static bool done = false;
    if (!done) {
        INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES};
        InitCommonControlsEx(&icc);
        done = true;
    }
}

// The owner-drawn item messages go to the control's item functions.
BOOL OwnerDrawNotify(CWnd* ctl, UINT message, LPARAM lParam, LRESULT* result)
{
    // TRUE means the message was an item message and is finished; FALSE leaves it to the reflect
    // entries.
    switch (message) {
    case WM_DRAWITEM:
        ctl->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        ctl->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    // The comparison result is itself the answer Windows sorts by, so it returns here before the
    // shared code below would overwrite it with TRUE.
    case WM_COMPAREITEM:
        if (result)
            *result = ctl->CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        return TRUE;
    case WM_DELETEITEM:
        ctl->DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        return FALSE;
    }
    if (result)
        *result = TRUE;
    return TRUE;
}

// The text of item `i` of a list or combo box (empty for a bad index).
void ItemText(HWND ctl, UINT lengthMsg, UINT textMsg, int i, CString& out)
{
    // The length leaves out the terminator, so a text of 5 characters gets a buffer of 6. LB_ERR
    // and CB_ERR are negative and mark a bad index.
    int n = int(::SendMessageA(ctl, lengthMsg, WPARAM(i), 0));
    if (n < 0) {
        out.Empty();
        return;
    }
    ::SendMessageA(ctl, textMsg, WPARAM(i), LPARAM(out.GetBufferSetLength(n + 1)));
    // Sets the string's length from the terminator, which drops the extra character again.
    out.ReleaseBuffer();
}

// Owner-drawn items to the control (only drawing for `drawOnly` kinds), the rest to the
// control's reflect entries.
BOOL ControlChildNotify(CWnd* ctl, bool drawOnly, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Statics and buttons pass drawOnly as true: of the item messages only WM_DRAWITEM goes to
    // their item function, and the other three go to the reflect entries. List and combo boxes use
    // all four.
    if ((!drawOnly || message == WM_DRAWITEM) && OwnerDrawNotify(ctl, message, lParam, result))
        return TRUE;
    return ctl->ReflectChildNotify(message, wParam, lParam, result);
}
}  // namespace

BOOL CStatic::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, "STATIC", text, style, rect, parent, id);
}
BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ControlChildNotify(this, true, message, wParam, lParam, result);
}

BOOL CButton::Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, "BUTTON", text, style, rect, parent, id);
}
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ControlChildNotify(this, true, message, wParam, lParam, result);
}

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, "EDIT", nullptr, style, rect, parent, id);
}
int CEdit::GetLine(int index, LPSTR buf, int max) const
{
    // The size is written as a WORD at the start of the buffer, so a buffer of fewer than two
    // bytes cannot take it.
    if (max < 2)
        return 0;
    *reinterpret_cast<WORD*>(buf) = WORD(max);   // EM_GETLINE takes the size in the buffer
    // EM_GETLINE adds no terminator: only the returned number of characters is valid, and the
    // caller must end the string itself.
    return int(SendMessage(EM_GETLINE, WPARAM(index), LPARAM(buf)));
}

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, "LISTBOX", nullptr, style, rect, parent, id);
}
// Replaces out completely; a bad index leaves it empty. GetLBText does the same with the combo box
// messages.
void CListBox::GetText(int i, CString& out) const { ItemText(m_hWnd, LB_GETTEXTLEN, LB_GETTEXT, i, out); }
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ControlChildNotify(this, false, message, wParam, lParam, result);
}

BOOL CComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, "COMBOBOX", nullptr, style, rect, parent, id);
}
void CComboBox::GetLBText(int i, CString& out) const { ItemText(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, i, out); }
BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ControlChildNotify(this, false, message, wParam, lParam, result);
}

BOOL CScrollBar::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateControl(this, "SCROLLBAR", nullptr, style, rect, parent, id);
}

BOOL CSpinButtonCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    // Must stay ahead of CreateControl, here and in the four Create methods below, because the
    // class may not be registered yet.
    EnsureCommonControls();
    return CreateControl(this, UPDOWN_CLASSA, nullptr, style, rect, parent, id);
}

BOOL CSliderCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    EnsureCommonControls();
    return CreateControl(this, TRACKBAR_CLASSA, nullptr, style, rect, parent, id);
}

BOOL CProgressCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    EnsureCommonControls();
    return CreateControl(this, PROGRESS_CLASSA, nullptr, style, rect, parent, id);
}

BOOL CTabCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    EnsureCommonControls();
    return CreateControl(this, WC_TABCONTROLA, nullptr, style, rect, parent, id);
}
LONG CTabCtrl::InsertItem(int i, LPCSTR text)
{
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    // The cast only satisfies the structure's type: the control reads the text on insertion and
    // does not write to it. The result is the new tab's index, or -1 on failure.
    item.pszText = const_cast<LPSTR>(text);
    return LONG(SendMessage(TCM_INSERTITEMA, WPARAM(i), LPARAM(&item)));
}

BOOL CListCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    EnsureCommonControls();
    return CreateControl(this, WC_LISTVIEWA, nullptr, style, rect, parent, id);
}
int CListCtrl::InsertColumn(int col, LPCSTR heading, int format, int width, int subItem)
{
    LVCOLUMNA c{};
    // The mask tells the control which fields to read. A width or subItem of -1 means not given,
    // so its bit stays off and the control uses its default.
    c.mask = LVCF_TEXT | LVCF_FMT;
    c.fmt = format;
    c.pszText = const_cast<LPSTR>(heading);
    if (width != -1) {
        c.mask |= LVCF_WIDTH;
        c.cx = width;
    }
    if (subItem != -1) {
        c.mask |= LVCF_SUBITEM;
        c.iSubItem = subItem;
    }
    return int(SendMessage(LVM_INSERTCOLUMNA, WPARAM(col), LPARAM(&c)));
}
int CListCtrl::InsertItem(int i, LPCSTR text)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = i;
    item.pszText = const_cast<LPSTR>(text);
    // Passes on to the overload that takes a filled structure.
    return InsertItem(&item);
}
BOOL CListCtrl::SetItemText(int i, int sub, LPCSTR text)
{
    // LVM_SETITEMTEXTA takes the item index in wParam and ignores the mask, so only the column and
    // the text are filled in.
    LVITEMA item{};
    item.iSubItem = sub;
    item.pszText = const_cast<LPSTR>(text);
    return BOOL(SendMessage(LVM_SETITEMTEXTA, WPARAM(i), LPARAM(&item)));
}
CString CListCtrl::GetItemText(int i, int sub) const
{
    // The control copies at most the buffer it is given: grow until the text fits.
    for (int size = 256;; size *= 2) {
        CString s;
        LVITEMA item{};
        item.iSubItem = sub;
        item.cchTextMax = size;
        item.pszText = s.GetBufferSetLength(size);
        int n = int(SendMessage(LVM_GETITEMTEXTA, WPARAM(i), LPARAM(&item)));
        s.ReleaseBuffer(n);
        // A count of size - 1 means the buffer is full and the text may be cut: 255 characters in
        // 256 bytes lead to another try with 512. At 65536 the loop stops and returns what fitted,
        // at most 65535 characters.
        if (n < size - 1 || size >= 65536)
            return s;
    }
}
BOOL CListCtrl::SetItemState(int i, UINT state, UINT mask)
{
    LVITEMA item{};
    // Only the bits in mask change: state 0 with mask LVIS_SELECTED deselects the item and leaves
    // its focus alone.
    item.state = state;
    item.stateMask = mask;
    return BOOL(SendMessage(LVM_SETITEMSTATE, WPARAM(i), LPARAM(&item)));
}
BOOL CListCtrl::SetItemData(int i, DWORD_PTR data)
{
    LVITEMA item{};
    // Unlike the text and state messages, LVM_SETITEMA finds the item through iItem, and wParam
    // must be 0.
    item.mask = LVIF_PARAM;
    item.iItem = i;
    item.lParam = LPARAM(data);
    return BOOL(SendMessage(LVM_SETITEMA, 0, LPARAM(&item)));
}
DWORD_PTR CListCtrl::GetItemData(int i) const
{
    // Zeroed first, so a failed query returns 0, which a caller cannot tell from a stored 0.
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = i;
    SendMessage(LVM_GETITEMA, 0, LPARAM(&item));
    return DWORD_PTR(item.lParam);
}
