// Control bars, property sheets and context help as a user meets them: button states
// from update handlers in idle time, docking, floating and the saved layout, pages
// switched by their tabs, and the help cursor's hit test; plus a screenshot.
#include <gtest/gtest.h>

#include "fw2_fixture.h"
#include "qdtest.h"

#include <string>
#include <vector>

using namespace qdtest;

namespace {

void Idle()
{
    App().OnIdle(0);
    PumpUntilIdle();
}

using Bars = Fw2Test;

TEST_F(Bars, ToolbarAndDialogBarFollowUpdateHandlersInIdleTime)
{
    CTestMainFrame* main = MainFrame();
    CToolBarCtrl& tb = main->m_wndToolBar.GetToolBarCtrl();
    ASSERT_EQ(tb.GetButtonCount(), 5);
    EXPECT_EQ(main->m_wndToolBar.GetItemID(2), UINT(ID_SEPARATOR));
    EXPECT_EQ(main->m_wndToolBar.CommandToIndex(ID_TOOL_CHECK), 3);

    // The images come from the bitmap, its light grey left transparent; loading the
    // toolbar again replaces buttons and images rather than adding to them.
    for (int load = 0; load < 2; ++load) {
        if (load) {
            ASSERT_TRUE(main->m_wndToolBar.LoadToolBar(IDR_SKETCHTYPE));
        }
        ASSERT_EQ(tb.GetButtonCount(), 5);
        CRect first;
        main->m_wndToolBar.GetItemRect(0, &first);
        Pixels px = CaptureClient(main->m_wndToolBar.m_hWnd);
        ASSERT_FALSE(px.empty());
        EXPECT_EQ(px.at(first.CenterPoint().x, first.CenterPoint().y), 0x0000FFu);
        CRect second;
        main->m_wndToolBar.GetItemRect(1, &second);
        EXPECT_EQ(px.at(second.CenterPoint().x, second.CenterPoint().y), 0x00A000u);
    }

    // No document: the pen has no handler and goes grey; New stays enabled (the app's).
    Idle();
    EXPECT_FALSE(tb.IsButtonEnabled(ID_TOOL_CHECK));
    EXPECT_FALSE(tb.IsButtonEnabled(ID_TOOL_ORPHAN));
    EXPECT_TRUE(tb.IsButtonEnabled(ID_FILE_NEW));
    CWnd* barPen = main->m_wndColorBar.GetDlgItem(ID_TOOL_CHECK);
    CWnd* barOrphan = main->m_wndColorBar.GetDlgItem(IDC_BAR_BUTTON);
    EXPECT_FALSE(barPen->IsWindowEnabled());
    EXPECT_FALSE(barOrphan->IsWindowEnabled());

    // With a document its handler enables the pen and checks it while the pen is on.
    SendCommand(main->m_hWnd, ID_FILE_NEW);
    Idle();
    EXPECT_TRUE(tb.IsButtonEnabled(ID_TOOL_CHECK));
    EXPECT_FALSE(tb.IsButtonChecked(ID_TOOL_CHECK));
    EXPECT_TRUE(barPen->IsWindowEnabled());
    EXPECT_FALSE(barOrphan->IsWindowEnabled());
    // A click on the toolbar button is the command: it reaches the document.
    CRect r;
    main->m_wndToolBar.GetItemRect(3, &r);
    MouseDown(main->m_wndToolBar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    MouseUp(main->m_wndToolBar.m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    PumpUntilIdle();
    EXPECT_TRUE(static_cast<CSketchDoc*>(main->GetActiveDocument())->m_bPen);
    Idle();
    EXPECT_TRUE(tb.IsButtonChecked(ID_TOOL_CHECK));
    // The dialog bar's button sends the same command through the frame.
    PressButton(main->m_wndColorBar.m_hWnd, ID_TOOL_CHECK);
    PumpUntilIdle();
    Idle();
    EXPECT_FALSE(tb.IsButtonChecked(ID_TOOL_CHECK));

    // Tooltips and fly-by prompts come from the command's string.
    NMTTDISPINFOA tip{};
    tip.hdr.hwndFrom = HWND(main->m_wndToolBar.SendMessage(TB_GETTOOLTIPS));
    tip.hdr.idFrom = ID_TOOL_CHECK;
    tip.hdr.code = TTN_GETDISPINFOA;
    main->SendMessage(WM_NOTIFY, 0, LPARAM(&tip));
    ASSERT_NE(tip.lpszText, nullptr);
    EXPECT_STREQ(tip.lpszText, "Pen");
    NMTBHOTITEM hot{};
    hot.hdr.hwndFrom = main->m_wndToolBar.m_hWnd;
    hot.hdr.idFrom = AFX_IDW_TOOLBAR;
    hot.hdr.code = TBN_HOTITEMCHANGE;
    hot.idNew = ID_TOOL_CHECK;
    main->SendMessage(WM_NOTIFY, AFX_IDW_TOOLBAR, LPARAM(&hot));
    EXPECT_EQ(std::string(main->m_wndStatusBar.GetPaneText(0)), "Toggles the pen");

    // The status bar's indicators follow the lock keys.
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE caps = keys[VK_CAPITAL];
    for (BYTE on : {BYTE(1), BYTE(0)}) {
        keys[VK_CAPITAL] = on;
        SetKeyboardState(keys);
        Idle();
        EXPECT_EQ(std::string(main->m_wndStatusBar.GetPaneText(1)), on ? "CAP" : "");
    }
    keys[VK_CAPITAL] = caps;
    SetKeyboardState(keys);
}

TEST_F(Bars, ToolbarDocksFloatsAndIsRestoredFromSavedState)
{
    CTestMainFrame* main = MainFrame();
    CHitToolBar& bar = main->m_wndToolBar;
    ASSERT_EQ(bar.m_nDockSide, UINT(AFX_IDW_DOCKBAR_TOP));
    CRect barRect, client;
    bar.GetWindowRect(&barRect);
    main->ScreenToClient(&barRect);
    EXPECT_EQ(barRect.top, 0);
    EXPECT_EQ(barRect.left, 0);
    EXPECT_EQ(main->GetFreeRect().top, barRect.bottom);
    // The second toolbar shares the first one's row, right after it.
    CRect selector;
    main->m_wndSelectorBar.GetWindowRect(&selector);
    main->ScreenToClient(&selector);
    EXPECT_EQ(main->m_wndSelectorBar.m_nRow, bar.m_nRow);
    EXPECT_EQ(selector.top, barRect.top);
    EXPECT_EQ(selector.left, barRect.right);
    EXPECT_EQ(main->m_wndSelectorBar.GetToolBarCtrl().GetButtonCount(), 3);
    // The dialog bar docked on the right keeps its template's size.
    CRect colorRect;
    main->m_wndColorBar.GetWindowRect(&colorRect);
    main->ScreenToClient(&colorRect);
    EXPECT_EQ(colorRect.Size(), main->m_wndColorBar.m_sizeDefault);
    EXPECT_LT(colorRect.Height(), 100);
    EXPECT_EQ(main->GetFreeRect().right, colorRect.left);

    // A double click on the bar's background floats it in a mini frame titled like the bar.
    CRect sep;
    bar.GetItemRect(2, &sep);
    bar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(sep.CenterPoint().x, sep.CenterPoint().y));
    PumpUntilIdle();
    ASSERT_TRUE(bar.IsFloating());
    HWND mini = bar.m_pFloatFrame->m_hWnd;
    EXPECT_TRUE(IsWindowVisible(mini));
    EXPECT_EQ(GetParent(bar.m_hWnd), mini);
    char title[64] = {};
    GetWindowTextA(mini, title, sizeof title);
    EXPECT_STREQ(title, "Main Bar");
    // The second toolbar keeps the row, now at the place it was docked at (2 pixels into
    // where the first one ended), which the first one no longer pushes it from.
    CRect stays;
    main->m_wndSelectorBar.GetWindowRect(&stays);
    main->ScreenToClient(&stays);
    EXPECT_EQ(stays.top, selector.top);
    EXPECT_EQ(stays.left, barRect.right - 2);
    // Floating bars are still updated in idle time.
    Idle();
    EXPECT_FALSE(bar.GetToolBarCtrl().IsButtonEnabled(ID_TOOL_CHECK));

    // The dialog bar floats the same way, titled with its template's caption.
    CRect colorBar;
    main->m_wndColorBar.GetClientRect(&colorBar);
    main->m_wndColorBar.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(colorBar.right - 2, colorBar.bottom - 2));
    PumpUntilIdle();
    ASSERT_TRUE(main->m_wndColorBar.IsFloating());
    GetWindowTextA(main->m_wndColorBar.m_pFloatFrame->m_hWnd, title, sizeof title);
    EXPECT_STREQ(title, "Colour Bar");
    main->m_wndColorBar.m_pDockContext->ToggleDocking();
    EXPECT_EQ(main->m_wndColorBar.m_nDockSide, UINT(AFX_IDW_DOCKBAR_RIGHT));

    // Dragged over the frame's left edge it docks there (mouse messages queued for the drag).
    main->GetClientRect(&client);
    CPoint target(client.left + 4, client.top + 200);
    main->ClientToScreen(&target);
    CPoint grab;
    bar.GetItemRect(2, &sep);
    grab = sep.CenterPoint();
    CPoint inBar = target;
    ::ScreenToClient(bar.m_hWnd, &inBar);
    PostMessageA(bar.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(inBar.x, inBar.y));
    PostMessageA(bar.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(inBar.x, inBar.y));
    CPoint start = grab;
    bar.ClientToScreen(&start);
    bar.m_pDockContext->StartDrag(start);
    PumpUntilIdle();
    EXPECT_FALSE(bar.IsFloating());
    EXPECT_FALSE(IsWindow(mini));
    EXPECT_EQ(bar.m_nDockSide, UINT(AFX_IDW_DOCKBAR_LEFT));
    bar.GetWindowRect(&barRect);
    main->ScreenToClient(&barRect);
    EXPECT_EQ(barRect.left, 0);
    EXPECT_GT(barRect.Height(), barRect.Width());   // its buttons stand in a column now
    EXPECT_EQ(main->GetFreeRect().left, barRect.right);

    // Floated again at a chosen place, the layout is saved; a frame started later with the
    // same settings shows the bar floating there, and the colour bar hidden as it was.
    main->FloatControlBar(&bar, CPoint(500, 300));
    main->ShowControlBar(&main->m_wndColorBar, FALSE, FALSE);
    PumpUntilIdle();
    CRect floatRect;
    bar.m_pFloatFrame->GetWindowRect(&floatRect);
    main->SaveBarState("Fw2Bars");
    char buf[32] = {};
    GetPrivateProfileStringA("Fw2Bars-Summary", "Bars", "", buf, sizeof buf, IniPath().c_str());
    EXPECT_STREQ(buf, "4");

    auto* next = new CTestMainFrame("Fw2Bars");
    ASSERT_TRUE(next->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
    PumpUntilIdle();
    EXPECT_TRUE(next->m_wndToolBar.IsFloating());
    ASSERT_NE(next->m_wndToolBar.m_pFloatFrame, nullptr);
    CRect restored;
    next->m_wndToolBar.m_pFloatFrame->GetWindowRect(&restored);
    EXPECT_EQ(restored.TopLeft(), floatRect.TopLeft());
    EXPECT_FALSE(next->m_wndColorBar.IsVisible());
    EXPECT_TRUE(next->m_wndStatusBar.IsVisible());
    next->DestroyWindow();
    PumpUntilIdle();

    // Back to the start for the other tests: docked on top, colour bar shown (the View
    // command toggles it and its menu item is checked by the frame).
    main->DockControlBar(&bar, AFX_IDW_DOCKBAR_TOP);
    SendCommand(main->m_hWnd, ID_VIEW_COLORBAR);
    EXPECT_TRUE(main->m_wndColorBar.IsVisible());
    PumpUntilIdle();
}

// Two pages in a sheet that is a child of a mini frame.
class CPageOne : public CPropertyPage {
public:
    CPageOne() : CPropertyPage(IDD_PAGE_ONE) {}
    int activations = 0;
    BOOL OnSetActive() override
    {
        ++activations;
        return CPropertyPage::OnSetActive();
    }
};

TEST_F(Bars, PropertySheetInAMiniFrameSwitchesPagesByItsTabs)
{
    auto* frame = new CMiniFrameWnd;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, "Brush parameters", WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                CRect(100, 100, 400, 300), MainFrame()));
    CPageOne one;
    CPropertyPage two(IDD_PAGE_TWO);
    CPropertySheet sheet("Brush parameters");
    sheet.AddPage(&one);
    sheet.AddPage(&two);
    ASSERT_TRUE(sheet.Create(frame, WS_CHILD | WS_VISIBLE));
    frame->ShowWindow(SW_SHOWNA);
    PumpUntilIdle();
    CTabCtrl* tab = sheet.GetTabControl();
    ASSERT_EQ(tab->GetItemCount(), 2);
    char text[32] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    tab->GetItem(1, &item);
    EXPECT_STREQ(text, "Angles");
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(one.IsWindowVisible());
    EXPECT_FALSE(two.IsWindowVisible());
    EXPECT_EQ(GetParent(one.m_hWnd), sheet.m_hWnd);
    EXPECT_TRUE(one.GetStyle() & WS_CHILD);

