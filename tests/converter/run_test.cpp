// Conversion runs of quillet's main dialog inside this test program: a list of small BMP
// files converted to BMP, GIF, PNG and JPEG at 2, 16, 256 colours and truecolor with the
// standard, web and optimized palettes, the results compared with colours worked out by
// hand (and listed for the ImageMagick read-back that runs after this program); the
// overwrite query, the export options and CONVERT.INI, the refusals of GIF in truecolor
// and JPEG in 256 colours, Esc, a save that throws and a palette with nothing to read.
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "qdtest.h"
#include <commctrl.h>
#include <shlobj.h>
#include "quillet_fixtures.h"
#include "resource.h"

using qfix::Colour;
using qfix::Picture;

namespace {

// The sixteen colours of the fixtures, and what each becomes without dithering: two
// colours by grey level (the average of the three), the eight corners of the colour cube
// by distance, the 6 x 6 x 6 cube by distance (each channel to its nearest multiple of 51).
struct Expected {
    // One fixture colour and its result under each kind of palette. The tests pick a column by
    // pointer to member, so the same table gives both the source picture and the expected one.
    Colour source, twoColours, corners, cube;
};
const Colour kBlack{0, 0, 0}, kWhite{255, 255, 255};
// Worked rows: {0, 160, 0} averages 53 and goes black, 160 is nearer 255 than 0 so its corner is
// green, and the nearest multiple of 51 is 153. In {235, 250, 210} the 235 is 31 from 204 but 20
// from 255, so it rises, while 210 falls to 204. The sixteen sources all differ, so an optimized
// palette of 16 can hold them exactly.
const Expected kTable[16] = {
    {{0, 0, 0}, kBlack, {0, 0, 0}, {0, 0, 0}},
    {{255, 255, 255}, kWhite, {255, 255, 255}, {255, 255, 255}},
    {{250, 5, 5}, kBlack, {255, 0, 0}, {255, 0, 0}},
    {{0, 160, 0}, kBlack, {0, 255, 0}, {0, 153, 0}},
    {{10, 10, 245}, kBlack, {0, 0, 255}, {0, 0, 255}},
    {{240, 240, 20}, kWhite, {255, 255, 0}, {255, 255, 0}},
    {{20, 240, 240}, kWhite, {0, 255, 255}, {0, 255, 255}},
    {{200, 0, 120}, kBlack, {255, 0, 0}, {204, 0, 102}},
    {{51, 102, 153}, kBlack, {0, 0, 255}, {51, 102, 153}},
    {{40, 40, 40}, kBlack, {0, 0, 0}, {51, 51, 51}},
    {{220, 220, 220}, kWhite, {255, 255, 255}, {204, 204, 204}},
    {{153, 204, 255}, kWhite, {255, 255, 255}, {153, 204, 255}},
    {{102, 0, 51}, kBlack, {0, 0, 0}, {102, 0, 51}},
    {{235, 250, 210}, kWhite, {255, 255, 255}, {255, 255, 204}},
    {{30, 60, 20}, kBlack, {0, 0, 0}, {51, 51, 0}},
    {{255, 153, 204}, kWhite, {255, 255, 255}, {255, 153, 204}},
};

// Fixture "one": 4 x 4, the sixteen colours row by row; "two": 4 x 2 of the even ones.
Picture FixturePicture(bool second, Colour Expected::*column)
{
    Picture p;
    p.width = 4;
    p.height = second ? 2 : 4;
    // The second picture takes entries 0, 2, 4 up to 14 for its eight pixels. Source and expected
    // pictures use the same order, so they can be compared pixel by pixel.
    for (int i = 0; i < p.width * p.height; ++i)
        p.px.push_back(kTable[second ? (i * 2) % 16 : i].*column);
    return p;
}

// What the main dialog shows and answers during a run.
class Run : public ::testing::Test {
protected:
    // Each test starts without stored settings and without CONVERT.INI, so options chosen in one
    // test cannot decide another. The fixtures are written afresh into the test's own folder.
    void SetUp() override
    {
        qfix::App();
        qfix::ClearSettings();
        DeleteFileA(ConvertIni().c_str());
        in_ = source_.path() + "\\";
        ASSERT_TRUE(qfix::WriteBmp24(in_ + "one.bmp", FixturePicture(false, &Expected::source)));
        ASSERT_TRUE(qfix::WriteBmp24(in_ + "two.bmp", FixturePicture(true, &Expected::source)));
    }
    // The file is expected beside the running test program, since a null module handle gives the
    // path of the program itself.
    static std::string ConvertIni()
    {
        char path[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, path, MAX_PATH);
        std::string s = path;
        return s.substr(0, s.find_last_of('\\')) + "\\CONVERT.INI";
    }
    // Presses Convert with the output folder `out`; the answerer of the caller takes the
    // boxes the run opens, the folder browser first.
    void Convert(qfix::MainDialog& dlg, const std::string& out)
    {
        // This must be set before the button is pressed, because the handler from FolderOk reads
        // it while the run is going on.
        folder_ = out;
        dlg->m_strOutputPath = out + "\\";
        // The checks that follow look at the finished run, so this call must not return before the
        // run and its boxes are done.
        qdtest::SendCommand(dlg.hwnd(), IDOK, BN_CLICKED, GetDlgItem(dlg.hwnd(), IDOK));
        // The folder browser opened on the output folder, and OK chose it.
        EXPECT_EQ(out + "\\", qfix::SettingText("OUTPUTPATH"));
        // These hold after every run, also one that was cancelled or failed: the dialog is no
        // longer converting and its status text is empty.
        EXPECT_FALSE(dlg->m_bConverting);
        EXPECT_EQ("", dlg.Status());
    }
    // The folder browser: it opens on the output folder, and OK chooses it. (Wine's browser
    // now and then fails to select a folder it is given when it opens; it is given it again.)
    qdtest::ModalAnswerer::Handler FolderOk()
    {
        // Captures the fixture and not the folder, so a handler made before Convert still sees the
        // folder that Convert sets.
        return [this](HWND box) {
            HWND tree = FindWindowExA(box, nullptr, "SysTreeView32", nullptr);
            // Repeats only while the tree has no selected item, and at most five times, so a
            // browser that never takes the folder cannot hang the test.
            for (int i = 0; i < 5 && !SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0); ++i)
                SendMessageA(box, BFFM_SETSELECTIONA, TRUE, LPARAM(folder_.c_str()));
            // The returned id is the button the answerer presses to close the box.
            return IDOK;
        };
    }
    qdtest::TempDir source_;
    // Ends in a backslash so that a file name can be added directly; folder_ has none.
    std::string in_;
    std::string folder_;
};

