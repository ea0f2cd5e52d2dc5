// BMP files: core, OS/2 2.x and info headers (up to version 5), 1/4/8-bit paletted,
// 16/24/32-bit (alpha laid over white), RLE4/RLE8 and bit fields read, top-down or
// bottom-up; plain 1/4/8/24-bit write.
#include "codec.h"

#include <algorithm>
#include <vector>

namespace iox {

namespace {

[[noreturn]] void Bad(const char* what) { throw IoError(Failure::Corrupt, what); }

int DpiFromPpm(uint32_t ppm)
{
    if (ppm == 0 || ppm > 2600000)
        return 0;
    return int((ppm * 254ull + 5000) / 10000);
}

uint32_t PpmFromDpi(int dpi) { return dpi <= 0 ? 0 : uint32_t((dpi * 10000ull + 127) / 254); }

// One channel of a bit-field pixel scaled to 8 bits.
struct Field {
    uint32_t mask = 0;
    int shift = 0, bits = 0;
    explicit Field(uint32_t m = 0) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (bits < 32 - shift && ((m >> (shift + bits)) & 1))
            ++bits;
    }
    uint8_t operator()(uint32_t v) const
    {
        if (!bits)
            return 0;
        uint32_t x = (v & mask) >> shift;
        if (bits >= 8)
            return uint8_t(x >> (bits - 8));
        return uint8_t((x * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
    }
};

// RLE codes write at most 255 pixels in every two bytes; the pixels that moves and the end
// of the bitmap leave unwritten may add up to a megapixel.
constexpr uint64_t kRleGaps = 1 << 20;

// RLE4 / RLE8 into bottom-up rows. Runs that go past the end of a row (some writers
// encode the padding, some more) are cut at the row's end, as other readers do; jumps
// are checked against the image.
void DecodeRle(ByteSpan in, size_t pos, const RasterView& img, int bpp, Progress& progress)
{
    const uint8_t* p = in.data;
    size_t end = in.size;
    const int limit = int(size_t(img.stride) * 8 / size_t(bpp));
    int x = 0, y = 0;
    progress.CheckStep(0, img.height);
    auto need = [&](size_t n) {
        if (end - pos < n)
            Bad("RLE data ends early");
    };
    while (y < img.height) {
        need(2);
        int n = p[pos], c = p[pos + 1];
        pos += 2;
        if (n > 0) {
            // An encoded run repeats one index (8-bit) or alternates the two of its byte (4-bit).
            const uint8_t pair = uint8_t(c);
            pixel::WriteSamples(img.Row(y), bpp, x, std::max(0, std::min(n, img.width - x)),
                                [&](int i) { return bpp == 8 ? c : pixel::SampleAt<4>(&pair, i & 1); });
            x = std::min(x + n, limit);
            continue;
        }
        if (c == 0) {  // end of line
            x = 0;
            ++y;
            progress.CheckStep(y, img.height);
        } else if (c == 1) {  // end of bitmap
            return;
        } else if (c == 2) {  // delta
            need(2);
            int dx = p[pos], dy = p[pos + 1];
            pos += 2;
            x += dx;
            y += dy;
            if (x > limit || y > img.height || (y == img.height && x > 0))
                Bad("RLE delta outside the image");
        } else {  // absolute run of c pixels, padded to a word
            size_t bytes = bpp == 8 ? size_t(c) : size_t(c + 1) / 2;
            need(bytes);
            // The run is stored as packed pixels of the image's own size.
            pixel::CopyRun(img.kind, img.Row(y), x, p + pos, 0, std::max(0, std::min(c, img.width - x)));
            x = std::min(x + c, limit);
            pos += bytes + (bytes & 1);
            if (pos > end)
                pos = end;
        }
    }
}

// True when a pixel of the 16- or 32-bit rows has alpha bits set.
bool AnyAlpha(const uint8_t* pixels, size_t stride, int width, int height, int bpp, const Field& fa)
{
    const int bytes = bpp / 8;
    for (int y = 0; y < height; ++y) {
        const uint8_t* src = pixels + size_t(y) * stride;
        for (int x = 0; x < width; ++x, src += bytes)
            if (((bytes == 2 ? Le16(src) : Le32(src)) & fa.mask) != 0)
                return true;
    }
    return false;
}

}  // namespace

bool IsBmp(ByteSpan in) { return in.size >= 2 && in.data[0] == 'B' && in.data[1] == 'M'; }

void ReadBmp(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress)
{
    const uint8_t* p = in.data;
    if (in.size < 14 + 12)
        Bad("BMP headers cut short");
    uint32_t offBits = Le32(p + 10);
    uint32_t hdr = Le32(p + 14);
    if (hdr < 12 || hdr > in.size - 14 || (hdr > 12 && hdr < 16))
        Bad("BMP header size");
    const uint8_t* h = p + 14;
    long long width, height;
    int bpp;
    uint32_t compression = 0, clrUsed = 0, xppm = 0, yppm = 0;
    const bool core = hdr == 12;
    // OS/2 2.x headers run from 16 to 64 bytes; the fields they leave out are 0.
    const bool os2 = (hdr > 12 && hdr < 40) || hdr == 64;
    if (core) {
        width = Le16(h + 4);
        height = int16_t(Le16(h + 6));
        bpp = Le16(h + 10);
    } else {
        auto field = [&](uint32_t at) { return hdr >= at + 4 ? Le32(h + at) : 0u; };
        width = int32_t(Le32(h + 4));
        height = int32_t(Le32(h + 8));
        bpp = Le16(h + 14);
        compression = field(16);
        xppm = field(24);
        yppm = field(28);
        clrUsed = field(32);
    }
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0)
        Bad("BMP size");
    if (bpp == 2 || bpp == 64)
        throw IoError(Failure::Unsupported, "BMP bit count");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        Bad("BMP bit count");
    if (os2 && (compression == 3 || compression == 4))
        throw IoError(Failure::Unsupported, "OS/2 Huffman or RLE24 compression");
    size_t pos = 14 + hdr;
    Field fr, fg, fb, fa;
    switch (compression) {
    case 0:
        if (bpp == 16)
            fr = Field(0x7C00), fg = Field(0x03E0), fb = Field(0x001F);
        else if (bpp == 32)
            fr = Field(0xFF0000), fg = Field(0xFF00), fb = Field(0xFF), fa = Field(0xFF000000u);
        break;
    case 1:
        if (bpp != 8 || topDown)
            Bad("RLE8 needs 8 bits, bottom-up");
        break;
    case 2:
        if (bpp != 4 || topDown)
            Bad("RLE4 needs 4 bits, bottom-up");
        break;
    case 3: {
        if (bpp != 16 && bpp != 32)
            Bad("bit fields need 16 or 32 bits");
        const uint8_t* m;
        if (hdr >= 52) {
            m = h + 40;
        } else {
            if (in.size - pos < 12)
                Bad("bit-field masks cut short");
            m = p + pos;
            pos += 12;
        }
        fr = Field(Le32(m)), fg = Field(Le32(m + 4)), fb = Field(Le32(m + 8));
        if (hdr >= 56)
            fa = Field(Le32(h + 52));
        break;
    }
    default:
        throw IoError(Failure::Unsupported, "BMP compression");
    }
    opt.bmpCompression = compression == 1 ? 1 : compression == 2 ? 2 : compression == 3 ? 3 : 0;

