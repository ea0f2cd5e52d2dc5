// Fragments: copies, extents, point tests, offsets and drawing of every fragment type.
#include "fragment.h"

#include <algorithm>

// Answers what a fragment selects in three matching ways: as an extent, pixel by pixel, and as
// coverage drawn into a raster. Simple types use their own rectangle, points or mask, while a
// combination folds its items in order over an empty selection, recursing into nested ones.
// Drawing yields the reported shape alone, so a caller that wants the selection applies
// ReportedInverted to it. Items are released along with the combination that holds them.
QDFRAGMENT::~QDFRAGMENT()
{
    for (auto& item : items)
        qdfrg::Release(item.second);
}

namespace qdfrg {

namespace {
unsigned g_changes = 0;

// Works on boxes alone, so the result may be larger than the true bounds but still encloses the
// selection, or its complement when co is set. Subtracting s is intersecting with its complement:
// same box, opposite co. Adding two co-bounded sides leaves at most the overlap unselected: boxes
// over columns 0..9 and 5..14 give 5..9.
Extent Combine(const Extent& r, const Extent& s, int op)
{
    if (op == FRGOP_SUBTRACT)
        return Combine(r, Extent{!s.co, s.box}, FRGOP_INTERSECT);
    if (op == FRGOP_INTERSECT) {
        if (!r.co && !s.co)
            return Extent{false, Intersect(r.box, s.box)};
        if (!r.co)
            return r;
        if (!s.co)
            return s;
        return Extent{true, Union(r.box, s.box)};
    }
    // add
    if (!r.co && !s.co)
        return Extent{false, Union(r.box, s.box)};
    if (!r.co)
        return s;
    if (!s.co)
        return r;
    return Extent{true, Intersect(r.box, s.box)};
}

// The combination's items applied to an empty selection.
Extent ItemsExtent(const QDFRAGMENT* f)
{
    Extent r;
    for (const auto& item : f->items)
        r = Combine(r, SelectionExtent(item.second), item.first);
    return r;
}

bool InShape(const QDFRAGMENT* f, int x, int y)
{
    switch (f->type) {
    case FRG_RECT:
        // Right and bottom edges are exclusive; the sums are widened because they can pass the int
        // range.
        return x >= f->box.x && y >= f->box.y && (long long)x < (long long)f->box.x + f->box.w &&
               (long long)y < (long long)f->box.y + f->box.h;
    case FRG_ELLIPSE:
        return PointInEllipse(f->box, x, y);
    case FRG_POLYGON:
        return PointInPolygon(reinterpret_cast<const Pt*>(f->points.data()), int(f->points.size()), x, y);
    case FRG_MASK: {
        long long dx = (long long)x - f->box.x, dy = (long long)y - f->box.y;
        if (!f->mask || dx < 0 || dy < 0 || dx >= f->box.w || dy >= f->box.h)
            return false;
        const BYTE* row = f->mask->RowBits(int(dy));
        return row && row[dx] >= 128;
    }
    default:
        return false;
    }
}

// The combination's items applied to an empty selection, at one pixel.
bool ItemsSelect(const QDFRAGMENT* f, int x, int y)
{
    bool r = false;
    for (const auto& item : f->items) {
        // Selects has already applied the item's own inversion. Order matters: subtracting B
        // before adding A leaves all of A selected.
        bool s = Selects(item.second, x, y);
        if (item.first == FRGOP_ADD)
            r = r || s;
        else if (item.first == FRGOP_SUBTRACT)
            r = r && !s;
        else
            r = r && s;
    }
    return r;
}

Op OpOf(int op)
{
    return op == FRGOP_ADD ? Op::Add : op == FRGOP_SUBTRACT ? Op::Subtract : Op::Intersect;
}
}  // namespace

unsigned ChangeCount() { return g_changes; }
// Offset does not count itself, so code that moves a fragment has to call this for outlines to be
// recalculated.
void NoteChange() { ++g_changes; }

QDFRAGMENT* Copy(const QDFRAGMENT* f)
{
    QDFRAGMENT* c = new QDFRAGMENT;
    try {
        c->type = f->type;
        c->inverted = f->inverted;
        c->box = f->box;
        c->points = f->points;
        if (f->mask)
            c->mask.reset(new WA(*f->mask));
        // With the room reserved, emplace_back needs no allocation that could fail and lose the
        // copy just made.
        c->items.reserve(f->items.size());
        for (const auto& item : f->items)
            c->items.emplace_back(item.first, Copy(item.second));
    } catch (...) {
        delete c;
        throw;
    }
    return c;
}

void Release(QDFRAGMENT* f)
{
    if (f && --f->refs <= 0)
        delete f;
}

Extent SelectionExtent(const QDFRAGMENT* f)
{
    if (f->type == FRG_COMPLEX) {
        Extent r = ItemsExtent(f);
        return f->inverted ? Extent{!r.co, r.box} : r;
    }
    return Extent{f->inverted, ShapeBox(f)};
}

Box ShapeBox(const QDFRAGMENT* f)
{
    switch (f->type) {
    case FRG_RECT:
    case FRG_ELLIPSE:
    case FRG_MASK:
        return f->box.empty() ? Box{} : f->box;
    case FRG_POLYGON:
        return PolygonBox(reinterpret_cast<const Pt*>(f->points.data()), int(f->points.size()));
    case FRG_COMPLEX:
        return ItemsExtent(f).box;
    default:
        return Box{};
    }
}

// A co-bounded combination is reported as its bounded complement, which flips the flag once more:
// co-bounded and not inverted reports true, co-bounded and inverted reports false.
bool ReportedInverted(const QDFRAGMENT* f)
{
    if (f->type == FRG_COMPLEX)
        return f->inverted != ItemsExtent(f).co;
    return f->inverted;
}

bool Selects(const QDFRAGMENT* f, int x, int y)
{
    if (f->type == FRG_COMPLEX)
        return f->inverted != ItemsSelect(f, x, y);
    return f->inverted != InShape(f, x, y);
}

// Mask pixels are addressed relative to box, so moving the box moves the mask without touching its
// image.
void Offset(QDFRAGMENT* f, int dx, int dy)
{
    f->box.x += dx;
    f->box.y += dy;
    for (POINT& p : f->points) {
        p.x += dx;
        p.y += dy;
    }
    for (auto& item : f->items)
        Offset(item.second, dx, dy);
}

// An empty box keeps its corner but gets zero size, so a negative width never reaches the size_t
// products.
RowBuffer::RowBuffer(const Box& box) : box_(box.empty() ? Box{box.x, box.y, 0, 0} : box)
{
    bits_.assign(size_t(box_.w) * size_t(box_.h), 0);
    rows_.resize(size_t(box_.h));
    for (int i = 0; i < box_.h; ++i)
        rows_[size_t(i)] = bits_.data() + size_t(i) * size_t(box_.w);
}

std::vector<uint8_t*> RowsOf(WA* image)
{
    std::vector<uint8_t*> rows(size_t(image->m_nHeight));
    for (int i = 0; i < image->m_nHeight; ++i)
        rows[size_t(i)] = image->RowBits(i);
    return rows;
}

void DrawShape(const QDFRAGMENT* f, const Raster& r)
{
    if (r.box.empty())
        return;
    switch (f->type) {
    case FRG_RECT:
        DrawRect(r, f->box);
        return;
    case FRG_ELLIPSE:
        DrawEllipse(r, f->box);
        return;
    case FRG_POLYGON:
        DrawPolygon(r, reinterpret_cast<const Pt*>(f->points.data()), int(f->points.size()));
        return;
    case FRG_MASK:
        if (f->mask) {
            std::vector<uint8_t*> rows = RowsOf(f->mask.get());
            Combine(r, Raster{f->box, rows.data()}, false, Op::Add);
        }
        return;
    case FRG_COMPLEX: {
        Extent e = ItemsExtent(f);
        // Only where the shape can be: inside the extent's box (its complement's box for a
        // co-bounded result, whose shape is that complement).
        Box area = Intersect(r.box, e.box);
        if (area.empty())
            return;
        std::vector<uint8_t*> sub(size_t(area.h));
        // These pointers share the caller's bytes: with r at column 10 and area at column 14, each
        // row starts 4 bytes in.
        for (int i = 0; i < area.h; ++i)
            sub[size_t(i)] = r.rows[area.y - r.box.y + i] + (area.x - r.box.x);
        Raster target{area, sub.data()};
        // The items' selection over the area, then the shape from it.
        RowBuffer result(area), item(area);
        bool first = true;
        for (const auto& it : f->items) {
            Raster ir = item.raster();
            // DrawShape keeps the larger value, so coverage left by the previous item would show
            // up in this one.
            if (!first)
                Fill(ir, 0);
            first = false;
            DrawShape(it.second, ir);
            Combine(result.raster(), ir, ReportedInverted(it.second), OpOf(it.first));
        }
        // An inverted Combine also fills whatever its source does not cover; target and result
        // have the same box, so that cannot happen here.
        Combine(target, result.raster(), e.co, Op::Add);
        return;
    }
    default:
        return;
    }
}

}  // namespace qdfrg
