// GIF files through giflib: the first frame read onto the logical screen with its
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

}  // namespace

bool IsGif(ByteSpan in)
{
    return in.size >= 6 && (memcmp(in.data, "GIF87a", 6) == 0 || memcmp(in.data, "GIF89a", 6) == 0);
}

void ReadGif(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress)
{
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
    while (frames < 100000) {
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
        ImageDesc desc;
        long long sw = std::max<long long>(gif->SWidth, (long long)fd.Left + fd.Width);
        long long sh = std::max<long long>(gif->SHeight, (long long)fd.Top + fd.Height);
        desc.width = int(std::min<long long>(sw, 0x7FFFFFFF));
        desc.height = int(std::min<long long>(sh, 0x7FFFFFFF));
        desc.kind = map->ColorCount <= 2 ? kBW : map->ColorCount <= 16 ? kPal4 : kPal8;
        desc.paletteEntries = desc.kind == kBW ? 2 : desc.kind == kPal4 ? 16 : 256;
        for (int i = 0; i < map->ColorCount; ++i)
            desc.palette[i] = Rgb{map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
        if (desc.kind == kPal8 && IsGreyRamp(desc.palette, map->ColorCount))
            desc.kind = kGrey;
        opt.fileKind = desc.kind;
        opt.interlaced = fd.Interlace;
        int mask = desc.paletteEntries - 1;
        if (transparent >= 0) {
            opt.transparency = 1;
            opt.transIndex = transparent & mask;
        }
        img = sink.Create(desc);
        int bpp = pixel::BitsOfKind(desc.kind);
        // Outside the first frame the screen shows the transparent colour, else the
        // background colour.
        int fill = (transparent >= 0 ? transparent : gif->SBackGroundColor) & mask;
        if (fill != 0)
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x)
                    pixel::SetSample(img.Row(y), bpp, x, fill);
        line.resize(size_t(fd.Width));
        int done = 0;
        for (int pass = fd.Interlace ? 0 : 3; pass < 4; ++pass) {
            int start = fd.Interlace ? kPassStart[pass] : 0, step = fd.Interlace ? kPassStep[pass] : 1;
            for (int y = start; y < fd.Height; y += step) {
                if (DGifGetLine(gif, line.data(), fd.Width) == GIF_ERROR)
                    Bad("GIF image data");
                uint8_t* row = img.TopRow(fd.Top + y);
                for (int x = 0; x < fd.Width; ++x)
                    pixel::SetSample(row, bpp, fd.Left + x, line[size_t(x)] & mask);
                progress.CheckStep(done++, fd.Height);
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
