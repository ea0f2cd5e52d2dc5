// The blit library (Qdwablt.dll): a draw context paints one WA into a window or memory
// device context through a QDXFORM, imitates 2-, 16- and 256-colour screens and lays
// overlay images over the picture. Views, thumbnails and the insert tool's preview
// paint through it.
#pragma once

#include <windows.h>

#include <memory>

#include "qdwa.h"
#include "qdxform.h"

#ifdef QDWABLT_BUILD
#define QDWABLT_API
#else
#define QDWABLT_API __declspec(dllimport)
#endif

// Display mode: five integers {colour, reserved, colours, method, dither}.
//   colours  up to 2: black and white; up to 16: the 16 standard colours; up to 256: a
//            6 x 6 x 6 colour cube (216 colours); above: true colour
//   dither   1 spreads the error of an imitation with an ordered 4 x 4 pattern
//   colour, reserved and method are kept as given (GetDisplayMode returns them)
enum : int {
    QDDM_COLOR = 0,
    QDDM_RESERVED = 1,
    QDDM_COLORS = 2,
    QDDM_METHOD = 3,
    QDDM_DITHER = 4,
    QDDM_COUNT = 5,
};
// The blocks the view imposes.
constexpr int QDDM_BLACK_WHITE[QDDM_COUNT] = {0, 0, 2, 16, 1};
constexpr int QDDM_16_COLORS[QDDM_COUNT] = {1, 0, 16, 21, 1};
constexpr int QDDM_256_COLORS[QDDM_COUNT] = {1, 0, 216, 21, 0};
constexpr int QDDM_TRUE_COLOR[QDDM_COUNT] = {1, 0, 16777216, 1, 1};

// Flags of QD_DRAWCONTEXT::Paint's fourth and fifth arguments.
//   realize   1: select a palette into the device context on a palette screen
//   overlays  1: lay the overlays over the picture (views); 0: the image alone
//
// Paint takes an update region in device coordinates of `dc` (null: the window's client
// area, or without a window the whole picture) and paints only the part of it that shows
// the image; what lies outside the picture is left as it was. Converted pixels are kept
// between paints: an image area changed behind the context's back shows anew only after
// InvalidateImageRect names it.
class QD_DRAWCONTEXT {
public:
    // Window-to-image mapping in effect (read by views and tools).
    QDXFORM m_xform;

    // Releases the context with its references on the image and the overlays.
    virtual void Destroy() = 0;
    // Takes a new mapping; `flag` is kept for the callers' sake (they pass 1). Nonzero on
    // success, 0 for a mapping with an empty span.
    virtual int SetTransform(const QDXFORM& xform, int flag) = 0;
    virtual int SetDisplayMode(const int mode[QDDM_COUNT]) = 0;
    // The mode in effect; right after creation, the best mode for the screen.
    virtual int GetDisplayMode(int mode[QDDM_COUNT]) = 0;
    // The image rectangle (image coordinates, y from the bottom; null: the whole image)
    // changed and is converted anew at the next paint.
    virtual int InvalidateImageRect(const RECT* imageRect) = 0;
    virtual int Paint(HDC dc, HRGN update, HWND wnd, int realize, int overlays, int reserved) = 0;

    // Overlays: `image` (any kind) shown over the picture through `placement`, whose
    // destination side is image coordinates of the context's image and whose source side
    // is the overlay image's coordinates; `mask` (8-bit grey, null: opaque) gives the
    // coverage 0..255 of each overlay pixel. The context keeps a reference on both.
    // Returns the overlay's id (> 0), 0 on failure.
    virtual int AddOverlay(WA* image, WA* mask, const QDXFORM& placement, int flag) = 0;
    // The overlay's image with one reference for the caller; null for an unknown id.
    virtual WA* GetOverlayImage(int id) = 0;
    virtual int GetOverlayPlacement(int id, QDXFORM* placement) = 0;
    virtual int RemoveOverlay(int id) = 0;

    // Monitor gamma of red, green and blue in hundredths (100 or 0: none), fourth value
    // reserved.
    virtual int SetGamma(const int values[4]) = 0;
    // The system palette changed (another window realised its own): everything is
    // converted anew at the next paint.
    virtual int PaletteChanged(HWND wnd) = 0;

protected:
    QD_DRAWCONTEXT() = default;
    ~QD_DRAWCONTEXT() = default;
};

// A new draw context on `image` (taking a reference), or null. `reserved` must be null.
extern "C" QDWABLT_API QD_DRAWCONTEXT* WACreateDrawContext(WA* image, void* reserved);

// Owning holder of a draw context.
struct QdDrawContextDestroy {
    void operator()(QD_DRAWCONTEXT* dc) const
    {
        if (dc)
            dc->Destroy();
    }
};
using QdDrawContextPtr = std::unique_ptr<QD_DRAWCONTEXT, QdDrawContextDestroy>;
