// The filter record and its callbacks as the published interface lays them out, declared
// here for the tests on their own (not from the suite's header), so that a module is
// checked against the interface rather than against the declarations it was built with.
// i686 offsets are asserted. Only the filter record is packed at 4 bytes (in the 64-bit
// build too, with pointer-sized fields); the suites and the pixel map keep natural
// alignment, as modules built with other kits expect them.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN64)
#define PUB_CDECL
#else
// Spelled out so that the callbacks keep this convention even when the tests are built with
// another default. 64-bit Windows has one ordinary calling convention and needs no keyword.
#define PUB_CDECL __cdecl
#endif

namespace pub {

// The vertical edge comes first in each pair, so a whole image is {0, 0, height, width}. Right and
// bottom are exclusive.
struct Rect16 {
    int16_t top, left, bottom, right;
};
// Vertical before horizontal: an image size is stored as {height, width}.
struct Point16 {
    int16_t v, h;
};
struct Rect32 {
    int32_t top, left, bottom, right;
};
struct PixelMask {
    PixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription;
};
// A row is rowBytes apart from the next and a pixel colBytes from its neighbour. With natural
// alignment baseAddr lies at 36 on i686, while 8-byte pointers move it to 40.
struct PixelMap {
    int32_t version;
    Rect32 bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    void* mat;
    PixelMask* masks;
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
};
// The data pointer stays first, so that reading a handle as a pointer to a pointer gives the
// block's address.
struct Handle {
    void* data;
    uint32_t tag;
};
// The window is held as a plain integer of pointer size, which keeps windows.h out of this header.
struct Platform {
    intptr_t hwnd;
};

typedef uint8_t(PUB_CDECL* AbortFn)();
typedef void(PUB_CDECL* ProgressFn)(int32_t, int32_t);
typedef int16_t(PUB_CDECL* AdvanceFn)();
typedef int16_t(PUB_CDECL* DisplayFn)(const PixelMap*, const Rect32*, int32_t, int32_t, void*);

// The count says how many function pointers follow, seven here. Their order is part of the layout,
// since a module finds each by its position.
struct HandleSuite {
    int16_t version, count;
    Handle*(PUB_CDECL* newHandle)(int32_t);
    void(PUB_CDECL* dispose)(Handle*);
    int32_t(PUB_CDECL* getSize)(Handle*);
    int16_t(PUB_CDECL* setSize)(Handle*, int32_t);
    void*(PUB_CDECL* lock)(Handle*, uint8_t);
    void(PUB_CDECL* unlock)(Handle*);
    void(PUB_CDECL* recover)(int32_t);
};

#pragma pack(push, 4)
// The packing matters most in the 64-bit build: abortProc stays at offset 4, right behind
// serialNumber, where natural alignment would move it to 8. Fields must keep their order and
// width, because modules read them by offset.
struct Record {
    int32_t serialNumber;
    AbortFn abortProc;
    ProgressFn progressProc;
    Handle* parameters;
    Point16 imageSize;
    int16_t planes;
    Rect16 filterRect;
    uint16_t background[3];
    uint16_t foreground[3];
    int32_t maxSpace;
    int32_t bufferSpace;
    // The rectangles and plane ranges are the module's requests, and the data pointers and row
    // sizes are the host's answers. An empty rectangle asks for nothing. Plane ranges include both
    // ends, so 0 to 2 means three planes.
    Rect16 inRect;
    int16_t inLoPlane, inHiPlane;
    Rect16 outRect;
    int16_t outLoPlane, outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    // The three flags take offsets 92 to 94 on i686. One byte of padding follows, because maskRect
    // needs an even offset, and puts it at 96.
    uint8_t isFloating, haveMask, autoMask;
    Rect16 maskRect;
    void* maskData;
    int32_t maskRowBytes;
    uint8_t backColor[4];
    uint8_t foreColor[4];
    uint32_t hostSig;
    void* hostProc;
    int16_t imageMode;
    int32_t imageHRes, imageVRes;
    Point16 floatCoord;
    Point16 wholeSize;
    int32_t monitor[10];
    Platform* platformData;
    void* bufferProcs;
    void* resourceProcs;
    void* processEvent;
    DisplayFn displayPixels;
    HandleSuite* handleProcs;
    uint8_t supportsDummyChannels, supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    AdvanceFn advanceState;
    uint8_t supportsAbsolute, wantsAbsolute;
    void* getPropertyObsolete;
    uint8_t cannotUndo, supportsPadding;
    int16_t inputPadding, outputPadding, maskPadding;
    uint8_t samplingSupport, reservedByte;
    int32_t inputRate, maskRate;
    void* colorServices;
    int16_t inLayerPlanes, inTransparencyMask, inLayerMasks, inInvertedLayerMasks, inNonLayerPlanes;
    int16_t outLayerPlanes, outTransparencyMask, outLayerMasks, outInvertedLayerMasks, outNonLayerPlanes;
    int16_t absLayerPlanes, absTransparencyMask, absLayerMasks, absInvertedLayerMasks, absNonLayerPlanes;
    int16_t inPreDummyPlanes, inPostDummyPlanes, outPreDummyPlanes, outPostDummyPlanes;
    int32_t inColumnBytes, inPlaneBytes, outColumnBytes, outPlaneBytes;
    void* imageServicesProcs;
    void* propertyProcs;
    // Fills the record to its full size: on i686 propertyProcs ends at 324, and 324 + 124 = 448.
    uint8_t rest[124];
};
#pragma pack(pop)

// Passed in place of the filter record for selector 0. On i686 the pointer and the rest make 256
// bytes.
struct AboutRecord {
    Platform* platformData;
    uint8_t rest[252];
};

#if !defined(_WIN64)
// Offsets are checked at points spread over the record, so a field added, dropped or resized
// shifts at least the size. They hold only with 4-byte pointers, hence the condition around them.
static_assert(offsetof(Record, parameters) == 12 && offsetof(Record, filterRect) == 22 &&
                  offsetof(Record, maxSpace) == 44 && offsetof(Record, inRect) == 52 &&
                  offsetof(Record, outLoPlane) == 72 && offsetof(Record, inData) == 76 &&
                  offsetof(Record, isFloating) == 92 && offsetof(Record, maskRect) == 96 &&
                  offsetof(Record, backColor) == 112 && offsetof(Record, hostSig) == 120 &&
                  offsetof(Record, imageMode) == 128 && offsetof(Record, platformData) == 188 &&
                  offsetof(Record, displayPixels) == 204 && offsetof(Record, handleProcs) == 208 &&
                  offsetof(Record, advanceState) == 224 && offsetof(Record, inputPadding) == 238 &&
                  offsetof(Record, inputRate) == 248 && offsetof(Record, inLayerPlanes) == 260 &&
                  offsetof(Record, inTransparencyMask) == 262 && offsetof(Record, propertyProcs) == 320 &&
                  sizeof(Record) == 448,
              "published filter record");
static_assert(offsetof(PixelMap, baseAddr) == 36 && offsetof(PixelMap, masks) == 44, "pixel map");
#endif

// The record is untyped because selector 0 takes an AboutRecord and the filter selectors take a
// Record.
typedef void(PUB_CDECL* EntryFn)(int16_t selector, void* record, intptr_t* data, int16_t* result);

// The array reference accepts exactly four characters and the terminator; a literal of another
// length does not compile.
constexpr uint32_t FourCC(const char (&s)[5])
{
    // The first character lands in the highest byte: "TORV" gives 0x544F5256. The step through
    // uint8_t keeps a character above 0x7F from being sign-extended over the other bytes.
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

}  // namespace pub
