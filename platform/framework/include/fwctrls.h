// The standard and common controls as thin window objects (creatable, or bound to dialog
// items with DDX_Control / SubclassDlgItem); owner-drawn items arrive through reflection.
#pragma once

#include "fwgdi.h"
#include "fwwnd.h"

#include <commctrl.h>

// Reflects WM_DRAWITEM / MEASUREITEM / COMPAREITEM / DELETEITEM to the virtual item
// functions, other messages to the map's reflect entries.
#define FW_OWNERDRAW_REFLECTION                                                          \
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

// Turns method calls into the window messages or API calls of the standard and common controls.
// The classes declare no data of their own: state lives in the control behind m_hWnd, so a window
// must have been created or bound before the other methods mean anything. Results are mostly
// handed back as the control gives them, so error values such as LB_ERR, CB_ERR or -1 reach the
// caller and must be tested there. CStatic, CButton, CListBox and CComboBox also override
// OnChildNotify, through which messages sent to their parent come back to the control object.
class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    // The default id suits labels that are never looked up; a static that must be found by id
    // needs one of its own.
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0xFFFF);
    // Returns the bitmap shown before, or null. The control does not take over the caller's
    // bitmap, so whoever created the old one still has to delete it. The control needs the
    // SS_BITMAP style.
    HBITMAP SetBitmap(HBITMAP bmp) { return HBITMAP(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, LPARAM(bmp))); }
    HBITMAP GetBitmap() const { return HBITMAP(SendMessage(STM_GETIMAGE, IMAGE_BITMAP)); }
    HICON SetIcon(HICON icon) { return HICON(SendMessage(STM_SETICON, WPARAM(icon))); }
    HICON GetIcon() const { return HICON(SendMessage(STM_GETICON)); }
    FW_OWNERDRAW_REFLECTION
};

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // 0 is unchecked, 1 checked and 2 the indeterminate state of a three-state button.
    int GetCheck() const { return int(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, WPARAM(check)); }
    // A set of bits: the check state together with the pushed and focus flags, so mask it before
    // comparing.
    UINT GetState() const { return UINT(SendMessage(BM_GETSTATE)); }
    // Changes only the pushed look; the check state stays and no click is reported.
    void SetState(BOOL highlight) { SendMessage(BM_SETSTATE, highlight); }
    // The low word of a window style belongs to the control class, here the BS_ values; the high
    // word holds the general WS_ bits.
    UINT GetButtonStyle() const { return UINT(GetStyle() & 0xFFFF); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
    // As with a static, the previous image comes back and stays the caller's to delete. The image
    // type in wParam tells bitmaps from icons, as both use the same message.
    HBITMAP SetBitmap(HBITMAP bmp) { return HBITMAP(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, LPARAM(bmp))); }
    HBITMAP GetBitmap() const { return HBITMAP(SendMessage(BM_GETIMAGE, IMAGE_BITMAP)); }
    HICON SetIcon(HICON icon) { return HICON(SendMessage(BM_SETIMAGE, IMAGE_ICON, LPARAM(icon))); }
    HICON GetIcon() const { return HICON(SendMessage(BM_GETIMAGE, IMAGE_ICON)); }
    FW_OWNERDRAW_REFLECTION
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Passing pointers gives full 32-bit positions. The end is the position after the last
    // selected character, so start equals end when nothing is selected.
    void GetSel(int& start, int& end) const { SendMessage(EM_GETSEL, WPARAM(&start), LPARAM(&end)); }
    // Packs start into the low word and end into the high word, so it cannot express positions
    // above 65535; use the other overload for long texts.
    DWORD GetSel() const { return DWORD(SendMessage(EM_GETSEL)); }
    // SetSel(0, -1) selects the whole text, and a start of -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE)
    {
        SendMessage(EM_SETSEL, WPARAM(start), LPARAM(end));
        // EM_SETSEL does not bring the caret into view, so that is asked for separately unless the
        // caller declines.
        if (!noScroll)
            SendMessage(EM_SCROLLCARET);
    }
    // Takes the packed form that GetSel() returns: low word 2 and high word 5 select the
    // characters at 2, 3 and 4.
    void SetSel(DWORD sel, BOOL noScroll = FALSE) { SetSel(int(LOWORD(sel)), int(HIWORD(sel)), noScroll); }
    // Without a selection the text is inserted at the caret. Undo works for this change only when
    // canUndo is set.
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE) { SendMessage(EM_REPLACESEL, canUndo, LPARAM(text)); }
    // 0 does not forbid input but sets the control's largest limit. The limit holds for what the
    // user enters, not for text set by the program.
    void LimitText(int max = 0) { SendMessage(EM_LIMITTEXT, WPARAM(max)); }
    void SetLimitText(UINT max) { SendMessage(EM_SETLIMITTEXT, max); }
    UINT GetLimitText() const { return UINT(SendMessage(EM_GETLIMITTEXT)); }
    int GetLineCount() const { return int(SendMessage(EM_GETLINECOUNT)); }
    int GetLine(int index, LPSTR buf, int max) const;
    // Gives the character index at which a line starts; -1 means the line with the caret, and a
    // line past the end gives -1.
    int LineIndex(int line = -1) const { return int(SendMessage(EM_LINEINDEX, WPARAM(line))); }
    int LineLength(int index = -1) const { return int(SendMessage(EM_LINELENGTH, WPARAM(index))); }
    BOOL Undo() { return BOOL(SendMessage(EM_UNDO)); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) { return BOOL(SendMessage(EM_SETREADONLY, readOnly)); }
    BOOL GetModify() const { return BOOL(SendMessage(EM_GETMODIFY)); }
    void SetModify(BOOL modified = TRUE) { SendMessage(EM_SETMODIFY, modified); }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
    // For single-selection lists. -1 clears the selection and then returns LB_ERR although nothing
    // failed.
    int SetCurSel(int i) { return int(SendMessage(LB_SETCURSEL, WPARAM(i))); }
    int GetSel(int i) const { return int(SendMessage(LB_GETSEL, WPARAM(i))); }
    // For multiple-selection lists. The flag travels in wParam and the index in lParam; an index
    // of -1 applies to every item.
    int SetSel(int i, BOOL select = TRUE) { return int(SendMessage(LB_SETSEL, select, LPARAM(i))); }
    int GetSelCount() const { return int(SendMessage(LB_GETSELCOUNT)); }
    // `out` must have room for max integers; the result is how many were filled in, or LB_ERR for
    // a single-selection list.
    int GetSelItems(int max, LPINT out) const { return int(SendMessage(LB_GETSELITEMS, WPARAM(max), LPARAM(out))); }
    // In a list with LBS_SORT the item lands at its sorted place, so use the returned index for
    // SetItemData.
    int AddString(LPCSTR s) { return int(SendMessage(LB_ADDSTRING, 0, LPARAM(s))); }
    // Ignores sorting and puts the item exactly at i; -1 appends it.
    int InsertString(int i, LPCSTR s) { return int(SendMessage(LB_INSERTSTRING, WPARAM(i), LPARAM(s))); }
    // Returns the number of items left. Later items move down by one, so delete several from the
    // highest index to the lowest.
    int DeleteString(UINT i) { return int(SendMessage(LB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // The buffer must hold GetTextLen(i) characters plus the terminating NUL; nothing here passes
    // its size.
    int GetText(int i, LPSTR buf) const { return int(SendMessage(LB_GETTEXT, WPARAM(i), LPARAM(buf))); }
    void GetText(int i, CString& out) const;
    int GetTextLen(int i) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(i))); }
    // LB_ERR signals failure, which cannot be told from a stored value of -1.
    DWORD_PTR GetItemData(int i) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(i))); }
    int SetItemData(int i, DWORD_PTR d) { return int(SendMessage(LB_SETITEMDATA, WPARAM(i), LPARAM(d))); }
    void* GetItemDataPtr(int i) const { return reinterpret_cast<void*>(GetItemData(i)); }
    // Stores the bare pointer; deleting the item does not free what it points to.
    int SetItemDataPtr(int i, void* p) { return SetItemData(i, DWORD_PTR(p)); }
    int GetItemHeight(int i) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(i))); }
    int SetItemHeight(int i, UINT h) { return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(i), MAKELPARAM(h, 0))); }
    int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int i) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(i))); }
    // Matches a prefix without regard to case. The search begins behind `after` and wraps round to
    // the top; -1 searches from the first item.
    int FindString(int after, LPCSTR s) const { return int(SendMessage(LB_FINDSTRING, WPARAM(after), LPARAM(s))); }
    // Compares the whole string rather than a prefix, still ignoring case.
    int FindStringExact(int after, LPCSTR s) const { return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(after), LPARAM(s))); }
    int SelectString(int after, LPCSTR s) { return int(SendMessage(LB_SELECTSTRING, WPARAM(after), LPARAM(s))); }
    FW_OWNERDRAW_REFLECTION
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCount() const { return int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return int(SendMessage(CB_GETCURSEL)); }
    // -1 clears the selection and the edit part. The parent gets no CBN_SELCHANGE for a change
    // made this way, so dependent controls must be updated by the caller.
    int SetCurSel(int i) { return int(SendMessage(CB_SETCURSEL, WPARAM(i))); }
    int AddString(LPCSTR s) { return int(SendMessage(CB_ADDSTRING, 0, LPARAM(s))); }
    int InsertString(int i, LPCSTR s) { return int(SendMessage(CB_INSERTSTRING, WPARAM(i), LPARAM(s))); }
    int DeleteString(UINT i) { return int(SendMessage(CB_DELETESTRING, i)); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    // The buffer needs GetLBTextLen(i) + 1 characters.
    int GetLBText(int i, LPSTR buf) const { return int(SendMessage(CB_GETLBTEXT, WPARAM(i), LPARAM(buf))); }
    void GetLBText(int i, CString& out) const;
    int GetLBTextLen(int i) const { return int(SendMessage(CB_GETLBTEXTLEN, WPARAM(i))); }
    DWORD_PTR GetItemData(int i) const { return DWORD_PTR(SendMessage(CB_GETITEMDATA, WPARAM(i))); }
    int SetItemData(int i, DWORD_PTR d) { return int(SendMessage(CB_SETITEMDATA, WPARAM(i), LPARAM(d))); }
    void* GetItemDataPtr(int i) const { return reinterpret_cast<void*>(GetItemData(i)); }
    int SetItemDataPtr(int i, void* p) { return SetItemData(i, DWORD_PTR(p)); }
    // Index -1 is the edit part (selection field).
    int GetItemHeight(int i) const { return int(SendMessage(CB_GETITEMHEIGHT, WPARAM(i))); }
    int SetItemHeight(int i, UINT h) { return int(SendMessage(CB_SETITEMHEIGHT, WPARAM(i), LPARAM(h))); }
    int GetDroppedWidth() const { return int(SendMessage(CB_GETDROPPEDWIDTH)); }
    // Sets a minimum for the list part; it is never narrower than the combo box itself.
    int SetDroppedWidth(UINT w) { return int(SendMessage(CB_SETDROPPEDWIDTH, w)); }
    void ShowDropDown(BOOL show = TRUE) { SendMessage(CB_SHOWDROPDOWN, show); }
    BOOL GetDroppedState() const { return BOOL(SendMessage(CB_GETDROPPEDSTATE)); }
    // The rectangle is in screen coordinates and describes the list in its dropped state.
    void GetDroppedControlRect(LPRECT r) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, LPARAM(r)); }
    DWORD GetEditSel() const { return DWORD(SendMessage(CB_GETEDITSEL)); }
    // Both ends share one lParam, start in the low word, so each is limited to 16 bits. An end of
    // -1 selects up to the end of the text.
    BOOL SetEditSel(int start, int end) { return BOOL(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(start, end))); }
    BOOL LimitText(int max) { return BOOL(SendMessage(CB_LIMITTEXT, WPARAM(max))); }
    int SetExtendedUI(BOOL on = TRUE) { return int(SendMessage(CB_SETEXTENDEDUI, on)); }
    int FindString(int after, LPCSTR s) const { return int(SendMessage(CB_FINDSTRING, WPARAM(after), LPARAM(s))); }
    int FindStringExact(int after, LPCSTR s) const { return int(SendMessage(CB_FINDSTRINGEXACT, WPARAM(after), LPARAM(s))); }
    int SelectString(int after, LPCSTR s) { return int(SendMessage(CB_SELECTSTRING, WPARAM(after), LPARAM(s))); }
    int GetTopIndex() const { return int(SendMessage(CB_GETTOPINDEX)); }
    int SetTopIndex(int i) { return int(SendMessage(CB_SETTOPINDEX, WPARAM(i))); }
    void Clear() { SendMessage(WM_CLEAR); }
    void Copy() { SendMessage(WM_COPY); }
    void Cut() { SendMessage(WM_CUT); }
    void Paste() { SendMessage(WM_PASTE); }
    FW_OWNERDRAW_REFLECTION
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // SB_CTL means that m_hWnd is itself the scroll bar, not a window with a bar along its border.
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    void GetScrollRange(LPINT min, LPINT max) const { ::GetScrollRange(m_hWnd, SB_CTL, min, max); }
    void SetScrollRange(int min, int max, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, min, max, redraw); }
    // The size and mask are filled in here, so the caller may pass an uninitialised structure.
    BOOL GetScrollInfo(LPSCROLLINFO info, UINT mask = SIF_ALL) const { info->cbSize = sizeof *info; info->fMask = mask; return ::GetScrollInfo(m_hWnd, SB_CTL, info); }
    // Only the size is filled in: the caller must set fMask to name the fields that count.
    BOOL SetScrollInfo(LPSCROLLINFO info, BOOL redraw = TRUE) { info->cbSize = sizeof *info; return ::SetScrollInfo(m_hWnd, SB_CTL, info, redraw); }
    void ShowScrollBar(BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, SB_CTL, show); }
    BOOL EnableScrollBar(UINT arrows = ESB_ENABLE_BOTH) { return ::EnableScrollBar(m_hWnd, SB_CTL, arrows); }
};

