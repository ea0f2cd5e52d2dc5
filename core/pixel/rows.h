// The row driver: walks a rectangle of one or two image views row by row and hands each
// row to a row function, which switches on the kind once per row and loops over the run.
#pragma once

#include "view.h"

namespace pixel {

// Columns x .. x + width - 1 of rows y .. y + height - 1, rows counted bottom-up.
struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width <= 0 || height <= 0; }
};

// The part of r inside a width x height image; empty when none is.
inline Rect ClipRect(Rect r, int width, int height)
{
    const long long x0 = r.x < 0 ? 0 : r.x, y0 = r.y < 0 ? 0 : r.y;
    long long x1 = (long long)r.x + r.width, y1 = (long long)r.y + r.height;
    if (x1 > width)
        x1 = width;
    if (y1 > height)
        y1 = height;
    if (x1 <= x0 || y1 <= y0)
        return Rect{};
    return Rect{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}
inline Rect WholeRect(const ImageView& v) { return Rect{0, 0, v.width, v.height}; }

// fn(row, y, x, n) for every row of r inside the view, lowest first: `row` is the start
// of image row y, the run is columns x .. x + n - 1.
template <class RowFn>
void ForEachRow(const ImageView& v, Rect r, RowFn&& fn)
{
    if (!v.bits)
        return;
    r = ClipRect(r, v.width, v.height);
    for (int y = r.y; y < r.y + r.height; ++y)
        fn(v.Row(y), y, r.x, r.width);
}

// fn(rowA, rowB, y, x, n) for every row of r inside both views: the same rows and
// columns of two images (a source and its destination, an image and its copy).
template <class RowFn>
void ForEachRow(const ImageView& a, const ImageView& b, Rect r, RowFn&& fn)
{
    if (!a.bits || !b.bits)
        return;
    r = ClipRect(ClipRect(r, a.width, a.height), b.width, b.height);
    for (int y = r.y; y < r.y + r.height; ++y)
        fn(a.Row(y), b.Row(y), y, r.x, r.width);
}

}  // namespace pixel
