// The Hue/Saturation dialog.
#include "hue_sat_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dravel_res.h"

// Lets the user shift hue, saturation and lightness for one range at a time and shows the result
// on swatches, a sample colour and the image. Edits, sliders, Reset and Load all change
// m_settings, then call UpdateSwatches, which rebuilds the tables, and then ask for a preview,
// which depends on those tables; a slider drag puts the preview off until the thumb is released.
// m_nRange selects the settings that the controls show. m_bUpdates is switched off while code
// fills the controls, so that their change notices are not taken for typing.
BEGIN_MESSAGE_MAP(CHueSaturationDlg, CAdjustDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_HS_MASTER, IDC_HS_MAGENTA, OnRangeButton)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_HS_HUE_EDIT, IDC_HS_LIGHT_EDIT, OnEditChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, IDC_HS_HUE_EDIT, IDC_HS_LIGHT_EDIT, OnEditKillFocus)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_HS_RESET, OnReset)
    ON_BN_CLICKED(IDC_ADJUST_LOAD, OnLoad)
    ON_BN_CLICKED(IDC_ADJUST_SAVE, OnSave)
    ON_BN_CLICKED(IDC_ADJUST_PREVIEW, OnPreviewCheck)
    ON_BN_CLICKED(IDC_ADJUST_HELP, OnHelp)
    ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

namespace {

// In range order without Master: index i belongs to range i + 1, as in m_crBase.
const int kSwatchIds[6] = {IDC_HS_SWATCH_RED,  IDC_HS_SWATCH_YELLOW, IDC_HS_SWATCH_GREEN,
                           IDC_HS_SWATCH_CYAN, IDC_HS_SWATCH_BLUE,   IDC_HS_SWATCH_MAGENTA};
// The neighbouring ranges' letters at the ends of the hue slider, per range.
const char* const kNeighbours[kHueRanges][2] = {{"", ""},   {"M", "Y"}, {"R", "G"}, {"Y", "C"},
                                                {"G", "B"}, {"C", "M"}, {"B", "R"}};

// The edit's text as a whole number (a sign, then digits, spaces around allowed); false for
// anything else, a lone sign or an empty field among them.
bool WholeNumber(HWND edit, long* value)
{
    char text[32] = "";
    // A text that fills the buffer may have been cut short, so 31 characters or more are refused.
    if (!edit || ::GetWindowTextA(edit, text, sizeof text) >= int(sizeof text) - 1)
        return false;
    char* end = nullptr;
    errno = 0;
    const long v = strtol(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    while (*end == ' ')
        ++end;
    // Leftover characters refuse the whole text: "12a" is not taken as 12.
    if (*end)
        return false;
    const char* p = text;
    while (*p == ' ')
        ++p;
    if ((*p == '-' || *p == '+') && !isdigit(static_cast<unsigned char>(p[1])))
        return false;
    *value = v;
    return true;
}

}  // namespace

CHueSaturationDlg::CHueSaturationDlg(COLORREF sample, CWnd* parent)
    : CAdjustDialog(IDD_HUE_SATURATION, parent),
      m_crBase{RGB(255, 0, 0), RGB(255, 255, 0), RGB(0, 255, 0), RGB(0, 255, 255), RGB(0, 0, 255), RGB(255, 0, 255)},
      m_crSample(sample), m_tables(new HueSatTables)
{
    // The trackbar class has to be registered before the dialog template creates its sliders.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // Neutral tables, so that AdjustPixel has something to read before the dialog is open.
    BuildHueSatTables(m_settings, true, *m_tables);
}

BOOL CHueSaturationDlg::SetImage(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, CDocEdit* document)
{
    return SetSource(image, fragment, degree, notify, document);
}

void CHueSaturationDlg::AdjustPixel(int* red, int* green, int* blue) const
{
    // Reads both the settings and the tables derived from them, so after a change BuildTables has
    // to run before the two match.
    AdjustHueSatPixel(m_settings, *m_tables, red, green, blue);
}

void CHueSaturationDlg::BuildTables(BOOL reset) { BuildHueSatTables(m_settings, reset != FALSE, *m_tables); }

void CHueSaturationDlg::DoDataExchange(CDataExchange* dx)
{
    CHelpDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ADJUST_PREVIEW, m_bPreview);
    // The edits are bound to the current range only: changing m_nRange and calling
    // UpdateData(FALSE) shows another range's values.
    HueSatSetting& s = m_settings[m_nRange];
    DDX_Text(dx, IDC_HS_HUE_EDIT, s.hue);
    DDV_MinMaxInt(dx, s.hue, m_nHueMin, m_nHueMax);
    DDX_Text(dx, IDC_HS_SAT_EDIT, s.saturation);
    DDV_MinMaxInt(dx, s.saturation, -100, 100);
    DDX_Text(dx, IDC_HS_LIGHT_EDIT, s.lightness);
    DDV_MinMaxInt(dx, s.lightness, -100, 100);
}

