// The text tool's option panes.
#include "text_panes.h"

#include <commctrl.h>

#include <cstdio>

#include "dravel_res.h"
#include "image_helpers.h"
#include "text_rules.h"
#include "text_tool.h"
#include "win/gdi.h"

namespace {

constexpr int kListHeight = 32;

// The 96 fallback covers a screen DC that can't be had as well as a resolution of 0, which would
// turn every font height in OnSizeChange into 0, GDI's request for its default height.
int DisplayLogPixelsY()
{
    win::WindowDC screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

void SetStyleIcon(CWnd* pane, int id, int icon)
{
    // LR_SHARED leaves the icon with the system: a second pane gets the same handle, and nobody
    // may destroy it. If loading fails, the button keeps its look from the template.
    HANDLE h = ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(icon), IMAGE_ICON, 16, 16, LR_SHARED);
    if (h)
        pane->SendDlgItemMessage(id, BM_SETIMAGE, IMAGE_ICON, LPARAM(h));
}

}  // namespace

// ---- shared -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CTextPane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_TEXT_FONT, OnFontChange)
    ON_CBN_SELCHANGE(IDC_TEXT_SIZE, OnSizePicked)
    ON_CBN_EDITCHANGE(IDC_TEXT_SIZE, OnSizeChange)
    ON_CBN_DROPDOWN(IDC_TEXT_SIZE, OnSizeDropDown)
    ON_BN_CLICKED(IDC_TEXT_BOLD, OnBold)
    ON_BN_CLICKED(IDC_TEXT_ITALIC, OnItalic)
    ON_BN_CLICKED(IDC_TEXT_UNDERLINE, OnUnderline)
END_MESSAGE_MAP()

CTextPane::CTextPane(CText* tool, UINT templateId) : CHelpDialog(templateId), m_pTool(tool) {}

BOOL CTextPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    // Without a tool the pane still opens, but m_bReady stays false, so the handlers return before
    // they touch m_pTool.
    if (!m_pTool)
        return TRUE;
    SetStyleIcon(this, IDC_TEXT_BOLD, IDI_TEXT_BOLD);
    SetStyleIcon(this, IDC_TEXT_ITALIC, IDI_TEXT_ITALIC);
    SetStyleIcon(this, IDC_TEXT_UNDERLINE, IDI_TEXT_UNDERLINE);
    m_fontList.SubclassDlgItem(IDC_TEXT_FONT, this);
    m_sizeList.SubclassDlgItem(IDC_TEXT_SIZE, this);
    m_sizeList.m_pNameCombo = &m_fontList;

    m_fontList.Fill(nullptr, DEFAULT_CHARSET);
    // The search starts at the top of the list. A font that isn't listed gives way to the first
    // entry, and TakeSelectedFont below then writes that face into the tool's m_font.
    if (m_fontList.SelectString(-1, m_pTool->m_strFontName.GetString()) < 0)
        m_fontList.SetCurSel(0);
    ShowFontSize();
    TakeSelectedFont();
    CheckDlgButton(IDC_TEXT_BOLD, UINT(m_pTool->m_bBold));
    CheckDlgButton(IDC_TEXT_ITALIC, UINT(m_pTool->m_bItalic));
    CheckDlgButton(IDC_TEXT_UNDERLINE, UINT(m_pTool->m_bUnderlined));
    InitLevel();
    // Set last because filling the fields sends change messages. Were it set earlier, writing the
    // X shift in CTextPaneFull::InitLevel would run OnShiftChange while the Y field is still
    // empty, and the tool's Y shift would be lost.
    m_bReady = true;
    return TRUE;
}

// Refills the sizes for the selected font, or for the name in the field when no entry is selected.
// The size selected afterwards comes from the tool's m_nFontSize, not from what the field held
// before, so a font has to be selected first.
void CTextPane::ShowFontSize()
{
    const CString face = m_fontList.GetCurrentText();
    const FontEntry* entry = m_fontList.EntryAt(m_fontList.GetCurSel());
    m_sizeList.Fill(nullptr, entry ? entry->face.c_str() : face.GetString());
    char size[16];
    std::snprintf(size, sizeof size, "%d", m_pTool->m_nFontSize);
    m_sizeList.SelectText(size, FALSE);
}

// Character set and pitch go along with the face because GDI weighs them when it matches a font: a
// right name with a foreign character set can end in another face. The copy cuts the name to 31
// characters and a terminator. Applying the change is left to the caller.
void CTextPane::TakeSelectedFont()
{
    const FontEntry* entry = m_fontList.EntryAt(m_fontList.GetCurSel());
    if (!entry)
        return;
    LOGFONTA& f = m_pTool->m_font;
    f.lfCharSet = entry->charSet;
    f.lfPitchAndFamily = entry->pitchAndFamily;
    lstrcpynA(f.lfFaceName, entry->face.c_str(), LF_FACESIZE);
}

