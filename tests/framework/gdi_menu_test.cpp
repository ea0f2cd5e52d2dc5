// Menus and GDI: device contexts put back what they selected, objects delete what they
// made, pop-up menus return the chosen command, the common dialogs give their results.
#include <gtest/gtest.h>

#include "fwtest_app.h"
#include "qdtest.h"

#include <string>

using namespace qdtest;

TEST(Gdi, DeviceContextRestoresItsSelectionsAndObjectsDeleteThemselves)
{
    TestApp();
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ originalPen = GetCurrentObject(mem, OBJ_PEN);
    HGDIOBJ originalBrush = GetCurrentObject(mem, OBJ_BRUSH);
    HGDIOBJ originalBitmap = GetCurrentObject(mem, OBJ_BITMAP);
    HGDIOBJ penHandle = nullptr;
    COLORREF inside = 0, edge = 0;
    {
        // The inner scope destroys the pen and brush objects before the checks that follow it,
        // while the memory context lives on.
        CDC screen;
        screen.Attach(GetDC(nullptr));
        CBitmap bmp;
        // The bitmap is made for the screen because a new memory context holds a monochrome
        // bitmap, and one compatible with it would lose the colours.
        ASSERT_TRUE(bmp.CreateCompatibleBitmap(&screen, 20, 20));
        // A context from GetDC must be released, not deleted, so the handle is detached from the
        // CDC first.
        ReleaseDC(nullptr, screen.Detach());
        CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
        CBrush brush(RGB(0, 0, 255));
        penHandle = pen.m_hObject;
        CDC dc;
        dc.Attach(mem);
        CBitmap* before = dc.SelectObject(&bmp);
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(before->m_hObject, originalBitmap);
        dc.SelectObject(&pen);
        dc.SelectObject(&brush);
        dc.FillSolidRect(0, 0, 20, 20, RGB(255, 255, 255));
        // The right and bottom limits are exclusive, so the one-pixel border runs along 2 and 17.
        // That puts (10, 10) in the blue fill and (2, 10) on the red left edge.
        dc.Rectangle(2, 2, 18, 18);
        inside = dc.GetPixel(10, 10);
        edge = dc.GetPixel(2, 10);
        dc.SelectObject(&pen);   // a second selection of a kind keeps the first original
        // Detach has to put the original objects back. GDI does not properly delete a pen or
        // bitmap that is still selected, so the later check on the pen handle depends on it.
        EXPECT_EQ(dc.Detach(), mem);
        EXPECT_EQ(GetCurrentObject(mem, OBJ_PEN), originalPen);
        EXPECT_EQ(GetCurrentObject(mem, OBJ_BRUSH), originalBrush);
        EXPECT_EQ(GetCurrentObject(mem, OBJ_BITMAP), originalBitmap);
    }
    EXPECT_EQ(inside, RGB(0, 0, 255));
    EXPECT_EQ(edge, RGB(255, 0, 0));
    EXPECT_EQ(GetObjectType(penHandle), 0u);   // the pen went with its object
    // The context was detached from dc, so the test deletes it itself.
    DeleteDC(mem);

    CBrush stock;
    ASSERT_TRUE(stock.CreateStockObject(WHITE_BRUSH));
    HGDIOBJ white = stock.m_hObject;
    stock.DeleteObject();
    EXPECT_EQ(GetObjectType(white), DWORD(OBJ_BRUSH));   // stock objects stay
}

