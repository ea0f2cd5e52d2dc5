// The open and save-as dialogs of ioxfer32, answered the way a user fills them in.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "ioxfer32.h"
#include "qdtest.h"

#include <cstring>

using namespace fixtures;

namespace {

// Types a name into a file dialog and presses OK.
qdtest::ModalAnswerer::Handler TypeName(const std::string& name)
{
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
        qdtest::ModalAnswerer answers;
        answers.Answer(TypeName(file));
        char path[256] = {};
        char block[256];
        memset(block, 0x33, sizeof block);
        ASSERT_TRUE(ChooseImageFileToOpen(owner.hwnd(), path, block));
        EXPECT_EQ(answers.shown().at(0).caption, "Open image");
        EXPECT_EQ(_stricmp(path, file.c_str()), 0) << path;
        EXPECT_EQ(block[0], IOX_FORMAT_GIF);
        WAPtr back(LoadImageFile(owner.hwnd(), path, block, nullptr, 0xffff, nullptr, nullptr, TRUE));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_nKind, WA_KIND_PAL4);
    }
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(IDCANCEL);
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
        strcpy(path, dir.file("start.bmp").c_str());
        char block[256] = {};
        ASSERT_TRUE(SaveImageFileAs(owner.hwnd(), img.get(), path, block, nullptr, nullptr, TRUE));
        EXPECT_EQ(answers.shown().at(0).caption, "Save image as");
        EXPECT_EQ(_stricmp(path, c.expected.c_str()), 0) << path;
        EXPECT_EQ(block[0], c.format);
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(c.expected);
        ASSERT_GE(bytes.size(), strlen(c.magic));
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
    SetWindowPos(owner.hwnd(), nullptr, 150, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    qdtest::PumpUntilIdle();
    RECT o;
    GetWindowRect(owner.hwnd(), &o);
    std::vector<RECT> boxes;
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
        EXPECT_FALSE(SaveImageFile(owner.hwnd(), img.get(), dir.file("q.jpg").c_str(), nullptr, nullptr, nullptr, TRUE));
        ASSERT_EQ(1u, answers.shown().size());
    }
    ASSERT_EQ(3u, boxes.size());
    const char* names[3] = {"open", "save as", "JPEG quality"};
    for (size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_NEAR((o.left + o.right) / 2, (boxes[i].left + boxes[i].right) / 2, 2);
        EXPECT_NEAR((o.top + o.bottom) / 2, (boxes[i].top + boxes[i].bottom) / 2, 2);
    }
}