// Index -1 is the closed combo's field, the others are list items. Items must exist before they
// can be given a height, so this runs from InitLevel, after the font list is filled.
void CTextPane::SetListHeights()
{
    m_fontList.SetItemHeight(-1, kListHeight);
    for (int i = 0, n = m_fontList.GetCount(); i < n; ++i)
        m_fontList.SetItemHeight(i, kListHeight);
    m_fontList.SetDroppedWidth(UINT(GetComboDropWidth(&m_fontList, kListHeight)));
    m_sizeList.SetItemHeight(-1, kListHeight);
    m_sizeList.SetDroppedWidth(200);
}

// Only repaints the size list. Its entries are refilled for the new font when the list is next
// opened, in OnSizeDropDown.
void CTextPane::OnFontChange()
{
    if (!Ready())
        return;
    TakeSelectedFont();
    m_pTool->ApplyPaneSettings();
    m_sizeList.Invalidate();
    m_sizeList.UpdateWindow();
}

void CTextPane::OnSizeChange()
{
    if (!Ready())
        return;
    const int twips = m_sizeList.GetSize();
    // This also runs on each keystroke, so a half-typed or unlisted size is passed over and the
    // tool keeps its last one.
    if (!text::IsListedSize(twips))
        return;
    // A negative height asks GDI for the character height without the internal leading. 12 points
    // on a 96 dpi screen give 12 * 96 / 72 = 16, stored as -16.
    m_pTool->m_font.lfHeight = -::MulDiv(twips / text::kTwipsPerPoint, DisplayLogPixelsY(), 72);
    m_pTool->ApplyPaneSettings();
}

void CTextPane::OnSizePicked()
{
    // The list tells of a pick before its field shows the picked size: the field takes it
    // first, and the size is read from there as a typed one is.
    const int sel = m_sizeList.GetCurSel();
    // With no entry selected the index is -1, and the size is read from the field as it stands.
    if (sel >= 0) {
        CString picked;
        m_sizeList.GetLBText(sel, picked);
        m_sizeList.SetWindowText(picked);
    }
    OnSizeChange();
}

void CTextPane::OnSizeDropDown()
{
    if (Ready())
        ShowFontSize();
}

// Each style is held twice in the tool: as a flag, from which OnInitDialog sets the check box
// again, and in the LOGFONT. Both must change together before the settings are applied; OnItalic
// and OnUnderline do the same.
void CTextPane::OnBold()
{
    if (!Ready())
        return;
    m_pTool->m_bBold = IsDlgButtonChecked(IDC_TEXT_BOLD) ? 1 : 0;
    m_pTool->m_font.lfWeight = m_pTool->m_bBold ? FW_BOLD : FW_NORMAL;
    m_pTool->ApplyPaneSettings();
}

void CTextPane::OnItalic()
{
    if (!Ready())
        return;
    m_pTool->m_bItalic = IsDlgButtonChecked(IDC_TEXT_ITALIC) ? 1 : 0;
    m_pTool->m_font.lfItalic = BYTE(m_pTool->m_bItalic);
    m_pTool->ApplyPaneSettings();
}

void CTextPane::OnUnderline()
{
    if (!Ready())
        return;
    m_pTool->m_bUnderlined = IsDlgButtonChecked(IDC_TEXT_UNDERLINE) ? 1 : 0;
    m_pTool->m_font.lfUnderline = BYTE(m_pTool->m_bUnderlined);
    m_pTool->ApplyPaneSettings();
}

// ---- simple: no shadow ------------------------------------------------------------------

CTextPaneSimple::CTextPaneSimple(CText* tool) : CTextPane(tool, IDD_TEXT_SIMPLE) {}

// Clears whatever shadow the tool still holds, since this pane has no control that could remove
// it. ApplyPaneSettings is not called here.
void CTextPaneSimple::InitLevel()
{
    m_nHelpContext = 13;
    m_pTool->m_nShadowX = m_pTool->m_nShadowY = 0;
    m_pTool->m_nSmooth = 0;
    m_pTool->m_bShadow = FALSE;
    SetListHeights();
}

// ---- intermediate: no, sharp or smooth shadow -------------------------------------------

BEGIN_MESSAGE_MAP(CTextPaneShadow, CTextPane)
    ON_CBN_SELCHANGE(IDC_TEXT_SHADOW, OnShadowChange)
END_MESSAGE_MAP()

CTextPaneShadow::CTextPaneShadow(CText* tool) : CTextPane(tool, IDD_TEXT_SHADOW) {}

