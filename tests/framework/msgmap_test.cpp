// Message maps: every kind of entry dispatches the real window message to its handler,
// commands route through the map chain, controls get their notifications reflected,
// exceptions stop at the window procedure.
#include <gtest/gtest.h>

#include "fwtest_app.h"
#include "qdtest.h"

#include <string>
#include <vector>

using namespace qdtest;

namespace {

// Handlers of a probe window each add one text line to a shared log, and the tests send messages
// straight to the window and compare the log or the message result. CBaseProbe owns the log and a
// small command map; CProbe derives from it and maps the rest, so a command can fall through to
// the base. ProbeWindow creates the window and empties the log before a test begins. Tests that
// send several messages clear the log in between, because an old line would satisfy the next
// check. Smaller classes further down cover reflection, owner drawing and object lifetime, mostly
// with counters or flags instead of the log.
constexpr UINT kAppMsg = WM_APP + 7;

class CBaseProbe : public CWnd {
public:
    std::vector<std::string> log;
    void Note(const std::string& s) { log.push_back(s); }
    // TRUE ends the routing of the command here; FALSE would pass it on as not handled.
    BOOL OnBaseEx(UINT id) { Note("base-ex " + std::to_string(id)); return TRUE; }
    void OnBaseOnly() { Note("base-only"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseProbe, CWnd)
    ON_COMMAND_EX(201, OnBaseEx)
    ON_COMMAND(202, OnBaseOnly)
END_MESSAGE_MAP()

class CProbe : public CBaseProbe {
public:
    // Read by OnUpdate300, which is consulted both when a menu is updated and before a menu
    // command runs, so FALSE greys item 300 and also keeps OnCmd300 from being called.
    BOOL m_bEnable300 = TRUE;
    // Good for a null check only: the structure belongs to the WM_CREATE call and must not be read
    // once that has returned.
    LPCREATESTRUCT createSeen = nullptr;
    // Copy of m_hWnd taken inside WM_CREATE, before CreateEx returns. Equality with the later
    // handle shows the object was attached in time for its own creation message.
    HWND hwndAtCreate = nullptr;
    bool throwOnCommand = false;

    int OnCreate(LPCREATESTRUCT cs)
    {
        createSeen = cs;
        hwndAtCreate = m_hWnd;
        Note("create " + std::string(cs->lpszName ? cs->lpszName : ""));
        return CWnd::OnCreate(cs);
    }
    void OnDestroy() { Note("destroy"); CWnd::OnDestroy(); }
    void OnSize(UINT type, int cx, int cy) { Note("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy)); }
    // A timer set with SetTimer repeats until it is killed, so the handler stops it on the first
    // tick.
    void OnTimer(UINT_PTR id) { Note("timer " + std::to_string(id)); KillTimer(id); }
    void OnLButtonDown(UINT flags, CPoint p) { Note("ldown " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void OnMouseMove(UINT, CPoint p) { Note("move " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void OnRButtonUp(UINT, CPoint p) { Note("rup " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void OnKeyDown(UINT ch, UINT rep, UINT flags) { Note("key " + std::to_string(ch) + " " + std::to_string(rep) + " " + std::to_string(flags)); }
    void OnChar(UINT ch, UINT, UINT) { Note(std::string("char ") + char(ch)); }
    // The first number is 1 when the handle in wParam was resolved to this very object rather than
    // to a temporary wrapper.
    void OnContextMenu(CWnd* w, CPoint p) { Note("context " + std::to_string(w == this) + " " + std::to_string(p.x) + "," + std::to_string(p.y)); }
    BOOL OnHelpInfo(HELPINFO* hi) { Note("help " + std::to_string(hi->iCtrlId)); return TRUE; }
    void OnEnable(BOOL on) { Note("enable " + std::to_string(on)); }
    // The brush travels back as the message result. Grey differs from the black brush of
    // CSelfButton, so a test can tell which handler answered.
    LRESULT OnEditColour(WPARAM, LPARAM) { Note("edit colour"); return LRESULT(GetStockObject(GRAY_BRUSH)); }
    LRESULT OnAppMsg(WPARAM wp, LPARAM lp) { Note("app " + std::to_string(wp) + " " + std::to_string(lp)); return 77; }
    // The line is logged before the throw, so the log shows the handler was entered even when the
    // exception cuts it short.
    void OnCmd100() { Note("cmd 100"); if (throwOnCommand) AfxThrowFileException(CFileException::fileNotFound, -1, "C:\\missing.bmp"); }
    BOOL OnCmdEx201(UINT id) { Note("ex " + std::to_string(id)); return FALSE; }   // declines: base map runs
    void OnRange(UINT id) { Note("range " + std::to_string(id)); }
    void OnCmd300() { Note("cmd 300"); }
    // The check mark is set regardless of the enable flag, so a disabled item 300 ends up both
    // greyed and checked.
    void OnUpdate300(CCmdUI* ui) { ui->Enable(m_bEnable300); ui->SetCheck(1); }
    // Of the ids 310 to 319 this enables 311 alone; a menu command for 312 is therefore dropped
    // before OnRange.
    void OnUpdateRange(CCmdUI* ui) { ui->Enable(ui->m_nID == 311); }
    void OnButton() { Note("clicked"); }
    void OnEditChange() { Note("edit change"); }
    void OnComboSel() { Note("combo sel"); }
    // The value stored in result becomes the return value of the WM_NOTIFY message, which the
    // sender sees as 5.
    void OnNotifyClick(NMHDR* hdr, LRESULT* result) { Note("notify " + std::to_string(hdr->idFrom)); *result = 5; }
    BOOL OnEraseBkgnd(CDC* dc) { Note("erase " + std::to_string(dc != nullptr)); return TRUE; }
    void OnClose() { Note("close"); }   // not destroyed: the default is not called
    void OnActivate(UINT state, CWnd*, BOOL minimized) { Note("activate " + std::to_string(state) + " " + std::to_string(minimized)); }
    int OnMouseActivate(CWnd*, UINT hit, UINT msg) { Note("mouseactivate " + std::to_string(hit) + " " + std::to_string(msg)); return MA_NOACTIVATE; }
    void OnSetFocus(CWnd*) { Note("setfocus"); }
    void OnKillFocus(CWnd*) { Note("killfocus"); }
    BOOL OnSetCursor(CWnd*, UINT hit, UINT msg) { Note("setcursor " + std::to_string(hit) + " " + std::to_string(msg)); return TRUE; }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar) { Note("hscroll " + std::to_string(code) + " " + std::to_string(pos) + " " + std::to_string(bar != nullptr)); }
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) { Note("vscroll " + std::to_string(code) + " " + std::to_string(pos) + " " + std::to_string(bar != nullptr)); }
    // The base handler is not called, so SC_MINIMIZE is logged without the window being minimised.
    void OnSysCommand(UINT id, LPARAM) { Note("syscommand " + std::to_string(id)); }
    HCURSOR OnQueryDragIcon() { Note("dragicon"); return LoadCursorA(nullptr, IDC_CROSS); }
    void OnInitMenu(CMenu* m) { Note("initmenu " + std::to_string(m != nullptr)); }
    void OnInitMenuPopup(CMenu* m, UINT index, BOOL sys) { Note("initpopup " + std::to_string(m != nullptr) + " " + std::to_string(index) + " " + std::to_string(sys)); }
    void OnControlRange(UINT id) { Note("control range " + std::to_string(id)); }
    void OnNotifyRange(UINT id, NMHDR*, LRESULT*) { Note("notify range " + std::to_string(id)); }
    HBRUSH OnCtlColor(CDC* dc, CWnd* ctl, UINT kind)
    {
        Note("ctlcolor " + std::to_string(kind) + " " + std::to_string(dc != nullptr) + " " + std::to_string(ctl != nullptr));
        // Passing on to the base gives the control its chance to supply a brush through its
        // reflected handler; returning a brush directly here would hide the control's answer.
        return CWnd::OnCtlColor(dc, ctl, kind);
    }
    DECLARE_MESSAGE_MAP()
};

// Ranges include both ends and keep clear of the single ids, so each test id has one clear target
// in this map. Id 201 is mapped here and in the base map on purpose. WM_CTLCOLOREDIT has its own
// ON_MESSAGE entry beside the general ON_WM_CTLCOLOR, and a test depends on the specific one being
// chosen.
BEGIN_MESSAGE_MAP(CProbe, CBaseProbe)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_RBUTTONUP()
    ON_WM_KEYDOWN()
    ON_WM_CHAR()
    ON_WM_CONTEXTMENU()
    ON_WM_HELPINFO()
    ON_WM_ENABLE()
    ON_WM_CTLCOLOR()
    ON_MESSAGE(kAppMsg, OnAppMsg)
    ON_MESSAGE(WM_CTLCOLOREDIT, OnEditColour)
    ON_COMMAND(100, OnCmd100)
    ON_COMMAND_EX(201, OnCmdEx201)
    ON_COMMAND_RANGE(310, 319, OnRange)
    ON_COMMAND(300, OnCmd300)
    ON_UPDATE_COMMAND_UI(300, OnUpdate300)
    ON_UPDATE_COMMAND_UI_RANGE(310, 319, OnUpdateRange)
    ON_BN_CLICKED(400, OnButton)
    ON_EN_CHANGE(401, OnEditChange)
    ON_CBN_SELCHANGE(402, OnComboSel)
    ON_NOTIFY(NM_CLICK, 403, OnNotifyClick)
    ON_WM_ERASEBKGND()
    ON_WM_CLOSE()
    ON_WM_ACTIVATE()
    ON_WM_MOUSEACTIVATE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_SETCURSOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SYSCOMMAND()
    ON_WM_QUERYDRAGICON()
    ON_WM_INITMENU()
    ON_WM_INITMENUPOPUP()
    ON_CONTROL_RANGE(EN_SETFOCUS, 450, 459, OnControlRange)
    ON_NOTIFY_RANGE(NM_DBLCLK, 460, 469, OnNotifyRange)
END_MESSAGE_MAP()

struct ProbeWindow {
    CProbe wnd;
    ProbeWindow()
    {
        TestApp();
        wnd.CreateEx(0, nullptr, "Probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr);
        // Creating a visible window already logs lines such as create and size. Dropping them lets
        // tests compare the whole log with an exact list.
        wnd.log.clear();
    }
};

// Matches a complete line at any position, since one message can cause others that log as well.
// Where order or extra calls matter, tests compare the whole vector instead.
bool Has(const std::vector<std::string>& log, const std::string& s)
{
    for (const auto& l : log)
        if (l == s)
            return true;
    return false;
}

}  // namespace

TEST(MessageMap, CreationHookLetsTheObjectSeeWmCreate)
{
    TestApp();
    CProbe wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Made", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr));
    EXPECT_NE(wnd.createSeen, nullptr);
    EXPECT_EQ(wnd.hwndAtCreate, wnd.m_hWnd);
    EXPECT_TRUE(Has(wnd.log, "create Made"));
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    // Saved because m_hWnd is null after DestroyWindow, while the last check still needs the old
    // handle to show that the permanent map has forgotten it.
    HWND h = wnd.m_hWnd;
    wnd.DestroyWindow();
    EXPECT_TRUE(Has(wnd.log, "destroy"));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(MessageMap, WindowMessagesReachTheirHandlersWithDecodedArguments)
{
    ProbeWindow p;
    HWND h = p.wnd.m_hWnd;
    struct Case {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
        const char* expect;
    };
    // The expected text follows from the packing: MK_LBUTTON (1) plus MK_SHIFT (4) gives flags 5;
    // WORD(-3) is 0xFFFD and must be sign-extended to come back as -3; for the key, the low word 2
    // is the repeat count and the high word 0x1E is 30, the flags.
    const Case cases[] = {
        {WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 80), "size 0 120x80"},
        {WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(5, 7), "ldown 5 5,7"},
        {WM_MOUSEMOVE, 0, MAKELPARAM(WORD(-3), WORD(-4)), "move -3,-4"},
        {WM_RBUTTONUP, 0, MAKELPARAM(9, 11), "rup 9,11"},
        {WM_KEYDOWN, 'A', MAKELPARAM(2, 0x1E), "key 65 2 30"},
        {WM_CHAR, 'z', 1, "char z"},
        {WM_CONTEXTMENU, WPARAM(h), MAKELPARAM(40, 50), "context 1 40,50"},
        {WM_ENABLE, TRUE, 0, "enable 1"},
    };
    for (const Case& c : cases) {
        p.wnd.log.clear();
        SendMessageA(h, c.msg, c.wp, c.lp);
        EXPECT_TRUE(Has(p.wnd.log, c.expect)) << c.expect;
    }
    // The erase and menu messages need real handles for the handlers to receive non-null objects;
    // both are given back after the loop.
    HDC dc = GetDC(h);
    HMENU popup = CreatePopupMenu();
    // WA_CLICKACTIVE is 2 and the high word 1 means minimised, hence "activate 2 1". The scroll
    // case has no control in lParam, so its last number is 0. Id 452 lies within the control range
    // 450 to 459.
    const Case more[] = {
        {WM_ERASEBKGND, WPARAM(dc), 0, "erase 1"},
        {WM_CLOSE, 0, 0, "close"},
        {WM_ACTIVATE, MAKEWPARAM(WA_CLICKACTIVE, 1), 0, "activate 2 1"},
        {WM_MOUSEACTIVATE, WPARAM(h), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN), "mouseactivate 1 513"},
        {WM_SETFOCUS, 0, 0, "setfocus"},
        {WM_KILLFOCUS, 0, 0, "killfocus"},
        {WM_SETCURSOR, WPARAM(h), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE), "setcursor 1 512"},
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 17), 0, "vscroll 5 17 0"},
        {WM_SYSCOMMAND, SC_MINIMIZE, 0, "syscommand 61472"},
        {WM_QUERYDRAGICON, 0, 0, "dragicon"},
        {WM_INITMENU, WPARAM(popup), 0, "initmenu 1"},
        {WM_INITMENUPOPUP, WPARAM(popup), MAKELPARAM(3, 0), "initpopup 1 3 0"},
        {WM_COMMAND, MAKEWPARAM(452, EN_SETFOCUS), LPARAM(h), "control range 452"},
    };
    for (const Case& c : more) {
        p.wnd.log.clear();
        SendMessageA(h, c.msg, c.wp, c.lp);
        EXPECT_TRUE(Has(p.wnd.log, c.expect)) << c.expect;
    }
    // The table compares log lines, so handlers whose return value matters are sent their message
    // again here.
    EXPECT_EQ(SendMessageA(h, WM_MOUSEACTIVATE, WPARAM(h), MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)), MA_NOACTIVATE);
    EXPECT_EQ(HCURSOR(SendMessageA(h, WM_QUERYDRAGICON, 0, 0)), LoadCursorA(nullptr, IDC_CROSS));
    EXPECT_TRUE(IsWindow(h));   // the close handler kept it
    DestroyMenu(popup);
    ReleaseDC(h, dc);

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(SBS_HORZ | WS_VISIBLE, CRect(0, 0, 100, 16), &p.wnd, 470));
    p.wnd.log.clear();
    // With a scroll bar's handle in lParam the handler gets a non-null bar, the counterpart of the
    // WM_VSCROLL case above. SB_LINERIGHT is 1 and the position is 0.
    SendMessageA(h, WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), LPARAM(bar.m_hWnd));
    EXPECT_TRUE(Has(p.wnd.log, "hscroll 1 0 1"));
    NMHDR dbl{h, 463, UINT(NM_DBLCLK)};
    p.wnd.log.clear();
    SendMessageA(h, WM_NOTIFY, 463, LPARAM(&dbl));
    EXPECT_TRUE(Has(p.wnd.log, "notify range 463"));

    HELPINFO hi{sizeof hi, HELPINFO_WINDOW, 42, nullptr, 0, {0, 0}};
    p.wnd.log.clear();
    EXPECT_EQ(SendMessageA(h, WM_HELP, 0, LPARAM(&hi)), TRUE);
    EXPECT_TRUE(Has(p.wnd.log, "help 42"));
    EXPECT_EQ(SendMessageA(h, kAppMsg, 3, 4), 77);
    EXPECT_TRUE(Has(p.wnd.log, "app 3 4"));

    p.wnd.SetTimer(9, 10);
    // WM_TIMER arrives through the message queue, so unlike the sent messages it needs pumping.
    // The wait ends as soon as the line appears, and the check after it reports a timeout.
    PumpUntil([&] { return Has(p.wnd.log, "timer 9"); }, 2000);
    EXPECT_TRUE(Has(p.wnd.log, "timer 9"));
}

TEST(MessageMap, CommandsRouteThroughTheMapChain)
{
    ProbeWindow p;
    HWND h = p.wnd.m_hWnd;
    SendCommand(h, 100);
    SendCommand(h, 201);   // derived _EX declines, base _EX takes it
    SendCommand(h, 202);   // only in the base map
    SendCommand(h, 311);   // range, enabled by its update handler
    SendCommand(h, 312);   // range, disabled: a menu command does not run
    // Comparing the whole log also proves what did not run: 201 leaves two lines, derived before
    // base, and 312 leaves none.
    EXPECT_EQ(p.wnd.log, (std::vector<std::string>{"cmd 100", "ex 201", "base-ex 201", "base-only", "range 311"}));

    p.wnd.log.clear();
    p.wnd.m_bEnable300 = FALSE;
    SendCommand(h, 300);
    EXPECT_TRUE(p.wnd.log.empty());
    p.wnd.m_bEnable300 = TRUE;
    SendCommand(h, 300);
    EXPECT_EQ(p.wnd.log, (std::vector<std::string>{"cmd 300"}));
}

TEST(MessageMap, UpdateHandlersEnableAndCheckMenuItems)
{
    ProbeWindow p;
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 300, "Three hundred");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 312, "Range disabled");
    menu.AppendMenu(MF_STRING, 999, "Nobody handles");
    menu.AppendMenu(MF_STRING, 100, "Plain handler");
    p.wnd.m_bEnable300 = FALSE;
    // TRUE asks for items without a handler to be disabled: 999 goes grey, while 100 stays enabled
    // because a command handler exists, even without an update handler.
    AfxUpdateMenuCmdUI(&menu, &p.wnd, TRUE);
    EXPECT_EQ(menu.GetMenuState(300, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), UINT(MF_GRAYED | MF_CHECKED));
    EXPECT_TRUE(menu.GetMenuState(312, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_TRUE(menu.GetMenuState(999, MF_BYCOMMAND) & MF_GRAYED);
    EXPECT_FALSE(menu.GetMenuState(100, MF_BYCOMMAND) & MF_GRAYED);
    p.wnd.m_bEnable300 = TRUE;
    // A second pass over the same menu shows that the grey state is taken away again, not just
    // set.
    AfxUpdateMenuCmdUI(&menu, &p.wnd, TRUE);
    EXPECT_FALSE(menu.GetMenuState(300, MF_BYCOMMAND) & MF_GRAYED);
}

TEST(MessageMap, ControlNotificationsReachTheParentsMap)
{
    ProbeWindow p;
    CButton button;
    CEdit edit;
    CComboBox combo;
    ASSERT_TRUE(button.Create("Go", WS_VISIBLE | BS_PUSHBUTTON, CRect(5, 5, 60, 25), &p.wnd, 400));
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(5, 30, 100, 50), &p.wnd, 401));
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(5, 55, 100, 150), &p.wnd, 402));
    combo.AddString("a");
    combo.AddString("b");
    p.wnd.log.clear();
    // The button and the edit control send their own notifications here. A combo box sends no
    // CBN_SELCHANGE for a selection made by code, so that one is sent by hand.
    SendMessageA(button.m_hWnd, BM_CLICK, 0, 0);
    edit.SetWindowText("typed");
    SendMessageA(p.wnd.m_hWnd, WM_COMMAND, MAKEWPARAM(402, CBN_SELCHANGE), LPARAM(combo.m_hWnd));
    EXPECT_TRUE(Has(p.wnd.log, "clicked"));
    EXPECT_TRUE(Has(p.wnd.log, "edit change"));
    EXPECT_TRUE(Has(p.wnd.log, "combo sel"));

    // No control has id 403; the edit merely lends its handle, and the entry is found by id and
    // notification code.
    NMHDR hdr{edit.m_hWnd, 403, UINT(NM_CLICK)};
    EXPECT_EQ(SendMessageA(p.wnd.m_hWnd, WM_NOTIFY, 403, LPARAM(&hdr)), 5);
    EXPECT_TRUE(Has(p.wnd.log, "notify 403"));
}

