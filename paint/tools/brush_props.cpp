// The brush parameters window and its pages.
#include "brush_props.h"

#include <commctrl.h>

#include "brush_panes.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "paint_brush_tool.h"
#include "qdtmb.h"
#include "tool_services.h"
#include "win/image_ref.h"

namespace {

// A variation typed into an edit: the number taken unsigned, 100 for anything above.
int Variation(const CWnd* page, int id)
{
    // The signed result is stored as unsigned, so one comparison limits both ends: 35 stays 35,
    // 250 becomes 100, and -5 turns into a huge number and also becomes 100. An empty edit gives
    // 0.
    const unsigned v = page->GetDlgItemInt(id, nullptr, TRUE);
    return v < 101u ? int(v) : 100;
}

}  // namespace

// ---- colours ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPBrushPage1, CPropertyPage)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_EN_CHANGE(IDC_HUE_VAR, OnHue)
    ON_EN_CHANGE(IDC_VALUE_VAR, OnValue)
    ON_EN_CHANGE(IDC_SATURATION_VAR, OnSaturation)
END_MESSAGE_MAP()

BOOL CPBrushPage1::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (int spin : {IDC_HUE_SPIN, IDC_SATURATION_SPIN, IDC_VALUE_SPIN})
        SendDlgItemMessage(spin, UDM_SETRANGE32, 0, 100);
    // Runs while m_bInitialised is still 0, so the change notifications from filling the edits do
    // not write to the tool. In later refreshes the handlers do run and store the same numbers,
    // limited by Variation.
    Refresh();
    m_bInitialised = 1;
    return TRUE;
}

void CPBrushPage1::Refresh()
{
    // The sheet creates a page's window when the page is first shown. Until then a refresh has
    // nothing to fill, and the page reads the tool in its own OnInitDialog.
    if (!m_hWnd || !m_pTool)
        return;
    // All three are read before the first edit is set, because each SetDlgItemInt can call a
    // handler that writes to the same brush.
    const int h = m_pTool->m_brush.hvar, s = m_pTool->m_brush.svar, v = m_pTool->m_brush.vvar;
    SetDlgItemInt(IDC_HUE_VAR, UINT(h));
    SetDlgItemInt(IDC_SATURATION_VAR, UINT(s));
    SetDlgItemInt(IDC_VALUE_VAR, UINT(v));
}

void CPBrushPage1::OnHue()
{
    if (m_bInitialised && m_pTool)
        m_pTool->m_brush.hvar = Variation(this, IDC_HUE_VAR);
}

void CPBrushPage1::OnValue()
{
    if (m_bInitialised && m_pTool)
        m_pTool->m_brush.vvar = Variation(this, IDC_VALUE_VAR);
}

void CPBrushPage1::OnSaturation()
{
    if (m_bInitialised && m_pTool)
        m_pTool->m_brush.svar = Variation(this, IDC_SATURATION_VAR);
}

// ---- angles ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPBrushPage2, CPropertyPage)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_EN_CHANGE(IDC_ANGLE, OnAngle)
    ON_BN_CLICKED(IDC_ANGLE_NONE, OnNoVariations)
    ON_BN_CLICKED(IDC_ANGLE_DIRECTION, OnByDirection)
    ON_BN_CLICKED(IDC_ANGLE_RANDOM, OnRandom)
END_MESSAGE_MAP()

BOOL CPBrushPage2::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    SendDlgItemMessage(IDC_ANGLE_SPIN, UDM_SETRANGE32, 0, 360);
    Refresh();
    m_bInitialised = 1;
    return TRUE;
}

void CPBrushPage2::ShowAngle(bool show)
{
    for (int id : {IDC_ANGLE_LABEL, IDC_ANGLE, IDC_ANGLE_SPIN})
        ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
}

