// The seventeen filters' engines on the art filter engine.
#include "filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "brush.h"
#include "mosaic.h"
#include "rowfilters.h"

namespace zenbor {
namespace {

// Turns a filter and its parameters into an engine that produces the output pixels. MakeEngine
// clamps the parameters, sizes the ring with WindowOf and constructs the engine; AllocRows must
// then succeed before rows are processed, and FreeRows ends the pass. Most engines only override
// FilterRow and hand the ring or the input row to a row function. Mosaic works in bands of tile
// height, and the brush engine replaces the whole run with a state machine that can return to the
// host and resume. Random draws come from the one Rnd passed in, so the order of processing
// affects the result.
class EmbossEngine : public ArtFilterEngine {
public:
    EmbossEngine(qdf::ModuleState& h, Rnd& r, int degrees) : ArtFilterEngine(h, r)
    {
        // This factor is slightly larger than the one in PenDirection, so the two are not
        // interchangeable: at 180 degrees the sine here becomes 0, while PenDirection gives 6.
        const double a = degrees * 0.01745327777777778;
        c_ = int(std::cos(a) * 4096);
        s_ = int(std::sin(a) * 4096);
    }
    int AllocRows() override
    {
        if (int e = ArtFilterEngine::AllocRows())
            return e;
        if (int e = AllocExtra(fore_, size_t(std::max(width_, 1)) * size_t(planes_)))
            return e;
        const uint8_t* f = rec().foreColor;
        // Repeats the foreground colour pixel by pixel, so with three planes the indices run 0, 1,
        // 2, 0, 1, 2. The limit of 3 keeps reads inside the four-byte host colour; a fifth plane
        // or later reuses the fourth byte.
        for (size_t i = 0; i < fore_.size(); ++i)
            fore_[i] = f[std::min<size_t>(i % size_t(planes_), 3)];
        return 0;
    }
    void FilterRow(uint8_t* out, const uint8_t*, int) override { EmbossRow(ring(), out, c_, s_, fore_.data()); }

private:
    int c_, s_;
    std::vector<uint8_t> fore_;  // the foreground's planes across a row
};

// Carries state from row to row in columns_, so rows must arrive in order and each pass must start
// with AllocRows.
class EngraveEngine : public ArtFilterEngine {
public:
    EngraveEngine(qdf::ModuleState& h, Rnd& r, int threshold) : ArtFilterEngine(h, r), threshold_(threshold) {}
    int AllocRows() override
    {
        if (int e = ArtFilterEngine::AllocRows())
            return e;
        if (int e = AllocExtra(columns_, size_t(std::max(width_, 1))))
            return e;
        // Set again on each allocation, so an engine used for a second pass does not treat its
        // first row as a continuation of the previous one.
        first_ = true;
        return 0;
    }
    void FreeRows() override
    {
        columns_.clear();
        ArtFilterEngine::FreeRows();
    }
    void FilterRow(uint8_t* out, const uint8_t*, int) override
    {
        EngraveRow(ring(), out, columns_.data(), first_, threshold_);
        // Cleared only after the call, so EngraveRow sees true for exactly one row per allocation.
        first_ = false;
    }

private:
    int threshold_;
    bool first_ = true;
    std::vector<uint8_t> columns_;
};

class LocalContrastEngine : public ArtFilterEngine {
public:
    using ArtFilterEngine::ArtFilterEngine;
    void FilterRow(uint8_t* out, const uint8_t*, int) override { LocalContrastRow(ring(), out); }
};

class ReliefEngine : public ArtFilterEngine {
public:
    ReliefEngine(qdf::ModuleState& h, Rnd& r, int brightness, int smoothness) : ArtFilterEngine(h, r), shade_(brightness, smoothness)
    {
        // The lag, the ring size from WindowOf and the shading all derive from the same brightness
        // and smoothness; changing one of them alone would put them out of step.
        lag_ = shade_.c;
        previewFillsRing_ = true;
    }
    void FilterRow(uint8_t* out, const uint8_t*, int) override { ReliefRow(ring(), out, shade_); }

private:
    ReliefShade shade_;
};

class GraphicPenEngine : public ArtFilterEngine {
public:
    GraphicPenEngine(qdf::ModuleState& h, Rnd& r, int degrees) : ArtFilterEngine(h, r)
    {
        // WindowOf makes the same call to size the ring, so both must be given the same clamped
        // angle.
        PenDirection(degrees, &c_, &s_);
        previewFillsRing_ = true;
    }
    // The ring holds noise instead of image rows, so the picture itself has to come in through the
    // input row.
    void FilterRow(uint8_t* out, const uint8_t* in, int) override { GraphicPenRow(ring(), in, out, c_, s_); }

protected:
    // Ignores the image row and fills the full padded width, margins included. With 100 pixels,
    // three planes and a margin of 12 that is (100 + 24) * 3 = 372 bytes.
    void FillRingRow(uint8_t* row, const uint8_t*) override { FillNoise(row, (width_ + 2 * margin) * planes_, rnd_); }

private:
    int c_, s_;
};

class FacettedGlassEngine : public ArtFilterEngine {
public:
    FacettedGlassEngine(qdf::ModuleState& h, Rnd& r, int size) : ArtFilterEngine(h, r), size_(size) {}
    void FilterRow(uint8_t* out, const uint8_t*, int y) override
    {
        // The row number and the left edge are passed along because the ring alone does not tell
        // where in the image the row lies.
        FacettedGlassRow(ring(), out, y, area_.left, size_);
    }

private:
    int size_;
};

class ScatterEngine : public ArtFilterEngine {
public:
    ScatterEngine(qdf::ModuleState& h, Rnd& r, int strength) : ArtFilterEngine(h, r), strength_(strength) {}
    // The strength is also the ring's margin and row count, set by WindowOf, so the value given
    // here must be the clamped one used there.
    void FilterRow(uint8_t* out, const uint8_t*, int) override { ScatterRow(ring(), out, strength_, rnd_); }

private:
    int strength_;
};

class NotePaperEngine : public ArtFilterEngine {
public:
    NotePaperEngine(qdf::ModuleState& h, Rnd& r, int contrast, int relief, int grain)
        : ArtFilterEngine(h, r), levels_(contrast, relief, grain)
    {
    }
    void FilterRow(uint8_t* out, const uint8_t*, int) override { NotePaperRow(ring(), out, levels_, rnd_); }

private:
    NotePaperLevels levels_;
};

class StrokesEngine : public ArtFilterEngine {
public:
    StrokesEngine(qdf::ModuleState& h, Rnd& r, int strength) : ArtFilterEngine(h, r), strength_(strength) {}
    void FilterRow(uint8_t* out, const uint8_t*, int y) override
    {
        Ring r = ring();
        StrokesRow(r, out, y == 0, strength_);
    }

protected:
    // Row 1 takes every new input row; row 0 keeps the previous output row.
    void RotateRing() override {}

private:
    int strength_;
};

class ButtonizeEngine : public ArtFilterEngine {
public:
    ButtonizeEngine(qdf::ModuleState& h, Rnd& r, int border, bool pressed) : ArtFilterEngine(h, r), border_(border), pressed_(pressed) {}
    void FilterRow(uint8_t* out, const uint8_t* in, int y) override
    {
        ButtonizeRow(in, out, width_, planes_, y, area_, border_, pressed_);
    }

private:
    int border_;
    bool pressed_;
};

// Lays a tile over the image with offsets that a TextureField supplies row by row. The tile is
// borrowed and must outlive the engine; the field belongs to one pass and is rebuilt by AllocRows.
class TextureEngine : public ArtFilterEngine {
public:
    TextureEngine(qdf::ModuleState& h, Rnd& r, int variant, const TextureTile* tile)
        : ArtFilterEngine(h, r), grid_(GridOf(variant)), tile_(tile)
    {
    }
    int AllocRows() override
    {
        // Tested before anything is allocated, so this exit has nothing to release. A missing or
        // empty tile is reported as a memory error.
        if (!tile_ || tile_->empty())
            return m_.result = PI_ERR_MEMORY;
        if (int e = ArtFilterEngine::AllocRows())
            return e;
        try {
            // The allocation failure is caught here and becomes a result code, and the rows the
            // base has already allocated are given back before returning.
            field_.reset(new TextureField(width_, grid_, rnd_));
        } catch (const std::bad_alloc&) {
            FreeRows();
            return m_.result = PI_ERR_MEMORY;
        }
        return 0;
    }
    void FreeRows() override
    {
        field_.reset();
        ArtFilterEngine::FreeRows();
    }
    void FilterRow(uint8_t* out, const uint8_t* in, int y) override
    {
        // Row must come before dx() and dy() are read, as it prepares them for this row. It counts
        // from the top of the area, while TextureRow below takes the absolute y.
        field_->Row(y - area_.top, rnd_);
        TextureRow(in, out, width_, planes_, y, area_.right, *tile_, field_->dx(), field_->dy());
    }

private:
    TextureGrid grid_;
    const TextureTile* tile_;
    std::unique_ptr<TextureField> field_;
};

// 3D Mosaic keeps no ring: the first row of every band asks for the whole band.
class MosaicEngine : public ArtFilterEngine {
public:
    MosaicEngine(qdf::ModuleState& h, Rnd& r, const MosaicParams& p) : ArtFilterEngine(h, r), p_(p) {}
    // Allocates nothing; it only starts the pass and marks the engine ready.
    int AllocRows() override
    {
        BeginPass(previewMode != 0);
        allocated = 1;
        return m_.result = 0;
    }
    void FreeRows() override
    {
        allocated = 0;
        fetchNeeded = 1;
    }
    int ProcessImageRow(int y) override
    {
        // Only the first row of a band does any work; the others are just counted. With tiles 16
        // high and an area from 100 to 140, rows 100, 116 and 132 paint, and the last band is cut
        // to 8 rows.
        if ((y - area_.top) % p_.tileHeight != 0) {
            ++currentRow;
            return 0;
        }
        FilterRecord& r = rec();
        const int bottom = std::min(y + p_.tileHeight, area_.bottom);
        if (fetchNeeded) {
            // Cleared before Fetch, so if Fetch makes this method return 1, a repeated call for
            // the same row skips the request and paints from the buffers then in place. currentRow
            // has not moved at that point.
            fetchNeeded = 0;
            r.inRect = qdf::MakeRect(y, area_.left, bottom, area_.right);
            r.outRect = r.inRect;
            if (Fetch())
                return 1;
        }
        MosaicBand(TileView(r.inData, r.inRowBytes, width_, bottom - y, planes_),
                   TileView(r.outData, r.outRowBytes, width_, bottom - y, planes_), planes_, p_, rnd_);
        // Arms the request for the next band.
        fetchNeeded = 1;
        ++currentRow;
        return 0;
    }
    // Needs no fetch, since the proxy already holds source and result in full. Rows count from 0
    // here, not from the top of the area.
    void ProcessPreviewRow(int y) override
    {
        if (y % p_.tileHeight != 0)
            return;
        const int h = std::min(p_.tileHeight, proxy->height - y);
        MosaicBand(TileView(proxy->source + ptrdiff_t(y) * proxy->sourceRowBytes, proxy->sourceRowBytes, width_, h,
                            planes_),
                   TileView(proxy->result + ptrdiff_t(y) * proxy->resultRowBytes, proxy->resultRowBytes, width_, h,
                            planes_),
                   planes_, p_, rnd_);
    }

private:
    MosaicParams p_;
};

// Automatic brush (variant 0) and Oil paint (variant 1): dabs of one brush, each asking
// the host for its rectangle (or the whole filter rectangle once, see BrushUsesWholeRect).
class BrushEngine : public ArtFilterEngine {
public:
    BrushEngine(qdf::ModuleState& h, Rnd& r, const int32_t* p, bool oil, const uint8_t* bitmapShape)
        : ArtFilterEngine(h, r), brush_(p[0], p[1], p[2], p[3], p[4], p[5] != 0), oil_(oil)
    {
        // The shape is copied, so the caller's buffer is needed only during construction.
        if (bitmapShape) {
            memcpy(shape_, bitmapShape, sizeof shape_);
            haveShape_ = true;
        }
    }
    int AllocRows() override
    {
        BeginPass(previewMode != 0);
        // Bitmap brush types depend on the shape given to the constructor and fail without it; the
        // lower types compute theirs from edge and aspect.
        if (brush_.type() >= kBrushFirstBitmap) {
            if (!haveShape_)
                return m_.result = PI_ERR_MEMORY;
        } else {
            GenerateShape(brush_.type(), brush_.edge(), brush_.aspect(), shape_);
        }
        if (!brush_.Prepare(shape_, planes_)) {
            FreeRows();
            return m_.result = PI_ERR_MEMORY;
        }
        allocated = 1;
        return m_.result = 0;
    }
    // Leaves phase_ alone, so a finished run stays finished after its buffers are released.
    void FreeRows() override
    {
        allocated = 0;
        fetchNeeded = 1;
    }
    void Run() override;
    void RunPreview() override;

private:
    // Automatic brush goes Start, Dabs, Done; Oil paint goes Start, Copy, Dabs, Relief, Done. The
    // phase is a member because Run may return to the host in the middle of one.
    enum class Phase { Start, Copy, Dabs, Relief, Done };
    // All dabs over the whole filter rectangle at once (see PaintBanded); false on abort.
    bool PaintBanded();
    // Makes area `a` reachable through canvas_ (input and/or output); false: stop.
    bool Need(const Area& a, bool input, bool output);
    // Without a host callback nothing can cancel. On true the result is already set, and the
    // caller only has to stop.
    bool Abort()
    {
        FilterRecord& r = rec();
        if (r.abortProc && r.abortProc()) {
            m_.result = PI_ERR_USERCANCEL;
            return true;
        }
        return false;
    }
    void Progress(int done, int total)
    {
        if (rec().progressProc)
            rec().progressProc(done, total);
    }