namespace {
// A control that handles its own notifications and paints its owner-drawn face.
class CSelfButton : public CButton {
public:
    int clicks = 0;
    int draws = 0;
    COLORREF face = RGB(0, 128, 255);
    // A plain reflected handler counts as having handled the notification, so the parent's entry
    // for the same id, 400, does not run.
    void OnReflectedClick() { ++clicks; }
    HBRUSH CtlColor(CDC*, UINT) { return HBRUSH(GetStockObject(BLACK_BRUSH)); }
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem, face);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CSelfButton, CButton)
    ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()
}  // namespace

TEST(MessageMap, OwnerDrawAndNotificationsAreReflectedToTheControl)
{
    ProbeWindow p;
    CSelfButton button;
    ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 70, 40), &p.wnd, 400));
    p.wnd.log.clear();
    SendMessageA(button.m_hWnd, BM_CLICK, 0, 0);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_FALSE(Has(p.wnd.log, "clicked"));   // the control took it

    button.Invalidate();
    // Forces the paint now instead of waiting for the queue. The parent receives WM_DRAWITEM and
    // the framework hands it back to DrawItem of the button.
    button.UpdateWindow();
    // A lower bound, since creation and the click may have caused draws of their own.
    EXPECT_GE(button.draws, 1);
    Pixels px = CaptureClient(button.m_hWnd);
    ASSERT_FALSE(px.empty());
    // Pixels hold red in the highest of the three bytes, so RGB(0, 128, 255) reads as 0x0080FF,
    // the reverse of the COLORREF byte order.
    EXPECT_EQ(px.at(px.width / 2, px.height / 2), 0x0080FFu);

    HDC dc = GetDC(button.m_hWnd);
    LRESULT brush = SendMessageA(p.wnd.m_hWnd, WM_CTLCOLORBTN, WPARAM(dc), LPARAM(button.m_hWnd));
    ReleaseDC(button.m_hWnd, dc);
    EXPECT_EQ(HBRUSH(brush), HBRUSH(GetStockObject(BLACK_BRUSH)));
    EXPECT_TRUE(Has(p.wnd.log, "ctlcolor 3 1 1"));   // the parent's handler ran first (CTLCOLOR_BTN)
    // One colour message mapped on its own goes to its own handler, not the shared one.
    p.wnd.log.clear();
    dc = GetDC(button.m_hWnd);
    brush = SendMessageA(p.wnd.m_hWnd, WM_CTLCOLOREDIT, WPARAM(dc), LPARAM(button.m_hWnd));
    ReleaseDC(button.m_hWnd, dc);
    EXPECT_EQ(HBRUSH(brush), HBRUSH(GetStockObject(GRAY_BRUSH)));
    EXPECT_EQ(p.wnd.log, (std::vector<std::string>{"edit colour"}));
}

