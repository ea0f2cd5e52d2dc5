// Curves and Hue/Saturation as the user meets them: the curve window driven by the mouse
// tells its parent the curve; the dialogs open over a real image window, preview in the
// view, load and save their settings files, OK leaves the result with one undo step and
// Cancel leaves the image byte for byte; gamma.dat keeps the last curves either way.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "adjust_window_fixture.h"
#include "curve_wnd.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "painthost.h"
#include "qdtest.h"
#include "tool_my.h"

namespace {

// A picture with sky, hills, a sun and a pure red patch at columns 10..19, rows 10..19.
WA* Landscape(int kind = WA_KIND_TRUE, int w = 160, int h = 120)
{
    WA* image = NewImageFromBits(kind, w, h, nullptr);
    for (int y = 0; image && y < h; ++y) {
        BYTE* row = image->RowBits(y);
        for (int x = 0; x < w; ++x) {
            const int hill = 40 + int(12 * ((x * 7) % 50) / 50.0) + (x / 20) % 3 * 4;
            int r, g, b;
            if (y < hill) {   // rows count from the bottom: the hills
                r = 40 + (x * 3 + y * 5) % 50;
                g = 110 + (x + 2 * y) % 90;
                b = 30 + (x * y) % 40;
            } else {
                r = 90 + (h - y);
                g = 140 + (h - y) / 2;
                b = 230 - (y - hill) / 3;
            }
            const int dx = x - 120, dy = y - 90;
            if (dx * dx + dy * dy < 150) {
                r = 255;
                g = 210 + dx;
                b = 60;
            }
            if (x >= 10 && x < 20 && y >= 10 && y < 20)
                r = 255, g = 0, b = 0;
            if (kind == WA_KIND_TRUE) {
                row[3 * x] = BYTE(b);
                row[3 * x + 1] = BYTE(g);
                row[3 * x + 2] = BYTE(r);
            } else {
                row[x] = BYTE((r + 2 * g + b) / 4);
            }
        }
    }
    return image;
}

std::vector<BYTE> Bytes(WA* image)
{
    std::vector<BYTE> out;
    for (int y = 0; y < image->m_nHeight; ++y)
        out.insert(out.end(), image->RowBits(y), image->RowBits(y) + image->m_nBytesPerRow);
    return out;
}

COLORREF Pixel(WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

std::string Temp(const char* name)
{
    char dir[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

std::vector<uint8_t> CurveFile(const std::vector<std::vector<uint8_t>>& curves, bool grey)
{
    std::vector<uint8_t> out = {'A', 'M', 'A', 'G', uint8_t(grey ? 1 : 4), uint8_t(grey ? 1 : 0)};
    for (const auto& c : curves)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

std::vector<uint8_t> Ramp(int (*f)(int))
{
    std::vector<uint8_t> c(256);
    for (int i = 0; i < 256; ++i)
        c[i] = uint8_t(f(i));
    return c;
}

std::string GammaPath() { return qdtest::BinDir() + "\\gamma.dat"; }

void Click(HWND box, int id) { SendMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(box, id))); }

void Tick(HWND box, bool on)
{
    CheckDlgButton(box, IDC_ADJUST_PREVIEW, on ? BST_CHECKED : BST_UNCHECKED);
    Click(box, IDC_ADJUST_PREVIEW);
}

// Saved when QD_SHOT_DIR names a folder: the whole screen, to look at.
void Screenshot(const char* name)
{
    const char* dir = getenv("QD_SHOT_DIR");
    if (dir && *dir)
        qdtest::SaveWindowPicture(GetDesktopWindow(), std::string(dir) + "\\" + name);
}

// ---- the curve window alone -----------------------------------------------------------

// The histogram bars' colour as captured: the button face darkened by half its distance
// from white.
uint32_t BarColour()
{
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    const auto darker = [](int c) { return std::max(0, c - (255 - c) / 2); };
    return uint32_t(darker(GetRValue(face))) << 16 | uint32_t(darker(GetGValue(face))) << 8 |
           uint32_t(darker(GetBValue(face)));
}

struct CurveParent {
    std::vector<std::vector<uint8_t>> tables;
    std::vector<LPARAM> positions;
    qdtest::TestWindow window{[this](HWND, UINT msg, WPARAM, LPARAM lp, bool& handled) -> LRESULT {
                                  if (msg == kCurveChanged) {
                                      const auto* t = reinterpret_cast<const uint8_t*>(lp);
                                      tables.emplace_back(t, t + 256);
                                      handled = true;
                                  } else if (msg == kCurvePosition) {
                                      positions.push_back(lp);
                                      handled = true;
                                  }
                                  return 0;
                              },
                              420, 420};
    CWnd* wnd() { return CWnd::FromHandle(window.hwnd()); }
};

TEST(CurveWindow, DragSendsTheCurveToTheParent)
{
    CurveParent parent;
    CCurveWnd curve;
    // A client of 260 x 273: a curve area of 256 x 256.
    ASSERT_TRUE(curve.Create(WS_VISIBLE, RECT{10, 10, 270, 283}, parent.wnd(), 100));
    const CurveArea a = curve.Area();
    ASSERT_EQ(256, a.right - a.left);
    ASSERT_EQ(256, a.bottom - a.top);
    std::vector<uint8_t> identity(256);
    for (int i = 0; i < 256; ++i)
        identity[i] = uint8_t(i);
    curve.SetCurve(identity.data(), TRUE);
    ASSERT_EQ(1u, parent.tables.size());
    EXPECT_EQ(identity, parent.tables[0]);

    // Histogram bars; none for counts that are all 0. Column 200 at the bottom row is far
    // below the curve.
    const uint32_t bar = BarColour();
    std::vector<int> counts(256, 0);
    curve.ShowHistogram(TRUE, counts.data());
    EXPECT_NE(bar, qdtest::CaptureClient(curve.m_hWnd).at(a.left + 200, a.bottom - 1));
    counts[200] = 7;
    curve.ShowHistogram(TRUE, counts.data());
    const qdtest::Pixels withBar = qdtest::CaptureClient(curve.m_hWnd);
    EXPECT_EQ(bar, withBar.at(a.left + 200, a.bottom - 1));
    EXPECT_EQ(bar, withBar.at(a.left + 200, a.bottom - 150));
    EXPECT_NE(bar, withBar.at(a.left + 199, a.bottom - 1));
    // A smaller count against the largest: 256 x 3 / 7 = 109 rows above the area's bottom,
    // no higher.
    counts[220] = 3;
    curve.ShowHistogram(TRUE, counts.data());
    const qdtest::Pixels lowerBar = qdtest::CaptureClient(curve.m_hWnd);
    EXPECT_EQ(bar, lowerBar.at(a.left + 220, a.bottom - 109));
    EXPECT_NE(bar, lowerBar.at(a.left + 220, a.bottom - 111));
    curve.ShowHistogram(FALSE, counts.data());

    // Column 128 raised from 128 to 192: two parabolas meeting there with the slope
    // ((192 x 50) / 128 + (63 x 50) / 127) >> 1 = 49, i.e. 0.98. Left: y = -0.0040625 x^2 +
    // 2.02 x, 112.6 at 64; right: 192 + 0.98 d - 0.0038105 d^2, 239.1 at d = 64.
    qdtest::MouseDown(curve.m_hWnd, a.left + 128, a.bottom - 128);
    qdtest::MouseMove(curve.m_hWnd, a.left + 128, a.bottom - 170);
    qdtest::MouseMove(curve.m_hWnd, a.left + 128, a.bottom - 192);
    EXPECT_EQ(1u, parent.tables.size());   // nothing until the release
    qdtest::MouseUp(curve.m_hWnd, a.left + 128, a.bottom - 192);
    ASSERT_EQ(2u, parent.tables.size());
    const std::vector<uint8_t>& t = parent.tables.back();
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(112, t[64]);
    EXPECT_EQ(192, t[128]);
    EXPECT_EQ(239, t[192]);
    EXPECT_EQ(255, t[255]);
    EXPECT_EQ(::GetCapture(), nullptr);
    // The mouse positions went to the parent too: input 128 and output 192 x 255 / 256.
    qdtest::PumpUntilIdle();
    ASSERT_FALSE(parent.positions.empty());
    EXPECT_EQ(LPARAM((191 << 16) | 127), parent.positions.back());

    // Freehand: a click without moving sends nothing; a stroke sends its table.
    curve.SetFreehand(TRUE);
    qdtest::MouseDown(curve.m_hWnd, a.left + 50, a.bottom - 10);
    qdtest::MouseUp(curve.m_hWnd, a.left + 50, a.bottom - 10);
    EXPECT_EQ(2u, parent.tables.size());
    curve.SetCurve(identity.data(), FALSE);
    ASSERT_EQ(3u, parent.tables.size());
    qdtest::MouseDown(curve.m_hWnd, a.left + 100, a.bottom - 10);
    qdtest::MouseMove(curve.m_hWnd, a.left + 140, a.bottom - 10);
    qdtest::MouseUp(curve.m_hWnd, a.left + 140, a.bottom - 10);
    ASSERT_EQ(4u, parent.tables.size());
    // Columns 100..140 drawn at height 10: (10 x 255) / 256 = 9; the rest as drawn from
    // the identity, 60 at height 60 reading back (60 x 255) / 256 = 59.
    EXPECT_EQ(9, parent.tables.back()[120]);
    EXPECT_EQ(59, parent.tables.back()[60]);
}

TEST(CurveWindow, AreasBeyondACurveAndSingleColumns)
{
    CurveParent parent;
    // Larger than 256 x 256: the window is made, its curve keeps to 256 columns and rows.
    CCurveWnd large;
    ASSERT_TRUE(large.Create(WS_VISIBLE, RECT{0, 0, 400, 400}, parent.wnd(), 100));
    ASSERT_NE(nullptr, large.Control());
    EXPECT_EQ(256, large.Control()->Width());
    EXPECT_EQ(256, large.Control()->Height());

    // One column: every drawing and table step takes it as one value.
    CCurveWnd thin;
    ASSERT_TRUE(thin.Create(WS_VISIBLE, RECT{0, 0, 5, 60}, parent.wnd(), 101));
    EXPECT_EQ(1, thin.Control()->Width());
    int counts[256] = {};
    counts[0] = 5;
    thin.ShowHistogram(TRUE, counts);
    thin.SetFreehand(TRUE);
    uint8_t table[256] = {};
    thin.SetCurve(table, TRUE);
    thin.SetFreehand(FALSE);
    thin.SetCurve(table, TRUE);
    qdtest::PumpUntilIdle();
    // Its one column shows bin 0: a bar for a count there, none for a count in bin 255 alone.
    // Above the larger window so that the capture sees it.
    SetWindowPos(thin.m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    const uint32_t bar = BarColour();
    const int column = thin.Area().left, middle = (thin.Area().top + thin.Area().bottom) / 2;
    EXPECT_EQ(bar, qdtest::CaptureClient(thin.m_hWnd).at(column, middle));
    counts[0] = 0;
    counts[255] = 5;
    thin.ShowHistogram(TRUE, counts);
    EXPECT_NE(bar, qdtest::CaptureClient(thin.m_hWnd).at(column, middle));

    // No column at all: no window, and nothing thrown.
    CCurveWnd none;
    EXPECT_FALSE(none.Create(WS_VISIBLE, RECT{0, 0, 4, 60}, parent.wnd(), 102));
}

// ---- the dialogs over an image window -------------------------------------------------

class CurvesWindow : public AdjustWindowFixture {
protected:
    void SetUp() override
    {
        AdjustWindowFixture::SetUp();
        DeleteFileA(GammaPath().c_str());
    }
    void Open(WA* image, int cw = 320, int ch = 240) { AdjustWindowFixture::Open(image, cw, ch); }
    std::vector<uint8_t> Gamma() { return qdtest::ReadFileBytes(GammaPath()); }
};

uint32_t Screen(COLORREF c) { return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c); }

TEST_F(CurvesWindow, LoadedCurvesPreviewAndCancelRestores)
{
    Open(Landscape());
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    // Master identity, red inverted, green halved, blue identity.
    const auto identity = Ramp([](int i) { return i; });
    const std::vector<uint8_t> file =
        CurveFile({identity, Ramp([](int i) { return 255 - i; }), Ramp([](int i) { return i / 2; }), identity}, false);
    const std::string path = Temp("curves_test.gma");
    ASSERT_TRUE(qdtest::WriteFileBytes(path, file));
    const COLORREF sky = Pixel(image, 80, 110), red = Pixel(image, 12, 12);
    const COLORREF skyAfter = RGB(255 - GetRValue(sky), GetGValue(sky) / 2, GetBValue(sky));

    bool previewed = false, shown = false, histogramOn = false;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        Aside(box);
        Tick(box, true);
        Click(box, IDC_ADJUST_LOAD);
        previewed = Pixel(image, 80, 110) == skyAfter && Pixel(image, 12, 12) == RGB(0, 0, 0);
        shown = Shown(80, 110) == Screen(skyAfter);
        // The histogram button draws bars in the curve window; nothing else changes.
        CheckDlgButton(box, IDC_CURVE_HISTOGRAM, BST_CHECKED);
        Click(box, IDC_CURVE_HISTOGRAM);
        histogramOn = IsWindowVisible(GetDlgItem(box, 100)) != FALSE;
        Click(box, IDC_CHANNEL_RED);
        Screenshot("curves_dialog.bmp");
        Tick(box, false);
        Tick(box, true);
        return IDCANCEL;
    });
    answers.Answer(qdtest::FileDialogAnswer(path));
    qdtest::SendCommand(view->m_hWnd, ID_CURVES);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(2u, answers.shown().size());
    EXPECT_EQ("Curves", answers.shown()[0].caption);
    EXPECT_TRUE(previewed);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(histogramOn);
    EXPECT_EQ(before, Bytes(doc->Image()));
    EXPECT_EQ(red, Pixel(image, 12, 12));
    EXPECT_EQ(nullptr, doc->Images().Entry(0));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Screen(sky), Shown(80, 110));
    // Cancel still keeps the curves that were on screen.
    EXPECT_EQ(file, Gamma());
    DeleteFileA(path.c_str());
}

