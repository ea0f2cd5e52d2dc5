// Dialog data exchange and validation.
#include "framework.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Moves values between dialog controls and variables: m_bSaveAndValidate TRUE reads the controls,
// FALSE fills them. The lookup here records the control, null if the dialog has none with that id,
// so that a later failure can put the focus on it. A DDV check must therefore directly follow the
// DDX call for its control. A rejected entry shows a message and ends in Fail, which throws, so
// the remaining exchanges of that pass are abandoned. Integers are parsed at 64 bits and checked
// against the limits of the target type before they are narrowed.
HWND CDataExchange::PrepareCtrl(int id)
{
    HWND ctl = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    m_hWndLastControl = ctl;
    m_bEditLastControl = FALSE;
    return ctl;
}

// The edit flag has to be set after PrepareCtrl, which clears it. It makes Fail select the text as
// well as set the focus.
HWND CDataExchange::PrepareEditCtrl(int id)
{
    HWND ctl = PrepareCtrl(id);
    m_bEditLastControl = TRUE;
    return ctl;
}

void CDataExchange::Fail()
{
    if (!m_bSaveAndValidate)
        AfxThrowUserException();   // loading does not fail visibly
    // An edit control also gets all of its text selected (0 to -1), so that typing replaces the
    // rejected entry.
    if (m_hWndLastControl) {
        if (m_bEditLastControl) {
            ::SetFocus(m_hWndLastControl);
            ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
        } else {
            ::SetFocus(m_hWndLastControl);
        }
    }
    AfxThrowUserException();
}

namespace {

// Sets the text only when it differs: an edit sends EN_CHANGE for every SetWindowText.
void SetTextIfChanged(HWND ctl, const char* text)
{
    // A missing control is passed over when loading.
    if (!ctl)
        return;
    CString now;
    // One more than the text length makes room for the terminator, and ReleaseBuffer then sets the
    // true length from it.
    int n = ::GetWindowTextLengthA(ctl);
    char* buf = now.GetBufferSetLength(n + 1);
    ::GetWindowTextA(ctl, buf, n + 1);
    now.ReleaseBuffer();
    if (now != text)
        ::SetWindowTextA(ctl, text);
}

// A missing control reads as empty text, which the number parsers refuse and a string exchange
// stores as an empty value.
CString TextOf(HWND ctl)
{
    CString s;
    if (!ctl)
        return s;
    int n = ::GetWindowTextLengthA(ctl);
    char* buf = s.GetBufferSetLength(n + 1);
    ::GetWindowTextA(ctl, buf, n + 1);
    s.ReleaseBuffer();
    return s;
}

// The message comes before Fail, so the focus that Fail sets is not taken away again by the
// message box. As this never returns, callers can use the parsed value right after their check.
[[noreturn]] void FailWith(CDataExchange* dx, const CString& text)
{
    AfxMessageBox(text, MB_ICONEXCLAMATION);
    dx->Fail();
}

// A whole signed number with optional blanks around it.
bool ParseLong(const CString& text, long long& out)
{
    CString t = text;
    t.Trim();
    if (t.IsEmpty())
        return false;
    char* end = nullptr;
    // strtoll reports overflow only through errno and does not clear it on success, so an older
    // error would reject a good number. The test on end refuses trailing text: "12x" stops at the
    // x.
    errno = 0;
    out = strtoll(t, &end, 10);
    return errno == 0 && end && *end == 0;
}

bool ParseUnsigned(const CString& text, unsigned long long& out)
{
    CString t = text;
    t.Trim();
    // strtoull accepts a minus sign and wraps the value, so "-1" would come out as the largest
    // number; it has to be refused beforehand.
    if (t.IsEmpty() || t[0] == '-')
        return false;
    char* end = nullptr;
    errno = 0;
    out = strtoull(t, &end, 10);
    return errno == 0 && end && *end == 0;
}

template <class T>
void ExchangeSigned(CDataExchange* dx, int id, T& value, long long lo, long long hi)
{
    HWND ctl = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        // Parsed at full width first: 40000 for a short is read correctly, found to be above 32767
        // and refused. On failure the variable keeps its old value.
        long long v = 0;
        if (!ParseLong(TextOf(ctl), v) || v < lo || v > hi)
            FailWith(dx, AfxFrameworkText(FwText::parseInt));
        value = T(v);
    } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        SetTextIfChanged(ctl, buf);
    }
}