namespace {
class CGreenWnd : public CWnd {
public:
    void OnPaint()
    {
        // CPaintDC begins the paint here and ends it when it goes out of scope. That validates the
        // window; otherwise WM_PAINT would keep coming.
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        CBrush green(RGB(0, 160, 0));
        dc.FillRect(&r, &green);
    }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CGreenWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()
}  // namespace

TEST(Gdi, PaintDcDrawsIntoTheWindow)
{
    TestApp();
    CGreenWnd wnd;
    // A plain popup has no frame, so the client area is the full 60 by 40 and (30, 20) is its
    // middle.
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Green", WS_POPUP | WS_VISIBLE, 50, 50, 60, 40, nullptr, nullptr));
    Pixels px = CaptureClient(wnd.m_hWnd);
    ASSERT_FALSE(px.empty());
    // Green 160 is 0xA0, in the middle byte.
    EXPECT_EQ(px.at(30, 20), 0x00A000u);
}

namespace {
constexpr UINT kFilterMarker = WM_APP + 51;
HWND g_menuOwner = nullptr;
// Runs from the menu's own loop, since TrackPopupMenu holds up the test until the menu closes. The
// marker is queued before the keys, so it is handled while the menu is still open. No item is
// highlighted at first: one Down reaches 601, the second reaches 602, and Return chooses it.
void CALLBACK ChooseSecondItem(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    PostMessageA(g_menuOwner, kFilterMarker, 0, 0);
    PostMessageA(g_menuOwner, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(g_menuOwner, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageA(g_menuOwner, WM_KEYDOWN, VK_RETURN, 0);
}
}  // namespace

TEST(Menu, PopupReturnsTheChosenCommandAndItsLoopPassesPreTranslate)
{
    CTestApp& app = TestApp();
    CWnd owner;
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 200, 150, nullptr, nullptr));
    owner.SetForegroundWindow();
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateBitmap(16, 16, 1, 1, nullptr));
    menu.AppendMenu(MF_STRING, 601, "First");
    menu.AppendMenu(MF_STRING, 602, &bmp);   // a bitmap item
    EXPECT_TRUE(menu.GetMenuState(602, MF_BYCOMMAND) & MF_BITMAP);
    g_menuOwner = owner.m_hWnd;
    app.watched = kFilterMarker;
    app.seen.clear();
    // The timer must be started before TrackPopupMenu, which blocks.
    SetTimer(nullptr, 0, 50, ChooseSecondItem);
    // TPM_RETURNCMD makes the call return the chosen id, where 0 would mean that nothing was
    // chosen.
    BOOL chosen = menu.TrackPopupMenu(TPM_RETURNCMD | TPM_LEFTALIGN, 120, 120, &owner);
    app.watched = 0;
    EXPECT_EQ(chosen, 602);
    EXPECT_EQ(app.seen.size(), 1u);   // the menu's own loop reported it to the filter
}

TEST(CommonDialogs, FileDialogBuildsPathsFromTheFilterAndDefaultExtension)
{
    TestApp();
    TempDir dir;
    CFileDialog dlg(FALSE, "htm", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "HTML Files (*.htm)|*.htm||");
    EXPECT_STREQ(dlg.m_ofn.lpstrFilter, "HTML Files (*.htm)");
    // The bars in the filter become nulls, so the pattern starts one past the description's end.
    EXPECT_STREQ(dlg.m_ofn.lpstrFilter + strlen("HTML Files (*.htm)") + 1, "*.htm");
    // The name has no extension, so the ".htm" expected below can only come from the dialog's
    // default.
    std::string target = dir.file("map");
    ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        HWND name = GetDlgItem(box, 1148);   // the file name field
        if (!name)
            name = GetDlgItem(box, 1152);
        SetWindowTextA(name, target.c_str());
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The comparison ignores case, as Windows file names do.
    EXPECT_EQ(lstrcmpiA(dlg.GetPathName(), (target + ".htm").c_str()), 0) << dlg.GetPathName().GetString();
    EXPECT_EQ(dlg.GetFileName(), "map.htm");
    EXPECT_EQ(dlg.GetFileExt(), "htm");
    EXPECT_EQ(dlg.GetFileTitle(), "map");
}

TEST(CommonDialogs, ColorDialogReturnsTheColourOnOkOnly)
{
    TestApp();
    {
        CColorDialog dlg(RGB(200, 10, 30));
        ModalAnswerer answers;
        answers.Answer(IDOK);
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.GetColor(), RGB(200, 10, 30));
    }
    {
        // After Cancel only the dialog's result is checked, not its colour.
        CColorDialog dlg(RGB(1, 2, 3));
        ModalAnswerer answers;
        answers.Answer(IDCANCEL);
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}
