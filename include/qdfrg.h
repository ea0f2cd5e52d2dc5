// The fragment library (Qdfrg.dll): selection fragments, coverage masks, smoothed mask
// edges and the animated selection outline of a view. Every selection of the paint
// program, its tools and the filters passes through here.
//
// Coordinates are image coordinates: x from the left edge, y from the bottom edge, the
// numbering of the image library's rows. A fragment covers the pixels whose centres lie
// in its shape; an inverted fragment selects everything outside its shape.
#pragma once

#include <windows.h>

#include "qdwa.h"
#include "qdxform.h"

#ifdef QDFRG_BUILD
#define QDFRG_API
#else
#define QDFRG_API __declspec(dllimport)
#endif

// Rectangle of the library: x, y (lower-left corner), width, height.
struct QNRect {
    int x;
    int y;
    int width;
    int height;
};

// A fragment or a mask (a mask is a fragment of type FRG_MASK). Reference counted:
// ShareFragment adds a reference, DeleteFragment drops one.
typedef struct QDFRAGMENT* LPFRG;

// Fragment types (GetFragmentType).
enum : int {
    FRG_COMPLEX = 0,   // a list of {operation, fragment} items
    FRG_RECT = 1,
    FRG_ELLIPSE = 2,   // the ellipse inscribed in a rectangle
    FRG_POLYGON = 3,   // even-odd filled
    FRG_MASK = 6,      // an 8-bit coverage image over a rectangle
    FRG_EMPTY = 7,     // an empty shape: inverted it stands for the whole image
};

// Operations of a combination's items.
enum : int {
    FRGOP_SUBTRACT = 2,
    FRGOP_INTERSECT = 8,
    FRGOP_ADD = 14,
};

// Modes of PutFragmentToMask. Both draw the fragment's shape (255 where the shape covers
// a pixel, 0 elsewhere, a mask fragment's own values where it is one) and leave the
// inversion to the caller, who reads it with IsFrgInverted: the brush tools, the masked
// merge, the adjustments and the document's mask cache all apply it themselves.
enum : int {
    FRGMASK_BRUSH = 12,
    FRGMASK_SHAPE = 14,
};

struct FRGITEM {
    int nOperation;    // FRGOP_*
    LPFRG pFragment;
};

// The animated outline of one view, kept by the view and handed to the outline calls.
struct SelectionOutline {
    QDXFORM xform;     // the view's mapping, shifted by the scroll position
    RECT rcImage;      // (0, 0, image width, image height)
    LPFRG pFragment;   // the selection whose outline is shown; null: none
    int nStyle;        // dash length in pixels: 4 (1 to 64; anything else draws 4)
    int nPhase;        // the step of the march; the view's timer changes it
    int nReserved;     // 0
};

typedef struct QDSMOOTHEDGE* HSMOOTHEDGE;

