// What the format codecs allocate for hostile and large files: no single allocation may
// be larger than the image the file declares (nothing when that image is beyond the
// limits) plus a small margin. This program is linked with malloc, calloc and realloc
// wrapped (and operator new routed to malloc), so the codecs and the libraries under them
// (libpng, zlib, libjpeg, giflib) are all counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

#include "codec.h"
#include "handmade.h"
#include "qdwa.h"

namespace {

bool g_counting = false;
size_t g_biggest = 0;

void Note(size_t n)
{
    if (g_counting && n > g_biggest)
        g_biggest = n;
}

}  // namespace

extern "C" {
void* __real_malloc(size_t);
void* __real_calloc(size_t, size_t);
void* __real_realloc(void*, size_t);
void* __wrap_malloc(size_t n)
{
    Note(n);
    return __real_malloc(n);
}
void* __wrap_calloc(size_t n, size_t size)
{
    Note(n * size);
    return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, size_t n)
{
    Note(n);
    return __real_realloc(p, n);
}
}

void* operator new(size_t n)
{
    if (void* p = malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n)
{
    return operator new(n);
}
// Kept out of line: inlined, the compiler takes the free of a block from this new for a
// mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept
{
    free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept
{
    free(p);
}
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept
{
    free(p);
}
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept
{
    free(p);
}

namespace {

using handmade::Bytes;
using iox::Failure;

// Library state, row buffers, code tables: what a decoder may take beyond the image.
constexpr size_t kMargin = 256 * 1024;

// The image in memory, allocated like any other block (and so counted), or in a block
// made beforehand.
class CountedSink : public iox::ImageSink {
public:
    CountedSink() = default;
    explicit CountedSink(size_t reserved) : bits_(new uint8_t[reserved]()), reserved_(reserved) {}
    void Check(const iox::ImageDesc& d) override
    {
        if (!WASizeAllowed(d.kind, d.width, d.height))
            throw iox::IoError(Failure::TooLarge);
    }
    iox::RasterView Create(const iox::ImageDesc& d) override
    {
        Check(d);
        const size_t stride = pixel::RowBytes(d.kind, d.width);
        if (stride * size_t(d.height) > reserved_)
            bits_.reset(new uint8_t[stride * size_t(d.height)]());
        desc_ = d;
        made_ = true;
        return iox::RasterView{bits_.get(), ptrdiff_t(stride), d.width, d.height, d.kind};
    }
    bool made() const { return made_; }
    const iox::ImageDesc& desc() const { return desc_; }
    const uint8_t* bits() const { return bits_.get(); }

private:
    std::unique_ptr<uint8_t[]> bits_;
    size_t reserved_ = 0;
    bool made_ = false;
    iox::ImageDesc desc_;
};

enum class Outcome { Loaded, TooLarge, Corrupt, Cancelled };

struct Result {
    Outcome outcome;
    size_t biggest;
};

Result Decode(const Bytes& file, CountedSink& sink, iox::Progress progress = iox::Progress())
{
    iox::ByteSpan in{file.data(), file.size()};
    iox::FileOptions opt;
    g_biggest = 0;
    g_counting = true;
    Outcome outcome = Outcome::Loaded;
    try {
        if (iox::IsPng(in))
            iox::ReadPng(in, sink, opt, progress);
        else if (iox::IsJpeg(in))
            iox::ReadJpeg(in, sink, opt, progress);
        else if (iox::IsGif(in))
            iox::ReadGif(in, sink, opt, progress);
        else
            iox::ReadBmp(in, sink, opt, progress);
    } catch (const iox::IoError& e) {
        outcome = e.failure == Failure::TooLarge    ? Outcome::TooLarge
                  : e.failure == Failure::Cancelled ? Outcome::Cancelled
                                                    : Outcome::Corrupt;
    }
    g_counting = false;
    return Result{outcome, g_biggest};
}

struct Case {
    std::string name;
    Bytes file;
    size_t declared;  // bytes of the declared image as the image library stores it; 0 beyond the limits
    Outcome outcome;
};

std::vector<Case> Cases()
{
    using namespace handmade;
    std::vector<Case> c;

    // A 68-byte PNG declaring 60000 x 60000 RGBA: refused before anything is sized by it.
    {
        Bytes b = PngSignature();
        PngChunk(b, "IHDR", Ihdr(60000, 60000, 8, 6));
        PngChunk(b, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        PngChunk(b, "IEND", {});
        c.push_back({"png 60000 x 60000 rgba", b, 0, Outcome::TooLarge});
    }
    // Wider than the image library allows, within libpng's own limit: 16-bit RGBA rows
    // of 8 MB each that libpng must not be set up for.
    {
        Bytes b = PngSignature();
        PngChunk(b, "IHDR", Ihdr(1000000, 1, 16, 6));
        PngChunk(b, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
        PngChunk(b, "IEND", {});
        c.push_back({"png 1000000 x 1 rgba16", b, 0, Outcome::TooLarge});
    }
    // A 44-byte PNG whose second chunk claims 1 GiB.
    {
        Bytes b = PngSignature();
        PngChunk(b, "IHDR", Ihdr(16, 16, 8, 2));
        Be32(b, 0x40000000);
        b.insert(b.end(), {'z', 'T', 'X', 't', 'a', 'b', 'c', 0});
        c.push_back({"png chunk of 1 GiB", b, 0, Outcome::Corrupt});
    }
    // Text and profile chunks are skipped, not read in.
    {
        Bytes extra;
        Bytes text{'T', 'i', 't', 'l', 'e', 0};
        text.insert(text.end(), 2000000, 'x');
        PngChunk(extra, "tEXt", text);
        Bytes iccp{'p', 0, 0};
        iccp.insert(iccp.end(), 1000000, 0x55);
        PngChunk(extra, "iCCP", iccp);
        c.push_back({"png with large text and profile chunks",
                     Png(64, 64, 8, 2, 64 * 3, [](uint32_t, uint8_t* r) { memset(r, 7, 64 * 3); }, extra),
                     64 * 64 * 3, Outcome::Loaded});
    }
    // Alpha is laid over white row by row, not through a copy of the whole image.
    c.push_back({"png 2048 x 2048 rgba",
                 Png(2048, 2048, 8, 6, 2048 * 4, [](uint32_t, uint8_t* r) { memset(r, 0x40, 2048 * 4); }),
                 size_t(2048) * 3 * 2048, Outcome::Loaded});
    c.push_back({"png 2048 x 2048 grey with alpha",
                 Png(2048, 2048, 8, 4, 2048 * 2, [](uint32_t, uint8_t* r) { memset(r, 0x80, 2048 * 2); }),
                 size_t(2048) * 2048, Outcome::Loaded});

    // A frame far outside a 4 x 4 logical screen: the picture stays 4 x 4.
    {
        GifFrame f;
        f.left = 16000, f.top = 16000, f.width = 2, f.height = 2;
        f.pixels = {1, 2, 3, 0};
        c.push_back({"gif frame far off a 4 x 4 screen", Gif(4, 4, {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00}, 1, f),
                     4 * 4, Outcome::Loaded});
    }

    // Declared sizes the file cannot fill: a 10 x 10 frame on a 62730 x 22781 screen is
    // the frame's part of it, and damaged when off it; a frame of 32768 x 32768 pixels with the data of four; 20 KB
    // of PNG image data for 10000 x 10000 pixels; an RLE8 bitmap of 32768 x 32768 that is
    // all end-of-bitmap.
    {
        GifFrame f;
        f.width = f.height = 10;
        f.pixels.assign(100, 2);
        c.push_back({"gif 10 x 10 frame on a 62730 x 22781 screen",
                     Gif(62730, 22781, {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00}, 1, f), 8 * 10, Outcome::Loaded});
        f.left = 63000, f.top = 23000;
        c.push_back({"gif 10 x 10 frame off a 62730 x 22781 screen",
                     Gif(62730, 22781, {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00}, 1, f), 0, Outcome::Corrupt});
        f.left = f.top = 0;
        f.width = f.height = 32768;
        f.pixels = {1, 2, 3, 0};
        c.push_back({"gif 32768 x 32768 frame of four pixels' data",
                     Gif(32768, 32768, {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00}, 1, f), 0, Outcome::Corrupt});
    }
    {
        Bytes noise(20000);
        uint32_t seed = 12345;
        for (uint8_t& v : noise)
            v = uint8_t((seed = seed * 1103515245 + 12345) >> 24);
        Bytes idat(compressBound(uLong(noise.size())));
        uLongf size = uLongf(idat.size());
        compress2(idat.data(), &size, noise.data(), uLong(noise.size()), 0);
        idat.resize(size);
        Bytes b = PngSignature();
        PngChunk(b, "IHDR", Ihdr(10000, 10000, 8, 2));
        PngChunk(b, "IDAT", idat);
        PngChunk(b, "IEND", {});
        c.push_back({"png 10000 x 10000 rgb of 20 KB", b, 0, Outcome::Corrupt});
    }
    c.push_back({"rle8 32768 x 32768 ending at once", Rle8Bmp(32768, 32768, {0, 1}), 0, Outcome::Corrupt});
    // What an RLE bitmap's data fills, with the gaps its moves leave.
    c.push_back({"rle8 600 x 600 of runs and moves",
                 Rle8Bmp(600, 600, {255, 1, 0, 2, 100, 250, 0, 1}), size_t(600) * 600, Outcome::Loaded});

    // Progressive JPEG: the decoder holds two bytes per sample of each component while it
    // takes in the scans, one block per component.
    c.push_back({"jpeg 256 x 256 colour, 10 scans", ProgressiveJpeg(256, 256, 3, 10), 256 * 256 * 3,
                 Outcome::Loaded});
    c.push_back({"jpeg 64 x 64 colour, 20000 scans", ProgressiveJpeg(64, 64, 3, 20000), 64 * 64 * 3,
                 Outcome::Corrupt});
    return c;
}

}  // namespace

TEST(Ioxfer32Allocations, NoneLargerThanTheDeclaredImage)
{
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        CountedSink sink;
        const Result r = Decode(c.file, sink);
        EXPECT_EQ(int(r.outcome), int(c.outcome));
        EXPECT_LE(r.biggest, c.declared + kMargin) << "the largest block asked for";
        if (c.outcome == Outcome::Loaded) {
            ASSERT_TRUE(sink.made());
        }
    }
}

TEST(Ioxfer32Allocations, CountingSeesTheLibraries)
{
    // With the image in a block made beforehand, what is counted is the libraries' own:
    // zlib's 32 KB window, asked for through libpng.
    const Bytes png = handmade::Png(40, 2, 8, 2, 40 * 3, [](uint32_t, uint8_t* r) { memset(r, 1, 40 * 3); });
    CountedSink sink(4096);
    const Result r = Decode(png, sink);
    EXPECT_EQ(int(r.outcome), int(Outcome::Loaded));
    EXPECT_GE(r.biggest, size_t(32768));
    // And the blocks of this program's own new.
    static uint8_t* volatile kept;
    g_biggest = 0;
    g_counting = true;
    kept = new uint8_t[123456];
    g_counting = false;
    delete[] kept;
    EXPECT_EQ(g_biggest, 123456u);
}

TEST(Ioxfer32Allocations, PicturesOfTheHandMadeFiles)
{
    // Transparent-ish RGBA over white, the grey JPEG's 128, the GIF's background.
    struct Pixel {
        const char* name;
        Bytes file;
        int kind;
        uint8_t first;  // the first byte of the top row
    };
    const Pixel cases[] = {
        {"rgba 0x40 over white",
         handmade::Png(4, 2, 8, 6, 16, [](uint32_t, uint8_t* r) { memset(r, 0x40, 16); }), iox::kTrue,
         uint8_t((0x40 * 0x40 + 255 * (255 - 0x40) + 127) / 255)},
        {"progressive grey", handmade::ProgressiveJpeg(16, 16, 1, 3), iox::kGrey, 128},
        {"progressive colour", handmade::ProgressiveJpeg(16, 8, 3, 3), iox::kTrue, 128},
    };
    for (const Pixel& c : cases) {
        SCOPED_TRACE(c.name);
        CountedSink sink;
        ASSERT_EQ(int(Decode(c.file, sink).outcome), int(Outcome::Loaded));
        EXPECT_EQ(sink.desc().kind, c.kind);
        const size_t stride = pixel::RowBytes(sink.desc().kind, sink.desc().width);
        EXPECT_EQ(sink.bits()[stride * size_t(sink.desc().height - 1)], c.first);
    }
}

namespace {

struct Reports {
    std::vector<std::pair<int, int>> calls;
};

int CancelAtOnce(void* context, int position, int total)
{
    static_cast<Reports*>(context)->calls.push_back({position, total});
    return 0;
}

}  // namespace

TEST(Ioxfer32Allocations, TheFirstRowReportsProgressAndACancelStopsThere)
{
    using namespace handmade;
    struct Case {
        const char* name;
        Bytes file;
        int total;  // rows the first report counts
    };
    // A background filled round a frame in the far corner, rows of runs, plain rows.
    GifFrame corner;
    corner.left = corner.top = 1016, corner.width = corner.height = 8;
    corner.pixels.assign(64, 2);
    Bytes runs;
    for (int y = 0; y < 64; ++y)
        runs.insert(runs.end(), {64, 7, 0, 0});
    runs.insert(runs.end(), {0, 1});
    const Case cases[] = {
        {"gif background", Gif(1024, 1024, {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00}, 1, corner), 1024 + 8},
        {"rle8", Rle8Bmp(64, 64, runs), 64},
        {"png", Png(64, 64, 8, 0, 64, [](uint32_t, uint8_t* r) { memset(r, 9, 64); }), 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountedSink sink;
        Reports reports;
        EXPECT_EQ(int(Decode(c.file, sink, iox::Progress(&CancelAtOnce, &reports)).outcome), int(Outcome::Cancelled));
        ASSERT_EQ(reports.calls.size(), 1u);
        EXPECT_EQ(reports.calls[0], std::make_pair(0, c.total));
        // Nothing past the first row was written.
        ASSERT_TRUE(sink.made());
        const size_t stride = pixel::RowBytes(sink.desc().kind, sink.desc().width);
        int written = 0;
        for (int y = 0; y < sink.desc().height; ++y) {
            const uint8_t* row = sink.bits() + stride * size_t(y);
            written += std::any_of(row, row + stride, [](uint8_t v) { return v != 0; });
        }
        EXPECT_LE(written, 1);
    }
}
