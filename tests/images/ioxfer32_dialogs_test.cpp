// The open and save-as dialogs of ioxfer32, answered the way a user fills them in.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "ioxfer32.h"
#include "qdtest.h"

#include <cstdlib>
#include <cstring>
#include <string>

using namespace fixtures;

namespace {

// Types a name into a file dialog and presses OK.
qdtest::ModalAnswerer::Handler TypeName(const std::string& name)
{
    // The name is captured by value because the handler runs later, when the dialog is open and
    // TypeName has long returned.
    return [name](HWND box) {
        HWND edit = GetDlgItem(box, 0x47c);  // the name combo box of the dialog
        if (!edit)
            edit = GetDlgItem(box, 0x480);   // the plain name edit
        EXPECT_NE(edit, nullptr) << "no file name field";
        SetWindowTextA(edit, name.c_str());
        return IDOK;
    };
}

}  // namespace

TEST(Ioxfer32Dialogs, OpenDialogGivesThePathAndFormat)
{
    qdtest::TempDir dir;
    WAPtr img = MakePattern(WA_KIND_PAL4);
    std::string file = dir.file("pick.gif");
    ASSERT_TRUE(SaveImageFile(nullptr, img.get(), file.c_str(), nullptr, nullptr, nullptr, FALSE));
    qdtest::TestWindow owner;
    {
        // Answers are queued before the call: the dialog is modal, so the call does not return
        // until something has closed it.
        qdtest::ModalAnswerer answers;
        answers.Answer(TypeName(file));
        char path[256] = {};
        char block[256];
        // Filled with a value other than 0 so that the format byte checked below must have been
        // written by the call.
        memset(block, 0x33, sizeof block);
        ASSERT_TRUE(ChooseImageFileToOpen(owner.hwnd(), path, block));
        EXPECT_EQ(answers.shown().at(0).caption, "Open image");
        // Compared without case, as Windows file names are; the dialog may hand the name back in
        // another case.
        EXPECT_EQ(_stricmp(path, file.c_str()), 0) << path;
        EXPECT_EQ(block[0], IOX_FORMAT_GIF);
        // Path and block go on to the loader just as the dialog left them, which shows that the
        // two calls fit together.
        WAPtr back(LoadImageFile(owner.hwnd(), path, block, nullptr, 0xffff, nullptr, nullptr, TRUE));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_nKind, WA_KIND_PAL4);
    }
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(IDCANCEL);
        // Preset text shows that Cancel leaves the caller's buffer alone. The null block also
        // checks that a caller may do without the format.
        char path[256] = "unchanged";
        EXPECT_FALSE(ChooseImageFileToOpen(owner.hwnd(), path, nullptr));
        EXPECT_STREQ(path, "unchanged");
        EXPECT_EQ(answers.shown().size(), 1u);
    }
}

