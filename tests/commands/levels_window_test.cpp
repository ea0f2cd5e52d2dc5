// Levels as the user meets it: the command opens the dialog over a real image window; a
// drag of a slider thumb posts its steps and one end; typed levels, the gamma trackbar and
// the channel buttons preview in the image; Cancel gives the image back byte for byte, OK
// leaves the adjustment with one undo step; settings files are saved, refused and loaded.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "adjust_window_fixture.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "painthost.h"
#include "qdtest.h"
#include "tool_my.h"

namespace {

constexpr UINT kSliderNotify = WM_USER + 956;

// A small landscape: a sky from blue to pale, a sun, a green ground with darker stripes.
// One pixel holds the test's own values: red 105, green 10, blue 200 at (5, 5).
WA* Landscape(int w, int h)
{
    WA* image = NewImageFromBits(WA_KIND_TRUE, w, h, nullptr);
    for (int y = 0; image && y < h; ++y) {
        BYTE* row = image->RowBits(y);   // rows from the bottom
        for (int x = 0; x < w; ++x) {
            BYTE r, g, b;
            if (y < h / 3) {
                r = BYTE(30 + (x * 7 + y * 3) % 40);
                g = BYTE(90 + y * 2 + ((x / 9) % 2) * 30);
                b = BYTE(20 + x % 17);
            } else {
                const int dx = x - w * 3 / 4, dy = y - h * 3 / 4;
                if (dx * dx + dy * dy < (h / 8) * (h / 8)) {
                    r = 250, g = 220, b = 90;
                } else {
                    r = BYTE(60 + y * 120 / h);
                    g = BYTE(110 + y * 100 / h);
                    b = BYTE(180 + y * 70 / h);
                }
            }
            row[3 * x] = b;
            row[3 * x + 1] = g;
            row[3 * x + 2] = r;
        }
    }
    if (image) {
        BYTE* p = image->RowBits(5) + 3 * 5;
        p[0] = 200;
        p[1] = 10;
        p[2] = 105;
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

// Red, green, blue of a truecolor pixel.
std::vector<int> Rgb(WA* image, int x, int y)
{
    const BYTE* p = image->RowBits(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

std::string Text(HWND box, int id)
{
    char text[64] = "";
    GetDlgItemTextA(box, id, text, sizeof text);
    return text;
}

void Tick(HWND box, bool on)
{
    CheckDlgButton(box, IDC_ADJUST_PREVIEW, on ? BST_CHECKED : BST_UNCHECKED);
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_ADJUST_PREVIEW, BN_CLICKED), LPARAM(GetDlgItem(box, IDC_ADJUST_PREVIEW)));
}

// A click on a button, handled before the call returns.
void Press(HWND box, int id)
{
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), LPARAM(GetDlgItem(box, id)));
}

void Gamma(HWND box, int position, int code)
{
    HWND bar = GetDlgItem(box, IDC_LEVELS_GAMMA_SLIDER);
    SendMessageA(bar, TBM_SETPOS, TRUE, position);
    SendMessageA(box, WM_HSCROLL, MAKEWPARAM(code, position), LPARAM(bar));
}

// The two sliders (child id 200), the input slider above the output slider.
std::vector<HWND> Sliders(HWND box)
{
    std::vector<HWND> found;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) == 200)
            found.push_back(c);
    std::sort(found.begin(), found.end(), [](HWND a, HWND b) {
        RECT ra, rb;
        GetWindowRect(a, &ra);
        GetWindowRect(b, &rb);
        return ra.top < rb.top;
    });
    return found;
}

