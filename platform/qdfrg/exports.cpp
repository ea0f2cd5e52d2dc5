// The exported functions of the fragment library: handles in, results out, and no
// exception past the boundary (a failure becomes a null or FALSE result).
#include "fragment.h"

#include <algorithm>
#include <climits>
#include <new>

using qdfrg::Box;
using qdfrg::Guard;

static_assert(sizeof(POINT) == sizeof(qdfrg::Pt), "POINT and Pt share their layout");

namespace {

Box BoxOf(const QNRect* r) { return qdfrg::Normalised(r->x, r->y, r->width, r->height); }

// The plain `new` can throw, so callers run this inside Guard. The caller owns the result.
LPFRG NewShape(int type, const Box& box, BOOL inverted)
{
    LPFRG f = new QDFRAGMENT;
    f->type = type;
    f->box = box;
    f->inverted = inverted != FALSE;
    return f;
}

LPFRG NewMask(const Box& box)
{
    if (box.empty())
        return nullptr;
    // The image is made before the fragment and held by `image`, so a failure in either allocation
    // leaves nothing behind.
    win::ImageRef image(new WA(WA_KIND_GRAY, box.w, box.h, static_cast<const BYTE*>(nullptr)));
    LPFRG f = new (std::nothrow) QDFRAGMENT;
    if (!f)
        return nullptr;
    f->type = FRG_MASK;
    f->box = box;
    f->mask = std::move(image);
    return f;
}

bool ValidOp(int op) { return op == FRGOP_ADD || op == FRGOP_SUBTRACT || op == FRGOP_INTERSECT; }

}  // namespace

// A finished result with its own box and map: GetSmoothEdge reads only this, so later changes to
// the mask do not show in it.
struct QDSMOOTHEDGE {
    Box box;
    std::vector<uint8_t> map;   // row i, column j of box
};

extern "C" {

LPFRG CreateRectFrg(const QNRect* rect, BOOL inverted)
{
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG { return rect ? NewShape(FRG_RECT, BoxOf(rect), inverted) : nullptr; });
}

LPFRG CreateEllipticFrg(const QNRect* rect, BOOL inverted)
{
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG { return rect ? NewShape(FRG_ELLIPSE, BoxOf(rect), inverted) : nullptr; });
}

LPFRG CreatePolygonFrg(const POINT* points, int count, int, BOOL inverted)
{
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG {
        // A null `points` is accepted with a count of zero and gives a polygon without points.
        if (count < 0 || (count > 0 && !points))
            return nullptr;
        LPFRG f = NewShape(FRG_POLYGON, Box{}, inverted);
        // `f` is a raw pointer, so it has to be deleted here before the exception goes on to
        // Guard.
        try {
            f->points.assign(points, points + count);
        } catch (...) {
            delete f;
            throw;
        }
        return f;
    });
}

LPFRG CreateEmptyFrg(int whole)
{
    // A nonzero `whole` is stored as the inversion of an empty shape; there is no separate type
    // for it.
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG { return NewShape(FRG_EMPTY, Box{}, whole != 0); });
}

LPFRG CreateComplexFrg(int count, const FRGITEM* items)
{
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG {
        if (count < 0 || (count > 0 && !items))
            return nullptr;
        // Every item is checked before anything is allocated, so a bad one in the middle leaves
        // nothing to undo.
        for (int i = 0; i < count; ++i)
            if (!items[i].pFragment || !ValidOp(items[i].nOperation))
                return nullptr;
        LPFRG f = NewShape(FRG_COMPLEX, Box{}, FALSE);
        try {
            for (int i = 0; i < count; ++i) {
                // The slot is added with a null pointer before the copy is made. In the other
                // order, a copy would leak if growing the list threw.
                f->items.emplace_back(items[i].nOperation, nullptr);
                f->items.back().second = qdfrg::Copy(items[i].pFragment);
            }
        } catch (...) {
            delete f;   // releases the copies made so far (a null one is skipped)
            throw;
        }
        return f;
    });
}

BOOL AddToComplexFrg(LPFRG complex, LPFRG fragment, int operation)
{
    return Guard<BOOL>(FALSE, [&]() -> BOOL {
        if (!complex || !fragment || complex->type != FRG_COMPLEX || !ValidOp(operation))
            return FALSE;
        // A combination added to itself is copied before it grows.
        QDFRAGMENT* copy = qdfrg::Copy(fragment);
        // Until the list has taken it, nothing owns the copy, so a failed insertion must release
        // it.
        try {
            complex->items.emplace_back(operation, copy);
        } catch (...) {
            qdfrg::Release(copy);
            throw;
        }
        // Exports that alter an existing fragment report it through NoteChange; those that only
        // create one do not.
        qdfrg::NoteChange();
        return TRUE;
    });
}

LPFRG CreateFragmentIndirect(LPFRG fragment)
{
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG { return fragment ? qdfrg::Copy(fragment) : nullptr; });
}