TEST(Ioxfer32Dialogs, SaveAsWritesTheChosenNameAndFormat)
{
    qdtest::TempDir dir;
    qdtest::TestWindow owner;
    WAPtr img = MakePattern(WA_KIND_PAL8);
    // The first name brings its own extension, which decides the format over the .bmp of the
    // suggested name. The second has none and must gain .bmp.
    struct Case {
        std::string typed;     // what the user types
        std::string expected;  // the file written
        const char* magic;
        int format;
    } cases[] = {
        {dir.file("named.png"), dir.file("named.png"), "\x89PNG", IOX_FORMAT_PNG},
        {dir.file("plain"), dir.file("plain.bmp"), "BM", IOX_FORMAT_BMP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        qdtest::ModalAnswerer answers;
        answers.Answer(TypeName(c.typed));
        char path[MAX_PATH];
        // The path goes both ways: it holds the suggested name on entry and the chosen one after a
        // successful save.
        strcpy(path, dir.file("start.bmp").c_str());
        char block[256] = {};
        ASSERT_TRUE(SaveImageFileAs(owner.hwnd(), img.get(), path, block, nullptr, nullptr, TRUE));
        EXPECT_EQ(answers.shown().at(0).caption, "Save image as");
        EXPECT_EQ(_stricmp(path, c.expected.c_str()), 0) << path;
        EXPECT_EQ(block[0], c.format);
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(c.expected);
        // Stops a short file here, before memcmp would read past its end.
        ASSERT_GE(bytes.size(), strlen(c.magic));
        // The first bytes prove that the contents are in the chosen format, not just the name.
        EXPECT_EQ(memcmp(bytes.data(), c.magic, strlen(c.magic)), 0);
    }
    {
        // Cancel writes nothing and keeps the path.
        qdtest::ModalAnswerer answers;
        answers.Answer(IDCANCEL);
        char path[MAX_PATH];
        strcpy(path, dir.file("start.bmp").c_str());
        EXPECT_FALSE(SaveImageFileAs(owner.hwnd(), img.get(), path, nullptr, nullptr, nullptr, TRUE));
        EXPECT_EQ(std::string(path), dir.file("start.bmp"));
        EXPECT_FALSE(qdtest::FileExists(dir.file("start.bmp")));
    }
}

// The open, save-as and JPEG quality boxes appear centred on the window that owns them.
TEST(Ioxfer32Dialogs, BoxesOpenCentredOnTheirOwner)
{
    qdtest::TempDir dir;
    WAPtr img = MakePattern(WA_KIND_TRUE);
    qdtest::TestWindow owner(nullptr, 640, 420);
    // Moves the owner and keeps its size: SWP_NOSIZE makes the two zeros count for nothing.
    SetWindowPos(owner.hwnd(), nullptr, 150, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Lets the messages of the move run before the rectangle is taken as the reference for all
    // three boxes.
    qdtest::PumpUntilIdle();
    RECT o;
    GetWindowRect(owner.hwnd(), &o);
    std::vector<RECT> boxes;
    // Runs while the box is on the screen, the one time its rectangle can be read. Cancelling then
    // makes each call return FALSE with nothing saved.
    auto measure = [&](HWND box) {
        RECT r;
        GetWindowRect(box, &r);
        boxes.push_back(r);
        return IDCANCEL;
    };
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(measure);
        char path[256] = {};
        EXPECT_FALSE(ChooseImageFileToOpen(owner.hwnd(), path, nullptr));
    }
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(measure);
        char path[MAX_PATH] = {};
        EXPECT_FALSE(SaveImageFileAs(owner.hwnd(), img.get(), path, nullptr, nullptr, nullptr, TRUE));
    }
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(measure);
        // The .jpg name with questions allowed brings up the quality box. Cancelling it must
        // cancel the save too.
        EXPECT_FALSE(SaveImageFile(owner.hwnd(), img.get(), dir.file("q.jpg").c_str(), nullptr, nullptr, nullptr, TRUE));
        ASSERT_EQ(1u, answers.shown().size());
    }
    // Stops here if a box did not appear, since the names below are matched to the rectangles by
    // their order.
    ASSERT_EQ(3u, boxes.size());
    const char* names[3] = {"open", "save as", "JPEG quality"};
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        // Compares midpoints; two pixels of slack cover the halves lost when odd sizes are divided
        // by 2.
        EXPECT_NEAR((o.left + o.right) / 2, (boxes[i].left + boxes[i].right) / 2, 2);
        EXPECT_NEAR((o.top + o.bottom) / 2, (boxes[i].top + boxes[i].bottom) / 2, 2);
    }
}

namespace {

// The file's name in the question before a truecolor image becomes a GIF file.
std::string PalettedQuestion(const std::string& target)
{
    // The whole text is compared, so a change of wording in the library has to be made here as
    // well.
    return "The image in the file " + target +
           " initially had 8-bit paletted type (256 colors only).\nThe image on the screen has 24-bit truecolor "
           "type (16 millions colors).\nConvert image to the initial file format before saving?\n(Note! If you "
           "select Yes, colors in the saved image may by differ from colors in the image on screen!)";
}

std::string GifRefusal(const std::string& target)
{
    return "This image cannot be saved as \"" + target + "\": a GIF file holds at most 256 colors.";
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = char(tolower(static_cast<unsigned char>(c)));
    return s;
}

// A truecolor picture of six colours in diagonal bands.
WAPtr SixColours()
{
    // Far fewer than 256 colours, so a paletted copy can hold them exactly and the test may ask
    // for no error at all.
    static const BYTE kColours[6][3] = {{255, 0, 0}, {0, 160, 0}, {0, 0, 255}, {255, 255, 0}, {20, 20, 20}, {250, 250, 250}};
    WAPtr wa(new WA(WA_KIND_TRUE, 30, 20, static_cast<const BYTE*>(nullptr)));
    WAPIX px(wa.get(), 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            // Bands are 5 pixels wide and move on by one colour every 4 rows. At x = 12, y = 9 the
            // index is 2 + 2 = 4, the dark grey.
            const BYTE* c = kColours[(x / 5 + y / 4) % 6];
            px.SetPixel(x, y, c[0], c[1], c[2]);
        }
    return wa;
}

}  // namespace