void CPBrushPage2::Refresh()
{
    if (!m_hWnd || !m_pTool)
        return;
    // angleVar selects where the dab's angle comes from: 0 the fixed angle, 1 the stroke's
    // direction, 2 random. The angle controls are visible only for 0, the one mode in which the
    // number is entered here.
    const int angle = m_pTool->m_brush.angle, mode = m_pTool->m_brush.angleVar;
    SetDlgItemInt(IDC_ANGLE, UINT(angle));
    CheckDlgButton(IDC_ANGLE_NONE, mode == 0);
    CheckDlgButton(IDC_ANGLE_DIRECTION, mode == 1);
    CheckDlgButton(IDC_ANGLE_RANDOM, mode == 2);
    ShowAngle(mode == 0);
}

void CPBrushPage2::OnAngle()
{
    // The remainder keeps the stored angle in 0..359: 360 is stored as 0 and 450 as 90. The
    // 360-entry cosine table has no entry for 360 itself.
    if (m_bInitialised && m_pTool)
        m_pTool->m_brush.angle = int(GetDlgItemInt(IDC_ANGLE, nullptr, TRUE) % 360u);
}

void CPBrushPage2::OnNoVariations()
{
    // The mode is changed only if the radio is checked after the click. Refresh does not get here,
    // since CheckDlgButton sends no BN_CLICKED.
    if (m_bInitialised && m_pTool && IsDlgButtonChecked(IDC_ANGLE_NONE)) {
        m_pTool->m_brush.angleVar = 0;
        ShowAngle(true);
    }
}

void CPBrushPage2::OnByDirection()
{
    if (m_bInitialised && m_pTool && IsDlgButtonChecked(IDC_ANGLE_DIRECTION)) {
        m_pTool->m_brush.angleVar = 1;
        ShowAngle(false);
    }
}

void CPBrushPage2::OnRandom()
{
    if (m_bInitialised && m_pTool && IsDlgButtonChecked(IDC_ANGLE_RANDOM)) {
        m_pTool->m_brush.angleVar = 2;
        ShowAngle(false);
    }
}

// ---- logic -----------------------------------------------------------------------------

namespace {
// The radio of each logic mode 0..6.
const int kLogicRadios[7] = {IDC_LOGIC_NORMAL, IDC_LOGIC_DARKER, IDC_LOGIC_LIGHTER, IDC_LOGIC_COLOR,
                             IDC_LOGIC_VALUE, IDC_LOGIC_HUE, IDC_LOGIC_SATURATION};
}  // namespace

BEGIN_MESSAGE_MAP(CPBrushPage3, CPropertyPage)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_LOGIC_DARKER, IDC_LOGIC_SATURATION, OnLogic)
END_MESSAGE_MAP()

BOOL CPBrushPage3::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    Refresh();
    m_bInitialised = 1;
    return TRUE;
}

void CPBrushPage3::Refresh()
{
    if (!m_hWnd || !m_pTool)
        return;
    // Exactly the radio at the index equal to logic is checked; a value outside 0..6 leaves all
    // seven unchecked.
    for (int mode = 0; mode < 7; ++mode)
        CheckDlgButton(kLogicRadios[mode], m_pTool->m_brush.logic == mode);
}

// The reverse of Refresh: the position of the clicked id in kLogicRadios is the mode.
// IDC_LOGIC_COLOR is at index 3, so it stores logic 3. An id that is not in the table changes
// nothing.
void CPBrushPage3::OnLogic(UINT id)
{
    if (!m_bInitialised || !m_pTool)
        return;
    for (int mode = 0; mode < 7; ++mode)
        if (kLogicRadios[mode] == int(id))
            m_pTool->m_brush.logic = mode;
}

// ---- sheet and frame -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPBrushPropertySheet, CPropertySheet)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_CONTROL(QDTMB_CLICKED, CPBrushPropertySheet::kPreviewId, RedrawPreview)
END_MESSAGE_MAP()