// Folds any shift and edge the tool holds into one of the three list entries. A shift of (7, 2)
// with edge 30 becomes "Smooth": shift (3, -3), edge 50. A shift on one axis is enough to count as
// a shadow.
void CTextPaneShadow::InitLevel()
{
    m_nHelpContext = 14;
    CText& t = *m_pTool;
    if (t.m_nShadowX != 0 || t.m_nShadowY != 0) {
        m_nShadow = t.m_nSmooth != 0 ? 2 : 1;
        if (t.m_nSmooth != 0)
            t.m_nSmooth = 50;
        t.m_nShadowX = 3, t.m_nShadowY = -3;
        t.m_bShadow = TRUE;
    } else {
        m_nShadow = 0;
        t.m_nSmooth = 0;
        t.m_bShadow = FALSE;
    }
    SetListHeights();
    m_shadowList.SubclassDlgItem(IDC_TEXT_SHADOW, this);
    for (const char* name : {"No", "Sharp", "Smooth"})
        m_shadowList.AddString(name);
    m_shadowList.SetItemHeight(-1, kListHeight);
    for (int i = 0; i < 3; ++i)
        m_shadowList.SetItemHeight(i, kListHeight);
    m_shadowList.SetDroppedWidth(UINT(GetComboDropWidth(&m_shadowList, kListHeight)));
    // Selects entry m_nShadow through DoDataExchange, which can only work once the strings are in
    // the list.
    UpdateData(FALSE);
}

void CTextPaneShadow::DoDataExchange(CDataExchange* dx)
{
    CTextPane::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_TEXT_SHADOW, m_nShadow);
}

void CTextPaneShadow::OnShadowChange()
{
    if (!Ready())
        return;
    // Brings the picked index into m_nShadow. The values stored for it are those InitLevel
    // recognises, so a reopened pane shows the same entry; an index of -1, no selection, ends in
    // the default case without a shadow.
    UpdateData(TRUE);
    CText& t = *m_pTool;
    switch (m_nShadow) {
    case 1: t.m_bShadow = TRUE, t.m_nShadowX = 3, t.m_nShadowY = -3, t.m_nSmooth = 0; break;
    case 2: t.m_bShadow = TRUE, t.m_nShadowX = 3, t.m_nShadowY = -3, t.m_nSmooth = 50; break;
    default: t.m_bShadow = FALSE, t.m_nShadowX = t.m_nShadowY = 0, t.m_nSmooth = 0; break;
    }
    t.ApplyPaneSettings();
}

// ---- professional: shift and edge of the shadow -----------------------------------------

BEGIN_MESSAGE_MAP(CTextPaneFull, CTextPane)
    ON_EN_CHANGE(IDC_TEXT_SHIFT_X, OnShiftChange)
    ON_EN_CHANGE(IDC_TEXT_SHIFT_Y, OnShiftChange)
    ON_EN_CHANGE(IDC_TEXT_EDGE, OnEdgeChange)
END_MESSAGE_MAP()

CTextPaneFull::CTextPaneFull(CText* tool) : CTextPane(tool, IDD_TEXT_FULL) {}

void CTextPaneFull::InitLevel()
{
    m_nHelpContext = 12;
    const CText& t = *m_pTool;
    // The ranges bind only the spin arrows, not typed text, so the change handlers limit the
    // values again.
    SendDlgItemMessage(IDC_TEXT_SHIFT_X_SPIN, UDM_SETRANGE32, WPARAM(-99), 99);
    SendDlgItemMessage(IDC_TEXT_SHIFT_Y_SPIN, UDM_SETRANGE32, WPARAM(-99), 99);
    SendDlgItemMessage(IDC_TEXT_EDGE_SPIN, UDM_SETRANGE32, 0, 99);
    const int x = t.m_nShadowX, y = t.m_nShadowY, smooth = t.m_nSmooth;
    // The cast keeps the bits and TRUE has them read as signed, so -3 is shown as -3.
    SetDlgItemInt(IDC_TEXT_SHIFT_X, UINT(x), TRUE);
    SetDlgItemInt(IDC_TEXT_SHIFT_Y, UINT(y), TRUE);
    SetDlgItemInt(IDC_TEXT_EDGE, UINT(smooth), FALSE);
}

// Either field's change reads both. An empty field or a lone minus sign reads as 0 while the user
// is typing. The shadow is on as long as one clamped shift isn't 0.
void CTextPaneFull::OnShiftChange()
{
    if (!Ready())
        return;
    CText& t = *m_pTool;
    t.m_nShadowX = text::ClampShift(int(GetDlgItemInt(IDC_TEXT_SHIFT_X, nullptr, TRUE)));
    t.m_nShadowY = text::ClampShift(int(GetDlgItemInt(IDC_TEXT_SHIFT_Y, nullptr, TRUE)));
    t.m_bShadow = t.m_nShadowX != 0 || t.m_nShadowY != 0;
    t.ApplyPaneSettings();
}

void CTextPaneFull::OnEdgeChange()
{
    if (!Ready())
        return;
    CText& t = *m_pTool;
    // Read as signed so that a typed negative number reaches SmoothFromField as such. Without a
    // shadow the edge is only stored, and goes out with the next ApplyPaneSettings call.
    t.m_nSmooth = text::SmoothFromField(int(GetDlgItemInt(IDC_TEXT_EDGE, nullptr, TRUE)));
    if (t.m_bShadow)
        t.ApplyPaneSettings();
}
