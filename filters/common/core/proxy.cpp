/*
 * Fills a PreviewProxy with a small picture of the image and describes it as a pixel map for the
 * host's display procedure. BuildPreview picks one of three builders, which put rectangles into
 * the filter record, call AdvanceState and read the buffers that come back. When the host answers
 * later, the two scaling builders return early and go on at the next call with the same proxy, a
 * non-null source marking the set-up as done. SetUpPixelMap then works from what the builder left
 * in the proxy and the record.
 */
#include "core/proxy.h"

#include <cstdlib>
#include <cstring>

namespace qdf {

PreviewProxy::~PreviewProxy()
{
    // The scaling builders allocate source and result as one block, so freeing source releases
    // both; result is freed by itself only under ownsResult. BuildCrop clears both flags because
    // its pointers belong to the host.
    if (ownsResult)
        std::free(result);
    if (ownsBuffers)
        std::free(source);
    if (ownsBuffers)
        std::free(mask);
}

void PreviewProxy::CopySourceToResult()
{
    if (!source || !result || source == result)
        return;
    const size_t n = size_t(width) * size_t(planes);
    for (int y = 0; y < height; ++y)
        std::memcpy(ResultRow(y), SourceRow(y), n);
}

namespace {

// The preview's size inside requested width x height for a filter rectangle of W x H: the
// longer side fills the request, the other keeps the aspect (at least one pixel).
void FitPreview(PreviewProxy& p, int W, int H, int reqW, int reqH)
{
    // An empty filter rectangle gives a 0 x 0 preview and keeps a zero divisor out of the lines
    // below.
    if (W <= 0 || H <= 0) {
        p.width = p.height = 0;
        return;
    }
    // A 400 x 300 rectangle in a 100 x 100 request becomes 100 x 75. Only the longer side is tied
    // to the request, so it takes a square request to keep both sides within the buffers, which
    // are sized from it.
    if (H < W) {
        p.width = reqW;
        p.height = int(int64_t(H) * reqW / W);
    } else {
        p.height = reqH;
        p.width = int(int64_t(W) * reqH / H);
    }
    if (p.width < 1)
        p.width = 1;
    if (p.height < 1)
        p.height = 1;
}

// Filter row (0-based) shown in preview row i, and filter column in preview column j.
inline int SourceRowOf(int i, int H, int height) { return int(int64_t(i) * (H - 1) / height); }
// Column 99 of a preview 100 wide over 400 columns reads 99 * 400 / 100 = 396; the index stays
// below W while j is below width.
inline int SourceColumnOf(int j, int W, int width) { return int(int64_t(j) * W / width); }

// Copies the planes of one filter row (at `in`, planes bytes a pixel) into preview row y
// of source and result, sampling columns.
void SampleRow(PreviewProxy& p, const uint8_t* in, int y, int W)
{
    // Both copies get the same pixel, so the result shows the unfiltered picture until an engine
    // writes to it.
    uint8_t* s = p.SourceRow(y);
    uint8_t* r = p.ResultRow(y);
    const int planes = p.planes;
    for (int j = 0; j < p.width; ++j) {
        const uint8_t* px = in + intptr_t(SourceColumnOf(j, W, p.width)) * planes;
        for (int c = 0; c < planes; ++c)
            s[j * planes + c] = r[j * planes + c] = px[c];
    }
}

void AllPlanes(FilterRecord& r)
{
    r.inLoPlane = r.outLoPlane = 0;
    r.inHiPlane = r.outHiPlane = int16_t(r.planes - 1);
}

// The whole filter rectangle in one request, sampled down when it has arrived.
int16_t BuildWhole(ModuleState& m, PreviewProxy& p, int reqW, int reqH)
{
    FilterRecord& r = *m.record;
    const int W = Width(r.filterRect), H = Height(r.filterRect);
    // Set-up happens once; when the host answers later, the second call finds source set and goes
    // straight to the sampling.
    if (!p.source) {
        const size_t half = size_t(reqW) * size_t(reqH) * size_t(r.planes);
        // Source takes the first half, result the second. The extra byte keeps the size above
        // zero, since calloc may return null for zero and that would read as out of memory.
        uint8_t* block = static_cast<uint8_t*>(std::calloc(2 * half + 1, 1));
        if (!block) {
            m.result = PI_ERR_MEMORY;
            return 1;
        }
        p.planes = r.planes;
        p.source = block;
        p.result = block + half;
        p.sourceRowBytes = p.resultRowBytes = reqW * r.planes;
        p.ownsBuffers = 1;
        p.useMask = 0;
        FitPreview(p, W, H, reqW, reqH);
        r.inRect = r.filterRect;
        AllPlanes(r);
        r.inputRate = 0x00010000;
        if (int16_t status = m.AdvanceState())
            return status;
    }
    if (!r.inData) {
        // The host delivered nothing: the preview stays black.
        m.dataPending = false;
        p.displayPixels = r.displayPixels;
        return 0;
    }
    for (int i = 0; i < p.height; ++i) {
        int row = SourceRowOf(i, H, p.height);
        if (row > H - 1)
            row = H - 1;
        SampleRow(p, static_cast<const uint8_t*>(r.inData) + intptr_t(row) * r.inRowBytes, i, W);
    }
    m.dataPending = false;
    p.displayPixels = r.displayPixels;
    return 0;
}

// Asks for filter row `row` (and its mask row).
void RequestRow(FilterRecord& r, int row)
{
    const int top = r.filterRect.top + row;
    r.inRect = MakeRect(top, r.filterRect.left, top + 1, r.filterRect.right);
    if (r.haveMask)
        r.maskRect = r.inRect;
}

// One filter row per request: the rows of the preview arrive one by one, at once or on
// the host's following calls.
int16_t BuildRows(ModuleState& m, PreviewProxy& p, int reqW, int reqH)
{
    FilterRecord& r = *m.record;
    const int W = Width(r.filterRect), H = Height(r.filterRect);
    if (!p.source) {
        // Rows are padded to a multiple of four bytes: 3 planes at 50 pixels give 150, rounded up
        // to 152.
        const int rowBytes = (r.planes * reqW + 3) & ~3;
        uint8_t* block = static_cast<uint8_t*>(std::calloc(size_t(2) * rowBytes * reqH + 1, 1));
        if (!block) {
            m.result = PI_ERR_MEMORY;
            return 1;
        }
        if (r.haveMask) {
            p.maskRowBytes = (reqW + 3) & ~3;
            p.mask = static_cast<uint8_t*>(std::calloc(size_t(p.maskRowBytes) * reqH + 1, 1));
            if (!p.mask) {
                // The block is not in p.source yet, so the destructor would not know of it.
                std::free(block);
                m.result = PI_ERR_MEMORY;
                return 1;
            }
        }
        p.planes = r.planes;
        p.source = block;
        p.result = block + size_t(rowBytes) * reqH;
        p.sourceRowBytes = p.resultRowBytes = rowBytes;
        FitPreview(p, W, H, reqW, reqH);
        p.ownsBuffers = 1;
        p.useMask = 1;
        p.nextRow = 0;
        r.inputPadding = r.outputPadding = -1;
        AllPlanes(r);
        r.inputRate = 0x00010000;
        r.maskRate = 0x00010000;
        RequestRow(r, 0);
        if (int16_t status = m.AdvanceState()) {
            p.nextRow = 0;
            return status;
        }
    }
    // At the start of each pass the record's buffers hold the filter row for preview row i,
    // requested by the pass before or, for row 0, by the set-up. On an early return nextRow must
    // name the row just requested, or the next call would put the arriving pixels in the wrong
    // place.
    for (int i = p.nextRow; i < p.height; ++i) {
        // A request is one row high, so inData is the row itself; without data the preview row
        // stays zero from calloc.
        if (r.inData)
            SampleRow(p, static_cast<const uint8_t*>(r.inData), i, W);
        if (r.haveMask && p.mask && r.maskData) {
            const uint8_t* mk = static_cast<const uint8_t*>(r.maskData);
            uint8_t* out = p.mask + intptr_t(i) * p.maskRowBytes;
            for (int j = 0; j < p.width; ++j)
                out[j] = mk[SourceColumnOf(j, W, p.width)];
        }
        if (i + 1 < p.height) {
            RequestRow(r, SourceRowOf(i + 1, H, p.height));
            if (int16_t status = m.AdvanceState()) {
                p.nextRow = i + 1;
                return status;
            }
        }
    }
    p.nextRow = p.height;
    m.dataPending = false;
    p.displayPixels = r.displayPixels;
    return 0;
}

// A crop of the image in the host's own buffers (the art module).
int16_t BuildCrop(ModuleState& m, PreviewProxy& p, const PIRect& req)
{
    FilterRecord& r = *m.record;
    m.dataPending = false;
    int w = Width(req), h = Height(req);
    if (w > Width(r.filterRect))
        w = Width(r.filterRect);
    if (h > Height(r.filterRect))
        h = Height(r.filterRect);
    p.width = w;
    p.height = h;
    r.inRect = r.outRect = MakeRect(req.top, req.left, req.top + h, req.left + w);
    AllPlanes(r);
    if (r.haveMask)
        r.maskRect = r.outRect;
    r.inputRate = 0x00010000;
    if (r.haveMask)
        r.maskRate = 0x00010000;
    r.inputPadding = r.outputPadding = -1;
    if (r.haveMask && r.isFloating)
        r.maskPadding = -1;
    m.AdvanceState();
    // A pending answer also makes AdvanceState return 1, so failure is told by result and not by
    // the return value.
    if (m.result != 0)
        return 1;
    // A pending AdvanceState has just raised dataPending; buffers already present in the record
    // count as delivered and clear it again.
    if (r.outData && r.inData)
        m.dataPending = false;
    p.planes = r.planes;
    // The host's buffers are borrowed without a copy, so these pointers last only as long as the
    // host keeps them.
    p.source = static_cast<uint8_t*>(r.inData);
    p.result = static_cast<uint8_t*>(r.outData);
    p.mask = static_cast<uint8_t*>(r.maskData);
    p.sourceRowBytes = r.inRowBytes;
    p.resultRowBytes = r.outRowBytes;
    p.maskRowBytes = r.maskRowBytes;
    p.ownsBuffers = p.ownsResult = 0;
    p.useMask = 1;
    p.displayPixels = r.displayPixels;
    return m.dataPending ? 1 : 0;
}

}  // namespace

int16_t BuildPreview(ModuleState& m, PreviewProxy& p, const PIRect& requested)
{
    if (!m.record)
        return 1;
    const int reqW = Width(requested), reqH = Height(requested);
    switch (m.builder) {
    case Builder::WholeRect:
        return BuildWhole(m, p, reqW, reqH);
    case Builder::Crop:
        return BuildCrop(m, p, requested);
    case Builder::RowByRow:
    default:
        return BuildRows(m, p, reqW, reqH);
    }
}

void SetUpPixelMap(PreviewProxy& p, const FilterRecord& r, bool artModule)
{
    PIModulePixelMap& map = p.pixelMap;
    map = PIModulePixelMap{};
    map.version = 1;
    map.bounds = PIRect32{0, 0, p.height, p.width};
    map.imageMode = r.imageMode;
    map.rowBytes = p.resultRowBytes;
    map.colBytes = r.outHiPlane - r.outLoPlane + 1;
    map.planeBytes = 1;
    uint8_t* shown = p.showResult == 1 ? p.result : p.source;
    map.baseAddr = shown;
    if (p.useMask != 1)
        return;
    if (r.isFloating) {
        p.pixelMask = PIPixelMask{nullptr, artModule ? r.maskData : p.mask,
                                  artModule ? r.maskRowBytes : p.maskRowBytes, 1, 0};
        // The map points into the proxy itself, so the proxy has to stay alive while the map is in
        // use.
        map.masks = &p.pixelMask;
    } else if (r.inLayerPlanes != 0 && r.inTransparencyMask != 0) {
        uint8_t* plane;
        int32_t rowBytes;
        if (artModule) {
            // The last plane of each pixel serves as the mask: with planes 0 to 3 it starts 3
            // bytes in and steps 4 bytes, as the pixels do.
            plane = static_cast<uint8_t*>(r.outData) + (r.outHiPlane - r.outLoPlane);
            rowBytes = r.outRowBytes;
        } else {
            plane = p.showResult == 1 ? p.result + (r.outHiPlane - r.outLoPlane) : p.source + (r.inHiPlane - r.inLoPlane);
            rowBytes = p.resultRowBytes;
        }
        p.pixelMask = PIPixelMask{nullptr, plane, rowBytes, r.outHiPlane - r.outLoPlane + 1, 0};
        map.masks = &p.pixelMask;
    }
}

}  // namespace qdf