TEST_F(CurvesWindow, DragOnTheCurveAndOkMakeOneUndoStep)
{
    Open(Landscape());
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    std::string input, output;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        Tick(box, true);
        HWND curve = GetDlgItem(box, 100);
        EXPECT_NE(nullptr, curve);
        if (!curve)
            return IDCANCEL;
        RECT r;
        GetClientRect(curve, &r);
        // The curve area: 2 pixels in, 15 above the bottom. Its middle column, on the
        // identity line, pulled up by a quarter of the height.
        const int left = 2, bottom = r.bottom - 15, w = r.right - 4, h = bottom - 2;
        const int x = left + w / 2, y = bottom - (h / 2);
        // The pointer itself waits where the drag ends: the move the system makes up when
        // the drag lets the mouse go reports the pointer's place, and it must not be
        // somewhere else over the curve.
        POINT end{x, y - h / 4};
        ClientToScreen(curve, &end);
        SetCursorPos(end.x, end.y);
        qdtest::MouseDown(curve, x, y);
        qdtest::MouseMove(curve, x, y - h / 4);
        qdtest::MouseUp(curve, x, y - h / 4);
        qdtest::PumpUntilIdle();
        char text[16] = "";
        GetDlgItemTextA(box, IDC_CURVE_INPUT, text, sizeof text);
        input = text;
        GetDlgItemTextA(box, IDC_CURVE_OUTPUT, text, sizeof text);
        output = text;
        return IDOK;
    });
    qdtest::SendCommand(view->m_hWnd, ID_CURVES);
    qdtest::PumpUntilIdle();
    // The value display followed the mouse: about the middle in, three quarters out.
    EXPECT_NEAR(127, atoi(input.c_str()), 3);
    EXPECT_NEAR(191, atoi(output.c_str()), 4);
    // gamma.dat holds the curves of the dialog: every byte went through the master curve.
    const std::vector<uint8_t> gamma = Gamma();
    ASSERT_EQ(1030u, gamma.size());
    const uint8_t* master = gamma.data() + 6;
    EXPECT_NEAR(191, master[128], 4);
    EXPECT_EQ(0, master[0]);
    EXPECT_EQ(255, master[255]);
    for (int c = 1; c < 4; ++c)
        EXPECT_EQ(200, gamma[6 + 256 * c + 200]);
    const std::vector<BYTE> after = Bytes(image);
    for (size_t i = 0; i < before.size(); ++i)
        ASSERT_EQ(master[before[i]], after[i]) << i;
    ASSERT_NE(nullptr, doc->Images().Entry(0));
    EXPECT_EQ(nullptr, doc->Images().Entry(1));
    EXPECT_EQ(before, Bytes(doc->Images().Entry(0)));
    EXPECT_TRUE(doc->IsModified());
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(before, Bytes(doc->Image()));
}

