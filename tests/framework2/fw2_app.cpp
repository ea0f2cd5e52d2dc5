// The document/view test program's classes and its one application object.
#include "fw2_app.h"

#include "qdtest.h"

#include <cstdlib>
#include <cstring>

// Builds the small MDI program that the tests drive, and does so lazily: the first call to App()
// sets up the application object, its document template and a visible main frame, and later calls
// return the same object. MainFrame() and Template() go through App() first, so a test may start
// with any of the three. The routing commands are mapped in nested sets, ID_ROUTE_VIEW at all five
// levels from view to application and ID_ROUTE_APP at the application alone, so the handler that
// answers shows where routing stopped.
std::vector<std::string> g_route;

IMPLEMENT_DYNCREATE(CSketchDoc, CDocument)

BEGIN_MESSAGE_MAP(CSketchDoc, CDocument)
    ON_COMMAND(ID_ROUTE_VIEW, OnRouteView)
    ON_COMMAND(ID_ROUTE_DOC, OnRouteDoc)
    ON_COMMAND(ID_TOOL_CHECK, OnPen)
    ON_UPDATE_COMMAND_UI(ID_TOOL_CHECK, OnUpdatePen)
END_MESSAGE_MAP()

void CSketchDoc::Serialize(CArchive& ar)
{
    // The text is the whole file content; m_size is not stored.
    if (ar.IsStoring())
        ar << m_strText;
    else
        ar >> m_strText;
}

BOOL CSketchDoc::OnNewDocument()
{
    if (!CDocument::OnNewDocument())
        return FALSE;
    // Set after the base call, which empties the document and clears its modified flag, so a new
    // document closes without a save question.
    m_strText = "new";
    return TRUE;
}

IMPLEMENT_DYNCREATE(CSketchView, CScrollView)

BEGIN_MESSAGE_MAP(CSketchView, CScrollView)
    ON_COMMAND(ID_ROUTE_VIEW, OnRouteView)
END_MESSAGE_MAP()

void CSketchView::OnInitialUpdate()
{
    ++initialUpdates;
    // Only the total is given, so a page defaults to a tenth of it and a line to a tenth of that:
    // 2000 gives 200 and 20.
    SetScrollSizes(MM_TEXT, GetDoc()->m_size);
    CScrollView::OnInitialUpdate();
}

void CSketchView::OnDraw(CDC* dc)
{
    // 100-pixel cells whose colour tells their place: red = column x 12, green = row x 12.
    CRect clip;
    // The clip box is in document coordinates because the view has already shifted the origin by
    // the scroll position.
    dc->GetClipBox(&clip);
    CSize total = GetDoc()->m_size;
    // Rounding down starts at the cell containing the clip edge: a top of 250 starts at 200.
    // Colours stay distinct up to 22 cells a side, since 21 x 12 is 252 and the next would
    // overflow a byte.
    for (int y = std::max(0L, clip.top / 100 * 100); y < std::min(clip.bottom, total.cy); y += 100)
        for (int x = std::max(0L, clip.left / 100 * 100); x < std::min(clip.right, total.cx); x += 100)
            dc->FillSolidRect(x, y, 100, 100, RGB((x / 100) * 12, (y / 100) * 12, 128));
}

IMPLEMENT_DYNCREATE(CSketchChild, CMDIChildWnd)

BEGIN_MESSAGE_MAP(CSketchChild, CMDIChildWnd)
    ON_COMMAND(ID_ROUTE_VIEW, OnRoute)
    ON_COMMAND(ID_ROUTE_DOC, OnRoute)
    ON_COMMAND(ID_ROUTE_FRAME, OnRoute)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CHitToolBar, CToolBar)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHit)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CHitStatusBar, CStatusBar)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHit)
END_MESSAGE_MAP()

IMPLEMENT_DYNAMIC(CTestMainFrame, CMDIFrameWnd)

BEGIN_MESSAGE_MAP(CTestMainFrame, CMDIFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_ROUTE_VIEW, OnRoute)
    ON_COMMAND(ID_ROUTE_DOC, OnRoute)
    ON_COMMAND(ID_ROUTE_FRAME, OnRoute)
    ON_COMMAND(ID_ROUTE_MAIN, OnRoute)
    ON_COMMAND_EX(ID_VIEW_COLORBAR, OnBarCheck)
    ON_UPDATE_COMMAND_UI(ID_VIEW_COLORBAR, OnUpdateControlBarMenu)
    ON_MESSAGE(WM_HELPHITTEST, OnHelpHit)
END_MESSAGE_MAP()

