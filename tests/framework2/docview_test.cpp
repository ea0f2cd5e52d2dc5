// Documents, views and frames as a user meets them: new and opened documents in their own
// child windows, the caption, command routing, the save question, the scroll view,
// dropped files, the recent-file list and the shell's open conversation.
#include <gtest/gtest.h>

#include "fw2_fixture.h"
#include "qdtest.h"

#include <dde.h>
#include <shlobj.h>

#include <string>
#include <vector>

using namespace qdtest;

namespace {

std::string Caption(HWND wnd)
{
    char text[256] = {};
    GetWindowTextA(wnd, text, sizeof text);
    return text;
}

int CountDocs()
{
    int n = 0;
    for (POSITION pos = Template()->GetFirstDocPosition(); pos; Template()->GetNextDoc(pos))
        ++n;
    return n;
}

CSketchView* FirstView(CDocument* doc)
{
    POSITION pos = doc->GetFirstViewPosition();
    return pos ? static_cast<CSketchView*>(doc->GetNextView(pos)) : nullptr;
}

// A sketch file as the document's serialisation writes it.
std::string WriteSketch(const TempDir& dir, const char* name, const char* text)
{
    CSketchDoc doc;
    doc.m_bAutoDelete = FALSE;
    doc.m_strText = text;
    std::string path = dir.file(name);
    EXPECT_TRUE(doc.OnSaveDocument(path.c_str()));
    return path;
}

class DocView : public Fw2Test {
protected:
    TempDir dir_;
};

TEST_F(DocView, NewAndOpenedDocumentsEachGetAFrameAndViewAndTheCaptionFollows)
{
    std::string path = WriteSketch(dir_, "first.skt", "from file");
    // Untitled documents are numbered for the program's whole run.
    UINT untitled = Template()->m_nUntitledCount;
    SendCommand(MainFrame()->m_hWnd, ID_FILE_NEW);
    SendCommand(MainFrame()->m_hWnd, ID_FILE_NEW);
    CDocument* opened = App().OpenDocumentFile(path.c_str());
    PumpUntilIdle();
    ASSERT_NE(opened, nullptr);
    ASSERT_EQ(CountDocs(), 3);

    std::vector<CSketchDoc*> docs;
    for (POSITION pos = Template()->GetFirstDocPosition(); pos;)
        docs.push_back(static_cast<CSketchDoc*>(Template()->GetNextDoc(pos)));
    const std::string first = "Sketch" + std::to_string(untitled + 1);
    EXPECT_EQ(std::string(docs[0]->GetTitle()), first);
    EXPECT_EQ(std::string(docs[1]->GetTitle()), "Sketch" + std::to_string(untitled + 2));
    EXPECT_EQ(std::string(docs[2]->GetTitle()), "first.skt");
    EXPECT_EQ(std::string(docs[2]->m_strText), "from file");
    EXPECT_EQ(std::string(docs[0]->m_strText), "new");
    for (CSketchDoc* doc : docs) {
        CSketchView* view = FirstView(doc);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->initialUpdates, 1);
        CFrameWnd* frame = view->GetParentFrame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CSketchChild)));
        EXPECT_EQ(frame->GetActiveView(), view);
        EXPECT_EQ(Caption(frame->m_hWnd), std::string(doc->GetTitle()));
    }

    // The last opened is active; activating another child changes the caption.
    EXPECT_EQ(MainFrame()->GetActiveDocument(), docs[2]);
    EXPECT_EQ(Caption(MainFrame()->m_hWnd), "Sketch Suite - first.skt");
    MainFrame()->MDIActivate(FirstView(docs[0])->GetParentFrame());
    PumpUntilIdle();
    EXPECT_EQ(MainFrame()->GetActiveDocument(), docs[0]);
    EXPECT_EQ(Caption(MainFrame()->m_hWnd), "Sketch Suite - " + first);
    // A maximised child: the system names it after the frame's own title, and the document
    // appears there once.
    CMDIChildWnd* child0 = MainFrame()->MDIGetActive();
    child0->MDIMaximize();
    PumpUntilIdle();
    MainFrame()->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(Caption(MainFrame()->m_hWnd), "Sketch Suite - [" + first + "]");
    child0->MDIRestore();
    PumpUntilIdle();
    // The document's menu replaces the frame's while a document is open.
    EXPECT_EQ(GetMenu(MainFrame()->m_hWnd), Template()->m_hMenuShared);

    // Opening the same path again brings its window forward instead of a second document.
    EXPECT_EQ(App().OpenDocumentFile(path.c_str()), docs[2]);
    PumpUntilIdle();
    EXPECT_EQ(CountDocs(), 3);
    EXPECT_EQ(MainFrame()->GetActiveDocument(), docs[2]);

    // New Window shows the active document twice; each window is numbered.
    SendCommand(MainFrame()->m_hWnd, ID_WINDOW_NEW);
    PumpUntilIdle();
    int views = 0;
    for (POSITION pos = docs[2]->GetFirstViewPosition(); pos; docs[2]->GetNextView(pos))
        ++views;
    EXPECT_EQ(views, 2);
    EXPECT_EQ(Caption(MainFrame()->MDIGetActive()->m_hWnd), "first.skt:2");

    CloseAll();
    EXPECT_EQ(CountDocs(), 0);
    EXPECT_EQ(MainFrame()->MDIGetActive(), nullptr);
    MainFrame()->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
    EXPECT_EQ(Caption(MainFrame()->m_hWnd), "Sketch Suite");
    EXPECT_EQ(GetMenu(MainFrame()->m_hWnd), MainFrame()->m_hMenuDefault);
}