CPBrushPropertySheet::CPBrushPropertySheet(CPaintBrushTool* tool) : CPropertySheet(UINT(IDS_BRUSH_PARAMETERS)), m_pTool(tool)
{
    // The pages are members of the sheet, which keeps only pointers to them, so they live exactly
    // as long as the sheet does. The order here is the order of the tabs.
    AddPage(&m_page1);
    AddPage(&m_page2);
    AddPage(&m_page3);
}

CPBrushPropertySheet::~CPBrushPropertySheet()
{
    if (m_pPreview)
        m_pPreview->Release();
    if (m_pBackground)
        m_pBackground->Release();
}

BOOL CPBrushPropertySheet::OnInitDialog()
{
    // Must come before the base call, which creates the first page: that page's OnInitDialog fills
    // its edits from m_pTool and would leave them empty without it.
    m_page1.m_pTool = m_page2.m_pTool = m_page3.m_pTool = m_pTool;
    const BOOL result = CPropertySheet::OnInitDialog();
    // Pages 120 pixels wide: the tab control and the sheet change by the same amount.
    HWND tabWnd = GetTabControl()->m_hWnd;
    RECT tab;
    ::GetWindowRect(tabWnd, &tab);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tab), 2);
    // The first adjustment turns the tab control's rectangle into its page area, the second turns
    // a 120 pixel wide page area back into a control rectangle. If the control is 300 wide with 8
    // pixels of margins, it becomes 128, and grow is -172, which the sheet loses as well.
    RECT display = tab;
    TabCtrl_AdjustRect(tabWnd, FALSE, &display);
    display.right = display.left + 120;
    TabCtrl_AdjustRect(tabWnd, TRUE, &display);
    const int grow = int((display.right - display.left) - (tab.right - tab.left));
    tab.right = tab.left + (display.right - display.left);
    ::SetWindowPos(tabWnd, nullptr, 0, 0, tab.right - tab.left, tab.bottom - tab.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT sheet;
    ::GetWindowRect(m_hWnd, &sheet);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, sheet.right - sheet.left + grow, sheet.bottom - sheet.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetActivePage(0);
    // Room for the preview right of the pages.
    ::GetWindowRect(m_hWnd, &sheet);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, sheet.right - sheet.left + 150, sheet.bottom - sheet.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    char text[64] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), IDS_CLICK_TO_UPDATE, text, sizeof text);
    // Label and preview use the tab rectangle in the sheet's client coordinates. They start 7
    // pixels right of it and are 140 wide, which takes 147 of the 150 pixels just added.
    m_hLabel = ::CreateWindowA("STATIC", text, WS_CHILD | WS_VISIBLE | SS_CENTER, tab.right + 7, tab.top, 140, 14,
                               m_hWnd, HMENU(0xFFFF), ::GetModuleHandleA(nullptr), nullptr);
    // Starts 18 pixels below the tab's top, 4 under the 14 pixel label, and ends level with the
    // tab's bottom. Its id routes QDTMB_CLICKED to RedrawPreview through the message map.
    m_hPreview = ::CreateWindowExA(WS_EX_CLIENTEDGE, QD_TMB_CLASS, "", WS_CHILD | WS_VISIBLE, tab.right + 7, tab.top + 18,
                                   140, tab.bottom - (tab.top + 18), m_hWnd, HMENU(INT_PTR(kPreviewId)),
                                   ::GetModuleHandleA(nullptr), nullptr);
    // Windows made with CreateWindow start with the system font, so the label is given the sheet's
    // own.
    const LRESULT font = ::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
    if (m_hLabel && font)
        ::SendMessageA(m_hLabel, WM_SETFONT, WPARAM(font), FALSE);
    if (m_hPreview) {
        RECT client;
        ::GetClientRect(m_hPreview, &client);
        m_pPreview = NewImageFromBits(WA_KIND_TRUE, client.right, client.bottom, nullptr);
        // Made once at the preview's client size and not painted on: RedrawPreview draws each time
        // on a fresh copy.
        m_pBackground = CreateSpectrumImage(client.right, client.bottom);
        RedrawPreview();
    }
    return result;
}