TEST_F(CurvesWindow, BlackPointFromTheImageAndTheLastCurvesNextTime)
{
    Open(Landscape());
    WA* image = doc->Image();
    const COLORREF picked = Pixel(image, 80, 110);
    const int p = (GetRValue(picked) + GetGValue(picked) + GetBValue(picked)) / 3;
    {
        // One answerer at a time: a second one alive would answer the next dialog too.
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            Aside(box);
            Click(box, IDC_PICK_BLACK);
            EXPECT_EQ(BST_CHECKED, IsDlgButtonChecked(box, IDC_PICK_BLACK));
            POINT at = ViewAt(80, 110);
            ClientToScreen(view->m_hWnd, &at);
            ScreenToClient(box, &at);
            SendMessageA(box, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
            EXPECT_EQ(BST_UNCHECKED, IsDlgButtonChecked(box, IDC_PICK_BLACK));
            return IDCANCEL;
        });
        qdtest::SendCommand(view->m_hWnd, ID_CURVES);
        qdtest::PumpUntilIdle();
    }
    // Black point p on the identity (t = 254): up to p black, then p / (254 - p) + 1.
    std::vector<uint8_t> gamma = Gamma();
    ASSERT_EQ(1030u, gamma.size());
    EXPECT_EQ(0, gamma[6 + p - 1]);
    EXPECT_EQ(0, gamma[6 + p]);
    EXPECT_EQ(p / (254 - p) + 1, gamma[6 + p + 1]);
    EXPECT_EQ(255, gamma[6 + 255]);

    // The next dialog starts from those curves: OK with the preview off applies them.
    const std::vector<BYTE> before = Bytes(image);
    qdtest::ModalAnswerer again;
    again.Answer(IDOK);
    qdtest::SendCommand(view->m_hWnd, ID_CURVES);
    qdtest::PumpUntilIdle();
    const std::vector<BYTE> after = Bytes(image);
    for (size_t i = 0; i < before.size(); i += 7)
        ASSERT_EQ(gamma[6 + before[i]], after[i]) << i;
}

