#include "core/displace.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qdf {

DisplacementEngine::DisplacementEngine(ModuleState& m) : FilterEngine(m) {}

bool DisplacementEngine::Prepare()
{
    prepared = 1;
    return true;
}

void DisplacementEngine::Release()
{
    prepared = 0;
}

bool DisplacementEngine::IsWholeImage() const
{
    const FilterRecord& r = rec();
    return r.filterRect.top == 0 && r.filterRect.left == 0 && r.filterRect.bottom == r.imageSize.v &&
           r.filterRect.right == r.imageSize.h;
}

void DisplacementEngine::SetUp()
{
    FilterRecord& r = rec();
    wholeImage = IsWholeImage() ? 1 : 0;
    imageWidth_ = r.imageSize.h;
    imageHeight_ = r.imageSize.v;
    const int fw = Width(r.filterRect), fh = Height(r.filterRect);
    if (m_.hostIndex == 2) {
        bandHeight = fh;
    } else {
        const int64_t perRow = int64_t(fw) * r.planes * 3;
        const int64_t rows = perRow > 0 && r.maxSpace > 0 ? r.maxSpace / perRow : 1;
        bandHeight = int32_t(std::min<int64_t>(std::max<int64_t>(rows, 1), fh));
    }
    // A sample reads its row and the row below: the source band holds at least two rows.
    sourceBandHeight_ = std::min(std::max(bandHeight, 2), imageHeight_);
    // Output bands stay small enough to be written while still in the cache; source bands
    // start at a few megabytes and grow to what a row's mapping reaches (a host allocates
    // each band's tile, and fresh memory is dear).
    outBandHeight_ = bandHeight;
    preferredSourceRows_ = sourceBandHeight_;
    if (m_.hostIndex != 2 && fw > 0) {
        const int64_t rowBytes = int64_t(fw) * std::max<int>(r.planes, 1);
        outBandHeight_ = int32_t(std::min<int64_t>(bandHeight, std::max<int64_t>((int64_t(1) << 20) / rowBytes, 1)));
        preferredSourceRows_ =
            int32_t(std::min<int64_t>(sourceBandHeight_, std::max<int64_t>((int64_t(4) << 20) / rowBytes, 2)));
    }
    outFilter_ = inFilter_ = r.filterRect;
    outBand_ = PIRect{};
    sourceBand_ = MakeRect(0, r.filterRect.left, 0, std::min(imageWidth_, r.filterRect.right + 1));
    r.inLoPlane = r.outLoPlane = 0;
    r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
    setUp = 1;
}

void DisplacementEngine::MoveOutputBand(int row)
{
    FilterRecord& r = rec();
    const int top = std::min(std::max(row, int(r.filterRect.top)), r.filterRect.bottom - 1);
    const int bottom = std::min(int(r.filterRect.bottom), top + outBandHeight_);
    outBand_ = MakeRect(top, r.filterRect.left, bottom, r.filterRect.right);
    r.outRect = outBand_;
}

void DisplacementEngine::MoveSourceBand(int row)
{
    FilterRecord& r = rec();
    const int h = sourceBandHeight_;
    int top;
    if (h >= Height(r.filterRect) + 1 || h >= imageHeight_) {
        // The whole filter rectangle (and the row below it) fits: one band serves all rows.
        top = std::min(int(r.filterRect.top), imageHeight_ - h);
    } else {
        top = row - (h - 2) / 2;
        top = std::min(top, imageHeight_ - h);
    }
    top = std::max(top, 0);
    SetSourceRows(top, std::min(imageHeight_, top + h));
}

void DisplacementEngine::SetSourceRows(int top, int bottom)
{
    FilterRecord& r = rec();
    sourceBand_.top = int16_t(top);
    sourceBand_.bottom = int16_t(bottom);
    r.inRect = sourceBand_;
    if (r.haveMask && r.isFloating) {
        PIRect m = sourceBand_;
        m.top = std::max(m.top, r.filterRect.top);
        m.bottom = std::min(m.bottom, r.filterRect.bottom);
        m.left = std::max(m.left, r.filterRect.left);
        m.right = std::min(m.right, r.filterRect.right);
        r.maskRect = m;
    }
}

void DisplacementEngine::MoveSourceBandOver(int lo, int hi)
{
    // A row that reaches farther than the first bands gets twice its reach at once:
    // growing a little at every row would fetch the rows again and again.
    const int span = hi - lo;
    const int h = span <= preferredSourceRows_ ? preferredSourceRows_ : std::min(2 * span, sourceBandHeight_);
    const int top = std::max(std::min(lo, imageHeight_ - h), 0);
    SetSourceRows(top, std::min(imageHeight_, top + h));
}

