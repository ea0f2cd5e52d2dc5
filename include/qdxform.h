// The coordinate transform library (QDXFORM.dll): XFFACT maps one axis between window
// and image coordinates, QDXFORM holds one for x and one for y. Every mouse position of
// the paint program and every image rectangle it redraws passes through here.
//
// Image coordinates count x from the left edge and y from the bottom edge, in pixels;
// window coordinates are client coordinates (y downwards), so a view's y mapping runs
// from the image height down to 0.
#pragma once

#include <windows.h>

#ifdef QDXFORM_BUILD
#define QDXFORM_API
#else
#define QDXFORM_API __declspec(dllimport)
#endif

// Flags of QDXFORM::XForm and QDXFORM::RevXForm.
enum : int {
    // A point handled as a position: mapped exactly and rounded to the nearest whole
    // coordinate (the smart selection's vertex list maps outline positions this way).
    QDXF_POSITION = 16,
    // A point handled as a pixel: the pixel's centre is mapped and the result is the pixel
    // that holds it, so a pixel mapped to the finer side and back is the same pixel at
    // any zoom (a zoomed-out window pixel reads the middle image pixel it shows).
    QDXF_POINT = 32,
    // A rectangle: its edges are mapped and the result is normalised (left <= right,
    // top <= bottom numerically). Window to image rounds edges to the nearest image edge;
    // image to window rounds outwards, so the window rectangle covers every window pixel
    // that shows part of the image rectangle.
    QDXF_RECT = 64,
};

// A linear mapping of one axis between the window ("destination") and the image
// ("source"): window dstFrom..dstTo corresponds to image srcFrom..srcTo. Either span may
// run backwards (the view's y axis does).
class QDXFORM_API XFFACT {
public:
    int dstFrom;   // window side
    int dstTo;
    int srcFrom;   // image side
    int srcTo;

    XFFACT();                                                 // identity (0, 1, 0, 1)
    XFFACT(int destFrom, int destTo, int sourceFrom, int sourceTo);
    XFFACT& operator=(const XFFACT& other);

    // Moves the window side by offset (a window origin moved by a scroll position, a
    // display rectangle's left or top). Nonzero when done; 0, with nothing changed, when
    // the result would not fit in 32 bits.
    int shift(int offset);

    // Zoom of the axis as a fraction: image pixels per window pixel is Numerator() /
    // Denominator() (2/1 when the view shows the image at half size, 1/2 at double).
    int Numerator() const { return srcTo - srcFrom; }
    int Denominator() const { return dstTo - dstFrom; }

    // Nonzero when both spans are non-empty, so the mapping can be used both ways.
    int IsValid() const { return dstTo != dstFrom && srcTo != srcFrom; }
};

class QDXFORM_API QDXFORM {
public:
    XFFACT x;
    XFFACT y;

    QDXFORM();                                                // identity on both axes
    QDXFORM(const XFFACT& xAxis, const XFFACT& yAxis);
    // Maps the window rectangle onto the image rectangle, edge to edge: left to left,
    // top to top, right to right, bottom to bottom. A view passes the image rectangle as
    // (0, height, width, 0) so that rows count from the bottom.
    QDXFORM(const RECT& windowRect, const RECT& imageRect);
    QDXFORM& operator=(const QDXFORM& other);

    // Window to image, in place. Points take QDXF_POINT or QDXF_POSITION, rectangles
    // QDXF_RECT. Nonzero when done; 0, with the argument unchanged, for a null argument,
    // a flag the argument does not take, or a mapping with an empty span.
    int XForm(POINT* p, int flag) const;
    int XForm(RECT* r, int flag) const;
    // Image to window, in place; the same flags and results.
    int RevXForm(POINT* p, int flag) const;
    int RevXForm(RECT* r, int flag) const;
};

#if defined(__i386__)
static_assert(sizeof(XFFACT) == 16, "XFFACT is four 32-bit integers");
static_assert(sizeof(QDXFORM) == 32, "QDXFORM is two XFFACT, x then y");
#endif
