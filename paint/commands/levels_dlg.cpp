// The Levels dialog.
#include "levels_dlg.h"

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "adjust_rows.h"
#include "dravel_res.h"
#include "win/owner.h"

namespace {

// The index into these two tables is the channel number that m_nChannel, m_channels and the
// histogram counts use, so their order is that of kLevelsMaster, kLevelsRed, kLevelsGreen and
// kLevelsBlue. A button and its icon share one index.
const UINT kChannelButtons[kLevelsChannels] = {IDC_LEVELS_MASTER, IDC_LEVELS_RED, IDC_LEVELS_GREEN, IDC_LEVELS_BLUE};
const UINT kChannelIcons[kLevelsChannels] = {IDI_CHANNEL_MASTER, IDI_CHANNEL_RED, IDI_CHANNEL_GREEN, IDI_CHANNEL_BLUE};
// Picker order is black 0, grey 1, white 2. OnPicker and OnLButtonUp get that index by subtracting
// IDC_LEVELS_PICK_BLACK from the button id, and ApplyPick branches on it, so the three resource
// ids must be consecutive and in this order.
const UINT kPickers[3] = {IDC_LEVELS_PICK_BLACK, IDC_LEVELS_PICK_GREY, IDC_LEVELS_PICK_WHITE};
const UINT kPickerIcons[3] = {IDI_PICK_BLACK, IDI_PICK_GREY, IDI_PICK_WHITE};
const UINT kPickerCursors[3] = {IDC_CURSOR_LEVELS_BLACK, IDC_CURSOR_LEVELS_GREY, IDC_CURSOR_LEVELS_WHITE};

// The custom windows' child ids and context help.
constexpr UINT kHistogramId = 100;
constexpr UINT kInputSliderId = 200;
constexpr UINT kOutputSliderId = 200;
constexpr UINT kGradientId = 300;
constexpr DWORD kHistogramHelp = 0x81850503;
constexpr DWORD kInputSliderHelp = 0x81850510;
constexpr DWORD kOutputSliderHelp = 0x81850511;

// CreateFile reports failure as INVALID_HANDLE_VALUE, not null; OpenedFile turns it into null
// first, so a plain test of the FileHandle tells whether the file opened.
struct CloseFile {
    void operator()(HANDLE h) const noexcept { ::CloseHandle(h); }
};
using FileHandle = win::Owner<HANDLE, CloseFile>;

// A file handle from CreateFile, empty when it failed.
FileHandle OpenedFile(HANDLE h) { return FileHandle(h == INVALID_HANDLE_VALUE ? nullptr : h); }

// The rectangle of a placeholder control in its dialog's client coordinates; the
// placeholder is destroyed.
RECT TakePlaceholder(CWnd& dialog, int id)
{
    RECT r = {0, 0, 0, 0};
    HWND placeholder = ::GetDlgItem(dialog.m_hWnd, id);
    // Without a placeholder the empty rectangle goes back, and the callers still create their
    // child window with it, at zero size.
    if (!placeholder)
        return r;
    ::GetWindowRect(placeholder, &r);
    ::MapWindowPoints(nullptr, dialog.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    ::DestroyWindow(placeholder);
    return r;
}

}  // namespace

// The two command ranges need consecutive resource ids: OnChannel and OnPicker take the distance
// from the first id as their index. The EN_CHANGE handlers also run when the dialog writes its own
// edits, which is why they test m_nUpdating and m_bReady.
BEGIN_MESSAGE_MAP(CLevelsDlg, CHelpDialog)
    ON_COMMAND_RANGE(IDC_LEVELS_MASTER, IDC_LEVELS_BLUE, OnChannel)
    ON_EN_CHANGE(IDC_LEVELS_IN_BLACK, OnInBlackChange)
    ON_EN_CHANGE(IDC_LEVELS_IN_WHITE, OnInWhiteChange)
    ON_EN_CHANGE(IDC_LEVELS_OUT_BLACK, OnOutBlackChange)
    ON_EN_CHANGE(IDC_LEVELS_OUT_WHITE, OnOutWhiteChange)
    ON_EN_CHANGE(IDC_LEVELS_GAMMA, OnGammaChange)
    ON_WM_HSCROLL()
    ON_MESSAGE(WM_SLIDER_NOTIFY, OnSliderNotify)
    ON_BN_CLICKED(IDC_ADJUST_PREVIEW, OnPreviewCheck)
    ON_BN_CLICKED(IDC_LEVELS_RESET, OnReset)
    ON_BN_CLICKED(IDC_LEVELS_LOAD, OnLoad)
    ON_BN_CLICKED(IDC_LEVELS_SAVE, OnSave)
    ON_BN_CLICKED(IDC_LEVELS_HELP, OnHelp)
    ON_COMMAND_RANGE(IDC_LEVELS_PICK_BLACK, IDC_LEVELS_PICK_WHITE, OnPicker)
    ON_WM_LBUTTONUP()
    ON_WM_CAPTURECHANGED()
END_MESSAGE_MAP()

CLevelsDlg::CLevelsDlg(CWnd* parent)
    : CHelpDialog(IDD_LEVELS, parent), m_pCounts(new LevelsCounts{}), m_pProcessor(new CAdjustProcessor)
{
    // The gamma trackbar's window class.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
}

CLevelsDlg::~CLevelsDlg()
{
    // A pick may still hold the capture and a loaded cursor. EndPick tests m_hWnd before it
    // touches the window or its buttons, so it can run here after the window is gone.
    EndPick();
    delete m_pProcessor;
}

BOOL CLevelsDlg::SetImage(WA* image, LPFRG fragment, int degree, ADJUSTNOTIFYPROC notify, PICKCOLORPROC pick,
                          CDocEdit* document)
{
    if (!image || !notify || !m_pProcessor)
        return FALSE;
    // The source must be set before the histogram is counted, since ComputeHistogram asks the
    // processor for the image kind and its saved rows or palette. Call SetImage before the dialog
    // opens: OnInitDialog plots these counts and hides the channel buttons by the same image kind.
    m_pProcessor->SetSource(image, fragment, degree);
    m_pProcessor->SetNotify(notify, 0, document);
    m_pfnPick = pick;
    m_pDocument = document;
    ComputeHistogram(true);
    return TRUE;
}

bool CLevelsDlg::Grey() const { return m_pProcessor->Kind() == WA_KIND_GRAY; }

void CLevelsDlg::DoDataExchange(CDataExchange* dx)
{
    // Just the preview box goes through data exchange. Levels and gamma live in m_channels, are
    // shown by ShowChannel and come back through the change handlers as the user types.
    CHelpDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ADJUST_PREVIEW, m_bPreview);
}