// A failed ASSERT leaves this helper only, and the calling test goes on. The read result and both
// sizes are checked first, because the loop reads the two pictures at the same positions.
void ExpectPicture(const Picture& expected, const qfix::ReadBack& got, const std::string& what)
{
    ASSERT_TRUE(got.ok) << what;
    ASSERT_EQ(expected.width, got.width) << what;
    ASSERT_EQ(expected.height, got.height) << what;
    // The pixels use EXPECT, so one run reports every wrong one and not just the first.
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            Colour e = expected.at(x, y), g = got.picture.at(x, y);
            EXPECT_TRUE(e == g) << what << " at " << x << "," << y << ": " << int(g.r) << "," << int(g.g) << ","
                                << int(g.b) << " for " << int(e.r) << "," << int(e.g) << "," << int(e.b);
        }
}

TEST_F(Run, ListConvertedToEachFormatColourCountAndPalette)
{
    // The standard and the web palette of 256 share the cube column because they hold the same 216
    // colours. Their pictures alone could not tell them apart; entry 1 can, being dark red in one
    // order and dark blue in the other.
    struct Case {
        const char* name;       // output folder under the read-back folder
        const char* extension;
        int count, type;
        Colour Expected::*column;
        int kind;
        // All zeros means that the entry is not compared, which is the case for the optimized
        // palettes and for truecolor.
        Colour entry1;          // palette entry 1 of the written file (paletted kinds)
    } cases[] = {
        {"bmp-2", ".BMP", 1, 0, &Expected::twoColours, WA_KIND_BW, kWhite},
        {"gif-16-standard", ".GIF", 4, 0, &Expected::corners, WA_KIND_PAL4, {255, 0, 0}},
        {"png-256-standard", ".PNG", 8, 0, &Expected::cube, WA_KIND_PAL8, {51, 0, 0}},
        {"gif-256-web", ".GIF", 8, 1, &Expected::cube, WA_KIND_PAL8, {0, 0, 51}},
        {"png-16-optimized", ".PNG", 4, 2, &Expected::source, WA_KIND_PAL4, {}},
        {"bmp-256-optimized", ".BMP", 8, 2, &Expected::source, WA_KIND_PAL8, {}},
        {"png-truecolor", ".PNG", 24, 1, &Expected::source, WA_KIND_TRUE, {}},
        {"bmp-truecolor", ".BMP", 24, 0, &Expected::source, WA_KIND_TRUE, {}},
    };
    for (const Case& c : cases) {
        const std::string out = qfix::ReadbackDir() + "\\" + c.name;
        CreateDirectoryA(out.c_str(), nullptr);
        // A file left by an earlier run would bring up the overwrite query, which has no answer
        // planned here, and could be mistaken for a new result.
        DeleteFileA((out + "\\one" + c.extension).c_str());
        DeleteFileA((out + "\\two" + c.extension).c_str());
        qfix::MainDialog dlg;
        dlg.List({in_ + "one.bmp", in_ + "two.bmp"});
        dlg.Target(c.extension);
        dlg.Palette(c.count, c.type, false);
        qdtest::ModalAnswerer answers;
        // Answers are used in the order they are added, one for each box, so the folder browser
        // has to come first.
        answers.Answer(FolderOk());
        // One answer is enough for two files: if the options were asked again for the second, that
        // box would count as unexpected. BMP opens no options.
        if (strcmp(c.extension, ".GIF") == 0 || strcmp(c.extension, ".PNG") == 0)
            answers.Answer(IDOK);   // the format's options, as they open
        Convert(dlg, out);
        EXPECT_EQ(0, answers.unexpected()) << c.name;
        for (bool second : {false, true}) {
            const std::string file = out + (second ? "\\two" : "\\one") + c.extension;
            const Picture expected = FixturePicture(second, c.column);
            qfix::ReadBack got = qfix::Read(file);
            ExpectPicture(expected, got, file);
            EXPECT_EQ(c.kind, got.kind) << file;
            // Black cannot be asked for in entry 1, since a zero sum switches the check off.
            if (c.kind != WA_KIND_TRUE && c.entry1.r + c.entry1.g + c.entry1.b != 0) {
                // The palette is read back with 256 entries for the four-bit kind as well. The
                // size is checked before entry 1 is used.
                ASSERT_EQ(256u, got.palette.size());
                EXPECT_TRUE(got.palette[1] == c.entry1) << file;
            }
            const std::string stem = std::string(c.name) + (second ? "/two" : "/one");
            // The expected picture is written next to the converted one, and the check line names
            // both relative to the read-back folder, with forward slashes.
            qfix::WritePpm(out + (second ? "\\two" : "\\one") + ".ppm", expected);
            qfix::AddReadbackCheck(stem + c.extension + "|" + stem + ".ppm|exact|" + std::to_string(c.kind));
        }
    }
}

