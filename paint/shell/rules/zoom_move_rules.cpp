// Arithmetic of the free zoom tool and of moving a selection outline.
#include "zoom_move_rules.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Saturates at both ends of the positive int range, so a ratio built from it has neither a zero
// nor a negative part.
int AtLeastOne(long long v) { return v < 1 ? 1 : v > 0x7FFFFFFF ? 0x7FFFFFFF : int(v); }

// The limits are tested on the clamped numbers, the ones the view would use. The anchor is filled
// in even when apply comes out false.
ZoomChange Change(long long num, long long den, int ax, int ay)
{
    ZoomChange c;
    c.num = AtLeastOne(num);
    c.den = AtLeastOne(den);
    c.anchorX = ax;
    c.anchorY = ay;
    c.apply = ZoomWithinLimits(c.num, c.den);
    return c;
}

}  // namespace

bool ZoomWithinLimits(int num, int den)
{
    if (num < 1 || den < 1)
        return false;
    // Cross-multiplied in 64 bits, so the limits are exact: 32:1 passes and 33:1 does not.
    return 1LL * num <= 1LL * kMaxZoomFactor * den && 1LL * den <= 1LL * kMaxZoomFactor * num;
}

bool ZoomShowsImage(int num, int den, int imageW, int imageH)
{
    // The integer division gives 0 for a side smaller than one window pixel: 3 image pixels at 1:4
    // fail.
    return num >= 1 && den >= 1 && 1LL * num * imageW / den >= 1 && 1LL * num * imageH / den >= 1;
}

ZoomChange ZoomForLeftRelease(const ZoomGesture& g)
{
    int dx = std::abs(g.releaseX - g.startX), dy = std::abs(g.releaseY - g.startY);
    if (dx < 10 && dy < 10)
        dx = dy = 0;
    // The anchor is the rectangle's upper-left corner whichever way the drag went, moved from view
    // to zoomed-image coordinates by adding the scroll position.
    int ax = g.scrollX + std::min(g.currentX, g.startX), ay = g.scrollY + std::min(g.currentY, g.startY);
    if (!g.moved)
        ax = g.scrollX + g.startX, ay = g.scrollY + g.startY;
    if (g.imageW < 1 || g.imageH < 1 || g.zoomedW < 1 || g.zoomedH < 1)
        return ZoomChange{};
    if (dx && dy) {
        const long long W = g.imageW, H = g.imageH, zW = g.zoomedW, zH = g.zoomedH;
        // Compares dx / zW with dy / zH without dividing: the side that covers the larger share of
        // the zoomed image decides the ratio.
        if (zH * dx <= zW * dy) {
            // k is the rectangle's height in image pixels. With H 100, zH 200, dy 50 and
            // clientBottom 499, k is 25 and den is 100 * 25 / 500 = 5, so 100:5 shows 25 image
            // pixels across 500 window pixels.
            const long long k = std::max(1LL, H * dy / zH);
            return Change(H, std::max(1LL, H * k / (g.clientBottom + 1LL)), ax, ay);
        }
        const long long k = std::max(1LL, W * dx / zW);
        return Change(W, std::max(1LL, W * k / (g.clientRight + 1LL)), ax, ay);
    }
    // Twice the zoomed width over the image width: exact doubling, even for an image one
    // pixel wide.
    return Change(2LL * g.zoomedW, g.imageW, (ax + g.scrollX) / 2, (ay + g.scrollY) / 2);
}

ZoomChange ZoomForRightClick(int x, int y, int scrollX, int scrollY, int imageW, int zoomedW)
{
    if (imageW < 1 || zoomedW < 1)
        return ZoomChange{};
    // Doubling the denominator halves the zoom. The anchor is the scroll position plus half the
    // click's offset: scroll 100 and x 40 give 120.
    return Change(zoomedW, 2LL * imageW, (scrollX + x + scrollX) / 2, (scrollY + y + scrollY) / 2);
}

ZoomChange ZoomForTypedRatio(int percent, int shownPercent, int scrollX, int scrollY)
{
    if (percent > kMaxZoomPercent || percent < kMinZoomPercent || percent == shownPercent)
        return ZoomChange{};
    // A typed 150 becomes 15000:10000, which is 3:2.
    return Change(percent * 100LL, 10000, scrollX, scrollY);
}

int ZoomRatioPercent(int num, int den)
{
    if (num < 1 || den < 1)
        return 0;
    // 1:3 gives 33; the conversion to int drops the fraction.
    return int(100.0 / (double(den) / double(num)));
}

int ClampMovedOrigin(int origin, int size, int low, int extent)
{
    // A selection as large as the extent or larger makes high equal to low. With low 10, size 30
    // and extent 100, the origin may lie from 10 to 80.
    const int high = low + std::max(0, extent - size);
    return std::min(std::max(origin, low), high);
}
