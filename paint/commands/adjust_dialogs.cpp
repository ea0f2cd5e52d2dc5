// The Brightness/Contrast and Smart Tune dialogs.
#include "adjust_dialogs.h"

#include <commctrl.h>

#include <cstring>

#include "adjust_rows.h"
#include "doc_edit.h"
#include "dravel_res.h"

// ---- shared: the table's preview and OK -------------------------------------------------

CTableAdjustDlg::CTableAdjustDlg(UINT templateId, CWnd* parent) : CAdjustDialog(templateId, parent)
{
    // The sliders' window class.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&controls);
    // Both tables start as the identity, which is also what brightness 0 and contrast 0 give.
    // Their being equal does not suppress the first preview, because m_bShownWhole is still FALSE.
    for (int i = 0; i < 256; ++i)
        m_table[i] = m_shownTable[i] = BYTE(i);
}

// Each pass is computed from the saved rows or the saved palette, not from the live image, so
// repeated previews do not add up. True-colour and grey images go through their rows; other kinds
// get a mapped palette and keep their pixels.
void CTableAdjustDlg::ShowAdjustment()
{
    CAdjustProcessor& p = *m_pProcessor;
    const int kind = p.Kind();
    const bool rows = kind == WA_KIND_TRUE || kind == WA_KIND_GRAY;
    RECT visible = {0, 0, 0, 0};
    const bool limited = rows && m_bTracking && m_pDocument && (visible = m_pDocument->VisibleImageRect(), true);
    // The same table already shown everywhere: nothing to recompute (the edits' change
    // notifications and the slider's own step ask for one preview each).
    if (m_bShownWhole && memcmp(m_shownTable, m_table, sizeof m_table) == 0)
        return;
    if (rows) {
        if (limited)
            p.SetPassLimit(&visible);
        m_pairs.resize(kPairTableSize);
        BuildPairTable(m_table, m_pairs.data());
        const size_t samples = kind == WA_KIND_TRUE ? 3 : 1;
        BYTE* backup = nullptr;
        int width = 0;
        for (BYTE* live = p.BeginRows(&backup, &width, nullptr, nullptr); live; live = p.NextRow(&backup, nullptr))
            ApplyPairTable(m_pairs.data(), backup, live, samples * size_t(width));
        // Update has to come before the limit is lifted, since it reports the limited pass
        // rectangle to the views.
        p.Update(FALSE, FALSE);
        p.SetPassLimit(nullptr);
    } else {
        int count = 0;
        const PALETTEENTRY* saved = p.GetSavedPalette(&count);
        if (saved) {
            PALETTEENTRY mapped[256];
            for (int i = 0; i < count; ++i)
                mapped[i] = PALETTEENTRY{m_table[saved[i].peRed], m_table[saved[i].peGreen], m_table[saved[i].peBlue],
                                         saved[i].peFlags};
            p.SetPalette(0, count, mapped);
        }
        p.Update(TRUE, FALSE);
    }
    memcpy(m_shownTable, m_table, sizeof m_table);
    // After a limited pass the rest of the region still shows an older table, so the flag stays
    // FALSE and the next preview runs even if the table has not changed.
    m_bShownWhole = !limited;
}

void CTableAdjustDlg::OnOK()
{
    // The image must hold the result, all of it, before the dialog closes.
    m_bTracking = FALSE;
    CAdjustDialog::OnOK();
}

// ---- Brightness/Contrast ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBrightnessContrastDlg, CAdjustDialog)
    ON_EN_CHANGE(IDC_BRIGHTNESS_EDIT, OnBrightnessChange)
    ON_EN_CHANGE(IDC_CONTRAST_EDIT, OnContrastChange)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_ADJUST_PREVIEW, OnPreviewCheck)
END_MESSAGE_MAP()

CBrightnessContrastDlg::CBrightnessContrastDlg(CWnd* parent) : CTableAdjustDlg(IDD_BRIGHTNESS_CONTRAST, parent) {}

void CBrightnessContrastDlg::BuildTable() { BuildBrightnessContrastTable(m_nBrightness, m_nContrast, m_table); }

// Runs in both directions. When reading, a value outside -100 to 100 makes the DDV call throw and
// UpdateData return FALSE, which OnEditChange relies on. Each DDV call has to follow the DDX call
// of its own edit.
void CBrightnessContrastDlg::DoDataExchange(CDataExchange* dx)
{
    CHelpDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ADJUST_PREVIEW, m_bPreview);
    DDX_Text(dx, IDC_BRIGHTNESS_EDIT, m_nBrightness);
    DDV_MinMaxInt(dx, m_nBrightness, -100, 100);
    DDX_Text(dx, IDC_CONTRAST_EDIT, m_nContrast);
    DDV_MinMaxInt(dx, m_nContrast, -100, 100);
}