TEST_F(DocView, CommandsRouteViewDocumentFrameApplication)
{
    SendCommand(MainFrame()->m_hWnd, ID_FILE_NEW);
    PumpUntilIdle();
    struct Case {
        UINT id;
        const char* handler;   // the first handler on the route that has one
    };
    const Case cases[] = {
        {ID_ROUTE_VIEW, "view"}, {ID_ROUTE_DOC, "doc"}, {ID_ROUTE_FRAME, "frame"},
        {ID_ROUTE_MAIN, "main"}, {ID_ROUTE_APP, "app"},
    };
    for (const Case& c : cases) {
        g_route.clear();
        SendCommand(MainFrame()->m_hWnd, c.id);
        ASSERT_EQ(g_route.size(), 1u) << c.id;
        EXPECT_EQ(g_route[0], c.handler) << c.id;
    }
    // The document's accelerator arrives as the same command.
    g_route.clear();
    MSG msg{MainFrame()->MDIGetActive()->GetActiveView()->m_hWnd, WM_KEYDOWN, 'D', 0, 0, {0, 0}};
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    BYTE saved = keys[VK_CONTROL];
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    EXPECT_TRUE(App().PreTranslateMessage(&msg));
    keys[VK_CONTROL] = saved;
    SetKeyboardState(keys);
    PumpUntilIdle();
    ASSERT_EQ(g_route.size(), 1u);
    EXPECT_EQ(g_route[0], "doc");

    // Without a document the view and document handlers are gone from the route.
    CloseAll();
    g_route.clear();
    SendCommand(MainFrame()->m_hWnd, ID_ROUTE_VIEW);
    ASSERT_EQ(g_route.size(), 1u);
    EXPECT_EQ(g_route[0], "main");
}

