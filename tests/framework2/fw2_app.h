// The document/view test program: an MDI application with sketch documents shown in
// scroll views, a toolbar, a status bar and a dialog bar; handlers log the command route.
#pragma once

#include "docview.h"
#include "fw2_res.h"

#include <string>
#include <vector>

// Who handled each routed command, in order.
extern std::vector<std::string> g_route;

class CSketchDoc : public CDocument {
    DECLARE_DYNCREATE(CSketchDoc)
public:
    void Serialize(CArchive& ar) override;
    BOOL OnNewDocument() override;
    CString m_strText = "sketch";
    CSize m_size{2000, 2000};
    BOOL m_bPen = FALSE;

    void OnRouteView() { g_route.push_back("doc"); }
    void OnRouteDoc() { g_route.push_back("doc"); }
    void OnUpdatePen(CCmdUI* ui) { ui->Enable(TRUE); ui->SetCheck(m_bPen); }
    void OnPen() { m_bPen = !m_bPen; }
    DECLARE_MESSAGE_MAP()
};

class CSketchView : public CScrollView {
    DECLARE_DYNCREATE(CSketchView)
public:
    CSketchDoc* GetDoc() const { return static_cast<CSketchDoc*>(GetDocument()); }
    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    void OnRouteView() { g_route.push_back("view"); }
    int initialUpdates = 0;
    DECLARE_MESSAGE_MAP()
};

class CSketchChild : public CMDIChildWnd {
    DECLARE_DYNCREATE(CSketchChild)
public:
    void OnRoute() { g_route.push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};

// Bars that answer the help hit test with their own topics.
class CHitToolBar : public CToolBar {
public:
    LRESULT OnHelpHit(WPARAM, LPARAM) { return 26; }
    DECLARE_MESSAGE_MAP()
};

class CHitStatusBar : public CStatusBar {
public:
    LRESULT OnHelpHit(WPARAM, LPARAM) { return 32; }
    DECLARE_MESSAGE_MAP()
};

class CTestMainFrame : public CMDIFrameWnd {
    DECLARE_DYNAMIC(CTestMainFrame)
public:
    explicit CTestMainFrame(const char* barPrefix = nullptr) : prefix_(barPrefix ? barPrefix : "") {}
    CHitToolBar m_wndToolBar;
    CToolBar m_wndSelectorBar;   // docked into the main toolbar's row, right of it
    CHitStatusBar m_wndStatusBar;
    CDialogBar m_wndColorBar;

    int OnCreate(LPCREATESTRUCT cs);
    void OnRoute() { g_route.push_back("main"); }
    LRESULT OnHelpHit(WPARAM, LPARAM)
    {
        g_route.push_back("about");
        return -1;
    }

private:
    std::string prefix_;
    DECLARE_MESSAGE_MAP()
};

class CTestDocApp : public CDocApp {
public:
    CTestDocApp() : CDocApp("Sketch Suite") {}
    void OnRoute() { g_route.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};

// The application, set up on first use with its template, settings file and main frame.
CTestDocApp& App();
CTestMainFrame* MainFrame();
CMultiDocTemplate* Template();
// Settings file of the test run.
std::string IniPath();
// Closes every document without asking.
void CloseAll();