// ---- histogram and preview ------------------------------------------------------------------

void CLevelsDlg::ComputeHistogram(bool full)
{
    CWaitCursor wait;
    LevelsCounts& c = *m_pCounts;
    // The combined counts depend on the red, green and blue tables and go stale when one of those
    // changes. A partial count clears and refills them alone and keeps the counts of the three
    // colours, so the clearing here must match the `full` flag passed to the row counter.
    if (full)
        memset(&c, 0, sizeof c);
    else
        memset(c.counts[kLevelsMaster], 0, sizeof c.counts[kLevelsMaster]);
    CAdjustProcessor& p = *m_pProcessor;
    const uint8_t* red = m_channels[kLevelsRed].table;
    const uint8_t* green = m_channels[kLevelsGreen].table;
    const uint8_t* blue = m_channels[kLevelsBlue].table;
    const int kind = p.Kind();
    if (kind == WA_KIND_TRUE || kind == WA_KIND_GRAY) {
        // A pass that only reads the saved rows: the live image must not be written.
        p.EnableWriteBack(FALSE);
        BYTE* backup = nullptr;
        int width = 0;
        // BeginRows and NextRow return the live row and hand out the matching saved row through
        // `backup`; a null live row ends the pass. Counting from the saved row keeps an active
        // preview out of the histogram.
        for (BYTE* live = p.BeginRows(&backup, &width, nullptr, nullptr); live; live = p.NextRow(&backup, nullptr)) {
            if (kind == WA_KIND_TRUE)
                CountLevelsTrueRow(backup, width, red, green, blue, c, full);
            else
                CountLevelsGreyRow(backup, width, c);
        }
        // Preview writes through the same processor, so writing must be on again before this
        // returns.
        p.EnableWriteBack(TRUE);
        return;
    }
    // Paletted: one count per palette entry.
    int count = 0;
    const PALETTEENTRY* saved = p.GetSavedPalette(&count);
    // The counts were cleared above, so without a palette the histogram is empty rather than left
    // over from before.
    if (!saved)
        return;
    // The palette is laid out as one row of pixels in blue, green, red order, so that the row
    // counter for true colour serves here too. Entry 2, for example, fills bytes 6, 7 and 8.
    uint8_t bgr[3 * 256];
    for (int i = 0; i < count; ++i) {
        bgr[3 * i] = saved[i].peBlue;
        bgr[3 * i + 1] = saved[i].peGreen;
        bgr[3 * i + 2] = saved[i].peRed;
    }
    CountLevelsTrueRow(bgr, count, red, green, blue, c, full);
}

