// The animated selection outline: the border pixels of the selection as a view shows it,
// drawn as a marching black and white dash. The pixels under the outline are kept, so
// taking it away gives the window back as it was; a pixel that was painted over since it
// was drawn is left to its new content.
#include "fragment.h"

#include <algorithm>
#include <map>

namespace {

using qdfrg::Box;

// Keeps a list of window pixels, the marks, for each outline record, and draws, moves and removes
// them. ChangeFrgBound computes the marks from the fragment, transform and client area, and has to
// succeed before PaintFrgBound can draw. Painting stores the pixel beneath each mark and the
// colour put over it; erasing restores a pixel only if it still has that colour. DeleteFrgBound
// takes the outline off the window but keeps the marks, and FreeFrgBoundPrivateData drops the
// record's data.
struct Mark {
    int x, y;                 // window pixel
    uint32_t saved = 0;       // what the window showed before the outline
    uint32_t drawn = 0;       // what the outline put there
    bool isDrawn = false;
};

// The inputs the marks were computed from, kept so that ChangeFrgBound can tell an unchanged
// outline, a scroll and a real change apart.
struct OutlineState {
    LPFRG fragment = nullptr;
    unsigned changes = 0;
    QDXFORM xform;
    RECT image{}, client{};
    bool valid = false;
    std::vector<Mark> marks;  // ordered by row, then column
};

// Private data of every outline record, by the record's address.
std::map<const SelectionOutline*, OutlineState>& States()
{
    // An entry stays until FreeFrgBoundPrivateData removes it, and references to it remain valid
    // while other outlines are added.
    static std::map<const SelectionOutline*, OutlineState> states;
    return states;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
// Does not compare dstFrom, so a view that was only scrolled still matches; ChangeFrgBound checks
// dstFrom separately.
bool SameSpans(const XFFACT& a, const XFFACT& b)
{
    return a.Denominator() == b.Denominator() && a.srcFrom == b.srcFrom && a.srcTo == b.srcTo;
}

// Uses the DC it is given, or borrows the window's and releases that one alone. With neither,
// get() returns null and PixelPatch stays not ok.
class WindowDC {
public:
    WindowDC(HDC given, HWND window) : dc_(given), window_(window)
    {
        if (!dc_ && window_) {
            dc_ = GetDC(window_);
            owned_ = dc_ != nullptr;
        }
    }
    ~WindowDC()
    {
        if (owned_)
            ReleaseDC(window_, dc_);
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;
    HDC get() const { return dc_; }
private:
    HDC dc_;
    HWND window_;
    bool owned_ = false;
};

// The window pixels of a rectangle read into memory, changed there and written back.
class PixelPatch {
public:
    // Any step that fails leaves ok_ false, and the destructor frees whatever was created up to
    // then.
    PixelPatch(HDC target, const RECT& area) : target_(target), area_(area)
    {
        int w = area.right - area.left, h = area.bottom - area.top;
        if (!target || w <= 0 || h <= 0)
            return;
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;   // top-down, like window rows
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        mem_ = CreateCompatibleDC(target);
        bitmap_ = CreateDIBSection(target, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        if (!mem_ || !bitmap_ || !bits_)
            return;
        old_ = SelectObject(mem_, bitmap_);
        ok_ = BitBlt(mem_, 0, 0, w, h, target, area.left, area.top, SRCCOPY) != FALSE;
    }
    ~PixelPatch()
    {
        // The bitmap has to be out of the DC before it is deleted, as GDI does not delete a
        // selected one.
        if (old_)
            SelectObject(mem_, old_);
        if (bitmap_)
            DeleteObject(bitmap_);
        if (mem_)
            DeleteDC(mem_);
    }
    PixelPatch(const PixelPatch&) = delete;
    PixelPatch& operator=(const PixelPatch&) = delete;

    bool ok() const { return ok_; }
    bool contains(int x, int y) const
    {
        return x >= area_.left && x < area_.right && y >= area_.top && y < area_.bottom;
    }
    uint32_t& at(int x, int y)
    {
        // Has no range check: callers need ok() and a pixel inside the area. Rows of 32-bit pixels
        // have no padding, so with left 10, top 5 and width 20, pixel (12, 6) is index 1 * 20 + 2
        // = 22.
        return bits_[size_t(y - area_.top) * size_t(area_.right - area_.left) + size_t(x - area_.left)];
    }
    void Commit()
    {
        // Without a successful read the bitmap does not hold the window's pixels, so nothing is
        // written back.
        if (ok_) {
            GdiFlush();
            BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, mem_, 0,
                   0, SRCCOPY);
        }
    }

private:
    HDC target_;
    RECT area_;
    HDC mem_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
    bool ok_ = false;
};

RECT BoundsOf(const std::vector<Mark>& marks, bool drawnOnly)
{
    // Starts inside out so the first mark sets all four sides; right and bottom are exclusive.
    // Marks (3, 4) and (7, 4) give {3, 4, 8, 5}. If no mark counts, left stays above right and the
    // result is empty, which PixelPatch refuses.
    RECT r{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const Mark& m : marks) {
        if (drawnOnly && !m.isDrawn)
            continue;
        r.left = std::min<LONG>(r.left, m.x);
        r.top = std::min<LONG>(r.top, m.y);
        r.right = std::max<LONG>(r.right, m.x + 1);
        r.bottom = std::max<LONG>(r.bottom, m.y + 1);
    }
    if (r.left > r.right)
        r = RECT{0, 0, 0, 0};
    return r;
}

// Gives the window back its pixels under the drawn marks.
void Erase(std::vector<Mark>& marks, HDC dc)
{
    RECT area = BoundsOf(marks, true);
    PixelPatch patch(dc, area);
    for (Mark& m : marks) {
        if (!m.isDrawn)
            continue;
        if (patch.ok() && patch.contains(m.x, m.y) && patch.at(m.x, m.y) == m.drawn)
            patch.at(m.x, m.y) = m.saved;
        // Cleared even when the pixel was not restored, so the next paint saves afresh what the
        // window shows.
        m.isDrawn = false;
    }
    patch.Commit();
}

// The window pixels on the border of the selection: selected pixels with an unselected
// neighbour, within the client rectangle.
std::vector<Mark> BorderOf(const SelectionOutline& o, const RECT& client)
{
    std::vector<Mark> marks;
    LPFRG f = o.pFragment;
    const QDXFORM& xf = o.xform;
    if (!f || !xf.x.IsValid() || !xf.y.IsValid())
        return marks;
    // A rectangle given right to left is turned round: left 100 and right 20 become x 20 and width
    // 80.
    Box image = qdfrg::Normalised(o.rcImage.left, o.rcImage.top, (long long)o.rcImage.right - o.rcImage.left,
                                  (long long)o.rcImage.bottom - o.rcImage.top);
    qdfrg::Extent e = qdfrg::SelectionExtent(f);
    // A co-bounded selection reaches everywhere outside its box, so the whole image has to be
    // searched. Nothing outside the image counts as selected, which puts a border along the
    // image's edge.
    Box area = e.co ? image : qdfrg::Intersect(image, e.box);
    if (area.empty())
        return marks;
    RECT win{area.x, area.y, area.x + area.w, area.y + area.h};
    if (!xf.RevXForm(&win, QDXF_RECT))
        return marks;
    // One pixel more on every side, so border pixels at the client's edge see their
    // neighbours.
    RECT ext{std::max(win.left, client.left - 1), std::max(win.top, client.top - 1),
             std::min(win.right, client.right + 1), std::min(win.bottom, client.bottom + 1)};
    int w = ext.right - ext.left, h = ext.bottom - ext.top;
    if (w <= 0 || h <= 0)
        return marks;

    // Image column of every window column, image row of every window row.
    std::vector<int> col(static_cast<size_t>(w)), row(static_cast<size_t>(h));
    int ix0 = INT_MAX, ix1 = INT_MIN, iy0 = INT_MAX, iy1 = INT_MIN;
    // Columns and rows are mapped independently, so w + h transforms are enough instead of one for
    // each pixel. The minimum and maximum are both tracked, so a mirrored mapping works too.
    for (int i = 0; i < w; ++i) {
        POINT p{ext.left + i, ext.top};
        xf.XForm(&p, QDXF_POINT);
        col[size_t(i)] = p.x;
        ix0 = std::min<int>(ix0, p.x);
        ix1 = std::max<int>(ix1, p.x);
    }
    for (int j = 0; j < h; ++j) {
        POINT p{ext.left, ext.top + j};
        xf.XForm(&p, QDXF_POINT);
        row[size_t(j)] = p.y;
        iy0 = std::min<int>(iy0, p.y);
        iy1 = std::max<int>(iy1, p.y);
    }
    // Only the image pixels these window pixels fall on are drawn; window pixels that map outside
    // them read as unselected.
    Box need = qdfrg::Intersect(area, Box{ix0, iy0, ix1 - ix0 + 1, iy1 - iy0 + 1});
    qdfrg::RowBuffer sel(need);
    qdfrg::Raster r = sel.raster();
    qdfrg::DrawShape(f, r);
    // DrawShape leaves the inversion out, so it is applied here to turn the shape into the
    // selection.
    if (qdfrg::ReportedInverted(f))
        qdfrg::InvertRows(r);

    // Selected-ness of the extended window area, one byte per window pixel.
    std::vector<uint8_t> in(size_t(w) * size_t(h), 0);
    for (int j = 0; j < h; ++j) {
        int iy = row[size_t(j)];
        if (iy < need.y || iy >= need.y + need.h)
            continue;
        const uint8_t* src = r.rows[iy - need.y];
        uint8_t* dst = &in[size_t(j) * size_t(w)];
        for (int i = 0; i < w; ++i) {
            int ix = col[size_t(i)];
            // The same cut at 128 that the point test uses for masks.
            dst[i] = ix >= need.x && ix < need.x + need.w && src[ix - need.x] >= 128;
        }
    }
    // Beyond the extended area counts as unselected. That makes no false border at the client's
    // edge, because the extra pixels there are real neighbours and are never marked themselves.
    auto at = [&](int i, int j) { return i >= 0 && j >= 0 && i < w && j < h && in[size_t(j) * size_t(w) + size_t(i)]; };
    // Going row by row and left to right gives the order that the merge in ChangeFrgBound depends
    // on.
    for (int j = 0; j < h; ++j) {
        int y = ext.top + j;
        if (y < client.top || y >= client.bottom)
            continue;
        for (int i = 0; i < w; ++i) {
            int x = ext.left + i;
            if (x < client.left || x >= client.right || !at(i, j))
                continue;
            // Diagonal neighbours do not count: a selected block of 3 by 3 pixels gives 8 marks,
            // all but its centre.
            if (!at(i - 1, j) || !at(i + 1, j) || !at(i, j - 1) || !at(i, j + 1)) {
                Mark m;
                m.x = x;
                m.y = y;
                marks.push_back(m);
            }
        }
    }
    return marks;
}

// The colour depends on x + y, which makes diagonal stripes that move as phase changes; dash must
// be positive. The second remainder handles negative sums: with dash 4, k = -3 gives -3 + 8 = 5,
// which is white.
uint32_t DashColour(int x, int y, int phase, int dash)
{
    long long k = (long long)x + y + phase;
    long long period = 2LL * dash;
    long long pos = ((k % period) + period) % period;
    return pos < dash ? 0x000000u : 0xFFFFFFu;
}

}  // namespace

extern "C" {

BOOL ChangeFrgBound(SelectionOutline* outline, int, int, int, HWND window)
{
    if (!outline)
        return FALSE;
    return qdfrg::Guard<BOOL>(FALSE, [&]() -> BOOL {
        OutlineState& st = States()[outline];
        RECT client{0, 0, 0, 0};
        if (window)
            GetClientRect(window, &client);
        else
            client = RECT{0, 0, 8192, 8192};
        // The count covers changes to every fragment, so an edit to an unrelated one also leads to
        // a recalculation.
        bool sameShape = st.valid && st.fragment == outline->pFragment && st.changes == qdfrg::ChangeCount() &&
                         SameRect(st.image, outline->rcImage);
        if (sameShape && SameRect(st.client, client) && st.xform.x.dstFrom == outline->xform.x.dstFrom &&
            st.xform.y.dstFrom == outline->xform.y.dstFrom && SameSpans(st.xform.x, outline->xform.x) &&
            SameSpans(st.xform.y, outline->xform.y))
            return TRUE;
        std::vector<Mark> old = std::move(st.marks);
        st.marks.clear();
        if (sameShape && SameSpans(st.xform.x, outline->xform.x) && SameSpans(st.xform.y, outline->xform.y)) {
            // A scroll: the window moved its pixels, the drawn outline with them.
            int dx = outline->xform.x.dstFrom - st.xform.x.dstFrom;
            int dy = outline->xform.y.dstFrom - st.xform.y.dstFrom;
            for (Mark& m : old) {
                m.x += dx;
                m.y += dy;
            }
        }
        std::vector<Mark> now = BorderOf(*outline, client);
        // Marks at the same place keep what they know; drawn ones that went away are erased.
        std::vector<Mark> gone;
        auto before = [](const Mark& a, const Mark& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; };
        size_t i = 0;
        // Both lists are sorted by row and column, and a scroll shift keeps that order, so one
        // pass pairs them up.
        for (Mark& m : now) {
            while (i < old.size() && before(old[i], m)) {
                if (old[i].isDrawn)
                    gone.push_back(old[i]);
                ++i;
            }
            // Copying the old mark carries over its saved pixel; otherwise the next paint would
            // save the dash itself as window content.
            if (i < old.size() && old[i].x == m.x && old[i].y == m.y)
                m = old[i++];
        }
        for (; i < old.size(); ++i)
            if (old[i].isDrawn)
                gone.push_back(old[i]);
        if (!gone.empty()) {
            WindowDC dc(nullptr, window);
            Erase(gone, dc.get());
        }
        // New marks are only recorded here; they appear with the next PaintFrgBound.
        st.marks = std::move(now);
        st.fragment = outline->pFragment;
        st.changes = qdfrg::ChangeCount();
        st.xform = outline->xform;
        st.image = outline->rcImage;
        st.client = client;
        st.valid = true;
        return TRUE;
    });
}

BOOL PaintFrgBound(SelectionOutline* outline, HDC dc, HRGN, HWND window)
{
    if (!outline)
        return FALSE;
    return qdfrg::Guard<BOOL>(FALSE, [&]() -> BOOL {
        auto it = States().find(outline);
        if (it == States().end() || !it->second.valid)
            return FALSE;
        OutlineState& st = it->second;
        if (st.marks.empty())
            return TRUE;
        WindowDC target(dc, window);
        // The patch spans every mark, so at() below needs no contains() check.
        PixelPatch patch(target.get(), BoundsOf(st.marks, false));
        if (!patch.ok())
            return FALSE;
        // A style from 1 to 64 is the dash length in pixels; anything else gives 4, which also
        // keeps DashColour from dividing by zero.
        int dash = outline->nStyle >= 1 && outline->nStyle <= 64 ? outline->nStyle : 4;
        for (Mark& m : st.marks) {
            uint32_t& px = patch.at(m.x, m.y);
            // A pixel repainted since the last step shows new content to keep.
            if (!m.isDrawn || px != m.drawn)
                m.saved = px;
            m.drawn = DashColour(m.x, m.y, outline->nPhase, dash);
            m.isDrawn = true;
            px = m.drawn;
        }
        patch.Commit();
        return TRUE;
    });
}

BOOL DeleteFrgBound(SelectionOutline* outline, HDC dc, int, HWND window)
{
    if (!outline)
        return FALSE;
    return qdfrg::Guard<BOOL>(FALSE, [&]() -> BOOL {
        auto it = States().find(outline);
        if (it == States().end())
            return TRUE;
        WindowDC target(dc, window);
        // The marks stay in the list as not drawn, so PaintFrgBound can show the outline again
        // without another ChangeFrgBound.
        Erase(it->second.marks, target.get());
        return TRUE;
    });
}

// Does not touch the window: an outline still on screen has to be taken off with DeleteFrgBound
// first, since the saved pixels are lost here.
void FreeFrgBoundPrivateData(SelectionOutline* outline)
{
    if (outline)
        States().erase(outline);
}

}  // extern "C"