template <class T>
void ExchangeUnsigned(CDataExchange* dx, int id, T& value, unsigned long long hi)
{
    // As in ExchangeSigned, but only an upper limit is needed: 255 passes for a BYTE and 256
    // fails. When loading, the widening cast makes a BYTE print as a number and not as a
    // character.
    HWND ctl = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        unsigned long long v = 0;
        if (!ParseUnsigned(TextOf(ctl), v) || v > hi)
            FailWith(dx, AfxFrameworkText(FwText::parseUInt));
        value = T(v);
    } else {
        char buf[32];
        snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(value));
        SetTextIfChanged(ctl, buf);
    }
}

template <class T>
void ExchangeReal(CDataExchange* dx, int id, T& value, int digits)
{
    HWND ctl = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate) {
        CString t = TextOf(ctl);
        t.Trim();
        char* end = nullptr;
        // With empty text end stays null. Empty is an error here and does not read as 0, and so is
        // anything after the number, as in "1.5 kg".
        double v = t.IsEmpty() ? 0 : strtod(t, &end);
        if (t.IsEmpty() || !end || *end)
            FailWith(dx, AfxFrameworkText(FwText::parseReal));
        value = T(v);
    } else {
        char buf[64];
        // The count is of significant digits, chosen by the DDX_Text overloads to hide binary
        // rounding: the float 0.1 shows as "0.1" with 6 digits, where 15 would give
        // 0.100000001490116.
        snprintf(buf, sizeof buf, "%.*g", digits, double(value));
        SetTextIfChanged(ctl, buf);
    }
}

void RangeFail(CDataExchange* dx, FwText which, const char* lo, const char* hi)
{
    // The order matters: the lower bound fills the first placeholder of the message and the upper
    // bound the second.
    const char* args[2] = {lo, hi};
    CString text;
    AfxFormatStrings(text, AfxFrameworkText(which), args, 2);
    FailWith(dx, text);
}

}  // namespace

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    // The exchange runs many times in a dialog's life, but the control is attached only on the
    // first pass.
    if (control.m_hWnd)
        return;
    HWND ctl = dx->PrepareCtrl(id);
    if (!ctl || !control.SubclassWindow(ctl))
        AfxThrowNotSupportedException();   // a template without the control is a program fault
}

// Each integer overload passes the limits of its own type, and the two real ones pass their digit
// count.
void DDX_Text(CDataExchange* dx, int id, int& value) { ExchangeSigned(dx, id, value, INT_MIN, INT_MAX); }
void DDX_Text(CDataExchange* dx, int id, long& value) { ExchangeSigned(dx, id, value, LONG_MIN, LONG_MAX); }
void DDX_Text(CDataExchange* dx, int id, short& value) { ExchangeSigned(dx, id, value, SHRT_MIN, SHRT_MAX); }
void DDX_Text(CDataExchange* dx, int id, UINT& value) { ExchangeUnsigned(dx, id, value, UINT_MAX); }
void DDX_Text(CDataExchange* dx, int id, DWORD& value) { ExchangeUnsigned(dx, id, value, ULONG_MAX); }
void DDX_Text(CDataExchange* dx, int id, BYTE& value) { ExchangeUnsigned(dx, id, value, 255); }
void DDX_Text(CDataExchange* dx, int id, double& value) { ExchangeReal(dx, id, value, 15); }
void DDX_Text(CDataExchange* dx, int id, float& value) { ExchangeReal(dx, id, value, 6); }

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND ctl = dx->PrepareEditCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = TextOf(ctl);
    else
        SetTextIfChanged(ctl, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value)
{
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = int(::SendMessageA(ctl, BM_GETCHECK, 0, 0));
    } else {
        // Loading corrects the caller's variable too, since it is a reference: 5 becomes 0. The
        // allowed values are unchecked, checked and indeterminate.
        if (value < 0 || value > 2)
            value = 0;
        ::SendMessageA(ctl, BM_SETCHECK, WPARAM(value), 0);
    }
}

