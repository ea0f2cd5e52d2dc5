// The TWAIN protocol as the suite speaks it: the records, triplet codes, return and
// condition codes shared by lumbro, the source manager and the test data source.
// Records use two-byte packing, as every party of the protocol lays them out; handles
// and window handles are plain pointers so that this header needs no windows.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// The entry procedures of the source manager and of a data source take one untyped data pointer,
// and the triplet of data group, data argument type and message tells the callee which record it
// leads to. Every call answers with a TWRC_ code, while the condition code behind a failure
// travels separately in a TW_STATUS record. The parties are separately built modules reading the
// same bytes, so the static assertions fix sizes and offsets at compile time. The inline functions
// at the end prepare the identity by which an application or source introduces itself.
typedef uint8_t TW_UINT8;
typedef uint16_t TW_UINT16;
typedef uint32_t TW_UINT32;
typedef int16_t TW_INT16;
typedef int32_t TW_INT32;
// Sixteen bits wide, unlike the 32-bit BOOL of Windows, so the two are not interchangeable in a
// record or behind a pointer.
typedef uint16_t TW_BOOL;
typedef void* TW_HANDLE;
typedef void* TW_MEMREF;
// TwCopyText takes this array by reference and derives its limit from its size: 33 characters and
// the terminator.
typedef char TW_STR32[34];

#pragma pack(push, 2)

// The value is Whole + Frac / 65536. The fraction always counts upwards, even for negative values:
// 300.5 is Whole 300, Frac 32768, and -1.5 is Whole -2, Frac 32768.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

// The source manager assigns Id to tell the parties apart in later calls, which is why
// TwFillIdentity keeps it when it rewrites the rest.
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

// The record is 6 bytes with 4-byte pointers; a wider pointer moves TWMessage, so its layout is
// asserted for 32-bit x86 only.
struct TW_EVENT {
    TW_MEMREF pEvent;       // the window message (MSG*)
    TW_UINT16 TWMessage;    // out: MSG_XFERREADY, MSG_CLOSEDSREQ or MSG_NULL
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    // All eight slots are present whatever SamplesPerPixel says. They take 16 bytes from offset
    // 18, which puts BitsPerPixel at 34.
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};

// TheMem can be read only together with Flags, which say whether it is a pointer or a handle and
// which party owns the memory.
struct TW_MEMORY {
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};

// Describes one block of a buffered transfer: its size, its place in the image and the bytes
// delivered. Under two-byte packing BytesPerRow follows Compression directly at offset 2; default
// alignment would move it to 4 and shift everything after it.
struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};

// Four single bytes, so the 256 entries of TW_PALETTE8 take 1024 bytes and, with its two 16-bit
// fields, give 1028.
struct TW_ELEMENT8 {
    TW_UINT8 Index;
    TW_UINT8 Channel1;
    TW_UINT8 Channel2;
    TW_UINT8 Channel3;
};

struct TW_PALETTE8 {
    TW_UINT16 NumColors;
    TW_UINT16 PaletteType;
    TW_ELEMENT8 Colors[256];
};

struct TW_PENDINGXFERS {
    // A source that cannot tell how many images are left reports -1, which reads as 65535 in this
    // unsigned field.
    TW_UINT16 Count;
    TW_UINT32 Reserved;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    TW_UINT16 Reserved;
};

#pragma pack(pop)

static_assert(sizeof(TW_IDENTITY) == 156, "TW_IDENTITY is 156 bytes");
// The sum is two resolutions of 4, two dimensions of 4, a 2-byte sample count, 16 bytes of sample
// depths and four 2-byte fields: 8 + 8 + 2 + 16 + 8 = 42.
static_assert(sizeof(TW_IMAGEINFO) == 42, "TW_IMAGEINFO is 42 bytes");
static_assert(sizeof(TW_PALETTE8) == 1028, "TW_PALETTE8 is 1028 bytes");
static_assert(sizeof(TW_PENDINGXFERS) == 6, "TW_PENDINGXFERS is 6 bytes");
static_assert(sizeof(TW_SETUPMEMXFER) == 12, "TW_SETUPMEMXFER is 12 bytes");
static_assert(sizeof(TW_STATUS) == 4, "TW_STATUS is 4 bytes");
#if defined(__i386__)
// These records hold pointers, so their sizes depend on the pointer width and are checked for the
// 32-bit build alone.
static_assert(sizeof(TW_USERINTERFACE) == 8, "TW_USERINTERFACE is 8 bytes");
static_assert(sizeof(TW_EVENT) == 6, "TW_EVENT is 6 bytes");
static_assert(sizeof(TW_MEMORY) == 12, "TW_MEMORY is 12 bytes");
static_assert(sizeof(TW_IMAGEMEMXFER) == 38, "TW_IMAGEMEMXFER is 38 bytes");
static_assert(offsetof(TW_USERINTERFACE, ModalUI) == 2 && offsetof(TW_USERINTERFACE, hParent) == 4, "TW_USERINTERFACE");
static_assert(offsetof(TW_EVENT, TWMessage) == 4, "TW_EVENT");
static_assert(offsetof(TW_MEMORY, Length) == 4 && offsetof(TW_MEMORY, TheMem) == 8, "TW_MEMORY");
static_assert(offsetof(TW_IMAGEMEMXFER, BytesPerRow) == 2 && offsetof(TW_IMAGEMEMXFER, Columns) == 6 &&
                  offsetof(TW_IMAGEMEMXFER, Rows) == 10 && offsetof(TW_IMAGEMEMXFER, XOffset) == 14 &&
                  offsetof(TW_IMAGEMEMXFER, YOffset) == 18 && offsetof(TW_IMAGEMEMXFER, BytesWritten) == 22 &&
                  offsetof(TW_IMAGEMEMXFER, Memory) == 26,
              "TW_IMAGEMEMXFER members");
