// Document saving as the user meets it: the kind question with its texts, the converted
// copy written while the window keeps its image, the save question on closing, Save As
// with the zoom suffix, and a failed save that keeps the old file.
#include <gtest/gtest.h>

#include <string>

#include "docsave.h"
#include "site_harness.h"
#include "site_texts.h"

using namespace sitetest;

namespace {

// Runs the save, Save As and close functions on a TestDoc, which stands for an open document with
// its image, path, title and modified flag. Most tests call Host() first so that the site is
// registered, point the document at a file in a fresh TempDir and set up a ModalAnswerer before
// the call under test, because the call does not return until its boxes are answered. They then
// compare the boxes shown, the kind read back by KindInFile and the document's own fields.
const char kFileGray[] = "The image in the file %s initially had 8-bit halftone type (256 halftones).\n";
const char kScreenTrue[] =
    "The image on the screen has 24-bit truecolor type (16 millions colors).\nConvert image to the initial file "
    "format before saving?\n(Note! If you select Yes, colors in the saved image may by differ from colors in the "
    "image on screen!)";

std::string FileGray(const std::string& path)
{
    // Works on a copy of the template. The marker must be present: without it find gives npos and
    // replace throws.
    std::string t = kFileGray;
    return t.replace(t.find("%s"), 2, path);
}

// The kind of the image stored in a file, 0 when it cannot be read.
int KindInFile(const std::string& path)
{
    WA* image = LoadImageFile(nullptr, path.c_str(), nullptr, nullptr, 0xffff, nullptr, nullptr, FALSE);
    if (!image)
        return 0;
    // The kind is copied out before Release, which may destroy the image.
    int kind = image->m_nKind;
    image->Release();
    return kind;
}

// A document whose image has one kind while its file is said to have had another; the difference
// between the two decides whether the kind question comes up. The TestDoc takes over the new
// image's only reference. The modified flag starts as TRUE so that a successful save can be seen
// to clear it.
std::unique_ptr<TestDoc> Doc(int kind, int loadKind, const std::string& path)
{
    auto doc = std::make_unique<TestDoc>(NewImage(kind, 6, 4, kind == WA_KIND_TRUE ? 0x4080C0 : 90));
    doc->loadKind = loadKind;
    doc->SetPathName(path.c_str());
    doc->modified = TRUE;
    return doc;
}

}  // namespace

TEST(SaveKindQuestion, TextsByFileKindAndImage)
{
    struct Case {
        int loadKind;
        int kind;
        UINT file;
        UINT screen;
    };
    // The first text number follows the file's kind and the second the image's kind: a PAL4 file
    // gives 1468 both for a PAL8 image (1472) and for a truecolor one (1474). Pairs with zeros
    // need no question, and that includes GRAY to PAL8 and PAL8 to GRAY as well as equal kinds.
    const Case cases[] = {
        {WA_KIND_GRAY, WA_KIND_TRUE, 1470, 1474}, {WA_KIND_TRUE, WA_KIND_GRAY, 0, 0},
        {WA_KIND_BW, WA_KIND_GRAY, 1467, 1473},   {WA_KIND_BW, WA_KIND_BW, 0, 0},
        {WA_KIND_PAL4, WA_KIND_PAL8, 1468, 1472}, {WA_KIND_PAL4, WA_KIND_PAL4, 0, 0},
        {WA_KIND_PAL8, WA_KIND_TRUE, 1469, 1474}, {WA_KIND_PAL8, WA_KIND_GRAY, 0, 0},
        {WA_KIND_GRAY, WA_KIND_PAL8, 0, 0},       {WA_KIND_PAL4, WA_KIND_TRUE, 1468, 1474},
        {WA_KIND_BW, WA_KIND_PAL4, 1467, 1471},
    };
    for (const Case& c : cases) {
        // The 99 shows whether the function writes its outputs: in the cases without a question
        // both must come back as 0, not be left alone.
        UINT file = 99, screen = 99;
        EXPECT_EQ(SaveKindQuestion(c.loadKind, WABitsOfKind(c.kind), c.kind, &file, &screen) != 0, c.file != 0)
            << c.loadKind << " -> " << c.kind;
        EXPECT_EQ(file, c.file) << c.loadKind << " -> " << c.kind;
        EXPECT_EQ(screen, c.screen) << c.loadKind << " -> " << c.kind;
    }
}