// Called by WalkQuarterArc for each pixel of the arc; paints a dab only when the row has risen far
// enough since the last one. The step is a tenth of the brush size, at least 1: size 35 gives 3,
// size 9 gives 1. Columns do not count, so a flat stretch of the arc gets no further dabs.
void CPBrushPropertySheet::PreviewPoint(int x, int y, void* data)
{
    auto* self = static_cast<CPBrushPropertySheet*>(data);
    CPaintBrushTool* tool = self->m_pTool;
    const int s = tool->m_brush.size;
    const int step = s / 10 > 1 ? s / 10 : 1;
    if (y - self->m_nLastDabRow < step)
        return;
    self->m_nLastDabRow = y;
    WA* img = self->m_pPreview;
    const brush::ImageRows rows = win::ViewOf(img);
    COLORREF paint = 0, paper = 0;
    ToolServices()->GetColors(&paint, &paper);
    // The same rows serve as the image before the stroke and as the target, so each dab builds on
    // the ones already painted. The rectangle is always s wide: size 5 covers x - 2 to x + 2, size
    // 4 covers x - 2 to x + 1.
    tool->RenderDab(RECT{0, 0, img->m_nWidth, img->m_nHeight}, rows, rows,
                    RECT{x - s / 2, y - s / 2, x + s - s / 2, y + s - s / 2}, WA_KIND_TRUE, GetRValue(paint),
                    GetGValue(paint), GetBValue(paint));
}

// Paints two arcs with the tool's current settings on a copy of the background and hands the
// picture to the preview control. If PrepareDab fails, the plain background is shown.
void CPBrushPropertySheet::RedrawPreview()
{
    if (!m_hPreview || !m_pBackground || !m_pTool)
        return;
    WA* img = NewImageCopy(m_pBackground);
    if (!img || !img->RowBits(0)) {
        if (img)
            img->Release();
        // The previous picture is still in m_pPreview and stays on display.
        return;
    }
    if (m_pPreview)
        m_pPreview->Release();
    // PreviewPoint paints into m_pPreview, so the new image must be in place before the arcs are
    // walked.
    m_pPreview = img;
    if (m_pTool->PrepareDab()) {
        // The preview paints at full opacity with every dab, the first one included.
        m_pTool->m_bFirstDabPending = 0;
        m_pTool->m_bPressure = 0;
        const int W = img->m_nWidth, H = img->m_nHeight, s = m_pTool->m_brush.size;
        // Lies 2 * s rows below the start at row s, more than any step, so the first point of the
        // arc always gets a dab.
        m_nLastDabRow = -s;
        // Rows count upward, so both arcs start near the bottom centre and end near the top. With
        // W 140, H 200 and s 20 this one runs from (70, 20) to (0, 180), the second from (70, 20)
        // to (120, 180).
        brush::WalkQuarterArc(W / 2, s, (W - s) / 2, H - s, 0, H - s, PreviewPoint, this);
        // Needed again: the first arc ended near the top, and measured from there the second would
        // get no dabs on its way up.
        m_nLastDabRow = -s;
        brush::WalkQuarterArc(W / 2, s, W - s, 0, W - s, H - s, PreviewPoint, this);
        m_pTool->m_bFirstDabPending = 1;
        m_pTool->m_bPressure = 1;
        // Releases what the successful PrepareDab set up for this preview.
        m_pTool->FreeDabBuffers();
    }
    ::SendMessageA(m_hPreview, QDTMB_SETIMAGE, WPARAM(img), 0);
}

void CPBrushPropertySheet::Refresh()
{
    // The tool may differ from the one the sheet was created with, so every page gets the pointer
    // before it reads any values.
    m_page1.m_pTool = m_page2.m_pTool = m_page3.m_pTool = m_pTool;
    m_page1.Refresh();
    m_page2.Refresh();
    m_page3.Refresh();
    RedrawPreview();
}