#endif
// Members at the same places on every build: two-byte packing, no pointers before them.
static_assert(offsetof(TW_IDENTITY, Version) == 4 && offsetof(TW_IDENTITY, ProtocolMajor) == 46 &&
                  offsetof(TW_IDENTITY, ProtocolMinor) == 48 && offsetof(TW_IDENTITY, SupportedGroups) == 50 &&
                  offsetof(TW_IDENTITY, Manufacturer) == 54 && offsetof(TW_IDENTITY, ProductFamily) == 88 &&
                  offsetof(TW_IDENTITY, ProductName) == 122,
              "TW_IDENTITY members");
static_assert(offsetof(TW_IMAGEINFO, YResolution) == 4 && offsetof(TW_IMAGEINFO, ImageWidth) == 8 &&
                  offsetof(TW_IMAGEINFO, ImageLength) == 12 && offsetof(TW_IMAGEINFO, SamplesPerPixel) == 16 &&
                  offsetof(TW_IMAGEINFO, BitsPerSample) == 18 && offsetof(TW_IMAGEINFO, BitsPerPixel) == 34 &&
                  offsetof(TW_IMAGEINFO, Planar) == 36 && offsetof(TW_IMAGEINFO, PixelType) == 38 &&
                  offsetof(TW_IMAGEINFO, Compression) == 40,
              "TW_IMAGEINFO members");
static_assert(offsetof(TW_SETUPMEMXFER, MaxBufSize) == 4 && offsetof(TW_SETUPMEMXFER, Preferred) == 8,
              "TW_SETUPMEMXFER members");
static_assert(offsetof(TW_PENDINGXFERS, Reserved) == 2, "TW_PENDINGXFERS members");
static_assert(offsetof(TW_PALETTE8, PaletteType) == 2 && offsetof(TW_PALETTE8, Colors) == 4, "TW_PALETTE8 members");

// Data groups.
enum : TW_UINT32 { DG_CONTROL = 0x1, DG_IMAGE = 0x2 };

// Data argument types.
enum : TW_UINT16 {
    DAT_NULL = 0x0,
    DAT_CAPABILITY = 0x1,
    DAT_EVENT = 0x2,
    DAT_IDENTITY = 0x3,
    DAT_PARENT = 0x4,
    DAT_PENDINGXFERS = 0x5,
    DAT_SETUPMEMXFER = 0x6,
    DAT_SETUPFILEXFER = 0x7,
    DAT_STATUS = 0x8,
    DAT_USERINTERFACE = 0x9,
    // Types from 0x101 upwards belong to DG_IMAGE, the lower ones to DG_CONTROL; a call has to
    // pair the type with its group.
    DAT_IMAGEINFO = 0x101,
    DAT_IMAGELAYOUT = 0x102,
    DAT_IMAGEMEMXFER = 0x103,
    DAT_IMAGENATIVEXFER = 0x104,
    DAT_IMAGEFILEXFER = 0x105,
    DAT_PALETTE8 = 0x10A,
};

// Messages.
enum : TW_UINT16 {
    MSG_NULL = 0x0,
    MSG_GET = 0x1,
    MSG_GETCURRENT = 0x2,
    MSG_GETDEFAULT = 0x3,
    MSG_GETFIRST = 0x4,
    MSG_GETNEXT = 0x5,
    MSG_SET = 0x6,
    MSG_RESET = 0x7,
    // The 0x1xx messages are notices from a source to the application, not requests; a source's
    // answer to MSG_PROCESSEVENT carries them in TW_EVENT::TWMessage.
    MSG_XFERREADY = 0x101,
    MSG_CLOSEDSREQ = 0x102,
    MSG_CLOSEDSOK = 0x103,
    MSG_OPENDSM = 0x301,
    MSG_CLOSEDSM = 0x302,
    MSG_OPENDS = 0x401,
    MSG_CLOSEDS = 0x402,
    MSG_USERSELECT = 0x403,
    MSG_DISABLEDS = 0x501,
    MSG_ENABLEDS = 0x502,
    MSG_PROCESSEVENT = 0x601,
    MSG_ENDXFER = 0x701,
};

