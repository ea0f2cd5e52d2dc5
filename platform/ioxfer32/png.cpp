// PNG files through libpng: every colour type and bit depth read into the nearest kind
// (16-bit scaled to 8, alpha laid over white row by row), transparency and resolution
// recorded, other ancillary chunks skipped; all kinds written with the interlace, filter
// and transparency options.
//
// libpng reports errors by longjmp: the functions that call setjmp hold no object with a
// destructor, everything they need is owned by their callers.
#include "codec.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace iox {

namespace {

struct PngIo {
    ByteSpan in;
    size_t pos = 0;
    ByteStream* out = nullptr;
    bool writeFailed = false;
};

void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, size_t size)
{
    PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (io->in.size - io->pos < size)
        png_error(png, "file cut short");
    memcpy(data, io->in.data + io->pos, size);
    io->pos += size;
}

void PngWrite(png_structp png, png_bytep data, size_t size)
{
    PngIo* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (!io->out->Write(data, size)) {
        io->writeFailed = true;
        png_error(png, "write failed");
    }
}

void PngFlush(png_structp) {}

struct ReadHolder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadHolder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

struct WriteHolder {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteHolder() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

int DpiFromPpm(png_uint_32 ppm) { return ppm == 0 || ppm > 2600000 ? 0 : int((ppm * 254ull + 5000) / 10000); }
png_uint_32 PpmFromDpi(int dpi) { return dpi <= 0 ? 0 : png_uint_32((dpi * 10000ull + 127) / 254); }

// The pixels of one Adam7 pass (or the whole image when not interlaced): where its first
// pixel and row lie and how far apart its pixels and rows are.
struct Pass {
    int x0, y0, dx, dy, cols, rows;
};

Pass PassOf(bool adam7, int pass, png_uint_32 width, png_uint_32 height)
{
    if (!adam7)
        return Pass{0, 0, 1, 1, int(width), int(height)};
    return Pass{int(PNG_PASS_START_COL(pass)), int(PNG_PASS_START_ROW(pass)), 1 << PNG_PASS_COL_SHIFT(pass),
                1 << PNG_PASS_ROW_SHIFT(pass), int(PNG_PASS_COLS(width, pass)), int(PNG_PASS_ROWS(height, pass))};
}

// Returns false when libpng failed; C++ exceptions of the sink and of progress pass
// through (they are thrown from this frame, never from inside libpng).
bool DecodePng(png_structp png, png_infop info, ImageSink& sink, FileOptions& opt, Progress& progress,
               std::vector<uint8_t>& work, uint64_t mostInflated)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    // libpng's own limits on sizes and on the memory one chunk may take stay in force.
    png_set_user_limits(png, PNG_USER_WIDTH_MAX, PNG_USER_HEIGHT_MAX);
    png_set_chunk_cache_max(png, PNG_USER_CHUNK_CACHE_MAX);
    png_set_chunk_malloc_max(png, PNG_USER_CHUNK_MALLOC_MAX);
    // Ancillary chunks other than tRNS and pHYs are skipped unread (text, profiles, ...).
    static const png_byte kUsed[] = {'p', 'H', 'Y', 's', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kUsed, 1);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);

    ImageDesc desc;
    desc.width = int(w);
    desc.height = int(h);
    png_uint_32 rx = 0, ry = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &rx, &ry, &unit) && unit == PNG_RESOLUTION_METER) {
        desc.dpiX = DpiFromPpm(rx);
        desc.dpiY = DpiFromPpm(ry);
    }
    opt.interlaced = interlace != PNG_INTERLACE_NONE;

    png_bytep transAlpha = nullptr;
    int numTrans = 0;
    png_color_16p transColor = nullptr;
    bool hasTrns = png_get_tRNS(png, info, &transAlpha, &numTrans, &transColor) != 0;

    bool packIndices = false;
    int alphaChannels = 0;
    if (depth == 16)
        png_set_scale_16(png);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_colorp pal = nullptr;
        int n = 0;
        if (!png_get_PLTE(png, info, &pal, &n))
            png_error(png, "no palette");
        for (int i = 0; i < n && i < 256; ++i)
            desc.palette[i] = Rgb{pal[i].red, pal[i].green, pal[i].blue};
        desc.kind = depth == 1 ? kBW : depth <= 4 ? kPal4 : kPal8;
        if (depth == 2) {
            png_set_packing(png);
            packIndices = true;
        }
        if (hasTrns && transAlpha) {
            int best = -1;
            for (int i = 0; i < numTrans && i < 256; ++i)
                if (best < 0 || transAlpha[i] < transAlpha[best])
                    best = i;
            if (best >= 0 && transAlpha[best] < 255) {
                opt.transparency = 1;
                opt.transIndex = best;
            }
        }
    } else {
        // Alpha is laid over white as each row arrives, in the file's own colour values
        // (as viewers show such files).
        alphaChannels = (type & PNG_COLOR_MASK_ALPHA) ? ((type & PNG_COLOR_MASK_COLOR) ? 4 : 2) : 0;
        if (type & PNG_COLOR_MASK_COLOR) {
            desc.kind = kTrue;
            png_set_bgr(png);
            if (hasTrns && transColor) {
                int shift = depth == 16 ? 8 : 0;
                opt.transparency = 2;
                opt.transRgb = Rgb{uint8_t(transColor->red >> shift), uint8_t(transColor->green >> shift),
                                   uint8_t(transColor->blue >> shift)};
            }
        } else if (depth == 1 && !alphaChannels) {
            desc.kind = kBW;
            desc.palette[0] = Rgb{0, 0, 0};
            desc.palette[1] = Rgb{255, 255, 255};
            if (hasTrns && transColor) {
                opt.transparency = 1;
                opt.transIndex = transColor->gray & 1;
            }
        } else {
            desc.kind = kGrey;
            if (depth < 8)
                png_set_expand_gray_1_2_4_to_8(png);
            if (hasTrns && transColor) {
                int g = transColor->gray;
                g = depth == 16 ? g >> 8 : depth < 8 ? g * 255 / ((1 << depth) - 1) : g;
                opt.transparency = 2;
                opt.transGrey = uint8_t(g);
                opt.transRgb = Rgb{uint8_t(g), uint8_t(g), uint8_t(g)};
            }
        }
    }
    if (desc.kind == kGrey)
        GreyPalette(desc.palette, 256);
    desc.paletteEntries = desc.kind == kTrue ? 0 : desc.kind == kBW ? 2 : desc.kind == kPal4 ? 16 : 256;
    opt.fileKind = desc.kind;
    // Before libpng sizes its row buffers by the declared width.
    sink.Check(desc);
    // The image data must be able to inflate to the declared pixels (interlaced or not,
    // the rows hold at least that many bytes).
    const uint64_t channels = type == PNG_COLOR_TYPE_PALETTE ? 1 : png_get_channels(png, info);
    if (uint64_t(w) * uint64_t(h) * channels * uint64_t(depth) / 8 > mostInflated)
        throw IoError(Failure::Corrupt, "PNG image data shorter than its rows");

    // Rows that need work after the read (2-bit indices, alpha) pass through one row of
    // `work`; an interlaced one is then read pass by pass and each pixel put in its place.
    // Other rows are read into the image, where libpng completes interlaced ones in place.
    const bool staged = packIndices || alphaChannels != 0;
    const bool adam7 = interlace != PNG_INTERLACE_NONE;
    const int passes = staged ? (adam7 ? 7 : 1) : png_set_interlace_handling(png);
    png_read_update_info(png, info);

    RasterView img = sink.Create(desc);
    if (!staged) {
        const int total = passes * img.height;
        for (int pass = 0; pass < passes; ++pass)
            for (int y = 0; y < img.height; ++y) {
                png_read_row(png, img.TopRow(y), nullptr);
                progress.CheckStep(pass * img.height + y, total);
            }
        png_read_end(png, nullptr);
        return true;
    }
    work.assign(size_t(img.width) * size_t(packIndices ? 1 : alphaChannels), 0);
    int total = 0, done = 0;
    for (int pass = 0; pass < passes; ++pass) {
        const Pass p = PassOf(adam7, pass, w, h);
        total += p.cols > 0 ? p.rows : 0;
    }
    for (int pass = 0; pass < passes; ++pass) {
        const Pass p = PassOf(adam7, pass, w, h);
        if (p.cols <= 0 || p.rows <= 0)
            continue;  // libpng skips empty passes too
        for (int r = 0; r < p.rows; ++r) {
            png_read_row(png, work.data(), nullptr);
            uint8_t* d = img.TopRow(p.y0 + r * p.dy);
            if (packIndices && p.dx == 1) {
                pixel::PackRow(kPal4, work.data(), p.cols, d, p.x0);
            } else if (packIndices) {
                for (int i = 0, x = p.x0; i < p.cols; ++i, x += p.dx)
                    pixel::SetSampleAt<4>(d, x, work[size_t(i)]);
            } else if (alphaChannels == 4) {
                BgraOverWhite(work.data(), p.cols, d + size_t(p.x0) * 3, p.dx);
            } else {
                GreyAlphaOverWhite(work.data(), p.cols, d + p.x0, p.dx);
            }
            progress.CheckStep(done++, total);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

bool EncodePng(png_structp png, png_infop info, const ImageDesc& desc, const RasterView& image,
               const FileOptions& opt, Progress& progress)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    int type = PNG_COLOR_TYPE_PALETTE, depth = 8, entries = 0;
    switch (desc.kind) {
    case kBW: depth = 1; entries = 2; break;
    case kPal4: depth = 4; entries = 16; break;
    case kPal8: entries = 256; break;
    case kGrey: type = PNG_COLOR_TYPE_GRAY; break;
    default: type = PNG_COLOR_TYPE_RGB; break;
    }
    png_set_IHDR(png, info, png_uint_32(desc.width), png_uint_32(desc.height), depth, type,
                 opt.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (entries) {
        png_color pal[256];
        for (int i = 0; i < entries; ++i)
            pal[i] = png_color{desc.palette[i].r, desc.palette[i].g, desc.palette[i].b};
        png_set_PLTE(png, info, pal, entries);
        if (opt.transparency == 1 && opt.transIndex >= 0 && opt.transIndex < entries) {
            png_byte alpha[256];
            memset(alpha, 255, sizeof alpha);
            alpha[opt.transIndex] = 0;
            png_set_tRNS(png, info, alpha, opt.transIndex + 1, nullptr);
        }
    } else if (opt.transparency == 2) {
        // A transparent colour: only for truecolor and grey images (an index recorded
        // for a paletted original means nothing once the image is truecolor).
        png_color_16 c{};
        c.red = opt.transRgb.r;
        c.green = opt.transRgb.g;
        c.blue = opt.transRgb.b;
        c.gray = opt.transGrey;
        png_set_tRNS(png, info, nullptr, 0, &c);
    }
    if (desc.dpiX > 0 && desc.dpiY > 0)
        png_set_pHYs(png, info, PpmFromDpi(desc.dpiX), PpmFromDpi(desc.dpiY), PNG_RESOLUTION_METER);
    static const int kFilters[6] = {PNG_ALL_FILTERS, PNG_FILTER_NONE, PNG_FILTER_SUB, PNG_FILTER_UP,
                                    PNG_FILTER_AVG, PNG_FILTER_PAETH};
    int filter = opt.pngFilter >= 0 && opt.pngFilter < 6 ? kFilters[opt.pngFilter] : PNG_ALL_FILTERS;
    if (entries && opt.pngFilter == 0)
        filter = PNG_FILTER_NONE;  // adaptive filtering rarely helps indexed rows
    png_set_filter(png, 0, filter);
    png_write_info(png, info);
    if (desc.kind == kTrue)
        png_set_bgr(png);
    int passes = png_set_interlace_handling(png);
    int total = passes * desc.height;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < desc.height; ++y) {
            png_write_row(png, image.TopRow(y));
            progress.CheckStep(pass * desc.height + y, total);
        }
    png_write_end(png, info);
    return true;
}

// The most bytes the file's image data can inflate to: deflate codes a match of 258
// bytes in no fewer than 2 bits, so at most 1032 bytes come out of each byte in.
uint64_t MostInflated(ByteSpan in)
{
    uint64_t compressed = 0;
    for (size_t pos = 8; in.size - pos >= 12;) {
        const uint64_t length = uint64_t(in.data[pos]) << 24 | uint32_t(in.data[pos + 1]) << 16 |
                                uint32_t(in.data[pos + 2]) << 8 | in.data[pos + 3];
        const uint8_t* type = in.data + pos + 4;
        if (length > in.size - pos - 12)
            break;
        if (memcmp(type, "IDAT", 4) == 0)
            compressed += length;
        else if (memcmp(type, "IEND", 4) == 0)
            break;
        pos += size_t(length) + 12;
    }
    return compressed * 1032;
}

}  // namespace

