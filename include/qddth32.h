// The colour-reduction library (QDDTH32.dll): colour histograms, optimised palettes and
// row dithering to 2, 16, 216 or 256 colours (or any palette of up to 256 entries).
//
// Typical use: CreateColorHistogram, GetHistogramTable, AddRowToHistogram for every row,
// ReduceHistogram and BuildHistogramPalette for an optimised palette; CreateDitherer with
// that (or any) palette and the table's first DWORD, DitherRow for every row,
// DeleteDitherer, FreeHistogramTable, DeleteColorHistogram.
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

// Input modes of CreateDitherer: the bytes of one input pixel.
enum {
    QDDTH_INPUT_GREY = 0,  // one grey byte
    QDDTH_INPUT_BGR = 1,   // blue, green, red
};

// Ditherer flags. For two-colour ditherers, flags >> 3 selects the screen (0..20):
// 0 plain threshold, 1 error diffusion, 2 Bayer, 3 Fatting, 4-6 Vertical 1-3,
// 7-9 Horizontal 1-3, 10 Angle, 11 Basket, 12 Crosses, 13-16 Diagonal 1-4, 17 Flowers,
// 18 Grater, 19 Helix, 20 Squares. For more colours QDDTH_DIFFUSE is the only screen.
enum {
    QDDTH_USEPALETTE = 1,   // with QDDTH_MAPCOLORS: map to the palette given
    QDDTH_USETABLE = 2,     // share colour look-ups through the histogram table given
    QDDTH_MAPCOLORS = 4,
    QDDTH_DIFFUSE = 8,      // error diffusion
};
#define QDDTH_PATTERN_SHIFT 3
#define QDDTH_PATTERN_COUNT 21

// A histogram and its counting table. Only the table's first DWORD is public: it is the
// value CreateDitherer takes to find the table.
typedef struct QDHISTOGRAM QDHISTOGRAM;
typedef struct QDHISTTABLE {
    DWORD dwTableId;
} QDHISTTABLE;
typedef struct QDDITHERER QDDITHERER;

// The caller's work area between ReduceHistogram and BuildHistogramPalette.
typedef struct QDHISTWORK {
    int nColors;
    BYTE rgb[256][4];  // red, green, blue, 0
} QDHISTWORK;

QDHISTOGRAM* WINAPI CreateColorHistogram(void);
// The histogram's counting table (made at the first call); null when there is no memory.
QDHISTTABLE* WINAPI GetHistogramTable(QDHISTOGRAM* histogram);
// Counts `width` blue-green-red pixels.
BOOL WINAPI AddRowToHistogram(const BYTE* row, int width, QDHISTTABLE* table);
// Chooses at most `colors` (1..256) colours for the counted pixels into `work`; returns
// their number (0 for an empty histogram or a failure).
int WINAPI ReduceHistogram(QDHISTTABLE* table, QDHISTWORK* work, int colors);
// Writes the first `colors` colours of `work` into the palette (at most palNumEntries of
// them when that is set), sets palNumEntries to the number written and returns it.
int WINAPI BuildHistogramPalette(QDHISTTABLE* table, LOGPALETTE* palette, QDHISTWORK* work, int colors);
void WINAPI FreeHistogramTable(QDHISTOGRAM* histogram);
void WINAPI DeleteColorHistogram(QDHISTOGRAM* histogram);

// Whether CreateDitherer accepts this input mode, colour count and flags.
BOOL WINAPI IsDitherSupported(int inputMode, int colors, DWORD flags);
// A ditherer for rows of lastColumn + 1 pixels. The palette (version 0x300) gives the
// colours for QDDTH_USEPALETTE | QDDTH_MAPCOLORS; without those flags a ditherer of 16,
// 216 or 256 colours uses the standard palette of that size. A two-colour ditherer writes
// the index of the lighter of the palette's first two entries for light pixels (1 without
// a palette). With QDDTH_USEPALETTE | QDDTH_MAPCOLORS the count may be 1, and two colours
// other than black and white given that way are mapped by colour. Reserved arguments are
// 0. Null when not supported or out of memory.
QDDITHERER* WINAPI CreateDitherer(int inputMode, int colors, DWORD flags, DWORD tableId,
                                  const LOGPALETTE* palette, LPVOID reserved1, LPVOID reserved2,
                                  LPVOID reserved3, int lastColumn, LPVOID reserved4);
// Dithers the next row: writes one palette index byte per pixel.
BOOL WINAPI DitherRow(const BYTE* input, BYTE* output, QDDITHERER* ditherer);
void WINAPI DeleteDitherer(QDDITHERER* ditherer);

#ifdef __cplusplus
}

static_assert(sizeof(QDHISTWORK) == 1028, "the work area callers keep is 1028 bytes");
static_assert(sizeof(QDHISTTABLE) == 4, "only the table's first DWORD is public");
#endif
