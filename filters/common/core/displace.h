// The base of the distortion module's engines: every output pixel takes the colour found
// at a source position (sixteenths of a pixel) that the derived engine maps it to. The
// base fetches the source from the host in bands sized by the host's memory budget, writes
// the output in bands, samples bilinearly, fills positions that map outside, reports
// progress, honours the abort test, resumes across the host's calls, and runs the same
// mapping on the dialogs' preview (nearest pixel).
#pragma once

#include <cstdint>
#include <vector>

#include "core/engine.h"

namespace qdf {

class DisplacementEngine : public FilterEngine {
public:
    explicit DisplacementEngine(ModuleState& m);

    // Source positions of output columns 0 .. n - 1 of row r, in sixteenths of a pixel
    // relative to the working area's top-left: output position (16 c, 16 r).
    virtual void MapRow(int r, int n, int32_t* sx, int32_t* sy) = 0;
    // Builds the derived engine's tables for the working size; false when it cannot.
    virtual bool Prepare();
    // True when MapRow gives the same positions whenever it is called (no random draws,
    // no state advanced by the rows): the base may then look at rows ahead.
    virtual bool MapIsRepeatable() const { return false; }
    virtual void Release();
    // One output row of a run; false when the call must end (data pending or failure).
    virtual bool ProcessRow(int r);
    virtual void ProcessPreviewRow(int r, PreviewProxy& proxy);

    void Run() override;
    void RunPreview(PreviewProxy& proxy) override;

    // Every position of the row mapped to itself.
    static void IdentityRow(int r, int n, int32_t* sx, int32_t* sy)
    {
        for (int c = 0; c < n; ++c) {
            sx[c] = c * 16;
            sy[c] = r * 16;
        }
    }
    // Gives the memory of tables back.
    template <class... Tables>
    static void FreeTables(Tables&... tables)
    {
        (void(std::vector<typename Tables::value_type>().swap(tables)), ...);
    }

    // Working size: the filter rectangle's in a run, the preview's in a preview.
    int32_t width = 0, height = 0;
    int32_t wholeImage = 0;
    int32_t resumeColumn = 0, resumeRow = 0;
    int32_t setUp = 0;
    int32_t prepared = 0;
    int32_t bandHeight = 0;

protected:
    FilterRecord& rec() const { return *m_.record; }
    // Restores the record's rectangles to the filter's and leaves the bands unset.
    void RestoreRects();
    bool IsWholeImage() const;

    PIRect outFilter_{}, inFilter_{};
    PIRect outBand_{}, sourceBand_{};

private:
    void SetUp();
    void MoveOutputBand(int row);
    void MoveSourceBand(int row);
    void MoveSourceBandOver(int lo, int hi);
    void SetSourceRows(int top, int bottom);
    void NeededRows(int r);
    void EstimateReach();
    bool SourceRowsPresent(int row) const;

    int imageWidth_ = 0, imageHeight_ = 0;
    int sourceBandHeight_ = 0;
    int outBandHeight_ = 0;
    int preferredSourceRows_ = 0;
    int needLo_ = 1, needHi_ = 0;
    // The mapped positions of the row in progress (kept across returns to the host, so
    // that a row resumed later is not mapped twice).
    std::vector<int32_t> sx_, sy_;
    int mappedRow_ = -1;
};

}  // namespace qdf