    Brush brush_;
    bool oil_;
    uint8_t shape_[kShapeBytes] = {};
    bool haveShape_ = false;
    Phase phase_ = Phase::Start;
    // Loop positions kept between calls of Run: row_ serves Copy and Relief, the other two serve
    // Dabs.
    int row_ = 0, dabRow_ = 0, dabCol_ = 0;
    // True while a placed dab still waits for its pixels. Placing it again on resume would take
    // further random draws and change all later dabs.
    bool haveDab_ = false;
    int dabX_ = 0, dabY_ = 0;
    Area clip_;
    // whole_ selects a single request for the full area, wholeReady_ says it has been answered,
    // and requested_ marks a request whose buffers have not yet been picked up.
    bool whole_ = false, wholeReady_ = false, requested_ = false;
    Area requestedArea_;
    Canvas canvas_;
};

bool BrushEngine::Need(const Area& a, bool input, bool output)
{
    // Once the full area is in canvas_, every later call succeeds at once, whatever area it asks
    // for.
    if (whole_ && wholeReady_)
        return true;
    FilterRecord& r = rec();
    if (!requested_) {
        requestedArea_ = whole_ ? area_ : a;
        const Area& q = requestedArea_;
        // A whole-area request takes both input and output whatever the flags say, because that
        // one answer has to serve copying, dabs and relief alike.
        if (whole_ || input)
            r.inRect = qdf::MakeRect(q.top, q.left, q.bottom, q.right);
        else
            r.inRect = PIRect{};
        if (whole_ || output)
            r.outRect = qdf::MakeRect(q.top, q.left, q.bottom, q.right);
        else
            r.outRect = PIRect{};
        requested_ = true;
        // On a nonzero return requested_ stays set, so the next call with the same step skips the
        // request and only picks up the buffers.
        if (m_.AdvanceState() != 0)
            return false;
    }
    requested_ = false;
    // The views are built from the area that was requested, and its top left corner is stored with
    // them so that callers can address pixels in image coordinates.
    const Area& q = requestedArea_;
    canvas_.in = TileView(r.inData, r.inRowBytes, q.width(), q.height(), planes_);
    canvas_.out = TileView(r.outData, r.outRowBytes, q.width(), q.height(), planes_);
    canvas_.planes = planes_;
    canvas_.ox = q.left;
    canvas_.oy = q.top;
    wholeReady_ = whole_;
    return true;
}

// Can be entered many times for one image. When Need fails, ResumeLater decides: true leaves phase
// and positions untouched for the next call, false ends the run.
void BrushEngine::Run()
{
    FilterRecord& r = rec();
    if (phase_ == Phase::Done)
        return;
    BeginPass(false);
    // Done on the first entry only; a resumed call must keep the prepared brush and its positions.
    if (!allocated) {
        if (AllocRows() != 0)
            return;
        phase_ = Phase::Start;
    }
    // Asks for all planes together, 0 to 2 for three planes, without a mask. 0x10000 is 1.0 in
    // 16.16 fixed point, so the data comes unscaled.
    r.inLoPlane = r.outLoPlane = 0;
    r.inHiPlane = r.outHiPlane = int16_t(planes_ - 1);
    r.maskRect = PIRect{};
    r.inputRate = r.maskRate = 0x10000;
    if (phase_ == Phase::Start) {
        // Decided once per run, since Need relies on whole_ staying the same until the end.
        whole_ = BrushUsesWholeRect(r);
        wholeReady_ = requested_ = haveDab_ = false;
        brush_.SetArea(area_);
        row_ = area_.top;
        dabRow_ = dabCol_ = 0;
        phase_ = oil_ ? Phase::Copy : Phase::Dabs;
    }
    const int width = area_.width(), height = area_.height();
    // Empty rectangles tell the host that no more data is wanted. The result code is not touched,
    // so a cancel or an error set earlier survives.
    auto finish = [&] {
        r.outRect = PIRect{};
        r.inRect = PIRect{};
        phase_ = Phase::Done;
        FreeRows();
    };
    if (phase_ == Phase::Copy) {
        // The loop has no start value because row_ may come from an earlier, interrupted call.
        for (; row_ < area_.bottom; ++row_) {
            if (Abort())
                return finish();
            if (!Need(Area{area_.left, row_, area_.right, row_ + 1}, true, true))
                return m_.ResumeLater() ? void() : finish();
            memcpy(canvas_.Out(area_.left, row_), canvas_.In(area_.left, row_), size_t(width) * size_t(planes_));
        }
        phase_ = Phase::Dabs;
    }
    if (phase_ == Phase::Dabs && whole_) {
        if (brush_.rows() > 0 && brush_.cols() > 0) {
            if (!Need(area_, true, true))
                return m_.ResumeLater() ? void() : finish();
            if (!PaintBanded())
                return finish();
        }
        // Leaving the Dabs phase here also keeps the dab-by-dab block below from painting a second
        // time.
        phase_ = oil_ ? Phase::Relief : Phase::Done;
        row_ = area_.top;
    }
    if (phase_ == Phase::Dabs) {
        // Both directions are doubled: 5 rows and 8 columns give 10 rows of 16 dabs, 160 in all.
        const int rows = 2 * brush_.rows(), cols = 2 * brush_.cols();
        while (dabRow_ < rows) {
            // Reported only at the start of a row with no dab pending, so a resume does not repeat
            // it. Oil paint gives the dabs three quarters of the bar: row 5 of 10 reports 15 of
            // 40.
            if (dabCol_ == 0 && !haveDab_)
                Progress(oil_ ? 3 * dabRow_ : dabRow_, oil_ ? 4 * rows : rows);
            while (dabCol_ < cols) {
                if (!haveDab_) {
                    if (Abort())
                        return finish();
                    brush_.Place(rnd_, &dabX_, &dabY_);
                    // A dab wholly outside still uses up its random draws and its column, which
                    // PaintBanded copies so that both ways place the same dabs.
                    if (!brush_.Clip(dabX_, dabY_, &clip_)) {
                        ++dabCol_;
                        continue;
                    }
                    haveDab_ = true;
                }
                if (!Need(clip_, true, true))
                    return m_.ResumeLater() ? void() : finish();
                brush_.Paint(canvas_, dabX_, dabY_, clip_, false);
                haveDab_ = false;
                ++dabCol_;
            }
            dabCol_ = 0;
            ++dabRow_;
        }
        phase_ = oil_ ? Phase::Relief : Phase::Done;
        row_ = area_.top;
    }
    if (phase_ == Phase::Relief) {
        for (; row_ < area_.bottom; ++row_) {
            // Continues from the three quarters used by the dabs: with a height of 100 the first
            // row reports 75 and the last 99.
            Progress((row_ - area_.top + 3 * height) / 4, height);
            if (Abort())
                return finish();
            // The relief works in place on painted output, so no input is requested.
            if (!Need(Area{area_.left, row_, area_.right, row_ + 1}, false, true))
                return m_.ResumeLater() ? void() : finish();
            OilReliefRow(canvas_.Out(area_.left, row_), width, planes_);
        }
    }
    finish();
}

// Dabs land anywhere in the rectangle one after the other, so painting them in that order
// walks the whole image for every dab. Instead the dabs are planned in their order (the same
// draws, mask and colour from the unchanged input) a chunk at a time and painted band of
// rows by band of rows, each band's dabs in their order: every pixel still sees the dabs
// over it in the order they were drawn, and a band stays in the cache.
bool BrushEngine::PaintBanded()
{
    // Bounds the memory for plans to 131072 dabs at a time. Every band of one chunk is finished
    // before the next is planned, so the dab order holds across chunks.
    constexpr size_t kChunk = size_t(1) << 17;
    constexpr int kBandRows = 32;
    const int cols = 2 * brush_.cols();
    const long long total = 2LL * brush_.rows() * cols;
    // Rounds up: a height of 100 gives 4 bands, the last with only 4 rows.
    const int bands = (area_.height() + kBandRows - 1) / kBandRows;
    std::vector<DabPlan> plans;
    std::vector<uint32_t> first(size_t(bands) + 1), order;
    plans.reserve(size_t(std::min<long long>(total, kChunk)));
    long long drawn = 0;
    int reported = 0;
    Progress(0, oil_ ? 4 * 2 * brush_.rows() : 2 * brush_.rows());
    while (drawn < total) {
        const long long chunkFirst = drawn;
        plans.clear();
        while (drawn < total && plans.size() < kChunk) {
            if (Abort())
                return false;
            int x, y;
            Area clip;
            brush_.Place(rnd_, &x, &y);
            ++drawn;
            if (brush_.Clip(x, y, &clip))
                plans.push_back(brush_.Plan(canvas_, x, y, clip, false));
        }
        // Each plan into the bands its rows touch, in order.
        auto bandOf = [&](int row) { return (row - area_.top) / kBandRows; };
        // A counting sort. Counts go one slot too high, so the running sum turns first[b] into the
        // start of band b. If three plans touch bands 0, 0 and 1, and 1, first becomes 0, 2, 4 and
        // order becomes 0, 1, 1, 2.
        std::fill(first.begin(), first.end(), 0u);
        for (const DabPlan& d : plans)
            if (d.paint.top < d.paint.bottom)
                for (int b = bandOf(d.paint.top); b <= bandOf(d.paint.bottom - 1); ++b)
                    ++first[size_t(b) + 1];
        for (int b = 0; b < bands; ++b)
            first[size_t(b) + 1] += first[size_t(b)];
        order.resize(first[size_t(bands)]);
        // Separate write positions, because first must stay intact for the painting loop.
        std::vector<uint32_t> at(first.begin(), first.end() - 1);
        // Going through the plans by rising index keeps each band's dabs in drawing order. The
        // test for empty rows must match the counting loop, or order would be filled wrongly.
        for (size_t i = 0; i < plans.size(); ++i) {
            const DabPlan& d = plans[i];
            if (d.paint.top < d.paint.bottom)
                for (int b = bandOf(d.paint.top); b <= bandOf(d.paint.bottom - 1); ++b)
                    order[at[size_t(b)]++] = uint32_t(i);
        }
        for (int b = 0; b < bands; ++b) {
            // Translates finished bands into dab rows for the progress bar. For 160 dabs, 16
            // columns and 4 bands, the second band gives 80 / 16 = row 5.
            const int row = int((chunkFirst + (drawn - chunkFirst) * (b + 1) / bands) / cols);
            if (row != reported) {
                reported = row;
                Progress(oil_ ? 3 * row : row, oil_ ? 4 * 2 * brush_.rows() : 2 * brush_.rows());
            }
            if (Abort())
                return false;
            const int top = area_.top + b * kBandRows, bottom = std::min(top + kBandRows, area_.bottom);
            // A dab that spans two bands is painted in two parts, each limited to the band's rows.
            for (uint32_t k = first[size_t(b)]; k < first[size_t(b) + 1]; ++k)
                brush_.PaintRows(canvas_, plans[order[k]], top, bottom);
        }
    }
    return true;
}

void BrushEngine::RunPreview()
{
    if (!proxy || !proxy->source || !proxy->result)
        return;
    // Must be set before AllocRows, which passes it on to BeginPass.
    previewMode = 1;
    if (AllocRows() != 0)
        return;
    // The preview starts from the unfiltered crop each time, so it never paints over an
    // earlier preview.
    for (int y = 0; y < proxy->height; ++y)
        memcpy(proxy->result + ptrdiff_t(y) * proxy->resultRowBytes, proxy->source + ptrdiff_t(y) * proxy->sourceRowBytes,
               size_t(width_) * size_t(planes_));
    Canvas c;
    c.in = TileView(proxy->source, proxy->sourceRowBytes, width_, proxy->height, planes_);
    c.out = TileView(proxy->result, proxy->resultRowBytes, width_, proxy->height, planes_);
    c.planes = planes_;
    brush_.SetArea(area_);
    const int rows = 2 * brush_.rows(), cols = 2 * brush_.cols();
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j) {
            int x, y;
            Area clip;
            brush_.Place(rnd_, &x, &y);
            if (brush_.Clip(x, y, &clip))
                brush_.Paint(c, x, y, clip, true);
        }
    // Runs after all dabs, since it changes the painted result in place.
    if (oil_)
        for (int y = 0; y < proxy->height; ++y)
            OilReliefRow(proxy->result + ptrdiff_t(y) * proxy->resultRowBytes, width_, planes_);
    FreeRows();
}

template <class E, class... A>
std::unique_ptr<ArtFilterEngine> Make(const RowWindow& w, A&&... args)
{
    std::unique_ptr<ArtFilterEngine> e(new E(std::forward<A>(args)...));
    // Margin and row count are set only after construction, so constructors cannot use them;
    // AllocRows and later calls can.
    e->margin = w.margin;
    e->rowCount = w.rowCount;
    return e;
}

}  // namespace

