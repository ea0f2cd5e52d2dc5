// The GIF writer library (Gifreel.dll): GIF89a files written from an image source, one
// frame after another (a still image is a file with one frame), with a transparent
// index, interlaced rows and per-frame position, delay and disposal.
//
// Use: h = initReadWrite(); WriteFileHeader(path, source, ...) creates the file and writes
// the screen descriptor; WriteAnimGIFframe(path, source, ...) once per frame;
// endReadWrite(h) writes the trailer, closes the file and frees the handle. Every call
// after a failure fails too, and endReadWrite then reports it: the caller removes the file.
#pragma once

#include <windows.h>

#ifdef GIFREEL_BUILD
#define GIFREEL_API __declspec(dllexport)
#else
#define GIFREEL_API __declspec(dllimport)
#endif

// The image the library reads: one image of one part; rows are numbered bottom-up and
// hold the stored bytes of the kind (1-, 4- and 8-bit indexes, 8-bit grey; truecolor is
// refused). Every operation gives 0 for success and 1 for failure.
class CGifImageSource {
public:
    virtual ~CGifImageSource() {}
    virtual int GetImageCount(int* count) = 0;
    virtual int GetPartCount(int image, int* count) = 0;
    virtual int GetSize(int image, int part, int* width, int* height) = 0;
    virtual int GetKind(int image, int part, int* kind) = 0;
    virtual int GetPalette(int image, int part, PALETTEENTRY* dest) = 0;
    virtual int GetResolution(int image, int part, int* x, int* y) = 0;
    virtual int CopyRow(int image, int part, int row, BYTE* dest) = 0;
};

typedef struct GIFREEL_WRITER* HGIFRW;

// How a palette argument is used.
enum {
    GIFREEL_PAL_SOURCE = 1,  // the source's own palette
    GIFREEL_PAL_GIVEN = 2,   // the PALETTEENTRY array passed (1 << bits entries of the source's kind)
};
// WriteFileHeader flags.
enum {
    GIFREEL_LOOP = 1,  // the animation repeats for ever (a looping extension)
};

extern "C" {
// A write handle; 0 when there is no memory.
GIFREEL_API HGIFRW initReadWrite(void);
// Creates the file and writes the logical screen (the source's size) with a global colour
// table (GIFREEL_PAL_SOURCE or GIFREEL_PAL_GIVEN; its size follows the source's kind) and
// the background index. FALSE when the file cannot be created or written, the source has
// no image or is truecolor, or the handle already holds a file.
GIFREEL_API BOOL WriteFileHeader(const char* path, CGifImageSource* source, int backgroundIndex,
                                 int paletteMode, const PALETTEENTRY* palette, DWORD flags, HGIFRW handle);
// Appends one frame: the source's image at (left, top) of the screen, shown for delay
// hundredths of a second, then disposed of by disposal (0 unspecified, 1 keep, 2 restore to
// background, 3 restore previous). transparent: the index shown as transparent, -1 none.
// The palette is written as a local colour table only when it differs from the global one.
// interlace: rows in the four GIF passes. FALSE on failure; path names the file of the header.
GIFREEL_API BOOL WriteAnimGIFframe(const char* path, CGifImageSource* source, int disposal, int left, int top,
                                   int delay, int transparent, int paletteMode, const PALETTEENTRY* palette,
                                   BOOL interlace, HGIFRW handle);
// Writes the trailer, closes the file and frees the handle (null is ignored). FALSE when
// any call on the handle failed or the file could not be completed.
GIFREEL_API BOOL endReadWrite(HGIFRW handle);
}
