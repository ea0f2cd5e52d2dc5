// The commands dravel's application object handles itself: new and open, TWAIN, the
// preferences, the batch converter and the capture program, help, the home page, About,
// Tip of the Day and the edge-hiding popup.
#include "app.h"

#include <shellapi.h>

#include "app_rules.h"
#include "bars.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "launch.h"
#include "lumbro.h"
#include "mainfrm.h"
#include "new_image_dlg.h"
#include "plugin.h"
#include "qdwa.h"
#include "quend_child_frm.h"
#include "startwnd.h"
#include "win/global_block.h"
#include "zenbor_view.h"

// Menu commands reach the application object through this map, often as pairs: one handler acts,
// and an update handler greys or checks the item from the same state. Settings live in members of
// the application, and the handlers that change a shared one then pass it on to the open image
// views or the main frame. New and Open both end in OpenImageDocument, while the companion
// programs and the home page go through StartProgramFile. The edge-hiding popup is built, shown
// and destroyed within one call.
BEGIN_MESSAGE_MAP(CZenborApp, CDocApp)
    ON_COMMAND(ID_FILE_NEW_IMAGE, OnFileNew)
    ON_COMMAND(ID_FILE_OPEN_IMAGE, OnFileOpen)
    ON_COMMAND(ID_FILE_PRINT_SETUP, OnPrintSetup)
    ON_COMMAND(ID_ACQUIRE, OnAcquire)
    ON_UPDATE_COMMAND_UI(ID_ACQUIRE, OnUpdateAcquire)
    ON_COMMAND(ID_SELECT_SOURCE, OnSelectSource)
    ON_UPDATE_COMMAND_UI(ID_SELECT_SOURCE, OnUpdateAcquire)
    ON_COMMAND(ID_TWAIN_NATIVE, OnTwainNative)
    ON_UPDATE_COMMAND_UI(ID_TWAIN_NATIVE, OnUpdateTwainNative)
    ON_COMMAND(ID_TWAIN_MEMORY, OnTwainMemory)
    ON_UPDATE_COMMAND_UI(ID_TWAIN_MEMORY, OnUpdateTwainMemory)
    ON_COMMAND(ID_BATCH_CONVERTER, OnBatchConverter)
    ON_UPDATE_COMMAND_UI(ID_BATCH_CONVERTER, OnUpdateBatchConverter)
    ON_COMMAND(ID_SMALL_ICONS, OnSmallIcons)
    ON_UPDATE_COMMAND_UI(ID_SMALL_ICONS, OnUpdateSmallIcons)
    ON_COMMAND(ID_PLUGIN_FOLDERS, OnPluginFolders)
    ON_UPDATE_COMMAND_UI(ID_PLUGIN_FOLDERS, OnUpdatePluginFolders)
    ON_COMMAND(ID_RULER_UNITS, OnRulerUnits)
    ON_UPDATE_COMMAND_UI(ID_RULER_UNITS, OnUpdateRulerUnits)
    ON_COMMAND(ID_RULERS, OnRulers)
    ON_UPDATE_COMMAND_UI(ID_RULERS, OnUpdateRulers)
    ON_COMMAND(ID_MINIMIZE_ON_START, OnMinimizeOnStart)
    ON_UPDATE_COMMAND_UI(ID_MINIMIZE_ON_START, OnUpdateMinimizeOnStart)
    ON_COMMAND(ID_CAPTURE_SCREEN, OnCaptureScreen)
    ON_UPDATE_COMMAND_UI(ID_CAPTURE_SCREEN, OnUpdateCaptureScreen)
    ON_COMMAND(ID_HELP_TOPICS, OnHelpTopics)
    ON_COMMAND(ID_ABOUT, OnAbout)
    ON_COMMAND(ID_HOME_PAGE, OnHomePage)
    ON_COMMAND(ID_TIP_OF_THE_DAY, OnTipOfTheDay)
    ON_COMMAND(ID_EDGE_HIDING, OnEdgeHidingMenu)
END_MESSAGE_MAP()