    // A click on the second tab.
    CRect r;
    tab->GetItemRect(1, &r);
    MouseDown(tab->m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    MouseUp(tab->m_hWnd, r.CenterPoint().x, r.CenterPoint().y);
    PumpUntilIdle();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.GetActivePage(), &two);
    EXPECT_FALSE(one.IsWindowVisible());
    EXPECT_TRUE(two.IsWindowVisible());
    EXPECT_EQ(tab->GetCurSel(), 1);
    // And back through the sheet's own call.
    EXPECT_TRUE(sheet.SetActivePage(&one));
    EXPECT_TRUE(one.IsWindowVisible());
    EXPECT_FALSE(two.IsWindowVisible());
    EXPECT_EQ(one.activations, 2);
    // The pages fit inside the tab control's display area.
    CRect page, area;
    one.GetWindowRect(&page);
    tab->GetWindowRect(&area);
    tab->AdjustRect(FALSE, &area);
    EXPECT_TRUE(area.PtInRect(page.TopLeft()));

    sheet.DestroyWindow();
    frame->DestroyWindow();
    PumpUntilIdle();
}

// Help requests go through the seam the framework offers.
std::vector<std::pair<UINT, ULONG_PTR>> g_help;
BOOL RecordHelp(HWND, LPCSTR, UINT cmd, ULONG_PTR data)
{
    g_help.push_back({cmd, data});
    return TRUE;
}

