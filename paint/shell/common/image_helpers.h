// The paint program's image helpers: images, pixel accessors and rows made without letting
// an exception of the image library out, packed bitmaps read and written, the spectrum and
// palette pictures of the colour bar, and the program's message box.
#pragma once

#include <windows.h>

#include "pictures.h"
#include "qdwa.h"
#include "win/image_ref.h"
#include "win/pixel_access.h"

class CComboBox;

// ---- images and accessors (null on any failure) -------------------------------------

// `palette`: 768 bytes (256 red, 256 green, 256 blue) or null. Pixels start as the image
// library gives them.
WA* NewImageFromBits(int kind, int width, int height, const char* palette);
WA* NewImageWithPalette(int kind, int width, int height, const PALETTEENTRY* palette);
// The image library's copy of an image (pixels, palette, resolution), or null.
WA* NewImageCopy(const WA* source);
// A WAPIX built inside a zero-filled fixed global block of its own size, given back with
// FreePixelAccess; a row of it, null for a failed access (the holders' own functions).
using win::FreePixelAccess;
using win::NewPixelAccess;
using win::SafeGetRow;

// Owning holders: one reference on an image, one accessor.
using WAPtr = win::ImageRef;
using PixelAccessPtr = win::PixelAccess;

// An image whose file gave no resolution (either axis 0) gets the program's default of
// 72 dots per inch on both axes, as a packed bitmap without one does; returns the image.
WA* WithDefaultResolution(WA* image);

// ---- packed bitmaps -----------------------------------------------------------------

// Reads a packed bitmap into a new image (one reference for the caller), or null. Kind
// from the depth: 1 bit -> 1 (a table whose first entry is the lighter one reads with its
// bits inverted), 4 -> 2, 8 -> 8 for a grey ramp table else 4, 24 -> 16; `truecolor`
// expands 1, 4 and 8 bits through the table into kind 16.
WA* ImageFromPackedDIB(const void* header, BOOL truecolor);
// The same for a block of known size: refuses blocks shorter than header, table and rows.
WA* ImageFromPackedDIBSized(const void* block, size_t size, BOOL truecolor);
// Locks the block, reads it (checked against GlobalSize), unlocks it; the block stays the caller's.
WA* ImageFromDIBHandle(HGLOBAL block, BOOL truecolor);
// A packed bitmap of the rectangle (columns left..right, rows top..bottom-1 in the image
// library's bottom-up numbering); 1- and 4-bit rows start at the byte holding the left
// pixel. One GMEM_DDESHARE zero-filled block, unlocked; null for another kind, an empty
// rectangle or no memory.
HGLOBAL ImageToPackedDIB(WA* image, const RECT* rect);
// The same with every row starting exactly at the left pixel (1- and 4-bit rows repacked),
// so that the bitmap is right - left pixels wide.
HGLOBAL ImageToPackedDIBExact(WA* image, const RECT* rect);
// An independent copy of a packed bitmap, or null for a null, unlockable or damaged block.
HGLOBAL CopyPackedDIB(HGLOBAL block);

// ---- colour pictures ----------------------------------------------------------------

// The colour bar's spectrum (PaintSpectrum) and palette grid (PaintPaletteGrid) as images.
WA* CreateSpectrumImage(int width, int height);
WA* CreatePaletteImage(WA* image, int width, int height);

// Copies w x h pixels of a bitmap from (srcX, srcY) to (x, y) of the device context.
void DrawBitmap(HDC dc, int x, int y, int w, int h, HBITMAP bitmap, int srcX = 0, int srcY = 0);

// Width for the drop-down list of an owner-drawn combo box.
int GetComboDropWidth(CComboBox* combo, int extraWidth);

// ---- message box --------------------------------------------------------------------

// Shows string `textId` (or 1457 "Unknown ERROR!" when there is none) in a box of the main
// window: kind 0 information, 1 warning, 2 error (caption strings 1454-1456, OK only);
// any other kind: empty caption and the kind as the box style. Returns after it closed.
class CMsgBox {
public:
    CMsgBox(UINT textId, int kind);
};