TEST_F(DocView, SaveQuestionAndItsThreeAnswers)
{
    std::string path = WriteSketch(dir_, "kept.skt", "on disk");
    struct Case {
        int answer;
        bool closed;
        const char* onDisk;
    };
    const Case cases[] = {
        {IDCANCEL, false, "on disk"},
        {IDNO, true, "on disk"},
        {IDYES, true, "changed"},
    };
    for (const Case& c : cases) {
        CSketchDoc* doc = static_cast<CSketchDoc*>(App().OpenDocumentFile(path.c_str()));
        PumpUntilIdle();
        ASSERT_NE(doc, nullptr);
        doc->m_strText = "changed";
        doc->SetModifiedFlag();
        HWND child = FirstView(doc)->GetParentFrame()->m_hWnd;
        const std::string question = "Save changes to " + std::string(doc->GetPathName()) + "?";
        ModalAnswerer answers;
        answers.Answer(c.answer);
        ::SendMessageA(child, WM_CLOSE, 0, 0);
        PumpUntilIdle();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.TextOf(0), question);
        EXPECT_EQ(answers.shown()[0].caption, "Sketch Suite");
        EXPECT_EQ(!IsWindow(child), c.closed) << c.answer;
        EXPECT_EQ(CountDocs(), c.closed ? 0 : 1);
        CSketchDoc check;
        check.m_bAutoDelete = FALSE;
        ASSERT_TRUE(check.OnOpenDocument(path.c_str()));
        EXPECT_EQ(std::string(check.m_strText), c.onDisk) << c.answer;
        if (!c.closed) {
            doc->SetModifiedFlag(FALSE);
            CloseAll();
        }
        // Put the file back for the next case.
        WriteSketch(dir_, "kept.skt", "on disk");
    }

    // An untitled document is named by its title; an unmodified one is not asked about.
    SendCommand(MainFrame()->m_hWnd, ID_FILE_NEW);
    PumpUntilIdle();
    CDocument* untitled = MainFrame()->GetActiveDocument();
    untitled->SetModifiedFlag();
    {
        ModalAnswerer answers;
        answers.Answer(IDNO);
        EXPECT_TRUE(untitled->SaveModified());
        EXPECT_EQ(answers.TextOf(0), "Save changes to " + std::string(untitled->GetTitle()) + "?");
    }
    // Closing the main window asks too; Cancel keeps the program and its documents.
    {
        ModalAnswerer answers;
        answers.Answer(IDCANCEL);
        MainFrame()->SendMessage(WM_CLOSE);
        PumpUntilIdle();
        EXPECT_EQ(answers.shown().size(), 1u);
        EXPECT_TRUE(IsWindow(MainFrame()->m_hWnd));
        EXPECT_EQ(CountDocs(), 1);
    }
    untitled->SetModifiedFlag(FALSE);
    ModalAnswerer none;
    EXPECT_TRUE(untitled->SaveModified());
    EXPECT_TRUE(none.shown().empty());
}

