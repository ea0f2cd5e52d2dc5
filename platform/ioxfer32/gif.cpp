// GIF files through giflib: the first frame read onto the logical screen (cut at its
// edges, and the screen cut to what the frames reach when it is far larger) with its
// transparency, the frames counted; written with or without the GIF89a signature,
// interlaced or not, with a transparent index.
#include "codec.h"

#include <gif_lib.h>

#include <algorithm>
#include <vector>

namespace iox {

namespace {

struct GifIn {
    ByteSpan in;
    size_t pos = 0;
};

int GifRead(GifFileType* gif, GifByteType* data, int size)
{
    GifIn* src = static_cast<GifIn*>(gif->UserData);
    if (size <= 0)
        return 0;
    size_t n = std::min(size_t(size), src->in.size - src->pos);
    memcpy(data, src->in.data + src->pos, n);
    src->pos += n;
    return int(n);
}

struct GifOut {
    ByteStream* out;
    bool failed = false;
};

int GifWrite(GifFileType* gif, const GifByteType* data, int size)
{
    GifOut* dst = static_cast<GifOut*>(gif->UserData);
    if (size <= 0)
        return 0;
    if (!dst->out->Write(data, size_t(size))) {
        dst->failed = true;
        return 0;
    }
    return size;
}

struct ReadHolder {
    GifFileType* gif = nullptr;
    ~ReadHolder()
    {
        int err;
        if (gif)
            DGifCloseFile(gif, &err);
    }
};

struct WriteHolder {
    GifFileType* gif = nullptr;
    ColorMapObject* map = nullptr;
    ~WriteHolder()
    {
        int err;
        if (gif)
            EGifCloseFile(gif, &err);
        if (map)
            GifFreeMapObject(map);
    }
};

[[noreturn]] void Bad(const char* what) { throw IoError(Failure::Corrupt, what); }

const int kPassStart[4] = {0, 4, 2, 1};
const int kPassStep[4] = {8, 8, 4, 2};

// The palette entry nearest to a colour (squared distance).
int NearestEntry(const Rgb* palette, int entries, Rgb c)
{
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < entries; ++i) {
        const int dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return best;
}

// Where the frames of a file lie and how much coded data each has, read from the file's
// blocks before anything is decoded or allocated.
struct FramePlace {
    int left, top, width, height;
    size_t dataBytes;  // bytes of LZW data in its sub-blocks
};


// An LZW code stands for at most one pixel more than the table has entries, and codes of
// strings longer than 2048 pixels take 12 bits: at most 4096 pixels in every 12 bits.
constexpr uint64_t kMostPixelsPerDataByte = 4096 * 8 / 12 + 1;

bool CanHoldItsPixels(const FramePlace& f)
{
    return uint64_t(f.width) * uint64_t(f.height) <= uint64_t(f.dataBytes) * kMostPixelsPerDataByte;
}

// The frames up to the first that is cut short or, after the first, damaged.
std::vector<FramePlace> ScanFrames(ByteSpan in, int mostFrames)
{
    std::vector<FramePlace> frames;
    const uint8_t* p = in.data;
    const size_t end = in.size;
    if (end < 13)
        return frames;
    size_t pos = 13;
    if (p[10] & 0x80)
        pos += 3u << ((p[10] & 7) + 1);
    // Skips sub-blocks up to their terminator; false when the file ends first.
    auto subBlocks = [&](size_t& bytes) {
        bytes = 0;
        while (pos < end) {
            const size_t n = p[pos++];
            if (n == 0)
                return true;
            if (end - pos < n)
                return false;
            pos += n;
            bytes += n;
        }
        return false;
    };
    while (pos < end && int(frames.size()) < mostFrames) {
        const uint8_t type = p[pos++];
        if (type == 0x21) {
            size_t bytes;
            if (pos >= end)
                break;
            ++pos;
            if (!subBlocks(bytes))
                break;
        } else if (type == 0x2C) {
            if (end - pos < 9)
                break;
            FramePlace f{Le16(p + pos), Le16(p + pos + 2), Le16(p + pos + 4), Le16(p + pos + 6), 0};
            const uint8_t flags = p[pos + 8];
            pos += 9;
            if (flags & 0x80)
                pos += 3u << ((flags & 7) + 1);
            if (pos >= end)
                break;
            ++pos;  // the LZW code size
            const bool whole = subBlocks(f.dataBytes);
            if (!CanHoldItsPixels(f) && !frames.empty())
                break;  // a later frame that cannot be what it declares ends the file
            frames.push_back(f);
            if (!whole)
                break;
        } else {
            break;
        }
    }
    return frames;
}

// Background beyond what the frames reach that a screen may hold before it is cut to
// their reach, as a frame reaching past the screen is cut at its edge.
constexpr uint64_t kMostBackground = 1 << 20;

}  // namespace

bool IsGif(ByteSpan in)
{
    return in.size >= 6 && (memcmp(in.data, "GIF87a", 6) == 0 || memcmp(in.data, "GIF89a", 6) == 0);
}

void ReadGif(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress)
{
    // The frames' places and data are known before giflib reads the file, so that nothing
    // is sized by a screen or frame the file cannot fill.
    const std::vector<FramePlace> places = ScanFrames(in, 100000);
    if (places.empty())
        Bad("GIF without image");
    if (!CanHoldItsPixels(places[0]))
        Bad("GIF frame larger than its data");
    GifIn src{in, 0};
    ReadHolder h;
    int err = 0;
    h.gif = DGifOpen(&src, GifRead, &err);
    if (!h.gif)
        Bad("GIF screen descriptor");
    GifFileType* gif = h.gif;
    opt.gif89a = in.data[4] == '9';
    int transparent = NO_TRANSPARENT_COLOR;
    bool haveFrame = false;
    RasterView img;
    int frames = 0;
    GifRecordType type;
    std::vector<GifByteType> line;
    while (frames < int(places.size())) {
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            if (!haveFrame)
                Bad("GIF record");
            break;
        }
        if (type == TERMINATE_RECORD_TYPE)
            break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
                if (!haveFrame)
                    Bad("GIF extension");
                break;
            }
            if (!haveFrame && code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                    transparent = gcb.TransparentColor;
            }
            bool failed = false;
            while (ext) {
                if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                    failed = true;
                    break;
                }
            }
            if (failed) {
                if (!haveFrame)
                    Bad("GIF extension");
                break;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) {
            if (!haveFrame)
                Bad("GIF record type");
            break;
        }
        if (DGifGetImageDesc(gif) == GIF_ERROR) {
            if (!haveFrame)
                Bad("GIF image descriptor");
            break;
        }
        ++frames;
        if (haveFrame) {
            // Later frames are only counted: their data is skipped undecoded.
            int codeSize = 0;
            GifByteType* block = nullptr;
            if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
                break;
            bool failed = false;
            while (block)
                if (DGifGetCodeNext(gif, &block) == GIF_ERROR) {
                    failed = true;
                    break;
                }
            if (failed)
                break;
            continue;
        }

        const GifImageDesc& fd = gif->Image;
        const ColorMapObject* map = fd.ColorMap ? fd.ColorMap : gif->SColorMap;
        if (!map || map->ColorCount < 1 || map->ColorCount > 256 || !map->Colors)
            Bad("GIF without colour table");
        if (fd.Width <= 0 || fd.Height <= 0 || fd.Left < 0 || fd.Top < 0)
            Bad("GIF frame size");
        // The picture is the logical screen; a frame reaching past it is cut at its edge,
        // as other decoders show such files. A file without a screen size shows its frame.
        const bool noScreen = gif->SWidth <= 0 || gif->SHeight <= 0;
        const int left = noScreen ? 0 : fd.Left, top = noScreen ? 0 : fd.Top;
        ImageDesc desc;
        desc.width = noScreen ? fd.Width : gif->SWidth;
        desc.height = noScreen ? fd.Height : gif->SHeight;
        if (!noScreen) {
            // A screen with more than a megapixel of background beyond the part the frames
            // reach is cut to that part (a file whose frames all lie off it is damaged).
            int reachWidth = 0, reachHeight = 0;
            for (const FramePlace& f : places) {
                if (f.left >= desc.width || f.top >= desc.height)
                    continue;
                reachWidth = std::max(reachWidth, std::min(desc.width, f.left + f.width));
                reachHeight = std::max(reachHeight, std::min(desc.height, f.top + f.height));
            }
            if (uint64_t(desc.width) * uint64_t(desc.height) >
                uint64_t(reachWidth) * uint64_t(reachHeight) + kMostBackground) {
                if (reachWidth <= 0 || reachHeight <= 0)
                    Bad("GIF frames off a large screen");
                desc.width = reachWidth;
                desc.height = reachHeight;
            }
        }
        int colours = map->ColorCount;
        for (int i = 0; i < colours; ++i)
            desc.palette[i] = Rgb{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
        // Outside the first frame the screen shows the transparent colour, else the
        // background colour, which is an entry of the global table: with a local table it
        // is looked up there or added to it.
        const bool covered = left == 0 && top == 0 && fd.Width >= desc.width && fd.Height >= desc.height;
        int fill = 0;
        if (transparent >= 0) {
            fill = transparent;
        } else if (!covered) {
            fill = gif->SBackGroundColor;
            const ColorMapObject* global = gif->SColorMap;
            if (fd.ColorMap && global && global->Colors && fill < global->ColorCount) {
                const GifColorType& g = global->Colors[fill];
                const Rgb bg{g.Red, g.Green, g.Blue};
                fill = -1;
                for (int i = 0; i < colours && fill < 0; ++i)
                    if (desc.palette[i].r == bg.r && desc.palette[i].g == bg.g && desc.palette[i].b == bg.b)
                        fill = i;
                if (fill < 0 && colours < 256) {
                    fill = colours++;
                    desc.palette[fill] = bg;
                } else if (fill < 0) {
                    fill = NearestEntry(desc.palette, colours, bg);
                }
            }
        }
        desc.kind = colours <= 2 ? kBW : colours <= 16 ? kPal4 : kPal8;
        desc.paletteEntries = desc.kind == kBW ? 2 : desc.kind == kPal4 ? 16 : 256;
        if (desc.kind == kPal8 && IsGreyRamp(desc.palette, colours))
            desc.kind = kGrey;
        opt.fileKind = desc.kind;
        opt.interlaced = fd.Interlace;
        int mask = desc.paletteEntries - 1;
        if (transparent >= 0) {
            opt.transparency = 1;
            opt.transIndex = transparent & mask;
        }
        img = sink.Create(desc);
        const int bpp = pixel::BitsOfKind(desc.kind);
        fill &= mask;
        // The background's rows count in the progress as the frame's do, each reported
        // before it is filled.
        const bool filled = fill != 0 && !covered;
        const int total = (filled ? img.height : 0) + fd.Height;
        int done = 0;
        if (filled)
            for (int y = 0; y < img.height; ++y) {
                progress.CheckStep(done++, total);
                pixel::WriteSamples(img.Row(y), bpp, 0, img.width, [fill](int) { return fill; });
            }
        line.resize(size_t(fd.Width));
        // The part of each frame row that lies on the screen.
        const int shown = std::max(0, std::min(fd.Width, img.width - left));
        for (int pass = fd.Interlace ? 0 : 3; pass < 4; ++pass) {
            int start = fd.Interlace ? kPassStart[pass] : 0, step = fd.Interlace ? kPassStep[pass] : 1;
            for (int y = start; y < fd.Height; y += step) {
                if (DGifGetLine(gif, line.data(), fd.Width) == GIF_ERROR)
                    Bad("GIF image data");
                if (top + y < img.height)
                    pixel::WriteSamples(img.TopRow(top + y), bpp, left, shown,
                                        [&](int x) { return line[size_t(x)] & mask; });
                progress.CheckStep(done++, total);
            }
        }
        haveFrame = true;
    }
    if (!haveFrame)
        Bad("GIF without image");
    opt.frames = frames;
}

