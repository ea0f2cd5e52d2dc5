// The GIF writer library: files written through its calls, read back with giflib's
// decoder (palette sizes, transparency, interlace, row order, frames) and failures.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <memory>
#include <string>

#include "codec_fixtures.h"
#include "gifreel.h"
#include "qdtest.h"

using namespace webtest;

namespace {

// Writes GIF files through the library's handle, decodes them with giflib and compares the result
// with the pattern and palette they were made from. The calls run in a fixed order: initReadWrite,
// WriteFileHeader, one WriteAnimGIFframe for each frame, then endReadWrite, and the file is read
// back only after that last call. WriteStill wraps the sequence for one image, while the animation
// and failure tests make the calls themselves to check each result. GifPtr owns the decoded file,
// so the frames and colour maps taken from it are valid only while it lives.
struct GifCloser {
    void operator()(GifFileType* g) const
    {
        int err = 0;
        DGifCloseFile(g, &err);
    }
};
using GifPtr = std::unique_ptr<GifFileType, GifCloser>;

GifPtr ReadBack(const std::string& path)
{
    int err = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &err);
    if (!g)
        return nullptr;
    // Opening reads only the header; DGifSlurp fills SavedImages, which the tests inspect. GifPtr
    // does not own the file yet, so a failure here has to close it by hand.
    if (DGifSlurp(g) != GIF_OK) {
        DGifCloseFile(g, &err);
        return nullptr;
    }
    return GifPtr(g);
}

// Writes one still image the way the preparation dialog does.
BOOL WriteStill(const std::string& path, const Picture& pic, int transparent, BOOL interlace = FALSE)
{
    HGIFRW h = initReadWrite();
    if (!h)
        return FALSE;
    MemorySource src(pic);
    BOOL ok = WriteFileHeader(path.c_str(), &src, 0, GIFREEL_PAL_GIVEN, pic.palette, 0, h);
    if (ok)
        ok = WriteAnimGIFframe(path.c_str(), &src, 1, 0, 0, 0, transparent, GIFREEL_PAL_GIVEN, pic.palette,
                               interlace, h);
    // Runs even after a failed header or frame, so the handle is always ended. Its own result
    // counts too, since an error may show only at closing.
    BOOL closed = endReadWrite(h);
    return ok && closed;
}

}  // namespace

TEST(Gifreel, StillImagesOfEveryIndexKindReadBackExactly)
{
    qdtest::TempDir dir;
    // `entries` is the expected global table size, two to the power of the bits per pixel. A
    // `transparent` of -1 means no transparent index; 255 tests the last index of the largest
    // table.
    struct Case {
        int kind, entries, transparent;
        BOOL interlace;
    } cases[] = {
        {pixel::kBW, 2, -1, FALSE},
        {pixel::kPal4, 16, 5, FALSE},
        {pixel::kPal8, 256, 255, TRUE},
        {pixel::kPal4, 16, -1, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " interlace " << c.interlace);
        // The odd size tests partial units. At one bit per pixel, 37 columns end 5 bits into the
        // fifth byte; at four bits, the last byte holds a single pixel. The 23 rows split into
        // interlace passes of 3, 3, 6 and 11.
        Picture pic = IndexPicture(c.kind, 37, 23);
        std::string path = dir.file("still.gif");
        ASSERT_TRUE(WriteStill(path, pic, c.transparent, c.interlace));
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(path);
        ASSERT_GE(bytes.size(), 6u);
        // Graphic control blocks, read further down, belong to the 89a version of the format.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
        GifPtr g = ReadBack(path);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->SWidth, 37);
        EXPECT_EQ(g->SHeight, 23);
        ASSERT_TRUE(g->SColorMap);
        EXPECT_EQ(g->SColorMap->ColorCount, c.entries);
        for (int i = 0; i < c.entries; ++i) {
            EXPECT_EQ(g->SColorMap->Colors[i].Red, pic.palette[i].peRed);
            EXPECT_EQ(g->SColorMap->Colors[i].Green, pic.palette[i].peGreen);
            EXPECT_EQ(g->SColorMap->Colors[i].Blue, pic.palette[i].peBlue);
        }
        ASSERT_EQ(g->ImageCount, 1);
        const SavedImage& im = g->SavedImages[0];
        EXPECT_EQ(im.ImageDesc.Interlace, c.interlace != FALSE);
        EXPECT_EQ(im.ImageDesc.ColorMap, nullptr) << "the frame repeats the global table";
        GraphicsControlBlock gcb{};
        // This fails when the frame has no control block, so stills without transparency must
        // carry one as well.
        ASSERT_EQ(DGifSavedExtensionToGCB(g.get(), 0, &gcb), GIF_OK);
        // giflib reports a missing transparent colour as -1, the same value the table uses, so one
        // comparison serves both cases.
        EXPECT_EQ(gcb.TransparentColor, c.transparent);
        EXPECT_EQ(gcb.DisposalMode, 1);
        // DGifSlurp puts interlaced rows back in picture order: row 0 is the top.
        int bad = 0;
        // giflib unpacks to one byte per pixel whatever the kind, so the row stride is 37.
        // Mismatches are counted to give one failure instead of up to 851. At x 10, y 2 the sum is
        // 40: index 0 of 2, 8 of 16 or 40 of 256.
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 37; ++x)
                bad += im.RasterBits[y * 37 + x] != IndexAt(c.kind, x, y);
        EXPECT_EQ(bad, 0);
    }
}

