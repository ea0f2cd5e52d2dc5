// The JPEG codec library: streams it writes, read back with libjpeg's own decoder
// (components, sampling, progressive flag, resolution, row order, pixels), round trips
// through its decompressor, and failures of streams and data.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>

#include "zyjpeg40.h"

namespace {

class VectorOut : public ZyJOStream {
public:
    int Write(const void* bytes, int count) override
    {
        // A write that would pass the limit is refused whole and stores nothing: with a limit of
        // 100 and 90 bytes held, a write of 20 returns 0 and leaves 90. A negative limit skips the
        // check.
        if (limit >= 0 && int(data.size()) + count > limit)
            return 0;
        data.insert(data.end(), static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + count);
        return count;
    }
    void Flush() override { ++flushes; }
    std::vector<BYTE> data;
    int limit = -1;  // bytes the "disk" takes, -1 unlimited
    int flushes = 0;
};

class VectorIn : public ZyJIStream {
public:
    // Keeps a reference, not a copy, so the vector must outlive this stream and its clones. pos
    // must not exceed the vector's size, or the subtraction in Read wraps to a huge count.
    VectorIn(const std::vector<BYTE>& bytes, size_t pos = 0) : data(bytes), at(pos) {}
    int Read(void* dest, int count) override
    {
        size_t n = std::min(size_t(count), data.size() - at);
        std::memcpy(dest, data.data() + at, n);
        at += n;
        return int(n);
    }
    ZyJIStream* Clone() const override { return new VectorIn(data, at); }
    const std::vector<BYTE>& data;
    size_t at;
};

// A smooth colour picture: rows from the top, red-green-blue.
std::vector<BYTE> Smooth(int w, int h, int comps)
{
    std::vector<BYTE> px(size_t(w) * h * comps);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* p = &px[(size_t(y) * w + x) * comps];
            // Needs a width of at least 2, and for colour a height of at least 2, because the last
            // column or row index is the divisor. For w = 53 the red runs from 0 at x = 0 through
            // 127 at x = 26 to 255 at x = 52.
            p[0] = BYTE(x * 255 / (w - 1));
            if (comps == 3) {
                p[1] = BYTE(y * 255 / (h - 1));
                p[2] = BYTE(128 + (x - y) / 4);
            }
        }
    return px;
}

const ZyJSampling kColourSampling[4] = {{2, 2}, {1, 1}, {1, 1}, {1, 1}};

std::vector<BYTE> Compress(const std::vector<BYTE>& px, int w, int h, int comps, int quality, int mode,
                           int optimize, int unit, int dpi)
{
    VectorOut out;
    ZyJOutParams p{8, w, h, comps, comps == 3 ? ZYJ_CS_RGB : ZYJ_CS_GREY, mode, 1, optimize, 0,
                   comps == 3 ? kColourSampling : nullptr, 0};
    {
        // The inner block destroys the compressor before out.data is read. Finish is not called
        // here, so completing the stream is left to the destructor, and the tests that decode the
        // result depend on that.
        ZyJCompressor c(out, p, quality, unit, dpi, dpi, nullptr, 1);
        for (int y = 0; y < h; ++y)
            c.PutNextImageRow(&px[size_t(y) * w * comps]);
    }
    return out.data;
}

struct Decoded {
    int w = 0, h = 0, comps = 0, progressive = 0, unit = -1, xd = 0, yd = 0;
    int samp[3][2] = {};
    std::vector<BYTE> px;
};

// libjpeg's own reading of a stream.
Decoded LibjpegRead(const std::vector<BYTE>& data)
{
    Decoded d;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    // The standard handler ends the process on a fatal error, so this function suits streams that
    // are expected to decode. It must be in place before jpeg_create_decompress, which can already
    // report errors.
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data.data(), (unsigned long)data.size());
    jpeg_read_header(&cinfo, TRUE);
    d.w = int(cinfo.image_width);
    d.h = int(cinfo.image_height);
    d.comps = cinfo.num_components;
    d.progressive = cinfo.progressive_mode;
    d.unit = cinfo.density_unit;
    d.xd = cinfo.X_density;
    d.yd = cinfo.Y_density;
    for (int c = 0; c < d.comps && c < 3; ++c) {
        d.samp[c][0] = cinfo.comp_info[c].h_samp_factor;
        d.samp[c][1] = cinfo.comp_info[c].v_samp_factor;
    }
    // The output dimensions and output_components are settled by this call, so the buffer is sized
    // after it. jpeg_read_scanlines then advances output_scanline, from which each turn of the
    // loop derives its row address.
    jpeg_start_decompress(&cinfo);
    d.px.resize(size_t(d.w) * d.h * cinfo.output_components);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = &d.px[size_t(cinfo.output_scanline) * d.w * cinfo.output_components];
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return d;
}