class CSpinButtonCtrl : public CWnd {
    DECLARE_DYNAMIC(CSpinButtonCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The up-down control wants the upper limit in the low word: 0 to 100 is sent as 0x00000064.
    // The progress bar uses the opposite order.
    void SetRange(short lower, short upper) { SendMessage(UDM_SETRANGE, 0, MAKELPARAM(upper, lower)); }
    // A lower limit greater than the upper one is allowed and reverses what the arrows do.
    void SetRange32(int lower, int upper) { SendMessage(UDM_SETRANGE32, WPARAM(lower), LPARAM(upper)); }
    // Packed as in SetRange: upper limit in the low word, lower in the high word.
    DWORD GetRange() const { return DWORD(SendMessage(UDM_GETRANGE)); }
    void GetRange32(int& lower, int& upper) const { SendMessage(UDM_GETRANGE32, WPARAM(&lower), LPARAM(&upper)); }
    // Returns the previous position, and a value outside the range is brought to the nearest
    // limit.
    int SetPos(int pos) { return int(SendMessage(UDM_SETPOS32, 0, LPARAM(pos))); }
    int GetPos() const { return int(SendMessage(UDM_GETPOS32)); }
    // Returns the previous buddy as a window object, looked up from the handle the control gives
    // back.
    CWnd* SetBuddy(CWnd* buddy) { return CWnd::FromHandle(HWND(SendMessage(UDM_SETBUDDY, WPARAM(FwHwnd(buddy))))); }
    CWnd* GetBuddy() const { return CWnd::FromHandle(HWND(SendMessage(UDM_GETBUDDY))); }
    // The base is 10 or 16; the previous one is returned.
    int SetBase(int base) { return int(SendMessage(UDM_SETBASE, WPARAM(base))); }
    BOOL SetAccel(int n, UDACCEL* accel) { return BOOL(SendMessage(UDM_SETACCEL, WPARAM(n), LPARAM(accel))); }
};

class CSliderCtrl : public CWnd {
    DECLARE_DYNAMIC(CSliderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // The minimum is set without repainting, so the control is drawn at most once, after both
    // limits are in place.
    void SetRange(int min, int max, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, FALSE, min); SendMessage(TBM_SETRANGEMAX, redraw, max); }
    void SetRangeMin(int min, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMIN, redraw, min); }
    void SetRangeMax(int max, BOOL redraw = FALSE) { SendMessage(TBM_SETRANGEMAX, redraw, max); }
    int GetRangeMin() const { return int(SendMessage(TBM_GETRANGEMIN)); }
    int GetRangeMax() const { return int(SendMessage(TBM_GETRANGEMAX)); }
    void GetRange(int& min, int& max) const { min = GetRangeMin(); max = GetRangeMax(); }
    int GetPos() const { return int(SendMessage(TBM_GETPOS)); }
    // TRUE asks for a repaint, without which the thumb would stay drawn at its old place.
    void SetPos(int pos) { SendMessage(TBM_SETPOS, TRUE, pos); }
    int SetLineSize(int n) { return int(SendMessage(TBM_SETLINESIZE, 0, n)); }
    int GetLineSize() const { return int(SendMessage(TBM_GETLINESIZE)); }
    int SetPageSize(int n) { return int(SendMessage(TBM_SETPAGESIZE, 0, n)); }
    int GetPageSize() const { return int(SendMessage(TBM_GETPAGESIZE)); }
    // Takes effect only with the TBS_AUTOTICKS style; 5 then draws a mark at every fifth value.
    void SetTicFreq(int freq) { SendMessage(TBM_SETTICFREQ, WPARAM(freq)); }
    BOOL SetTic(int pos) { return BOOL(SendMessage(TBM_SETTIC, 0, pos)); }
    // The marks at both ends of the range stay.
    void ClearTics(BOOL redraw = FALSE) { SendMessage(TBM_CLEARTICS, redraw); }
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Here the lower limit goes in the low word: 0 to 100 is sent as 0x00640000. Use SetRange32
    // for limits beyond 16 bits.
    void SetRange(short lower, short upper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper)); }
    void SetRange32(int lower, int upper) { SendMessage(PBM_SETRANGE32, WPARAM(lower), LPARAM(upper)); }
    // Returns the previous position, not the new one.
    int SetPos(int pos) { return int(SendMessage(PBM_SETPOS, WPARAM(pos))); }
    int GetPos() const { return int(SendMessage(PBM_GETPOS)); }
    int OffsetPos(int n) { return int(SendMessage(PBM_DELTAPOS, WPARAM(n))); }
    int SetStep(int n) { return int(SendMessage(PBM_SETSTEP, WPARAM(n))); }
    // Advances by the amount given to SetStep, and starts over from the minimum once the maximum
    // is passed.
    int StepIt() { return int(SendMessage(PBM_STEPIT)); }
};