bool DisplacementEngine::SourceRowsPresent(int row) const
{
    const int below = std::min(row + 1, imageHeight_ - 1);
    return row >= sourceBand_.top && below < sourceBand_.bottom;
}

void DisplacementEngine::RestoreRects()
{
    FilterRecord& r = rec();
    r.outRect = outFilter_;
    r.inRect = inFilter_;
    if (r.haveMask && r.isFloating)
        r.maskRect = inFilter_;
    setUp = 0;
}

void DisplacementEngine::Run()
{
    FilterRecord& r = rec();
    width = Width(r.filterRect);
    height = Height(r.filterRect);
    if (!setUp) {
        SetUp();
        r.inputRate = 0x00010000;
        mappedRow_ = -1;
        resumeRow = resumeColumn = 0;
        MoveOutputBand(r.filterRect.top);
        // A mapping that gives the same positions every time is looked at on a few rows
        // first: the first source band then holds what any row reaches, and the host makes
        // one tile for the run.
        if (MapIsRepeatable() && Prepare())
            EstimateReach();
        MoveSourceBandOver(r.filterRect.top, std::min(r.filterRect.top + 2, imageHeight_));
        if (m_.AdvanceState()) {
            if (m_.ResumeLater()) {
                resumeRow = resumeColumn = 0;
            } else {
                RestoreRects();
                Release();
            }
            return;
        }
    }
    if (!prepared && !Prepare()) {
        RestoreRects();
        m_.result = PI_ERR_MEMORY;
        return;
    }
    {
        WaitScope wait(m_);
        for (int row = resumeRow; row < height; ++row) {
            if (r.abortProc && r.abortProc()) {
                RestoreRects();
                Release();
                m_.result = 1;
                return;
            }
            if (r.progressProc)
                r.progressProc(row, height);
            if (!ProcessRow(row))
                return;
            r.inLoPlane = r.outLoPlane = 0;
            r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
        }
    }
    RestoreRects();
    Release();
    r.outRect = r.inRect = r.maskRect = PIRect{};
    // Hands the last band to the host (two hosts take it without this call).
    if (m_.hostIndex != 3 && m_.hostIndex != 4)
        m_.AdvanceState();
}

namespace {

// What the column loop of one output row needs.
struct RowJob {
    const int32_t* sx;
    const int32_t* sy;
    int width;          // output columns
    int r;              // output row, relative to the filter's top
    int filterW, filterH;
    int filterTop, filterLeft;
    int imageW, imageH;
    bool whole;
    const uint8_t* back;
    uint8_t* out;       // output row
    const uint8_t* in;  // source band
    int32_t inRowBytes;
    int bandTop, bandBottom, bandLeft;
    const uint8_t* mask;  // floating selection mask, or null
    int32_t maskRowBytes;
    int maskTop, maskLeft, maskRows, maskCols;
    int planes;
};

#if defined(__SSE2__)
// The four corner weights (16 - fx)(16 - fy), fx (16 - fy), (16 - fx) fy, fx fy twice over,
// for every fraction pair (index fy x 16 + fx).
struct CornerWeights {
    __m128i w[256];
    CornerWeights()
    {
        for (int fy = 0; fy < 16; ++fy)
            for (int fx = 0; fx < 16; ++fx) {
                const short a = short((16 - fx) * (16 - fy)), b = short(fx * (16 - fy)), c = short((16 - fx) * fy),
                            d = short(fx * fy);
                w[fy * 16 + fx] = _mm_setr_epi16(a, b, c, d, a, b, c, d);
            }
    }
};
const CornerWeights& Weights()
{
    static const CornerWeights table;
    return table;
}
inline __m128i Load4(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
// The blend of four pixels' first P channels (four bytes read at each corner).
template <int P>
inline void Blend4(const uint8_t* p00, const uint8_t* p10, const uint8_t* p01, const uint8_t* p11, __m128i w,
                   uint8_t* o)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(Load4(p00), Load4(p10));   // a0 b0 a1 b1 ...
    const __m128i bottom = _mm_unpacklo_epi8(Load4(p01), Load4(p11));
    const __m128i all = _mm_unpacklo_epi16(top, bottom);             // a0 b0 c0 d0 a1 b1 c1 d1 ...
    const __m128i lo = _mm_madd_epi16(_mm_unpacklo_epi8(all, zero), w);  // channels 0, 1 in pairs
    const __m128i hi = _mm_madd_epi16(_mm_unpackhi_epi8(all, zero), w);  // channels 2, 3
    const __m128i slo = _mm_srli_epi32(_mm_add_epi32(lo, _mm_srli_epi64(lo, 32)), 8);
    const __m128i shi = _mm_srli_epi32(_mm_add_epi32(hi, _mm_srli_epi64(hi, 32)), 8);
    o[0] = uint8_t(_mm_cvtsi128_si32(slo));
    o[1] = uint8_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(slo, 2)));
    o[2] = uint8_t(_mm_cvtsi128_si32(shi));
    if (P == 4)
        o[3] = uint8_t(_mm_cvtsi128_si32(_mm_shuffle_epi32(shi, 2)));
}
#endif