void CLevelsDlg::ShowHistogram()
{
    // OnInitDialog keeps the histogram object even when its window could not be created, so the
    // handle is tested as well as the pointer.
    if (m_histogram && m_histogram->m_hWnd)
        m_histogram->SetData(m_pCounts->counts[m_nChannel]);
}

void CLevelsDlg::Preview()
{
    CAdjustProcessor& p = *m_pProcessor;
    if (!m_bPreview) {
        // m_bApplied remembers that a preview has been put into the image. Without it, switching
        // off a preview that was never shown would still update the image.
        if (m_bApplied) {
            p.Update(TRUE, TRUE);
            m_bApplied = FALSE;
        }
        return;
    }
    m_bApplied = TRUE;
    LevelsComposed tables;
    // The tables are composed from all the channels, not just the shown one, so edits made earlier
    // to another channel stay in the preview.
    ComposeLevelsTables(m_channels, tables);
    const int kind = p.Kind();
    if (kind == WA_KIND_TRUE || kind == WA_KIND_GRAY) {
        BYTE* backup = nullptr;
        int width = 0;
        // Rows are mapped from the saved copy into the live image, so previews do not add up:
        // moving the black point from 0 to 20 and then to 10 gives the same picture as moving it
        // straight to 10.
        for (BYTE* live = p.BeginRows(&backup, &width, nullptr, nullptr); live; live = p.NextRow(&backup, nullptr)) {
            if (kind == WA_KIND_TRUE)
                ApplyLevelsTrueRow(tables, backup, live, width);
            else
                ApplyTable(m_channels[kLevelsMaster].table, backup, live, size_t(width));
        }
        p.Update(FALSE, FALSE);
        return;
    }
    int count = 0;
    const PALETTEENTRY* saved = p.GetSavedPalette(&count);
    if (saved) {
        // As with the rows, the new palette is derived from the saved one. Each colour part is
        // looked up in its own table, and the entry's flags pass through unchanged.
        PALETTEENTRY mapped[256];
        for (int i = 0; i < count; ++i)
            mapped[i] = PALETTEENTRY{tables.red[saved[i].peRed], tables.green[saved[i].peGreen],
                                     tables.blue[saved[i].peBlue], saved[i].peFlags};
        p.SetPalette(0, count, mapped);
    }
    p.Update(TRUE, FALSE);
}

// ---- showing the current channel ----------------------------------------------------------

void CLevelsDlg::SettleGamma()
{
    LevelsChannel& c = Current();
    // Rounding to two decimals and deriving the exponent back from the result keeps the number in
    // the edit and the curve in use equal. A shown gamma of 2.00 gives the exponent 1 / 2.00 =
    // 0.5, within the clamp's limits. The table is rebuilt because the exponent may have moved
    // slightly.
    m_dGamma = LevelsTwoDecimals(LevelsShownGamma(c.exponent));
    c.exponent = std::clamp(1.0 / m_dGamma, kLevelsGammaMin, kLevelsGammaMax);
    BuildLevelsTable(c);
}

void CLevelsDlg::SetEditText(int id, const char* text)
{
    // Only a changed text is written, so that the edit raises no change for nothing.
    char now[32] = "";
    ::GetDlgItemTextA(m_hWnd, id, now, sizeof now);
    // Skipping an equal text also leaves the caret alone while the user types; setting even the
    // same text would send it back to the start of the edit.
    if (strcmp(text, now) != 0)
        ::SetDlgItemTextA(m_hWnd, id, text);
}

void CLevelsDlg::SetEditInt(int id, int value)
{
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    SetEditText(id, text);
}

void CLevelsDlg::SetGammaEdit()
{
    char text[32];
    snprintf(text, sizeof text, "%.2f", m_dGamma);
    SetEditText(IDC_LEVELS_GAMMA, text);
}