TEST(Ioxfer32Dialogs, TruecolorSavedAsGifAsksForAPalettedCopyAndNamesTheNewFile)
{
    qdtest::TempDir dir;
    qdtest::TestWindow owner;
    const std::string start = dir.file("shapes.jpg");
    struct Case {
        const char* name;
        WAPtr image;
        int answer;
        bool saved;
        // 0 asks for the very same pixels. The picture with more colours than a palette holds must
        // lose some, so it is allowed a mean of 4 levels out of 255.
        double mostMeanError;  // per channel, of the saved copy
    } cases[] = {
        {"six colours, yes", SixColours(), IDYES, true, 0},
        {"six colours, no", SixColours(), IDNO, false, 0},
        {"six colours, cancel", SixColours(), IDCANCEL, false, 0},
        {"851 colours, yes", MakePattern(WA_KIND_TRUE), IDYES, true, 4},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new name for each case, so a file left by an earlier save can't satisfy or spoil the
        // check that the target exists.
        const std::string target = dir.file("shapes" + std::to_string(n++) + ".gif");
        qdtest::ModalAnswerer answers;
        // Answers are used in the order of the boxes: the file dialog first, then the question
        // about the palette.
        answers.Answer(qdtest::FileDialogAnswer(target)).Answer(c.answer);
        // No leads to a third box, the refusal, which needs its own answer. Cancel ends the save
        // without one.
        if (c.answer == IDNO)
            answers.Answer(IDOK);
        char path[MAX_PATH];
        strcpy(path, start.c_str());
        char block[256] = {};
        EXPECT_EQ(SaveImageFileAs(owner.hwnd(), c.image.get(), path, block, nullptr, nullptr, TRUE), c.saved ? TRUE : FALSE);
        // The dialog and the question must both have appeared before shown()[1] is read.
        ASSERT_GE(answers.shown().size(), 2u);
        EXPECT_EQ(answers.shown()[1].caption, "Save image");
        // Case is levelled on both sides because the name has been through the file dialog.
        EXPECT_EQ(Lower(answers.TextOf(1)), Lower(PalettedQuestion(target)));
        // No saves nothing and says why, naming the file that was to be written.
        EXPECT_EQ(answers.shown().size(), c.answer == IDNO ? 3u : 2u);
        if (c.answer == IDNO) {
            EXPECT_EQ(answers.shown()[2].caption, "Image files");
            EXPECT_EQ(Lower(answers.TextOf(2)), Lower(GifRefusal(target)));
        }
        EXPECT_EQ(qdtest::FileExists(target), c.saved);
        // The path changes to the new name on success alone; after No or Cancel it still holds the
        // .jpg it came with.
        EXPECT_EQ(Lower(path), Lower(c.saved ? target : start));
        // The caller's image stays truecolor.
        EXPECT_EQ(c.image->m_nKind, WA_KIND_TRUE);
        if (!c.saved)
            continue;
        EXPECT_EQ(block[0], IOX_FORMAT_GIF);
        WAPtr back(LoadImageFile(nullptr, target.c_str(), nullptr, nullptr, 0xffff, nullptr, nullptr, FALSE));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_nKind, WA_KIND_PAL8);
        double error = 0;
        int wrong = 0;
        for (int y = 0; y < back->m_nHeight; ++y)
            for (int x = 0; x < back->m_nWidth; ++x) {
                const unsigned a = ColorAt(c.image.get(), x, y), b = ColorAt(back.get(), x, y);
                // Counts pixels that differ at all, while the loop below adds up how far each of
                // the three channels is off.
                wrong += a != b;
                for (int shift = 0; shift < 24; shift += 8)
                    error += abs(int((a >> shift) & 255) - int((b >> shift) & 255));
            }
        // Turns the sum into a mean per channel and pixel, so the limit does not depend on the
        // size of the picture.
        error /= 3.0 * back->m_nWidth * back->m_nHeight;
        if (c.mostMeanError == 0) {
            EXPECT_EQ(wrong, 0) << "pixels other than the image's";
        }
        EXPECT_LE(error, c.mostMeanError);
    }
    // A caller that asks no questions gets the refusal, which names the file.
    {
        const std::string quiet = dir.file("quiet.gif");
        WAPtr image = SixColours();
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        // With the last argument FALSE the palette question is left out and the save fails at
        // once, with the refusal as its one box.
        EXPECT_FALSE(SaveImageFile(owner.hwnd(), image.get(), quiet.c_str(), nullptr, nullptr, nullptr, FALSE));
        ASSERT_EQ(answers.shown().size(), 1u);
        // An exact comparison works here: the path was passed in directly and has not been through
        // a dialog.
        EXPECT_EQ(answers.TextOf(0), GifRefusal(quiet));
        EXPECT_FALSE(qdtest::FileExists(quiet));
    }
}
