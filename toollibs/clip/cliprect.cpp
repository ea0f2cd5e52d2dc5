// Rectangle arithmetic of the clip tool.
#include "cliprect.h"

namespace brisko {

namespace {

// Cuts a rectangle to the image and converts between the stored y and the pane's Y, which
// ShownNumbers and ApplyTyped turn into each other by the same subtraction.
int Limit(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

ClipRect CutToImage(const ClipRect& r, int width, int height)
{
    long long left = r.x > 0 ? r.x : 0, top = r.y > 0 ? r.y : 0;
    // The sums are 64-bit because x + cx can exceed an int. The uncut x counts: -10 with cx 30
    // ends at 20, leaving a width of 20.
    long long right = (long long)r.x + (r.cx > 0 ? r.cx : 0), bottom = (long long)r.y + (r.cy > 0 ? r.cy : 0);
    if (right > width)
        right = width;
    if (bottom > height)
        bottom = height;
    ClipRect c{int(left), int(top), 0, 0};
    if (right > left && bottom > top) {
        c.cx = int(right - left);
        c.cy = int(bottom - top);
    }
    return c;
}

ClipRect ShownNumbers(const ClipRect& r, int width, int height)
{
    ClipRect s;
    s.x = Limit(r.x, 0, width);
    s.cx = r.cx < width - s.x ? r.cx : width - s.x;
    int y = Limit(r.y, 0, height);
    s.cy = r.cy < height - y ? r.cy : height - y;
    // For height 100, y 10 and cy 30 this gives 60; typing 60 gives back 10.
    s.y = height - s.cy - y;
    return s;
}

ClipRect ApplyTyped(const ClipRect& r, PaneField field, int value, int height)
{
    ClipRect n = r;
    switch (field) {
    case kFieldX: n.x = value; break;
    case kFieldY: n.y = height - r.cy - value; break;
    case kFieldCX:
        if (value >= 0)
            n.cx = value;
        break;
    case kFieldCY:
        if (value >= 0) {
            n.cy = value;
            // Keeps y + cy, so the shown Y stays: cy from 30 to 20 moves y from 10 to 20.
            n.y = r.y + (r.cy - value);
        }
        break;
    }
    return n;
}

}  // namespace brisko
