// The draw context: converts the part of an image a paint needs into a window-sized
// 32-bit cache and copies it to the device context. Converted pixels stay valid until the
// mapping, the display mode, the gamma or the overlays change, or InvalidateImageRect
// names their image area, so a repaint of an unchanged view is a plain copy.
#include "qdwablt.h"

#include "render.h"
#include "win/gdi.h"
#include "win/image_ref.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

using qdblt::Axis;
using qdblt::ColorTables;

// GDI coordinates beyond this are clipped away (regions hold 28-bit coordinates).
constexpr int64_t kCoordLimit = 1 << 26;
// The cache never grows beyond this many pixels (256 MiB).
constexpr int64_t kCacheLimit = 64ll * 1024 * 1024;

// The destination side is what gets mapped from: window pixels for the view, and pixels of the
// base image for an overlay's placement.
Axis AxisOf(const XFFACT& f) { return {f.dstFrom, f.dstTo, f.srcFrom, f.srcTo}; }

// Exact comparison of the two spans; a difference, however small, costs a fresh conversion.
bool SameAxis(const XFFACT& a, const XFFACT& b)
{
    return a.dstFrom == b.dstFrom && a.dstTo == b.dstTo && a.srcFrom == b.srcFrom && a.srcTo == b.srcTo;
}

bool ValidKind(int kind) { return kind == 1 || kind == 2 || kind == 4 || kind == 8 || kind == 16; }

int64_t Clip(int64_t v) { return v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v); }

const uint8_t* RowOf(const WA* image, int row) { return image->RowBits(row); }

// An owned region handle.
class Region {
public:
    Region() : rgn_(CreateRectRgn(0, 0, 0, 0)) {}
    explicit Region(const RECT& r) : rgn_(CreateRectRgnIndirect(&r)) {}
    ~Region()
    {
        if (rgn_)
            DeleteObject(rgn_);
    }
    Region(const Region&) = delete;
    Region& operator=(const Region&) = delete;
    HRGN get() const { return rgn_; }
    void Clear() { SetRectRgn(rgn_, 0, 0, 0, 0); }

private:
    HRGN rgn_;
};

// The cache: a top-down 32-bit DIB section selected into a memory DC, covering `rect` in
// window coordinates.
class CacheSurface {
public:
    CacheSurface() = default;
    ~CacheSurface() { Free(); }
    CacheSurface(const CacheSurface&) = delete;
    CacheSurface& operator=(const CacheSurface&) = delete;

    // Replaces the surface. The old one is released first, so after a failure the cache covers
    // nothing and Covers returns false.
    bool Allocate(const RECT& r)
    {
        Free();
        int w = r.right - r.left, h = r.bottom - r.top;
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;  // top-down: row y of the cache is window row top + y
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        bmp_ = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc_ = CreateCompatibleDC(nullptr);
        // Free copes with a half-made surface, as it tests each handle; old_ is still null here,
        // so nothing is selected back.
        if (!bmp_ || !dc_ || !bits) {
            Free();
            return false;
        }
        old_ = SelectObject(dc_, bmp_);
        bits_ = static_cast<uint32_t*>(bits);
        rect_ = r;
        return true;
    }
    void Free()
    {
        // GDI does not delete a bitmap that is selected into a DC, so the original bitmap goes
        // back first, then the DC and the section are deleted.
        if (dc_) {
            if (old_)
                SelectObject(dc_, old_);
            DeleteDC(dc_);
        }
        if (bmp_)
            DeleteObject(bmp_);
        dc_ = nullptr;
        bmp_ = nullptr;
        old_ = nullptr;
        bits_ = nullptr;
        rect_ = RECT{0, 0, 0, 0};
    }
    bool Covers(const RECT& r) const
    {
        return bits_ && r.left >= rect_.left && r.top >= rect_.top && r.right <= rect_.right &&
               r.bottom <= rect_.bottom;
    }
    HDC dc() const { return dc_; }
    const RECT& rect() const { return rect_; }
    uint32_t* Row(int windowY, int windowX) const
    {
        // Rows of 32-bit pixels need no padding, so the stride is the width. With a rect from left
        // 10, top 20 to right 110, window pixel (12, 21) lies at index 1 * 100 + 2 = 102.
        return bits_ + size_t(windowY - rect_.top) * size_t(rect_.right - rect_.left) + (windowX - rect_.left);
    }

private:
    HDC dc_ = nullptr;
    HBITMAP bmp_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
    RECT rect_ = {0, 0, 0, 0};
};