TEST_F(CurvesWindow, GreyImageShowsAndSavesTheMasterCurveOnly)
{
    Open(Landscape(WA_KIND_GRAY));
    const std::string path = Temp("curves_grey.gma");
    DeleteFileA(path.c_str());
    bool channelsHidden = false;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        channelsHidden = !IsWindowVisible(GetDlgItem(box, IDC_CHANNEL_RED)) &&
                         !IsWindowVisible(GetDlgItem(box, IDC_CHANNELS_LABEL));
        Click(box, IDC_CURVE_AUTO);
        Click(box, IDC_ADJUST_SAVE);
        return IDCANCEL;
    });
    answers.Answer(qdtest::FileDialogAnswer(path));
    qdtest::SendCommand(view->m_hWnd, ID_CURVES);
    qdtest::PumpUntilIdle();
    EXPECT_TRUE(channelsHidden);
    const std::vector<uint8_t> saved = qdtest::ReadFileBytes(path);
    ASSERT_EQ(262u, saved.size());
    EXPECT_EQ(1, saved[4]);
    EXPECT_EQ(1, saved[5]);
    // The automatic range of the landscape's greys stretched the curve.
    EXPECT_EQ(0, saved[6 + 10]);
    EXPECT_EQ(255, saved[6 + 250]);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), Gamma());
    DeleteFileA(path.c_str());
}

