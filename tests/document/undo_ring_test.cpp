// The document's undo ring: five levels, redo, the refusals, copies made before anything
// moves, and every image released exactly once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image_helpers.h"
#include "undo_ring.h"

namespace {

// 1 x 1 grey images told apart by their pixel. The test keeps two references of its own
// on each, so an extra release by the ring shows as a count and frees nothing.
struct Images {
    std::vector<WA*> all;
    WA* Make(int id)
    {
        WA* image = NewImageFromBits(WA_KIND_GRAY, 1, 1, nullptr);
        image->RowBits(0)[0] = BYTE(id);
        image->AddRef();
        image->AddRef();
        all.push_back(image);
        return image;
    }
    // Every image is back to the test's own two references.
    void ExpectAllReleasedOnce() const
    {
        for (WA* image : all)
            EXPECT_EQ(image->m_nRefCount, 2) << "image " << int(image->RowBits(0)[0]);
    }
    ~Images()
    {
        for (WA* image : all) {
            image->Release();
            image->Release();
        }
    }
};

int Id(const WA* image) { return image ? image->RowBits(0)[0] : -1; }

bool g_failCopies = false;
int g_copies = 0;
WA* CountingCopy(const WA* source)
{
    if (g_failCopies)
        return nullptr;
    ++g_copies;
    WA* copy = NewImageCopy(source);
    return copy;
}

// Like a painting tool: push a copy of the live image, then paint (the live image gets the id).
void Paint(DocImages& doc, Images&, int id)
{
    doc.PushUndo(NewImageCopy(doc.Image()));
    doc.Image()->RowBits(0)[0] = BYTE(id);
}

// Like a command: push the replaced image itself, then install the result.
void Command(DocImages& doc, Images& images, int id)
{
    doc.PushUndo(doc.Image());
    doc.SetImage(images.Make(id));
}

// The image 0, then `commands` commands making images 1, 2, ...
void Start(DocImages& doc, Images& images, int commands)
{
    doc.SetImage(images.Make(0));
    for (int id = 1; id <= commands; ++id)
        Command(doc, images, id);
}

bool Step(DocImages& doc, bool undo)
{
    WA* install = nullptr;
    DocImages::Result r = undo ? doc.Undo(&install) : doc.Redo(&install);
    if (r != DocImages::Result::Done)
        return false;
    doc.SetImage(install);
    return true;
}

TEST(UndoRing, FivePushesFiveUndosRedoBack)
{
    Images images;
    {
        DocImages doc(CountingCopy);
        Start(doc, images, 5);
        EXPECT_EQ(Id(doc.Image()), 5);
        EXPECT_FALSE(doc.CanRedo());

        // Each row: operation, live image after it, undo position, Undo and Redo enabled.
        struct Row {
            const char* op;
            bool done;
            int live;
            int pos;
            bool canUndo, canRedo;
        } script[] = {
            {"undo", true, 4, 0, true, true},  {"undo", true, 3, 1, true, true},  {"undo", true, 2, 2, true, true},
            {"undo", true, 1, 3, true, true},  {"undo", true, 0, 4, false, true}, {"undo", false, 0, 4, false, true},
            {"redo", true, 1, 3, true, true},  {"redo", true, 2, 2, true, true},  {"redo", true, 3, 1, true, true},
            {"redo", true, 4, 0, true, true},  {"redo", true, 5, -1, true, false}, {"redo", false, 5, -1, true, false},
        };
        int n = 0;
        for (const Row& r : script) {
            SCOPED_TRACE(std::string(r.op) + " #" + std::to_string(++n));
            EXPECT_EQ(Step(doc, r.op[0] == 'u'), r.done);
            EXPECT_EQ(Id(doc.Image()), r.live);
            EXPECT_EQ(doc.Position(), r.pos);
            EXPECT_EQ(doc.CanUndo(), r.canUndo);
            EXPECT_EQ(doc.CanRedo(), r.canRedo);
        }
    }
    images.ExpectAllReleasedOnce();
}

TEST(UndoRing, PaintingAfterTwoUndosDropsRedo)
{
    Images images;
    {
        DocImages doc(CountingCopy);
        Start(doc, images, 4);
        ASSERT_TRUE(Step(doc, true));
        ASSERT_TRUE(Step(doc, true));
        EXPECT_EQ(Id(doc.Image()), 2);
        ASSERT_NE(doc.RedoImage(), nullptr);
        Paint(doc, images, 9);
        EXPECT_EQ(doc.Position(), -1);
        EXPECT_EQ(doc.RedoImage(), nullptr);
        EXPECT_FALSE(doc.CanRedo());
        // The ring now holds the state painted over (2), then 1 and 0.
        EXPECT_EQ(Id(doc.Entry(0)), 2);
        EXPECT_EQ(Id(doc.Entry(1)), 1);
        EXPECT_EQ(Id(doc.Entry(2)), 0);
        EXPECT_EQ(doc.Entry(3), nullptr);
        ASSERT_TRUE(Step(doc, true));
        EXPECT_EQ(Id(doc.Image()), 2);
    }
    images.ExpectAllReleasedOnce();
}

TEST(UndoRing, EmptyRingRefusesWithoutChange)
{
    Images images;
    {
        DocImages doc(CountingCopy);
        WA* install = reinterpret_cast<WA*>(1);
        EXPECT_EQ(doc.Undo(&install), DocImages::Result::Refused);
        EXPECT_EQ(install, nullptr);
        doc.SetImage(images.Make(1));
        g_copies = 0;
        EXPECT_EQ(doc.Undo(&install), DocImages::Result::Refused);
        EXPECT_EQ(doc.Redo(&install), DocImages::Result::Refused);
        EXPECT_EQ(g_copies, 0);
        EXPECT_EQ(doc.Position(), -1);
        EXPECT_FALSE(doc.CanUndo());
        EXPECT_FALSE(doc.CanRedo());
    }
    images.ExpectAllReleasedOnce();
}

TEST(UndoRing, SixthPushDropsTheOldest)
{
    Images images;
    {
        DocImages doc(CountingCopy);
        Start(doc, images, 7);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Id(doc.Entry(i)), 6 - i);
    }
    images.ExpectAllReleasedOnce();
}