// The whole screen into QD_SHOT_DIR, when it is set.
void Shot(const char* name)
{
    const char* dir = getenv("QD_SHOT_DIR");
    if (!dir)
        return;
    HDC screen = GetDC(nullptr);
    const qdtest::Pixels px =
        qdtest::CaptureDC(screen, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ReleaseDC(nullptr, screen);
    qdtest::SaveBmp(px, std::string(dir) + "\\" + name);
}

// Every channel's levels and gamma as the dialog shows them, channel by channel; the
// master channel is current afterwards.
std::string AllLevels(HWND box)
{
    std::string all;
    for (int channel : {IDC_LEVELS_RED, IDC_LEVELS_GREEN, IDC_LEVELS_BLUE, IDC_LEVELS_MASTER}) {
        Press(box, channel);
        for (int id : {IDC_LEVELS_IN_BLACK, IDC_LEVELS_IN_WHITE, IDC_LEVELS_OUT_BLACK, IDC_LEVELS_OUT_WHITE,
                       IDC_LEVELS_GAMMA})
            all += Text(box, id) + "/";
        all += " ";
    }
    return all;
}

class LevelsWindow : public AdjustWindowFixture {
protected:
    void RunLevels()
    {
        qdtest::SendCommand(view->m_hWnd, ID_LEVELS);
        qdtest::PumpUntilIdle();
    }
};

TEST_F(LevelsWindow, ThumbDragPostsStepsThenOneEndAndPreviewsAtTheEnd)
{
    Open(Landscape(120, 90));
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    int steps = 0, ends = 0, endValue = -1, expected = -1;
    bool stillDuringDrag = false;
    std::string shownWhite, pinned;
    std::vector<int> afterEnd;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        Tick(box, true);
        const std::vector<HWND> sliders = Sliders(box);
        if (sliders.size() != 2)
            return IDCANCEL;
        HWND input = sliders[0];
        RECT client;
        GetClientRect(input, &client);
        // The groove runs from half a thumb (11 wide) in from the left to (11 + 1) / 2 in
        // from the right; the white point's thumb (at 255) sits at its right end.
        const int left = 11 / 2, right = client.right - 6;
        const int y = 10;
        qdtest::MouseDown(input, right, y);
        for (int dx : {8, 20, 35, 61})
            qdtest::MouseMove(input, right - dx, y);
        qdtest::MouseUp(input, right - 61, y);
        expected = (right - 61 - left) * 255 / (right - left);
        // The notifications are posted: take them from the queue, counting, and hand the
        // drag's steps to the dialog before its end.
        std::vector<MSG> posted;
        MSG m;
        while (PeekMessageA(&m, box, kSliderNotify, kSliderNotify, PM_REMOVE))
            posted.push_back(m);
        for (const MSG& p : posted) {
            if (p.wParam == 5)
                ++steps;
            if (p.wParam == 8) {
                ++ends;
                endValue = reinterpret_cast<const int*>(p.lParam)[1];
            }
            if (p.wParam == 8)
                stillDuringDrag = Bytes(image) == before;
            DispatchMessageA(&p);
        }
        shownWhite = Text(box, IDC_LEVELS_IN_WHITE);
        afterEnd = Rgb(image, 5, 5);
        // The output black's thumb dragged far beyond the groove's right end stops there
        // and reports the range's end.
        HWND output = sliders[1];
        qdtest::MouseDown(output, left, y);
        qdtest::MouseMove(output, left + 3000, y);
        qdtest::MouseUp(output, left + 3000, y);
        qdtest::PumpUntilIdle();
        pinned = Text(box, IDC_LEVELS_OUT_BLACK);
        return IDCANCEL;
    });
    RunLevels();
    ASSERT_EQ(1u, answers.shown().size());
    EXPECT_EQ("Levels", answers.shown()[0].caption);
    EXPECT_EQ(4, steps);
    EXPECT_EQ(1, ends);
    ASSERT_GT(expected, 0);
    EXPECT_EQ(expected, endValue);
    EXPECT_EQ(std::to_string(expected), shownWhite);
    EXPECT_TRUE(stillDuringDrag);
    EXPECT_EQ("255", pinned);
    // Red 105, green 10 and blue 200 against the new white point, by hand.
    const auto level = [&](int v) { return v >= expected ? 255 : int(v * 255.0 / expected + 0.5); };
    EXPECT_EQ((std::vector<int>{level(105), level(10), level(200)}), afterEnd);
    EXPECT_EQ(before, Bytes(doc->Image()));
}