// Save of a truecolor image that came from a grey file: the question, then by the
// answer an unchanged, a converted or no file; the window's image stays truecolor.
TEST(DocSave, KindQuestionAnswers)
{
    Host();
    struct Case {
        const char* name;
        int answer;
        BOOL result;
        int kindInFile;   // 0: no file
    };
    const Case cases[] = {
        {"No saves unchanged", IDNO, TRUE, WA_KIND_TRUE},
        {"Yes saves a grey copy", IDYES, TRUE, WA_KIND_GRAY},
        {"Cancel saves nothing", IDCANCEL, FALSE, 0},
    };
    for (const Case& c : cases) {
        qdtest::TempDir dir;
        std::string path = dir.file("grey.bmp");
        auto doc = Doc(WA_KIND_TRUE, WA_KIND_GRAY, path);
        // Kept to prove that the document still holds the same image object after the save, not a
        // converted replacement.
        WA* before = doc->image;
        qdtest::ModalAnswerer answers;
        HWND owner = nullptr;
        // The owner is read while the box is open, since its handle means nothing once
        // DocSaveImage has returned.
        answers.Answer([&](HWND box) {
            owner = GetWindow(box, GW_OWNER);
            return c.answer;
        });
        EXPECT_EQ(DocSaveImage(doc.get()), c.result) << c.name;
        // Has to stop the test on failure, because the first box is indexed below.
        ASSERT_EQ(answers.shown().size(), 1u) << c.name;
        EXPECT_EQ(answers.unexpected(), 0) << c.name;
        EXPECT_EQ(owner, Host().MainWindow()) << c.name << ": a box of the main window";
        EXPECT_EQ(answers.shown()[0].caption, "Save image") << c.name;
        EXPECT_EQ(answers.TextOf(0), FileGray(path) + kScreenTrue) << c.name;
        EXPECT_EQ(KindInFile(path), c.kindInFile) << c.name;
        EXPECT_EQ(doc->image, before) << c.name;
        EXPECT_EQ(doc->image->m_nKind, WA_KIND_TRUE) << c.name;
        // A count of 1 means that saving left no extra reference on the window's image.
        EXPECT_EQ(doc->image->m_nRefCount, 1) << c.name;
        // The flag is cleared for both No and Yes, as each writes a file; only Cancel leaves the
        // document modified.
        EXPECT_EQ(doc->modified, !c.result) << c.name;
    }
}

// Going from a truecolor file to a grey image raises no question, so no answer is queued and the
// list of boxes must stay empty. The progress text is empty again after a successful save.
TEST(DocSave, TruecolorFileSavedAsGreyWithoutQuestion)
{
    Host();
    qdtest::TempDir dir;
    std::string path = dir.file("now_grey.bmp");
    auto doc = Doc(WA_KIND_GRAY, WA_KIND_TRUE, path);
    qdtest::ModalAnswerer answers;
    EXPECT_TRUE(DocSaveImage(doc.get()));
    EXPECT_TRUE(answers.shown().empty());
    EXPECT_EQ(KindInFile(path), WA_KIND_GRAY);
    EXPECT_FALSE(doc->modified);
    EXPECT_EQ(doc->commits, 1);
    EXPECT_EQ(Host().progressText, "");
}

// A save that fails says why, keeps the old file and the modified state.
TEST(DocSave, FailedSaveKeepsTheOldFile)
{
    Host();
    qdtest::TempDir dir;
    std::string path = dir.file("old.xyz");
    const std::vector<uint8_t> old = {'o', 'l', 'd'};
    ASSERT_TRUE(qdtest::WriteFileBytes(path, old));
    // Equal kinds keep the kind question out of the way, so the box counted below comes from the
    // failure.
    auto doc = Doc(WA_KIND_TRUE, WA_KIND_TRUE, path);
    qdtest::ModalAnswerer answers;
    EXPECT_FALSE(DocSaveImage(doc.get()));
    EXPECT_GE(answers.shown().size(), 1u) << "the failure is told";
    EXPECT_EQ(qdtest::ReadFileBytes(path), old);
    EXPECT_TRUE(doc->modified);
    // Unlike a successful save, a failed one leaves its progress text standing.
    EXPECT_EQ(Host().progressText, "Saving file...");
}

TEST(DocSave, NothingWithoutAnImage)
{
    // The default document has a null image. A path alone is not enough to save, and both calls
    // must return before opening a box, since no answerer is set up here.
    TestDoc doc;
    doc.path = "C:\\nothing.bmp";
    EXPECT_FALSE(DocSaveImage(&doc));
    EXPECT_FALSE(DocSaveImageAs(&doc));
}