bool BrushUsesWholeRect(const FilterRecord& r)
{
    // Computed in 64 bits so that large images do not overflow. The area must fit four times into
    // maxSpace: 1000 by 1000 with three planes is 3,000,000 bytes and needs 12,000,000. An empty
    // rectangle gives false.
    const long long bytes = (long long)(r.filterRect.right - r.filterRect.left) *
                            (r.filterRect.bottom - r.filterRect.top) * std::max<int>(r.planes, 1);
    return bytes > 0 && bytes * 4 <= (long long)r.maxSpace;
}

std::unique_ptr<ArtFilterEngine> MakeEngine(Filter f, const int32_t params[kParamCount], qdf::ModuleState& host, Rnd& rnd,
                                            const EngineResources& res)
{
    // Works on a copy, so the caller's block keeps its values, and clamps before WindowOf so that
    // the ring and the engine are built from the same numbers.
    int32_t p[kParamCount];
    memcpy(p, params, sizeof p);
    ClampParams(f, p);
    const RowWindow w = WindowOf(f, p);
    switch (f) {
    case Filter::Mosaic3D:
        return Make<MosaicEngine>(w, host, rnd, MosaicParams{p[0], p[1], p[2], p[3], p[4]});
    case Filter::AutoBrush:
    case Filter::OilPaint:
        // p is a local array, so the engine may read it only while being constructed, as
        // BrushEngine does.
        return Make<BrushEngine>(w, host, rnd, p, f == Filter::OilPaint, res.brushShape);
    case Filter::Emboss:
        return Make<EmbossEngine>(w, host, rnd, p[0]);
    case Filter::Engrave:
        return Make<EngraveEngine>(w, host, rnd, p[0]);
    case Filter::FacettedGlass:
        return Make<FacettedGlassEngine>(w, host, rnd, p[0]);
    case Filter::GraphicPen:
        return Make<GraphicPenEngine>(w, host, rnd, p[0]);
    case Filter::LocalContrast:
        return Make<LocalContrastEngine>(w, host, rnd);
    case Filter::NotePaper:
        return Make<NotePaperEngine>(w, host, rnd, p[0], p[1], p[2]);
    case Filter::Relief:
        return Make<ReliefEngine>(w, host, rnd, p[0], p[1]);
    case Filter::Scatter:
        return Make<ScatterEngine>(w, host, rnd, p[0]);
    case Filter::Strokes:
        return Make<StrokesEngine>(w, host, rnd, p[0]);
    case Filter::Buttonize:
        return Make<ButtonizeEngine>(w, host, rnd, p[0], p[1] != 0);
    case Filter::TextureMosaic:
    case Filter::TextureCanvas:
    case Filter::TextureOld:
    case Filter::TexturePadd:
        return Make<TextureEngine>(w, host, rnd, EntryOf(f).variant, res.tile);
    }
    // Reached only for a value outside the enum; the caller gets an empty pointer.
    return nullptr;
}

}  // namespace zenbor
