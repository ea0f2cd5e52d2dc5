// Image files written byte by byte for the tests, independent of ioxfer32's writers: GIF
// files with their frame placed anywhere on the logical screen, progressive JPEG files of
// any number of scans, PNG chunks (the image data through zlib) and RLE8 BMP files.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace handmade {

using Bytes = std::vector<uint8_t>;

inline void Le16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Be16(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
inline void Be32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (24 - 8 * i)));
}

// ---- GIF ------------------------------------------------------------------------------

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<uint32_t> localTable;  // 0xRRGGBB; empty: the global table
    std::vector<uint8_t> pixels;       // width x height indices, rows from the top
};

// A colour table padded to a power of two of at least 2 entries; its size field.
inline int GifTable(Bytes& b, const std::vector<uint32_t>& colours)
{
    int bits = 1;
    while ((1u << bits) < colours.size())
        ++bits;
    for (size_t i = 0; i < (1u << bits); ++i) {
        const uint32_t c = i < colours.size() ? colours[i] : 0;
        b.push_back(uint8_t(c >> 16)), b.push_back(uint8_t(c >> 8)), b.push_back(uint8_t(c));
    }
    return bits - 1;
}

// LZW data that never grows the code width: a clear code before every two indices.
inline Bytes GifLzw(const std::vector<uint8_t>& indices, int minCodeSize)
{
    const int clear = 1 << minCodeSize, width = minCodeSize + 1;
    Bytes packed;
    uint32_t acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += width;
        while (bits >= 8) {
            packed.push_back(uint8_t(acc));
            acc >>= 8;
            bits -= 8;
        }
    };
    for (size_t i = 0; i < indices.size(); ++i) {
        if (i % 2 == 0)
            put(clear);
        put(indices[i]);
    }
    put(clear + 1);
    if (bits > 0)
        packed.push_back(uint8_t(acc));
    Bytes blocks{uint8_t(minCodeSize)};
    for (size_t at = 0; at < packed.size(); at += 255) {
        const size_t n = std::min<size_t>(255, packed.size() - at);
        blocks.push_back(uint8_t(n));
        blocks.insert(blocks.end(), packed.begin() + long(at), packed.begin() + long(at + n));
    }
    blocks.push_back(0);
    return blocks;
}

// A GIF89a file of one frame on a logical screen; `transparent` >= 0 adds a graphic
// control extension naming that index.
inline Bytes Gif(int screenWidth, int screenHeight, const std::vector<uint32_t>& globalTable, int background,
                 const GifFrame& frame, int transparent = -1)
{
    Bytes b{'G', 'I', 'F', '8', '9', 'a'};
    Le16(b, uint32_t(screenWidth));
    Le16(b, uint32_t(screenHeight));
    Bytes table;
    const bool global = !globalTable.empty();
    const int globalBits = global ? GifTable(table, globalTable) : 0;
    b.push_back(uint8_t(global ? 0x80 | 0x70 | globalBits : 0));
    b.push_back(uint8_t(background));
    b.push_back(0);
    b.insert(b.end(), table.begin(), table.end());
    if (transparent >= 0)
        b.insert(b.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(transparent), 0});
    b.push_back(0x2C);
    Le16(b, uint32_t(frame.left));
    Le16(b, uint32_t(frame.top));
    Le16(b, uint32_t(frame.width));
    Le16(b, uint32_t(frame.height));
    Bytes local;
    const bool hasLocal = !frame.localTable.empty();
    const int localBits = hasLocal ? GifTable(local, frame.localTable) : 0;
    b.push_back(uint8_t(hasLocal ? 0x80 | localBits : 0));
    b.insert(b.end(), local.begin(), local.end());
    const int tableBits = (hasLocal ? localBits : globalBits) + 1;
    const Bytes data = GifLzw(frame.pixels, tableBits < 2 ? 2 : tableBits);
    b.insert(b.end(), data.begin(), data.end());
    b.push_back(0x3B);
    return b;
}

// ---- JPEG -----------------------------------------------------------------------------

// Bits most significant first, with the 0xFF stuffing of entropy-coded data.
class JpegBits {
public:
    void Put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i) {
            acc_ = uint8_t(acc_ << 1 | ((value >> i) & 1));
            if (++bits_ == 8)
                Flush();
        }
    }
    Bytes Finish()
    {
        while (bits_ != 0)
            Put(1, 1);
        return std::move(out_);
    }

private:
    void Flush()
    {
        out_.push_back(acc_);
        if (acc_ == 0xFF)
            out_.push_back(0);
        acc_ = 0;
        bits_ = 0;
    }
    Bytes out_;
    uint8_t acc_ = 0;
    int bits_ = 0;
};