namespace {
class COwnerMenu : public CMenu {
public:
    int draws = 0;
    int measures = 0;
    void DrawItem(LPDRAWITEMSTRUCT) override { ++draws; }
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override { ++measures; mis->itemWidth = 80; mis->itemHeight = 20; }
};
}  // namespace

TEST(MessageMap, OwnerDrawnMenuItemsReachTheirMenuObject)
{
    ProbeWindow p;
    COwnerMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    // For an owner-drawn item the last argument is item data, not text; the 1 is never used as a
    // pointer.
    menu.AppendMenu(MF_OWNERDRAW, 500, reinterpret_cast<LPCSTR>(1));
    // This structure has no field for the menu handle, so the menu object must be found from the
    // item's id or data. WM_DRAWITEM below differs: its hwndItem carries the menu handle.
    MEASUREITEMSTRUCT mis{ODT_MENU, 0, 500, 0, 0, 1};
    SendMessageA(p.wnd.m_hWnd, WM_MEASUREITEM, 0, LPARAM(&mis));
    EXPECT_EQ(menu.measures, 1);
    EXPECT_EQ(mis.itemWidth, 80u);
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_MENU;
    dis.itemID = 500;
    dis.hwndItem = reinterpret_cast<HWND>(menu.m_hMenu);
    SendMessageA(p.wnd.m_hWnd, WM_DRAWITEM, 0, LPARAM(&dis));
    EXPECT_EQ(menu.draws, 1);
    EXPECT_EQ(CMenu::FromHandlePermanent(menu.m_hMenu), &menu);
}