void CHueSaturationDlg::SetSlider(int id, int value)
{
    // Some trackbars place the thumb anew only when the position changes, not when the
    // range does: a step aside first.
    const int top = int(SendDlgItemMessage(id, TBM_GETRANGEMAX, 0, 0));
    // At the top end the step goes down instead: 180 is reached by way of 179, but -30 by way of
    // -29.
    SendDlgItemMessage(id, TBM_SETPOS, TRUE, value < top ? value + 1 : value - 1);
    SendDlgItemMessage(id, TBM_SETPOS, TRUE, value);
}

void CHueSaturationDlg::FillControls()
{
    // UpdateData makes the edits send EN_CHANGE, which the flag keeps OnEditChange from acting on.
    // The old value is put back rather than TRUE, because SelectRange calls this with updates
    // already off and still has work to do.
    const BOOL updates = m_bUpdates;
    m_bUpdates = FALSE;
    const HueSatSetting& s = m_settings[m_nRange];
    SetSlider(IDC_HS_HUE_SLIDER, s.hue);
    SetSlider(IDC_HS_SAT_SLIDER, s.saturation);
    SetSlider(IDC_HS_LIGHT_SLIDER, s.lightness);
    UpdateData(FALSE);
    m_bUpdates = updates;
}

BOOL CHueSaturationDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 50;
    m_bUpdates = FALSE;
    for (int i = 0; i < 6; ++i) {
        m_swatches[i].SubclassDlgItem(UINT(kSwatchIds[i]), this);
        m_swatches[i].SetColor(m_crBase[i]);
    }
    m_sample.SubclassDlgItem(IDC_HS_SAMPLE, this);
    m_sample.SetColor(m_crSample);
    const struct {
        int id, low, high;
    } sliders[] = {{IDC_HS_HUE_SLIDER, -180, 180}, {IDC_HS_SAT_SLIDER, -100, 100}, {IDC_HS_LIGHT_SLIDER, -100, 100}};
    for (const auto& s : sliders) {
        // Each end on its own: TBM_SETRANGE packs both as unsigned words.
        SendDlgItemMessage(s.id, TBM_SETRANGEMIN, FALSE, s.low);
        SendDlgItemMessage(s.id, TBM_SETRANGEMAX, TRUE, s.high);
    }
    SelectRange(IDC_HS_MASTER);
    FillControls();
    // Has to be on before UpdateSwatches, which otherwise returns without building the tables that
    // ShowAdjustment reads.
    m_bUpdates = TRUE;
    UpdateSwatches(FALSE);
    Preview();
    return TRUE;
}

void CHueSaturationDlg::SelectRange(int buttonId)
{
    const BOOL updates = m_bUpdates;
    m_bUpdates = FALSE;
    // Relies on the range buttons having consecutive ids from IDC_HS_MASTER; an id outside them is
    // clamped to the nearest range.
    m_nRange = std::clamp(buttonId - IDC_HS_MASTER, 0, kHueRanges - 1);
    CheckRadioButton(IDC_HS_MASTER, IDC_HS_MAGENTA, IDC_HS_MASTER + m_nRange);
    const int reach = HueReach(m_nRange);
    m_nHueMin = -reach;
    m_nHueMax = reach;
    // The limits go in before the values, since a trackbar keeps its thumb within the range it has
    // at the time.
    SendDlgItemMessage(IDC_HS_HUE_SLIDER, TBM_SETRANGEMIN, FALSE, -reach);
    SendDlgItemMessage(IDC_HS_HUE_SLIDER, TBM_SETRANGEMAX, TRUE, reach);
    FillControls();
    ::SetDlgItemTextA(m_hWnd, IDC_HS_HUE_LEFT, kNeighbours[m_nRange][0]);
    ::SetDlgItemTextA(m_hWnd, IDC_HS_HUE_RIGHT, kNeighbours[m_nRange][1]);
    m_bUpdates = updates;
}

