// dravel's main frame.
#include "mainfrm.h"

#include <cstring>
#include <string>

#include "app.h"
#include "app_rules.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "ioxfer32.h"
#include "lumbro.h"
#include "command_services.h"
#include "masked_merge.h"
#include "pixel/dib_layout.h"
#include "plugin.h"
#include "qdtmb.h"
#include "select.h"
#include "startwnd.h"
#include "win/fragment.h"
#include "win/global_block.h"
#include "win/guard.h"
#include "win/temp_file.h"
#include "tool_table.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

// Builds the main MDI window with its dockable bars, owns the current drawing tool and carries out
// the commands that concern the whole window rather than one picture. The frame holds the single
// tool object and lends its pointer to the image views, so a tool change ends the old tool, clears
// the views, makes the new one and hands it round. The checked toolbar button tells which tool is
// current, and for that reason a rebuild of the bars reads it before the buttons are replaced.
// Window place, bar layout and button settings are read while the window is created and written
// when it is destroyed. Pictures from the clipboard or a scanner are turned into images here and
// given to the application, which opens the documents.
IMPLEMENT_DYNCREATE(CMainFrame, CMDIFrameWnd)

namespace {
// The tablet library tells its context's owner that a device changed (WT_INFOCHANGE).
constexpr UINT kTabletInfoChange = 0x7FF6;
}  // namespace