class CTabCtrl : public CWnd {
    DECLARE_DYNAMIC(CTabCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    LONG InsertItem(int i, LPCSTR text);
    BOOL DeleteItem(int i) { return BOOL(SendMessage(TCM_DELETEITEM, WPARAM(i))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(TCM_DELETEALLITEMS)); }
    int GetItemCount() const { return int(SendMessage(TCM_GETITEMCOUNT)); }
    int GetCurSel() const { return int(SendMessage(TCM_GETCURSEL)); }
    // Returns the previously selected tab. No TCN_SELCHANGE notification follows, so the caller
    // must switch the page shown as well.
    int SetCurSel(int i) { return int(SendMessage(TCM_SETCURSEL, WPARAM(i))); }
    // The caller sets item->mask first; to get the text, pszText and cchTextMax must describe a
    // buffer too.
    BOOL GetItem(int i, TCITEMA* item) const { return BOOL(SendMessage(TCM_GETITEMA, WPARAM(i), LPARAM(item))); }
    BOOL SetItem(int i, TCITEMA* item) { return BOOL(SendMessage(TCM_SETITEMA, WPARAM(i), LPARAM(item))); }
    BOOL GetItemRect(int i, LPRECT r) const { return BOOL(SendMessage(TCM_GETITEMRECT, WPARAM(i), LPARAM(r))); }
    // FALSE turns the control's window rectangle into the area left for a page; TRUE does the
    // reverse, giving the window size needed round a page.
    void AdjustRect(BOOL larger, LPRECT r) { SendMessage(TCM_ADJUSTRECT, larger, LPARAM(r)); }
    // info->pt is in client coordinates. The result is the tab's index, or -1 when none is hit.
    int HitTest(TCHITTESTINFO* info) const { return int(SendMessage(TCM_HITTEST, 0, LPARAM(info))); }
};

class CListCtrl : public CWnd {
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int InsertColumn(int col, LPCSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int col) { return BOOL(SendMessage(LVM_DELETECOLUMN, WPARAM(col))); }
    int GetColumnWidth(int col) const { return int(SendMessage(LVM_GETCOLUMNWIDTH, WPARAM(col))); }
    BOOL SetColumnWidth(int col, int w) { return BOOL(SendMessage(LVM_SETCOLUMNWIDTH, WPARAM(col), MAKELPARAM(w, 0))); }
    int InsertItem(int i, LPCSTR text);
    // In a list with a sort style the item may land elsewhere than item->iItem, so go on with the
    // returned index.
    int InsertItem(const LVITEMA* item) { return int(SendMessage(LVM_INSERTITEMA, 0, LPARAM(item))); }
    BOOL SetItemText(int i, int sub, LPCSTR text);
    CString GetItemText(int i, int sub) const;
    // The items behind it move down by one, so indexes kept from before are no longer right.
    BOOL DeleteItem(int i) { return BOOL(SendMessage(LVM_DELETEITEM, WPARAM(i))); }
    BOOL DeleteAllItems() { return BOOL(SendMessage(LVM_DELETEALLITEMS)); }
    int GetItemCount() const { return int(SendMessage(LVM_GETITEMCOUNT)); }
    // The start item itself is left out: begin with -1 and pass each result back in until -1 is
    // returned. With LVNI_SELECTED this visits the selected items.
    int GetNextItem(int start, int flags) const { return int(SendMessage(LVM_GETNEXTITEM, WPARAM(start), MAKELPARAM(flags, 0))); }
    UINT GetSelectedCount() const { return UINT(SendMessage(LVM_GETSELECTEDCOUNT)); }
    BOOL SetItemState(int i, UINT state, UINT mask);
    // Only the bits named in mask are reported.
    UINT GetItemState(int i, UINT mask) const { return UINT(SendMessage(LVM_GETITEMSTATE, WPARAM(i), LPARAM(mask))); }
    BOOL SetItemData(int i, DWORD_PTR data);
    DWORD_PTR GetItemData(int i) const;
    BOOL EnsureVisible(int i, BOOL partialOK) { return BOOL(SendMessage(LVM_ENSUREVISIBLE, WPARAM(i), partialOK)); }
    // A mask of 0 in wParam replaces the whole set of extended styles. To add one, combine it with
    // GetExtendedStyle() first.
    DWORD SetExtendedStyle(DWORD ex) { return DWORD(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LPARAM(ex))); }
    DWORD GetExtendedStyle() const { return DWORD(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE)); }
    // Returns the previous image list. The control destroys its lists along with itself unless it
    // has the LVS_SHAREIMAGELISTS style, which a list used elsewhere needs.
    HIMAGELIST SetImageList(HIMAGELIST list, int kind) { return HIMAGELIST(SendMessage(LVM_SETIMAGELIST, WPARAM(kind), LPARAM(list))); }
};