TEST_F(Run, DitheredColoursComeFromTheRunPaletteAndKeepTheAverage)
{
    // A flat colour that no palette holds: dithering mixes palette colours around it.
    Picture flat;
    flat.width = flat.height = 32;
    // 1024 equal pixels are enough for the average of the dithered result to be compared closely
    // with the source colour.
    flat.px.assign(32 * 32, Colour{130, 70, 190});
    ASSERT_TRUE(qfix::WriteBmp24(in_ + "flat.bmp", flat));
    struct Case {
        const char* name;
        int count, type;
        // A plain function pointer, so the lambdas may not capture anything; the constants they
        // use are at namespace level.
        bool (*inPalette)(Colour);
    } cases[] = {
        {"dither-2", 1, 0, [](Colour c) { return c == kBlack || c == kWhite; }},
        {"dither-16", 4, 0, [](Colour c) { return (c.r == 0 || c.r == 255) && (c.g == 0 || c.g == 255) && (c.b == 0 || c.b == 255); }},
        {"dither-216", 8, 1, [](Colour c) { return c.r % 51 == 0 && c.g % 51 == 0 && c.b % 51 == 0; }},
    };
    for (const Case& c : cases) {
        const std::string out = qfix::ReadbackDir() + "\\" + c.name;
        CreateDirectoryA(out.c_str(), nullptr);
        DeleteFileA((out + "\\flat.BMP").c_str());
        qfix::MainDialog dlg;
        dlg.List({in_ + "flat.bmp"});
        dlg.Target(".BMP");
        dlg.Palette(c.count, c.type, true);
        qdtest::ModalAnswerer answers;
        answers.Answer(FolderOk());
        Convert(dlg, out);
        qfix::ReadBack got = qfix::Read(out + "\\flat.BMP");
        ASSERT_TRUE(got.ok) << c.name;
        double sum[3] = {};
        // Holds each different colour once, with the three channels packed into one number.
        std::set<uint32_t> used;
        for (const Colour& p : got.picture.px) {
            EXPECT_TRUE(c.inPalette(p)) << c.name << ": " << int(p.r) << "," << int(p.g) << "," << int(p.b);
            sum[0] += p.r, sum[1] += p.g, sum[2] += p.b;
            used.insert(uint32_t(p.r) << 16 | p.g << 8 | p.b);
        }
        // Matching to the nearest colour without dithering would pass the palette check as well,
        // but it would turn the flat picture into a single colour.
        EXPECT_GT(used.size(), 1u) << c.name << ": dithering mixes colours";
        const double n = double(got.picture.px.size());
        // Black and white cannot keep each channel, only the grey level: (130 + 70 + 190) / 3 =
        // 130. With the other palettes every channel is compared with its own source value.
        if (c.count == 1) {
            EXPECT_NEAR(130.0, (sum[0] + sum[1] + sum[2]) / 3 / n, 8.0) << c.name;   // grey level kept
        } else {
            EXPECT_NEAR(130.0, sum[0] / n, 8.0) << c.name;
            EXPECT_NEAR(70.0, sum[1] / n, 8.0) << c.name;
            EXPECT_NEAR(190.0, sum[2] / n, 8.0) << c.name;
        }
        // There is no reference picture, so "-" takes its place. The number after "dither:" is the
        // size of the colour set: 8 for the count of 4, because the standard palette has only the
        // eight corners.
        qfix::AddReadbackCheck(std::string(c.name) + "/flat.BMP|-|dither:" +
                               std::to_string(c.count == 1 ? 2 : c.count == 4 ? 8 : 216) + "|0");
    }
}

