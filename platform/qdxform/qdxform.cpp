// The transform library's mappings between window and image coordinates.
#include "qdxform.h"

#include <climits>
#include <cstdint>

namespace {

using i64 = long long;

// Division rounding towards minus infinity; den != 0.
i64 FloorDiv(i64 num, i64 den)
{
    i64 q = num / den;
    if (num % den != 0 && ((num < 0) != (den < 0)))
        --q;
    return q;
}
i64 CeilDiv(i64 num, i64 den) { return -FloorDiv(-num, den); }
// Nearest, halves rounded up.
i64 RoundDiv(i64 num, i64 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    return FloorDiv(2 * num + den, 2 * den);
}

bool FitsInt(i64 v) { return v >= INT_MIN && v <= INT_MAX; }

// One axis seen from the side a value comes from: from -> to on that side corresponds to
// otherFrom -> otherTo on the other.
struct Axis {
    i64 from, span, otherFrom, otherSpan;
};

Axis WindowToImage(const XFFACT& f)
{
    return {f.dstFrom, i64(f.dstTo) - f.dstFrom, f.srcFrom, i64(f.srcTo) - f.srcFrom};
}
Axis ImageToWindow(const XFFACT& f)
{
    return {f.srcFrom, i64(f.srcTo) - f.srcFrom, f.dstFrom, i64(f.dstTo) - f.dstFrom};
}

bool Usable(const Axis& a) { return a.span != 0 && a.otherSpan != 0; }

// The pixel on the other side that holds the centre of pixel v: a pixel mapped to the
// finer side and back is itself at any zoom.
i64 MapPixel(const Axis& a, i64 v)
{
    return a.otherFrom + FloorDiv((2 * (v - a.from) + 1) * a.otherSpan, 2 * a.span);
}
i64 MapPosition(const Axis& a, i64 v)
{
    return a.otherFrom + RoundDiv((v - a.from) * a.otherSpan, a.span);
}

bool MapPoint(const Axis& ax, const Axis& ay, POINT* p, int flag)
{
    if (!p || !Usable(ax) || !Usable(ay))
        return false;
    i64 x, y;
    if (flag == QDXF_POINT) {
        x = MapPixel(ax, p->x);
        y = MapPixel(ay, p->y);
    } else if (flag == QDXF_POSITION) {
        x = MapPosition(ax, p->x);
        y = MapPosition(ay, p->y);
    } else {
        return false;
    }
    if (!FitsInt(x) || !FitsInt(y))
        return false;
    p->x = LONG(x);
    p->y = LONG(y);
    return true;
}

// Maps the edges lo..hi of one axis; outward rounds lo down and hi up after ordering.
void MapEdges(const Axis& a, i64 e1, i64 e2, bool outward, i64* lo, i64* hi)
{
    i64 n1 = (e1 - a.from) * a.otherSpan, n2 = (e2 - a.from) * a.otherSpan;
    i64 den = a.span;
    if (den < 0) {
        n1 = -n1;
        n2 = -n2;
        den = -den;
    }
    if (n1 > n2) {
        i64 t = n1;
        n1 = n2;
        n2 = t;
    }
    if (outward) {
        *lo = a.otherFrom + FloorDiv(n1, den);
        *hi = a.otherFrom + CeilDiv(n2, den);
    } else {
        *lo = a.otherFrom + RoundDiv(n1, den);
        *hi = a.otherFrom + RoundDiv(n2, den);
    }
}

bool MapRect(const Axis& ax, const Axis& ay, RECT* r, int flag, bool outward)
{
    if (!r || flag != QDXF_RECT || !Usable(ax) || !Usable(ay))
        return false;
    i64 l, rt, t, b;
    MapEdges(ax, r->left, r->right, outward, &l, &rt);
    MapEdges(ay, r->top, r->bottom, outward, &t, &b);
    if (!FitsInt(l) || !FitsInt(rt) || !FitsInt(t) || !FitsInt(b))
        return false;
    r->left = LONG(l);
    r->right = LONG(rt);
    r->top = LONG(t);
    r->bottom = LONG(b);
    return true;
}

}  // namespace

XFFACT::XFFACT() : dstFrom(0), dstTo(1), srcFrom(0), srcTo(1) {}

XFFACT::XFFACT(int destFrom, int destTo, int sourceFrom, int sourceTo)
    : dstFrom(destFrom), dstTo(destTo), srcFrom(sourceFrom), srcTo(sourceTo)
{
}

XFFACT& XFFACT::operator=(const XFFACT& other)
{
    dstFrom = other.dstFrom;
    dstTo = other.dstTo;
    srcFrom = other.srcFrom;
    srcTo = other.srcTo;
    return *this;
}

int XFFACT::shift(int offset)
{
    i64 from = i64(dstFrom) + offset, to = i64(dstTo) + offset;
    if (!FitsInt(from) || !FitsInt(to))
        return 0;
    dstFrom = int(from);
    dstTo = int(to);
    return 1;
}

QDXFORM::QDXFORM() {}

QDXFORM::QDXFORM(const XFFACT& xAxis, const XFFACT& yAxis) : x(xAxis), y(yAxis) {}

QDXFORM::QDXFORM(const RECT& windowRect, const RECT& imageRect)
    : x(windowRect.left, windowRect.right, imageRect.left, imageRect.right),
      y(windowRect.top, windowRect.bottom, imageRect.top, imageRect.bottom)
{
}

QDXFORM& QDXFORM::operator=(const QDXFORM& other)
{
    x = other.x;
    y = other.y;
    return *this;
}

int QDXFORM::XForm(POINT* p, int flag) const
{
    return MapPoint(WindowToImage(x), WindowToImage(y), p, flag);
}

int QDXFORM::XForm(RECT* r, int flag) const
{
    return MapRect(WindowToImage(x), WindowToImage(y), r, flag, false);
}

int QDXFORM::RevXForm(POINT* p, int flag) const
{
    return MapPoint(ImageToWindow(x), ImageToWindow(y), p, flag);
}

int QDXFORM::RevXForm(RECT* r, int flag) const
{
    return MapRect(ImageToWindow(x), ImageToWindow(y), r, flag, true);
}