// Peak signal-to-noise ratio in decibels over all bytes; b must be at least as long as a.
// Identical data would divide by zero, so it gets 99. The 35 dB the tests ask for means a mean
// squared error below about 20.6, roughly 4.5 levels per byte.
double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    double se = 0;
    for (size_t i = 0; i < a.size(); ++i)
        se += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
    if (se == 0)
        return 99;
    return 10 * std::log10(255.0 * 255.0 * double(a.size()) / se);
}

}  // namespace

TEST(Zyjpeg, StreamsReadByLibjpegCarryTheParametersGiven)
{
    struct Case {
        int comps, mode, optimize, unit, dpi;
        int wantUnit;
    } cases[] = {
        {3, ZYJ_MODE_SEQUENTIAL, 0, ZYJ_RES_INCH, 72, 1},
        {3, ZYJ_MODE_PROGRESSIVE, 1, ZYJ_RES_ASPECT, 0, 0},
        {1, ZYJ_MODE_SEQUENTIAL, 1, ZYJ_RES_INCH, 300, 1},
        {1, ZYJ_MODE_PROGRESSIVE, 0, ZYJ_RES_CM, 40, 2},
    };
    // Neither side is a multiple of 8 or 16, so the blocks at the right and bottom edges are only
    // partly covered by the picture: 53 = 3 * 16 + 5 and 41 = 2 * 16 + 9.
    const int w = 53, h = 41;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "components " << c.comps << " mode " << c.mode);
        std::vector<BYTE> px = Smooth(w, h, c.comps);
        std::vector<BYTE> jpg = Compress(px, w, h, c.comps, 90, c.mode, c.optimize, c.unit, c.dpi);
        Decoded d = LibjpegRead(jpg);
        EXPECT_EQ(d.w, w);
        EXPECT_EQ(d.h, h);
        EXPECT_EQ(d.comps, c.comps);
        EXPECT_EQ(d.progressive, c.mode == ZYJ_MODE_PROGRESSIVE);
        EXPECT_EQ(d.unit, c.wantUnit);
        // A resolution below 1 is expected to be written as 1, so the aspect case, given 0, reads
        // back as 1 by 1.
        EXPECT_EQ(d.xd, c.dpi < 1 ? 1 : c.dpi);
        EXPECT_EQ(d.yd, c.dpi < 1 ? 1 : c.dpi);
        if (c.comps == 3) {
            EXPECT_EQ(d.samp[0][0], 2);
            EXPECT_EQ(d.samp[0][1], 2);
            EXPECT_EQ(d.samp[1][0], 1);
            EXPECT_EQ(d.samp[2][1], 1);
        } else {
            EXPECT_EQ(d.samp[0][0], 1);
        }
        // Not upside down, not channel-swapped: the pixels are the ones fed, to JPEG's
        // accuracy, and the top row (fed first) is the dark-green one.
        EXPECT_GT(Psnr(px, d.px), 35.0);
        if (c.comps == 3) {
            EXPECT_LT(d.px[1], 10);
            EXPECT_GT(d.px[(size_t(h - 1) * w) * 3 + 1], 245);
        }
    }
}

TEST(Zyjpeg, OptimizedCodingMakesSmallerStreamsAndQualityOrdersSizes)
{
    const int w = 64, h = 48;
    std::vector<BYTE> px = Smooth(w, h, 3);
    // The last four arguments are mode, optimize, unit and dpi. The next call differs only in
    // optimize, so the difference in size comes from that setting alone.
    size_t plain = Compress(px, w, h, 3, 75, 0, 0, 1, 0).size();
    size_t optimized = Compress(px, w, h, 3, 75, 0, 1, 1, 0).size();
    EXPECT_LT(optimized, plain);
    size_t q0 = Compress(px, w, h, 3, 0, 0, 0, 1, 0).size();
    size_t q100 = Compress(px, w, h, 3, 100, 0, 0, 1, 0).size();
    EXPECT_LT(q0, plain);
    EXPECT_LT(plain, q100);
}