TEST_F(Run, JpegAsksItsQualityOnceAndTruecolorIsKept)
{
    Picture smooth;
    smooth.width = 48;
    smooth.height = 32;
    // A gentle gradient, as JPEG changes pixels slightly and sharp edges would change more. No
    // channel wraps: red reaches 47 * 5 = 235, green 31 * 7 = 217, and blue stays between 89 and
    // 167.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x)
            smooth.px.push_back(Colour{uint8_t(x * 5), uint8_t(y * 7), uint8_t(120 + (x - y))});
    ASSERT_TRUE(qfix::WriteBmp24(in_ + "smooth.bmp", smooth));
    ASSERT_TRUE(qfix::WriteBmp24(in_ + "smooth2.bmp", smooth));
    const std::string out = qfix::ReadbackDir() + "\\jpeg";
    CreateDirectoryA(out.c_str(), nullptr);
    qfix::MainDialog dlg;
    dlg.List({in_ + "smooth.bmp", in_ + "smooth2.bmp"});
    dlg.Target(".JPG");
    // Dithering is switched on on purpose: with a count of 24 nothing is reduced, so it must have
    // no effect.
    dlg.Palette(24, 1, true);
    qdtest::ModalAnswerer answers;
    answers.Answer(FolderOk()).Answer(IDOK);   // the library's quality, asked for the first file only
    DeleteFileA((out + "\\smooth.JPG").c_str());
    DeleteFileA((out + "\\smooth2.JPG").c_str());
    Convert(dlg, out);
    // The folder browser and one quality box for two files.
    EXPECT_EQ(2u, answers.shown().size());
    EXPECT_EQ(0, answers.unexpected());
    for (const char* name : {"smooth", "smooth2"}) {
        qfix::ReadBack got = qfix::Read(out + "\\" + name + ".JPG");
        ASSERT_TRUE(got.ok) << name;
        EXPECT_EQ(WA_KIND_TRUE, got.kind);
        // The largest difference in red or green over the whole picture. JPEG does not give back
        // exact pixels, so a limit is tested where the other formats are compared for equality.
        int worst = 0;
        for (size_t i = 0; i < got.picture.px.size(); ++i) {
            worst = std::max(worst, std::abs(int(got.picture.px[i].r) - int(smooth.px[i].r)));
            worst = std::max(worst, std::abs(int(got.picture.px[i].g) - int(smooth.px[i].g)));
        }
        EXPECT_LT(worst, 40) << name;
    }
    qfix::WritePpm(out + "\\smooth.ppm", smooth);
    qfix::AddReadbackCheck("jpeg/smooth.JPG|jpeg/smooth.ppm|psnr:30|16");
}