void CLevelsDlg::ShowChannel()
{
    if (!m_hWnd)
        return;
    // A counter instead of a flag lets such sections nest. The edits send EN_CHANGE while their
    // text is being set, so the handlers run before the decrement below and return at once.
    ++m_nUpdating;
    // Showing a channel can change it: its exponent is rounded and its table rebuilt here, before
    // the edits and the trackbar read the values.
    SettleGamma();
    const LevelsChannel& c = Current();
    SetEditInt(IDC_LEVELS_IN_BLACK, c.inBlack);
    SetEditInt(IDC_LEVELS_IN_WHITE, c.inWhite);
    SetEditInt(IDC_LEVELS_OUT_BLACK, c.outBlack);
    SetEditInt(IDC_LEVELS_OUT_WHITE, c.outWhite);
    SetGammaEdit();
    const int position = LevelsTrackbarPosition(c.exponent);
    if (int(SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_GETPOS, 0, 0)) != position)
        SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_SETPOS, TRUE, position);
    // Either slider may be missing when OnInitDialog could not make it. Thumbs 0 and 1 are input
    // black and white, 2 and 3 output black and white, the same ids that OnSliderNotify switches
    // on.
    if (m_input) {
        m_input->SetThumbPos(0, c.inBlack);
        m_input->SetThumbPos(1, c.inWhite);
    }
    if (m_output) {
        m_output->SetThumbPos(2, c.outBlack);
        m_output->SetThumbPos(3, c.outWhite);
    }
    --m_nUpdating;
}

// ---- opening --------------------------------------------------------------------------------

BOOL CLevelsDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 53;
    const HINSTANCE res = AfxGetResourceHandle();
    for (int i = 0; i < kLevelsChannels; ++i)
        SendDlgItemMessage(kChannelButtons[i], BM_SETIMAGE, IMAGE_ICON,
                           LPARAM(::LoadIconA(res, MAKEINTRESOURCEA(kChannelIcons[i]))));
    for (int i = 0; i < 3; ++i)
        SendDlgItemMessage(kPickers[i], BM_SETIMAGE, IMAGE_ICON, LPARAM(::LoadIconA(res, MAKEINTRESOURCEA(kPickerIcons[i]))));
    char text[16];
    // The end labels come out as "0.1" and "9.9". They are literals, so a change to
    // kLevelsGammaMin or kLevelsGammaMax does not reach them.
    snprintf(text, sizeof text, "%d.%01d", 0, 1);
    SetDlgItemText(IDC_LEVELS_GAMMA_MIN, text);
    snprintf(text, sizeof text, "%d.%01d", 9, 9);
    SetDlgItemText(IDC_LEVELS_GAMMA_MAX, text);
    CheckDlgButton(IDC_LEVELS_MASTER, BST_CHECKED);

    SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_SETRANGEMIN, FALSE, 0);
    SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_SETRANGEMAX, FALSE, 255);
    // A starting place only: ShowChannel, further down, moves the trackbar to the position of the
    // channel's exponent.
    SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_SETPOS, TRUE, 127);
    SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_SETLINESIZE, 0, 1);
    SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_SETPAGESIZE, 0, 10);
    SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_SETTICFREQ, 10, 0);

    RECT r = TakePlaceholder(*this, IDC_LEVELS_HISTOGRAM);
    m_histogram = std::make_unique<CHistogramWnd>();
    if (m_histogram->Create(r, this, kHistogramId)) {
        ::SetWindowContextHelpId(m_histogram->m_hWnd, kHistogramHelp);
        // The counts were made by SetImage before the window existed, so they are handed over as
        // soon as there is something to plot them in.
        m_histogram->SetData(m_pCounts->counts[kLevelsMaster]);
    }
    r = TakePlaceholder(*this, IDC_LEVELS_GRADIENT);
    m_gradient = std::make_unique<CGradientBar>();
    m_gradient->Create(r, this, kGradientId);

    // In each row the first thumb id is the black end, set to 0 and coloured black, and the second
    // the white end, set to 255 and coloured white. The last member points at the dialog's own
    // pointer, which the loop fills.
    const struct {
        int placeholder;
        int ids[2];
        UINT child;
        DWORD help;
        std::unique_ptr<CMultiThumbSlider>* slider;
    } sliders[] = {{IDC_LEVELS_INPUT_SLIDER, {0, 1}, kInputSliderId, kInputSliderHelp, &m_input},
                   {IDC_LEVELS_OUTPUT_SLIDER, {2, 3}, kOutputSliderId, kOutputSliderHelp, &m_output}};
    for (const auto& s : sliders) {
        r = TakePlaceholder(*this, s.placeholder);
        try {
            *s.slider = std::make_unique<CMultiThumbSlider>(s.ids, 2);
        } catch (const slider_error&) {
            continue;   // the dialog goes on without it
        }
        CMultiThumbSlider& slider = **s.slider;
        if (!slider.Create(r, this, s.child)) {
            // A slider without a window is dropped, so that the tests of m_input and m_output in
            // ShowChannel also mean that the window exists.
            s.slider->reset();
            continue;
        }
        ::SetWindowContextHelpId(slider.m_hWnd, s.help);
        // The range comes before the positions: a new slider spans 0 to 1, and the white thumb's
        // 255 lies outside that.
        slider.SetRange(0, 255, FALSE);
        slider.SetThumbPos(s.ids[0], 0);
        slider.SetThumbColor(s.ids[0], RGB(0, 0, 0), FALSE);
        slider.SetThumbPos(s.ids[1], 255);
        slider.SetThumbColor(s.ids[1], RGB(255, 255, 255), FALSE);
    }
    // A grey image is previewed through the master table alone, so the colour channels would have
    // no effect. With the buttons hidden the current channel stays the master.
    if (Grey()) {
        for (UINT id : kChannelButtons)
            ::ShowWindow(::GetDlgItem(m_hWnd, int(id)), SW_HIDE);
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_LEVELS_CHANNELS), SW_HIDE);
    }
    ShowChannel();
    // Set last, so that changes the edits report while the dialog is being filled are not taken
    // for typing.
    m_bReady = TRUE;
    return TRUE;
}