// Returns the same object with one more reference, where CreateFragmentIndirect makes a copy.
// Changes made through either pointer show in both, and the extra reference is given back with
// DeleteFragment.
LPFRG ShareFragment(LPFRG fragment)
{
    if (fragment)
        ++fragment->refs;
    return fragment;
}

int GetFragmentType(LPFRG fragment) { return fragment ? fragment->type : -1; }

BOOL IsFrgInverted(LPFRG fragment)
{
    return fragment && qdfrg::ReportedInverted(fragment) ? TRUE : FALSE;
}

BOOL GetFragmentBoundRect(LPFRG fragment, QNRect* rect)
{
    if (!fragment || !rect)
        return FALSE;
    Box b = qdfrg::ShapeBox(fragment);
    *rect = QNRect{b.x, b.y, b.w, b.h};
    return TRUE;
}

BOOL PointInFragment(LPFRG fragment, POINT point)
{
    return fragment && qdfrg::Selects(fragment, point.x, point.y) ? TRUE : FALSE;
}

int GetPolygonFrgSize(LPFRG fragment)
{
    return fragment && fragment->type == FRG_POLYGON ? int(fragment->points.size()) : 0;
}

// The array is the fragment's own storage, so it must not be freed and is valid only while the
// fragment lives. GetPolygonFrgSize gives its length.
const POINT* GetPolygonFrgArray(LPFRG fragment)
{
    return fragment && fragment->type == FRG_POLYGON && !fragment->points.empty() ? fragment->points.data()
                                                                                   : nullptr;
}

int GetComplexFrgItemNum(LPFRG complex)
{
    return complex && complex->type == FRG_COMPLEX ? int(complex->items.size()) : 0;
}

// The item returned still belongs to the combination and gains no reference; a caller that wants
// to keep it must call ShareFragment. `operation` is written only on success.
LPFRG GetComplexFrgItem(LPFRG complex, int index, int* operation)
{
    if (!complex || complex->type != FRG_COMPLEX || index < 0 || index >= int(complex->items.size()))
        return nullptr;
    if (operation)
        *operation = complex->items[size_t(index)].first;
    return complex->items[size_t(index)].second;
}

BOOL SetFrgInversion(LPFRG fragment, BOOL inverted)
{
    if (!fragment)
        return FALSE;
    // The reported inversion becomes the flag asked for.
    bool want = inverted != FALSE;
    // The flag is flipped rather than assigned, because the reported inversion may differ from the
    // stored one. If TRUE is reported while the flag is false, asking for FALSE sets the flag to
    // true.
    if (qdfrg::ReportedInverted(fragment) != want)
        fragment->inverted = !fragment->inverted;
    qdfrg::NoteChange();
    return TRUE;
}

BOOL SetFragmentOriginPoint(LPFRG fragment, POINT origin)
{
    if (!fragment)
        return FALSE;
    Box b = qdfrg::ShapeBox(fragment);
    // The shift is worked out in 64 bits: from -2000000000 to 2000000000 it is 4000000000, which
    // does not fit an int and is refused with the fragment unmoved.
    long long dx = (long long)origin.x - b.x, dy = (long long)origin.y - b.y;
    if (dx < INT_MIN || dx > INT_MAX || dy < INT_MIN || dy > INT_MAX)
        return FALSE;
    qdfrg::Offset(fragment, int(dx), int(dy));
    qdfrg::NoteChange();
    return TRUE;
}

BOOL DeleteFragment(LPFRG fragment)
{
    if (!fragment)
        return FALSE;
    // Comes first because Release may destroy the fragment.
    qdfrg::NoteChange();
    qdfrg::Release(fragment);
    return TRUE;
}

LPFRG CreateEmptyMask(const QNRect* rect)
{
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG { return rect ? NewMask(BoxOf(rect)) : nullptr; });
}

BOOL PutFragmentToMask(LPFRG mask, LPFRG fragment, int mode)
{
    return Guard<BOOL>(FALSE, [&]() -> BOOL {
        // `mode` must be one of the two constants, and both then follow the same path.
        if (!mask || !fragment || mask->type != FRG_MASK || !mask->mask ||
            (mode != FRGMASK_BRUSH && mode != FRGMASK_SHAPE))
            return FALSE;
        std::vector<uint8_t*> rows = qdfrg::RowsOf(mask->mask.get());
        if (fragment == mask) {
            // Drawing a mask into itself changes nothing.
            return TRUE;
        }
        qdfrg::DrawShape(fragment, qdfrg::Raster{mask->box, rows.data()});
        qdfrg::NoteChange();
        return TRUE;
    });
}

LPFRG CreateMaskIndirect(LPFRG fragment, const QNRect* rect)
{
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG {
        if (!fragment)
            return nullptr;
        // Without a rectangle the mask covers the fragment's own bounds. If those are empty,
        // NewMask returns null and so does this call.
        Box box = rect ? BoxOf(rect) : qdfrg::ShapeBox(fragment);
        LPFRG mask = NewMask(box);
        if (!mask)
            return nullptr;
        try {
            std::vector<uint8_t*> rows = qdfrg::RowsOf(mask->mask.get());
            qdfrg::DrawShape(fragment, qdfrg::Raster{mask->box, rows.data()});
        } catch (...) {
            qdfrg::Release(mask);
            throw;
        }
        // The inversion is carried over as a flag on the mask, taken as reported and not from the
        // raw member.
        mask->inverted = qdfrg::ReportedInverted(fragment);
        return mask;
    });
}