TEST_F(Run, GifInTruecolorAndJpegInPaletteColoursStopWithTheirMessages)
{
    // Each row pairs a format with a colour count it cannot store, and the text must match to the
    // letter, line break included.
    struct Case {
        const char* extension;
        int count;
        const char* message;
    } cases[] = {
        {".GIF", 24,
         "Sorry, can't save trucolor (24 - bit) image in GIF format!\nPlease change Maximum number of colors in Palette "
         "Options dialog!"},
        {".JPG", 8,
         "Sorry, can't save not trucolor (not 24 - bit) image in JPEG format!\nPlease change Maximum number of colors "
         "in Palette Options dialog!"},
    };
    for (const Case& c : cases) {
        qdtest::TempDir out;
        qfix::MainDialog dlg;
        dlg.List({in_ + "one.bmp", in_ + "two.bmp"});
        dlg.Target(c.extension);
        dlg.Palette(c.count, 0, false);
        qdtest::ModalAnswerer answers;
        // The second answer closes the message.
        answers.Answer(FolderOk()).Answer(IDOK);
        Convert(dlg, out.path());
        // Two files are listed but only one message comes, so the run stops at the first and does
        // not complain again for the second. The count is asserted first because TextOf(1) needs a
        // second box.
        ASSERT_EQ(2u, answers.shown().size()) << c.extension << ": one message, the run ends";
        EXPECT_EQ(c.message, answers.TextOf(1));
        EXPECT_EQ(0, answers.unexpected());
        EXPECT_FALSE(qdtest::FileExists(out.file(std::string("one") + c.extension)));
        EXPECT_FALSE(qdtest::FileExists(out.file(std::string("two") + c.extension)));
        // A refusal leaves the same cancel flag set as Esc or a failed save does.
        EXPECT_EQ(1, g_nQuilletCancel);
    }
}

TEST_F(Run, OverwriteQueryAnswers)
{
    qdtest::TempDir out;
    ASSERT_TRUE(qfix::WriteBmp24(in_ + "three.bmp", FixturePicture(true, &Expected::source)));
    const std::vector<std::string> names = {"one", "two", "three"};
    // Three bytes that no converted BMP could equal, so any change in a file's content shows that
    // it was written.
    const std::vector<uint8_t> sentinel = {'o', 'l', 'd'};
    // Runs before each case, because the case before it may have replaced some of the files.
    auto plant = [&] {
        for (const std::string& n : names)
            qdtest::WriteFileBytes(out.file(n + ".BMP"), sentinel);
    };
    auto rewritten = [&](const std::string& n) { return qdtest::ReadFileBytes(out.file(n + ".BMP")) != sentinel; };
    // One answer for each query that should open, and one flag for each file. After "No" and
    // "Cancel" the third file is neither asked about nor written, so two answers cover three
    // files.
    struct Case {
        std::vector<int> answers;
        std::vector<bool> written;
    } cases[] = {
        {{IDOK, IDC_OVERWRITE_NO, IDOK}, {true, false, true}},
        {{IDC_OVERWRITE_ALL}, {true, true, true}},   // no more questions in this run
        {{IDC_OVERWRITE_NO, IDCANCEL}, {false, false, false}},
    };
    for (const Case& c : cases) {
        plant();
        qfix::MainDialog dlg;
        dlg.List({in_ + "one.bmp", in_ + "two.bmp", in_ + "three.bmp"});
        dlg.Target(".BMP");
        dlg.Palette(24, 0, false);
        qdtest::ModalAnswerer answers;
        answers.Answer(FolderOk());
        // The answer is captured by value, since the handler runs later, inside Convert, when the
        // loop variable is gone.
        for (int a : c.answers)
            answers.Answer([a](HWND box) {
                qfix::Shot(box, "overwrite.bmp");
                return a;
            });
        Convert(dlg, out.path());
        // One box more than the answers: the folder browser.
        EXPECT_EQ(c.answers.size() + 1, answers.shown().size());
        EXPECT_EQ(0, answers.unexpected());
        EXPECT_EQ("File " + out.file("one.BMP") + " already exist!\nOverwrite this file?", answers.TextOf(1));
        for (size_t i = 0; i < names.size(); ++i)
            EXPECT_EQ(c.written[i], rewritten(names[i])) << names[i] << " after " << c.answers[0];
    }
    // A new run asks again.
    qfix::MainDialog dlg;
    // The last case wrote nothing, so the planted one.BMP is still there and must bring up the
    // query again, in spite of the "all" answered in an earlier run.
    dlg.List({in_ + "one.bmp"});
    dlg.Target(".BMP");
    qdtest::ModalAnswerer answers;
    answers.Answer(FolderOk()).Answer(IDCANCEL);
    Convert(dlg, out.path());
    EXPECT_EQ(2u, answers.shown().size());
}