// ---- channels and values --------------------------------------------------------------------

void CLevelsDlg::OnChannel(UINT id)
{
    const int chosen = int(id - IDC_LEVELS_MASTER);
    if (chosen < 0 || chosen >= kLevelsChannels)
        return;
    // The buttons are set before the test for an unchanged channel, so a click on the button of
    // the current channel leaves it checked.
    for (int i = 0; i < kLevelsChannels; ++i)
        CheckDlgButton(kChannelButtons[i], i == chosen ? BST_CHECKED : BST_UNCHECKED);
    if (chosen == m_nChannel)
        return;
    m_nChannel = chosen;
    // The colour tables may have changed while another channel was shown, and the combined counts
    // depend on them. The counts of the single colours are still good, so a partial count is
    // enough.
    if (chosen == kLevelsMaster)
        ComputeHistogram(false);
    ShowHistogram();
    ShowChannel();
    Preview();
}

bool CLevelsDlg::ReadLevel(int id, int* value)
{
    char text[32] = "";
    ::GetDlgItemTextA(m_hWnd, id, text, sizeof text);
    char* end = nullptr;
    // Leading blanks are skipped by strtol and trailing ones below. "12 " gives 12, while an empty
    // edit, "-" and "12a" are refused without a message and leave the channel as it was.
    const long v = strtol(text, &end, 10);
    // Still being typed: nothing to take yet.
    if (end == text)
        return false;
    while (*end == ' ')
        ++end;
    if (*end != 0)
        return false;
    if (v < 0 || v > 255) {
        // The framework's own message for a value out of range.
        CDataExchange dx(this, TRUE);
        // DDV_MinMaxInt shows the message and then fails the exchange, which puts the focus into
        // the control prepared here. The exchange object must be in its saving mode, hence TRUE,
        // or no message would appear.
        dx.PrepareEditCtrl(id);
        try {
            // The clamp keeps the number short but still out of range: 1000000 is passed on as
            // 99999 and refused all the same.
            DDV_MinMaxInt(&dx, int(std::clamp<long>(v, -99999, 99999)), 0, 255);
        } catch (CException* e) {
            // The failed exchange throws a framework exception by pointer. It ends here, because
            // an invalid level must not break off the message being handled, and whoever catches
            // it has to delete it.
            e->Delete();
        }
        return false;
    }
    *value = int(v);
    return true;
}

void CLevelsDlg::OnLevelEdit(int id, void (*set)(LevelsChannel&, int))
{
    int v;
    if (m_nUpdating || !m_bReady || !ReadLevel(id, &v))
        return;
    set(Current(), v);
    // The order matters: the table is built from the new value, ShowChannel brings the other
    // controls into line, and Preview then reads the finished tables.
    BuildLevelsTable(Current());
    ShowChannel();
    Preview();
}

void CLevelsDlg::OnInBlackChange() { OnLevelEdit(IDC_LEVELS_IN_BLACK, LevelsSetInputBlack); }

void CLevelsDlg::OnInWhiteChange() { OnLevelEdit(IDC_LEVELS_IN_WHITE, LevelsSetInputWhite); }

