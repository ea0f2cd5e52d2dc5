// What the format codecs share: the raster they fill or read, the byte streams, progress,
// the options of a file and the failures they report. No window headers here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>

#include "pixel/view.h"

namespace iox {

// Image kinds and rows are the pixel core's.
using pixel::kBW;
using pixel::kGrey;
using pixel::kPal4;
using pixel::kPal8;
using pixel::kTrue;
enum Format : int { kNone = 0, kBmp = 1, kPng = 2, kJpeg = 3, kGif = 4 };

enum class Failure {
    Unreadable,    // file missing or unreadable
    Corrupt,       // damaged, truncated or hostile content
    Unsupported,   // not a format (or a variant) the library reads
    TooLarge,      // image beyond the image library's limits
    NoMemory,
    DiskFull,
    AccessDenied,
    WriteFailed,
    KindNotSavable,  // the image kind cannot be stored in the chosen format
    Cancelled,
};

struct IoError : std::runtime_error {
    explicit IoError(Failure f, const char* what = "image file error") : std::runtime_error(what), failure(f) {}
    Failure failure;
};

using Rgb = pixel::Rgb;

// Options of one file: what a load found, what a save writes.
struct FileOptions {
    int fileKind = 0;
    int frames = 1;
    int transparency = 0;  // 0 none, 1 index, 2 colour
    int transIndex = 0;
    Rgb transRgb{0, 0, 0};
    uint8_t transGrey = 0;
    bool interlaced = false;
    int pngFilter = 0;
    bool gif89a = true;
    int jpegQuality = 75;
    bool jpegProgressive = false;
    int bmpCompression = 0;
};

// The description of an image: kind, size, palette (entries used by the kind) and
// resolution in dots per inch (0 when unknown).
struct ImageDesc {
    int kind = kTrue;
    int width = 0, height = 0;
    Rgb palette[256] = {};
    int paletteEntries = 0;
    int dpiX = 0, dpiY = 0;
};

// Rows of an image, counted bottom-up as the image library stores them.
using RasterView = pixel::ImageView;

// Where a decoder puts its image. Check throws TooLarge for an image beyond the image
// library's limits: decoders call it as soon as the file has declared its image, before
// they or their libraries allocate anything sized by it. Create checks again (throwing
// TooLarge or NoMemory) and gives zeroed rows.
class ImageSink {
public:
    virtual void Check(const ImageDesc& desc) = 0;
    virtual RasterView Create(const ImageDesc& desc) = 0;
protected:
    ~ImageSink() = default;
};

// Bytes a decoder reads: the whole file in memory.
struct ByteSpan {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Where an encoder writes; Write gives false when the bytes could not be written (the
// reason is kept by the stream).
class ByteStream {
public:
    virtual bool Write(const void* data, size_t size) = 0;
protected:
    ~ByteStream() = default;
};

// Progress over rows: calls the caller's function now and then; false asks to stop.
class Progress {
public:
    using Fn = int (*)(void* context, int position, int total);
    Progress(Fn fn = nullptr, void* context = nullptr) : fn_(fn), context_(context) {}
    bool Step(int position, int total)
    {
        if (!fn_ || (position & 15) != 0)
            return true;
        return fn_(context_, position, total) != 0;
    }
    void CheckStep(int position, int total)
    {
        if (!Step(position, total))
            throw IoError(Failure::Cancelled, "cancelled");
    }
    // Every call reaches the caller (for work that is not counted in rows).
    bool Report(int position, int total) { return !fn_ || fn_(context_, position, total) != 0; }
private:
    Fn fn_;
    void* context_;
};

// Codecs.
bool IsBmp(ByteSpan in);
bool IsPng(ByteSpan in);
bool IsJpeg(ByteSpan in);
bool IsGif(ByteSpan in);
void ReadBmp(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress);
void ReadPng(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress);
void ReadJpeg(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress);
void ReadGif(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress);
void WriteBmp(const ImageDesc& desc, const RasterView& image, const FileOptions& opt, ByteStream& out, Progress& progress);
void WritePng(const ImageDesc& desc, const RasterView& image, const FileOptions& opt, ByteStream& out, Progress& progress);
void WriteJpeg(const ImageDesc& desc, const RasterView& image, const FileOptions& opt, ByteStream& out, Progress& progress);
void WriteGif(const ImageDesc& desc, const RasterView& image, const FileOptions& opt, ByteStream& out, Progress& progress);

// Fills the 8-bit `indices` (of the same size) with a paletted copy of the truecolor `bgr`:
// its own colours when it has no more than 256, else an optimised palette, each pixel
// the nearest entry. Gives the palette's entries (1..256), which go to `palette`.
int PalettedCopy(const RasterView& bgr, const RasterView& indices, Rgb* palette);

// Row and palette helpers shared by the codecs.
// A colour channel with its alpha laid over white.
inline uint8_t OverWhite(int c, int a) { return uint8_t((c * a + 255 * (255 - a) + 127) / 255); }
// `count` blue-green-red-alpha pixels laid over white into blue-green-red pixels placed
// `step` pixels apart.
void BgraOverWhite(const uint8_t* bgra, int count, uint8_t* bgr, int step);
// `count` grey-alpha pixels laid over white into grey bytes placed `step` apart.
void GreyAlphaOverWhite(const uint8_t* ga, int count, uint8_t* grey, int step);
// True when the palette is the grey ramp 0..255.
bool IsGreyRamp(const Rgb* palette, int entries);
void GreyPalette(Rgb* palette, int entries);
// The palette a file stores for an image: the grey ramp for grey images (whatever their
// palette entries say), else the image's own; `scratch` holds the ramp.
const Rgb* StoredPalette(const ImageDesc& desc, Rgb* scratch);

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace iox