BOOL CBrightnessContrastDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 51;
    const struct {
        int id;
        int value;
    } sliders[] = {{IDC_BRIGHTNESS_SLIDER, m_nBrightness}, {IDC_CONTRAST_SLIDER, m_nContrast}};
    for (const auto& s : sliders) {
        // The range's two ends one by one: TBM_SETRANGE packs them as unsigned words.
        SendDlgItemMessage(s.id, TBM_SETRANGEMIN, FALSE, -100);
        SendDlgItemMessage(s.id, TBM_SETRANGEMAX, FALSE, 100);
        SendDlgItemMessage(s.id, TBM_SETPAGESIZE, 0, 10);
        SendDlgItemMessage(s.id, TBM_SETTICFREQ, 10, 0);
        SendDlgItemMessage(s.id, TBM_SETPOS, TRUE, s.value);
    }
    m_bReady = TRUE;
    return TRUE;
}

// value has to be a reference to the member: UpdateData fills that member in here, and a copy
// taken at the call would move the slider to the old number. Typing 40 over 10 must set the thumb
// to 40.
void CBrightnessContrastDlg::OnEditChange(int slider, const int& value)
{
    // The edits change while the dialog fills them at start-up too.
    if (!m_bReady || !UpdateData(TRUE))
        return;
    // Moving the thumb by message sends no WM_HSCROLL, so this does not come back through
    // OnHScroll.
    SendDlgItemMessage(slider, TBM_SETPOS, TRUE, value);
    BuildTable();
    Preview();
}

void CBrightnessContrastDlg::OnBrightnessChange() { OnEditChange(IDC_BRIGHTNESS_SLIDER, m_nBrightness); }

void CBrightnessContrastDlg::OnContrastChange() { OnEditChange(IDC_CONTRAST_SLIDER, m_nContrast); }

void CBrightnessContrastDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar)
{
    const HWND slider = bar ? bar->m_hWnd : nullptr;
    const int id = slider ? ::GetDlgCtrlID(slider) : 0;
    if (code > TB_ENDTRACK || (id != IDC_BRIGHTNESS_SLIDER && id != IDC_CONTRAST_SLIDER)) {
        CHelpDialog::OnHScroll(code, position, bar);
        return;
    }
    // The position is asked of the control, as the message carries it only with the thumb codes.
    const int pos = int(::SendMessageA(slider, TBM_GETPOS, 0, 0));
    (id == IDC_CONTRAST_SLIDER ? m_nContrast : m_nBrightness) = pos;
    m_bTracking = code == TB_THUMBTRACK;
    UpdateData(FALSE);
    m_bTracking = FALSE;
    if (code != TB_THUMBTRACK)
        Preview();
    BuildTable();
}

// ---- Smart Tune -------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSmartTuneDlg, CAdjustDialog)
    ON_CBN_SELCHANGE(IDC_TUNE_METHOD, OnMethodChange)
    ON_BN_CLICKED(IDC_ADJUST_PREVIEW, OnPreviewCheck)
END_MESSAGE_MAP()

void CSmartTuneDlg::BuildToneTable(BYTE* table, const int control[5]) { ::BuildToneTable(table, control); }

// The tone tables are built once here, so that a change of method is a plain copy. SelectTable
// then replaces the identity table of the base class, as OK may come without any change of method.
CSmartTuneDlg::CSmartTuneDlg(CWnd* parent) : CTableAdjustDlg(IDD_SMART_TUNE, parent)
{
    for (int i = 0; i < kToneMethods; ++i)
        BuildToneTable(m_tones[i], kToneControls[i]);
    SelectTable();
}

void CSmartTuneDlg::SelectTable()
{
    if (m_nMethod >= 0 && m_nMethod < kToneMethods)
        memcpy(m_table, m_tones[m_nMethod], sizeof m_table);
}

void CSmartTuneDlg::DoDataExchange(CDataExchange* dx)
{
    CHelpDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_ADJUST_PREVIEW, m_bPreview);
}

BOOL CSmartTuneDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    // The list index serves as the method number, so the string ids must run in the order of
    // kToneControls and the combo box must not sort its entries. A name that cannot be loaded is
    // added empty, which keeps the later indexes in step.
    for (int i = 0; i < kToneMethods; ++i) {
        char name[64] = "";
        ::LoadStringA(AfxGetResourceHandle(), UINT(IDS_TUNE_METHOD_FIRST + i), name, sizeof name);
        SendDlgItemMessage(IDC_TUNE_METHOD, CB_ADDSTRING, 0, LPARAM(name));
    }
    SendDlgItemMessage(IDC_TUNE_METHOD, CB_SETCURSEL, WPARAM(m_nMethod), 0);
    return TRUE;
}

void CSmartTuneDlg::OnMethodChange()
{
    const int selected = int(SendDlgItemMessage(IDC_TUNE_METHOD, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL gives CB_ERR, which is -1, when nothing is selected; the current method and
    // table then stay.
    if (selected < 0 || selected >= kToneMethods)
        return;
    m_nMethod = selected;
    SelectTable();
    Preview();
}