void CHueSaturationDlg::UpdateSwatches(BOOL reset)
{
    // This skips the table rebuild as well, so a caller that changed a setting needs m_bUpdates
    // on.
    if (!m_bUpdates)
        return;
    for (int i = 0; i < 6; ++i) {
        int r, g, b;
        // The swatches are worked out from the settings alone; the sample below goes through the
        // tables and so has to wait for BuildTables.
        HueRangeSwatch(m_settings, i + 1, GetRValue(m_crBase[i]), GetGValue(m_crBase[i]), GetBValue(m_crBase[i]), &r,
                       &g, &b);
        m_swatches[i].SetColor(RGB(r, g, b));
    }
    BuildTables(reset);
    int r = GetRValue(m_crSample), g = GetGValue(m_crSample), b = GetBValue(m_crSample);
    AdjustPixel(&r, &g, &b);
    m_sample.SetColor(RGB(r, g, b));
    int h, l, s;
    RGBToHLS(r, g, b, &h, &l, &s);
    // Internal units to degrees and percent, rounded down: hue 256 (yellow) gives 256 * 360 / 1536
    // = 60, saturation 128 gives 50.
    const int shown[3][2] = {{IDC_HS_SAMPLE_H, h * 360 / 1536}, {IDC_HS_SAMPLE_S, s * 100 / 256},
                             {IDC_HS_SAMPLE_L, l * 100 / 256}};
    for (const auto& v : shown) {
        char text[16];
        snprintf(text, sizeof text, "%i", v[1]);
        ::SetDlgItemTextA(m_hWnd, v[0], text);
    }
}

void CHueSaturationDlg::ShowAdjustment()
{
    CAdjustProcessor& p = *m_pProcessor;
    CWaitCursor wait;
    const int kind = p.Kind();
    if (kind == WA_KIND_TRUE) {
        BYTE* backup = nullptr;
        int width = 0;
        // Rows are computed from the backup and written to the live image, so repeated previews do
        // not add up.
        for (BYTE* live = p.BeginRows(&backup, &width, nullptr, nullptr); live; live = p.NextRow(&backup, nullptr))
            ApplyHueSat(m_settings, *m_tables, backup, live, size_t(width));
        p.Update(FALSE, FALSE);
        return;
    }
    int count = 0;
    const PALETTEENTRY* saved = p.GetSavedPalette(&count);
    if (!saved || kind == WA_KIND_GRAY)
        return;
    // Holds 256 entries, so count must not exceed that. For a palette image the colours alone are
    // mapped, again from the saved ones; the pixels are not touched.
    PALETTEENTRY mapped[256];
    for (int i = 0; i < count; ++i) {
        int r = saved[i].peRed, g = saved[i].peGreen, b = saved[i].peBlue;
        AdjustPixel(&r, &g, &b);
        mapped[i] = PALETTEENTRY{BYTE(r), BYTE(g), BYTE(b), saved[i].peFlags};
    }
    p.SetPalette(0, count, mapped);
    p.Update(TRUE, FALSE);
}

void CHueSaturationDlg::OnRangeButton(UINT id) { SelectRange(int(id)); }

int& CHueSaturationDlg::FieldValue(UINT id, int* low, int* high)
{
    HueSatSetting& s = m_settings[m_nRange];
    *low = id == IDC_HS_HUE_EDIT ? m_nHueMin : -100;
    *high = id == IDC_HS_HUE_EDIT ? m_nHueMax : 100;
    // The reference points into m_settings, so assigning through it changes the setting itself.
    return id == IDC_HS_HUE_EDIT ? s.hue : id == IDC_HS_SAT_EDIT ? s.saturation : s.lightness;
}

void CHueSaturationDlg::TakeFieldValue(UINT id, int value)
{
    int low, high;
    // No limit is checked here: OnEditChange has tested the value and OnEditKillFocus has clamped
    // it. The edit is not rewritten, so typing is not disturbed.
    FieldValue(id, &low, &high) = value;
    SetSlider(id == IDC_HS_HUE_EDIT ? IDC_HS_HUE_SLIDER : id == IDC_HS_SAT_EDIT ? IDC_HS_SAT_SLIDER : IDC_HS_LIGHT_SLIDER,
              value);
    UpdateSwatches(FALSE);
    Preview();
}

void CHueSaturationDlg::OnEditChange(UINT id)
{
    // A whole number in range is taken as it is typed; anything else ("-" on the way to
    // "-30", say) waits for the focus to leave or for OK, and the field is left as typed.
    if (!m_bUpdates)
        return;
    int low, high;
    const int current = FieldValue(id, &low, &high);
    long v = 0;
    // Typing 150 into the saturation field takes 1, then 15, and refuses 150, so the setting stays
    // at 15 until the focus leaves.
    if (!WholeNumber(::GetDlgItem(m_hWnd, int(id)), &v) || v < low || v > high || v == current)
        return;
    TakeFieldValue(id, int(v));
}