TEST_F(CurvesWindow, SaveThatCannotCreateItsFileSaysSo)
{
    Open(Landscape());
    const struct {
        UINT command;
        const char* file;
    } cases[] = {{ID_CURVES, "curves_locked.gma"}, {ID_HUE_SATURATION, "huesat_locked.hs"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = Temp(c.file);
        ASSERT_TRUE(qdtest::WriteFileBytes(path, {1, 2, 3}));
        // Held open without sharing: the dialog cannot create it anew.
        HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            Click(box, IDC_ADJUST_SAVE);
            return IDCANCEL;
        });
        answers.Answer(qdtest::FileDialogAnswer(path));
        answers.Answer(IDYES);   // replace the file that exists
        answers.Answer(IDOK);
        qdtest::SendCommand(view->m_hWnd, c.command);
        qdtest::PumpUntilIdle();
        CloseHandle(held);
        bool told = false;
        for (const auto& box : answers.shown())
            told = told || box.text.find("File write Error!") != std::string::npos;
        EXPECT_TRUE(told);
        EXPECT_EQ(0, answers.unexpected());
        EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), qdtest::ReadFileBytes(path));
        DeleteFileA(path.c_str());
    }
}

TEST_F(CurvesWindow, HueSaturationMasterHuePreviewsAndOkAppliesOneUndoStep)
{
    Open(Landscape());
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    Host().paint = RGB(255, 0, 0);
    bool redIsCyan = false, viewShowsIt = false, swatchCyan = false;
    std::string sampleHue;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        Aside(box);
        Tick(box, true);
        SetDlgItemTextA(box, IDC_HS_HUE_EDIT, "180");
        redIsCyan = Pixel(image, 12, 12) == RGB(0, 255, 255);
        viewShowsIt = Shown(12, 12) == 0x00FFFF;
        // The red range's swatch and the sample (the paint colour, red) show cyan.
        const qdtest::Pixels swatch = qdtest::CaptureClient(GetDlgItem(box, IDC_HS_SWATCH_RED));
        swatchCyan = !swatch.empty() && swatch.at(swatch.width / 2, swatch.height / 2) == 0x00FFFF;
        char text[16] = "";
        GetDlgItemTextA(box, IDC_HS_SAMPLE_H, text, sizeof text);
        sampleHue = text;
        Screenshot("hue_saturation_dialog.bmp");
        return IDOK;
    });
    qdtest::SendCommand(view->m_hWnd, ID_HUE_SATURATION);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Hue/Saturation", answers.shown()[0].caption);
    EXPECT_TRUE(redIsCyan);
    EXPECT_TRUE(viewShowsIt);
    EXPECT_TRUE(swatchCyan);
    EXPECT_EQ("180", sampleHue);   // 768 x 360 / 1536
    EXPECT_EQ(RGB(0, 255, 255), Pixel(image, 12, 12));
    ASSERT_NE(nullptr, doc->Images().Entry(0));
    EXPECT_EQ(nullptr, doc->Images().Entry(1));
    EXPECT_EQ(before, Bytes(doc->Images().Entry(0)));
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(before, Bytes(doc->Image()));
}