// The P (3 or 4) channels of a pixel spread into 16-bit lanes.
template <int P>
inline uint64_t Lanes(const uint8_t* p)
{
    uint64_t v = uint64_t(p[0]) | uint64_t(p[1]) << 16 | uint64_t(p[2]) << 32;
    if (P == 4)
        v |= uint64_t(p[3]) << 48;
    return v;
}

// Samples columns from c0 on; returns the first column whose source rows are not in the
// band (with the absolute row it needs in *need), or the width when the row is done.
template <int P>
int SampleColumns(const RowJob& job, int c0, int* need)
{
    // Everything the loop reads, in locals: the output bytes it writes could alias the
    // job's fields, which would otherwise be read again after every store.
    const int planes = P ? P : job.planes;
    const int32_t* const sxs = job.sx;
    const int32_t* const sys = job.sy;
    const int width = job.width, r = job.r;
    const unsigned filterW = unsigned(job.filterW), filterH = unsigned(job.filterH);
    const int filterTop = job.filterTop, filterLeft = job.filterLeft, imageW = job.imageW, imageH = job.imageH;
    const bool whole = job.whole;
    uint8_t back[4] = {job.back[0], job.back[1], job.back[2], job.back[3]};
    uint8_t* const out = job.out;
    const uint8_t* const in = job.in;
    const intptr_t inRowBytes = job.inRowBytes;
    const int bandTop = job.bandTop, bandBottom = job.bandBottom, bandLeft = job.bandLeft;
    const uint8_t* const mask = job.mask;
    const intptr_t maskRowBytes = job.maskRowBytes;
    const int maskTop = job.maskTop, maskLeft = job.maskLeft;
    const unsigned maskRows = unsigned(job.maskRows), maskCols = unsigned(job.maskCols);
#if defined(__SSE2__)
    // Four bytes are read at each corner: only where they all lie inside the band.
    const uint8_t* const inEnd = in + intptr_t(bandBottom - bandTop) * inRowBytes;
    const CornerWeights& weights = Weights();
#endif
    for (int c = c0; c < width; ++c) {
        int32_t sx = sxs[c], sy = sys[c];
        int x = sx >> 4, y = sy >> 4;
        bool usable = unsigned(x) < filterW && unsigned(y) < filterH;
        if (usable && mask) {
            const int mr = y + filterTop - maskTop, mc = x + filterLeft - maskLeft;
            usable = unsigned(mr) < maskRows && unsigned(mc) < maskCols && mask[intptr_t(mr) * maskRowBytes + mc] != 0;
        }
        uint8_t* o = out + intptr_t(c) * planes;
        if (!usable) {
            if (whole) {
                for (int p = 0; p < planes; ++p)
                    o[p] = p < 4 ? back[p] : job.back[p];
                continue;
            }
            // Resampled in place.
            sx = c << 4;
            sy = r << 4;
            x = c;
            y = r;
        }
        const int ay = filterTop + y;
        const int ay1 = ay + 1 < imageH ? ay + 1 : ay;
        if (ay < bandTop || ay1 >= bandBottom) {
            *need = ay;
            return c;
        }
        const int ax = filterLeft + x;
        const intptr_t b0 = intptr_t(ax - bandLeft) * planes;
        const intptr_t b1 = ax + 1 < imageW ? b0 + planes : b0;
        const uint8_t* row0 = in + intptr_t(ay - bandTop) * inRowBytes;
        const uint8_t* row1 = in + intptr_t(ay1 - bandTop) * inRowBytes;
        const int fx = sx & 15, fy = sy & 15;
        if ((fx | fy) == 0) {
            for (int p = 0; p < planes; ++p)
                o[p] = row0[b0 + p];
            continue;
        }
        // Weights (16 - fx)(16 - fy) and so on: they sum to 256, so whole positions copy.
#if defined(__SSE2__)
        if ((P == 3 || P == 4) && row1 + b1 + 4 <= inEnd && row0 + b1 + 4 <= inEnd) {
            Blend4<P>(row0 + b0, row0 + b1, row1 + b0, row1 + b1, weights.w[fy * 16 + fx], o);
            continue;
        }
#endif
        if (P == 3 || P == 4) {
            // The channels of a pixel in 16-bit lanes of one 64-bit word: every product
            // stays below 65536, so the four corners blend with four multiplications.
            const uint64_t p00 = Lanes<P>(row0 + b0), p10 = Lanes<P>(row0 + b1);
            const uint64_t p01 = Lanes<P>(row1 + b0), p11 = Lanes<P>(row1 + b1);
            const uint64_t top = p00 * uint64_t(16 - fx) + p10 * uint64_t(fx);
            const uint64_t bottom = p01 * uint64_t(16 - fx) + p11 * uint64_t(fx);
            const uint64_t v = top * uint64_t(16 - fy) + bottom * uint64_t(fy);
            o[0] = uint8_t(v >> 8);
            o[1] = uint8_t(v >> 24);
            o[2] = uint8_t(v >> 40);
            if (P == 4)
                o[3] = uint8_t(v >> 56);
            continue;
        }
        const int w00 = (16 - fx) * (16 - fy), w10 = fx * (16 - fy), w01 = (16 - fx) * fy, w11 = fx * fy;
        for (int p = 0; p < planes; ++p)
            o[p] = uint8_t((row0[b0 + p] * w00 + row0[b1 + p] * w10 + row1[b0 + p] * w01 + row1[b1 + p] * w11) >> 8);
    }
    return width;
}