void CLevelsDlg::OnOutBlackChange()
{
    // ReadLevel has already limited the value to 0..255, so the cast loses nothing. Output black
    // may lie above output white, as neither the edits nor the slider keep the two in order.
    OnLevelEdit(IDC_LEVELS_OUT_BLACK, [](LevelsChannel& c, int v) { c.outBlack = uint8_t(v); });
}

void CLevelsDlg::OnOutWhiteChange()
{
    OnLevelEdit(IDC_LEVELS_OUT_WHITE, [](LevelsChannel& c, int v) { c.outWhite = uint8_t(v); });
}

void CLevelsDlg::OnGammaChange()
{
    if (m_nUpdating || !m_bReady)
        return;
    char text[32] = "";
    ::GetDlgItemTextA(m_hWnd, IDC_LEVELS_GAMMA, text, sizeof text);
    char* end = nullptr;
    double gamma = strtod(text, &end);
    // Text after the number is ignored here, unlike in ReadLevel. The edit is not rewritten for a
    // value within the limits: on the way to "2.5", the text "2." counts as 2 and stays as typed,
    // where ShowChannel would turn it into "2.00".
    if (end == text || !std::isfinite(gamma))
        return;
    const double limited = std::clamp(gamma, kLevelsGammaMin, kLevelsGammaMax);
    ++m_nUpdating;
    if (limited != gamma) {
        // Out of range, the edit is corrected to the limit. SetGammaEdit prints m_dGamma, so the
        // member is set first, and the counter keeps the resulting change from coming back into
        // this handler.
        gamma = limited;
        m_dGamma = gamma;
        SetGammaEdit();
    }
    m_dGamma = gamma;
    LevelsChannel& c = Current();
    c.exponent = std::clamp(1.0 / gamma, kLevelsGammaMin, kLevelsGammaMax);
    SendDlgItemMessage(IDC_LEVELS_GAMMA_SLIDER, TBM_SETPOS, TRUE, LevelsTrackbarPosition(c.exponent));
    --m_nUpdating;
    BuildLevelsTable(c);
    Preview();
}

void CLevelsDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    const HWND trackbar = bar ? bar->m_hWnd : nullptr;
    // Other scroll bars, and codes beyond the trackbar's own, go to the base class.
    if (!trackbar || ::GetDlgCtrlID(trackbar) != IDC_LEVELS_GAMMA_SLIDER || code > TB_ENDTRACK) {
        CHelpDialog::OnHScroll(code, position, bar);
        return;
    }
    if (m_nUpdating)
        return;
    LevelsChannel& c = Current();
    // The position is asked of the trackbar because the message carries it just for the two thumb
    // codes; arrow and page steps come without it.
    const int pos = int(::SendMessageA(trackbar, TBM_GETPOS, 0, 0));
    c.exponent = LevelsExponentFromTrackbar(pos, c.inBlack, c.inWhite);
    // The trackbar stays where the user put it; the rest shows the new gamma.
    ++m_nUpdating;
    SettleGamma();
    SetGammaEdit();
    --m_nUpdating;
    // During a drag the gamma edit follows the thumb, but the image waits. The notification that
    // ends the drag has another code and brings the preview.
    if (code != TB_THUMBTRACK)
        Preview();
}

LRESULT CLevelsDlg::OnSliderNotify(WPARAM code, LPARAM record)
{
    const SliderNotify* n = reinterpret_cast<const SliderNotify*>(record);
    // The record must come from one of the two sliders. The extra null test is needed because a
    // slider that could not be made is itself null and would match a record without one.
    if (!n || (n->slider != m_input.get() && n->slider != m_output.get()) || !n->slider)
        return 0;
    LevelsChannel& c = Current();
    switch (n->thumbId) {
    case 0: LevelsSetInputBlack(c, n->value); break;
    case 1: LevelsSetInputWhite(c, n->value); break;
    // The value arrives as an int, and without the clamp a cast to eight bits would wrap: 256
    // would become 0.
    case 2: c.outBlack = uint8_t(std::clamp(n->value, 0, 255)); break;
    case 3: c.outWhite = uint8_t(std::clamp(n->value, 0, 255)); break;
    default: return 0;
    }
    BuildLevelsTable(c);
    // Edits and thumbs are set from what the channel now holds, so they follow the drag. The image
    // is left until the drag ends, as a preview goes over all its rows.
    ShowChannel();
    if (code == kSliderDragEnd)
        Preview();
    return 0;
}

void CLevelsDlg::OnPreviewCheck()
{
    m_bPreview = IsDlgButtonChecked(IDC_ADJUST_PREVIEW) ? TRUE : FALSE;
    Preview();
}

