// The harness itself: windows driven by messages, modal boxes answered with their texts
// recorded, and pixels read back from a window.
#include <gtest/gtest.h>

#include "qdtest.h"

#include <vector>

using namespace qdtest;

namespace {
// Runs the harness helpers against real windows and checks what they report. Two tests send a
// private message to a TestWindow whose handler opens modal boxes; the send returns after the
// boxes are closed, so the answers can then be read from captured locals, g_typed and the
// answerer's record. The third feeds in mouse and character input and compares painted pixels.
// EditDialogTemplate and EditDialogProc supply the dialog of the second test.
constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kAskDialog = WM_APP + 2;

// A dialog template in memory: one edit (id 100), OK and Cancel.
std::vector<WORD> EditDialogTemplate()
{
    std::vector<WORD> t;
    auto align = [&] { if (t.size() % 2) t.push_back(0); };  // WORD count even = DWORD aligned
    auto dword = [&](DWORD v) { t.push_back(LOWORD(v)); t.push_back(HIWORD(v)); };
    auto str = [&](const wchar_t* s) { while (*s) t.push_back(*s++); t.push_back(0); };
    // DS_SETFONT makes the dialog manager expect a point size and a face name after the title, so
    // the flag and the two values pushed after the title must stay together.
    dword(DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT);
    dword(0);
    t.push_back(3);                    // items
    t.push_back(10); t.push_back(10); t.push_back(160); t.push_back(60);
    t.push_back(0); t.push_back(0);    // no menu, default class
    str(L"Name the image");
    t.push_back(8); str(L"MS Shell Dlg");
    struct Item { DWORD style; short x, y, cx, cy; WORD id; WORD cls; const wchar_t* text; };
    const Item items[] = {
        {WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 5, 5, 150, 12, 100, 0x81, L""},
        {WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 40, 50, 14, IDOK, 0x80, L"OK"},
        {WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | WS_TABSTOP, 60, 40, 50, 14, IDCANCEL, 0x80, L"Cancel"},
    };
    for (const Item& it : items) {
        align();  // items start on a 4-byte boundary
        dword(it.style); dword(0);
        t.push_back(WORD(it.x)); t.push_back(WORD(it.y)); t.push_back(WORD(it.cx)); t.push_back(WORD(it.cy));
        t.push_back(it.id);
        // 0xFFFF says that a predefined class number follows instead of a class name: 0x81 is an
        // edit control, 0x80 a button.
        t.push_back(0xFFFF); t.push_back(it.cls);
        str(it.text);
        // The closing word is the size of the item's creation data, here none.
        t.push_back(0);
    }
    return t;
}

std::string g_typed;

INT_PTR CALLBACK EditDialogProc(HWND dlg, UINT msg, WPARAM wp, LPARAM)
{
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND && (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL)) {
        // The text is copied before EndDialog and for Cancel as well as OK. The buffer holds 63
        // characters, and longer text is cut.
        char buf[64] = {};
        GetDlgItemTextA(dlg, 100, buf, sizeof buf);
        g_typed = buf;
        EndDialog(dlg, LOWORD(wp));
        return TRUE;
    }
    return FALSE;
}
}  // namespace

TEST(Harness, MessageBoxOpenedByAWindowIsAnsweredAndRecorded)
{
    int result = 0;
    TestWindow w([&](HWND wnd, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (msg == kAsk) {
            handled = true;
            result = MessageBoxA(wnd, "Save changes to scan.bmp?", "Paint", MB_YESNOCANCEL | MB_ICONQUESTION);
        }
        return 0;
    });
    ASSERT_NE(w.hwnd(), nullptr);

    // The answer has to be queued before the send, because SendMessageA does not return until the
    // handler's message box has been closed.
    ModalAnswerer answers;
    answers.Answer(IDNO);
    SendMessageA(w.hwnd(), kAsk, 0, 0);

    EXPECT_EQ(result, IDNO);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Save changes to scan.bmp?");
    EXPECT_EQ(answers.shown()[0].caption, "Paint");
    EXPECT_EQ(answers.unexpected(), 0);
}

TEST(Harness, DialogIsFilledByAHandlerAndABoxBeyondTheAnswersIsCancelled)
{
    std::vector<WORD> tmpl = EditDialogTemplate();
    INT_PTR first = 0, second = 0;
    TestWindow w([&](HWND wnd, UINT msg, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (msg == kAskDialog) {
            handled = true;
            auto* t = reinterpret_cast<DLGTEMPLATE*>(tmpl.data());
            first = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), t, wnd, EditDialogProc, 0);
            // One answer is queued and the dialog uses it up, so this box has none. The test
            // expects it to be cancelled, counted as unexpected and still recorded.
            second = MessageBoxA(wnd, "Another box", "Paint", MB_OKCANCEL);
        }
        return 0;
    });

    ModalAnswerer answers;
    // The handler fills the edit and then returns the button to press, so EditDialogProc finds
    // "sunset" in the edit when the OK command arrives.
    answers.Answer([](HWND box) {
        SetDlgItemTextA(box, 100, "sunset");
        return IDOK;
    });
    SendMessageA(w.hwnd(), kAskDialog, 0, 0);

    EXPECT_EQ(first, IDOK);
    EXPECT_EQ(g_typed, "sunset");
    EXPECT_EQ(second, IDCANCEL);
    ASSERT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.shown()[0].caption, "Name the image");
    EXPECT_EQ(answers.shown()[1].text, "Another box");
    EXPECT_EQ(answers.unexpected(), 1);
}

TEST(Harness, InputMessagesReachTheWindowAndPixelsReadBack)
{
    std::vector<POINT> clicks;
    std::string typed;
    TestWindow w([&](HWND wnd, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
        switch (msg) {
        case WM_LBUTTONDOWN:
            // The casts to short keep the sign of the coordinates, which can be negative when the
            // mouse is captured.
            clicks.push_back({short(LOWORD(lp)), short(HIWORD(lp))});
            break;
        case WM_CHAR:
            typed += char(wp);
            break;
        case WM_PAINT: {
            handled = true;
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(wnd, &ps);
            // FillRect leaves out the right and bottom edges, so the red area covers columns 10 to
            // 49 and rows 20 to 39. That is why (49, 39) is expected red and (50, 40) white.
            RECT all{0, 0, 300, 200}, red{10, 20, 50, 40};
            HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
            HBRUSH r = CreateSolidBrush(RGB(255, 0, 0));
            FillRect(dc, &all, white);
            FillRect(dc, &red, r);
            DeleteObject(white);
            DeleteObject(r);
            EndPaint(wnd, &ps);
            return 0;
        }
        }
        return 0;
    });

    MouseDown(w.hwnd(), 15, 25);
    MouseUp(w.hwnd(), 15, 25);
    TypeText(w.hwnd(), "ok");
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].x, 15);
    EXPECT_EQ(clicks[0].y, 25);
    EXPECT_EQ(typed, "ok");

    Pixels px = CaptureClient(w.hwnd());
    ASSERT_EQ(px.width, 300);
    ASSERT_EQ(px.height, 200);
    // Captured pixels compare as 0xRRGGBB, the reverse of a COLORREF, in which the same red is
    // 0x0000FF.
    EXPECT_EQ(px.at(10, 20), 0xFF0000u);
    EXPECT_EQ(px.at(49, 39), 0xFF0000u);
    EXPECT_EQ(px.at(50, 40), 0xFFFFFFu);
    EXPECT_EQ(px.at(9, 20), 0xFFFFFFu);
}