TEST_F(CurvesWindow, HueSaturationOnAPaletteChangesOnlyThePalette)
{
    WA* image = NewImageFromBits(WA_KIND_PAL8, 40, 30, nullptr);
    ASSERT_NE(nullptr, image);
    PALETTEENTRY palette[256] = {};
    palette[1] = PALETTEENTRY{255, 0, 0, 0};
    palette[2] = PALETTEENTRY{0, 0, 255, 0};
    image->SetPaletteEntries(0, 256, palette);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image->RowBits(y)[x] = BYTE(x % 3);
    Open(image);
    image = doc->Image();
    const std::vector<BYTE> rows = Bytes(image);
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        SetDlgItemTextA(box, IDC_HS_HUE_EDIT, "180");
        return IDOK;
    });
    qdtest::SendCommand(view->m_hWnd, ID_HUE_SATURATION);
    qdtest::PumpUntilIdle();
    const PALETTEENTRY red = image->Palette()[1], blue = image->Palette()[2], black = image->Palette()[0];
    EXPECT_EQ(0, red.peRed);
    EXPECT_EQ(255, red.peGreen);
    EXPECT_EQ(255, red.peBlue);
    // Blue (hue 1024) becomes yellow (1792 - 1536 = 256).
    EXPECT_EQ(255, blue.peRed);
    EXPECT_EQ(255, blue.peGreen);
    EXPECT_EQ(0, blue.peBlue);
    EXPECT_EQ(0, black.peRed + black.peGreen + black.peBlue);
    EXPECT_EQ(rows, Bytes(image));
    EXPECT_NE(nullptr, doc->Images().Entry(0));
}

TEST_F(CurvesWindow, HueSaturationFilesAndCancel)
{
    Open(Landscape());
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    const std::string saved = Temp("huesat_saved.hs"), loaded = Temp("huesat_loaded.hs");
    DeleteFileA(saved.c_str());
    // Green range: hue 300 (brought to 60), saturation -50, lightness 7.
    std::vector<uint8_t> file = {'S', 'H', 'D', 'Q', 7};
    for (int i = 0; i < 7; ++i) {
        const int hue = i == 3 ? 300 : 0, sat = i == 3 ? -50 : 0, light = i == 3 ? 7 : 0;
        const int v[3] = {hue, sat, light};
        file.push_back(uint8_t(i));
        for (int x : v) {
            file.push_back(uint8_t(x & 0xFF));
            file.push_back(uint8_t((x >> 8) & 0xFF));
        }
    }
    ASSERT_TRUE(qdtest::WriteFileBytes(loaded, file));
    std::string hue, sat, right;
    bool changed = false;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        Tick(box, true);
        Click(box, IDC_ADJUST_LOAD);
        Click(box, IDC_HS_GREEN);
        char text[16] = "";
        GetDlgItemTextA(box, IDC_HS_HUE_EDIT, text, sizeof text);
        hue = text;
        GetDlgItemTextA(box, IDC_HS_SAT_EDIT, text, sizeof text);
        sat = text;
        GetDlgItemTextA(box, IDC_HS_HUE_RIGHT, text, sizeof text);
        right = text;
        changed = Bytes(image) != before;
        Click(box, IDC_ADJUST_SAVE);
        return IDCANCEL;
    });
    answers.Answer(qdtest::FileDialogAnswer(loaded));
    answers.Answer(qdtest::FileDialogAnswer(saved));
    qdtest::SendCommand(view->m_hWnd, ID_HUE_SATURATION);
    qdtest::PumpUntilIdle();
    EXPECT_EQ("60", hue);   // a colour range's hue reaches 60 either side
    EXPECT_EQ("-50", sat);
    EXPECT_EQ("C", right);
    EXPECT_TRUE(changed);   // the hills are green
    EXPECT_EQ(before, Bytes(image));
    EXPECT_EQ(nullptr, doc->Images().Entry(0));
    // Saved: 54 bytes, the loaded settings with the hue brought into range.
    std::vector<uint8_t> expected = file;
    expected[5 + 7 * 3 + 1] = 60;
    expected[5 + 7 * 3 + 2] = 0;
    EXPECT_EQ(expected, qdtest::ReadFileBytes(saved));
    DeleteFileA(saved.c_str());
    DeleteFileA(loaded.c_str());
}

