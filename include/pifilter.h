// The filter record of the image-filter plug-in interface as plugin fills it, its callback
// suites, the About record and the module entry point. Host (plugin) and modules (.8bf)
// share these declarations. The i686 build is the layout real modules read: every offset
// below is asserted there. The x86_64 build keeps the same fields in the same order with
// pointer-sized members, as 64-bit hosts of this interface do.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN64)
#define PI_CDECL
#else
#define PI_CDECL __cdecl
#endif

typedef int16_t PIErr;       // 16-bit result of the interface
typedef int32_t PIFixed;     // 16.16 fixed point
typedef void* PIBufferID;    // a buffer of the buffer suite

// A host handle: the host's 8-byte block {data pointer, tag "OTOF"}; a module may
// dereference the handle directly to reach the data.
struct PIHandleBlock {
    void* data;
    uint32_t tag;
};
typedef PIHandleBlock* PIHandle;

constexpr uint32_t PIFourCC(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) |
           (uint32_t(uint8_t(s[2])) << 8) | uint32_t(uint8_t(s[3]));
}

// The host handle's tag: the bytes "OTOF" in memory.
constexpr uint32_t PI_HANDLE_TAG = 0x464F544Fu;
// This host's signature.
constexpr uint32_t PI_HOST_SIG = PIFourCC("TORV");
constexpr uint32_t PI_SIG_8BIM = PIFourCC("8BIM");

enum : int16_t {
    PI_NOERR = 0,
    PI_ERR_PARAM = -50,
    PI_ERR_MEMORY = -108,
    PI_ERR_NILHANDLE = -111,
    PI_ERR_USERCANCEL = -128,
    PI_ERR_SELECTOR = -30100,
};

enum : int16_t {
    PI_SEL_ABOUT = 0,
    PI_SEL_PARAMETERS = 1,
    PI_SEL_PREPARE = 2,
    PI_SEL_START = 3,
    PI_SEL_CONTINUE = 4,
    PI_SEL_FINISH = 5,
};

// Supported-mode flags (first byte of a plug-in's mode word).
enum : uint16_t {
    PI_MODEFLAG_RGB = 0x10,
    PI_MODEFLAG_INDEXED = 0x20,
    PI_MODEFLAG_GREY = 0x40,
    PI_MODEFLAG_BITMAP = 0x80,
};

// Image modes written into the record.
enum : int16_t {
    PI_MODE_GREY = 1,
    PI_MODE_INDEXED = 2,
    PI_MODE_RGB = 3,
};

// Only the filter record is packed at 4 bytes; the suites, the colour-services record and
// the pixel map keep natural alignment, so on x86_64 their pointers sit at 8-byte offsets
// as 64-bit modules expect them.

struct PIRect {
    int16_t top, left, bottom, right;
};
struct PIPoint {
    int16_t v, h;
};
struct PIRGBColor {
    uint16_t red, green, blue;
};
// Rectangle of the display procedure (32-bit coordinates).
struct PIRect32 {
    int32_t top, left, bottom, right;
};

// A mask laid over a pixel map (version 1 maps): one byte per pixel.
struct PIPixelMask {
    PIPixelMask* next;
    void* maskData;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t maskDescription;   // 0: a simple mask
};

// The pixel map a module hands to the display procedure. Version 0 ends at baseAddr;
// version 1 adds the colour matrix, the masks and their phase.
struct PIModulePixelMap {
    int32_t version;
    PIRect32 bounds;
    int32_t imageMode;
    int32_t rowBytes;
    int32_t colBytes;
    int32_t planeBytes;
    void* baseAddr;
    void* mat;
    PIPixelMask* masks;
    int32_t maskPhaseRow;
    int32_t maskPhaseCol;
};

// The host's platform record: the owner window.
struct PIPlatformData {
    intptr_t hwnd;
};

typedef uint8_t(PI_CDECL* PIAbortProc)(void);
typedef void(PI_CDECL* PIProgressProc)(int32_t done, int32_t total);
typedef void(PI_CDECL* PIHostProc)(int16_t selector, intptr_t* data);
typedef PIErr(PI_CDECL* PIDisplayPixelsProc)(const PIModulePixelMap* source, const PIRect32* srcRect,
                                             int32_t dstRow, int32_t dstCol, void* platformContext);
typedef PIErr(PI_CDECL* PIAdvanceStateProc)(void);
typedef PIErr(PI_CDECL* PIGetPropertyProc)(uint32_t signature, uint32_t key, int32_t index,
                                           intptr_t* simpleProperty, PIHandle* complexProperty);
typedef PIErr(PI_CDECL* PISetPropertyProc)(uint32_t signature, uint32_t key, int32_t index,
                                           intptr_t simpleProperty, PIHandle complexProperty);