    ImageDesc desc;
    desc.width = int(std::min<long long>(width, 0x7FFFFFFF));
    desc.height = int(std::min<long long>(height, 0x7FFFFFFF));
    desc.dpiX = DpiFromPpm(xppm);
    desc.dpiY = DpiFromPpm(yppm);
    if (bpp <= 8) {
        size_t entry = core ? 3 : 4;
        uint32_t count = clrUsed ? clrUsed : 1u << bpp;
        if (clrUsed > 256)
            Bad("BMP palette of more than 256 colours");
        // A palette shorter than the bit depth calls for (OS/2 files, some writers) ends
        // where the pixels begin; the entries it leaves out are black.
        if (offBits > pos && offBits < in.size && (offBits - pos) / entry < count)
            count = uint32_t((offBits - pos) / entry);
        if ((in.size - pos) / entry < count)
            Bad("BMP palette cut short");
        int used = int(std::min<uint32_t>(count, 1u << bpp));
        for (int i = 0; i < used; ++i) {
            const uint8_t* e = p + pos + i * entry;
            desc.palette[i] = Rgb{e[2], e[1], e[0]};
        }
        pos += count * entry;
        desc.kind = bpp == 1 ? kBW : bpp == 4 ? kPal4 : kPal8;
        desc.paletteEntries = 1 << bpp;
        if (bpp == 8 && IsGreyRamp(desc.palette, 256))
            desc.kind = kGrey;
    } else {
        desc.kind = kTrue;
    }
    opt.fileKind = desc.kind;
    // Where the pixels start: the header's offset when it points inside the file past
    // the palette; some writers leave it 0, then the pixels follow the palette.
    if (offBits >= pos && offBits < in.size)
        pos = offBits;
    else if (offBits != 0)
        Bad("BMP pixel offset");
    size_t stride = (size_t(width) * bpp + 31) / 32 * 4;
    if (compression == 0 || compression == 3) {
        if (stride == 0 || (in.size - pos) / stride < size_t(height))
            Bad("BMP pixels cut short");
    } else if (uint64_t(width) * uint64_t(height) > (in.size - pos) / 2 * 255 + kRleGaps) {
        Bad("RLE data cannot fill the image");
    }