void CLevelsDlg::OnReset()
{
    for (LevelsChannel& c : m_channels)
        ResetLevelsChannel(c);
    m_dGamma = 1.0;
    m_nChannel = kLevelsMaster;
    for (int i = 0; i < kLevelsChannels; ++i)
        CheckDlgButton(kChannelButtons[i], i == kLevelsMaster ? BST_CHECKED : BST_UNCHECKED);
    // The channels are reset first because the combined counts are made through the colour tables.
    ComputeHistogram(true);
    ShowHistogram();
    ShowChannel();
    Preview();
}

// ---- OK and Cancel --------------------------------------------------------------------------

void CLevelsDlg::OnOK()
{
    EndPick();
    // The image must hold the adjustment when the dialog closes.
    m_bPreview = TRUE;
    // The box is kept in step with m_bPreview, since a data exchange on closing would read the box
    // back into the member.
    CheckDlgButton(IDC_ADJUST_PREVIEW, BST_CHECKED);
    Preview();
    CHelpDialog::OnOK();
}

void CLevelsDlg::OnCancel()
{
    EndPick();
    m_bPreview = FALSE;
    // With the preview off, this takes an applied adjustment back out of the image before the
    // dialog closes.
    Preview();
    EndDialog(IDCANCEL);
}

// ---- settings files -------------------------------------------------------------------------