TEST_F(LevelsWindow, TypedLevelsAndChannelsPreviewCancelRestoresExactly)
{
    Open(Landscape(120, 90));
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    std::vector<int> master, withRed;
    bool untouchedWhileOff = false;
    std::string constrained, gamma127, gamma128, redShown;
    bool buttonsShown = false, refusedKept = false;
    int buttonsWithIcons = 0;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        buttonsShown = IsWindowVisible(GetDlgItem(box, IDC_LEVELS_RED)) != FALSE;
        for (int id : {IDC_LEVELS_MASTER, IDC_LEVELS_RED, IDC_LEVELS_GREEN, IDC_LEVELS_BLUE, IDC_LEVELS_PICK_BLACK,
                       IDC_LEVELS_PICK_GREY, IDC_LEVELS_PICK_WHITE})
            buttonsWithIcons += SendDlgItemMessageA(box, id, BM_GETIMAGE, IMAGE_ICON, 0) != 0;
        SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "10");
        SetDlgItemTextA(box, IDC_LEVELS_IN_WHITE, "200");
        untouchedWhileOff = Bytes(image) == before;
        Tick(box, true);
        // 105 -> 95 x 255 / 190 + 0.5 = 128; 10 -> 0; 200 -> 255.
        master = Rgb(image, 5, 5);
        // Red inverted: 105 becomes 150, then the master's 140 x 255 / 190 + 0.5 = 188.
        Press(box, IDC_LEVELS_RED);
        redShown = Text(box, IDC_LEVELS_IN_BLACK) + "/" + Text(box, IDC_LEVELS_IN_WHITE);
        SetDlgItemTextA(box, IDC_LEVELS_OUT_BLACK, "255");
        SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "0");
        withRed = Rgb(image, 5, 5);
        // The input black stays below the white: 250 over 240 gives 238.
        SetDlgItemTextA(box, IDC_LEVELS_IN_WHITE, "240");
        SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "250");
        constrained = Text(box, IDC_LEVELS_IN_BLACK);
        // The gamma trackbar: 127 shows 0.99 and 128 shows 1.01 over 0..255.
        SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "0");
        SetDlgItemTextA(box, IDC_LEVELS_IN_WHITE, "255");
        Gamma(box, 127, TB_THUMBTRACK);
        Gamma(box, 127, TB_ENDTRACK);
        gamma127 = Text(box, IDC_LEVELS_GAMMA);
        Gamma(box, 128, TB_ENDTRACK);
        gamma128 = Text(box, IDC_LEVELS_GAMMA);
        // A level beyond 255 is refused with the framework's range message.
        const std::vector<int> held = Rgb(image, 5, 5);
        SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "300");
        refusedKept = Rgb(image, 5, 5) == held;
        return IDCANCEL;
    });
    answers.Answer(IDOK);
    RunLevels();
    ASSERT_EQ(2u, answers.shown().size());
    EXPECT_NE(std::string::npos, answers.TextOf(1).find("255")) << answers.TextOf(1);
    EXPECT_TRUE(refusedKept);
    EXPECT_TRUE(buttonsShown);
    EXPECT_EQ(7, buttonsWithIcons) << "the channel and picker buttons show their pictures";
    EXPECT_TRUE(untouchedWhileOff);
    EXPECT_EQ((std::vector<int>{128, 0, 255}), master);
    EXPECT_EQ("0/255", redShown);
    EXPECT_EQ((std::vector<int>{188, 0, 255}), withRed);
    EXPECT_EQ("238", constrained);
    EXPECT_EQ("0.99", gamma127);
    EXPECT_EQ("1.01", gamma128);
    // Cancel: every byte as before, nothing on the undo ring, the document unchanged.
    EXPECT_EQ(before, Bytes(doc->Image()));
    EXPECT_EQ(nullptr, doc->Images().Entry(0));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(LevelsWindow, OkAppliesOneUndoStep)
{
    Open(Landscape(240, 180), 420, 330);
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        // Preview off: OK applies the adjustment once before closing.
        SetDlgItemTextA(box, IDC_LEVELS_OUT_BLACK, "255");
        SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "0");
        if (getenv("QD_SHOT_DIR")) {
            SetDlgItemTextA(box, IDC_LEVELS_OUT_BLACK, "0");
            SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "255");
            SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "40");
            SetDlgItemTextA(box, IDC_LEVELS_IN_WHITE, "220");
            Tick(box, true);
            qdtest::PumpUntilIdle();
            Shot("levels-dialog.bmp");
            Tick(box, false);
            SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "0");
            SetDlgItemTextA(box, IDC_LEVELS_IN_WHITE, "255");
            SetDlgItemTextA(box, IDC_LEVELS_OUT_BLACK, "255");
            SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "0");
        }
        return IDOK;
    });
    RunLevels();
    // Inverted: every byte is 255 - byte.
    std::vector<BYTE> inverted = before;
    for (int y = 0; y < image->m_nHeight; ++y)
        for (int i = 0; i < 3 * image->m_nWidth; ++i) {
            BYTE& b = inverted[size_t(y) * image->m_nBytesPerRow + i];
            b = BYTE(255 - b);
        }
    EXPECT_EQ(inverted, Bytes(doc->Image()));
    ASSERT_NE(nullptr, doc->Images().Entry(0));
    EXPECT_EQ(nullptr, doc->Images().Entry(1));
    EXPECT_EQ(before, Bytes(doc->Images().Entry(0)));
    EXPECT_TRUE(doc->IsModified());
    qdtest::SendCommand(view->m_hWnd, ID_EDIT_UNDO);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(before, Bytes(doc->Image()));
}