TEST_F(Bars, ContextHelpModeAsksTheWindowUnderTheHelpCursor)
{
    CTestMainFrame* main = MainFrame();
    FwWinHelpFn old = AfxSetWinHelpHandler(RecordHelp);
    struct Case {
        HWND wnd;
        std::vector<std::pair<UINT, ULONG_PTR>> help;
        std::vector<std::string> route;
    };
    CRect sb;
    main->m_wndStatusBar.GetClientRect(&sb);
    const Case cases[] = {
        {main->m_wndStatusBar.m_hWnd, {{HELP_CONTEXT, 32}}, {}},
        {main->m_wndToolBar.m_hWnd, {{HELP_CONTEXT, 26}}, {}},
        // The MDI client answers nothing: its frame shows About and answers -1.
        {main->m_hWndMDIClient, {}, {"about"}},
    };
    for (const Case& c : cases) {
        g_help.clear();
        g_route.clear();
        PostMessageA(c.wnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 5));
        SendCommand(main->m_hWnd, ID_CONTEXT_HELP);
        PumpUntilIdle();
        EXPECT_EQ(g_help, c.help);
        EXPECT_EQ(g_route, c.route);
        EXPECT_FALSE(main->m_bHelpMode);
        EXPECT_EQ(GetCapture(), nullptr);
    }
    // Esc leaves the mode without help.
    g_help.clear();
    PostMessageA(main->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
    SendCommand(main->m_hWnd, ID_CONTEXT_HELP);
    EXPECT_TRUE(g_help.empty());
    AfxSetWinHelpHandler(old);
}

TEST_F(Bars, ScreenshotOfTheMainWindow)
{
    CTestMainFrame* main = MainFrame();
    SendCommand(main->m_hWnd, ID_FILE_NEW);
    SendCommand(main->m_hWnd, ID_FILE_NEW);
    PumpUntilIdle();
    SendCommand(main->m_hWnd, ID_WINDOW_CASCADE);
    Idle();
    Pixels px = CaptureClient(main->m_hWnd);
    ASSERT_FALSE(px.empty());
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string out = std::string(temp) + "framework2-main.bmp";
    if (const char* dir = getenv("QD_SHOT_DIR"))
        out = std::string(dir) + "\\framework2-main.bmp";
    EXPECT_TRUE(SaveBmp(px, out));
    // The view paints its cells: the top-left cell of the active view is (0, 0, 128).
    CView* view = main->MDIGetActive()->GetActiveView();
    Pixels vp = CaptureClient(view->m_hWnd);
    EXPECT_EQ(vp.at(3, 3), 128u);
}

}  // namespace
