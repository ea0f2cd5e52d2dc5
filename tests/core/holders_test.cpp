// The holders: a moved-from holder releases nothing, self-moves are safe, and reference
// counts of images and fragments come out right; the pixel accessor block, global blocks,
// modules and the GDI scopes give back what they took.
#include <gtest/gtest.h>

#include "win/fragment.h"
#include "win/gdi.h"
#include "win/global_block.h"
#include "win/image_ref.h"
#include "win/module.h"
#include "win/pixel_access.h"
#include "win/temp_file.h"

#include <fstream>
#include <iterator>
#include <string>
#include <utility>

namespace {

// Makes an image that starts with one reference, which belongs to the caller: hand it to a holder
// or release it. The cast on the null bits pointer settles which constructor is meant.
WA* NewImage(int kind = WA_KIND_PAL8, int w = 3, int h = 2)
{
    return new WA(kind, w, h, static_cast<const BYTE*>(nullptr));
}

TEST(ImageRef, MovesKeepOneReference)
{
    WA* image = NewImage();
    image->AddRef();   // the test's own reference, to watch the count
    {
        // The constructor takes over the creation reference and adds none, so the count stays at
        // 2: this one and the test's own.
        win::ImageRef a(image);
        EXPECT_EQ(image->m_nRefCount, 2);
        win::ImageRef b(std::move(a));
        EXPECT_FALSE(a);
        EXPECT_EQ(b.get(), image);
        win::ImageRef c;
        c = std::move(b);
        EXPECT_EQ(image->m_nRefCount, 2) << "moves neither add nor drop references";
        // An assignment that released its own image before taking the new one would bring the
        // count down to 1 here.
        c = std::move(c);
        EXPECT_EQ(c.get(), image) << "a self-move keeps the image";
        EXPECT_EQ(image->m_nRefCount, 2);
        // Share adds a reference where the constructor adopts one, so the count goes from 2 to 3
        // and the test's own pointer stays valid.
        win::ImageRef shared = win::ImageRef::Share(image);
        EXPECT_EQ(image->m_nRefCount, 3);
        shared.reset(shared.get());   // resetting to the same image keeps it alive
        EXPECT_EQ(image->m_nRefCount, 3);
    }
    // At the closing brace c and shared release one reference each, 3 down to 1. What is left is
    // the test's own, which keeps the image readable here.
    EXPECT_EQ(image->m_nRefCount, 1) << "moved-from holders released nothing, the others once each";
    win::ImageRef last(image);
    // release() empties the holder without lowering the count, so the reference is the test's
    // again and needs the explicit Release below.
    WA* handed = last.release();
    EXPECT_EQ(handed, image);
    EXPECT_FALSE(last);
    handed->Release();
}

TEST(ImageRef, ViewOfAnImage)
{
    win::ImageRef image(NewImage(WA_KIND_PAL4, 5, 3));
    pixel::ImageView v = win::ViewOf(image.get());
    EXPECT_EQ(v.bits, image->RowBits(0));
    // Row 2 is the last of three, so this checks the view's step from row to row as well as its
    // start.
    EXPECT_EQ(v.Row(2), image->RowBits(2));
    EXPECT_EQ(v.kind, pixel::kPal4);
    EXPECT_EQ(v.width, 5);
    EXPECT_EQ(v.height, 3);
    // A null image gives an empty view, so callers can test for it before they touch any row.
    EXPECT_TRUE(win::ViewOf(nullptr).empty());
}

// A mask fragment holds a reference on its mask image: the count shows whether the holder
// deleted the fragment, and how often.
TEST(Fragment, DeletedOnceAcrossMoves)
{
    QNRect r{0, 0, 4, 4};
    LPFRG mask = CreateEmptyMask(&r);
    ASSERT_NE(mask, nullptr);
    WA* image = GetMaskWA(mask);
    ASSERT_NE(image, nullptr);
    // This extra reference keeps the mask image alive after its fragment has gone, so the count
    // can still be read after the block.
    image->AddRef();
    const int held = image->m_nRefCount;
    {
        win::Fragment a(mask);
        win::Fragment b(std::move(a));
        b = std::move(b);
        win::Fragment c;
        // Ownership has passed from a through b to c, so only c has a fragment to delete when the
        // block ends.
        c = std::move(b);
        EXPECT_EQ(c.get(), mask);
        EXPECT_EQ(image->m_nRefCount, held);
    }
    // Had no holder deleted the fragment, the count would still equal held.
    EXPECT_EQ(image->m_nRefCount, held - 1) << "the fragment went once";
    image->Release();
}

TEST(PixelAccess, LivesInAZeroFilledGlobalBlock)
{
    win::ImageRef image(NewImage(WA_KIND_TRUE, 4, 3));
    win::PixelAccess a(image.get(), 1);
    ASSERT_TRUE(a);
    // GlobalHandle finds the block that a pointer belongs to, and the size shows that the block
    // holds the accessor and nothing else.
    EXPECT_EQ(GlobalSize(GlobalHandle(a.get())), sizeof(WAPIX)) << "the accessor is its own global block";
    // The image has three rows, so row 2 is the last one inside and row 3 the first one outside.
    EXPECT_EQ(win::SafeGetRow(2, a.get()), image->RowBits(2));
    EXPECT_EQ(win::SafeGetRow(3, a.get()), nullptr) << "a row outside is no row, not an exception";
    EXPECT_EQ(win::SafeGetRow(0, nullptr), nullptr);
    win::PixelAccess b(std::move(a));
    EXPECT_FALSE(a);
    b = std::move(b);
    EXPECT_TRUE(b);
    // A failed construction shows as a holder that tests false, not as an exception, so users have
    // to test it before use.
    EXPECT_FALSE(win::PixelAccess(nullptr, 0)) << "no image, no accessor";
    EXPECT_FALSE(win::PixelAccess(image.get(), 7)) << "an unknown mode makes no accessor";
}

TEST(GlobalBlock, FreesOnceAndLocksForAScope)
{
    // The block has to be moveable: Windows keeps no lock count for fixed memory, and the checks
    // below read that count.
    win::GlobalBlock a(GMEM_MOVEABLE | GMEM_ZEROINIT, 64);
    ASSERT_TRUE(a);
    HGLOBAL h = a.get();
    {
        win::GlobalLockScope lock(h);
        ASSERT_NE(lock.data(), nullptr);
        // Byte 63 is the last of the 64, so the zero fill is checked at the far end.
        EXPECT_EQ(lock.as<BYTE>()[63], 0);
        EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u);
    }
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u) << "the scope unlocked";
    win::GlobalBlock b(std::move(a));
    b = std::move(b);
    EXPECT_EQ(b.get(), h);
    EXPECT_EQ(a.get(), nullptr);
    HGLOBAL kept = b.release();
    // GlobalFree returns null when it succeeds, which it can do here only if the block was still
    // allocated.
    EXPECT_EQ(GlobalFree(kept), nullptr) << "release handed the block over unfreed";
    win::GlobalLockScope none(nullptr);
    EXPECT_EQ(none.data(), nullptr);
}

