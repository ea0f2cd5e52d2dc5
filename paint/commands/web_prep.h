// The web export's work without windows: the before/after preview's geometry and row
// sampling, file-size texts, the standard palettes and dither input rows, selection
// marking for transparency, the rows a JPEG is made from, the HTML image map's text and
// the PNG writer over libpng. Plain row memory over the pixel core's view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "pixel/view.h"

namespace web {

// ---- sizes ------------------------------------------------------------------------------

// "1000 Byte", " 2 KByte", " 1.074 KByte", " 3.5 MByte". The JPEG dialog's form writes
// small sizes with a leading blank (" 1000 Byte").
std::string FormatByteSize(long long bytes, bool jpegForm = false);

// ---- preview geometry -------------------------------------------------------------------

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// Where a W × H image shows in a cw × ch pane at `factor` image pixels per screen pixel
// (or scaled whole into the pane in fit mode), and how many image pixels the display
// covers in each direction.
struct Display {
    Rect rect;                 // client coordinates
    int visibleWidth = 0;      // image pixels across the display
    int visibleHeight = 0;
};
Display DisplayFor(bool fit, double factor, int cw, int ch, int W, int H);

// Resizes the visible rectangle (rows from the top) about its centre to the extents given,
// then keeps it inside the W × H image (the whole image where the image is smaller).
void ResizeVisible(Rect& visible, int width, int height, int W, int H);
// Moves the visible rectangle by (dx, dy) and keeps it inside the image.
void PanVisible(Rect& visible, int dx, int dy, int W, int H);
// Centres the visible rectangle on the image.
void CentreVisible(Rect& visible, int W, int H);

// Source column (from the visible left) of each of the display's columns.
void BuildColumnTable(int displayWidth, int visibleWidth, int* columns);

// Fills the display image (same kind as the source, rows bottom-up) from the visible
// rectangle of the source through the column table.
void SampleDisplay(const pixel::ImageView& source, const Rect& visible, const int* columns,
                   const pixel::ImageView& display);

// The image pixel under client point (px, py): column from the left, row counted bottom-up
// as the image library stores it. False outside the image.
bool ImagePointAt(const Display& d, const Rect& visible, double factor, int W, int H, int px, int py, int& x,
                  int& storedRow);

// Whether a display pixel shows the transparent colour: truecolor values are 0x00BBGGRR
// against the colour, indexes against the index (1-bit: 0 against 0, 1 against any other).
bool MatchesTransparent(int kind, uint32_t value, int index, uint32_t colour);

// ---- colour depth choices of the GIF and PNG dialog ------------------------------------

// The depth list's entries (target bits per pixel, first entry first) for a source kind; the
// PNG dialog offers truecolor first for a truecolor source. Returns the number of entries.
int DepthEntries(bool png, int sourceKind, int* targets);
// Which of the palette radios and the dither box a target and source kind leave enabled.
struct DepthControls {
    bool palette = false;
    bool dither = false;
};
DepthControls ControlsFor(int target, int sourceKind);
// What a recomputation does for a target, the source kind and the after image's kind.
enum class Recompute {
    Nothing,      // the after image and the estimate stay
    CopySource,   // the after image becomes a copy of the source
    Dither,       // the source is dithered to the target
    EstimateOnly, // the after image stays, the size is estimated again
};
Recompute RecomputeFor(int target, int sourceKind, int afterKind);

// ---- palettes and dither input ---------------------------------------------------------

// 216 entries r × 36 + g × 6 + b of levels 0, 51 ... 255; the rest black.
void StandardPalette216(pixel::Rgb* palette256);
// Black, red, green, yellow, blue, magenta, cyan, white, then eight black entries.
void StandardPalette16(pixel::Rgb* palette256);
// Black and white.
void BlackWhitePalette(pixel::Rgb* palette256);

// One grey byte per pixel for the two-colour ditherer: (r + g + b + 1) / 3 of each pixel's
// palette entry (8-bit grey and paletted rows, 4-bit rows nibble by nibble).
void GreyDitherRow(int kind, const uint8_t* row, int width, const pixel::Rgb* palette, uint8_t* grey);
// Packs a row of one index byte per pixel into a 1-bit row (a set bit for every non-zero
// index) or a 4-bit row.
void PackIndexRow(int kind, const uint8_t* indexes, int width, uint8_t* row);

// ---- selection transparency ------------------------------------------------------------

struct MarkOptions {
    bool useTransparent = false;
    int transparentIndex = -1;
    uint32_t transparentColour = 0x00FF0000;  // 0x00BBGGRR
};
// The index that marks the selection of a paletted image: the transparent index when a
// transparent colour is in use, else the last entry (1, 15 or 255).
int SelectionMarkIndex(int kind, const MarkOptions& o);
// Makes the selection of `image` transparent: every pixel whose mask byte is non-zero (the
// mask an 8-bit view of the image's size) takes the transparent colour or index. Without a
// transparent colour the selection becomes black (truecolor, and every black pixel
// outside becomes (1, 1, 1)) or the last palette entry (whose pixels outside move to the
// nearest other entry), so that nothing outside turns transparent with it. Returns the
// index declared transparent, -1 for truecolor.
int MarkSelectionTransparent(const pixel::ImageView& image, const pixel::ImageView& mask,
                             const pixel::Rgb* palette, const MarkOptions& o);

// ---- JPEG rows --------------------------------------------------------------------------

// The kind a JPEG is made from: truecolor and 8-bit grey as they are; paletted images as
// grey when every palette entry they can use is a grey, else as truecolor.
int JpegKindFor(int kind, const pixel::Rgb* palette);
// One JPEG row from a stored row: red-green-blue for a truecolor target, grey levels for a
// grey one (kind as JpegKindFor gave it).
void JpegRow(int kind, const uint8_t* row, int width, const pixel::Rgb* palette, int target, uint8_t* out);

// ---- HTML image map ---------------------------------------------------------------------

// The map rectangle (rows from the top) of a selection whose bounds are (x, y, w, h) with
// y counted from the bottom of a W × H image.
Rect MapRectForBounds(int W, int H, int x, int y, int w, int h);
// "<MAP NAME=...>" with one area for the rectangle, or with one area per run of non-zero
// bytes in each row of the mask (8-bit, rows bottom-up, laid out from the rectangle's left
// and bottom), then "</MAP>".
std::string BuildMapText(const std::string& name, const std::string& ref, const Rect& map,
                         const pixel::ImageView* mask);

// ---- PNG ---------------------------------------------------------------------------------

struct PngSink {
    void* user = nullptr;
    // Takes the bytes; false when they could not be written.
    bool (*write)(void* user, const uint8_t* bytes, size_t count) = nullptr;
    // libpng's messages (may be null); an error ends the write after its message.
    void (*error)(void* user, const char* message) = nullptr;
    void (*warning)(void* user, const char* message) = nullptr;
    // Every allocation libpng makes (both null: libpng's own).
    void* (*alloc)(void* user, size_t size) = nullptr;
    void (*free)(void* user, void* block) = nullptr;
};
struct PngOptions {
    bool interlace = false;
    int transparentIndex = -1;       // paletted images: the entry made transparent, -1 none
    bool transparentColour = false;  // truecolor: a tRNS colour
    pixel::Rgb colour{0, 0, 0};
    int level = -1;                  // zlib level, -1 libpng's default
};
// Writes the image as PNG: 1-, 4- and 8-bit kinds (grey too) with a palette of
// 1 << bits entries, truecolor as RGB. False on any failure.
bool WritePng(const pixel::ImageView& image, const pixel::Rgb* palette, const PngOptions& o, const PngSink& sink);

}  // namespace web