struct Overlay {
    int id = 0;
    win::ImageRef image;
    win::ImageRef mask;
    // Leads from pixels of the base image to pixels of the overlay's own image, so an overlay
    // moves and scales with the view.
    QDXFORM placement;
    int flag = 0;
};

// Prepares the lookups for one image under the current gamma. The index table already includes
// gamma and is packed as 0x00RRGGBB, the layout of the cache: with an unchanged gamma, entry 255,
// 128, 0 becomes 0xFF8000.
void BuildTables(const WA* image, const uint8_t* gr, const uint8_t* gg, const uint8_t* gb, bool gamma,
                 ColorTables* t)
{
    t->gamma = gamma;
    memcpy(t->red, gr, 256);
    memcpy(t->green, gg, 256);
    memcpy(t->blue, gb, 256);
    const PALETTEENTRY* pal = image->Palette();
    for (int i = 0; i < 256; ++i) {
        uint8_t r, g, b;
        // Kind 8, or an image without a palette, uses the index itself as a grey level.
        if (image->m_nKind == 8 || !pal) {
            r = g = b = uint8_t(i);
        } else {
            r = pal[i].peRed;
            g = pal[i].peGreen;
            b = pal[i].peBlue;
        }
        t->index[i] = (uint32_t(gr[r]) << 16) | (uint32_t(gg[g]) << 8) | gb[b];
    }
}

// Keeps a converted picture and the region valid_ of window pixels in it that are up to date.
// Setters do no drawing: they store the new state and take the affected area, or everything, out
// of valid_. Paint then works out the visible target, converts just the part missing from valid_,
// adds it, and copies the target to the device. Any new state that influences pixel colours must
// therefore also shrink valid_, or old pixels will be shown.
class DrawContext final : public QD_DRAWCONTEXT {
public:
    explicit DrawContext(WA* image) : image_(win::ImageRef::Share(image))
    {
        win::WindowDC screen(nullptr);
        // Picks the starting display mode from the screen's colour depth: above 8 bits true
        // colour, 5 to 8 bits 256 colours, 2 to 4 bits 16 colours, 1 bit black and white. Without
        // a screen DC, 24 is assumed.
        int bits = screen.get() ? GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES) : 24;
        const int* best = bits > 8 ? QDDM_TRUE_COLOR : bits > 4 ? QDDM_256_COLORS : bits > 1 ? QDDM_16_COLORS
                                                                                           : QDDM_BLACK_WHITE;
        memcpy(mode_, best, sizeof mode_);
        BuildGammaTables();
    }

    // The destructor is private, so a context lives on the heap and ends here; the caller must not
    // use the pointer afterwards.
    void Destroy() override { delete this; }

    int SetTransform(const QDXFORM& xform, int flag) override
    {
        if (!xform.x.IsValid() || !xform.y.IsValid())
            return 0;
        flag_ = flag;
        // Setting the same mapping again keeps the converted pixels, so callers may repeat the
        // call freely, for example on every resize.
        if (!SameAxis(xform.x, m_xform.x) || !SameAxis(xform.y, m_xform.y)) {
            m_xform = xform;
            valid_.Clear();
        }
        return 1;
    }

    int SetDisplayMode(const int mode[QDDM_COUNT]) override
    {
        if (!mode)
            return 0;
        if (memcmp(mode, mode_, sizeof mode_) != 0) {
            memcpy(mode_, mode, sizeof mode_);
            valid_.Clear();
        }
        return 1;
    }

    int GetDisplayMode(int mode[QDDM_COUNT]) override
    {
        if (!mode)
            return 0;
        memcpy(mode, mode_, sizeof mode_);
        return 1;
    }

    int InvalidateImageRect(const RECT* imageRect) override
    {
        if (!imageRect) {
            valid_.Clear();
            return 1;
        }
        RECT r = *imageRect;
        // When the image rectangle cannot be turned into a window rectangle, the affected pixels
        // are unknown and all are dropped.
        if (!m_xform.RevXForm(&r, QDXF_RECT)) {
            valid_.Clear();
            return 1;
        }
        ForgetWindowRect(r);
        return 1;
    }

    int Paint(HDC dc, HRGN update, HWND wnd, int realize, int overlays, int) override
    {
        if (!dc)
            return 0;
        try {
            return DoPaint(dc, update, wnd, realize, overlays != 0);
        } catch (...) {
            return 0;  // out of memory for the row tables: nothing painted
        }
    }

    int AddOverlay(WA* image, WA* mask, const QDXFORM& placement, int flag) override
    {
        if (!image || !ValidKind(image->m_nKind) || !placement.x.IsValid() || !placement.y.IsValid())
            return 0;
        // A mask is optional, but one that is given needs a positive size, because its rows and
        // columns are scaled from the overlay's.
        if (mask && ((mask->m_nKind != 8 && mask->m_nKind != 4) || mask->m_nWidth <= 0 || mask->m_nHeight <= 0))
            return 0;
        try {
            Overlay o;
            o.id = nextId_++;
            o.image = win::ImageRef::Share(image);
            o.mask = win::ImageRef::Share(mask);
            o.placement = placement;
            o.flag = flag;
            // If storing the overlay fails after this, the forgotten area is merely converted
            // again.
            ForgetOverlayArea(o);
            overlays_.push_back(std::move(o));
            // The id is read from the stored element because o has been moved from.
            return overlays_.back().id;
        } catch (...) {
            return 0;
        }
    }

    WA* GetOverlayImage(int id) override
    {
        const Overlay* o = Find(id);
        if (!o)
            return nullptr;
        // The returned image carries a reference of its own, which the caller has to release.
        o->image.get()->AddRef();
        return o->image.get();
    }

    int GetOverlayPlacement(int id, QDXFORM* placement) override
    {
        const Overlay* o = Find(id);
        if (!o || !placement)
            return 0;
        *placement = o->placement;
        return 1;
    }

    int RemoveOverlay(int id) override
    {
        for (size_t i = 0; i < overlays_.size(); ++i) {
            if (overlays_[i].id == id) {
                // The area is computed from the overlay's placement and image, so it must be
                // forgotten before the entry is erased.
                ForgetOverlayArea(overlays_[i]);
                overlays_.erase(overlays_.begin() + i);
                return 1;
            }
        }
        return 0;
    }

    int SetGamma(const int values[4]) override
    {
        if (!values)
            return 0;
        // Equal values keep the cache; otherwise the tables are rebuilt from the first three
        // values and every converted pixel is dropped, since gamma is baked into them.
        if (memcmp(values, gamma_, sizeof gamma_) != 0) {
            memcpy(gamma_, values, sizeof gamma_);
            BuildGammaTables();
            valid_.Clear();
        }
        return 1;
    }

    int PaletteChanged(HWND) override
    {
        valid_.Clear();
        return 0;
    }