TEST(TempFile, HoldsTheBytesInAFolderOfItsOwnAndRemovesBothOnce)
{
    // Declared outside the block so that both paths can still be looked up once the holders are
    // gone.
    std::string path, folder;
    {
        // The file is written from two pieces, 2 bytes and then 3, which must end up joined as
        // five bytes.
        win::TempFile file = win::TempFile::Write("Clipboard.bmp", "BM", 2, "\x01\x02\x03", 3);
        ASSERT_TRUE(file);
        path = file.path();
        folder = path.substr(0, path.rfind('\\'));
        EXPECT_EQ("\\Clipboard.bmp", path.substr(folder.size()));
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(std::string("BM\x01\x02\x03"), bytes);
        // The stream must be closed before the holder goes, since an open file can keep Windows
        // from deleting it.
        in.close();
        // A move hands the file on; the moved-from holder removes nothing.
        win::TempFile moved(std::move(file));
        EXPECT_FALSE(file);
        EXPECT_EQ(path, moved.path());
        win::TempFile other = win::TempFile::Write("other.png", "x", 1);
        ASSERT_TRUE(other);
        const std::string otherPath = other.path();
        other = std::move(moved);   // the file held before goes
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(otherPath.c_str()));
        // The assignment removes only the file that the target held before; the one moved in must
        // survive it.
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    }
    // The last holder, other, has gone with the block and taken the file and then its folder with
    // it.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(folder.c_str()));
    // A name that cannot be written gives a holder that tests false.
    EXPECT_FALSE(win::TempFile::Write("", "x", 1));
    EXPECT_FALSE(win::TempFile::Write("a\\b\\c.png", "x", 1));   // no such folder inside
}

TEST(Module, FreesWhatItLoadedAndNotWhatItBorrowed)
{
    HMODULE already = GetModuleHandleA("kernel32.dll");
    {
        win::Module borrowed = win::Module::Borrowed(already);
        EXPECT_FALSE(borrowed.owned());
        EXPECT_NE(borrowed.Proc("GetTickCount"), nullptr);
    }
    EXPECT_EQ(GetModuleHandleA("kernel32.dll"), already);

    // Qdfrg.dll is loaded by this program: a load adds one reference, which goes with the
    // holder; moves keep it at one.
    win::Module a = win::Module::Load("Qdfrg.dll");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a.owned());
    win::Module b(std::move(a));
    b = std::move(b);
    EXPECT_FALSE(a);
    EXPECT_TRUE(b.owned());
    b.reset();
    EXPECT_NE(GetModuleHandleA("Qdfrg.dll"), nullptr) << "only the holder's own reference went";
    EXPECT_FALSE(win::Module::Load("no-such-module.dll"));
}

TEST(Gdi, ScopesRestoreAndFree)
{
    win::WindowDC screen(nullptr);
    ASSERT_NE(screen.get(), nullptr);
    win::MemoryDC memory(screen);
    ASSERT_NE(memory.get(), nullptr);
    // Made from the screen DC, because a new memory DC holds a monochrome bitmap and one made
    // compatible with it would be monochrome too.
    win::GdiObject<HBITMAP> bitmap(CreateCompatibleBitmap(screen, 4, 4));
    ASSERT_TRUE(bitmap);
    HGDIOBJ original = GetCurrentObject(memory, OBJ_BITMAP);
    {
        // The scope has to end before the bitmap is deleted further down, since GDI does not
        // delete a bitmap that is still selected into a DC.
        win::SelectScope select(memory, bitmap);
        EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), bitmap.get());
    }
    EXPECT_EQ(GetCurrentObject(memory, OBJ_BITMAP), original) << "the scope put the old bitmap back";
    win::GdiObject<HBITMAP> moved(std::move(bitmap));
    moved = std::move(moved);
    EXPECT_FALSE(bitmap);
    // The raw handle is kept only to ask about it after the reset; GetObjectType answers 0 for a
    // handle that is no longer valid.
    HBITMAP raw = moved.get();
    moved.reset();
    EXPECT_EQ(GetObjectType(raw), 0u) << "the bitmap was deleted";
}

}  // namespace