TEST_F(LevelsWindow, SettingsFilesSavedRefusedAndLoaded)
{
    Open(Landscape(60, 40));
    qdtest::TempDir dir;
    const std::string saved = dir.file("mine.lvs"), locked = dir.file("locked.lvs"), grey = dir.file("grey.lvs"),
                      other = dir.file("other.lvs");
    // A grey file written by hand: input 20..220, output 5..250, exponent 0.5 (gamma 2).
    std::vector<uint8_t> greyFile = {'S', 'L', 'V', 'L', 1, 1, 20, 220, 5, 250, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F};
    greyFile.resize(6 + 268, 0);
    ASSERT_TRUE(qdtest::WriteFileBytes(grey, greyFile));
    ASSERT_TRUE(qdtest::WriteFileBytes(other, {'S', 'H', 'D', 'Q', 1, 0, 1, 2, 3}));
    ASSERT_TRUE(qdtest::WriteFileBytes(locked, {0}));
    // Held without sharing, so that the dialog cannot create it anew.
    HANDLE hold = CreateFileA(locked.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);

    std::string afterOther, afterGrey, blueAfterGrey, gammaAfterGrey;
    qdtest::ModalAnswerer answers;
    answers
        .Answer([&](HWND box) {
            SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "12");
            Press(box, IDC_LEVELS_BLUE);
            SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "99");
            Press(box, IDC_LEVELS_MASTER);
            Press(box, IDC_LEVELS_SAVE);   // saved
            Press(box, IDC_LEVELS_SAVE);   // refused: "File write Error!"
            Press(box, IDC_LEVELS_LOAD);   // another magic: nothing changes
            afterOther = Text(box, IDC_LEVELS_IN_BLACK);
            Press(box, IDC_LEVELS_LOAD);   // the grey file
            afterGrey = Text(box, IDC_LEVELS_IN_BLACK) + "/" + Text(box, IDC_LEVELS_IN_WHITE) + "/" +
                        Text(box, IDC_LEVELS_OUT_BLACK) + "/" + Text(box, IDC_LEVELS_OUT_WHITE);
            gammaAfterGrey = Text(box, IDC_LEVELS_GAMMA);
            Press(box, IDC_LEVELS_BLUE);
            blueAfterGrey = Text(box, IDC_LEVELS_OUT_WHITE);
            return IDCANCEL;
        })
        .Answer(qdtest::FileDialogAnswer(saved))
        .Answer(qdtest::FileDialogAnswer(locked))
        .Answer(IDYES)   // replace the existing file
        .Answer(IDOK)    // the write error
        .Answer(qdtest::FileDialogAnswer(other))
        .Answer(qdtest::FileDialogAnswer(grey));
    RunLevels();
    CloseHandle(hold);
    EXPECT_EQ(0, answers.unexpected());
    ASSERT_EQ(7u, answers.shown().size());
    EXPECT_EQ("File write Error!", answers.TextOf(4));

    const std::vector<uint8_t> file = qdtest::ReadFileBytes(saved);
    ASSERT_EQ(6u + 268u * 4, file.size());
    EXPECT_EQ(0, memcmp("SLVL", file.data(), 4));
    EXPECT_EQ(4, file[4]);
    EXPECT_EQ(0, file[5]);
    EXPECT_EQ(12, file[6]);                    // master input black
    EXPECT_EQ(99, file[6 + 3 * 268 + 3]);      // blue output white
    EXPECT_EQ(255, file[6 + 268 + 3]);         // red untouched

    EXPECT_EQ("12", afterOther);
    EXPECT_EQ("20/220/5/250", afterGrey);
    EXPECT_EQ("2.00", gammaAfterGrey);
    EXPECT_EQ("255", blueAfterGrey);   // blue was reset by the grey file
}