TEST(Zyjpeg, DecompressorGivesRowsInFeedingOrderAndHeaderLeavesStreamAlone)
{
    const int w = 33, h = 17;
    std::vector<BYTE> px = Smooth(w, h, 3);
    std::vector<BYTE> jpg = Compress(px, w, h, 3, 95, ZYJ_MODE_PROGRESSIVE, 1, ZYJ_RES_INCH, 96);
    VectorIn in(jpg);
    ZyJDInfoHeader header;
    header.OverrideFromStream(in, 1);
    EXPECT_EQ(in.at, 0u) << "the header is read from a clone";
    EXPECT_EQ(header.width, w);
    EXPECT_EQ(header.height, h);
    EXPECT_EQ(header.components, 3);
    EXPECT_EQ(header.colorSpace, ZYJ_CS_YCC);
    EXPECT_EQ(header.progressive, 1);
    EXPECT_EQ(header.xDensity, 96);
    ZyJInParams ip{};
    ip.convert = 1;
    ip.outColorSpace = ZYJ_CS_RGB;
    ZyJDecompressor d(in, ip, header, 0, nullptr);
    // Has to hold before the loop, which copies w * 3 bytes from each returned pointer.
    ASSERT_EQ(d.RowBytes(), w * 3);
    std::vector<BYTE> back;
    for (int y = 0; y < h; ++y) {
        const BYTE* row = d.GetNextImageRow();
        back.insert(back.end(), row, row + w * 3);
    }
    EXPECT_GT(Psnr(px, back), 35.0);
    EXPECT_THROW(d.GetNextImageRow(), ZyRangeExcept);
}

TEST(Zyjpeg, FailuresThrowInsteadOfMakingBrokenStreams)
{
    const int w = 40, h = 40;
    std::vector<BYTE> px = Smooth(w, h, 3);
    ZyJOutParams p{8, w, h, 3, ZYJ_CS_RGB, 0, 1, 0, 0, kColourSampling, 0};
    // A stream that stops taking bytes (a full disk): the finish reports it.
    {
        VectorOut full;
        full.limit = 100;
        // Built outside the try, so a throw from the constructor would fail the test. The rows and
        // Finish are both inside it, since the refused write may surface at either, depending on
        // buffering.
        ZyJCompressor c(full, p, 90, 1, 0, 0, nullptr, 1);
        bool threw = false;
        try {
            for (int y = 0; y < h; ++y)
                c.PutNextImageRow(&px[size_t(y) * w * 3]);
            c.Finish();
        } catch (const ZyJExcept&) {
            threw = true;
        }
        EXPECT_TRUE(threw);
    }
    // More rows than the height, a missing row, impossible parameters.
    {
        VectorOut out;
        ZyJCompressor c(out, p, 90, 1, 0, 0, nullptr, 1);
        for (int y = 0; y < h; ++y)
            c.PutNextImageRow(&px[size_t(y) * w * 3]);
        EXPECT_THROW(c.PutNextImageRow(px.data()), ZyRangeExcept);
        c.Finish();
        EXPECT_GT(out.flushes, 0);
    }
    {
        VectorOut out;
        ZyJCompressor c(out, p, 90, 1, 0, 0, nullptr, 1);
        c.PutNextImageRow(px.data());
        EXPECT_THROW(c.Finish(), ZyJExcept);
    }
    VectorOut out;
    ZyJOutParams bad = p;
    bad.components = 2;
    EXPECT_THROW(ZyJCompressor(out, bad, 90, 1, 0, 0, nullptr, 1), ZyJExcept);
    // Damaged input: not a JPEG, and a stream cut in half.
    std::vector<BYTE> junk(200, 0x55);
    VectorIn junkIn(junk);
    ZyJDInfoHeader header;
    EXPECT_THROW(header.OverrideFromStream(junkIn, 1), ZyJExcept);
    std::vector<BYTE> big = Smooth(240, 160, 3);
    std::vector<BYTE> jpg = Compress(big, 240, 160, 3, 90, 0, 0, 1, 0);
    // Two thirds of the bytes are kept: the header must still read, and the loss has to show up
    // later, while the decompressor is built or its rows are fetched. The resize comes before
    // VectorIn is made, as that holds a reference.
    jpg.resize(jpg.size() * 2 / 3);
    VectorIn cut(jpg);
    header.OverrideFromStream(cut, 1);
    ZyJInParams ip{1, ZYJ_CS_RGB, {}};
    bool threw = false;
    try {
        ZyJDecompressor d(cut, ip, header, 0, nullptr);
        for (int y = 0; y < 160; ++y)
            d.GetNextImageRow();
    } catch (const ZyJExcept&) {
        threw = true;
    }
    EXPECT_TRUE(threw);
}

TEST(Zyjpeg, AllocatorKeepsTheBlockSizeBeforeTheBlock)
{
    void* p = ZyOperatorNew(1234);
    ASSERT_NE(p, nullptr);
    unsigned int size = 0;
    // The size lies in the four bytes just before the returned pointer, so that pointer is not the
    // start of the underlying memory and has to be released through ZyOperatorDelete.
    std::memcpy(&size, static_cast<BYTE*>(p) - 4, 4);
    EXPECT_EQ(size, 1234u);
    ZyOperatorDelete(p);
    ZyOperatorDelete(nullptr);
    EXPECT_THROW(zy_standard_new_handler(), std::bad_alloc);
}
