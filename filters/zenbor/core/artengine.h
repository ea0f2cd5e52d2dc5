// The art filter engine: fetches the source from the host one row at a time into a ring of
// row buffers with replicated margins and hands each output row to the filter. The same
// engine runs over the dialog's preview crop. No window headers: the frame's module state
// gives the record, the advance routine, the result and the pending-data flag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/state.h"
#include "pifilter.h"
#include "pixel/view.h"
#include "rnd.h"

namespace zenbor {

// The preview's pixels: the unfiltered crop and where the filtered one goes, top row
// first, `planes` bytes a pixel.
struct PreviewPixels {
    const uint8_t* source = nullptr;
    int32_t sourceRowBytes = 0;
    uint8_t* result = nullptr;
    int32_t resultRowBytes = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t planes = 0;
};

// The image view of rows stored top row first (the filter interface's tiles, preview
// buffers): TopRow(0) is the first stored row. `planes` interleaved bytes a pixel; the kind
// is truecolor for three planes, grey for one, none otherwise (the pixel loops take the
// number of planes).
pixel::ImageView TileView(const void* data, ptrdiff_t rowBytes, int width, int height, int planes);

// The ring as a filter row sees it: `count` rows, the last one the current input row;
// buffer column c of a row holds input column c - margin.
struct Ring {
    uint8_t* const* rows = nullptr;
    int count = 0;
    int margin = 0;
    int planes = 0;
    int width = 0;  // input pixels of a row (without the margins)
    const uint8_t* At(int j, int c) const { return rows[j] + ptrdiff_t(c) * planes; }
    uint8_t* At(int j, int c) { return rows[j] + ptrdiff_t(c) * planes; }
};

// The rectangle a pass works on: the filter rectangle, or (0, 0, width, height) of the
// preview.
struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

class ArtFilterEngine {
public:
    ArtFilterEngine(qdf::ModuleState& module, Rnd& rnd);
    virtual ~ArtFilterEngine() = default;
    ArtFilterEngine(const ArtFilterEngine&) = delete;
    ArtFilterEngine& operator=(const ArtFilterEngine&) = delete;

    int32_t margin = 0;
    int32_t rowCount = 1;
    int32_t previewMode = 0;
    const PreviewPixels* proxy = nullptr;  // set by the dialog code before RunPreview
    int32_t currentRow = 0;                // absolute image row to fetch next
    int32_t allocated = 0;
    int32_t fetchNeeded = 1;
    int32_t firstFill = 1;

    // The ring for the current pass; 0, or -108 (also the module result) when it cannot
    // be had.
    virtual int AllocRows();
    virtual void FreeRows();
    // One image row; 0 done, non-zero stop.
    virtual int ProcessImageRow(int y);
    virtual void ProcessPreviewRow(int y);
    // The image run; resumes at currentRow on the next Continue when the host delivers
    // rows late. An abort ends it with -128.
    virtual void Run();
    // The output row from the ring; `in` is the current input row (the ring's last row
    // without its margin, for filters whose ring holds something else).
    virtual void FilterRow(uint8_t* out, const uint8_t* in, int y);
    virtual void RunPreview();

protected:
    FilterRecord& rec() { return *m_.record; }
    Ring ring() { return Ring{ring_.data(), int(ring_.size()), margin, planes_, width_}; }
    // Fills ring row `row` from an input row of width_ pixels (base: copy behind the
    // left margin, edge pixels replicated into both margins).
    virtual void FillRingRow(uint8_t* row, const uint8_t* src);
    // Makes the last ring row the one to refill (base: the first row moves to the end).
    virtual void RotateRing();
    // Asks the host for the rows now in the record; 0 when they are there. On a failure
    // that cannot be resumed the ring is freed.
    int Fetch();
    // Progress and abort between rows; true when the host reports an abort (the module
    // result is then -128).
    bool Aborted(int done, int total);
    // Sets up a pass: width_, planes_ and area_ from the record or the proxy.
    void BeginPass(bool preview);
    // A work buffer of `bytes` beside the ring (AllocRows of derived engines): 0, or -108
    // (the module result) with the ring freed.
    int AllocExtra(std::vector<uint8_t>& buffer, size_t bytes);

    qdf::ModuleState& m_;
    Rnd& rnd_;
    int width_ = 0;
    int planes_ = 0;
    Area area_;
    // Rows by which the output trails the input (Relief centres its window): the run goes
    // on `lag_` rows past the bottom repeating the last row and writes row current - lag_.
    int lag_ = 0;
    // The preview's first row fills the whole ring (else the rows above it are zero).
    bool previewFillsRing_ = false;

private:
    void Step(const uint8_t* src, uint8_t* out, int outY, bool first);
    std::vector<std::vector<uint8_t>> store_;
    std::vector<uint8_t*> ring_;
};

inline Area AreaOf(const PIRect& r) { return Area{r.left, r.top, r.right, r.bottom}; }

}  // namespace zenbor