// The GIF options with transparency and their nested picker; the PNG options likewise or
// with the colour dialog for truecolor output.
qdtest::ModalAnswerer::Handler CheckAndOk(int checkBox, bool on)
{
    // CheckDlgButton changes the box without sending a click, so the dialog has to read the state
    // when OK is pressed. If OK leads to a picker, the next handler in the queue answers that.
    return [checkBox, on](HWND box) {
        CheckDlgButton(box, checkBox, on ? BST_CHECKED : BST_UNCHECKED);
        qfix::Shot(box, "options-" + std::to_string(checkBox) + ".bmp");
        return IDOK;
    };
}
// The PNG options: the six filters, "Adaptive" first and chosen, before the check box.
qdtest::ModalAnswerer::Handler PngFiltersThen(qdtest::ModalAnswerer::Handler then)
{
    // Checks the list and then hands over to the wrapped handler, whose result decides which
    // button closes the box.
    return [then](HWND box) {
        HWND filters = GetDlgItem(box, IDC_PNG_FILTER);
        EXPECT_EQ(6, int(SendMessageA(filters, CB_GETCOUNT, 0, 0)));
        EXPECT_EQ(0, int(SendMessageA(filters, CB_GETCURSEL, 0, 0)));
        char first[32] = {}, last[32] = {};
        SendMessageA(filters, CB_GETLBTEXT, 0, LPARAM(first));
        SendMessageA(filters, CB_GETLBTEXT, 5, LPARAM(last));
        EXPECT_STREQ("Adaptive", first);
        EXPECT_STREQ("Paeth", last);
        return then(box);
    };
}
qdtest::ModalAnswerer::Handler PickEntry(const char* typed)
{
    // Only the pointer is captured, so the text must outlive the run; a string literal does.
    return [typed](HWND box) {
        SetDlgItemTextA(box, IDC_PICKER_INDEX, typed);
        return IDOK;
    };
}
qdtest::ModalAnswerer::Handler PickSwatch(int k, int offered)
{
    return [k, offered](HWND box) {
        // The picker offers every entry of the run's palette, and only those.
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(box, IDC_SWATCH_FIRST + offered - 1)));
        // Testing both sides of the border is enough: with 16 offered, the swatch at offset 15
        // shows and the one at 16 is hidden. This relies on the swatch ids following one another.
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, IDC_SWATCH_FIRST + offered)));
        // Sends the dialog the notification a real click on the swatch would send.
        SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_SWATCH_FIRST + k, BN_CLICKED),
                     LPARAM(GetDlgItem(box, IDC_SWATCH_FIRST + k)));
        return IDOK;
    };
}
qdtest::ModalAnswerer::Handler PickColour(int r, int g, int b)
{
    return [=](HWND box) {
        // The colour dialog's red, green and blue fields.
        SetDlgItemInt(box, 706, UINT(r), FALSE);
        SetDlgItemInt(box, 707, UINT(g), FALSE);
        SetDlgItemInt(box, 708, UINT(b), FALSE);
        return IDOK;
    };
}