private:
    ~DrawContext() = default;

    const Overlay* Find(int id) const
    {
        for (const Overlay& o : overlays_)
            if (o.id == id)
                return &o;
        return nullptr;
    }

    void BuildGammaTables()
    {
        qdblt::BuildGammaTable(gamma_[0], gammaR_);
        qdblt::BuildGammaTable(gamma_[1], gammaG_);
        qdblt::BuildGammaTable(gamma_[2], gammaB_);
        // Becomes true as soon as one entry of one channel differs from its index.
        useGamma_ = false;
        for (int v = 0; v < 256; ++v)
            useGamma_ = useGamma_ || gammaR_[v] != v || gammaG_[v] != v || gammaB_[v] != v;
    }

    void ForgetWindowRect(const RECT& r)
    {
        // A rectangle far outside is cut to the coordinate limit before it becomes a region, which
        // holds no larger coordinates.
        RECT c = {LONG(Clip(r.left)), LONG(Clip(r.top)), LONG(Clip(r.right)), LONG(Clip(r.bottom))};
        Region gone(c);
        CombineRgn(valid_.get(), valid_.get(), gone.get(), RGN_DIFF);
    }

    // The window area an overlay covers is converted anew.
    void ForgetOverlayArea(const Overlay& o)
    {
        RECT r = {0, 0, o.image.get()->m_nWidth, o.image.get()->m_nHeight};
        // Two steps lead from the overlay's own pixels to the base image and from there to the
        // window; if either fails, the area is unknown and everything is converted again.
        if (o.placement.RevXForm(&r, QDXF_RECT) && m_xform.RevXForm(&r, QDXF_RECT))
            ForgetWindowRect(r);
        else
            valid_.Clear();
    }

    // Window rectangle of the pixels that show the image; false when none do.
    bool PictureRect(RECT* out) const
    {
        int64_t x0, x1, y0, y1;
        if (!qdblt::WindowSpan(AxisOf(m_xform.x), image_.get()->m_nWidth, &x0, &x1) ||
            !qdblt::WindowSpan(AxisOf(m_xform.y), image_.get()->m_nHeight, &y0, &y1))
            return false;
        *out = RECT{LONG(Clip(x0)), LONG(Clip(y0)), LONG(Clip(x1)), LONG(Clip(y1))};
        return out->left < out->right && out->top < out->bottom;
    }

    // Makes the cache cover `box`: the client area for a window, otherwise the boxes
    // painted so far. A new cache starts with nothing valid.
    bool EnsureCache(const RECT& box, HWND wnd)
    {
        // A surface that already covers the box is kept along with its valid pixels, which is what
        // makes repaints cheap.
        if (cache_.Covers(box))
            return true;
        RECT want = box;
        if (wnd) {
            RECT client;
            if (GetClientRect(wnd, &client))
                UnionRect(&want, &client, &box);
        } else if (cache_.rect().right > cache_.rect().left) {
            RECT u;
            UnionRect(&u, &cache_.rect(), &box);
            // Without a window the cache grows to hold the old and the new box: columns 0..100 and
            // then 200..300 lead to 0..300. If the union exceeds the limit, the new box alone is
            // used. The product is taken in 64 bits because it can pass 32.
            if (int64_t(u.right - u.left) * (u.bottom - u.top) <= kCacheLimit)
                want = u;
        }
        // Has to precede both ways out below: a new surface holds no converted pixels, and a
        // failed one holds no pixels at all.
        valid_.Clear();
        if (int64_t(want.right - want.left) * (want.bottom - want.top) > kCacheLimit)
            return false;
        return cache_.Allocate(want);
    }

    // Narrows the target region step by step, converts what it lacks in the cache, and copies it.
    // An empty target counts as success; 0 means that no cache could be had. Regions and the cache
    // are in device units, whereas calls on dc take logical ones.
    int DoPaint(HDC dc, HRGN update, HWND wnd, int realize, bool withOverlays)
    {
        RECT pic;
        if (!PictureRect(&pic))
            return 1;
        Region target(pic);
        if (update)
            CombineRgn(target.get(), target.get(), update, RGN_AND);
        if (wnd) {
            RECT client;
            if (GetClientRect(wnd, &client)) {
                Region clientRgn(client);
                CombineRgn(target.get(), target.get(), clientRgn.get(), RGN_AND);
            }
        }
        // Never beyond what the device context can show (a memory DC's bitmap, the
        // visible part of a window).
        POINT vp = {0, 0}, wo = {0, 0};
        GetViewportOrgEx(dc, &vp);
        GetWindowOrgEx(dc, &wo);
        RECT clip;
        if (GetClipBox(dc, &clip) != ERROR) {
            // GetClipBox answers in logical units, so the origins are added to reach device units.
            // With viewport origin 30 and window origin 10, logical 0 is device 20; the BitBlt
            // below goes back with 20 - 30 + 10 = 0.
            OffsetRect(&clip, vp.x - wo.x, vp.y - wo.y);
            Region clipRgn(clip);
            CombineRgn(target.get(), target.get(), clipRgn.get(), RGN_AND);
        }
        RECT box;
        if (GetRgnBox(target.get(), &box) == NULLREGION)
            return 1;

        bool overlaysShown = withOverlays && !overlays_.empty();
        // Overlays are blended into the cached pixels, so a cache made with them cannot serve a
        // paint without them, or the reverse.
        if (overlaysShown != cacheOverlays_) {
            cacheOverlays_ = overlaysShown;
            valid_.Clear();
        }
        if (!EnsureCache(box, wnd))
            return 0;

        Region need;
        CombineRgn(need.get(), target.get(), valid_.get(), RGN_DIFF);
        // The first call asks for the size in bytes, the second fetches the data. A result of just
        // the header means there are no rectangles to convert.
        DWORD size = GetRegionData(need.get(), 0, nullptr);
        if (size > sizeof(RGNDATAHEADER)) {
            std::vector<char> data(size);
            RGNDATA* rd = reinterpret_cast<RGNDATA*>(data.data());
            if (GetRegionData(need.get(), size, rd)) {
                PrepareTables(overlaysShown);
                const RECT* rects = reinterpret_cast<const RECT*>(rd->Buffer);
                for (DWORD i = 0; i < rd->rdh.nCount; ++i)
                    Render(rects[i], overlaysShown);
                // Pixels are marked valid after all rectangles are rendered; if an allocation
                // throws before that, they are converted again at the next paint.
                CombineRgn(valid_.get(), valid_.get(), need.get(), RGN_OR);
            }
        }

        // The saved state undoes both the clip region and the palette selection below, leaving the
        // caller's DC as it came.
        int saved = SaveDC(dc);
        HPALETTE halftone = nullptr;
        if (realize && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE)) {
            // A palette screen maps the cache's colours through a halftone palette.
            halftone = CreateHalftonePalette(dc);
            if (halftone) {
                SelectPalette(dc, halftone, FALSE);
                RealizePalette(dc);
            }
        }
        ExtSelectClipRgn(dc, target.get(), RGN_AND);
        // The region is in device units; BitBlt takes logical ones (MM_TEXT: an offset).
        const RECT& cr = cache_.rect();
        // Copies the whole bounding box, which may include cache pixels that were not converted;
        // the clip region set above keeps those off the device.
        BitBlt(dc, box.left - vp.x + wo.x, box.top - vp.y + wo.y, box.right - box.left, box.bottom - box.top,
               cache_.dc(), box.left - cr.left, box.top - cr.top, SRCCOPY);
        RestoreDC(dc, saved);
        // The palette can be deleted once RestoreDC has taken it out of the DC.
        if (halftone)
            DeleteObject(halftone);
        return 1;
    }

    void PrepareTables(bool overlaysShown)
    {
        BuildTables(image_.get(), gammaR_, gammaG_, gammaB_, useGamma_, &tables_);
        if (overlaysShown) {
            // Entry i belongs to overlays_[i]; Render relies on the two lists running in parallel.
            overlayTables_.resize(overlays_.size());
            for (size_t i = 0; i < overlays_.size(); ++i)
                BuildTables(overlays_[i].image.get(), gammaR_, gammaG_, gammaB_, useGamma_, &overlayTables_[i]);
        }
    }

    // Per render rectangle: where each overlay's columns fall.
    struct OverlaySpan {
        int first = 0, count = 0;          // window columns [first, first + count) of the rect
        std::vector<int32_t> cols, maskCols;
    };

    // Converts one window rectangle into the cache. Column positions are worked out once and
    // shared by all rows; each row is then fetched, blended with the overlays in the order they
    // were added, so later ones lie on top, and finally reduced to the imitated display colours.
    void Render(const RECT& rc, bool overlaysShown)
    {
        const int n = rc.right - rc.left;
        if (n <= 0)
            return;
        const WA* image = image_.get();
        const int kind = image->m_nKind;
        cols_.resize(n);
        qdblt::BuildColumns(AxisOf(m_xform.x), rc.left, n, cols_.data());

        size_t shown = overlaysShown ? overlays_.size() : 0;
        spans_.resize(shown);
        for (size_t k = 0; k < shown; ++k)
            SpanOverlay(overlays_[k], n, &spans_[k]);
        if (shown)
            overRow_.resize(n);

        const qdblt::Imitation* imitation = qdblt::ImitationFor(mode_[QDDM_COLORS]);
        const bool dither = imitation && mode_[QDDM_DITHER] != 0;
        const Axis ay = AxisOf(m_xform.y);
        int64_t prevRow = -1;
        const uint32_t* prevOut = nullptr;
        for (int y = rc.top; y < rc.bottom; ++y) {
            uint32_t* out = cache_.Row(y, rc.left);
            int64_t iy = qdblt::MapPixel(ay, y);
            // Zoomed in, neighbouring window rows show the same image row.
            if (iy == prevRow && !dither) {
                memcpy(out, prevOut, size_t(n) * sizeof(uint32_t));
                continue;
            }
            // A row without bits is painted black and is not remembered as the previous row.
            const uint8_t* src = RowOf(image, int(iy));
            if (!src) {
                memset(out, 0, size_t(n) * sizeof(uint32_t));
                continue;
            }
            qdblt::FetchRow(kind, src, cols_.data(), n, tables_, out);
            for (size_t k = 0; k < shown; ++k)
                BlendOverlay(overlays_[k], overlayTables_[k], spans_[k], iy, out);
            // Runs after blending so that the overlays' colours are reduced along with the
            // picture's.
            if (imitation)
                imitation->Apply(out, n, rc.left, y, dither);
            prevRow = iy;
            prevOut = out;
        }
    }

    // Finds the run of columns in the rectangle that fall on the overlay, going from window column
    // through base image column to overlay column. A count of 0 tells BlendOverlay to skip it.
    void SpanOverlay(const Overlay& o, int n, OverlaySpan* s)
    {
        const Axis px = AxisOf(o.placement.x);
        const int ow = o.image.get()->m_nWidth;
        s->cols.resize(n);
        s->first = 0;
        s->count = 0;
        int last = -1;
        for (int i = 0; i < n; ++i) {
            int64_t ox = qdblt::MapPixel(px, cols_[i]);
            bool inside = ox >= 0 && ox < ow;
            if (inside) {
                if (last < 0)
                    s->first = i;
                last = i;
            }
            // Columns outside the overlay get 0, so every entry stays a legal column index.
            s->cols[i] = inside ? int32_t(ox) : 0;
        }
        if (last < 0)
            return;
        s->count = last - s->first + 1;
        if (const WA* mask = o.mask.get()) {
            s->maskCols.resize(n);
            // A mask may differ in size from its overlay: with an overlay 200 wide and a mask 50
            // wide, column 120 reads mask column 120 * 50 / 200 = 30.
            for (int i = 0; i < n; ++i)
                s->maskCols[i] = int32_t(int64_t(s->cols[i]) * mask->m_nWidth / ow);
        }
    }

    void BlendOverlay(const Overlay& o, const ColorTables& t, const OverlaySpan& s, int64_t iy, uint32_t* out)
    {
        if (s.count == 0)
            return;
        const WA* img = o.image.get();
        // iy is a row of the base image; the placement turns it into a row of the overlay, and
        // rows that miss the overlay leave out as it is.
        int64_t oy = qdblt::MapPixel(AxisOf(o.placement.y), iy);
        if (oy < 0 || oy >= img->m_nHeight)
            return;
        const uint8_t* src = RowOf(img, int(oy));
        if (!src)
            return;
        qdblt::FetchRow(img->m_nKind, src, s.cols.data() + s.first, s.count, t, overRow_.data());
        const uint8_t* maskRow = nullptr;
        if (const WA* mask = o.mask.get()) {
            // Scales the row to the mask's height as SpanOverlay does for columns.
            maskRow = RowOf(mask, int(oy * mask->m_nHeight / img->m_nHeight));
            if (!maskRow)
                return;
        }
        // overRow_ starts at the run's first column, whereas out and the mask columns start at the
        // rectangle's left edge and need the offset.
        qdblt::BlendRow(out + s.first, overRow_.data(), maskRow, maskRow ? s.maskCols.data() + s.first : nullptr,
                        s.count);
    }

    win::ImageRef image_;
    int flag_ = 0;
    int mode_[QDDM_COUNT];
    int gamma_[4] = {0, 0, 0, 0};
    uint8_t gammaR_[256], gammaG_[256], gammaB_[256];
    bool useGamma_ = false;
    std::vector<Overlay> overlays_;
    int nextId_ = 1;

    CacheSurface cache_;
    // Window pixels whose cache content matches the current mapping, mode, gamma and overlays; it
    // must be emptied whenever the surface is replaced.
    Region valid_;
    bool cacheOverlays_ = false;

    // The members from here on are working buffers, kept between calls so that their memory is
    // reused; PrepareTables and Render fill them before use.
    ColorTables tables_;
    std::vector<ColorTables> overlayTables_;
    std::vector<int32_t> cols_;
    std::vector<OverlaySpan> spans_;
    std::vector<uint32_t> overRow_;
};

}  // namespace

// Returns null for an unusable image, a non-null reserved argument or a failed allocation. The
// caller ends the context with Destroy.
extern "C" QD_DRAWCONTEXT* WACreateDrawContext(WA* image, void* reserved)
{
    if (!image || reserved || !ValidKind(image->m_nKind) || image->m_nWidth <= 0 || image->m_nHeight <= 0)
        return nullptr;
    try {
        return new DrawContext(image);
    } catch (...) {
        return nullptr;
    }
}