// Information record of the colour services procedure.
struct PIColorServicesInfo {
    int32_t infoSize;
    int16_t selector;              // 4
    int16_t sourceSpace;           // 6
    int16_t resultSpace;           // 8
    uint8_t resultGamutInfoValid;  // 10
    uint8_t resultInGamut;         // 11
    void* reservedSourceSpaceInfo;
    void* reservedResultSpaceInfo;
    int16_t colorComponents[4];    // 20 on i686
    void* reserved;
    union {
        void* pickerPrompt;
        void* globalSamplePoint;
        int32_t specialColorID;    // 32 on i686
    } selectorParameter;
};
typedef PIErr(PI_CDECL* PIColorServicesProc)(PIColorServicesInfo* info);

enum : int16_t {
    PI_COLOR_CHOOSE = 0,
    PI_COLOR_CONVERT = 1,
    PI_COLOR_SAMPLEPOINT = 2,
    PI_COLOR_GETSPECIAL = 3,
};
enum : int16_t { PI_SPACE_RGB = 0, PI_SPACE_GREY = 4 };

struct PIBufferProcs {
    int16_t bufferProcsVersion;
    int16_t numBufferProcs;
    PIErr(PI_CDECL* allocateProc)(int32_t size, PIBufferID* bufferID);
    void*(PI_CDECL* lockProc)(PIBufferID bufferID, uint8_t moveHigh);
    void(PI_CDECL* unlockProc)(PIBufferID bufferID);
    void(PI_CDECL* freeProc)(PIBufferID bufferID);
    int32_t(PI_CDECL* spaceProc)(void);
};

struct PIHandleProcs {
    int16_t handleProcsVersion;
    int16_t numHandleProcs;
    PIHandle(PI_CDECL* newProc)(int32_t size);
    void(PI_CDECL* disposeProc)(PIHandle h);
    int32_t(PI_CDECL* getSizeProc)(PIHandle h);
    PIErr(PI_CDECL* setSizeProc)(PIHandle h, int32_t newSize);
    void*(PI_CDECL* lockProc)(PIHandle h, uint8_t moveHigh);
    void(PI_CDECL* unlockProc)(PIHandle h);
    void(PI_CDECL* recoverSpaceProc)(int32_t size);
};

typedef PIErr(PI_CDECL* PIInterpolateProc)(void* source, void* destination, void* area, PIFixed* coords,
                                           int16_t method);
struct PIImageServicesProcs {
    int16_t imageServicesProcsVersion;
    int16_t numImageServicesProcs;
    PIInterpolateProc interpolate1DProc;
    PIInterpolateProc interpolate2DProc;
};

struct PIPropertyProcs {
    int16_t propertyProcsVersion;
    int16_t numPropertyProcs;
    PIGetPropertyProc getPropertyProc;
    PISetPropertyProc setPropertyProc;
};

// Fields named reservedNNN are ones this host leaves at 0; NNN is their i686 offset.
#pragma pack(push, 4)
struct FilterRecord {
    int32_t serialNumber;               // 0
    PIAbortProc abortProc;              // 4
    PIProgressProc progressProc;        // 8
    PIHandle parameters;                // 12
    PIPoint imageSize;                  // 16
    int16_t planes;                     // 20
    PIRect filterRect;                  // 22
    PIRGBColor background;              // 30
    PIRGBColor foreground;              // 36
    int32_t maxSpace;                   // 44
    int32_t bufferSpace;                // 48
    PIRect inRect;                      // 52
    int16_t inLoPlane;                  // 60
    int16_t inHiPlane;                  // 62
    PIRect outRect;                     // 64
    int16_t outLoPlane;                 // 72
    int16_t outHiPlane;                 // 74
    void* inData;                       // 76
    int32_t inRowBytes;                 // 80
    void* outData;                      // 84
    int32_t outRowBytes;                // 88
    uint8_t isFloating;                 // 92
    uint8_t haveMask;                   // 93
    uint8_t autoMask;                   // 94
    PIRect maskRect;                    // 96
    void* maskData;                     // 104
    int32_t maskRowBytes;               // 108
    uint8_t backColor[4];               // 112
    uint8_t foreColor[4];               // 116
    uint32_t hostSig;                   // 120
    PIHostProc hostProc;                // 124
    int16_t imageMode;                  // 128
    PIFixed reserved132[2];             // 132
    PIPoint floatCoord;                 // 140
    PIPoint wholeSize;                  // 144
    PIFixed reserved148[10];            // 148
    PIPlatformData* platformData;       // 188
    PIBufferProcs* bufferProcs;         // 192
    void* resourceProcs;                // 196
    void* processEvent;                 // 200
    PIDisplayPixelsProc displayPixels;  // 204
    PIHandleProcs* handleProcs;         // 208
    uint8_t supportsDummyChannels;      // 212
    uint8_t supportsAlternateLayouts;   // 213
    int16_t reserved214;                // 214
    int16_t filterCase;                 // 216
    int16_t reserved218;                // 218
    void* reserved220;                  // 220
    PIAdvanceStateProc advanceState;    // 224
    uint8_t supportsAbsolute;           // 228
    uint8_t reserved229;                // 229
    PIGetPropertyProc getPropertyObsolete;  // 232
    uint8_t reserved236;                // 236
    uint8_t supportsPadding;            // 237
    int16_t inputPadding;               // 238
    int16_t outputPadding;              // 240
    int16_t maskPadding;                // 242
    uint8_t samplingSupport;            // 244
    uint8_t reserved245;                // 245
    PIFixed inputRate;                  // 248
    PIFixed maskRate;                   // 252
    PIColorServicesProc colorServices;  // 256
    int16_t inLayerPlanes;              // 260
    int16_t inTransparencyMask;         // 262
    int16_t reserved264[17];            // 264
    int32_t reserved300[4];             // 300
    PIImageServicesProcs* imageServicesProcs;  // 316
    PIPropertyProcs* propertyProcs;     // 320
    uint8_t reserved324[124];           // 324
};
#pragma pack(pop)