TEST_F(DocView, ScrollViewScrollsByLineAndPageAndKeepsItsBarsWhenResized)
{
    SendCommand(MainFrame()->m_hWnd, ID_FILE_NEW);
    PumpUntilIdle();
    CMDIChildWnd* child = MainFrame()->MDIGetActive();
    ASSERT_NE(child, nullptr);
    child->MDIRestore();
    auto* view = static_cast<CSketchView*>(child->GetActiveView());
    // Size the child so that the view's client area (bars excluded) is 300 x 200.
    auto sizeClientTo = [&](int w, int h) {
        for (int round = 0; round < 4; ++round) {
            CRect client, frame;
            view->GetClientRect(&client);
            child->GetWindowRect(&frame);
            child->SetWindowPos(nullptr, 0, 0, frame.Width() + w - client.Width(), frame.Height() + h - client.Height(),
                                SWP_NOMOVE | SWP_NOZORDER);
            PumpUntilIdle();
        }
    };
    sizeClientTo(300, 200);
    CRect client;
    view->GetClientRect(&client);
    ASSERT_EQ(client.Width(), 300);
    ASSERT_EQ(client.Height(), 200);
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    EXPECT_EQ(view->GetScrollLimit(SB_VERT), 2000 - 200);
    EXPECT_EQ(view->GetScrollLimit(SB_HORZ), 2000 - 300);
    // The window for this client area, bars included, is the view's window; the child
    // frame's window for the view's window is the frame's.
    CRect need(0, 0, 300, 200), have;
    view->CalcWindowRect(&need, CView::adjustOutside);
    view->GetWindowRect(&have);
    EXPECT_EQ(need.Size(), have.Size());
    CRect frameNeed(0, 0, have.Width(), have.Height()), frameHave;
    child->CalcWindowRect(&frameNeed);
    child->GetWindowRect(&frameHave);
    EXPECT_EQ(frameNeed.Size(), frameHave.Size());

    struct Step {
        UINT message;
        UINT code;
        CPoint expected;
    };
    // Page = a tenth of the total (200), line = a tenth of the page (20).
    const Step steps[] = {
        {WM_VSCROLL, SB_LINEDOWN, {0, 20}},    {WM_VSCROLL, SB_PAGEDOWN, {0, 220}},
        {WM_HSCROLL, SB_PAGEDOWN, {200, 220}}, {WM_HSCROLL, SB_LINEDOWN, {220, 220}},
        {WM_VSCROLL, SB_LINEUP, {220, 200}},   {WM_VSCROLL, SB_BOTTOM, {220, 1800}},
        {WM_VSCROLL, SB_LINEDOWN, {220, 1800}}, {WM_HSCROLL, SB_TOP, {0, 1800}},
        {WM_HSCROLL, SB_LINEUP, {0, 1800}},
    };
    for (const Step& s : steps) {
        view->SendMessage(s.message, s.code, 0);
        EXPECT_EQ(view->GetDeviceScrollPosition(), s.expected) << s.message << " " << s.code;
        EXPECT_EQ(view->GetScrollPos(s.message == WM_HSCROLL ? SB_HORZ : SB_VERT),
                  s.message == WM_HSCROLL ? s.expected.x : s.expected.y);
    }
    // What is painted follows: the top-left pixel is the cell at the scroll position.
    view->ScrollToPosition(CPoint(300, 500));
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(300, 500));
    Pixels px = CaptureClient(view->m_hWnd);
    ASSERT_FALSE(px.empty());
    EXPECT_EQ(px.at(5, 5), (uint32_t(3 * 12) << 16) | (uint32_t(5 * 12) << 8) | 128u);
    EXPECT_EQ(px.at(105, 105), (uint32_t(4 * 12) << 16) | (uint32_t(6 * 12) << 8) | 128u);

    // A smaller document: growing the window past it drops both bars and the position;
    // shrinking brings them back.
    view->GetDoc()->m_size = CSize(400, 300);
    view->SetScrollSizes(MM_TEXT, CSize(400, 300));
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(100, 100));
    sizeClientTo(450, 350);
    EXPECT_FALSE(view->GetStyle() & WS_HSCROLL);
    EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
    EXPECT_EQ(view->GetDeviceScrollPosition(), CPoint(0, 0));
    px = CaptureClient(view->m_hWnd);
    EXPECT_EQ(px.at(5, 5), 128u);
    // Exactly as wide as the document but lower: the vertical bar narrows the client,
    // which then needs the horizontal bar as well.
    CRect frame;
    child->GetWindowRect(&frame);
    view->GetClientRect(&client);
    child->SetWindowPos(nullptr, 0, 0, frame.Width() - (client.Width() - 400), frame.Height() - (client.Height() - 250),
                        SWP_NOMOVE | SWP_NOZORDER);
    PumpUntilIdle();
    EXPECT_TRUE(view->GetStyle() & WS_VSCROLL);
    EXPECT_TRUE(view->GetStyle() & WS_HSCROLL);
    view->GetClientRect(&client);
    EXPECT_EQ(view->GetScrollLimit(SB_HORZ), 400 - client.Width());
    EXPECT_EQ(view->GetScrollLimit(SB_VERT), 300 - client.Height());
}