// Typed with the keyboard: a value is taken when it is a whole number in range, so "-"
// on the way to "-30" waits; leaving a field brings a number to the nearest end of its
// range and anything else back to the value it had; OK (Enter) says what is wrong.
TEST_F(CurvesWindow, HueSaturationTakesNegativeValuesTypedWithTheKeyboard)
{
    Open(Landscape());
    WA* image = doc->Image();
    const COLORREF red = Pixel(image, 12, 12);
    std::string hue, satTyped, sat, light, lightAfterOk;
    int hueSlider = 0, satSlider = 0;
    size_t boxesWhileTyping = 0;
    bool redChanged = false;
    qdtest::ModalAnswerer answers;
    auto text = [](HWND box, int id) {
        char t[16] = "";
        GetDlgItemTextA(box, id, t, sizeof t);
        return std::string(t);
    };
    auto typeInto = [](HWND box, int id, const char* typed) {
        HWND edit = GetDlgItem(box, id);
        qdtest::FocusControl(edit);
        SendMessageA(edit, EM_SETSEL, 0, -1);
        qdtest::TypeKeys(typed);
    };
    answers.Answer([&](HWND box) {
        Aside(box);
        Tick(box, true);
        typeInto(box, IDC_HS_HUE_EDIT, "-30");
        hue = text(box, IDC_HS_HUE_EDIT);
        hueSlider = int(SendDlgItemMessageA(box, IDC_HS_HUE_SLIDER, TBM_GETPOS, 0, 0));
        redChanged = Pixel(image, 12, 12) != red;
        typeInto(box, IDC_HS_SAT_EDIT, "-250");
        satTyped = text(box, IDC_HS_SAT_EDIT);
        typeInto(box, IDC_HS_LIGHT_EDIT, "x");   // the saturation field is left
        sat = text(box, IDC_HS_SAT_EDIT);
        satSlider = int(SendDlgItemMessageA(box, IDC_HS_SAT_SLIDER, TBM_GETPOS, 0, 0));
        qdtest::FocusControl(GetDlgItem(box, IDC_HS_HUE_EDIT));
        light = text(box, IDC_HS_LIGHT_EDIT);
        boxesWhileTyping = answers.shown().size();
        typeInto(box, IDC_HS_LIGHT_EDIT, "-");
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(box, IDOK)));   // Enter
        qdtest::PumpUntilIdle();
        lightAfterOk = text(box, IDC_HS_LIGHT_EDIT);
        return IDCANCEL;
    });
    answers.Answer(IDOK);
    qdtest::SendCommand(view->m_hWnd, ID_HUE_SATURATION);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(0, answers.unexpected());
    EXPECT_EQ(1u, boxesWhileTyping);
    EXPECT_EQ("-30", hue);
    EXPECT_EQ(-30, hueSlider);
    EXPECT_TRUE(redChanged);
    EXPECT_EQ("-250", satTyped);
    EXPECT_EQ("-100", sat);
    EXPECT_EQ(-100, satSlider);
    EXPECT_EQ("0", light);
    ASSERT_EQ(2u, answers.shown().size());
    EXPECT_EQ("Enter a whole number.", answers.TextOf(1));
    EXPECT_EQ("-", lightAfterOk);
    EXPECT_EQ(red, Pixel(doc->Image(), 12, 12));   // cancelled
    EXPECT_EQ(nullptr, doc->Images().Entry(0));
}