void CLevelsDlg::OnSave()
{
    CFileDialog dlg(FALSE, "LVS", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "Levels Settings (*.lvs)|*.lvs||", this);
    if (dlg.DoModal() != IDOK)
        return;
    const CString path = dlg.GetPathName();
    const std::vector<uint8_t> bytes = WriteLevelsFile(m_channels, Grey());
    bool written = false;
    {
        CWaitCursor wait;
        FileHandle file = OpenedFile(
            ::CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (file) {
            DWORD done = 0;
            // WriteFile can succeed with fewer bytes than asked for, so the count is compared too.
            written = ::WriteFile(file.get(), bytes.data(), DWORD(bytes.size()), &done, nullptr) && done == bytes.size();
            // The file was opened without sharing, so it must be closed before it can be deleted.
            file.reset();
            // No half-written settings are left behind.
            if (!written)
                ::DeleteFileA(path);
        }
    }
    // A file that could not be created ends up here as well. The message comes after the block,
    // when the wait cursor is gone.
    if (!written)
        AfxMessageBox(IDS_FILE_WRITE_ERROR, MB_OK | MB_ICONEXCLAMATION);
}

void CLevelsDlg::OnLoad()
{
    CFileDialog dlg(TRUE, "LVS", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "(*.lvs)|*lvs||", this);
    if (dlg.DoModal() != IDOK)
        return;
    // More than the largest file holds is never needed.
    std::vector<uint8_t> bytes(kLevelsHeaderSize + kLevelsRecordSize * kLevelsChannels);
    DWORD size = 0;
    {
        FileHandle file = OpenedFile(::CreateFileA(dlg.GetPathName(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file)
            return;
        // A read may bring less than asked for, so it repeats until the buffer is full or nothing
        // more comes. `size` then holds the bytes really read, which is what ReadLevelsFile is
        // given.
        while (size < bytes.size()) {
            DWORD got = 0;
            if (!::ReadFile(file.get(), bytes.data() + size, DWORD(bytes.size()) - size, &got, nullptr) || got == 0)
                break;
            size += got;
        }
    }
    switch (ReadLevelsFile(bytes.data(), size, m_channels)) {
    case LevelsFileResult::Foreign:
        return;
    case LevelsFileResult::Damaged:
        AfxMessageBox(IDS_LEVELS_FILE_DAMAGED, MB_OK | MB_ICONEXCLAMATION);
        return;
    case LevelsFileResult::Loaded:
        break;
    }
    // ShowChannel goes first because it settles the current channel's gamma and rebuilds its
    // table, which the recount may use. The selected channel stays the same after loading.
    ShowChannel();
    ComputeHistogram(true);
    ShowHistogram();
    Preview();
}

// ---- pickers --------------------------------------------------------------------------------

void CLevelsDlg::OnPicker(UINT id)
{
    const int picker = int(id - IDC_LEVELS_PICK_BLACK);
    if (picker < 0 || picker >= 3)
        return;
    if (m_bPicking) {
        // One pick at a time: the running one keeps its button.
        CheckDlgButton(id, int(id) == m_nPicker ? BST_CHECKED : BST_UNCHECKED);
        return;
    }
    m_bPicking = TRUE;
    m_nPicker = int(id);
    // With the capture, the button release reaches this dialog even when it happens over an image
    // view, which is where colours are picked.
    m_hPrevCapture = ::SetCapture(m_hWnd);
    m_pickCursor.reset(HCURSOR(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(kPickerCursors[picker]),
                                            IMAGE_CURSOR, 0, 0, LR_DEFAULTCOLOR)));
    // When the picker's cursor cannot be loaded, the system's cross stands in. The cursor replaced
    // here is kept for EndPick.
    m_hPrevCursor = ::SetCursor(m_pickCursor ? m_pickCursor.get() : ::LoadCursor(nullptr, IDC_CROSS));
    for (UINT p : kPickers)
        CheckDlgButton(p, p == id ? BST_CHECKED : BST_UNCHECKED);
}

void CLevelsDlg::EndPick()
{
    if (!m_bPicking)
        return;
    // Cleared before the capture changes hands: that sends WM_CAPTURECHANGED straight away, and
    // OnCaptureChanged must find no pick running or it would end this one a second time.
    m_bPicking = FALSE;
    ::SetCursor(m_hPrevCursor ? m_hPrevCursor : ::LoadCursor(nullptr, IDC_ARROW));
    m_hPrevCursor = nullptr;
    // The loaded cursor is destroyed after another one has been set, because a cursor in use must
    // not be destroyed.
    m_pickCursor.reset();
    const HWND previous = m_hPrevCapture;
    m_hPrevCapture = nullptr;
    // The capture goes back to the window that had it before the pick, if that still exists.
    // Otherwise it is released, provided this dialog still holds it.
    if (previous && ::IsWindow(previous))
        ::SetCapture(previous);
    else if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (m_hWnd)
        CheckDlgButton(m_nPicker, BST_UNCHECKED);
}

void CLevelsDlg::OnCaptureChanged(CWnd*)
{
    // The mouse was taken away (another program, a menu): the pick is over.
    if (m_bPicking && ::GetCapture() != m_hWnd) {
        // Forgetting the earlier owner keeps EndPick from taking the capture away from the window
        // that has just got it.
        m_hPrevCapture = nullptr;
        EndPick();
    }
}

void CLevelsDlg::OnLButtonUp(UINT flags, CPoint pt)
{
    if (!m_bPicking) {
        CHelpDialog::OnLButtonUp(flags, pt);
        return;
    }
    const int picker = m_nPicker - IDC_LEVELS_PICK_BLACK;
    // The pick ends before the colour is fetched, so cursor, capture and button are restored even
    // when there is no colour under the point.
    EndPick();
    POINT screen = {pt.x, pt.y};
    ::ClientToScreen(m_hWnd, &screen);
    COLORREF colour = 0;
    // Without a callback or a colour at that point the levels stay as they are.
    if (!m_pfnPick || !m_pfnPick(&colour, screen.x, screen.y, m_pDocument))
        return;
    ApplyPick(picker, colour);
    for (LevelsChannel& c : m_channels)
        BuildLevelsTable(c);
    ShowChannel();
    Preview();
}

void CLevelsDlg::ApplyPick(int picker, COLORREF colour)
{
    // The picked colour's level in the current channel sets its black point, its grey
    // point (the gamma that maps the level to the middle of the ramp) or its white point.
    const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
    int level;
    switch (m_nChannel) {
    case kLevelsRed: level = r; break;
    case kLevelsGreen: level = g; break;
    case kLevelsBlue: level = b; break;
    default:
        // For the master channel the level is the combined value of the colour after the three
        // colour tables, as the master works on top of them.
        level = LevelsCombined(m_channels[kLevelsRed].table, m_channels[kLevelsGreen].table,
                               m_channels[kLevelsBlue].table, r, g, b);
        break;
    }
    LevelsChannel& c = Current();
    if (picker == 0) {
        LevelsSetInputBlack(c, level);
    } else if (picker == 2) {
        LevelsSetInputWhite(c, level);
    } else {
        // The grey point solves x^e = 0.5 for e. With black 0, white 255 and a level of 64, x is
        // about 0.251 and e = log(0.5) / log(0.251), about 0.50. A level at or beyond either end
        // gives an x outside (0, 1), where no such exponent exists, and the old one stays.
        const double x = double(level - c.inBlack) / double(c.inWhite - c.inBlack);
        if (x > 0 && x < 1)
            c.exponent = std::clamp(std::log(0.5) / std::log(x), kLevelsGammaMin, kLevelsGammaMax);
    }
}