BEGIN_MESSAGE_MAP(CPropertyFrame, CMiniFrameWnd)
    ON_WM_CREATE()
    ON_WM_CLOSE()
    ON_WM_ACTIVATE()
END_MESSAGE_MAP()

void CPropertyFrame::OnActivate(UINT state, CWnd* other, BOOL minimized)
{
    CMiniFrameWnd::OnActivate(state, other, minimized);
    // The sheet learns of it too (its pages keep their focus across activations).
    if (m_pSheet && m_pSheet->m_hWnd)
        ::SendMessageA(m_pSheet->m_hWnd, WM_ACTIVATE, MAKEWPARAM(state, minimized),
                       LPARAM(other ? other->m_hWnd : nullptr));
}

// Returns null if the window cannot be created. The frame is allocated on the heap because it
// deletes itself when its window is destroyed; the caller must not delete it.
CPropertyFrame* CPropertyFrame::Open(CPaintBrushTool* tool, CBrushProPane* pane)
{
    CPropertyFrame* frame = new CPropertyFrame;
    // Set before CreateEx, because OnCreate runs inside that call and passes m_pTool to the sheet.
    frame->m_pTool = tool;
    frame->m_pPane = pane;
    char caption[64] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), IDS_BRUSH_PARAMETERS, caption, sizeof caption);
    // Only a provisional size: OnCreate fits the frame to the sheet.
    const RECT start = {0, 0, 300, 200};
    if (!frame->CreateEx(0, nullptr, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, start, pane)) {
        // Without a window the frame did not delete itself.
        if (!frame->m_hWnd)
            delete frame;
        return nullptr;
    }
    return frame;
}

int CPropertyFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMiniFrameWnd::OnCreate(cs) == -1)
        return -1;
    m_pSheet = new CPBrushPropertySheet(m_pTool);
    if (!m_pSheet->Create(this, WS_CHILD | WS_VISIBLE, 0)) {
        if (!m_pSheet->m_hWnd)
            delete m_pSheet;
        // Null keeps OnActivate and Refresh away from the sheet, and the -1 makes the window's
        // creation fail.
        m_pSheet = nullptr;
        return -1;
    }
    // Measured after Create, whose OnInitDialog has already narrowed the pages and added the
    // preview's room.
    RECT sheet;
    ::GetWindowRect(m_pSheet->m_hWnd, &sheet);
    // The sheet's size is the wanted client area; AdjustWindowRectEx adds caption and borders
    // around it. That moves left and top below 0, so the outer size is taken as right - left and
    // bottom - top.
    RECT frame = {0, 0, sheet.right - sheet.left, sheet.bottom - sheet.top};
    ::AdjustWindowRectEx(&frame, DWORD(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)), FALSE,
                         DWORD(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::SetWindowPos(m_pSheet->m_hWnd, nullptr, 0, 0, sheet.right - sheet.left, sheet.bottom - sheet.top, SWP_NOZORDER);
    return 0;
}

void CPropertyFrame::OnClose()
{
    // Closing only hides the window; the pane destroys it.
    if (m_pPane && m_pPane->m_hWnd)
        m_pPane->CheckDlgButton(IDC_BRUSH_MORE, BST_UNCHECKED);
    // The base class's OnClose, which would destroy the window, is not called. The pane's handle
    // therefore stays valid, and the next click on the button shows the same window.
    ShowWindow(SW_HIDE);
}

// Passes the tool down from frame to sheet to pages; the sheet then redraws its preview with that
// tool's settings.
void CPropertyFrame::Refresh(CPaintBrushTool* tool)
{
    m_pTool = tool;
    if (m_pSheet) {
        m_pSheet->m_pTool = tool;
        m_pSheet->Refresh();
    }
}