TEST(MessageMap, ExceptionInAHandlerIsReportedAndStopsAtTheWindowProcedure)
{
    ProbeWindow p;
    p.wnd.throwOnCommand = true;
    // Must be ready before the command is sent: the error box is modal, and SendCommand could not
    // return until something answers it.
    ModalAnswerer answers;
    answers.Answer(IDOK);
    SendCommand(p.wnd.m_hWnd, 100);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.TextOf(0), "The file C:\\missing.bmp cannot be found.");
    EXPECT_EQ(answers.shown()[0].caption, "Framework Tests");
    EXPECT_TRUE(IsWindow(p.wnd.m_hWnd));
}

namespace {
// Must be created with new, because PostNcDestroy deletes it. The flag it points to has to outlive
// the object, as the destructor writes to it.
class CSelfDeleting : public CWnd {
public:
    explicit CSelfDeleting(bool* deleted) : deleted_(deleted) {}
    ~CSelfDeleting() override { *deleted_ = true; }
    void PostNcDestroy() override { delete this; }
private:
    bool* deleted_;
};
}  // namespace

TEST(MessageMap, SelfDeletingWindowGoesWithItsWindow)
{
    TestApp();
    bool deleted = false;
    auto* w = new CSelfDeleting(&deleted);
    ASSERT_TRUE(w->CreateEx(0, nullptr, "Temp", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND h = w->m_hWnd;
    // Destroying by handle runs PostNcDestroy, after which w dangles; the checks below use just
    // the flag and the saved handle.
    DestroyWindow(h);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
}

TEST(MessageMap, FromHandleGivesTheSameTemporaryObjectUntilIdle)
{
    TestApp();
    TestWindow plain;
    CWnd* a = CWnd::FromHandle(plain.hwnd());
    CWnd* b = CWnd::FromHandle(plain.hwnd());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m_hWnd, plain.hwnd());
    EXPECT_EQ(CWnd::FromHandlePermanent(plain.hwnd()), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // Frees the temporary wrapper, so a and b must not be used from here on.
    AfxDeleteTempMaps();
    CWnd sub;
    ASSERT_TRUE(sub.SubclassWindow(plain.hwnd()));
    EXPECT_EQ(CWnd::FromHandle(plain.hwnd()), &sub);
    // Gives the window back while both objects live. Locals go in reverse order, so sub would
    // otherwise be destroyed while still attached to a window that plain owns.
    EXPECT_EQ(sub.UnsubclassWindow(), plain.hwnd());
}

namespace {
class CRefusing : public CWnd {
public:
    bool postNcDestroyRan = false;
    // Returning -1 from WM_CREATE makes Windows destroy the window and fail the creation call.
    int OnCreate(LPCREATESTRUCT) { return -1; }
    void PostNcDestroy() override { postNcDestroyRan = true; }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CRefusing, CWnd)
    ON_WM_CREATE()
END_MESSAGE_MAP()
}  // namespace

TEST(MessageMap, RefusedCreationLeavesTheObjectToItsCaller)
{
    TestApp();
    CRefusing wnd;
    EXPECT_FALSE(wnd.CreateEx(0, nullptr, "No", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(wnd.m_hWnd, nullptr);
    // If the hook ran on a refused creation, a class that deletes itself there, like
    // CSelfDeleting, would be gone before CreateEx returned to its caller.
    EXPECT_FALSE(wnd.postNcDestroyRan);
}
