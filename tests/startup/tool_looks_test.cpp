// How the tools look in dravel's main window (the application started inside this test
// program, with the program's resources): the option panes' picture lists draw each item's
// picture at the item's left and its text after it, and every tool shows a pointer of its
// own over the image.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app.h"
#include "custom_brush.h"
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

// A bitmap of the program's resources as 0x00RRGGBB pixels, top row first.
qdtest::Pixels ResourceBitmap(UINT id)
{
    qdtest::Pixels px;
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
    if (!bitmap)
        return px;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    BITMAPINFO bi{};
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), info.bmWidth, -info.bmHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    px.width = info.bmWidth;
    px.height = info.bmHeight;
    px.rgb.resize(size_t(px.width) * px.height);
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bitmap, 0, UINT(px.height), px.rgb.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bitmap);
    for (uint32_t& p : px.rgb)
        p &= 0xFFFFFF;
    return px;
}

// Whether `picture` shows in `shot` with its top-left corner at (x, y) (its rim left out:
// the selected item's focus frame runs along it).
bool ShowsAt(const qdtest::Pixels& shot, const qdtest::Pixels& picture, int x, int y)
{
    if (x + picture.width > shot.width || y + picture.height > shot.height)
        return false;
    for (int py = 1; py + 1 < picture.height; ++py)
        for (int px = 1; px + 1 < picture.width; ++px)
            if (shot.at(x + px, y + py) != picture.at(px, py))
                return false;
    return true;
}

// The first column from `x0` on (within rows top..bottom) holding a pixel other than `bg`.
int FirstInkColumn(const qdtest::Pixels& shot, int x0, int top, int bottom, uint32_t bg)
{
    for (int x = x0; x < shot.width; ++x)
        for (int y = top; y < bottom && y < shot.height; ++y)
            if (shot.at(x, y) != bg)
                return x;
    return -1;
}

// The pictures of each kind of list, by item.
const std::vector<UINT> kSizes = {283, 282, 284, 285, 286, 287};
const std::vector<UINT> kBrushTypes = {248, 249, 250, 251, 252, 253, 280, 281, 246, 242, 243, 245, 247, 244, 241, 322};
const std::vector<UINT> kPapers = {0, 254, 257, 261, 260, 255, 265, 256, 258, 259, 262, 266, 267, 263, 264};
const std::vector<UINT> kPresets = {288, 289, 290, 291, 292, 293};
const std::vector<UINT> kPaperPresets = {316, 308, 309, 311, 312, 313, 310, 315};
const std::vector<UINT> kDensities = {294, 295, 296};
const std::vector<UINT> kWaterTypes = {323, 324};
const std::vector<UINT> kCustomBrushes = {317, 317};
const std::vector<UINT> kFillAreas = {297, 298};
const std::vector<UINT> kFillTolerances = {304, 299, 300, 301, 302, 303};
const std::vector<UINT> kTextShadows = {305, 306, 307};

struct PictureList {
    int level;
    UINT command;
    int list;
    const std::vector<UINT>* pictures;
    int items;   // the items the pane adds
    int shownBy = 0;   // a list whose item 1 shows this one, or 0
};