    // Alpha (a mask in the header, or the fourth byte of plain 32-bit pixels) counts only
    // when some pixel has any: many writers leave that byte 0 for opaque pixels.
    const bool alpha = fa.bits && (bpp == 16 || bpp == 32) && AnyAlpha(p + pos, stride, int(width), int(height), bpp, fa);

    RasterView img = sink.Create(desc);
    if (compression == 1 || compression == 2) {
        DecodeRle(in, pos, img, bpp, progress);
        return;
    }
    size_t copyBytes = pixel::RowBytes(desc.kind, desc.width);
    for (int y = 0; y < img.height; ++y) {
        const uint8_t* src = p + pos + size_t(y) * stride;
        uint8_t* dst = topDown ? img.TopRow(y) : img.Row(y);
        if (bpp <= 8 || bpp == 24) {
            memcpy(dst, src, std::min(copyBytes, stride));
        } else if (bpp == 32 && compression == 0) {
            // Laid over white as PNG files with alpha are.
            if (alpha)
                BgraOverWhite(src, img.width, dst, 1);
            else
                for (int x = 0; x < img.width; ++x, src += 4, dst += 3)
                    dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
        } else {
            int bytes = bpp / 8;
            for (int x = 0; x < img.width; ++x, src += bytes, dst += 3) {
                uint32_t v = bytes == 2 ? Le16(src) : Le32(src);
                if (alpha) {
                    const int a = fa(v);
                    dst[0] = OverWhite(fb(v), a), dst[1] = OverWhite(fg(v), a), dst[2] = OverWhite(fr(v), a);
                } else {
                    dst[0] = fb(v), dst[1] = fg(v), dst[2] = fr(v);
                }
            }
        }
        progress.CheckStep(y, img.height);
    }
}

void WriteBmp(const ImageDesc& desc, const RasterView& image, const FileOptions&, ByteStream& out, Progress& progress)
{
    int bpp = pixel::BitsOfKind(desc.kind);
    int entries = bpp <= 8 ? 1 << bpp : 0;
    size_t stride = pixel::RowBytes(desc.kind, desc.width);
    uint64_t pixels = uint64_t(stride) * uint64_t(desc.height);
    uint32_t offBits = 14 + 40 + uint32_t(entries) * 4;
    if (pixels + offBits > 0xFFFFFFFFull)
        throw IoError(Failure::KindNotSavable, "too large for a BMP file");
    uint8_t head[14 + 40] = {};
    auto put16 = [](uint8_t* q, uint32_t v) { q[0] = uint8_t(v), q[1] = uint8_t(v >> 8); };
    auto put32 = [](uint8_t* q, uint32_t v) { for (int i = 0; i < 4; ++i) q[i] = uint8_t(v >> (8 * i)); };
    head[0] = 'B', head[1] = 'M';
    put32(head + 2, uint32_t(offBits + pixels));
    put32(head + 10, offBits);
    put32(head + 14, 40);
    put32(head + 18, uint32_t(desc.width));
    put32(head + 22, uint32_t(desc.height));
    put16(head + 26, 1);
    put16(head + 28, uint32_t(bpp));
    put32(head + 34, uint32_t(pixels));
    put32(head + 38, PpmFromDpi(desc.dpiX));
    put32(head + 42, PpmFromDpi(desc.dpiY));
    put32(head + 46, uint32_t(entries));
    if (!out.Write(head, sizeof head))
        throw IoError(Failure::WriteFailed);
    if (entries) {
        uint8_t pal[256 * 4] = {};
        Rgb scratch[256];
        const Rgb* src = StoredPalette(desc, scratch);
        for (int i = 0; i < entries; ++i)
            pal[i * 4] = src[i].b, pal[i * 4 + 1] = src[i].g, pal[i * 4 + 2] = src[i].r;
        if (!out.Write(pal, size_t(entries) * 4))
            throw IoError(Failure::WriteFailed);
    }
    for (int y = 0; y < desc.height; ++y) {
        if (!out.Write(image.Row(y), stride))
            throw IoError(Failure::WriteFailed);
        progress.CheckStep(y, desc.height);
    }
}

}  // namespace iox
