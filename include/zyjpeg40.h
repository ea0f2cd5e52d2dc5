// The JPEG codec library (zyjpeg40.dll, with its allocator and exceptions): baseline and
// progressive JPEG/JFIF streams, compressed from rows the caller feeds and decompressed
// into rows in the same order, through output and input streams the caller derives from
// ZyJOStream and ZyJIStream (a memory buffer, a file).
//
// Errors: a failed compression or decompression throws ZyJExcept; asking for a row past
// the last one throws ZyRangeExcept. Neither the callbacks of a caller's stream nor the
// codec lets an exception pass through the codec's C code: a stream reports failure by
// writing or reading fewer bytes than asked.
#pragma once

#include <cstddef>
#include <windows.h>

#include <stdexcept>

#ifdef ZYJPEG_BUILD
#define ZYJPEG_API __declspec(dllexport)
#else
#define ZYJPEG_API __declspec(dllimport)
#endif

extern "C" {
// The codec's allocator: blocks carry their size in the four bytes before them.
ZYJPEG_API void* ZyOperatorNew(unsigned int size);
ZYJPEG_API void ZyOperatorDelete(void* block);
// Called by users of ZyOperatorNew when it gives null: throws std::bad_alloc.
ZYJPEG_API void zy_standard_new_handler(void);
}

class ZYJPEG_API ZyRangeExcept : public std::out_of_range {
public:
    explicit ZyRangeExcept(const char* what);
};
class ZYJPEG_API ZyJExcept : public std::runtime_error {
public:
    explicit ZyJExcept(const char* what);
};

// Colour spaces of streams and rows.
enum {
    ZYJ_CS_GREY = 1,
    ZYJ_CS_RGB = 2,
    ZYJ_CS_YCC = 3,  // luminance and chrominance (what a three-component JFIF stream holds)
};
// Compression modes.
enum {
    ZYJ_MODE_SEQUENTIAL = 0,
    ZYJ_MODE_PROGRESSIVE = 2,
};
// Resolution units of ZyJCompressor: 1 a pixel aspect ratio only, 2 dots per inch,
// 3 dots per centimetre.
enum {
    ZYJ_RES_ASPECT = 1,
    ZYJ_RES_INCH = 2,
    ZYJ_RES_CM = 3,
};

struct ZyJSampling {
    int h, v;
};

// What a compressor makes.
struct ZyJOutParams {
    int precision;       // bits per sample: 8
    int width;
    int height;
    int components;      // 1 or 3
    int colorSpace;      // of the rows fed: ZYJ_CS_GREY (1 component) or ZYJ_CS_RGB (3)
    int mode;            // ZYJ_MODE_*
    int jfif;            // 1: write the JFIF marker with the resolution
    int optimize;        // 1: optimized Huffman tables
    short reserved;      // 0
    const ZyJSampling* sampling;  // one per component, or null for the codec's choice
    int reserved2;       // 0
};

#if !defined(_WIN64)
static_assert(sizeof(ZyJSampling) == 8, "sampling factors");
static_assert(offsetof(ZyJOutParams, optimize) == 28 && offsetof(ZyJOutParams, reserved) == 32 &&
                  offsetof(ZyJOutParams, sampling) == 36 && offsetof(ZyJOutParams, reserved2) == 40 &&
                  sizeof(ZyJOutParams) == 44,
              "compressor parameters");
#endif

// How a decompressor delivers rows.
struct ZyJInParams {
    int convert;         // 1: convert into outColorSpace
    int outColorSpace;   // ZYJ_CS_RGB
    int reserved[4];
};

#if !defined(_WIN64)
static_assert(sizeof(ZyJInParams) == 24 && offsetof(ZyJInParams, outColorSpace) == 4, "decompressor parameters");
#endif

// A caller's output stream. The codec fills the stream's buffer and hands it to Write;
// Write gives the number of bytes it took (fewer ends the compression with ZyJExcept).
class ZYJPEG_API ZyJOStream {
public:
    ZyJOStream();
    ZyJOStream(const ZyJOStream&) = delete;
    ZyJOStream& operator=(const ZyJOStream&) = delete;
    virtual ~ZyJOStream();
    virtual int Write(const void* bytes, int count) = 0;
    virtual void Flush() {}

    BYTE* Buffer() const { return m_pBuffer; }
    int BufferSize() const { return m_nBufferSize; }

protected:
    BYTE* m_pBuffer;     // from ZyOperatorNew, freed by the destructor
    int m_nBufferSize;
};

// A caller's input stream: Read gives the number of bytes copied (0 at the end); Clone a
// new stream (to be deleted by its user) at the same read position.
class ZYJPEG_API ZyJIStream {
public:
    ZyJIStream();
    ZyJIStream(const ZyJIStream& other);  // a buffer of its own
    ZyJIStream& operator=(const ZyJIStream&) = delete;
    virtual ~ZyJIStream();
    virtual int Read(void* dest, int count) = 0;
    virtual ZyJIStream* Clone() const = 0;

    BYTE* Buffer() const { return m_pBuffer; }
    int BufferSize() const { return m_nBufferSize; }

protected:
    BYTE* m_pBuffer;
    int m_nBufferSize;
};

struct ZyJCompressorState;
struct ZyJDecompressorState;

class ZYJPEG_API ZyJCompressor {
public:
    // quality 0..100; progress is unused (null); finishOnDestroy 1: the destructor finishes
    // the stream when Finish was not called. Throws ZyJExcept for parameters it cannot make.
    ZyJCompressor(ZyJOStream& out, const ZyJOutParams& params, int quality, int resolutionUnit, int xDensity,
                  int yDensity, void* progress, int finishOnDestroy);
    ~ZyJCompressor();
    ZyJCompressor(const ZyJCompressor&) = delete;
    ZyJCompressor& operator=(const ZyJCompressor&) = delete;
    // One row of width × components bytes (red, green, blue for colour), in stream order.
    void PutNextImageRow(const BYTE* row);
    // Writes the end of the stream after the last row and flushes it; throws ZyJExcept
    // when the stream refused bytes or rows are missing.
    void Finish();

private:
    ZyJCompressorState* m_state;
};

// The description of a stream, read from its header without moving the stream.
class ZYJPEG_API ZyJDInfoHeader {
public:
    ZyJDInfoHeader();
    // Reads the header from a clone of the stream; throws ZyJExcept for a stream that is no
    // JPEG. flag: 1.
    void OverrideFromStream(ZyJIStream& in, int flag);

    int width, height, components;
    int colorSpace;      // ZYJ_CS_*
    int progressive;     // 1 for a progressive stream
    int densityUnit;     // the JFIF unit: 0 aspect, 1 per inch, 2 per centimetre
    int xDensity, yDensity;
    ZyJSampling sampling[4];
};

class ZYJPEG_API ZyJDecompressor {
public:
    // Starts decoding the stream from its current position. reserved: 0; size: null.
    ZyJDecompressor(ZyJIStream& in, const ZyJInParams& params, const ZyJDInfoHeader& header, int reserved,
                    void* size);
    ~ZyJDecompressor();
    ZyJDecompressor(const ZyJDecompressor&) = delete;
    ZyJDecompressor& operator=(const ZyJDecompressor&) = delete;
    // The next row (RowBytes() bytes, owned by the decompressor) in the order the rows were
    // compressed; ZyRangeExcept past the last row, ZyJExcept for damaged data.
    const BYTE* GetNextImageRow();
    int RowBytes() const;
    int OutputComponents() const;

private:
    ZyJDecompressorState* m_state;
};
