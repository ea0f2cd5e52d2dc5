// Gifreel.dll: GIF89a files over giflib, fed row by row from a caller's image source.
#include "gifreel.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include <gif_lib.h>

#include "pixel/view.h"

// State of one GIF being written: initReadWrite makes it, WriteFileHeader opens the file once,
// WriteAnimGIFframe adds a frame per call and endReadWrite frees it. The global table is kept so
// that later frames can be compared with it. Once failed is set nothing clears it, so endReadWrite
// returns FALSE however the calls in between went.
struct GIFREEL_WRITER {
    FILE* file = nullptr;
    GifFileType* gif = nullptr;
    bool failed = false;      // a call failed: the file is incomplete
    bool writeError = false;  // the disk refused bytes
    int screenWidth = 0, screenHeight = 0;
    int globalEntries = 0;
    GifColorType global[256] = {};
};

namespace {

// giflib sends its output here, with the writer from EGifOpen in UserData. A short fwrite returns
// 0 and sets writeError, which makes endReadWrite return FALSE even if the giflib call behind it
// reported nothing.
int GifOutput(GifFileType* gif, const GifByteType* bytes, int count)
{
    GIFREEL_WRITER* w = static_cast<GIFREEL_WRITER*>(gif->UserData);
    if (count <= 0)
        return count;
    if (std::fwrite(bytes, 1, size_t(count), w->file) != size_t(count)) {
        w->writeError = true;
        return 0;
    }
    return count;
}

// What the library needs of a source, read once per call.
struct SourceImage {
    int width = 0, height = 0, kind = 0, bits = 0;
};

bool ReadSource(CGifImageSource* source, SourceImage& s)
{
    if (!source)
        return false;
    int images = 0, parts = 0;
    // The getters of a source return nonzero on failure, so each chain stops at the first one that
    // fails. Only part 0 of image 0 is read.
    if (source->GetImageCount(&images) || images < 1 || source->GetPartCount(0, &parts) || parts < 1)
        return false;
    if (source->GetSize(0, 0, &s.width, &s.height) || source->GetKind(0, 0, &s.kind))
        return false;
    s.bits = pixel::BitsOfKind(s.kind);
    // GIF holds at most 256 colours and sides of 16 bits.
    return s.bits != 0 && s.bits <= 8 && s.width > 0 && s.height > 0 && s.width <= 65535 && s.height <= 65535;
}

// The colour table for a source: 1 << bits entries from the source or the caller.
bool ColourTable(CGifImageSource* source, const SourceImage& s, int mode, const PALETTEENTRY* given,
                 GifColorType* out, int& entries)
{
    // The count follows from the bit depth alone: a 4-bit source gives 16, and a caller's table
    // must then hold at least 16 entries for the memcpy below. GifMakeMapObject accepts only
    // powers of two, which this guarantees.
    entries = 1 << s.bits;
    PALETTEENTRY pal[256] = {};
    if (mode == GIFREEL_PAL_GIVEN) {
        if (!given)
            return false;
        std::memcpy(pal, given, sizeof(PALETTEENTRY) * size_t(entries));
    } else if (mode == GIFREEL_PAL_SOURCE) {
        if (source->GetPalette(0, 0, pal))
            return false;
    } else {
        return false;
    }
    for (int i = 0; i < entries; ++i)
        out[i] = GifColorType{pal[i].peRed, pal[i].peGreen, pal[i].peBlue};
    return true;
}

bool Fail(GIFREEL_WRITER* w)
{
    if (w)
        w->failed = true;
    return false;
}

// Start row and step of the four interlace passes. A height of 10 gives rows 0 and 8, then 4, then
// 2 and 6, then 1, 3, 5, 7 and 9, so each row is written once.
const int kPassStart[4] = {0, 4, 2, 1};
const int kPassStep[4] = {8, 8, 4, 2};

}  // namespace