// The command pattern pushes the document's current image itself: the ring takes over
// the document's reference, and installing the result must not release it again.
TEST(UndoRing, PushedCurrentImageStaysAliveInTheRing)
{
    Images images;
    {
        DocImages doc(CountingCopy);
        WA* first = images.Make(1);
        doc.SetImage(first);
        EXPECT_EQ(first->m_nRefCount, 3);
        doc.PushUndo(first);
        EXPECT_EQ(first->m_nRefCount, 3);   // one reference, now the ring's
        doc.SetImage(images.Make(2));
        EXPECT_EQ(first->m_nRefCount, 3);
        EXPECT_EQ(doc.Entry(0), first);
        ASSERT_TRUE(Step(doc, true));
        EXPECT_EQ(Id(doc.Image()), 1);
        // The same image handed in again: the document keeps one reference only.
        WA* live = doc.Image();
        live->AddRef();
        doc.SetImage(live);
        EXPECT_EQ(live->m_nRefCount, 1);
    }
    images.ExpectAllReleasedOnce();
}

TEST(UndoRing, FailedCopyChangesNothing)
{
    Images images;
    {
        DocImages doc(CountingCopy);
        doc.SetImage(images.Make(0));
        Command(doc, images, 1);
        Command(doc, images, 2);
        g_failCopies = true;
        WA* install = nullptr;
        EXPECT_EQ(doc.Undo(&install), DocImages::Result::NoMemory);
        EXPECT_EQ(install, nullptr);
        EXPECT_EQ(doc.Position(), -1);
        EXPECT_EQ(doc.RedoImage(), nullptr);
        g_failCopies = false;
        ASSERT_TRUE(Step(doc, true));
        ASSERT_TRUE(Step(doc, true));
        WA* redoBefore = doc.RedoImage();
        g_failCopies = true;
        EXPECT_EQ(doc.Redo(&install), DocImages::Result::NoMemory);
        EXPECT_EQ(doc.Position(), 1);
        EXPECT_EQ(doc.RedoImage(), redoBefore);
        g_failCopies = false;
        ASSERT_TRUE(Step(doc, false));
        ASSERT_TRUE(Step(doc, false));
        EXPECT_EQ(Id(doc.Image()), 2);
    }
    g_failCopies = false;
    images.ExpectAllReleasedOnce();
}

TEST(UndoRing, UndoAllClearsRingAndRedo)
{
    Images images;
    {
        DocImages doc(CountingCopy);
        doc.SetImage(images.Make(0));
        Command(doc, images, 1);
        Command(doc, images, 2);
        ASSERT_TRUE(Step(doc, true));
        doc.ClearUndo();
        doc.SetImage(images.Make(7));   // the file loaded anew
        EXPECT_FALSE(doc.CanUndo());
        EXPECT_FALSE(doc.CanRedo());
        EXPECT_EQ(doc.Position(), -1);
    }
    images.ExpectAllReleasedOnce();
}

}  // namespace