TEST_F(DocView, DroppedFilesOpenEachPathAndTheRecentListKeepsThem)
{
    std::string a = WriteSketch(dir_, "a.skt", "A");
    std::string b = WriteSketch(dir_, "b.skt", "B");
    // A dropped-files block with two paths, as the shell (or a second instance) sends it.
    std::string list = a + '\0' + b + '\0' + '\0';
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + list.size());
    auto* df = static_cast<DROPFILES*>(GlobalLock(block));
    df->pFiles = sizeof(DROPFILES);
    memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), list.data(), list.size());
    GlobalUnlock(block);
    LRESULT r = MainFrame()->SendMessage(WM_DROPFILES, WPARAM(block), 0);
    PumpUntilIdle();
    EXPECT_EQ(r, 0);   // handled: the receiver released the block
    ASSERT_EQ(CountDocs(), 2);
    POSITION pos = Template()->GetFirstDocPosition();
    EXPECT_EQ(std::string(static_cast<CSketchDoc*>(Template()->GetNextDoc(pos))->m_strText), "A");
    EXPECT_EQ(std::string(static_cast<CSketchDoc*>(Template()->GetNextDoc(pos))->m_strText), "B");

    // The recent-file list, newest first, in the File menu and in the settings file.
    CRecentFileList* mru = App().m_pRecentFileList;
    ASSERT_NE(mru, nullptr);
    char fullA[MAX_PATH], fullB[MAX_PATH];
    GetFullPathNameA(a.c_str(), MAX_PATH, fullA, nullptr);
    GetFullPathNameA(b.c_str(), MAX_PATH, fullB, nullptr);
    EXPECT_EQ(std::string((*mru)[0]), fullB);
    EXPECT_EQ(std::string((*mru)[1]), fullA);
    HMENU file = GetSubMenu(GetMenu(MainFrame()->m_hWnd), 0);
    MainFrame()->SendMessage(WM_INITMENUPOPUP, WPARAM(file), 0);
    char text[MAX_PATH + 8] = {};
    GetMenuStringA(file, ID_FILE_MRU_FILE1, text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), std::string("&1 ") + fullB);
    GetMenuStringA(file, ID_FILE_MRU_FILE1 + 1, text, sizeof text, MF_BYCOMMAND);
    EXPECT_EQ(std::string(text), std::string("&2 ") + fullA);
    EXPECT_FALSE(GetMenuState(file, ID_FILE_MRU_FILE1, MF_BYCOMMAND) & MF_GRAYED);

    // The second entry reopens its file after everything was closed.
    CloseAll();
    SendCommand(MainFrame()->m_hWnd, ID_FILE_MRU_FILE1 + 1);
    PumpUntilIdle();
    ASSERT_EQ(CountDocs(), 1);
    EXPECT_EQ(std::string(static_cast<CSketchDoc*>(MainFrame()->GetActiveDocument())->m_strText), "A");
    EXPECT_EQ(std::string((*mru)[0]), fullA);
    // A file that has gone leaves the list (after the framework's message).
    CloseAll();
    DeleteFileA(b.c_str());
    {
        ModalAnswerer answers;
        SendCommand(MainFrame()->m_hWnd, ID_FILE_MRU_FILE1 + 1);
        PumpUntilIdle();
        EXPECT_EQ(answers.shown().size(), 1u);
    }
    EXPECT_EQ(CountDocs(), 0);
    for (int i = 0; i < mru->GetSize(); ++i)
        EXPECT_NE(std::string((*mru)[i]), fullB);
    App().SaveStdProfileSettings();
    char saved[MAX_PATH] = {};
    GetPrivateProfileStringA("Recent File List", "File1", "", saved, MAX_PATH, IniPath().c_str());
    EXPECT_EQ(std::string(saved), fullA);
}

// The client side of the shell's open conversation.
struct DdeClient {
    HWND wnd = nullptr;
    HWND server = nullptr;
    std::vector<std::pair<WORD, WORD>> initAcks;
    std::vector<UINT_PTR> execStatus;
    bool terminated = false;
};
DdeClient* g_client = nullptr;