extern "C" {

HGIFRW initReadWrite(void)
{
    return new (std::nothrow) GIFREEL_WRITER;
}

BOOL WriteFileHeader(const char* path, CGifImageSource* source, int backgroundIndex, int paletteMode,
                     const PALETTEENTRY* palette, DWORD flags, HGIFRW w)
{
    if (!w)
        return FALSE;
    // A writer takes one header. A second call fails and also marks the file already begun as
    // failed.
    if (w->file || !path)
        return Fail(w);
    try {
        SourceImage s;
        if (!ReadSource(source, s) || !ColourTable(source, s, paletteMode, palette, w->global, w->globalEntries))
            return Fail(w);
        w->file = std::fopen(path, "wb");
        if (!w->file)
            return Fail(w);
        int err = 0;
        w->gif = EGifOpen(w, GifOutput, &err);
        if (!w->gif)
            return Fail(w);
        // Must come before EGifPutScreenDesc, which writes the signature with the version in it.
        EGifSetGifVersion(w->gif, true);
        ColorMapObject* map = GifMakeMapObject(w->globalEntries, w->global);
        if (!map)
            return Fail(w);
        int bg = backgroundIndex >= 0 && backgroundIndex < w->globalEntries ? backgroundIndex : 0;
        int r = EGifPutScreenDesc(w->gif, s.width, s.height, s.bits, bg, map);
        // giflib keeps its own copy of the map, so this one is freed before the result is tested
        // and no return path leaks it.
        GifFreeMapObject(map);
        if (r == GIF_ERROR)
            return Fail(w);
        w->screenWidth = s.width;
        w->screenHeight = s.height;
        if (flags & GIFREEL_LOOP) {
            static const GifByteType app[11] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
            static const GifByteType loop[3] = {1, 0, 0};  // repeat for ever
            if (EGifPutExtensionLeader(w->gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
                EGifPutExtensionBlock(w->gif, sizeof app, app) == GIF_ERROR ||
                EGifPutExtensionBlock(w->gif, sizeof loop, loop) == GIF_ERROR ||
                EGifPutExtensionTrailer(w->gif) == GIF_ERROR)
                return Fail(w);
        }
        return TRUE;
    } catch (...) {
        return Fail(w);
    }
}

BOOL WriteAnimGIFframe(const char* path, CGifImageSource* source, int disposal, int left, int top, int delay,
                       int transparent, int paletteMode, const PALETTEENTRY* palette, BOOL interlace, HGIFRW w)
{
    (void)path;
    if (!w)
        return FALSE;
    if (!w->gif || w->failed)
        return Fail(w);
    try {
        SourceImage s;
        GifColorType local[256];
        int entries = 0;
        if (!ReadSource(source, s) || !ColourTable(source, s, paletteMode, palette, local, entries))
            return Fail(w);
        // Subtracting keeps the test free of int overflow: a width of 600 allows left up to 64935,
        // so the right edge still fits in 16 bits.
        if (left < 0 || top < 0 || left > 65535 - s.width || top > 65535 - s.height)
            return Fail(w);
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = disposal >= 0 && disposal <= 3 ? disposal : DISPOSAL_UNSPECIFIED;
        // Out-of-range settings are replaced, not refused: a delay of 70000 becomes 65535, a
        // negative one 0, and a transparent index of 16 in a 16-colour frame means no
        // transparency.
        gcb.DelayTime = delay > 0 ? (delay > 65535 ? 65535 : delay) : 0;
        gcb.TransparentColor = transparent >= 0 && transparent < entries ? transparent : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        size_t n = EGifGCBToExtension(&gcb, ext);
        if (EGifPutExtension(w->gif, GRAPHICS_EXT_FUNC_CODE, int(n), ext) == GIF_ERROR)
            return Fail(w);
        // A local table only where the frame's colours are not the global ones.
        bool same = entries == w->globalEntries && std::memcmp(local, w->global, sizeof(GifColorType) * size_t(entries)) == 0;
        ColorMapObject* map = same ? nullptr : GifMakeMapObject(entries, local);
        if (!same && !map)
            return Fail(w);
        int r = EGifPutImageDesc(w->gif, left, top, s.width, s.height, interlace != FALSE, map);
        if (map)
            GifFreeMapObject(map);
        if (r == GIF_ERROR)
            return Fail(w);
        std::vector<BYTE> stored(pixel::RowBytes(s.kind, s.width));
        std::vector<GifByteType> line(size_t(s.width));
        // EGifPutLine does not reorder rows, so interlaced rows must be fed in pass order. Without
        // interlace the loop enters at its last pass and runs once, from row 0 in steps of 1.
        for (int pass = interlace ? 0 : 3; pass < 4; ++pass) {
            int start = interlace ? kPassStart[pass] : 0, step = interlace ? kPassStep[pass] : 1;
            for (int y = start; y < s.height; y += step) {
                // Rows of the source count from the bottom, GIF rows from the top.
                if (source->CopyRow(0, 0, s.height - 1 - y, stored.data()))
                    return Fail(w);
                pixel::UnpackRow(s.kind, stored.data(), 0, s.width, line.data());
                if (EGifPutLine(w->gif, line.data(), s.width) == GIF_ERROR)
                    return Fail(w);
            }
        }
        return TRUE;
    } catch (...) {
        return Fail(w);
    }
}

BOOL endReadWrite(HGIFRW w)
{
    if (!w)
        return FALSE;
    bool ok = !w->failed && w->gif;
    // The GIF is closed before the file because EGifCloseFile still sends its trailer through
    // GifOutput. giflib did not open the FILE, so it is closed separately.
    if (w->gif) {
        int err = 0;
        if (EGifCloseFile(w->gif, &err) == GIF_ERROR)
            ok = false;
        w->gif = nullptr;
    }
    if (w->file) {
        if (std::fclose(w->file) != 0)
            ok = false;
        w->file = nullptr;
    }
    // Tested after both closes, since the trailer can be the write that fails.
    if (w->writeError)
        ok = false;
    delete w;
    return ok ? TRUE : FALSE;
}

}  // extern "C"
