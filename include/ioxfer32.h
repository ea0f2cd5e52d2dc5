// The image-file library (ioxfer32.dll): loads and saves BMP, PNG, JPEG and GIF files as
// images of the image library, with its own open and save dialogs, progress reporting
// and error messages.
#pragma once

#include <windows.h>

#include "qdwa.h"

#ifdef IOXFER32_BUILD
#define IOX_API
#else
#define IOX_API __declspec(dllimport)
#endif

// File formats as recorded in a format block.
enum : int {
    IOX_FORMAT_NONE = 0,
    IOX_FORMAT_BMP = 1,
    IOX_FORMAT_PNG = 2,
    IOX_FORMAT_JPEG = 3,
    IOX_FORMAT_GIF = 4,
};

// Transparency recorded for a PNG or GIF file.
enum : int {
    IOX_TRANS_NONE = 0,
    IOX_TRANS_INDEX = 1,  // a palette index (PNG palette images, GIF)
    IOX_TRANS_RGB = 2,    // a colour (PNG truecolor and grey images)
};

// The 256-byte format block callers keep beside an image. Load fills it with the file's
// format and options; Save writes the format in `format` (or, when that byte is 0, the
// format the path's extension names) and takes the options below when `magic` is
// IOX_FORMAT_MAGIC and `optionsFormat` is the format written. Callers that only empty the
// first byte keep the options of the file for the next save in its own format.
#pragma pack(push, 1)
struct IOXFORMAT {
    char format;            // IOX_FORMAT_*
    char reserved0[3];
    DWORD magic;            // IOX_FORMAT_MAGIC when the fields below are valid
    int optionsFormat;      // the format the options belong to
    int fileKind;           // image kind as stored in the file
    int frames;             // images in the file (GIF frames), 1 otherwise
    int transparency;       // IOX_TRANS_*
    int transIndex;         // transparent palette index
    BYTE transRed, transGreen, transBlue, transGrey;  // transparent colour
    int interlaced;         // PNG Adam7 / GIF interlaced (read and write)
    int pngFilter;          // 0 adaptive, 1 none, 2 sub, 3 up, 4 average, 5 paeth
    int gif89a;             // GIF: 1 writes the GIF89a signature
    int jpegQuality;        // JPEG: 1..100
    int jpegProgressive;    // JPEG: the file was progressive (read only)
    int bmpCompression;     // BMP: 0 plain, 1 RLE8, 2 RLE4, 3 bit fields (read only)
    char reserved[256 - 56];
};
#pragma pack(pop)
static_assert(sizeof(IOXFORMAT) == 256, "the format block is 256 bytes");
constexpr DWORD IOX_FORMAT_MAGIC = 0x42464451;  // "QDFB"

// Progress of a load or save: position -1 opens the display, -2 closes it, otherwise
// `position` of `total`. A zero result cancels: the load returns no image, the save
// leaves the target as it was.
typedef int(CALLBACK* IOXPROGRESSPROC)(int position, int total);

extern "C" {

// Reads an image file. `formatBlock` (256 bytes, may be null) receives the format and
// options; `frames` (may be null) the number of images in the file. `kinds` is the set of
// image kinds the caller accepts (WA_KIND_* summed; 0xffff any): an image of another kind
// is converted to truecolor when that is accepted, else to the nearest accepted kind.
// `keptOptions` is reserved for import options (pass null). With `interactive` nonzero
// the library shows its error messages, owned by `owner`; a cancel shows none.
// Returns a new image (reference count 1) or null.
IOX_API WA* WINAPI LoadImageFile(HWND owner, const char* path, char* formatBlock, int* frames,
                                 int kinds, IOXPROGRESSPROC progress, HGLOBAL* keptOptions,
                                 BOOL interactive);

// Writes `image` to `path` in the format the block names, or (block null or its first
// byte 0) the format of the path's extension. The file is written to a temporary file in
// the same folder, which replaces the target only when the whole write succeeded.
// Export options the library asks (the JPEG quality) come from `*keptOptions` when it
// holds a block; otherwise, with `askOptions`, the library asks them and, when
// `keptOptions` is given, keeps them there in a global memory block the caller frees
// (GlobalUnlock/GlobalFree). GIF and PNG options come from the format block or from
// "CONVERT.INI" beside the program. Errors are shown as message boxes of `owner`.
// The block (when given) receives the format and options written. TRUE on success.
IOX_API BOOL WINAPI SaveImageFile(HWND owner, WA* image, const char* path, char* formatBlock,
                                  IOXPROGRESSPROC progress, HGLOBAL* keptOptions, BOOL askOptions);

// Asks for a file name and format (save dialog starting at `path`, a buffer of MAX_PATH
// characters that receives the chosen path) and writes as SaveImageFile. FALSE when the
// user cancels or the write fails.
IOX_API BOOL WINAPI SaveImageFileAs(HWND owner, WA* image, char* path, char* formatBlock,
                                    IOXPROGRESSPROC progress, HGLOBAL* keptOptions, BOOL askOptions);

// The open dialog for image files: `path` (256 characters) receives the chosen file and
// `formatBlock` (256 bytes, may be null) its format by extension. FALSE when cancelled.
IOX_API BOOL WINAPI ChooseImageFileToOpen(HWND owner, char* path, char* formatBlock);

// The formats the library writes, as pairs of strings "description", "*.EXT", ending with
// an empty string. With a null buffer: the buffer size needed in bytes. Otherwise the
// number of pairs written (0 when `size` is too small).
IOX_API int WINAPI GetExportFormatList(char* buffer, int size);

}  // extern "C"