TEST(Gifreel, FramesCarryPositionDelayDisposalAndOnlyTheirOwnDifferentPalette)
{
    qdtest::TempDir dir;
    std::string path = dir.file("anim.gif");
    Picture first = IndexPicture(pixel::kPal4, 20, 10);
    Picture second = IndexPicture(pixel::kPal4, 6, 4);
    // Both pictures start with equal palettes. Changing this one entry, whose blue was 21, is
    // enough to require a local colour table for the second frame.
    second.palette[3] = PALETTEENTRY{1, 2, 3, 0};
    HGIFRW h = initReadWrite();
    ASSERT_TRUE(h);
    MemorySource a(first), b(second);
    ASSERT_TRUE(WriteFileHeader(path.c_str(), &a, 2, GIFREEL_PAL_SOURCE, nullptr, GIFREEL_LOOP, h));
    ASSERT_TRUE(WriteAnimGIFframe(path.c_str(), &a, 1, 0, 0, 10, -1, GIFREEL_PAL_SOURCE, nullptr, FALSE, h));
    // At offset (7, 3) the 6 by 4 frame covers columns 7 to 12 and rows 3 to 6, inside the 20 by
    // 10 screen set by the first picture.
    ASSERT_TRUE(WriteAnimGIFframe(path.c_str(), &b, 2, 7, 3, 25, 3, GIFREEL_PAL_SOURCE, nullptr, FALSE, h));
    ASSERT_TRUE(endReadWrite(h));

    GifPtr g = ReadBack(path);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->SBackGroundColor, 2);
    ASSERT_EQ(g->ImageCount, 2);
    const SavedImage& f0 = g->SavedImages[0];
    const SavedImage& f1 = g->SavedImages[1];
    EXPECT_EQ(f0.ImageDesc.ColorMap, nullptr);
    ASSERT_NE(f1.ImageDesc.ColorMap, nullptr);
    EXPECT_EQ(f1.ImageDesc.ColorMap->Colors[3].Blue, 3);
    EXPECT_EQ(f1.ImageDesc.Left, 7);
    EXPECT_EQ(f1.ImageDesc.Top, 3);
    EXPECT_EQ(f1.ImageDesc.Width, 6);
    GraphicsControlBlock gcb0{}, gcb1{};
    ASSERT_EQ(DGifSavedExtensionToGCB(g.get(), 0, &gcb0), GIF_OK);
    ASSERT_EQ(DGifSavedExtensionToGCB(g.get(), 1, &gcb1), GIF_OK);
    EXPECT_EQ(gcb0.DelayTime, 10);
    EXPECT_EQ(gcb0.TransparentColor, NO_TRANSPARENT_COLOR);
    EXPECT_EQ(gcb1.DelayTime, 25);
    // Mode 2 clears the frame's area to the background before the next frame; the stills above
    // expect mode 1, which leaves it in place.
    EXPECT_EQ(gcb1.DisposalMode, 2);
    EXPECT_EQ(gcb1.TransparentColor, 3);
    // Row 1, column 2 of a frame 6 wide is byte 8, and its value is (6 + 5) % 16 = 11.
    EXPECT_EQ(f1.RasterBits[1 * 6 + 2], IndexAt(pixel::kPal4, 2, 1));
    // The looping extension leads the first frame.
    bool loop = false;
    // giflib attaches extensions read before an image to that image. Testing the function code
    // first keeps the 11-byte comparison away from shorter blocks, such as the 4-byte graphic
    // control.
    for (int i = 0; i < f0.ExtensionBlockCount; ++i)
        loop |= f0.ExtensionBlocks[i].Function == APPLICATION_EXT_FUNC_CODE &&
                std::memcmp(f0.ExtensionBlocks[i].Bytes, "NETSCAPE2.0", 11) == 0;
    EXPECT_TRUE(loop);
}

TEST(Gifreel, FailuresAreReportedAndTheHandleStillCloses)
{
    qdtest::TempDir dir;
    Picture pic = IndexPicture(pixel::kPal8, 8, 8);
    // No folder of that name: the header fails, the frame and the close report it.
    std::string missing = dir.file("no such folder\\x.gif");
    EXPECT_FALSE(WriteStill(missing, pic, -1));
    // A truecolor source has no GIF form.
    Picture rgb;
    rgb.kind = pixel::kTrue;
    rgb.width = rgb.height = 4;
    // The pixel buffer has its full size, so only the kind can be the reason for refusal.
    rgb.bits.assign(pixel::RowBytes(pixel::kTrue, 4) * 4, 0);
    HGIFRW h = initReadWrite();
    MemorySource src(rgb);
    std::string path = dir.file("rgb.gif");
    EXPECT_FALSE(WriteFileHeader(path.c_str(), &src, 0, GIFREEL_PAL_SOURCE, nullptr, 0, h));
    // After the refused header, the same handle must also reject a frame and report failure on
    // closing.
    EXPECT_FALSE(WriteAnimGIFframe(path.c_str(), &src, 1, 0, 0, 0, -1, GIFREEL_PAL_SOURCE, nullptr, FALSE, h));
    EXPECT_FALSE(endReadWrite(h));
    EXPECT_FALSE(qdtest::FileExists(path));
    // A row the source cannot give fails the frame and the file.
    MemorySource broken(pic);
    // Rows count from the bottom, so this is top row 4 of 8. The header still succeeds, and some
    // rows copy before the failure from whichever end the writer starts.
    broken.failRow = 3;
    h = initReadWrite();
    path = dir.file("broken.gif");
    ASSERT_TRUE(WriteFileHeader(path.c_str(), &broken, 0, GIFREEL_PAL_SOURCE, nullptr, 0, h));
    EXPECT_FALSE(WriteAnimGIFframe(path.c_str(), &broken, 1, 0, 0, 0, -1, GIFREEL_PAL_SOURCE, nullptr, FALSE, h));
    EXPECT_FALSE(endReadWrite(h));
    // A null handle must return FALSE.
    EXPECT_FALSE(endReadWrite(nullptr));
}