bool IsPng(ByteSpan in)
{
    static const uint8_t sig[8] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    return in.size >= 8 && memcmp(in.data, sig, 8) == 0;
}

void ReadPng(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress)
{
    PngIo io;
    io.in = in;
    ReadHolder h;
    h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, PngError, PngWarning);
    if (!h.png || !(h.info = png_create_info_struct(h.png)))
        throw IoError(Failure::NoMemory);
    png_set_read_fn(h.png, &io, PngRead);
    std::vector<uint8_t> work;
    if (!DecodePng(h.png, h.info, sink, opt, progress, work, MostInflated(in)))
        throw IoError(Failure::Corrupt, "damaged PNG file");
}

void WritePng(const ImageDesc& desc, const RasterView& image, const FileOptions& opt, ByteStream& out, Progress& progress)
{
    PngIo io;
    io.out = &out;
    WriteHolder h;
    h.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, PngError, PngWarning);
    if (!h.png || !(h.info = png_create_info_struct(h.png)))
        throw IoError(Failure::NoMemory);
    png_set_write_fn(h.png, &io, PngWrite, PngFlush);
    if (!EncodePng(h.png, h.info, desc, image, opt, progress))
        throw IoError(io.writeFailed ? Failure::WriteFailed : Failure::NoMemory, "PNG write failed");
}

}  // namespace iox