namespace {
// Asks only for the file's attributes, so the program is not started. The update handlers ask
// again whenever their item is refreshed, so a program added or removed meanwhile is noticed.
BOOL ProgramExists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace


void CZenborApp::OnFileNew()
{
    CNewImageDlg dlg(nullptr);
    dlg.m_nWidth = m_nNewWidth;
    dlg.m_nHeight = m_nNewHeight;
    dlg.m_nResolution = m_nNewResolution;
    dlg.m_nKind = m_nNewKind;
    // At interface level 0 the && stops before DoModal: no dialog appears and the image is made
    // from the remembered values as they stand. At other levels Cancel returns here, before a
    // remembered value has changed.
    if (m_nInterfaceLevel != 0 && dlg.DoModal() != IDOK)
        return;
    m_nNewWidth = dlg.m_nWidth;
    m_nNewHeight = dlg.m_nHeight;
    m_nNewResolution = dlg.m_nResolution;
    m_nNewKind = dlg.m_nKind;
    // The new image takes the current paper colour as its fill.
    m_rgbNewFill[0] = BYTE(m_nPaperR);
    m_rgbNewFill[1] = BYTE(m_nPaperG);
    m_rgbNewFill[2] = BYTE(m_nPaperB);
    WA* image = NewImageWithPalette(m_nNewKind, m_nNewWidth, m_nNewHeight, nullptr);
    if (!image) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    {
        CWaitCursor wait;
        const DWORD dpi = DWORD(m_nNewResolution) & 0xFFFF;
        // Both halves of the value carry the same resolution: 300 is 0x012C, which gives
        // 0x012C012C. The mask above keeps a larger number from spilling into the upper half.
        image->m_dwDPI = dpi | (dpi << 16);
        // Every pixel the fill colour (the other kinds than truecolor take its red as their
        // index or grey level, as a pixel written through an accessor does).
        FillImage(win::ViewOf(image), pixel::Rgb{m_rgbNewFill[0], m_rgbNewFill[1], m_rgbNewFill[2]}, m_rgbNewFill[0]);
    }
    OpenImageDocument(nullptr, image, nullptr);
    if (CMainFrame* frame = TheMainFrame())
        frame->DropMoveFragmentTool();
}

void CZenborApp::OnFileOpen()
{
    char path[256] = {};
    char format[256] = {};
    if (!ChooseImageFileToOpen(FwHwnd(m_pMainWnd), path, format))
        return;
    // Asked before loading, so a file found open is neither decoded again nor given a second
    // document.
    if (CheckAlreadyOpen(path))
        return;
    WA* image = LoadImageWithProgress(path, format);
    if (image)
        OpenImageDocument(path, image, format);
}

void CZenborApp::OnPrintSetup()
{
    OnFilePrintSetup();
}

void CZenborApp::OnAcquire() { AcquireTWAIN(FwHwnd(m_pMainWnd), m_bTwainNative, 0); }
void CZenborApp::OnUpdateAcquire(CCmdUI* ui) { ui->Enable(!IsTWAINMenuGray()); }
void CZenborApp::OnSelectSource() { SelectTWAINSource(); }
// This command and the next set the two states of one flag, so their menu items behave as a radio
// pair; OnAcquire passes the flag on.
void CZenborApp::OnTwainNative() { m_bTwainNative = TRUE; }
void CZenborApp::OnTwainMemory() { m_bTwainNative = FALSE; }

void CZenborApp::OnUpdateTwainNative(CCmdUI* ui)
{
    BOOL enabled = !IsTWAINMenuGray();
    ui->Enable(enabled);
    // The check needs an enabled item, so with TWAIN greyed neither transfer mode shows one.
    ui->SetCheck(enabled && m_bTwainNative ? 1 : 0);
}

void CZenborApp::OnUpdateTwainMemory(CCmdUI* ui)
{
    BOOL enabled = !IsTWAINMenuGray();
    ui->Enable(enabled);
    ui->SetCheck(enabled && !m_bTwainNative ? 1 : 0);
}

void CZenborApp::OnBatchConverter() { StartProgramFile(ProgramFile("QUILLET.EXE"), ""); }
void CZenborApp::OnUpdateBatchConverter(CCmdUI* ui) { ui->Enable(ProgramExists(ProgramFile("QUILLET.EXE"))); }

void CZenborApp::OnCaptureScreen()
{
    if (m_bMinimizeOnCapture && m_pMainWnd)
        m_pMainWnd->SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    StartProgramFile(ProgramFile("OLVEX.EXE"), "");
}

void CZenborApp::OnUpdateCaptureScreen(CCmdUI* ui) { ui->Enable(ProgramExists(ProgramFile("OLVEX.EXE"))); }
// The flag flipped here is the one OnCaptureScreen reads before it starts OLVEX.EXE.
void CZenborApp::OnMinimizeOnStart() { m_bMinimizeOnCapture = !m_bMinimizeOnCapture; }

void CZenborApp::OnUpdateMinimizeOnStart(CCmdUI* ui)
{
    BOOL exists = ProgramExists(ProgramFile("OLVEX.EXE"));
    ui->Enable(exists);
    ui->SetCheck(exists && m_bMinimizeOnCapture ? 1 : 0);
}

void CZenborApp::OnSmallIcons()
{
    // The setting is stored as large buttons but the command is named for small ones, hence the
    // inverted check in OnUpdateSmallIcons. It is flipped before the toolbars are reloaded.
    m_bLargeButtons = !m_bLargeButtons;
    if (CMainFrame* frame = TheMainFrame())
        frame->ReloadToolBars();
}

void CZenborApp::OnUpdateSmallIcons(CCmdUI* ui) { ui->SetCheck(m_bLargeButtons ? 0 : 1); }

void CZenborApp::OnPluginFolders()
{
    if (m_pMainWnd)
        PIOpenPluginDialog(m_pMainWnd->m_hWnd);
}

void CZenborApp::OnUpdatePluginFolders(CCmdUI* ui) { ui->Enable(m_bPluginsReady); }

void CZenborApp::OnRulerUnits()
{
    CRulerUnitsDlg dlg(m_pMainWnd);
    dlg.m_nUnit = m_nRulerUnit;
    if (dlg.DoModal() != IDOK)
        return;
    m_nRulerUnit = dlg.m_nUnit;
    // The application keeps the unit and each open image view is told of it; after Cancel neither
    // happens.
    ForEachImageView([this](CZenborView* v) { v->SetRulerUnit(m_nRulerUnit); });
}

void CZenborApp::OnRulers()
{
    m_bShowRulers = !m_bShowRulers;
    ForEachImageView([this](CZenborView* v) { v->SetRulers(m_bShowRulers); });
}

void CZenborApp::OnUpdateRulers(CCmdUI* ui) { ui->SetCheck(m_bShowRulers ? 1 : 0); }

void CZenborApp::OnHelpTopics() { WinHelp(0, HELP_FINDER); }

void CZenborApp::OnAbout()
{
    CSplashWnd::EnableSplashScreen(TRUE);
    CSplashWnd::ShowSplashScreen(m_pMainWnd);
}

void CZenborApp::OnHomePage()
{
    std::string page = ProgramFile("quend.htm");
    char browser[MAX_PATH] = {};
    // FindExecutable reports failure by a small number, for instance 31 when no program is
    // associated with the page; the message is then shown and nothing is started.
    if (reinterpret_cast<INT_PTR>(::FindExecutableA(page.c_str(), nullptr, browser)) < 32) {
        CString text;
        text.LoadString(IDS_NO_BROWSER);
        AfxMessageBox(text.GetString(), MB_ICONSTOP);
        return;
    }
    // The page is quoted because a program folder with spaces would otherwise reach the browser as
    // several arguments. StartProgramFile quotes the browser's own path.
    StartProgramFile(browser, "\"" + page + "\"");
}

void CZenborApp::OnTipOfTheDay()
{
    CTipDlg dlg(nullptr);
    dlg.DoModal();
}

void CZenborApp::OnEdgeHidingMenu()
{
    m_pEdgeMenu = new CMyMenu;
    if (!m_pEdgeMenu->CreatePopupMenu()) {
        delete m_pEdgeMenu;
        m_pEdgeMenu = nullptr;
        return;
    }
    // The menu keeps only pointers to these bitmaps, so they must live until it has been deleted
    // at the end of the function.
    CBitmap normal[4], selected[4];
    BOOL all = TRUE;
    for (int i = 0; i < 4; ++i) {
        normal[i].LoadBitmap(UINT(IDB_EDGE_FIRST + i));
        // The selected pictures follow the four normal ones: entry 2 uses IDB_EDGE_FIRST + 2 and
        // IDB_EDGE_FIRST + 6.
        selected[i].LoadBitmap(UINT(IDB_EDGE_FIRST + 4 + i));
        m_pEdgeMenu->AppendItem(MF_OWNERDRAW, UINT(ID_EDGE_0 + i), 0);
        // The call stands before && so that it still runs for the later entries after one has
        // failed. A single failure keeps the menu from being shown.
        all = m_pEdgeMenu->SetItemBitmaps(UINT(ID_EDGE_0 + i), MF_BYCOMMAND, &normal[i], &selected[i]) && all;
    }
    if (all) {
        // A degree of 5, 10 or 20 marks entry 1, 2 or 3, and other values mark entry 0. With 10
        // the check goes to ID_EDGE_0 + 2.
        const int slot = m_nEdgeDegree == 5 ? 1 : m_nEdgeDegree == 10 ? 2 : m_nEdgeDegree == 20 ? 3 : 0;
        m_pEdgeMenu->CheckMenuItem(UINT(ID_EDGE_0 + slot), MF_BYCOMMAND | MF_CHECKED);
        POINT p;
        ::GetCursorPos(&p);
        // Returns once the menu has closed. The choice goes to the main window as a command
        // message, so nothing is read back here and the menu can be deleted next.
        m_pEdgeMenu->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, p.x, p.y, m_pMainWnd);
    }
    delete m_pEdgeMenu;
    m_pEdgeMenu = nullptr;
}