BEGIN_MESSAGE_MAP(CMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_INITMENU()
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
    ON_MESSAGE(kTabletInfoChange, OnTabletInfoChange)
    ON_MESSAGE(WM_TWAIN_DIB, OnTwainDib)
    ON_MESSAGE(WM_TWAIN_IMAGE, OnTwainImage)
    ON_COMMAND(ID_PASTE_AS_NEW, OnPasteAsNewImage)
    ON_UPDATE_COMMAND_UI(ID_PASTE_AS_NEW, OnUpdatePasteAsNewImage)
    ON_COMMAND(ID_VIEW_SELECTOR_BAR, OnViewSelectorBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_SELECTOR_BAR, OnUpdateViewSelectorBar)
    ON_COMMAND(ID_VIEW_BRUSHES_BAR, OnViewBrushesBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_BRUSHES_BAR, OnUpdateViewBrushesBar)
    ON_COMMAND_EX(ID_VIEW_COLOR_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_COLOR_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_ATTRIB_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_ATTRIB_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(ID_VIEW_BRUSHPARAM_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_BRUSHPARAM_BAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(IDW_MAIN_TOOLBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(IDW_MAIN_TOOLBAR, OnUpdateControlBarMenu)
    ON_COMMAND_EX(IDW_STATUS_BAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(IDW_STATUS_BAR, OnUpdateControlBarMenu)
    ON_COMMAND(ID_INTERFACE_LEVEL, OnInterfaceLevel)
    ON_COMMAND(ID_FLAT_BUTTONS, OnFlatButtons)
    ON_UPDATE_COMMAND_UI(ID_FLAT_BUTTONS, OnUpdateFlatButtons)
    ON_COMMAND_RANGE(ID_EDGE_0, ID_EDGE_20, OnEdgeDegree)
    ON_COMMAND(ID_CLOSE_ALL_WINDOWS, OnCloseAllWindows)
    ON_UPDATE_COMMAND_UI(ID_CLOSE_ALL_WINDOWS, OnUpdateCloseAllWindows)
    ON_COMMAND(ID_CONTEXT_HELP_MODE, OnContextHelpMode)
    // Last, so that the commands of this range with handlers of their own match first.
    ON_COMMAND_EX_RANGE(ID_TOOL_COMMANDS_FIRST, ID_TOOL_COMMANDS_LAST, OnToolCommand)
    ON_UPDATE_COMMAND_UI_RANGE(ID_TOOL_COMMANDS_FIRST, ID_TOOL_COMMANDS_LAST, OnUpdateToolCommand)
END_MESSAGE_MAP()

CMainFrame* TheMainFrame()
{
    // Gives null when there is no main window yet or when it is of another class, so callers have
    // to test the result before using it.
    CWnd* main = AfxGetMainWnd();
    return main && main->IsKindOf(RUNTIME_CLASS(CMainFrame)) ? static_cast<CMainFrame*>(main) : nullptr;
}

CMainFrame::CMainFrame()
{
    m_wndToolBar.m_nTitleId = IDS_TOOL_BAR;
    m_wndBrushBar.m_nTitleId = IDS_BRUSH_BAR;
}

CMainFrame::~CMainFrame()
{
    // OnDestroy normally has deleted the tool and cleared the pointer by now, and deleting null
    // does nothing. The delete matters for a frame object whose window never got as far as
    // WM_DESTROY.
    delete m_pTool;
    m_pTool = nullptr;
}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs)
{
    CZenborApp* app = TheApp();
    // The four stored numbers are left, top, width and height, not the corners of a rectangle;
    // they match what OnDestroy writes. For a window that was maximized, the position the
    // framework proposes is left alone. The values have to be set before the base call so that it
    // sees them.
    if (app && !app->m_bMaximized) {
        cs.x = app->m_rcMainWnd[0];
        cs.y = app->m_rcMainWnd[1];
        cs.cx = app->m_rcMainWnd[2];
        cs.cy = app->m_rcMainWnd[3];
    }
    return CMDIFrameWnd::PreCreateWindow(cs);
}

namespace {
// The leading separator is the stretching pane where menu and tool hints appear; the three
// lock-key panes follow it. OnCreate passes the count 4 by hand, so it has to change along with
// this list.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
const DWORD kBarStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM;
// The bars' layout sections in the settings file ("BARSTATE-Bar0", "BARSTATE-Summary"): a
// fixed name, so that the layout stays with the file when the program's folder moves.
const char* const kBarStatePrefix = "BARSTATE";

// CommandToIndex answers -1 when the bar has no such button, so asking for a button that is
// already gone does no harm.
void DeleteButton(CToolBar& bar, UINT id)
{
    int index = bar.CommandToIndex(id);
    if (index >= 0)
        bar.GetToolBarCtrl().DeleteButton(index);
}
}  // namespace

// Kinds other than the two tool-carrying bars give null, which callers take to mean that there is
// no button to look at.
CToolBar* CMainFrame::BarOf(int kind)
{
    switch (kind) {
    case kToolBarSelector: return &m_wndSelectorBar;
    case kToolBarTools: return &m_wndBrushBar;
    default: return nullptr;
    }
}

// Loading puts back the complete button set of the resource. DeleteLevelButtons and TakeEdgeImages
// therefore have to run again after each load, or buttons they had removed would reappear. The
// chain stops at the first bar that fails, and a value that is neither TRUE nor FALSE leaves the
// bars as they are.
BOOL CMainFrame::LoadBars(BOOL large)
{
    if (large != TRUE && large != FALSE)
        return TRUE;
    return m_wndToolBar.LoadToolBar(large ? IDR_TB_MAIN_LARGE : IDR_TB_MAIN_SMALL) &&
           m_wndSelectorBar.LoadToolBar(large ? IDR_TB_SELECTOR_LARGE : IDR_TB_SELECTOR_SMALL) &&
           m_wndBrushBar.LoadToolBar(large ? IDR_TB_TOOLS_LARGE : IDR_TB_TOOLS_SMALL);
}

void CMainFrame::DeleteLevelButtons()
{
    // Level 0 loses four tools and the wand, level 1 only the wand, and other levels keep
    // everything. Without an application object the level counts as 2, so nothing is removed. Both
    // bars must have been loaded before this runs.
    const int level = TheApp() ? TheApp()->m_nInterfaceLevel : 2;
    if (level == 0) {
        for (UINT id : {ID_TOOL_CLONE, ID_TOOL_CURVE, ID_TOOL_SMOOTH, ID_TOOL_SHARPEN})
            DeleteButton(m_wndBrushBar, id);
        DeleteButton(m_wndSelectorBar, ID_SELECT_WAND);
    } else if (level == 1) {
        DeleteButton(m_wndSelectorBar, ID_SELECT_WAND);
    }
}

// The selector bar's resource carries three buttons that serve only to bring in pictures for the
// edge-hiding button. Their image numbers are kept in the application and the buttons are then
// removed; the pictures themselves stay in the bar's image list. Slot 0 comes from the edge-hiding
// button, and slots 1, 2 and 3 from the buttons for 5, 10 and 20. If the three buttons are already
// gone, their slots keep the earlier numbers.
void CMainFrame::TakeEdgeImages()
{
    CZenborApp* app = TheApp();
    CToolBarCtrl& ctrl = m_wndSelectorBar.GetToolBarCtrl();
    TBBUTTON button{};
    int index = ctrl.CommandToIndex(ID_EDGE_HIDING);
    if (index >= 0 && ctrl.GetButton(index, &button) && app)
        app->m_nEdgeImages[0] = button.iBitmap;
    const UINT images[3] = {ID_EDGE_IMAGE_5, ID_EDGE_IMAGE_10, ID_EDGE_IMAGE_20};
    for (int i = 0; i < 3; ++i) {
        // The index is looked up afresh in each round because deleting a button moves the later
        // ones down by one.
        index = ctrl.CommandToIndex(images[i]);
        if (index < 0)
            continue;
        if (ctrl.GetButton(index, &button) && app)
            app->m_nEdgeImages[i + 1] = button.iBitmap;
        ctrl.DeleteButton(index);
    }
}

// Returning -1 makes the creation of the window fail, which happens as soon as one of the bars
// cannot be made. The order of the steps matters: a bar is loaded before its buttons are trimmed,
// the toolbar is docked before the selector bar is placed next to it, and the saved layout is
// applied at the very end.
int CMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    CZenborApp* app = TheApp();
    // Read before the bars exist because the flat style is handed to them as they are created.
    m_bFlatButtons = ValidFlag(int(AfxGetApp()->GetProfileInt("INTERFACE", "FLATBUTTONS", 0)));
    const BOOL large = app ? app->m_bLargeButtons : TRUE;
    const DWORD flat = m_bFlatButtons ? TBSTYLE_FLAT : 0;

    if (!m_wndToolBar.CreateEx(this, flat, kBarStyle, CRect(0, 0, 0, 0), IDW_MAIN_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(large ? IDR_TB_MAIN_LARGE : IDR_TB_MAIN_SMALL))
        return -1;
    if (!m_wndSelectorBar.CreateEx(this, flat, kBarStyle, CRect(0, 0, 0, 0), IDW_SELECTOR_BAR) ||
        !m_wndSelectorBar.LoadToolBar(large ? IDR_TB_SELECTOR_LARGE : IDR_TB_SELECTOR_SMALL))
        return -1;
    // Has to follow the loading of the selector bar and come before the bar is measured for
    // docking, since removing the three buttons makes it narrower.
    TakeEdgeImages();
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP, IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 4))
        return -1;

    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    m_wndSelectorBar.SetBarStyle(m_wndSelectorBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndSelectorBar.EnableDocking(CBRS_ALIGN_ANY);

    DockSelectorBesideToolBar();

    CSplashWnd::ShowSplashScreen(this);

    if (!m_wndColorBar.Create(this, IDD_COLOR_BAR, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT |
                                                       CBRS_TOOLTIPS | CBRS_FLYBY, IDW_COLOR_BAR))
        return -1;
    m_wndColorBar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    DockControlBar(&m_wndColorBar, AFX_IDW_DOCKBAR_RIGHT);

    if (app) {
        CWinApp* fw = AfxGetApp();
        // Colours are stored one channel at a time, and each value goes through ValidColourChannel
        // before use because the settings can hold any number. With nothing stored the paint is
        // black (0, 0, 0) and the paper white (255, 255, 255).
        auto channel = [fw](const char* key, int def) {
            return ValidColourChannel(int(fw->GetProfileInt("COLORS", key, def)));
        };
        app->m_nPaintR = channel("RPAINT", 0);
        app->m_nPaintG = channel("GPAINT", 0);
        app->m_nPaintB = channel("BPAINT", 0);
        app->m_nPaperR = channel("RPAPER", 255);
        app->m_nPaperG = channel("GPAPER", 255);
        app->m_nPaperB = channel("BPAPER", 255);
        // The swatches are dialog controls that take their colour as an RGB value in the message's
        // last parameter, so the bar must have been created by now.
        m_wndColorBar.SendDlgItemMessage(IDC_PAINT_SWATCH, WM_USER, 0,
                                         LPARAM(RGB(app->m_nPaintR, app->m_nPaintG, app->m_nPaintB)));
        m_wndColorBar.SendDlgItemMessage(IDC_PAPER_SWATCH, WM_USER, 0,
                                         LPARAM(RGB(app->m_nPaperR, app->m_nPaperG, app->m_nPaperB)));
        app->m_nBarKind = 16;
        app->m_nBarPaletteCount = -1;
        app->m_nPaintIndex = app->m_nPaperIndex = -1;
    }
    if (HWND thumb = ::GetDlgItem(m_wndColorBar.m_hWnd, IDC_COLOR_THUMB)) {
        RECT rc;
        ::GetClientRect(thumb, &rc);
        // A client rectangle starts at 0,0, so right and bottom are the thumbnail's width and
        // height, and the spectrum is made to exactly that size.
        if (WA* spectrum = CreateSpectrumImage(rc.right, rc.bottom)) {
            ::SendMessageA(thumb, QDTMB_SETIMAGE, WPARAM(spectrum), 0);
            spectrum->Release();   // the thumbnail holds its own reference
        }
    }

    if (!m_wndAttribBar.Create(this, IDD_ATTRIB_BAR, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM |
                                                         CBRS_TOOLTIPS | CBRS_FLYBY, IDW_ATTRIB_BAR))
        return -1;
    m_wndAttribBar.EnableDocking(CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    DockControlBar(&m_wndAttribBar);

    if (!m_wndBrushBar.CreateEx(this, flat, kBarStyle, CRect(0, 0, 0, 0), IDW_TOOLS_TOOLBAR) ||
        !m_wndBrushBar.LoadToolBar(large ? IDR_TB_TOOLS_LARGE : IDR_TB_TOOLS_SMALL))
        return -1;
    // Waits until this point because it trims the brush bar as well as the selector bar, and the
    // brush bar has only just been loaded.
    DeleteLevelButtons();
    m_wndBrushBar.SetBarStyle(m_wndBrushBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    m_wndBrushBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndBrushBar, AFX_IDW_DOCKBAR_LEFT);

    // Created without WS_VISIBLE, unlike the other bars, so that it does not flash up before it is
    // hidden below.
    if (!m_wndBrushParamBar.Create(this, IDD_BRUSHPARAM_BAR, WS_CHILD | CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM |
                                                                 CBRS_TOOLTIPS | CBRS_FLYBY, IDW_BRUSHPARAM_BAR))
        return -1;
    ShowControlBar(&m_wndBrushParamBar, FALSE, FALSE);

    // Comes last because the saved layout refers to bars by their ids, and a bar has to exist
    // before its place can be restored. What it finds overrides the default docking set up above.
    if (app)
        LoadBarState(kBarStatePrefix);
    return 0;
}

// WM_DESTROY reaches the frame before its child windows are destroyed, so the bars can still be
// asked for their layout and buttons here. The base class is called after everything has been
// saved.
void CMainFrame::OnDestroy()
{
    CWinApp* fw = AfxGetApp();
    WINDOWPLACEMENT wp{};
    // GetWindowPlacement requires the structure's size to be filled in beforehand.
    wp.length = sizeof wp;
    ::GetWindowPlacement(m_hWnd, &wp);
    RECT r;
    GetWindowRect(&r);
    fw->WriteProfileInt("MAINWNDPOS", "MAXIMIZED", wp.showCmd == SW_SHOWMAXIMIZED ? 1 : 0);
    fw->WriteProfileInt("MAINWNDPOS", "XPOS", r.left);
    fw->WriteProfileInt("MAINWNDPOS", "YPOS", r.top);
    // Sizes are stored rather than the far corner: a frame from 100,50 to 900,650 is written as
    // XSIZE 800 and YSIZE 600, the form PreCreateWindow takes.
    fw->WriteProfileInt("MAINWNDPOS", "XSIZE", r.right - r.left);
    fw->WriteProfileInt("MAINWNDPOS", "YSIZE", r.bottom - r.top);
    if (TheApp())
        SaveBarState(kBarStatePrefix);
    delete m_pTool;
    m_pTool = nullptr;
    CToolBarCtrl& tools = m_wndBrushBar.GetToolBarCtrl();
    // Remembers the first checked button of the brush bar and looks no further. When none is
    // checked, the setting keeps the value it had.
    for (int i = 0, n = tools.GetButtonCount(); i < n; ++i) {
        TBBUTTON b{};
        if (tools.GetButton(i, &b) && (b.fsState & TBSTATE_CHECKED)) {
            if (b.idCommand != 0)
                fw->WriteProfileInt("INTERFACE", "BRUSBUTTON", b.idCommand);
            break;
        }
    }
    fw->WriteProfileInt("INTERFACE", "FLATBUTTONS", m_bFlatButtons);
    CMDIFrameWnd::OnDestroy();
}

// Walks templates, their documents and the views of each document, skipping views of other
// classes. Each position already points at the next item when `fn` runs, so `fn` must not close
// views or documents, or the walk would continue from a position that no longer exists. Without a
// document application nothing is called.
void ForEachImageView(const std::function<void(CZenborView*)>& fn)
{
    CDocApp* app = AfxGetDocApp();
    POSITION tp = app ? app->GetFirstDocTemplatePosition() : nullptr;
    while (tp) {
        CDocTemplate* templ = app->GetNextDocTemplate(tp);
        POSITION dp = templ->GetFirstDocPosition();
        while (dp) {
            CDocument* doc = templ->GetNextDoc(dp);
            POSITION vp = doc->GetFirstViewPosition();
            while (vp) {
                CView* view = doc->GetNextView(vp);
                if (view->IsKindOf(RUNTIME_CLASS(CZenborView)))
                    fn(static_cast<CZenborView*>(view));
            }
        }
    }
}

// The views borrow the pointer while the frame keeps ownership; null takes the tool away from
// them. The focus then goes back to the active image window, since the click that chose the tool
// may have been made elsewhere.
void CMainFrame::SetToolInAllViews(CSelect* tool)
{
    ForEachImageView([tool](CZenborView* v) { v->SetTool(tool); });
    if (CMDIChildWnd* child = MDIGetActive())
        child->SetFocus();
}

// Null when no child window is open or the active view is not an image view. A non-null result is
// known to be a CZenborView, which is why callers cast it without a further check.
CView* CMainFrame::ActiveImageView()
{
    CMDIChildWnd* child = MDIGetActive();
    CView* view = child ? child->GetActiveView() : nullptr;
    return view && view->IsKindOf(RUNTIME_CLASS(CZenborView)) ? view : nullptr;
}

// Leaves the program with no tool at all. The views are cleared along with the frame's own pointer
// because they were given the same object.
void CMainFrame::DeleteTool()
{
    delete m_pTool;
    m_pTool = nullptr;
    SetToolInAllViews(nullptr);
}

void CMainFrame::DropMoveFragmentTool()
{
    // Never under a drag in progress: the tool is inside its own handler then.
    if (IsMoveFragmentDragging(m_pTool))
        return;
    // The frame does not record which tool it holds, so the checked button answers that. The
    // window handle is tested first because the call may come before the bar has been created.
    if (m_wndSelectorBar.m_hWnd && m_wndSelectorBar.GetToolBarCtrl().IsButtonChecked(ID_MOVE_FRAGMENT))
        DeleteTool();
}

void CMainFrame::SelectMoveFragmentIfSelection()
{
    CMDIChildWnd* child = MDIGetActive();
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    // Goes through the ordinary command, so a fragment tool that is already chosen is kept as it
    // is and not made again.
    if (doc && doc->IsKindOf(RUNTIME_CLASS(CZenborDoc)) && static_cast<CZenborDoc*>(doc)->m_pSelection)
        OnToolCommand(ID_MOVE_FRAGMENT);
}

// Does one step per call: with a tool in hand only the tool goes, and a pending paste is left for
// a later call.
void CMainFrame::DropToolOrCommitPaste()
{
    if (m_pTool) {
        DeleteTool();
        return;
    }
    if (CView* view = ActiveImageView())
        static_cast<CZenborView*>(view)->CommitPendingPaste();
}

void CMainFrame::FinishText()
{
    // The text being typed stays in the image as it is and typing ends; so does any other
    // gesture left open between messages (only the current tool can have one).
    CSelect::AbortOpenGesture(nullptr);
}

// FALSE means that the id is no tool at all, and the command goes on to other handlers in its
// route. TRUE ends the routing, also for a table entry that has no way to make a tool.
BOOL CMainFrame::OnToolCommand(UINT id)
{
    const ToolCommand* entry = FindToolCommand(id);
    if (!entry)
        return FALSE;
    if (!entry->make)
        return TRUE;
    // Choosing the tool that is already checked changes nothing; making it again would throw away
    // whatever it is in the middle of.
    if (CToolBar* bar = BarOf(entry->bar))
        if (bar->m_hWnd && bar->GetToolBarCtrl().IsButtonChecked(id))
            return TRUE;
    // Done while the old tool is still in place, and only for tools whose table entry asks for it,
    // so that the floating paste becomes part of the image before the new tool works on it.
    if (entry->commitPaste)
        if (CView* view = ActiveImageView())
            static_cast<CZenborView*>(view)->CommitPendingPaste();
    // The old tool is gone and the views hold null before the new one is made. Two tools thus
    // never exist side by side, and the new one can read settings that the old one wrote as it
    // ended.
    delete m_pTool;
    m_pTool = nullptr;
    SetToolInAllViews(nullptr);
    m_pTool = entry->make();
    SetToolInAllViews(m_pTool);
    return TRUE;
}

namespace {
// The first document found decides: the answer is whether it has a view. Templates without
// documents are passed over.
BOOL AnyImageWindow()
{
    CDocApp* app = AfxGetDocApp();
    if (!app)
        return FALSE;
    POSITION tp = app->GetFirstDocTemplatePosition();
    while (tp) {
        CDocTemplate* templ = app->GetNextDocTemplate(tp);
        POSITION dp = templ->GetFirstDocPosition();
        if (dp) {
            CDocument* doc = templ->GetNextDoc(dp);
            return doc->GetFirstViewPosition() != nullptr;
        }
    }
    return FALSE;
}
}  // namespace

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo)
{
    // The tool switch's range spans document commands too (Redo, Undo All): asked whether
    // anyone carries one of those out, only an image window's document can; without one the
    // range's handler must not make them look live.
    if (handlerInfo && code == CN_COMMAND && id >= ID_TOOL_COMMANDS_FIRST && id <= ID_TOOL_COMMANDS_LAST &&
        !FindToolCommand(id) && FindDocCommand(id)) {
        // The active child's answer is final here, and with no child it is FALSE, which leaves the
        // menu item grey. A command that is really being carried out comes with a null
        // `handlerInfo` and takes the normal route below.
        CMDIChildWnd* child = MDIGetActive();
        return child && child->OnCmdMsg(id, code, extra, handlerInfo);
    }
    return CMDIFrameWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

void CMainFrame::OnUpdateToolCommand(CCmdUI* ui)
{
    const ToolCommand* entry = FindToolCommand(ui->m_nID);
    if (!entry) {
        // The range also covers ids that are not tools. Passing them on lets the handler that
        // knows them set their state; otherwise this one would count as having dealt with them.
        ui->ContinueRouting();
        return;
    }
    // The fragment tool needs something to move, so besides an open image window it asks for a
    // selection in the active document.
    if (ui->m_nID == ID_MOVE_FRAGMENT) {
        CMDIChildWnd* child = MDIGetActive();
        CDocument* doc = child ? child->GetActiveDocument() : nullptr;
        BOOL has = doc && doc->IsKindOf(RUNTIME_CLASS(CZenborDoc)) && static_cast<CZenborDoc*>(doc)->m_pSelection;
        ui->Enable(AnyImageWindow() && has && entry->make);
        return;
    }
    ui->Enable(AnyImageWindow() && entry->make != nullptr);
}

void CMainFrame::OnViewSelectorBar() { ShowControlBar(&m_wndSelectorBar, !m_wndSelectorBar.IsVisible(), FALSE); }
void CMainFrame::OnUpdateViewSelectorBar(CCmdUI* ui) { ui->SetCheck(m_wndSelectorBar.IsVisible()); }
void CMainFrame::OnViewBrushesBar() { ShowControlBar(&m_wndBrushBar, !m_wndBrushBar.IsVisible(), FALSE); }
void CMainFrame::OnUpdateViewBrushesBar(CCmdUI* ui) { ui->SetCheck(m_wndBrushBar.IsVisible()); }

// Places the selector bar in the toolbar's row, directly to its right. The layout is brought up to
// date first, since before that the toolbar's window rectangle need not be its docked place. The
// target overlaps the toolbar by 2 pixels: with a toolbar ending at x 402 and top 60, a selector
// bar of 150 by 30 is docked at 400,60 to 550,90.
void CMainFrame::DockSelectorBesideToolBar()
{
    RecalcLayout();
    CRect main;
    m_wndToolBar.GetWindowRect(&main);
    CSize size = m_wndSelectorBar.CalcFixedLayout(FALSE, TRUE);
    CRect beside(main.right - 2, main.top, main.right - 2 + size.cx, main.top + size.cy);
    DockControlBar(&m_wndSelectorBar, AFX_IDW_DOCKBAR_TOP, &beside);
}

// Finds the current tool by its pressed button, brush bar first, and gives 0 when there is none. A
// checked button counts only if its table entry can make a tool and belongs to the bar being
// searched, so other buttons that stay pressed are not mistaken for tools.
UINT CMainFrame::CheckedToolCommand()
{
    for (int kind : {kToolBarTools, kToolBarSelector}) {
        CToolBar* bar = BarOf(kind);
        if (!bar || !bar->m_hWnd)
            continue;
        CToolBarCtrl& ctrl = bar->GetToolBarCtrl();
        for (int i = 0, n = ctrl.GetButtonCount(); i < n; ++i) {
            TBBUTTON b{};
            ctrl.GetButton(i, &b);
            const ToolCommand* entry = FindToolCommand(UINT(b.idCommand));
            if ((b.fsState & TBSTATE_CHECKED) && entry && entry->make && entry->bar == kind)
                return UINT(b.idCommand);
        }
    }
    return 0;
}

void CMainFrame::ReloadToolBars()
{
    CZenborApp* app = TheApp();
    if (!app)
        return;
    // The current tool survives the rebuild: its command is read from its checked button first...
    UINT toolCommand = m_pTool ? CheckedToolCommand() : 0;
    // A Selector Bar docked beside the toolbar stays beside it when the buttons change size.
    bool beside = false;
    if (m_wndToolBar.m_hWnd && m_wndSelectorBar.m_hWnd && !m_wndToolBar.IsFloating() &&
        !m_wndSelectorBar.IsFloating()) {
        CRect main, selector;
        m_wndToolBar.GetWindowRect(&main);
        m_wndSelectorBar.GetWindowRect(&selector);
        // The test mirrors DockSelectorBesideToolBar, including its 2 pixels: with the toolbar
        // ending at 402, a selector bar starting at 400 on the same top edge still counts as
        // beside it. This has to be measured before the reload changes the sizes.
        beside = selector.top == main.top && selector.left >= main.right - 2;
    }
    if (app->m_bLargeButtons == TRUE || app->m_bLargeButtons == FALSE) {
        LoadBars(app->m_bLargeButtons);
        DeleteLevelButtons();
    }
    TakeEdgeImages();
    // Applies the chosen degree to the newly loaded bar. It follows TakeEdgeImages because that
    // call renews the image numbers kept in the application.
    app->SetEdgeHidingDegree(app->m_nEdgeDegree);
    if (beside)
        DockSelectorBesideToolBar();
    RecalcLayout();
    // The old tool goes even if no checked button was found for it; in that case `toolCommand` is
    // 0 and the program is left without a tool.
    if (m_pTool)
        DeleteTool();
    // ... and the tool is made anew on the new bars (it reads back the settings its
    // predecessor wrote and puts up its pane again); a tool the new level offers no button
    // for gives way to the paint brush.
    if (toolCommand && !HasToolButton(toolCommand))
        toolCommand = ID_TOOL_BRUSH;
    if (toolCommand)
        OnToolCommand(toolCommand);
}

// FALSE for an id that is not a tool, for a tool without a bar, and for a button that the present
// interface level has removed.
BOOL CMainFrame::HasToolButton(UINT id)
{
    const ToolCommand* entry = FindToolCommand(id);
    CToolBar* bar = entry ? BarOf(entry->bar) : nullptr;
    return bar && bar->m_hWnd && bar->GetToolBarCtrl().CommandToIndex(id) >= 0;
}

void CMainFrame::OnInterfaceLevel()
{
    CZenborApp* app = TheApp();
    if (!app)
        return;
    CSelectInterfaceDlg dlg(nullptr);
    dlg.m_bShowNote = FALSE;
    dlg.m_nLevel = app->m_nInterfaceLevel;
    // The bars are rebuilt only when the level really changed, since a rebuild also ends the
    // current tool and makes it anew.
    if (dlg.DoModal() == IDOK && dlg.m_nLevel != app->m_nInterfaceLevel) {
        app->m_nInterfaceLevel = dlg.m_nLevel;
        ReloadToolBars();
    }
}

namespace {
// Asks only whether the system's common controls library carries version information; no version
// number is compared.
BOOL CommonControlsHaveVersion()
{
    char path[MAX_PATH];
    if (!::GetSystemDirectoryA(path, MAX_PATH))
        return FALSE;
    strcat(path, "\\COMCTL32.DLL");
    DWORD handle = 0;
    return ::GetFileVersionInfoSizeA(path, &handle) != 0;
}
}  // namespace

// Switches the style on the existing bars, so no reload is needed and the current tool stays. The
// new choice is written to the settings when the window is destroyed.
void CMainFrame::OnFlatButtons()
{
    m_bFlatButtons = !m_bFlatButtons;
    for (CToolBar* bar : {static_cast<CToolBar*>(&m_wndToolBar), static_cast<CToolBar*>(&m_wndSelectorBar),
                          static_cast<CToolBar*>(&m_wndBrushBar)}) {
        if (m_bFlatButtons)
            bar->GetToolBarCtrl().ModifyStyle(0, TBSTYLE_FLAT);
        else
            bar->GetToolBarCtrl().ModifyStyle(TBSTYLE_FLAT, 0);
        // A style change does not redraw the buttons by itself, and the background has to be
        // erased too because flat buttons let it show through.
        bar->Invalidate(TRUE);
    }
}

void CMainFrame::OnUpdateFlatButtons(CCmdUI* ui)
{
    if (!CommonControlsHaveVersion()) {
        ui->Enable(FALSE);
        ui->SetCheck(0);
        // Clearing the flag also means that OnDestroy will store 0.
        m_bFlatButtons = FALSE;
        return;
    }
    ui->Enable(TRUE);
    ui->SetCheck(m_bFlatButtons ? 1 : 0);
}

void CMainFrame::OnEdgeDegree(UINT id)
{
    // Indexed by the distance from ID_EDGE_0, so ID_EDGE_0 + 2 picks 10. The order matches the
    // image slots filled by TakeEdgeImages.
    static const int degrees[4] = {0, 5, 10, 20};
    if (CZenborApp* app = TheApp())
        app->SetEdgeHidingDegree(degrees[id - ID_EDGE_0]);
}

// Completes the menu bar just before it is used: the tip command is put into the Help menu, or a
// Help menu is added, and the plug-in entries are attached once. As this runs each time a menu is
// opened, every addition first checks whether it has been made already.
void CMainFrame::OnInitMenu(CMenu* menu)
{
    CMDIFrameWnd::OnInitMenu(menu);
    CZenborApp* app = TheApp();
    if (!menu || (app && app->IsEdgeHidingMenu(menu)))
        return;
    CString helpText, tipText;
    helpText.LoadString(IDS_HELP_MENU);
    tipText.LoadString(IDS_TIP_MENU);
    int helpIndex = -1;
    char text[256];
    // The Help menu is found by its text, because its position is not fixed. If several entries
    // match, the last one is taken.
    for (int i = 0, n = menu->GetMenuItemCount(); i < n; ++i)
        if (menu->GetMenuString(UINT(i), text, sizeof text, MF_BYPOSITION) > 0 && helpText == text)
            helpIndex = i;
    if (helpIndex >= 0) {
        HMENU help = ::GetSubMenu(menu->m_hMenu, helpIndex);
        text[0] = 0;
        if (help)
            ::GetMenuStringA(help, 0, text, sizeof text, MF_BYPOSITION);
        // The first entry shows whether the tip command is already there. Both insertions go to
        // position 0, so the separator goes in first and the tip command ends up above it.
        if (help && !(tipText == text)) {
            ::InsertMenuA(help, 0, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
            ::InsertMenuA(help, 0, MF_BYPOSITION | MF_STRING, ID_TIP_OF_THE_DAY, tipText.GetString());
        }
    } else {
        // Made once and kept for the life of the program. After it has been appended, the search
        // above finds it by its text, so the same menu does not get a second one.
        static HMENU s_helpPopup = nullptr;
        if (!s_helpPopup) {
            s_helpPopup = ::CreatePopupMenu();
            ::AppendMenuA(s_helpPopup, MF_STRING, ID_TIP_OF_THE_DAY, tipText.GetString());
        }
        ::AppendMenuA(menu->m_hMenu, MF_POPUP, UINT_PTR(s_helpPopup), helpText.GetString());
        // Windows does not repaint the menu bar by itself after a menu has been added to it.
        DrawMenuBar();
    }
    // Waits for the first time a menu is opened with an image document active, then attaches the
    // plug-ins to the fifth entry of the bar (position 4, counted from 0). The flag prevents the
    // entries from being added a second time.
    if (!m_bPluginMenu) {
        CMDIChildWnd* child = MDIGetActive();
        CDocument* doc = child ? child->GetActiveDocument() : nullptr;
        if (doc && doc->IsKindOf(RUNTIME_CLASS(CZenborDoc))) {
            if (HMENU effects = ::GetSubMenu(menu->m_hMenu, 4))
                PIAttachPluginMenu(effects, ID_PLUGIN_FIRST);
            m_bPluginMenu = TRUE;
        }
    }
}

// Any place pointed at brings up the about box, so the position in the parameters is not looked
// at.
LRESULT CMainFrame::OnHelpHitTest(WPARAM, LPARAM)
{
    if (CZenborApp* app = TheApp())
        app->OnAbout();
    return -1;
}

// The new device may report pressure on another scale, so the range is read again.
LRESULT CMainFrame::OnTabletInfoChange(WPARAM, LPARAM)
{
    if (CZenborApp* app = TheApp())
        app->ReadPressureRange();
    return 1;
}

LRESULT CMainFrame::OnTwainDib(WPARAM wp, LPARAM)
{
    // The library hands the block over and frees it nowhere: it is freed here once it has
    // been read.
    win::GlobalBlock block{HGLOBAL(wp)};
    if (!block)
        return 1;
    WA* image = ImageFromDIBHandle(block.get(), FALSE);
    // The image has been built by now, so the block is given back before the document is opened
    // and the picture's raw data is not held in memory twice.
    block.reset();
    if (image)
        if (CZenborApp* app = TheApp())
            app->OpenImageDocument(nullptr, image, nullptr);
    return 1;
}

LRESULT CMainFrame::OnTwainImage(WPARAM wp, LPARAM)
{
    // Here the message carries a finished image instead of a memory block, so it goes to the new
    // document without conversion.
    WA* image = reinterpret_cast<WA*>(wp);
    if (image)
        if (CZenborApp* app = TheApp())
            app->OpenImageDocument(nullptr, image, nullptr);
    return 1;
}

namespace {

// The picture put into a paper-filled copy of itself through the selection; the picture
// itself when no copy can be made or the merge refuses it. Takes the picture's reference.
WA* MergeOntoPaper(WA* picture, LPFRG fragment, const CZenborApp& app)
{
    // The holder keeps the new copy until the merge has succeeded; on the early return after a
    // refused merge it lets the copy go and the caller goes on with the original picture. On
    // success the original's reference is released and the copy's is handed out in its place.
    WAPtr copy(NewImageCopy(picture));
    if (!copy)
        return picture;
    FillImage(win::ViewOf(copy.get()), pixel::Rgb{BYTE(app.m_nPaperR), BYTE(app.m_nPaperG), BYTE(app.m_nPaperB)},
              app.m_nPaperIndex);
    CMaskedMerge merge{};
    if (!win::Guard<BOOL>(FALSE, [&] { return merge.Merge(copy.get(), picture, fragment, app.m_nEdgeDegree); }))
        return picture;
    picture->Release();
    return copy.release();
}

// Programs that offer their pictures only as PNG data (the X side of the desktop among
// them) put it under the registered format "PNG".
UINT PngFormat()
{
    // Registered once, at the first call. Windows answers 0 when registration fails, so callers
    // test for that before they ask the clipboard for the format.
    static const UINT format = ::RegisterClipboardFormatA("PNG");
    return format;
}

// A clipboard block as a file the image-file library reads (it tells the format by the
// extension); a packed bitmap gets the file header that says where its rows start.
// Whatever the block holds is written: the library says what it cannot read.
win::TempFile ClipboardBlockAsFile(HGLOBAL block, bool packedBitmap)
{
    const SIZE_T size = block ? ::GlobalSize(block) : 0;
    // A null or unreadable block yields no data, and the empty file returned then tests as false
    // in the caller.
    win::GlobalLockScope lock(block);
    if (!lock.data())
        return win::TempFile();
    if (!packedBitmap)
        return win::TempFile::Write("Clipboard.png", lock.data(), size);
    // The file header is 14 bytes long and both numbers count from the start of the file. For a
    // block of 10000 bytes whose rows start at 40, the file size is 10014 and the rows start at
    // 54. The sums are made in 64 bits so that a huge block cannot wrap round.
    const ULONGLONG fileSize = 14ull + size, rows = 14ull + PackedDibRowsOffset(lock.data(), size);
    BYTE header[14] = {'B', 'M'};
    // Writes both numbers lowest byte first, as the format demands: 10014 (0x271E) becomes 1E 27
    // 00 00 from byte 2, and 54 becomes 36 00 00 00 from byte 10. A size that does not fit in 32
    // bits is written as four FF bytes.
    for (int i = 0; i < 4; ++i) {
        header[2 + i] = BYTE(fileSize > 0xFFFFFFFFull ? 0xFF : fileSize >> (8 * i));
        header[10 + i] = BYTE(rows >> (8 * i));
    }
    return win::TempFile::Write("Clipboard.bmp", header, sizeof header, lock.data(), size);
}

}  // namespace

void CMainFrame::OnPasteAsNewImage()
{
    CZenborApp* app = TheApp();
    if (!app || !::OpenClipboard(m_hWnd))
        return;
    // Blocks obtained here belong to the clipboard and must not be freed. They can be relied on
    // only while it is open, so everything needed from them is read or written to a file before it
    // is closed.
    HGLOBAL dib = ::GetClipboardData(CF_DIB);
    WA* image = dib ? ImageFromDIBHandle(dib, FALSE) : nullptr;
    // What the packed-bitmap reader does not take (32-bit rows, plain or in bit fields, as
    // the X side of the desktop offers its pictures, or a damaged block) and PNG data are
    // read as a file: with the progress box and Esc of a file load, and the library's
    // message when they cannot be read.
    win::TempFile file;
    if (!image) {
        // PNG data is preferred to the bitmap the reader refused; the bitmap is written out only
        // when there is no PNG block.
        HGLOBAL png = PngFormat() && ::IsClipboardFormatAvailable(PngFormat()) ? ::GetClipboardData(PngFormat()) : nullptr;
        if (png)
            file = ClipboardBlockAsFile(png, false);
        else if (dib)
            file = ClipboardBlockAsFile(dib, true);
    }
    // The kept fragment shapes the picture only when this program put the marker there.
    const BOOL kept = ClipboardFragmentIsOurs();
    ::CloseClipboard();
    // The load runs after the clipboard has been closed, so other programs are not kept from it
    // while the progress box is up.
    if (!image && file) {
        char format[256] = {};
        image = app->LoadImageWithProgress(file.path().c_str(), format);
    }
    if (!image)
        return;
    // The copied selection belongs to this picture: a copy of it, moved to the picture's
    // origin, shapes the picture over the paper colour and becomes the new document's
    // selection.
    win::Fragment fragment;
    if (kept) {
        // A copy is used because the application's own fragment has to stay unchanged for later
        // pastes.
        fragment.reset(CreateFragmentIndirect(app->m_pClipFragment));
        if (fragment)
            SetFragmentOriginPoint(fragment.get(), POINT{0, 0});
    }
    if (fragment)
        image = MergeOntoPaper(image, fragment.get(), *app);
    CDocument* doc = app->OpenImageDocument(nullptr, image, nullptr);
    // Null also when no document was opened. The fragment is then still held here and is freed on
    // return.
    auto* zdoc = dynamic_cast<CZenborDoc*>(doc);
    if (!fragment || !zdoc)
        return;
    // The document owns its selection from here on.
    zdoc->SetSelection(fragment.release());
    POSITION vp = zdoc->GetFirstViewPosition();
    CView* view = vp ? zdoc->GetNextView(vp) : nullptr;
    if (view && view->IsKindOf(RUNTIME_CLASS(CZenborView))) {
        static_cast<CZenborView*>(view)->RestartOutline();
        view->Invalidate(TRUE);
        view->UpdateWindow();
    }
}

void CMainFrame::OnUpdatePasteAsNewImage(CCmdUI* ui)
{
    // Looks only at which formats are on offer, without opening the clipboard, so an enabled
    // command can still find a picture that cannot be read.
    ui->Enable(::IsClipboardFormatAvailable(CF_DIB) || (PngFormat() && ::IsClipboardFormatAvailable(PngFormat())));
}

// Works on the documents of the first template. Yes closes them all without asking about changes,
// No asks for each document in turn, and any other answer leaves everything open.
void CMainFrame::OnCloseAllWindows()
{
    CDocApp* app = AfxGetDocApp();
    POSITION tp = app ? app->GetFirstDocTemplatePosition() : nullptr;
    if (!tp)
        return;
    CDocTemplate* templ = app->GetNextDocTemplate(tp);
    CString text, caption;
    text.LoadString(IDS_CLOSE_ALL_TEXT);
    caption.LoadString(IDS_CLOSE_ALL_CAPTION);
    int answer = ::MessageBoxA(m_hWnd, text.GetString(), caption.GetString(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDYES) {
        templ->CloseAllDocuments(FALSE);
    } else if (answer == IDNO) {
        POSITION dp = templ->GetFirstDocPosition();
        // GetNextDoc moves the position on before the document is closed, so the walk does not
        // depend on an object that is gone. The first refusal stops the loop; documents closed up
        // to then stay closed and the rest stay open.
        while (dp) {
            CDocument* doc = templ->GetNextDoc(dp);
            CZenborDoc* image = DYNAMIC_DOWNCAST(CZenborDoc, doc);
            if (!(image ? image->CanCloseDocument() : doc->SaveModified()))
                break;
            doc->OnCloseDocument();
        }
    }
}

void CMainFrame::OnUpdateCloseAllWindows(CCmdUI* ui)
{
    CDocApp* app = AfxGetDocApp();
    POSITION tp = app ? app->GetFirstDocTemplatePosition() : nullptr;
    BOOL any = FALSE;
    if (tp) {
        // Looks at the first template only, as the command itself does, so the item is live
        // exactly when there is a document it would close.
        CDocTemplate* templ = app->GetNextDocTemplate(tp);
        any = templ->GetFirstDocPosition() != nullptr;
    }
    ui->Enable(any);
}

void CMainFrame::OnContextHelpMode() { OnContextHelp(); }