// The close question names the document by path, title or "Untitled".
TEST(DocSaveModified, QuestionAndAnswers)
{
    Host();
    struct Case {
        const char* name;
        const char* path;
        const char* title;
        int answer;
        BOOL result;
        const char* text;
    };
    // The path wins over the title, the title is used when the path is empty, and "Untitled"
    // stands in when both are empty.
    const Case cases[] = {
        {"untitled, No closes", "", "", IDNO, TRUE, "Save changes to Untitled?"},
        {"untitled, Cancel keeps it open", "", "", IDCANCEL, FALSE, "Save changes to Untitled?"},
        {"titled", "", "Scan 3", IDNO, TRUE, "Save changes to Scan 3?"},
        {"with a path", "C:\\pics\\a.bmp", "a.bmp", IDCANCEL, FALSE, "Save changes to C:\\pics\\a.bmp?"},
    };
    for (const Case& c : cases) {
        TestDoc doc(NewImage(WA_KIND_TRUE, 3, 3, 0));
        // The fields are set directly because SetPathName would also derive the title, and the
        // titled case needs a title with no path.
        doc.path = c.path;
        doc.title = c.title;
        doc.modified = TRUE;
        qdtest::ModalAnswerer answers;
        answers.Answer(c.answer);
        EXPECT_EQ(DocSaveModified(&doc), c.result) << c.name;
        ASSERT_EQ(answers.shown().size(), 1u) << c.name;
        EXPECT_EQ(answers.unexpected(), 0) << c.name;
        EXPECT_EQ(answers.TextOf(0), c.text) << c.name;
        // Answering No lets the document close but does not mark it as saved.
        EXPECT_TRUE(doc.modified) << c.name;
    }
    // An unmodified document may close at once, without a box.
    TestDoc clean(NewImage(WA_KIND_TRUE, 3, 3, 0));
    qdtest::ModalAnswerer none;
    EXPECT_TRUE(DocSaveModified(&clean));
    EXPECT_TRUE(none.shown().empty());
}

// The image and file kinds agree, so the close question is the only box and one answer is enough.
TEST(DocSaveModified, YesSavesToThePath)
{
    Host();
    qdtest::TempDir dir;
    std::string path = dir.file("close.png");
    auto doc = Doc(WA_KIND_TRUE, WA_KIND_TRUE, path);
    qdtest::ModalAnswerer answers;
    answers.Answer(IDYES);
    EXPECT_TRUE(DocSaveModified(doc.get()));
    EXPECT_EQ(KindInFile(path), WA_KIND_TRUE);
    EXPECT_FALSE(doc->modified);
}

// Save As: the chosen name becomes the document's path and the title keeps the zoom.
TEST(DocSaveAs, NewPathAndZoomSuffix)
{
    Host();
    qdtest::TempDir dir;
    std::string path = dir.file("renamed.bmp");
    // This pair of kinds would raise the kind question in a plain save. Here the file dialog must
    // be the only box and the file must stay truecolor.
    auto doc = Doc(WA_KIND_TRUE, WA_KIND_GRAY, dir.file("first.bmp"));
    doc->zoom = 50;
    qdtest::ModalAnswerer answers;
    answers.Answer(qdtest::FileDialogAnswer(path));
    ASSERT_TRUE(DocSaveImageAs(doc.get()));
    EXPECT_EQ(answers.shown().size(), 1u) << "no kind question in Save As";
    // Compared without regard to case, so a different spelling of the same path by the dialog does
    // not fail the test.
    EXPECT_EQ(_stricmp(doc->path.c_str(), path.c_str()), 0) << doc->path;
    EXPECT_EQ(doc->title, "renamed.bmp (50%)");
    EXPECT_FALSE(doc->modified);
    EXPECT_EQ(KindInFile(path), WA_KIND_TRUE);
}

// An empty path leads to the save dialog, and cancelling it writes nothing. Any other text only
// selects a plain save: the file goes to the document's own path, not to the name passed in.
TEST(DocSaveAs, OnSaveDocumentChoosesByPath)
{
    Host();
    qdtest::TempDir dir;
    std::string path = dir.file("own.bmp");
    auto doc = Doc(WA_KIND_TRUE, WA_KIND_TRUE, path);
    qdtest::ModalAnswerer answers;
    answers.Answer(IDCANCEL);   // the save dialog, for the empty path
    EXPECT_FALSE(DocOnSaveDocument(doc.get(), ""));
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_FALSE(qdtest::FileExists(path));
    EXPECT_TRUE(DocOnSaveDocument(doc.get(), "ignored"));
    EXPECT_TRUE(qdtest::FileExists(path));
}