int SampleRow(const RowJob& j, int c0, int* need)
{
    switch (j.planes) {
    case 1:
        return SampleColumns<1>(j, c0, need);
    case 3:
        return SampleColumns<3>(j, c0, need);
    case 4:
        return SampleColumns<4>(j, c0, need);
    default:
        return SampleColumns<0>(j, c0, need);
    }
}

}  // namespace

bool DisplacementEngine::ProcessRow(int r)
{
    FilterRecord& R = rec();
    const int absRow = R.filterRect.top + r;
    if (absRow < outBand_.top || absRow >= outBand_.bottom) {
        MoveOutputBand(absRow);
        if (m_.AdvanceState()) {
            if (m_.ResumeLater()) {
                resumeRow = r;
                resumeColumn = 0;
            } else {
                RestoreRects();
                Release();
            }
            return false;
        }
    }
    if (mappedRow_ != r) {
        if (int(sx_.size()) < width) {
            sx_.resize(size_t(width));
            sy_.resize(size_t(width));
        }
        MapRow(r, width, sx_.data(), sy_.data());
        mappedRow_ = r;
        NeededRows(r);
    }
    // One band that holds every source row of the row, when the budget allows.
    if (needLo_ <= needHi_ && needHi_ - needLo_ <= sourceBandHeight_ &&
        (needLo_ < sourceBand_.top || needHi_ > sourceBand_.bottom)) {
        MoveSourceBandOver(needLo_, needHi_);
        if (m_.AdvanceState()) {
            if (m_.ResumeLater()) {
                resumeRow = r;
            } else {
                RestoreRects();
                Release();
            }
            return false;
        }
    }
    int c = resumeColumn;
    for (;;) {
        if (R.outData && R.inData) {
            RowJob j;
            j.sx = sx_.data();
            j.sy = sy_.data();
            j.width = width;
            j.r = r;
            j.filterW = Width(R.filterRect);
            j.filterH = Height(R.filterRect);
            j.filterTop = R.filterRect.top;
            j.filterLeft = R.filterRect.left;
            j.imageW = imageWidth_;
            j.imageH = imageHeight_;
            j.whole = wholeImage != 0;
            j.back = R.backColor;
            j.planes = R.planes;
            j.out = static_cast<uint8_t*>(R.outData) + intptr_t(absRow - outBand_.top) * R.outRowBytes +
                    intptr_t(R.filterRect.left - outBand_.left) * R.planes;
            j.in = static_cast<const uint8_t*>(R.inData);
            j.inRowBytes = R.inRowBytes;
            j.bandTop = sourceBand_.top;
            j.bandBottom = sourceBand_.bottom;
            j.bandLeft = sourceBand_.left;
            j.mask = R.haveMask && R.isFloating ? static_cast<const uint8_t*>(R.maskData) : nullptr;
            j.maskRowBytes = R.maskRowBytes;
            j.maskTop = R.maskRect.top;
            j.maskLeft = R.maskRect.left;
            j.maskRows = Height(R.maskRect);
            j.maskCols = Width(R.maskRect);
            int need = 0;
            c = SampleRow(j, c, &need);
            if (c >= width)
                break;
            MoveSourceBand(need);
        } else {
            // The host gave no buffers for the bands: nothing can be written; ask again.
            MoveOutputBand(absRow);
            MoveSourceBand(R.filterRect.top + r);
        }
        if (m_.AdvanceState()) {
            if (m_.ResumeLater()) {
                resumeColumn = c;
                resumeRow = r;
            } else {
                RestoreRects();
                Release();
            }
            return false;
        }
        if (!R.outData || !R.inData) {
            // A host that answers at once but still delivers nothing cannot be served.
            RestoreRects();
            Release();
            m_.result = PI_ERR_MEMORY;
            return false;
        }
    }
    resumeColumn = 0;
    return true;
}

