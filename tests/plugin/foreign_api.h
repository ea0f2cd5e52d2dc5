// The filter record and its callback suites as a module built with another kit declares
// them, written from the published plug-in interface and independent of the host's own
// header: only the filter record is packed at 4 bytes, every other structure keeps its
// natural alignment. The foreign test module is compiled against these declarations, so
// a host whose layout differs calls or reads the wrong slots and the tests see it.
// Also the log the module keeps of what its calls returned.
#pragma once

#include <cstdint>

namespace fx {

typedef int16_t Err;
typedef int32_t Fixed;
struct Handle_;
typedef Handle_* Handle;
typedef void* BufferID;

struct Rect {
    int16_t top, left, bottom, right;
};
struct Point {
    int16_t v, h;
};
struct RGBColor {
    uint16_t red, green, blue;
};
struct VRect {
    int32_t top, left, bottom, right;
};

struct PixelMap {
    int32_t version;
    VRect bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    void* mat;
    void* masks;
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
};

struct ColorServicesInfo {
    int32_t infoSize;
    int16_t selector;
    int16_t sourceSpace;
    int16_t resultSpace;
    uint8_t resultGamutInfoValid;
    uint8_t resultInGamut;
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];
    void* reserved;
    union {
        void* pickerPrompt;
        void* globalSamplePoint;
        int32_t specialColorID;
    } selectorParameter;
};

struct BufferProcs {
    int16_t bufferProcsVersion;
    int16_t numBufferProcs;
    Err (*allocateProc)(int32_t size, BufferID* bufferID);
    void* (*lockProc)(BufferID bufferID, uint8_t moveHigh);
    void (*unlockProc)(BufferID bufferID);
    void (*freeProc)(BufferID bufferID);
    int32_t (*spaceProc)(void);
};

struct HandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    Handle (*newProc)(int32_t size);
    void (*disposeProc)(Handle h);
    int32_t (*getSizeProc)(Handle h);
    Err (*setSizeProc)(Handle h, int32_t newSize);
    void* (*lockProc)(Handle h, uint8_t moveHigh);
    void (*unlockProc)(Handle h);
    void (*recoverSpaceProc)(int32_t size);
};

struct ImageServicesProcs {
    int16_t imageServicesProcsVersion;
    int16_t numImageServicesProcs;
    Err (*interpolate1DProc)(void* source, void* destination, Rect* area, Fixed* coords, int16_t method);
    Err (*interpolate2DProc)(void* source, void* destination, Rect* area, Fixed* coords, int16_t method);
};

struct PropertyProcs {
    int16_t propertyProcsVersion;
    int16_t numPropertyProcs;
    Err (*getPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t* simpleProperty,
                           Handle* complexProperty);
    Err (*setPropertyProc)(uint32_t signature, uint32_t key, int32_t index, intptr_t simpleProperty,
                           Handle complexProperty);
};

#pragma pack(push, 4)
struct FilterRecord {
    int32_t serialNumber;
    uint8_t (*abortProc)(void);
    void (*progressProc)(int32_t done, int32_t total);
    Handle parameters;
    Point imageSize;
    int16_t planes;
    Rect filterRect;
    RGBColor background;
    RGBColor foreground;
    int32_t maxSpace;
    int32_t bufferSpace;
    Rect inRect;
    int16_t inLoPlane;
    int16_t inHiPlane;
    Rect outRect;
    int16_t outLoPlane;
    int16_t outHiPlane;
    void* inData;
    int32_t inRowBytes;
    void* outData;
    int32_t outRowBytes;
    uint8_t isFloating;
    uint8_t haveMask;
    uint8_t autoMask;
    Rect maskRect;
    void* maskData;
    int32_t maskRowBytes;
    uint8_t backColor[4];
    uint8_t foreColor[4];
    uint32_t hostSig;
    void (*hostProc)(int16_t selector, intptr_t* data);
    int16_t imageMode;
    Fixed imageHRes;
    Fixed imageVRes;
    Point floatCoord;
    Point wholeSize;
    Fixed monitor[10];
    void* platformData;
    BufferProcs* bufferProcs;
    void* resourceProcs;
    void* processEvent;
    Err (*displayPixels)(const PixelMap* source, const VRect* srcRect, int32_t dstRow, int32_t dstCol,
                         void* platformContext);
    HandleProcs* handleProcs;
    uint8_t supportsDummyChannels;
    uint8_t supportsAlternateLayouts;
    int16_t wantLayout;
    int16_t filterCase;
    int16_t dummyPlaneValue;
    void* premiereHook;
    Err (*advanceState)(void);
    uint8_t supportsAbsolute;
    uint8_t wantsAbsolute;
    Err (*getPropertyObsolete)(uint32_t signature, uint32_t key, int32_t index, intptr_t* simpleProperty,
                               Handle* complexProperty);
    uint8_t cannotUndo;
    uint8_t supportsPadding;
    int16_t inputPadding;
    int16_t outputPadding;
    int16_t maskPadding;
    char samplingSupport;
    char reservedByte;
    Fixed inputRate;
    Fixed maskRate;
    Err (*colorServices)(ColorServicesInfo* info);
    int16_t inLayerPlanes, inTransparencyMask, inLayerMasks, inInvertedLayerMasks, inNonLayerPlanes;
    int16_t outLayerPlanes, outTransparencyMask, outLayerMasks, outInvertedLayerMasks, outNonLayerPlanes;
    int16_t absLayerPlanes, absTransparencyMask, absLayerMasks, absInvertedLayerMasks, absNonLayerPlanes;
    int16_t inPreDummyPlanes, inPostDummyPlanes, outPreDummyPlanes, outPostDummyPlanes;
    int32_t inColumnBytes;
    int32_t inPlaneBytes;
    int32_t outColumnBytes;
    int32_t outPlaneBytes;
    ImageServicesProcs* imageServicesProcs;
    PropertyProcs* propertyProcs;
};
#pragma pack(pop)

#if !defined(_WIN64)
static_assert(sizeof(void*) == 4, "32-bit layout");
static_assert(__builtin_offsetof(FilterRecord, handleProcs) == 208 &&
                  __builtin_offsetof(FilterRecord, advanceState) == 224 &&
                  __builtin_offsetof(FilterRecord, colorServices) == 256 &&
                  __builtin_offsetof(FilterRecord, propertyProcs) == 320,
              "the published 32-bit offsets");
#endif

constexpr uint32_t Code(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) |
           uint32_t(uint8_t(s[3]));
}

// What the foreign module saw, for the tests (FXGetLog).
struct Log {
    int runs;                  // Start calls
    int parametersCalls;
    int32_t parametersCounter; // the counter kept in the parameter handle, as seen at Start
    int32_t handleSize;        // size of the parameter handle after growing it
    int handleGrowKept;        // the first bytes survived the growth
    int bufferOk;              // allocate, lock, write, free and space all answered as expected
    int32_t bufferSpace;
    intptr_t nuch, mode;       // property answers
    Err propertyResult;
    Err otherSignatureResult;
    Err interpolateResult;
    int16_t foreground[3];     // colour services, special colour 0
    Err colourResult;
    Err displayResult;
    const void* displayBase;   // base address handed to displayPixels
    Err advanceResult;
    int continues;
};

typedef void (*GetLogProc)(Log*);

}  // namespace fx
