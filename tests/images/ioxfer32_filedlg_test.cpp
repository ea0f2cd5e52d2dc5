// CQDFileOpenDlg as the batch converter uses it: its own large buffer, several files
// chosen at once, walked with the framework's multi-selection functions.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "ioxfer32.h"
#include "ioxfer32dlg.h"
#include "qdtest.h"

#include <vector>

using namespace fixtures;

// Three files are saved but only two are chosen, so the result shows that the walk returns the
// names typed and not all that the folder holds. The answer must be queued before DoModal, which
// does not return until the box closes.
TEST(CQDFileOpenDlg, SeveralFilesIntoTheCallersBuffer)
{
    qdtest::TempDir dir;
    WAPtr img = MakePattern(WA_KIND_PAL8);
    for (const char* name : {"one.bmp", "two.png", "three.gif"})
        ASSERT_TRUE(SaveImageFile(nullptr, img.get(), dir.file(name).c_str(), nullptr, nullptr, nullptr, FALSE));
    qdtest::TestWindow owner;
    SetActiveWindow(owner.hwnd());

    // The dialog gets only a pointer to this buffer and the walk runs after DoModal, so the vector
    // must stay alive and keep its size until the last name is read.
    std::vector<char> buffer(25600, '\0');
    CQDFileOpenDlg dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, nullptr, nullptr);
    dlg.m_ofn.lpstrFile = buffer.data();
    dlg.m_ofn.nMaxFile = DWORD(buffer.size());
    dlg.m_ofn.lpstrInitialDir = dir.path().c_str();
    qdtest::ModalAnswerer answers;
    answers.Answer([](HWND box) {
        // The name control is looked up under two ids; the second is tried when the box has no
        // control with the first.
        HWND edit = GetDlgItem(box, 0x47c);
        if (!edit)
            edit = GetDlgItem(box, 0x480);
        // Quotes separate the names. They carry no folder, so the full paths expected below come
        // from the initial folder.
        SetWindowTextA(edit, "\"one.bmp\" \"three.gif\"");
        return IDOK;
    });
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Open image");
    std::vector<std::string> chosen;
    POSITION pos = dlg.GetStartPosition();
    // GetNextPathName moves pos on and sets it to null after the last name, which ends the loop.
    while (pos)
        chosen.push_back(std::string(dlg.GetNextPathName(pos)));
    ASSERT_EQ(chosen.size(), 2u);
    // Windows file names ignore case, so the paths are compared without it.
    EXPECT_EQ(_stricmp(chosen[0].c_str(), dir.file("one.bmp").c_str()), 0) << chosen[0];
    EXPECT_EQ(_stricmp(chosen[1].c_str(), dir.file("three.gif").c_str()), 0) << chosen[1];
}

TEST(CQDFileOpenDlg, CancelChoosesNothing)
{
    std::vector<char> buffer(25600, '\0');
    CQDFileOpenDlg dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, "Bitmaps|*.bmp||", nullptr);
    dlg.m_ofn.lpstrFile = buffer.data();
    dlg.m_ofn.nMaxFile = DWORD(buffer.size());
    qdtest::ModalAnswerer answers;
    answers.Answer(IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // With no start position, a caller's loop like the one above runs zero times after a cancel.
    EXPECT_EQ(dlg.GetStartPosition(), nullptr);
}