void WriteGif(const ImageDesc& desc, const RasterView& image, const FileOptions& opt, ByteStream& out, Progress& progress)
{
    if (desc.kind == kTrue)
        throw IoError(Failure::KindNotSavable, "GIF holds at most 256 colours");
    if (desc.width > 65535 || desc.height > 65535)
        throw IoError(Failure::KindNotSavable, "too large for a GIF file");
    int bpp = pixel::BitsOfKind(desc.kind);
    int entries = 1 << bpp;
    GifColorType colors[256];
    Rgb scratch[256];
    const Rgb* pal = StoredPalette(desc, scratch);
    for (int i = 0; i < entries; ++i)
        colors[i] = GifColorType{pal[i].r, pal[i].g, pal[i].b};
    GifOut dst{&out};
    WriteHolder h;
    int err = 0;
    h.map = GifMakeMapObject(entries, colors);
    h.gif = EGifOpen(&dst, GifWrite, &err);
    if (!h.map || !h.gif)
        throw IoError(Failure::NoMemory);
    auto check = [&](int result) {
        if (result == GIF_ERROR)
            throw IoError(dst.failed ? Failure::WriteFailed : Failure::NoMemory, "GIF write failed");
    };
    bool gif89 = opt.gif89a;
    EGifSetGifVersion(h.gif, gif89);
    check(EGifPutScreenDesc(h.gif, desc.width, desc.height, 8, 0, h.map));
    if (gif89 && opt.transparency == 1 && opt.transIndex >= 0 && opt.transIndex < entries) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
        gcb.TransparentColor = opt.transIndex;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        check(EGifPutExtension(h.gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext));
    }
    check(EGifPutImageDesc(h.gif, 0, 0, desc.width, desc.height, opt.interlaced, nullptr));
    std::vector<GifByteType> line(size_t(desc.width));
    int done = 0;
    for (int pass = opt.interlaced ? 0 : 3; pass < 4; ++pass) {
        int start = opt.interlaced ? kPassStart[pass] : 0, step = opt.interlaced ? kPassStep[pass] : 1;
        for (int y = start; y < desc.height; y += step) {
            pixel::UnpackRow(desc.kind, image.TopRow(y), 0, desc.width, line.data());
            check(EGifPutLine(h.gif, line.data(), desc.width));
            progress.CheckStep(done++, desc.height);
        }
    }
    GifFileType* gif = h.gif;
    h.gif = nullptr;
    int closeErr = 0;
    if (EGifCloseFile(gif, &closeErr) == GIF_ERROR)
        throw IoError(dst.failed ? Failure::WriteFailed : Failure::NoMemory, "GIF write failed");
}

}  // namespace iox