TEST_F(LevelsWindow, DamagedSettingsFileSaysSoAndKeepsEveryLevel)
{
    Open(Landscape(60, 40));
    qdtest::TempDir dir;
    // Four records, each input 30..200, output 10..240, exponent 1 (1.0 is 0x3FF0...).
    std::vector<uint8_t> colour = {'S', 'L', 'V', 'L', 4, 0};
    for (int i = 0; i < 4; ++i) {
        const std::vector<uint8_t> record = {30, 200, 10, 240, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
        colour.insert(colour.end(), record.begin(), record.end());
        colour.resize(colour.size() + 256, 0);
    }
    // The green record's exponent 50.0 (0x4049...), beyond any gamma the dialog shows; the
    // master and red records before it are sound.
    std::vector<uint8_t> wildExponent = colour;
    wildExponent[6 + 2 * 268 + 10] = 0x49;
    wildExponent[6 + 2 * 268 + 11] = 0x40;
    // Cut off after three records: the blue one is missing.
    const std::vector<uint8_t> threeRecords(colour.begin(), colour.begin() + 6 + 3 * 268);
    // The red record's input black above its input white.
    std::vector<uint8_t> crossed = colour;
    crossed[6 + 268] = 220;
    const std::string wild = dir.file("wild.lvs"), cut = dir.file("cut.lvs"), cross = dir.file("crossed.lvs");
    ASSERT_TRUE(qdtest::WriteFileBytes(wild, wildExponent));
    ASSERT_TRUE(qdtest::WriteFileBytes(cut, threeRecords));
    ASSERT_TRUE(qdtest::WriteFileBytes(cross, crossed));

    std::string before, afterWild, afterCut, afterCrossed;
    qdtest::ModalAnswerer answers;
    answers
        .Answer([&](HWND box) {
            SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "12");
            SetDlgItemTextA(box, IDC_LEVELS_GAMMA, "1.50");
            Press(box, IDC_LEVELS_RED);
            SetDlgItemTextA(box, IDC_LEVELS_OUT_BLACK, "7");
            Press(box, IDC_LEVELS_BLUE);
            SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "99");
            before = AllLevels(box);
            Press(box, IDC_LEVELS_LOAD);
            afterWild = AllLevels(box);
            Press(box, IDC_LEVELS_LOAD);
            afterCut = AllLevels(box);
            Press(box, IDC_LEVELS_LOAD);
            afterCrossed = AllLevels(box);
            return IDCANCEL;
        })
        .Answer(qdtest::FileDialogAnswer(wild))
        .Answer(IDOK)
        .Answer(qdtest::FileDialogAnswer(cut))
        .Answer(IDOK)
        .Answer(qdtest::FileDialogAnswer(cross))
        .Answer(IDOK);
    RunLevels();
    EXPECT_EQ(0, answers.unexpected());
    ASSERT_EQ(7u, answers.shown().size());
    const std::string damaged = "The levels file is damaged; the settings are unchanged.";
    EXPECT_EQ(damaged, answers.TextOf(2));
    EXPECT_EQ(damaged, answers.TextOf(4));
    EXPECT_EQ(damaged, answers.TextOf(6));
    EXPECT_EQ(before, afterCrossed);
    // The values set are there, and no load changed any of them.
    EXPECT_EQ("0/255/7/255/1.00/ 0/255/0/255/1.00/ 0/255/0/99/1.00/ 12/255/0/255/1.50/ ", before);
    EXPECT_EQ(before, afterWild);
    EXPECT_EQ(before, afterCut);
}