int CTestMainFrame::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 makes the window creation fail, and App() then aborts.
    if (CMDIFrameWnd::OnCreate(cs) == -1)
        return -1;
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL};
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(IDR_SKETCHTYPE) || !m_wndStatusBar.Create(this) ||
        !m_wndStatusBar.SetIndicators(indicators, 4) ||
        !m_wndColorBar.Create(this, IDD_COLORBAR, WS_VISIBLE | CBRS_RIGHT, ID_VIEW_COLORBAR))
        return -1;
    if (!m_wndSelectorBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP, CRect(), ID_SELECTOR_BAR) ||
        !m_wndSelectorBar.LoadToolBar(IDR_SKETCHTYPE))
        return -1;
    // The higher index goes first, because deleting button 3 would shift button 4 down.
    m_wndSelectorBar.GetToolBarCtrl().DeleteButton(4);
    m_wndSelectorBar.GetToolBarCtrl().DeleteButton(3);
    m_wndSelectorBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndToolBar.SetWindowText("Main Bar");
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    m_wndColorBar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT);
    // The frame needs its dock bars before any DockControlBar call below.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    // The second toolbar joins the first one's row, starting 2 pixels left of its end.
    RecalcLayout();
    CRect main;
    m_wndToolBar.GetWindowRect(&main);
    CSize size = m_wndSelectorBar.CalcFixedLayout(FALSE, TRUE);
    // Screen coordinates: with the first bar ending at 300 and a width of 80, this spans 298 to
    // 378.
    CRect beside(main.right - 2, main.top, main.right - 2 + size.cx, main.top + size.cy);
    DockControlBar(&m_wndSelectorBar, AFX_IDW_DOCKBAR_TOP, &beside);
    DockControlBar(&m_wndColorBar, AFX_IDW_DOCKBAR_RIGHT);
    // Runs last, since saved state is applied to bars that already exist; an empty prefix keeps
    // the layout above.
    if (!prefix_.empty())
        LoadBarState(prefix_.c_str());
    return 0;
}

BEGIN_MESSAGE_MAP(CTestDocApp, CDocApp)
    ON_COMMAND(ID_ROUTE_VIEW, OnRoute)
    ON_COMMAND(ID_ROUTE_DOC, OnRoute)
    ON_COMMAND(ID_ROUTE_FRAME, OnRoute)
    ON_COMMAND(ID_ROUTE_MAIN, OnRoute)
    ON_COMMAND(ID_ROUTE_APP, OnRoute)
END_MESSAGE_MAP()

static CTestDocApp theApp;
static CMultiDocTemplate* g_template = nullptr;
static CTestMainFrame* g_main = nullptr;
static std::string g_ini;

// Does not call App(), so the path is empty until the program has been built.
std::string IniPath() { return g_ini; }

CTestDocApp& App()
{
    if (!g_main) {
        theApp.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
        char temp[MAX_PATH] = {};
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps simultaneous runs apart, and the delete below removes a leftover
        // from an earlier process with the same id.
        g_ini = std::string(temp) + "fw2test-" + std::to_string(GetCurrentProcessId()) + ".ini";
        DeleteFileA(g_ini.c_str());
        // The name is a heap string owned by the application object, so it is replaced by another
        // heap copy. This must precede LoadStdProfileSettings, which reads the recent files
        // through it.
        free(const_cast<char*>(theApp.m_pszProfileName));
        theApp.m_pszProfileName = _strdup(g_ini.c_str());
        g_template = new CMultiDocTemplate(IDR_SKETCHTYPE, RUNTIME_CLASS(CSketchDoc), RUNTIME_CLASS(CSketchChild),
                                           RUNTIME_CLASS(CSketchView));
        theApp.AddDocTemplate(g_template);
        theApp.LoadStdProfileSettings(4);
        // Assigned before LoadFrame, so a call to App() during window creation returns instead of
        // starting the setup again.
        g_main = new CTestMainFrame;
        if (!g_main->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE))
            abort();
        theApp.m_pMainWnd = g_main;
        g_main->SetWindowPos(nullptr, 0, 0, 900, 700, SWP_NOZORDER);
        g_main->ShowWindow(SW_SHOW);
        g_main->UpdateWindow();
        qdtest::PumpUntilIdle();
    }
    return theApp;
}

CTestMainFrame* MainFrame()
{
    App();
    return g_main;
}

CMultiDocTemplate* Template()
{
    App();
    return g_template;
}

void CloseAll()
{
    // Closes documents without the save question, discarding unsaved changes; pumping then lets
    // captions and menus settle.
    App().CloseAllDocuments(FALSE);
    qdtest::PumpUntilIdle();
}