// The record handed to the About selector in place of the filter record.
struct PIAboutRecord {
    PIPlatformData* platformData;
    uint8_t reserved[252];
};

// A module's entry point: entry(selector, record, module's data, result).
typedef void(PI_CDECL* PIEntryProc)(int16_t selector, void* record, intptr_t* data, int16_t* result);

#if !defined(_WIN64)
#define PI_AT(field, off) static_assert(offsetof(FilterRecord, field) == off, #field)
PI_AT(serialNumber, 0); PI_AT(abortProc, 4); PI_AT(progressProc, 8); PI_AT(parameters, 12);
PI_AT(imageSize, 16); PI_AT(planes, 20); PI_AT(filterRect, 22); PI_AT(background, 30);
PI_AT(foreground, 36); PI_AT(maxSpace, 44); PI_AT(bufferSpace, 48); PI_AT(inRect, 52);
PI_AT(inLoPlane, 60); PI_AT(inHiPlane, 62); PI_AT(outRect, 64); PI_AT(outLoPlane, 72);
PI_AT(outHiPlane, 74); PI_AT(inData, 76); PI_AT(inRowBytes, 80); PI_AT(outData, 84);
PI_AT(outRowBytes, 88); PI_AT(isFloating, 92); PI_AT(haveMask, 93); PI_AT(autoMask, 94);
PI_AT(maskRect, 96); PI_AT(maskData, 104); PI_AT(maskRowBytes, 108); PI_AT(backColor, 112);
PI_AT(foreColor, 116); PI_AT(hostSig, 120); PI_AT(hostProc, 124); PI_AT(imageMode, 128);
PI_AT(floatCoord, 140); PI_AT(wholeSize, 144); PI_AT(platformData, 188); PI_AT(bufferProcs, 192);
PI_AT(resourceProcs, 196); PI_AT(processEvent, 200); PI_AT(displayPixels, 204);
PI_AT(handleProcs, 208); PI_AT(supportsDummyChannels, 212); PI_AT(supportsAlternateLayouts, 213);
PI_AT(filterCase, 216); PI_AT(advanceState, 224); PI_AT(supportsAbsolute, 228);
PI_AT(getPropertyObsolete, 232); PI_AT(supportsPadding, 237); PI_AT(samplingSupport, 244);
PI_AT(inputPadding, 238); PI_AT(outputPadding, 240); PI_AT(maskPadding, 242);
PI_AT(inputRate, 248); PI_AT(maskRate, 252); PI_AT(colorServices, 256);
PI_AT(inLayerPlanes, 260); PI_AT(inTransparencyMask, 262);
PI_AT(imageServicesProcs, 316); PI_AT(propertyProcs, 320);
#undef PI_AT
// The suites: version and count, then the procedures in order.
static_assert(sizeof(PIBufferProcs) == 24 && offsetof(PIBufferProcs, allocateProc) == 4 &&
                  offsetof(PIBufferProcs, spaceProc) == 20,
              "buffer suite");
static_assert(sizeof(PIHandleProcs) == 32 && offsetof(PIHandleProcs, newProc) == 4 &&
                  offsetof(PIHandleProcs, recoverSpaceProc) == 28,
              "handle suite");
static_assert(sizeof(PIImageServicesProcs) == 12 && offsetof(PIImageServicesProcs, interpolate2DProc) == 8,
              "image services suite");
static_assert(sizeof(PIPropertyProcs) == 12 && offsetof(PIPropertyProcs, setPropertyProc) == 8, "property suite");
static_assert(sizeof(PIPlatformData) == 4, "platform record: a 32-bit window handle");
static_assert(offsetof(PIAboutRecord, platformData) == 0 && sizeof(PIAboutRecord) == 256, "About record");
static_assert(sizeof(FilterRecord) == 448, "filter record size");
static_assert(sizeof(PIHandleBlock) == 8, "host handle block");
static_assert(offsetof(PIModulePixelMap, baseAddr) == 36 && offsetof(PIModulePixelMap, masks) == 44 &&
                  sizeof(PIModulePixelMap) == 56 && sizeof(PIPixelMask) == 20,
              "pixel map");
static_assert(offsetof(PIColorServicesInfo, selector) == 4 && offsetof(PIColorServicesInfo, resultSpace) == 8 &&
                  offsetof(PIColorServicesInfo, colorComponents) == 20 &&
                  offsetof(PIColorServicesInfo, selectorParameter) == 32,
              "colour services record");
#endif