void DisplacementEngine::EstimateReach()
{
    if (int(sx_.size()) < width) {
        sx_.resize(size_t(width));
        sy_.resize(size_t(width));
    }
    int widest = 0;
    const int step = std::max(1, height / 64);
    auto look = [&](int row) {
        MapRow(row, width, sx_.data(), sy_.data());
        NeededRows(row);
        if (needLo_ <= needHi_)
            widest = std::max(widest, needHi_ - needLo_);
    };
    for (int row = 0; row < height; row += step)
        look(row);
    if (height > 0)
        look(height - 1);
    mappedRow_ = -1;
    needLo_ = 1;
    needHi_ = 0;
    // Rows between those looked at may reach a little farther.
    const int64_t reach = int64_t(widest) * 5 / 4 + 2;
    preferredSourceRows_ = int32_t(std::min<int64_t>(std::max<int64_t>(preferredSourceRows_, reach), sourceBandHeight_));
}

// The absolute source rows the mapped row reads: [needLo_, needHi_) (empty when none).
void DisplacementEngine::NeededRows(int r)
{
    const FilterRecord& R = rec();
    const int fw = Width(R.filterRect), fh = Height(R.filterRect);
    int lo = fh, hi = -1;
    bool inPlace = false;
    for (int c = 0; c < width; ++c) {
        const int x = sx_[size_t(c)] >> 4, y = sy_[size_t(c)] >> 4;
        if (unsigned(x) < unsigned(fw) && unsigned(y) < unsigned(fh)) {
            lo = y < lo ? y : lo;
            hi = y > hi ? y : hi;
        } else {
            inPlace = true;
        }
    }
    // A floating mask may turn any source into the pixel itself.
    if ((inPlace && !wholeImage) || (R.haveMask && R.isFloating)) {
        lo = r < lo ? r : lo;
        hi = r > hi ? r : hi;
    }
    if (hi < lo) {
        needLo_ = 1;
        needHi_ = 0;
        return;
    }
    needLo_ = R.filterRect.top + lo;
    needHi_ = std::min(R.filterRect.top + hi + 2, imageHeight_);
}

void DisplacementEngine::ProcessPreviewRow(int r, PreviewProxy& p)
{
    if (int(sx_.size()) < p.width) {
        sx_.resize(size_t(p.width));
        sy_.resize(size_t(p.width));
    }
    MapRow(r, p.width, sx_.data(), sy_.data());
    mappedRow_ = -1;
    const FilterRecord& R = rec();
    const int planes = p.planes;
    const bool useMask = R.haveMask && R.isFloating && p.mask;
    uint8_t* out = p.ResultRow(r);
    for (int c = 0; c < p.width; ++c) {
        const int x = sx_[size_t(c)] >> 4, y = sy_[size_t(c)] >> 4;
        bool usable = unsigned(x) < unsigned(p.width) && unsigned(y) < unsigned(p.height);
        if (usable && useMask)
            usable = p.mask[intptr_t(y) * p.maskRowBytes + x] != 0;
        uint8_t* o = out + intptr_t(c) * planes;
        if (usable) {
            std::memcpy(o, p.SourceRow(y) + intptr_t(x) * planes, size_t(planes));
        } else if (wholeImage) {
            for (int k = 0; k < planes; ++k)
                o[k] = R.backColor[k < 4 ? k : 3];
        } else {
            std::memcpy(o, p.SourceRow(r) + intptr_t(c) * planes, size_t(planes));
        }
    }
}

void DisplacementEngine::RunPreview(PreviewProxy& p)
{
    if (!p.source || !p.result)
        return;
    width = p.width;
    height = p.height;
    wholeImage = IsWholeImage() ? 1 : 0;
    WaitScope wait(m_);
    if (!Prepare())
        return;
    for (int row = 0; row < height; ++row)
        ProcessPreviewRow(row, p);
    Release();
}

}  // namespace qdf
