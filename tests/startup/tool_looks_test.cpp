// How the tools look in dravel's main window (the application started inside this test
// program, with the program's resources): every tool shows a pointer of its own over the
// image.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "app.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "mainfrm.h"
#include "qdfrg.h"
#include "qdwa.h"
#include "qdtest.h"
#include "startup_fixtures.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

namespace {

CZenborApp g_app;
bool g_started = false;

CMainFrame* Frame()
{
    if (!g_started) {
        g_started = true;
        startup::FreshInProcessSettings();
        g_app.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
        EXPECT_TRUE(g_app.InitInstance());
        qdtest::PumpUntilIdle();
    }
    return TheMainFrame();
}

// An image window (truecolor, mid grey) and its view.
CZenborView* OpenImage(CZenborDoc** docOut = nullptr)
{
    Frame();
    WA* image = NewImageFromBits(WA_KIND_TRUE, 200, 150, nullptr);
    for (int y = 0; image && y < 150; ++y)
        memset(image->RowBits(y), 160, 600);
    CZenborDoc* doc = dynamic_cast<CZenborDoc*>(g_app.OpenImageDocument(nullptr, image, nullptr));
    qdtest::PumpUntilIdle();
    if (!doc)
        return nullptr;
    if (docOut)
        *docOut = doc;
    POSITION vp = doc->GetFirstViewPosition();
    return static_cast<CZenborView*>(doc->GetNextView(vp));
}

void CloseAll()
{
    if (CMainFrame* frame = Frame())
        frame->DropToolOrCommitPaste();
    g_app.CloseAllDocuments(FALSE);
    qdtest::PumpUntilIdle();
}

void UseLevel(int level)
{
    g_app.m_nInterfaceLevel = level;
    Frame()->DropToolOrCommitPaste();
    Frame()->ReloadToolBars();
    qdtest::PumpUntilIdle();
}

// The colour and mask pictures of a cursor, to tell cursors apart by what they show.
std::vector<uint32_t> CursorPicture(HCURSOR cursor)
{
    std::vector<uint32_t> out;
    ICONINFO info{};
    if (!cursor || !GetIconInfo(cursor, &info))
        return out;
    HDC dc = GetDC(nullptr);
    for (HBITMAP bitmap : {info.hbmColor, info.hbmMask}) {
        if (!bitmap)
            continue;
        BITMAP b{};
        GetObjectA(bitmap, sizeof b, &b);
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), b.bmWidth, -b.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        std::vector<uint32_t> px(size_t(b.bmWidth) * b.bmHeight);
        GetDIBits(dc, bitmap, 0, UINT(b.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
        out.insert(out.end(), px.begin(), px.end());
        DeleteObject(bitmap);
    }
    ReleaseDC(nullptr, dc);
    out.push_back(info.xHotspot);
    out.push_back(info.yHotspot);
    return out;
}

// Every tool command makes a tool whose pointer over the image is the cursor of the tool's
// own resource, and no two of those resources show the same picture.
TEST(ToolCursors, EachToolShowsItsOwnCursorOverTheImage)
{
    CloseAll();
    UseLevel(2);
    CZenborDoc* doc = nullptr;
    CZenborView* view = OpenImage(&doc);
    ASSERT_NE(nullptr, view);
    // Move Fragment asks for a selection.
    const QNRect r = {20, 20, 40, 30};
    doc->SetSelection(CreateRectFrg(&r, FALSE));
    const struct {
        UINT command;
        int cursor;
    } tools[] = {
        {ID_TOOL_BRUSH, 187}, {ID_TOOL_LINE, 238}, {ID_TOOL_CURVE, 239}, {ID_TOOL_RECT, 235},
        {ID_TOOL_ELLIPSE, 236}, {ID_TOOL_POLYGON, 237}, {ID_TOOL_CLONE, 240}, {ID_TOOL_AIR, 228},
        {ID_TOOL_ERASER, 229}, {ID_TOOL_WATER, 277}, {ID_TOOL_SHARPEN, 232}, {ID_TOOL_SMOOTH, 233},
        {ID_TOOL_PEN, 230}, {ID_TOOL_PICKER, 182}, {ID_TOOL_FILL, 231}, {ID_TOOL_TEXT, 275},
        {ID_SELECT_RECT, 134}, {ID_SELECT_ELLIPSE, 135}, {ID_SELECT_LASSO, 136}, {ID_SELECT_SMART, 237},
        {ID_SELECT_WAND, 326}, {ID_FREE_ZOOM, 104}, {ID_MOVE_FRAGMENT, 333},
    };
    HMODULE module = GetModuleHandleA(nullptr);
    CMainFrame* frame = Frame();
    std::map<int, std::vector<uint32_t>> pictures;
    for (const auto& t : tools) {
        frame->DropToolOrCommitPaste();
        qdtest::SendCommand(frame->m_hWnd, t.command);
        qdtest::PumpUntilIdle();
        ASSERT_NE(nullptr, frame->m_pTool) << t.command;
        const HCURSOR expected = LoadCursorA(module, MAKEINTRESOURCEA(t.cursor));
        ASSERT_NE(nullptr, expected) << "cursor " << t.cursor;
        SetCursor(nullptr);
        SendMessageA(view->m_hWnd, WM_SETCURSOR, WPARAM(view->m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        EXPECT_EQ(expected, GetCursor()) << "tool " << t.command << " cursor " << t.cursor;
        pictures[t.cursor] = CursorPicture(expected);
    }
    for (auto a = pictures.begin(); a != pictures.end(); ++a) {
        EXPECT_FALSE(a->second.empty()) << a->first;
        for (auto b = std::next(a); b != pictures.end(); ++b)
            EXPECT_NE(a->second, b->second) << "cursors " << a->first << " and " << b->first << " look alike";
    }
    // Every tool's pointer drawn on the image's grey, to look at.
    if (GetFileAttributesA("Z:\\tmp\\startup-shots") != INVALID_FILE_ATTRIBUTES) {
        qdtest::Pixels sheet;
        sheet.width = 6 * 36;
        sheet.height = 4 * 36;
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), sheet.width, -sheet.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        HDC dc = CreateCompatibleDC(nullptr);
        HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ old = SelectObject(dc, dib);
        HBRUSH grey = CreateSolidBrush(RGB(160, 160, 160));
        RECT all = {0, 0, sheet.width, sheet.height};
        FillRect(dc, &all, grey);
        DeleteObject(grey);
        int n = 0;
        for (const auto& p : pictures) {
            DrawIconEx(dc, 2 + (n % 6) * 36, 2 + (n / 6) * 36, LoadCursorA(module, MAKEINTRESOURCEA(p.first)), 0, 0, 0,
                       nullptr, DI_NORMAL);
            ++n;
        }
        GdiFlush();
        const auto* px = static_cast<const uint32_t*>(bits);
        sheet.rgb.assign(px, px + size_t(sheet.width) * sheet.height);
        SelectObject(dc, old);
        DeleteObject(dib);
        DeleteDC(dc);
        qdtest::SaveBmp(sheet, "Z:\\tmp\\startup-shots\\tool-cursors.bmp");
    }
    frame->DropToolOrCommitPaste();
    CloseAll();
}

}  // namespace