// A progressive JPEG of `components` (1 grey, 3 colour, no subsampling) whose
// coefficients are all 0, so every pixel is 128: a DC scan of all components, then
// `acScans` scans of the first component's AC band 1..63, each a first scan at full
// precision (a repeat that decoders accept). Every scan ends all blocks with runs of
// end-of-band codes.
inline Bytes ProgressiveJpeg(int width, int height, int components, int acScans)
{
    Bytes b{0xFF, 0xD8};
    b.insert(b.end(), {0xFF, 0xDB, 0, 67, 0});
    b.insert(b.end(), 64, 1);
    b.insert(b.end(), {0xFF, 0xC2});
    Be16(b, uint32_t(8 + 3 * components));
    b.push_back(8);
    Be16(b, uint32_t(height));
    Be16(b, uint32_t(width));
    b.push_back(uint8_t(components));
    for (int c = 0; c < components; ++c)
        b.insert(b.end(), {uint8_t(c + 1), 0x11, 0});
    // DC table 0: the one symbol 0 as the code "0". AC table 0: end-of-band runs EOB0 to
    // EOB14 as the 4-bit codes 0 to 14.
    b.insert(b.end(), {0xFF, 0xC4, 0, 52, 0x00, 1});
    b.insert(b.end(), 15, 0);
    b.push_back(0);
    b.insert(b.end(), {0x10, 0, 0, 0, 15});
    b.insert(b.end(), 12, 0);
    for (int r = 0; r < 15; ++r)
        b.push_back(uint8_t(r << 4));

    const uint32_t blocks = uint32_t((width + 7) / 8) * uint32_t((height + 7) / 8);
    b.insert(b.end(), {0xFF, 0xDA});
    Be16(b, uint32_t(6 + 2 * components));
    b.push_back(uint8_t(components));
    for (int c = 0; c < components; ++c)
        b.insert(b.end(), {uint8_t(c + 1), 0x00});
    b.insert(b.end(), {0, 0, 0});
    JpegBits dc;
    for (uint32_t i = 0; i < blocks * uint32_t(components); ++i)
        dc.Put(0, 1);
    const Bytes dcData = dc.Finish();
    b.insert(b.end(), dcData.begin(), dcData.end());

    JpegBits eob;
    for (uint32_t left = blocks; left > 0;) {
        int r = 0;
        while (r < 14 && (2u << r) <= left)
            ++r;
        const uint32_t run = std::min<uint32_t>(left, (2u << r) - 1);
        eob.Put(uint32_t(r), 4);
        eob.Put(run - (1u << r), r);
        left -= run;
    }
    const Bytes acData = eob.Finish();
    const uint8_t acHeader[] = {0xFF, 0xDA, 0, 8, 1, 1, 0x00, 1, 63, 0};
    for (int s = 0; s < acScans; ++s) {
        b.insert(b.end(), acHeader, acHeader + sizeof acHeader);
        b.insert(b.end(), acData.begin(), acData.end());
    }
    b.insert(b.end(), {0xFF, 0xD9});
    return b;
}

// ---- PNG ------------------------------------------------------------------------------

inline void PngChunk(Bytes& b, const char* type, const Bytes& data, uint32_t length = 0xFFFFFFFF)
{
    Be32(b, length == 0xFFFFFFFF ? uint32_t(data.size()) : length);
    const size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    Be32(b, uint32_t(crc32(0, b.data() + start, uInt(b.size() - start))));
}

inline Bytes PngSignature()
{
    return Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10};
}

inline Bytes Ihdr(uint32_t width, uint32_t height, int depth, int colourType, int interlace = 0)
{
    Bytes d;
    Be32(d, width);
    Be32(d, height);
    d.insert(d.end(), {uint8_t(depth), uint8_t(colourType), 0, 0, uint8_t(interlace)});
    return d;
}

// A non-interlaced PNG whose rows (`rowBytes` each, filter type 0) come from `row`,
// deflated one row at a time; `extra` chunks go before the image data.
inline Bytes Png(uint32_t width, uint32_t height, int depth, int colourType, size_t rowBytes,
                 const std::function<void(uint32_t y, uint8_t* row)>& row, const Bytes& extra = {})
{
    Bytes b = PngSignature();
    PngChunk(b, "IHDR", Ihdr(width, height, depth, colourType));
    b.insert(b.end(), extra.begin(), extra.end());
    z_stream z{};
    deflateInit(&z, 9);
    Bytes line(rowBytes + 1), out(1 << 16), idat;
    for (uint32_t y = 0; y <= height; ++y) {
        const bool last = y == height;
        if (!last) {
            line[0] = 0;
            row(y, line.data() + 1);
            z.next_in = line.data();
            z.avail_in = uInt(line.size());
        }
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.insert(idat.end(), out.data(), out.data() + (out.size() - z.avail_out));
        } while (z.avail_out == 0 || (last && z.avail_in != 0));
    }
    deflateEnd(&z);
    PngChunk(b, "IDAT", idat);
    PngChunk(b, "IEND", {});
    return b;
}

// ---- BMP ------------------------------------------------------------------------------

inline void Le32(Bytes& b, uint32_t v)
{
    Le16(b, v);
    Le16(b, v >> 16);
}

// An RLE8 BMP (bottom-up, an info header, 256 palette entries where entry i is the grey
// i) of the given codes.
inline Bytes Rle8Bmp(int width, int height, const Bytes& codes)
{
    const uint32_t offset = 14 + 40 + 256 * 4;
    Bytes b{'B', 'M'};
    Le32(b, offset + uint32_t(codes.size()));
    Le32(b, 0);
    Le32(b, offset);
    Le32(b, 40);
    Le32(b, uint32_t(width));
    Le32(b, uint32_t(height));
    Le16(b, 1);
    Le16(b, 8);
    Le32(b, 1);
    Le32(b, uint32_t(codes.size()));
    b.resize(14 + 40, 0);
    for (uint32_t i = 0; i < 256; ++i)
        b.insert(b.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}

}  // namespace handmade