TEST_F(LevelsWindow, GreyImageHidesTheChannelsAndSavesOneRecord)
{
    WA* image = NewImageFromBits(WA_KIND_GRAY, 40, 30, nullptr);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            image->RowBits(y)[x] = BYTE(x * 6);
    Open(image);
    qdtest::TempDir dir;
    const std::string path = dir.file("grey.lvs");
    bool hidden = false;
    qdtest::ModalAnswerer answers;
    answers
        .Answer([&](HWND box) {
            hidden = !IsWindowVisible(GetDlgItem(box, IDC_LEVELS_RED)) &&
                     !IsWindowVisible(GetDlgItem(box, IDC_LEVELS_CHANNELS));
            SetDlgItemTextA(box, IDC_LEVELS_OUT_BLACK, "255");
            SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "0");
            Press(box, IDC_LEVELS_SAVE);
            return IDOK;
        })
        .Answer(qdtest::FileDialogAnswer(path));
    RunLevels();
    EXPECT_TRUE(hidden);
    const std::vector<uint8_t> file = qdtest::ReadFileBytes(path);
    ASSERT_EQ(6u + 268u, file.size());
    EXPECT_EQ(1, file[4]);
    EXPECT_EQ(1, file[5]);
    EXPECT_EQ(255 - 36, doc->Image()->RowBits(3)[6]);
}

TEST_F(LevelsWindow, SelectionAndPaletteConfineThePreview)
{
    // Truecolor inside a rectangle selection: only the rectangle changes.
    Open(Landscape(60, 40));
    WA* image = doc->Image();
    const std::vector<int> out = Rgb(image, 40, 30);
    const QNRect r = {2, 2, 10, 10};
    doc->SetSelection(CreateRectFrg(&r, FALSE));
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "10");
        SetDlgItemTextA(box, IDC_LEVELS_IN_WHITE, "200");
        return IDOK;
    });
    RunLevels();
    EXPECT_EQ((std::vector<int>{128, 0, 255}), Rgb(image, 5, 5));
    EXPECT_EQ(out, Rgb(image, 40, 30));
    CloseAllWindows();

    // An 8-bit paletted image: the palette is mapped, the indices stay; Cancel gives the
    // palette back.
    WA* paletted = NewImageFromBits(WA_KIND_PAL8, 16, 16, nullptr);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            paletted->RowBits(y)[x] = BYTE(y * 16 + x);
    Open(paletted);
    const std::vector<BYTE> indices = Bytes(paletted);
    PALETTEENTRY saved[256];
    memcpy(saved, paletted->Palette(), sizeof saved);
    bool mapped = true, indicesKept = false;
    qdtest::ModalAnswerer again;
    again.Answer([&](HWND box) {
        Tick(box, true);
        SetDlgItemTextA(box, IDC_LEVELS_OUT_BLACK, "255");
        SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "0");
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY& now = paletted->Palette()[i];
            mapped = mapped && now.peRed == 255 - saved[i].peRed && now.peGreen == 255 - saved[i].peGreen &&
                     now.peBlue == 255 - saved[i].peBlue;
        }
        indicesKept = Bytes(paletted) == indices;
        return IDCANCEL;
    });
    RunLevels();
    EXPECT_TRUE(mapped);
    EXPECT_TRUE(indicesKept);
    EXPECT_EQ(0, memcmp(saved, paletted->Palette(), sizeof saved));
    EXPECT_EQ(nullptr, doc->Images().Entry(0));
}