TEST_F(Run, ExportOptionsReachConvertIniAndTransparencyOffClearsItsKeys)
{
    struct Step {
        const char* name;
        const char* extension;
        int count;
        // The handlers for the boxes after the folder browser, in the order in which they open.
        std::vector<qdtest::ModalAnswerer::Handler> boxes;
        std::vector<std::pair<const char*, const char*>> keys;   // "section/key", value
    };
    // The order matters, because CONVERT.INI is not cleared between steps. "gif-opaque" finds the
    // 3 written by "gif-transparent" and must turn it into 0, and "png-opaque" does the same with
    // 10, 20, 30. The typed "300" is brought down to 255, the last entry of a 256-colour palette.
    std::vector<Step> steps = {
        {"gif-transparent", ".GIF", 4, {CheckAndOk(IDC_GIF_TRANSPARENCY, true), PickSwatch(3, 16)},
         {{"GIFINTER/USETRANS", "1"}, {"GIFINTER/TRANSCOLOR", "3"}, {"GIF Export Filter/GIF89a", "1"},
          {"GIF Export Filter/Interlaced", "0"}}},
        {"gif-opaque", ".GIF", 4, {CheckAndOk(IDC_GIF_INTERLACED, true)},
         {{"GIFINTER/USETRANS", "0"}, {"GIFINTER/TRANSCOLOR", "0"}, {"GIF Export Filter/Interlaced", "1"}}},
        {"png-transparent", ".PNG", 8, {PngFiltersThen(CheckAndOk(IDC_PNG_TRANSPARENCY, true)), PickEntry("300")},
         {{"PNG Options/TransColor", "1"}, {"PNG Options/PalTrans", "255"}, {"PNG Options/RTrans", "0"},
          {"PNG Options/Filter", "0"}, {"PNG Options/Interlace", "0"}}},
        {"png-truecolor-transparent", ".PNG", 24, {CheckAndOk(IDC_PNG_TRANSPARENCY, true), PickColour(10, 20, 30)},
         {{"PNG Options/TransColor", "1"}, {"PNG Options/PalTrans", "0"}, {"PNG Options/RTrans", "10"},
          {"PNG Options/GTrans", "20"}, {"PNG Options/BTrans", "30"}}},
        {"png-opaque", ".PNG", 8, {CheckAndOk(IDC_PNG_TRANSPARENCY, false)},
         {{"PNG Options/TransColor", "0"}, {"PNG Options/PalTrans", "0"}, {"PNG Options/RTrans", "0"},
          {"PNG Options/GTrans", "0"}, {"PNG Options/BTrans", "0"}}},
    };
    for (const Step& s : steps) {
        const std::string out = qfix::ReadbackDir() + "\\" + s.name;
        CreateDirectoryA(out.c_str(), nullptr);
        // An old file would add an overwrite query and upset the order of the planned boxes.
        DeleteFileA((out + "\\one" + s.extension).c_str());
        qfix::MainDialog dlg;
        dlg.List({in_ + "one.bmp"});
        dlg.Target(s.extension);
        dlg.Palette(s.count, 0, false);
        qdtest::ModalAnswerer answers;
        answers.Answer(FolderOk());
        for (const auto& b : s.boxes)
            answers.Answer(b);
        Convert(dlg, out);
        EXPECT_EQ(s.boxes.size() + 1, answers.shown().size()) << s.name;
        EXPECT_EQ(0, answers.unexpected()) << s.name;
        EXPECT_TRUE(qdtest::FileExists(out + "\\one" + s.extension)) << s.name;
        for (const auto& k : s.keys) {
            std::string sk = k.first;
            // The section names contain spaces but no slash, so the first slash parts section and
            // key.
            size_t slash = sk.find('/');
            EXPECT_EQ(k.second, qfix::ConvertIni(sk.substr(0, slash).c_str(), sk.substr(slash + 1).c_str()))
                << s.name << ": " << sk;
        }
        qfix::AddReadbackCheck(std::string(s.name) + "/one" + s.extension + "|-|" + s.name + "|0");
    }
}

std::string g_throwPath;
BOOL WINAPI SaveThatThrows(HWND, WA*, const char* path, char*, IOXPROGRESSPROC, HGLOBAL*, BOOL)
{
    // Stored before the throw, so it names the last file that was tried; a second attempt would
    // replace it.
    g_throwPath = path;
    throw std::runtime_error("disk gone");
}