// Return codes.
enum : TW_UINT16 {
    TWRC_SUCCESS = 0,
    // The reason is not in this value: the caller fetches it as a TW_STATUS with DAT_STATUS and
    // MSG_GET.
    TWRC_FAILURE = 1,
    TWRC_CHECKSTATUS = 2,
    TWRC_CANCEL = 3,
    // Answers to MSG_PROCESSEVENT. After TWRC_DSEVENT the source has consumed the window message
    // and the application must not dispatch it again; after TWRC_NOTDSEVENT the application
    // handles it as usual.
    TWRC_DSEVENT = 4,
    TWRC_NOTDSEVENT = 5,
    // In a buffered transfer this marks the last block, which still carries data; TWRC_SUCCESS
    // means that more blocks follow.
    TWRC_XFERDONE = 6,
    TWRC_ENDOFLIST = 7,
};

// Condition codes.
enum : TW_UINT16 {
    TWCC_SUCCESS = 0,
    TWCC_BUMMER = 1,
    TWCC_LOWMEMORY = 2,
    TWCC_NODS = 3,
    TWCC_MAXCONNECTIONS = 4,
    TWCC_OPERATIONERROR = 5,
    TWCC_BADCAP = 6,
    // The numbering jumps from 6 to 9, so the values have to stay explicit.
    TWCC_BADPROTOCOL = 9,
    TWCC_BADVALUE = 10,
    TWCC_SEQERROR = 11,
    TWCC_BADDEST = 12,
};

// Pixel types, palette types, memory flags.
enum : TW_INT16 {
    // The underlying type is signed 16-bit to match TW_IMAGEINFO::PixelType.
    TWPT_BW = 0,
    TWPT_GRAY = 1,
    TWPT_RGB = 2,
    TWPT_PALETTE = 3,
    TWPT_CMY = 4,
    TWPT_CMYK = 5,
    TWPT_YUV = 6,
};
enum : TW_UINT16 { TWPA_RGB = 0, TWPA_GRAY = 1, TWPA_CMY = 2 };
enum : TW_UINT32 {
    // One owner bit is combined with either TWMF_POINTER or TWMF_HANDLE: application-owned memory
    // passed by pointer is 0x1 | 0x8 = 0x9.
    TWMF_APPOWNS = 0x1,
    TWMF_DSMOWNS = 0x2,
    TWMF_DSOWNS = 0x4,
    TWMF_POINTER = 0x8,
    TWMF_HANDLE = 0x10,
};
enum : TW_UINT16 { TWCP_NONE = 0 };
enum : TW_UINT16 { TWLG_USA = 13, TWCY_USA = 1 };

#if defined(_WIN32)
// On 32-bit Windows the callee removes the arguments from the stack, so an entry defined with
// another convention would leave the caller's stack pointer wrong.
#define TW_CALLINGCONV __stdcall
#else
#define TW_CALLINGCONV
#endif

// The source manager's entry (ordinal 1 of the manager library).
typedef TW_UINT16(TW_CALLINGCONV* DSMENTRYPROC)(TW_IDENTITY* origin, TW_IDENTITY* dest,
                                                TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                                TW_MEMREF data);
// A data source's entry (ordinal 1 of a source module).
typedef TW_UINT16(TW_CALLINGCONV* DSENTRYPROC)(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                               TW_UINT16 msg, TW_MEMREF data);

// Copies a text into a protocol string, cut to fit and always terminated.
inline void TwCopyText(TW_STR32& out, const char* text)
{
    // The scan stops after 33 characters, so a longer text is never read further: of 40 characters
    // the first 33 are copied and the terminator goes to out[33]. Bytes behind the terminator keep
    // their old contents.
    size_t n = strnlen(text, sizeof out - 1);
    memcpy(out, text, n);
    out[n] = '\0';
}

// Fills an identity (its Id is kept): version 1.0, US English, protocol 1.`protocolMinor`,
// the control and image groups, and the given texts (cut to fit).
inline void TwFillIdentity(TW_IDENTITY& id, const char* versionInfo, TW_UINT16 protocolMinor,
                           const char* manufacturer, const char* family, const char* product)
{
    const TW_UINT32 keep = id.Id;
    // Clears the whole record, so no old bytes remain behind the shorter texts copied below. Id
    // must be saved before this, and the texts passed in must not point into id itself, as they
    // would be wiped before being copied.
    id = TW_IDENTITY{};
    id.Id = keep;
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    TwCopyText(id.Version.Info, versionInfo);
    id.ProtocolMajor = 1;
    id.ProtocolMinor = protocolMinor;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE;
    TwCopyText(id.Manufacturer, manufacturer);
    TwCopyText(id.ProductFamily, family);
    TwCopyText(id.ProductName, product);
}