TEST_F(LevelsWindow, PickersSetTheCurrentChannelsPoints)
{
    Open(Landscape(60, 40));
    POINT at;
    ImagePointToView(POINT{5, 5}, &at, view);
    ::ClientToScreen(view->m_hWnd, &at);
    std::string black, red, white;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        Aside(box);   // so that the point shows the view
        const auto pick = [&](int picker) {
            Press(box, picker);
            const bool checked = IsDlgButtonChecked(box, picker) == BST_CHECKED && GetCapture() == box;
            POINT client = at;
            ScreenToClient(box, &client);
            qdtest::MouseUp(box, client.x, client.y);
            return checked && IsDlgButtonChecked(box, picker) == BST_UNCHECKED && GetCapture() != box;
        };
        // Master: (blue 200 + 4 x green 10 + 2 x red 105 + 3) / 7 = 64.
        EXPECT_TRUE(pick(IDC_LEVELS_PICK_BLACK));
        black = Text(box, IDC_LEVELS_IN_BLACK);
        Press(box, IDC_LEVELS_RED);
        EXPECT_TRUE(pick(IDC_LEVELS_PICK_WHITE));
        red = Text(box, IDC_LEVELS_IN_WHITE);
        Press(box, IDC_LEVELS_BLUE);
        SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "100");
        // Blue 200 lies halfway up 100..255 at (100 / 155): the gamma that maps it to the
        // middle is 1 / (ln 0.5 / ln(100 / 155)) = 0.63.
        EXPECT_TRUE(pick(IDC_LEVELS_PICK_GREY));
        white = Text(box, IDC_LEVELS_GAMMA);
        return IDCANCEL;
    });
    RunLevels();
    EXPECT_EQ("64", black);
    EXPECT_EQ("105", red);
    EXPECT_EQ("0.63", white);
}

TEST_F(LevelsWindow, HistogramAndRampShowWhatTheyHold)
{
    // Every pixel grey 128 except one column of 40: the combined values 128 and 40.
    WA* image = NewImageFromBits(WA_KIND_TRUE, 50, 20, nullptr);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 50; ++x)
            memset(image->RowBits(y) + 3 * x, x == 7 ? 40 : 128, 3);
    Open(image);
    qdtest::Pixels histogram, ramp;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            if (GetDlgCtrlID(c) == 100)
                histogram = qdtest::CaptureClient(c);
            if (GetDlgCtrlID(c) == 300)
                ramp = qdtest::CaptureClient(c);
        }
        return IDCANCEL;
    });
    RunLevels();
    ASSERT_FALSE(histogram.empty());
    ASSERT_FALSE(ramp.empty());
    // The plot lies 2 pixels inside the frame; column j shows bin 255 j / (columns - 1).
    // Bin 128 holds 980 counts and reaches the top; bin 40 holds 20: 20 / 980 of the height.
    const int columns = histogram.width - 4, top = 2, bottom = histogram.height - 2;
    const int middle = (top + bottom) / 2, low = bottom - 1;
    for (int j = 0; j < columns; ++j) {
        const int bin = 255 * j / (columns - 1);
        SCOPED_TRACE(j);
        if (bin == 128) {
            EXPECT_EQ(0u, histogram.at(2 + j, middle));
        } else {
            EXPECT_NE(0u, histogram.at(2 + j, middle));
        }
        if (bin == 40 && (bottom - top) * 20 / 980 >= 1) {
            EXPECT_EQ(0u, histogram.at(2 + j, low));
        }
    }
    // The ramp: a black frame, then column x grey 255 x / (width - 1).
    EXPECT_EQ(0u, ramp.at(0, ramp.height / 2));
    for (int x : {1, ramp.width / 3, ramp.width / 2, ramp.width - 2}) {
        const uint32_t v = uint32_t(255 * x / (ramp.width - 1));
        EXPECT_EQ(v << 16 | v << 8 | v, ramp.at(x, ramp.height / 2)) << x;
    }
}