extern "C" {

// ---- creation -----------------------------------------------------------------------
// Null on failure (no memory, null arguments). A negative width or height is read from
// the other side of x or y; a polygon of fewer than three points has an empty shape.
QDFRG_API LPFRG CreateRectFrg(const QNRect* rect, BOOL inverted);
QDFRG_API LPFRG CreateEllipticFrg(const QNRect* rect, BOOL inverted);
QDFRG_API LPFRG CreatePolygonFrg(const POINT* points, int count, int reserved, BOOL inverted);
// An empty shape; whole = 1 inverts it, so that it selects the whole image.
QDFRG_API LPFRG CreateEmptyFrg(int whole);
// A combination of copies of the items, applied in order to an empty selection.
QDFRG_API LPFRG CreateComplexFrg(int count, const FRGITEM* items);
// Appends a copy of the fragment to a combination; the caller keeps what it passed.
QDFRG_API BOOL AddToComplexFrg(LPFRG complex, LPFRG fragment, int operation);
// An independent deep copy, reference count 1.
QDFRG_API LPFRG CreateFragmentIndirect(LPFRG fragment);
// The same fragment with one more reference.
QDFRG_API LPFRG ShareFragment(LPFRG fragment);

// ---- queries ------------------------------------------------------------------------
QDFRG_API int GetFragmentType(LPFRG fragment);   // -1 for null
// TRUE when the fragment selects what lies outside its shape. A combination whose items
// leave it unbounded (an inverted item added) reports its finite complement as its shape
// and itself as inverted.
QDFRG_API BOOL IsFrgInverted(LPFRG fragment);
// The rectangle of the fragment's shape (inversion not applied); empty for an empty shape.
QDFRG_API BOOL GetFragmentBoundRect(LPFRG fragment, QNRect* rect);
// TRUE when the pixel is selected (inversion applied; a mask selects values >= 128).
QDFRG_API BOOL PointInFragment(LPFRG fragment, POINT point);
QDFRG_API int GetPolygonFrgSize(LPFRG fragment);
// The polygon's points, valid until the fragment changes or is deleted; null for others.
QDFRG_API const POINT* GetPolygonFrgArray(LPFRG fragment);
QDFRG_API int GetComplexFrgItemNum(LPFRG complex);
// The item's fragment (still the combination's) and, when asked, its operation.
QDFRG_API LPFRG GetComplexFrgItem(LPFRG complex, int index, int* operation);

// ---- changes ------------------------------------------------------------------------
QDFRG_API BOOL SetFrgInversion(LPFRG fragment, BOOL inverted);
// Moves the fragment so that its bounding rectangle starts at the point.
QDFRG_API BOOL SetFragmentOriginPoint(LPFRG fragment, POINT origin);
// Drops one reference of a fragment or mask; the last frees it.
QDFRG_API BOOL DeleteFragment(LPFRG fragment);

// ---- masks --------------------------------------------------------------------------
// A mask of coverage 0 over the rectangle; null for an empty or too large one.
QDFRG_API LPFRG CreateEmptyMask(const QNRect* rect);
// Draws the fragment's shape into the mask over what it held (modes above); the part of
// the shape outside the mask's rectangle is cut off.
QDFRG_API BOOL PutFragmentToMask(LPFRG mask, LPFRG fragment, int mode);
// A mask of the rectangle (null: the fragment's bounding rectangle) holding the
// fragment's shape, with the fragment's inversion flag.
QDFRG_API LPFRG CreateMaskIndirect(LPFRG fragment, const QNRect* rect);
// A mask fragment over an 8-bit grey image placed with its row 0 at (x, y); the fragment
// takes a reference of its own on the image.
QDFRG_API LPFRG CreateMaskUsingWA(WA* image, int x, int y);
// The mask's coverage image: row i is image row y + i of the mask's rectangle. The caller
// gets a reference of its own and releases it.
QDFRG_API WA* GetMaskWA(LPFRG mask);

// ---- smoothed edge ------------------------------------------------------------------
// A smoothing state for the fragment's shape (a mask's values >= 128, or any other
// fragment over its bounding rectangle) with a ramp edgeWidth pixels wide (at most 254);
// 0 on failure. A pixel at distance d from the outside (1 next to it) reads
// 255 * (edgeWidth + 1 - d) / (edgeWidth + 1).
QDFRG_API HSMOOTHEDGE InitSmoothEdge(LPFRG mask, int edgeWidth);
// Fills width bytes for image row y from column x: 0 deep inside the shape, rising
// across the edgeWidth pixels inside its border, 255 outside it (and outside the mask's
// rectangle). The state's edge width holds; the argument is there for the callers.
QDFRG_API BOOL GetSmoothEdge(BYTE* row, int y, int x, int width, int edgeWidth, HSMOOTHEDGE state);
QDFRG_API void EndSmoothEdge(HSMOOTHEDGE state);

// ---- rectangles ---------------------------------------------------------------------
// RECT (left, top, right, bottom) to x, y, width, height, normalised.
QDFRG_API BOOL RectToQNRect(QNRect* out, const RECT* rect);
// x, y, width, height to (x, y, x + width, y + height).
QDFRG_API BOOL QNRectToRect(RECT* out, const QNRect* rect);

// ---- animated outline ---------------------------------------------------------------
// Starts the outline of outline->pFragment, or follows a changed mapping or fragment.
QDFRG_API BOOL ChangeFrgBound(SelectionOutline* outline, int reserved1, int reserved2, int reserved3, HWND window);
// Draws the march at outline->nPhase, first taking away the step drawn before.
QDFRG_API BOOL PaintFrgBound(SelectionOutline* outline, HDC dc, HRGN unused, HWND window);
// Takes the drawn outline away: the window shows what it showed before.
QDFRG_API BOOL DeleteFrgBound(SelectionOutline* outline, HDC dc, int reserved, HWND window);
QDFRG_API void FreeFrgBoundPrivateData(SelectionOutline* outline);

}  // extern "C"

#if defined(__i386__)
static_assert(sizeof(QNRect) == 16, "QNRect is four 32-bit integers");
static_assert(sizeof(FRGITEM) == 8, "FRGITEM is an operation and a fragment");
static_assert(sizeof(SelectionOutline) == 64, "SelectionOutline: transform, rectangle, fragment, three ints");
#endif