// The id names the first radio button of a group, and value is the zero-based position of the
// checked one, -1 if none is. When loading, a value that matches no position clears every button.
void DDX_Radio(CDataExchange* dx, int id, int& value)
{
    HWND first = dx->PrepareCtrl(id);
    if (!first)
        return;
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    HWND ctl = first;
    // The test comes last because the first button normally carries WS_GROUP itself; the next
    // control with that style, or the end of the siblings, ends the group. Other controls in
    // between are passed over without being counted: with a button, a label and a checked button,
    // the value is 1.
    do {
        if (::SendMessageA(ctl, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (dx->m_bSaveAndValidate) {
                if (::SendMessageA(ctl, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    value = index;
            } else {
                ::SendMessageA(ctl, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        ctl = ::GetWindow(ctl, GW_HWNDNEXT);
    } while (ctl && !(GetWindowLongPtrA(ctl, GWL_STYLE) & WS_GROUP));
}

// No selection reads as -1 (CB_ERR), and loading -1 clears the selection, so the value survives a
// round trip. DDX_LBIndex works the same way for a single-selection list box.
void DDX_CBIndex(CDataExchange* dx, int id, int& index)
{
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessageA(ctl, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(ctl, CB_SETCURSEL, WPARAM(index), 0);
}

void DDX_CBString(CDataExchange* dx, int id, CString& value)
{
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        int sel = int(::SendMessageA(ctl, CB_GETCURSEL, 0, 0));
        // The low two style bits hold the combo box type. A drop-down list has no edit field, so
        // its text comes from the selected item; the other types may hold typed text that is in no
        // item, so the window text is read.
        if (sel != CB_ERR && (GetWindowLongPtrA(ctl, GWL_STYLE) & 3) == CBS_DROPDOWNLIST) {
            int n = int(::SendMessageA(ctl, CB_GETLBTEXTLEN, WPARAM(sel), 0));
            char* buf = value.GetBufferSetLength(n + 1);
            ::SendMessageA(ctl, CB_GETLBTEXT, WPARAM(sel), LPARAM(buf));
            value.ReleaseBuffer();
        } else {
            value = TextOf(ctl);
        }
    } else if (::SendMessageA(ctl, CB_SELECTSTRING, WPARAM(-1), LPARAM(value.GetString())) == CB_ERR) {
        // CB_SELECTSTRING takes the first item that begins with the value, whatever the case, so
        // "Red" can select "Reddish". Only when none does is the text put in the edit field.
        SetTextIfChanged(ctl, value);
    }
}

void DDX_CBStringExact(CDataExchange* dx, int id, CString& value)
{
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        DDX_CBString(dx, id, value);
        return;
    }
    // Matches the whole item, though still without regard to case, so "Red" does not select
    // "Reddish" here. The -1 starts the search at the first item.
    int i = int(::SendMessageA(ctl, CB_FINDSTRINGEXACT, WPARAM(-1), LPARAM(value.GetString())));
    if (i != CB_ERR)
        ::SendMessageA(ctl, CB_SETCURSEL, WPARAM(i), 0);
    else
        SetTextIfChanged(ctl, value);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index)
{
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        index = int(::SendMessageA(ctl, LB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(ctl, LB_SETCURSEL, WPARAM(index), 0);
}

// Loading selects the first item that begins with the value and leaves the selection alone if none
// does.
void DDX_LBString(CDataExchange* dx, int id, CString& value)
{
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        int sel = int(::SendMessageA(ctl, LB_GETCURSEL, 0, 0));
        // Emptied first, so that saving without a selection gives an empty string and not the old
        // value.
        value.Empty();
        if (sel != LB_ERR) {
            int n = int(::SendMessageA(ctl, LB_GETTEXTLEN, WPARAM(sel), 0));
            char* buf = value.GetBufferSetLength(n + 1);
            ::SendMessageA(ctl, LB_GETTEXT, WPARAM(sel), LPARAM(buf));
            value.ReleaseBuffer();
        }
    } else {
        ::SendMessageA(ctl, LB_SELECTSTRING, WPARAM(-1), LPARAM(value.GetString()));
    }
}

void DDX_Slider(CDataExchange* dx, int id, int& value)
{
    HWND ctl = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = int(::SendMessageA(ctl, TBM_GETPOS, 0, 0));
    else
        ::SendMessageA(ctl, TBM_SETPOS, TRUE, value);
}

void DDX_Scroll(CDataExchange* dx, int id, int& value)
{
    HWND ctl = dx->PrepareCtrl(id);
    // SB_CTL means the control is itself the scroll bar, not a window that has one.
    if (dx->m_bSaveAndValidate)
        value = ::GetScrollPos(ctl, SB_CTL);
    else
        ::SetScrollPos(ctl, SB_CTL, value, TRUE);
}

namespace {
// A value outside [minVal, maxVal] shows the range message (bounds in `fmt`) and fails.
template <class T>
void CheckRange(CDataExchange* dx, T value, T minVal, T maxVal, FwText which, const char* fmt)
{
    // Both bounds are allowed values, and nothing is checked while loading. A NaN fails both
    // comparisons and is refused.
    if (!dx->m_bSaveAndValidate || (value >= minVal && value <= maxVal))
        return;
    char lo[32], hi[32];
    // The bounds go through variable arguments, so fmt must match T exactly: "%d" for int, "%ld"
    // for long.
    snprintf(lo, sizeof lo, fmt, minVal);
    snprintf(hi, sizeof hi, fmt, maxVal);
    RangeFail(dx, which, lo, hi);
}
}  // namespace

void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal)
{
    CheckRange(dx, value, minVal, maxVal, FwText::intRange, "%d");
}

void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal)
{
    CheckRange(dx, value, minVal, maxVal, FwText::intRange, "%ld");
}

void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal)
{
    CheckRange(dx, value, minVal, maxVal, FwText::uintRange, "%u");
}

void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD minVal, DWORD maxVal)
{
    // DWORD and UINT are both 32 bits on Windows, so the casts lose nothing and the unsigned check
    // can be shared.
    DDV_MinMaxUInt(dx, UINT(value), UINT(minVal), UINT(maxVal));
}

void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE minVal, BYTE maxVal)
{
    DDV_MinMaxUInt(dx, value, minVal, maxVal);
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minVal, double maxVal)
{
    // The message shows the bounds with six significant digits, 1234567 as 1.23457e+06, while the
    // comparison uses the full values.
    CheckRange(dx, value, minVal, maxVal, FwText::realRange, "%g");
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars)
{
    // When loading, the limit goes to the control prepared last, so this must directly follow the
    // DDX_Text call for the same field. The limit only restrains typing; text set by the program
    // can still be longer, so the length is checked again on saving.
    if (!dx->m_bSaveAndValidate) {
        if (dx->m_hWndLastControl)
            ::SendMessageA(dx->m_hWndLastControl, EM_LIMITTEXT, WPARAM(maxChars), 0);
        return;
    }
    // A text of exactly maxChars characters passes.
    if (value.GetLength() <= maxChars)
        return;
    char n[16];
    snprintf(n, sizeof n, "%d", maxChars);
    const char* arg = n;
    CString text;
    AfxFormatStrings(text, AfxFrameworkText(FwText::maxChars), &arg, 1);
    FailWith(dx, text);
}
