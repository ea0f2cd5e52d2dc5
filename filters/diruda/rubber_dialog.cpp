/*
 * Keeps sliders, their edits and the filter's parameters in step for the dialogs derived from this
 * one. A derived dialog adds its links while it starts; from then on a scroll or a typed number
 * finds its link, and SliderMoved decides whether the value goes to the link's callback and the
 * preview runs. The slider's position is the authority: values are read back from it after it has
 * applied its range. settingEdit_ marks text written by the code itself, so that it is not taken
 * for typing.
 */
#include "rubber_dialog.h"

namespace rubber {

// An edit has to have an id from 1000 to 1099 for its typing to reach OnEditChange.
BEGIN_MESSAGE_MAP(RubberDialog, qdf::PreviewDialog)
    ON_WM_HSCROLL()
    ON_CONTROL_RANGE(EN_CHANGE, 1000, 1099, OnEditChange)
END_MESSAGE_MAP()

RubberDialog::RubberDialog(UINT templateId, qdf::FilterModule& m, qdf::PreviewProxy* proxy,
                           qdf::FilterEngine* engine, int helpTopic)
    : PreviewDialog(templateId, m, proxy, engine, helpTopic)
{
}

bool ItemNumber(HWND dialog, int id, int* value)
{
    BOOL ok = FALSE;
    const int v = int(GetDlgItemInt(dialog, id, &ok, TRUE));
    // On failure, as with an empty edit or a lone minus sign, the caller's value is left
    // untouched.
    if (ok)
        *value = v;
    return ok != FALSE;
}

void RubberDialog::AddLink(const Link& link, int value, int ticks, int page)
{
    // Stored first, because ShowValue below looks the link up. Adding a link can move the others
    // in memory, so a pointer from LinkOfSlider must not be kept across this call.
    links_.push_back(link);
    SendDlgItemMessage(link.slider, TBM_SETRANGE, FALSE, MAKELPARAM(link.low, link.high));
    if (ticks > 0)
        SendDlgItemMessage(link.slider, TBM_SETTICFREQ, WPARAM(ticks), 0);
    if (page > 0)
        SendDlgItemMessage(link.slider, TBM_SETPAGESIZE, 0, page);
    ShowValue(link.slider, value);
}

void RubberDialog::ShowValue(int slider, int value)
{
    Link* link = LinkOfSlider(slider);
    SendDlgItemMessage(slider, TBM_SETPOS, TRUE, value);
    if (!link || !link->edit)
        return;
    // SetDlgItemInt sends EN_CHANGE before it returns; without the flag OnEditChange would treat
    // the new text as typed.
    settingEdit_ = true;
    SetDlgItemInt(link->edit, UINT(value + link->shown), TRUE);
    settingEdit_ = false;
}

RubberDialog::Link* RubberDialog::LinkOfSlider(int id)
{
    for (Link& l : links_)
        if (l.slider == id)
            return &l;
    return nullptr;
}

void RubberDialog::SliderMoved(Link& link, UINT code, bool fromEdit)
{
    const int pos = int(SendDlgItemMessage(link.slider, TBM_GETPOS));
    auto showEdit = [&] {
        if (!link.edit)
            return;
        settingEdit_ = true;
        SetDlgItemInt(link.edit, UINT(pos + link.shown), TRUE);
        settingEdit_ = false;
    };
    if (code == TB_THUMBTRACK) {
        showEdit();
        if (link.tracking)
            link.tracking(pos);
        return;
    }
    bool settles;
    switch (link.settle) {
    case kSettleLineToPageAndEnds:
        // The codes up to TB_THUMBPOSITION are the line and page steps and the release of the
        // thumb.
        settles = code <= TB_THUMBPOSITION || code == TB_BOTTOM;
        break;
    case kSettleLineToPageTopBottom:
        settles = code <= TB_THUMBPOSITION || code == TB_TOP || code == TB_BOTTOM;
        break;
    default:
        settles = true;
        break;
    }
    if (!settles)
        return;
    // When the user is typing the edit is left alone, since rewriting it would disturb the text
    // and the caret.
    if (!fromEdit)
        showEdit();
    if (link.take)
        link.take(pos);
    UpdatePreview();
}

void RubberDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    const HWND wnd = bar ? bar->m_hWnd : nullptr;
    if (Link* link = wnd ? LinkOfSlider(::GetDlgCtrlID(wnd)) : nullptr)
        SliderMoved(*link, code, false);
    CDialog::OnHScroll(code, pos, bar);
}

void RubberDialog::OnEditChange(UINT id)
{
    if (settingEdit_)
        return;
    for (Link& link : links_) {
        if (link.edit != int(id))
            continue;
        int n = 0;
        // Unfinished or out-of-range text is ignored while typing; the slider and the parameters
        // keep their last values.
        if (!ItemNumber(m_hWnd, link.edit, &n) || n < link.editLow || n > link.editHigh)
            return;
        // In a link with shown -100, a typed -30 becomes slider value 70.
        const int value = n - link.shown;
        if (value == int(SendDlgItemMessage(link.slider, TBM_GETPOS)))
            return;
        SendDlgItemMessage(link.slider, TBM_SETPOS, TRUE, value);
        // TB_THUMBPOSITION settles in each of the modes, so a typed number is always taken.
        SliderMoved(link, TB_THUMBPOSITION, true);
        return;
    }
}

void RubberDialog::FillCombo(int combo, std::initializer_list<UINT> strings, int selected)
{
    SendDlgItemMessage(combo, CB_RESETCONTENT);
    for (UINT id : strings) {
        CString text;
        text.LoadString(id);
        SendDlgItemMessage(combo, CB_ADDSTRING, 0, LPARAM(text.GetString()));
    }
    SendDlgItemMessage(combo, CB_SETCURSEL, WPARAM(selected));
}

void RubberDialog::DoDataExchange(CDataExchange* dx)
{
    // Only the saving direction is used; the edits get their text from AddLink and ShowValue.
    if (!dx->m_bSaveAndValidate)
        return;
    for (Link& link : links_) {
        if (!link.edit)
            continue;
        // The number is read just for the check and then dropped, as the callbacks have already
        // taken the values.
        int v = 0;
        DDX_Text(dx, link.edit, v);
        DDV_MinMaxInt(dx, v, link.checkLow, link.checkHigh);
    }
}

bool RubberDialog::CheckEdits()
{
    // A failed DDX or DDV check shows its message and throws; UpdateData catches that and returns
    // FALSE.
    return UpdateData(TRUE) != FALSE;
}

}  // namespace rubber