LPFRG CreateMaskUsingWA(WA* image, int x, int y)
{
    return Guard<LPFRG>(nullptr, [&]() -> LPFRG {
        // Coverage is read as one byte per pixel, so only grey images are taken.
        if (!image || image->m_nKind != WA_KIND_GRAY || image->m_nWidth <= 0 || image->m_nHeight <= 0)
            return nullptr;
        LPFRG f = new QDFRAGMENT;
        f->type = FRG_MASK;
        f->box = Box{x, y, image->m_nWidth, image->m_nHeight};
        // The mask refers to the caller's image instead of copying it, so pixels written there
        // later change the mask too.
        f->mask = win::ImageRef::Share(image);
        return f;
    });
}

WA* GetMaskWA(LPFRG mask)
{
    if (!mask || mask->type != FRG_MASK || !mask->mask)
        return nullptr;
    // The caller may write the coverage it gets.
    qdfrg::NoteChange();
    // This reference is the caller's to release; it keeps the image alive even if the mask is
    // deleted first.
    mask->mask->AddRef();
    return mask->mask.get();
}

HSMOOTHEDGE InitSmoothEdge(LPFRG mask, int edgeWidth)
{
    return Guard<HSMOOTHEDGE>(nullptr, [&]() -> HSMOOTHEDGE {
        if (!mask || edgeWidth < 0)
            return nullptr;
        QDSMOOTHEDGE* s = new QDSMOOTHEDGE;
        try {
            // A mask's stored coverage is read directly, while any other shape is first drawn into
            // a temporary buffer the size of its bounds.
            if (mask->type == FRG_MASK && mask->mask) {
                s->box = mask->box;
                std::vector<uint8_t*> rows = qdfrg::RowsOf(mask->mask.get());
                qdfrg::SmoothEdgeMap(rows.data(), s->box.w, s->box.h, edgeWidth, s->map);
            } else {
                s->box = qdfrg::ShapeBox(mask);
                qdfrg::RowBuffer shape(s->box);
                // `r` points into `shape`, which must therefore outlive the SmoothEdgeMap call
                // below.
                qdfrg::Raster r = shape.raster();
                qdfrg::DrawShape(mask, r);
                qdfrg::SmoothEdgeMap(r.rows, s->box.w, s->box.h, edgeWidth, s->map);
            }
        } catch (...) {
            delete s;
            throw;
        }
        return s;
    });
}

BOOL GetSmoothEdge(BYTE* row, int y, int x, int width, int, HSMOOTHEDGE state)
{
    if (!row || !state || width < 0)
        return FALSE;
    const Box& b = state->box;
    // Pixels outside the box keep this 255, so a row wholly above or below it still succeeds.
    std::fill(row, row + width, BYTE(255));
    long long dy = (long long)y - b.y;
    if (dy < 0 || dy >= b.h)
        return TRUE;
    // With a box at x 10, 20 wide, and a row from x 5, 10 wide, `lo` is 10 and `hi` is 15. Five
    // map bytes go to row[5] to row[9], and row[0] to row[4] stay 255.
    long long lo = std::max<long long>(x, b.x), hi = std::min<long long>((long long)x + width, (long long)b.x + b.w);
    if (lo < hi)
        std::copy(state->map.begin() + (size_t(dy) * size_t(b.w) + size_t(lo - b.x)),
                  state->map.begin() + (size_t(dy) * size_t(b.w) + size_t(hi - b.x)), row + (lo - x));
    return TRUE;
}

void EndSmoothEdge(HSMOOTHEDGE state) { delete state; }

BOOL RectToQNRect(QNRect* out, const RECT* rect)
{
    if (!out || !rect)
        return FALSE;
    // The subtraction is done in 64 bits because the distance between two valid edges can exceed
    // an int. Swapped edges arrive at Normalised as a negative size.
    Box b = qdfrg::Normalised(rect->left, rect->top, (long long)rect->right - rect->left,
                              (long long)rect->bottom - rect->top);
    *out = QNRect{b.x, b.y, b.w, b.h};
    return TRUE;
}

BOOL QNRectToRect(RECT* out, const QNRect* rect)
{
    if (!out || !rect)
        return FALSE;
    // The far edges are summed in 64 bits and capped: x 2147483000 with width 1000 would give
    // 2147484000, so `right` becomes 2147483647.
    Box b = qdfrg::Normalised(rect->x, rect->y, rect->width, rect->height);
    *out = RECT{b.x, b.y, LONG(std::min<long long>(INT_MAX, (long long)b.x + b.w)),
                LONG(std::min<long long>(INT_MAX, (long long)b.y + b.h))};
    return TRUE;
}

}  // extern "C"