// A file of the dialogs' own code that they could not have written (the wrong size, a
// count other than 7) is named in a message and changes nothing; a huge gamma.dat is not
// read beyond what the format holds and the dialog starts from the identity.
TEST_F(CurvesWindow, DamagedSettingsFilesAreSaidAndChangeNothing)
{
    Open(Landscape());
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    // gamma.dat of 1 GiB beginning like a curve file (sparse: only its first bytes are written).
    {
        HANDLE f = CreateFileA(GammaPath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, f);
        DWORD put = 0;
        WriteFile(f, "AMAG\x04\x00", 6, &put, nullptr);
        LARGE_INTEGER at;
        at.QuadPart = int64_t(1) << 30;
        SetFilePointerEx(f, at, nullptr, FILE_BEGIN);
        SetEndOfFile(f);
        CloseHandle(f);
    }
    qdtest::TempDir dir;
    const auto identity = Ramp([](int i) { return i; });
    const auto inverted = Ramp([](int i) { return 255 - i; });
    std::vector<uint8_t> longCurves = CurveFile({inverted, inverted, inverted, inverted}, false);
    longCurves.push_back(0);
    std::vector<uint8_t> shortGrey = CurveFile({inverted}, true);
    shortGrey.pop_back();
    std::vector<uint8_t> hsSix = {'S', 'H', 'D', 'Q', 6};
    hsSix.resize(54, 0);
    hsSix[5 + 1] = 90;   // Master hue 90
    std::vector<uint8_t> hsLong = hsSix;
    hsLong[4] = 7;
    hsLong.push_back(0);
    const std::string gmaLong = dir.file("long.gma"), gmaGrey = dir.file("short.gma"), hs6 = dir.file("six.hs"),
                      hs55 = dir.file("long.hs");
    ASSERT_TRUE(qdtest::WriteFileBytes(gmaLong, longCurves));
    ASSERT_TRUE(qdtest::WriteFileBytes(gmaGrey, shortGrey));
    ASSERT_TRUE(qdtest::WriteFileBytes(hs6, hsSix));
    ASSERT_TRUE(qdtest::WriteFileBytes(hs55, hsLong));

    DWORD opened = 0;
    bool unchanged = false;
    qdtest::ModalAnswerer curves;
    const DWORD start = GetTickCount();
    curves.Answer([&](HWND box) {
        opened = GetTickCount() - start;
        Tick(box, true);
        Click(box, IDC_ADJUST_LOAD);
        Click(box, IDC_ADJUST_LOAD);
        unchanged = Bytes(image) == before;
        return IDCANCEL;
    });
    curves.Answer(qdtest::FileDialogAnswer(gmaLong)).Answer(IDOK);
    curves.Answer(qdtest::FileDialogAnswer(gmaGrey)).Answer(IDOK);
    qdtest::SendCommand(view->m_hWnd, ID_CURVES);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(0, curves.unexpected());
    ASSERT_EQ(5u, curves.shown().size());
    const std::string curvesDamaged = "The curves file is damaged; the settings are unchanged.";
    EXPECT_EQ(curvesDamaged, curves.TextOf(2));
    EXPECT_EQ(curvesDamaged, curves.TextOf(4));
    EXPECT_TRUE(unchanged);
    EXPECT_LT(opened, qdtest::ScaledTimeout(5000));
    // The dialog started from the identity and wrote its own curves back.
    EXPECT_EQ(CurveFile({identity, identity, identity, identity}, false), Gamma());

    std::string hue;
    qdtest::ModalAnswerer hs;
    hs.Answer([&](HWND box) {
        Tick(box, true);   // all 0: the round trip through lightness and saturation may move a unit
        const std::vector<BYTE> previewed = Bytes(image);
        Click(box, IDC_ADJUST_LOAD);
        Click(box, IDC_ADJUST_LOAD);
        char text[16] = "";
        GetDlgItemTextA(box, IDC_HS_HUE_EDIT, text, sizeof text);
        hue = text;
        unchanged = Bytes(image) == previewed;
        return IDCANCEL;
    });
    hs.Answer(qdtest::FileDialogAnswer(hs6)).Answer(IDOK);
    hs.Answer(qdtest::FileDialogAnswer(hs55)).Answer(IDOK);
    qdtest::SendCommand(view->m_hWnd, ID_HUE_SATURATION);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(0, hs.unexpected());
    ASSERT_EQ(5u, hs.shown().size());
    const std::string hsDamaged = "The hue/saturation file is damaged; the settings are unchanged.";
    EXPECT_EQ(hsDamaged, hs.TextOf(2));
    EXPECT_EQ(hsDamaged, hs.TextOf(4));
    EXPECT_EQ("0", hue);
    EXPECT_TRUE(unchanged);
    EXPECT_EQ(before, Bytes(image));
}

}  // namespace