const PictureList kPictureLists[] = {
    {0, ID_TOOL_BRUSH, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {0, ID_TOOL_RECT, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {0, ID_TOOL_AIR, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {0, ID_TOOL_ERASER, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {0, ID_TOOL_WATER, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_BRUSH, IDC_BRUSH_TYPE, &kPresets, 6},
    {1, ID_TOOL_BRUSH, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_BRUSH, IDC_BRUSH_PAPER, &kPaperPresets, 8},
    {1, ID_TOOL_CLONE, IDC_BRUSH_TYPE, &kPresets, 6},
    {1, ID_TOOL_CLONE, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_CLONE, IDC_BRUSH_PAPER, &kPaperPresets, 8},
    {1, ID_TOOL_RECT, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_RECT, IDC_BRUSH_PAPER, &kPaperPresets, 8},
    {1, ID_TOOL_AIR, IDC_AIR_DENSITY, &kDensities, 3},
    {1, ID_TOOL_AIR, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_AIR, IDC_BRUSH_PAPER, &kPaperPresets, 8},
    {1, ID_TOOL_ERASER, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_WATER, IDC_WATER_TYPE, &kWaterTypes, 2},
    {1, ID_TOOL_WATER, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_SHARPEN, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_SMOOTH, IDC_BRUSH_SIZE_LIST, &kSizes, 6},
    {1, ID_TOOL_FILL, IDC_FILL_MATCH, &kFillAreas, 2},
    {1, ID_TOOL_FILL, IDC_FILL_TOLERANCE, &kFillTolerances, 6, IDC_FILL_MATCH},
    {1, ID_TOOL_TEXT, IDC_TEXT_SHADOW, &kTextShadows, 3},
    {2, ID_TOOL_BRUSH, IDC_BRUSH_TYPE, &kBrushTypes, 16},
    {2, ID_TOOL_BRUSH, IDC_BRUSH_PAPER, &kPapers, 15},
    {2, ID_TOOL_BRUSH, IDC_BRUSH_PREDEFINED, &kCustomBrushes, 2},
    {2, ID_TOOL_CLONE, IDC_BRUSH_TYPE, &kBrushTypes, 16},
    {2, ID_TOOL_CLONE, IDC_BRUSH_PAPER, &kPapers, 15},
    {2, ID_TOOL_CLONE, IDC_BRUSH_PREDEFINED, &kCustomBrushes, 2},
    {2, ID_TOOL_RECT, IDC_BRUSH_TYPE, &kBrushTypes, 16},
    {2, ID_TOOL_RECT, IDC_BRUSH_PAPER, &kPapers, 15},
    {2, ID_TOOL_AIR, IDC_BRUSH_TYPE, &kBrushTypes, 2},
    {2, ID_TOOL_AIR, IDC_BRUSH_PAPER, &kPapers, 15},
    {2, ID_TOOL_ERASER, IDC_BRUSH_TYPE, &kBrushTypes, 2},
    {2, ID_TOOL_PEN, IDC_BRUSH_PAPER, &kPapers, 15},
};

void SaveShot(const std::string& name) { startup::SaveWindowShot(Frame()->m_hWnd, name); }

// Each list names its pictures and draws them: the list's selection field shows the chosen
// item's picture at the item's top-left corner, wholly, and the item's text 6 pixels to
// the right of it (6 pixels from the item's left without a picture).
TEST(PictureLists, EveryPictureListDrawsItsItemsPictureBeforeTheText)
{
    CloseAll();
    // Two custom brushes in the program's brush file for the predefined lists.
    char program[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, program, MAX_PATH);
    const std::string brushFile = CustomBrushFilePath(program);
    {
        CustomBrushList brushes;
        for (const char* name : {"Soft", "Hard"}) {
            brushes.push_back(std::make_unique<CCustomBrushParams>());
            brushes.back()->m_strName = name;
        }
        ASSERT_EQ(BrushFileStatus::ok, WriteCustomBrushFile(brushFile, brushes));
    }
    ASSERT_NE(nullptr, OpenImage());
    CMainFrame* frame = Frame();
    int level = -1;
    UINT command = 0;
    for (const PictureList& c : kPictureLists) {
        const std::string where = "level " + std::to_string(c.level) + " tool " + std::to_string(c.command) +
                                  " list " + std::to_string(c.list);
        if (c.level != level || c.command != command) {
            if (c.level != level)
                UseLevel(c.level);
            frame->DropToolOrCommitPaste();
            qdtest::SendCommand(frame->m_hWnd, c.command);
            qdtest::PumpUntilIdle();
            level = c.level;
            command = c.command;
        }
        CWnd* pane = frame->m_wndAttribBar.Pane();
        ASSERT_NE(nullptr, pane) << where;
        HWND list = ::GetDlgItem(pane->m_hWnd, c.list);
        ASSERT_NE(nullptr, list) << where;
        if (c.shownBy) {
            HWND by = ::GetDlgItem(pane->m_hWnd, c.shownBy);
            ::SendMessageA(by, CB_SETCURSEL, 1, 0);
            pane->SendMessage(WM_COMMAND, MAKEWPARAM(c.shownBy, CBN_SELCHANGE), LPARAM(by));
            qdtest::PumpUntilIdle();
        }
        EXPECT_TRUE(::IsWindowVisible(list)) << where;
        if (c.items != int(::SendMessageA(list, CB_GETCOUNT, 0, 0))) {
            ADD_FAILURE() << where << ": " << ::SendMessageA(list, CB_GETCOUNT, 0, 0) << " items";
            continue;
        }
        // The selection field wholly inside the pane and the bar: nothing of it is cut off.
        RECT lr, pr, br;
        ::GetWindowRect(list, &lr);
        ::GetWindowRect(pane->m_hWnd, &pr);
        ::GetWindowRect(frame->m_wndAttribBar.m_hWnd, &br);
        EXPECT_LE(lr.bottom, pr.bottom) << where;
        EXPECT_LE(pr.bottom, br.bottom) << where;

        auto show = [&](int item) {
            ::SendMessageA(list, CB_SETCURSEL, WPARAM(item), 0);
            return qdtest::CaptureClient(list);
        };
        // Item 1 has a picture in every list: where it shows is the items' top-left corner.
        const qdtest::Pixels first = ResourceBitmap((*c.pictures)[1]);
        ASSERT_FALSE(first.empty()) << where;
        qdtest::Pixels shot = show(1);
        int left = -1, top = -1;
        for (int y = 0; y <= 6 && left < 0; ++y)
            for (int x = 0; x <= 6 && left < 0; ++x)
                if (ShowsAt(shot, first, x, y))
                    left = x, top = y;
        EXPECT_GE(left, 0) << where << ": the picture of item 1 is not in the selection field";
        if (left < 0)
            continue;
        for (int item : {0, 1, c.items - 1}) {
            const UINT id = (*c.pictures)[size_t(item)];
            const qdtest::Pixels picture = id ? ResourceBitmap(id) : qdtest::Pixels();
            shot = show(item);
            const int textFrom = left + picture.width + 6;
            if (id) {
                EXPECT_TRUE(ShowsAt(shot, picture, left, top)) << where << " item " << item << " picture " << id;
            }
            // Between the picture and the text only the field's ground; then the text.
            const uint32_t ground = shot.at(textFrom - 3, top + first.height / 2);
            const int ink = FirstInkColumn(shot, left + picture.width + 1, top + 1, top + first.height - 1, ground);
            EXPECT_GE(ink, textFrom) << where << " item " << item;
            EXPECT_LT(ink, textFrom + 4) << where << " item " << item;
        }
    }
    // The level-1 brush pane with its presets dropped and the level-2 one with its papers,
    // to look at.
    const struct {
        int level, list;
        const char* shot;
    } dropped[] = {{1, IDC_BRUSH_TYPE, "brush-presets-dropped.bmp"}, {2, IDC_BRUSH_PAPER, "papers-dropped.bmp"}};
    for (const auto& d : dropped) {
        UseLevel(d.level);
        qdtest::SendCommand(frame->m_hWnd, ID_TOOL_BRUSH);
        qdtest::PumpUntilIdle();
        if (CWnd* pane = frame->m_wndAttribBar.Pane()) {
            pane->SendDlgItemMessage(d.list, CB_SHOWDROPDOWN, TRUE);
            SaveShot(d.shot);
            pane->SendDlgItemMessage(d.list, CB_SHOWDROPDOWN, FALSE);
        }
    }
    CloseAll();
    DeleteFileA(brushFile.c_str());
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