TEST_F(LevelsWindow, ResetGoesBackToTheIdentityOnTheMasterChannel)
{
    Open(Landscape(60, 40));
    WA* image = doc->Image();
    const std::vector<BYTE> before = Bytes(image);
    std::string shown;
    bool masterChecked = false, changedFirst = false, identity = false;
    qdtest::ModalAnswerer answers;
    answers.Answer([&](HWND box) {
        Tick(box, true);
        SetDlgItemTextA(box, IDC_LEVELS_IN_BLACK, "30");
        Press(box, IDC_LEVELS_GREEN);
        SetDlgItemTextA(box, IDC_LEVELS_OUT_WHITE, "90");
        SetDlgItemTextA(box, IDC_LEVELS_GAMMA, "2.5");
        changedFirst = Bytes(image) != before;
        Press(box, IDC_LEVELS_RESET);
        shown = Text(box, IDC_LEVELS_IN_BLACK) + "/" + Text(box, IDC_LEVELS_IN_WHITE) + "/" +
                Text(box, IDC_LEVELS_GAMMA) + "/" + Text(box, IDC_LEVELS_OUT_BLACK) + "/" +
                Text(box, IDC_LEVELS_OUT_WHITE) + "/" +
                std::to_string(SendDlgItemMessageA(box, IDC_LEVELS_GAMMA_SLIDER, TBM_GETPOS, 0, 0));
        masterChecked = IsDlgButtonChecked(box, IDC_LEVELS_MASTER) == BST_CHECKED &&
                        IsDlgButtonChecked(box, IDC_LEVELS_GREEN) == BST_UNCHECKED;
        identity = Bytes(image) == before;
        return IDCANCEL;
    });
    RunLevels();
    EXPECT_TRUE(changedFirst);
    EXPECT_EQ("0/255/1.00/0/255/127", shown);
    EXPECT_TRUE(masterChecked);
    EXPECT_TRUE(identity);
}

TEST_F(LevelsWindow, CommandEnablesByKindAndSelection)
{
    const struct {
        int kind;
        bool selection;
        bool enabled;
    } cases[] = {
        {WA_KIND_BW, false, false},  {WA_KIND_PAL4, false, true}, {WA_KIND_PAL8, true, false},
        {WA_KIND_GRAY, true, true},  {WA_KIND_TRUE, true, true},
    };
    for (const auto& c : cases) {
        Open(NewImageFromBits(c.kind, 20, 20, nullptr));
        if (c.selection) {
            const QNRect r = {2, 2, 8, 8};
            doc->SetSelection(CreateRectFrg(&r, FALSE));
        }
        struct Probe : CCmdUI {
            BOOL enabled = TRUE;
            void Enable(BOOL on) override { enabled = on; }
        } probe;
        probe.m_nID = ID_LEVELS;
        probe.DoUpdate(view, TRUE);
        EXPECT_EQ(c.enabled, probe.enabled != FALSE) << c.kind << " " << c.selection;
        CloseAllWindows();
    }
}

}  // namespace
