// Arithmetic of the free zoom tool and of moving a selection outline: which zoom a click,
// a dragged rectangle or a right click asks for, and where a moved selection may lie.
// Plain code, no windows.h.
#pragma once

// The view zooms to num:den (window pixels per image pixel) with the point (anchorX,
// anchorY) of the current zoomed image as the new upper-left corner of the visible part.
// `apply` false: the gesture asks for nothing the view may do (a zoom beyond the limits).
struct ZoomChange {
    bool apply = false;
    int num = 1, den = 1;
    int anchorX = 0, anchorY = 0;
};

// Zooms stay within 32:1 and 1:32.
constexpr int kMaxZoomFactor = 32;
// The ratios in percent that the zoom pane offers and applies.
constexpr int kMinZoomPercent = 5;
constexpr int kMaxZoomPercent = kMaxZoomFactor * 100;
bool ZoomWithinLimits(int num, int den);
// At num:den a W x H image is at least one window pixel wide and high.
bool ZoomShowsImage(int num, int den, int imageW, int imageH);

// A left gesture of the free zoom tool, all in view pixels: pressed at start, released at
// release, the tracker's last corner at current (`moved` false when the pointer never
// moved between press and release); the scroll position, the image's size, the view's
// zoomed image size and its client rectangle's right and bottom.
struct ZoomGesture {
    int startX = 0, startY = 0;
    int releaseX = 0, releaseY = 0;
    int currentX = 0, currentY = 0;
    bool moved = false;
    int scrollX = 0, scrollY = 0;
    int imageW = 0, imageH = 0;
    int zoomedW = 0, zoomedH = 0;
    int clientRight = 0, clientBottom = 0;
};
// A drag of at least 10 pixels on both axes fits its rectangle to the view (its larger
// side relative to the zoomed image fills it, its upper-left corner goes to the view's);
// anything shorter, or along one axis only, is a click: the zoom doubles with the clicked
// point staying under the pointer.
ZoomChange ZoomForLeftRelease(const ZoomGesture& g);
// A right click at (x, y): the zoom halves, the image point under the pointer moving to a
// quarter of its distance from the view's upper-left corner.
ZoomChange ZoomForRightClick(int x, int y, int scrollX, int scrollY, int imageW, int zoomedW);
// The ratio typed into the zoom pane as a zoom (v percent); apply false outside
// kMinZoomPercent..kMaxZoomPercent or when it is the ratio shown already.
ZoomChange ZoomForTypedRatio(int percent, int shownPercent, int scrollX, int scrollY);
// 100 over the image pixels per window pixel, truncated.
int ZoomRatioPercent(int num, int den);

// Where a selection of `size` pixels moved to `origin` lies within an extent of `extent`
// pixels starting at `low`: not below `low`, and not beyond the far edge, so that it may
// touch it (at `low` when it is as wide as the extent or wider).
int ClampMovedOrigin(int origin, int size, int low, int extent);