LRESULT CALLBACK DdeClientProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_DDE_ACK && g_client) {
        if (!g_client->server) {
            g_client->server = HWND(wp);
            g_client->initAcks.push_back({LOWORD(lp), HIWORD(lp)});
            GlobalDeleteAtom(LOWORD(lp));
            GlobalDeleteAtom(HIWORD(lp));
        } else {
            UINT_PTR status = 0, commands = 0;
            UnpackDDElParam(WM_DDE_ACK, lp, &status, &commands);
            FreeDDElParam(WM_DDE_ACK, lp);
            GlobalFree(HGLOBAL(commands));
            g_client->execStatus.push_back(status);
        }
        return 0;
    }
    if (msg == WM_DDE_TERMINATE && g_client) {
        g_client->terminated = true;
        return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

TEST_F(DocView, ShellOpenConversationOpensTheDocumentAndRegistrationIsWritten)
{
    std::string path = WriteSketch(dir_, "shell.skt", "via shell");
    App().EnableShellOpen();
    WNDCLASSA wc{};
    wc.lpfnWndProc = DdeClientProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "Fw2DdeClient";
    RegisterClassA(&wc);
    DdeClient client;
    g_client = &client;
    client.wnd = CreateWindowA("Fw2DdeClient", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);

    // A conversation for another application gets no answer.
    ATOM other = GlobalAddAtomA("SomethingElse"), topic = GlobalAddAtomA("system");
    MainFrame()->SendMessage(WM_DDE_INITIATE, WPARAM(client.wnd), MAKELPARAM(other, topic));
    EXPECT_TRUE(client.initAcks.empty());
    ATOM app = GlobalAddAtomA(App().m_pszExeName);
    MainFrame()->SendMessage(WM_DDE_INITIATE, WPARAM(client.wnd), MAKELPARAM(app, topic));
    ASSERT_EQ(client.initAcks.size(), 1u);
    EXPECT_EQ(client.server, MainFrame()->m_hWnd);

    // [open("path")] opens the document; an unknown command is refused.
    auto execute = [&](const std::string& command) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, command.size() + 1);
        memcpy(GlobalLock(h), command.c_str(), command.size() + 1);
        GlobalUnlock(h);
        PostMessageA(client.server, WM_DDE_EXECUTE, WPARAM(client.wnd), PackDDElParam(WM_DDE_EXECUTE, 0, UINT_PTR(h)));
        PumpUntil([&] { return !client.execStatus.empty(); }, 3000);
    };
    execute("[open(\"" + path + "\")]");
    ASSERT_EQ(client.execStatus.size(), 1u);
    EXPECT_TRUE(client.execStatus[0] & 0x8000);
    ASSERT_EQ(CountDocs(), 1);
    EXPECT_EQ(std::string(static_cast<CSketchDoc*>(MainFrame()->GetActiveDocument())->m_strText), "via shell");
    client.execStatus.clear();
    execute("[format(\"c:\")]");
    ASSERT_EQ(client.execStatus.size(), 1u);
    EXPECT_FALSE(client.execStatus[0] & 0x8000);
    EXPECT_EQ(CountDocs(), 1);

    PostMessageA(client.server, WM_DDE_TERMINATE, WPARAM(client.wnd), 0);
    PumpUntil([&] { return client.terminated; }, 3000);
    EXPECT_TRUE(client.terminated);
    DestroyWindow(client.wnd);
    g_client = nullptr;
    GlobalDeleteAtom(other);
    GlobalDeleteAtom(topic);
    GlobalDeleteAtom(app);

    // Registration: type, open command with the conversation, print commands, extension.
    App().RegisterShellFileTypes(TRUE);
    auto value = [](const char* key) {
        char buf[512] = {};
        LONG size = sizeof buf;
        if (RegQueryValueA(HKEY_CLASSES_ROOT, key, buf, &size) != ERROR_SUCCESS)
            return std::string("<missing>");
        return std::string(buf);
    };
    char module[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    EXPECT_EQ(value("Fw2Test.Document"), "Fw2Test Sketch");
    EXPECT_EQ(value("Fw2Test.Document\\shell\\open\\command"), "\"" + std::string(module) + "\" \"%1\"");
    EXPECT_EQ(value("Fw2Test.Document\\shell\\open\\ddeexec"), "[open(\"%1\")]");
    EXPECT_EQ(value("Fw2Test.Document\\shell\\open\\ddeexec\\topic"), "system");
    EXPECT_EQ(value("Fw2Test.Document\\shell\\print\\command"), "\"" + std::string(module) + "\" /p \"%1\"");
    EXPECT_EQ(value(".skt"), "Fw2Test.Document");
}

}  // namespace