TEST_F(Run, ASaveThatThrowsIsReportedAndEndsTheRun)
{
    qdtest::TempDir out;
    qfix::MainDialog dlg;
    dlg.List({in_ + "one.bmp", in_ + "two.bmp"});
    dlg.Target(".BMP");
    // Replaces the save call of this dialog before the run starts. The exception has to be caught
    // inside the run, or it would leave Convert and fail the test.
    dlg->m_pfnSave = SaveThatThrows;
    qdtest::ModalAnswerer answers;
    answers.Answer(FolderOk()).Answer(IDOK);
    Convert(dlg, out.path());
    ASSERT_EQ(2u, answers.shown().size());
    EXPECT_EQ(out.file("one.BMP"), g_throwPath);   // the second file is not tried
    // The user is told which file failed, and the text of the exception does not appear.
    EXPECT_EQ("Can't write file " + out.file("one.BMP") + "!", answers.TextOf(1));
    EXPECT_EQ(1, g_nQuilletCancel);
}

TEST_F(Run, EscDuringReadingEndsTheRun)
{
    qdtest::TempDir out;
    qfix::MainDialog dlg;
    dlg.List({in_ + "one.bmp", in_ + "two.bmp"});
    dlg.Target(".BMP");
    HWND main = dlg.hwnd();
    qdtest::ModalAnswerer answers;
    // The handler presses OK itself and returns 0, so that the key can be posted after the press.
    // The result of FolderOk is dropped here; it is called only to select the folder.
    answers.Answer([this, main](HWND box) {
        // OK first, then the key: the browser's loop ends before the key is taken.
        FolderOk()(box);
        qdtest::PressButton(box, IDOK);
        // Posted and not sent, so the key waits in the queue until the running conversion looks at
        // its messages.
        PostMessageA(main, WM_KEYUP, VK_ESCAPE, 0);
        return 0;
    });
    Convert(dlg, out.path());
    // Esc ends the run quietly: only the folder browser was shown.
    EXPECT_EQ(1u, answers.shown().size());
    EXPECT_EQ(1, g_nQuilletCancel);
    EXPECT_FALSE(qdtest::FileExists(out.file("one.BMP")));
    EXPECT_FALSE(qdtest::FileExists(out.file("two.BMP")));
}

TEST_F(Run, UnreadableFilesAreSkippedAndAPaletteOfNothingSaysSo)
{
    // The right signature, but five bytes are fewer than a BMP file header needs, so reading fails
    // after a promising start.
    ASSERT_TRUE(qdtest::WriteFileBytes(in_ + "broken.bmp", {'B', 'M', 1, 2, 3}));
    // The broken file comes first, so the first row shows that a failure does not keep the next
    // file from being converted. "missing.bmp" is never created.
    struct Case {
        std::vector<std::string> files;
        int type;
        bool dither;
        std::vector<std::string> messages;   // boxes after the folder browser
        bool twoWritten;
    } cases[] = {
        // Skipped, and the palette is made of what can be read.
        {{"broken.bmp", "two.bmp"}, 2, false, {}, true},
        {{"broken.bmp", "missing.bmp"}, 2, true,
         {"None of the files in the list can be read: there is nothing to build the palette from."}, false},
    };
    for (const Case& c : cases) {
        qdtest::TempDir out;
        qfix::MainDialog dlg;
        for (const std::string& f : c.files)
            dlg.List({in_ + f});
        dlg.Target(".BMP");
        // Type 2 builds the palette from all the files before any is written, which is why a list
        // without one readable file ends with a message and no output.
        dlg.Palette(8, c.type, c.dither);
        qdtest::ModalAnswerer answers;
        answers.Answer(FolderOk());
        for (size_t i = 0; i < c.messages.size(); ++i)
            answers.Answer(IDOK);
        Convert(dlg, out.path());
        // Asserted first, because the loop below reads one text for each expected message.
        ASSERT_EQ(c.messages.size() + 1, answers.shown().size());
        for (size_t i = 0; i < c.messages.size(); ++i)
            EXPECT_EQ(c.messages[i], answers.TextOf(i + 1));
        EXPECT_FALSE(qdtest::FileExists(out.file("broken.BMP")));
        // The eight colours of "two" fit into 256 entries, so the optimized result must equal the
        // source exactly, although another file in the list could not be read.
        if (c.twoWritten)
            ExpectPicture(FixturePicture(true, &Expected::source), qfix::Read(out.file("two.BMP")), "two");
    }
}

}  // namespace