void CHueSaturationDlg::OnEditKillFocus(UINT id)
{
    // Leaving the field for another control takes what it holds: a number beyond the range
    // as its nearest end, anything else as the value it had. Focus going out of the dialog
    // (to the box that says what is wrong, or on closing) leaves the field as it is.
    const HWND to = ::GetFocus();
    if (!m_bUpdates || !to || !::IsChild(m_hWnd, to))
        return;
    int low, high;
    const int current = FieldValue(id, &low, &high);
    long v = current;
    // That 150 now becomes 100, while a lone "-" fails WholeNumber and gives way to the current
    // value.
    const int value = WholeNumber(::GetDlgItem(m_hWnd, int(id)), &v) ? int(std::clamp(v, long(low), long(high)))
                                                                     : current;
    const BOOL updates = m_bUpdates;
    // Without this, SetDlgItemInt would run OnEditChange and take the value a first time there.
    m_bUpdates = FALSE;
    SetDlgItemInt(id, UINT(value), TRUE);
    m_bUpdates = updates;
    if (value != current)
        TakeFieldValue(id, value);
}

void CHueSaturationDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    const HWND slider = bar ? bar->m_hWnd : nullptr;
    const int id = slider ? ::GetDlgCtrlID(slider) : 0;
    if (code < TB_PAGEUP || code > TB_THUMBTRACK ||
        (id != IDC_HS_HUE_SLIDER && id != IDC_HS_SAT_SLIDER && id != IDC_HS_LIGHT_SLIDER)) {
        CHelpDialog::OnHScroll(code, position, bar);
        return;
    }
    // Asked of the control, since the position in the message is meaningful only for the thumb
    // codes.
    const int pos = int(::SendMessageA(slider, TBM_GETPOS, 0, 0));
    HueSatSetting& s = m_settings[m_nRange];
    (id == IDC_HS_HUE_SLIDER ? s.hue : id == IDC_HS_SAT_SLIDER ? s.saturation : s.lightness) = pos;
    // The edits are refilled without running their change handler once per edit; the
    // swatches follow here, the image unless the thumb is still moving.
    const BOOL updates = m_bUpdates;
    m_bUpdates = FALSE;
    UpdateData(FALSE);
    m_bUpdates = updates;
    UpdateSwatches(FALSE);
    // Releasing the thumb sends TB_THUMBPOSITION, which then brings the image up to date.
    if (code != TB_THUMBTRACK)
        Preview();
}

void CHueSaturationDlg::OnReset()
{
    for (HueSatSetting& s : m_settings)
        s = HueSatSetting{0, 0, 0};
    SelectRange(IDC_HS_MASTER);
    // TRUE builds neutral tables, in which hue and lightness map to themselves.
    UpdateSwatches(TRUE);
    Preview();
}

void CHueSaturationDlg::OnLoad()
{
    CString filter;
    filter.LoadString(IDS_HS_OPEN_FILTER);
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    const std::vector<uint8_t> bytes = ReadSettingsFile(dlg.GetPathName(), kHueSatFileSize);
    // m_settings is written only when the file is accepted, so the return below leaves the dialog
    // as it was. A file of another kind is passed over without a message.
    const SettingsFileResult result = ReadHueSatFile(bytes.data(), bytes.size(), m_settings);
    if (result == SettingsFileResult::Damaged)
        AfxMessageBox(IDS_HS_FILE_DAMAGED, MB_OK | MB_ICONEXCLAMATION);
    if (result != SettingsFileResult::Loaded)
        return;
    // Stays on the range the user was on and refills its controls from the loaded settings.
    SelectRange(IDC_HS_MASTER + m_nRange);
    UpdateSwatches(FALSE);
    Preview();
}

void CHueSaturationDlg::OnSave()
{
    CString filter, ext;
    filter.LoadString(IDS_HS_SAVE_FILTER);
    ext.LoadString(IDS_HS_EXT);
    CFileDialog dlg(FALSE, ext, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    // Clicking Save moves the focus off an edit, so OnEditKillFocus has already taken or replaced
    // what was typed there.
    if (!WriteSettingsFile(dlg.GetPathName(), WriteHueSatFile(m_settings)))
        AfxMessageBox(IDS_FILE_WRITE_ERROR, MB_OK | MB_ICONEXCLAMATION);
}
