// The art filter engine's ring, margins and resumable run.
#include "artengine.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zenbor {

// Feeds source rows one at a time through a ring of row buffers with repeated edge pixels and has
// FilterRow compute each output row from that ring. An image run asks the host for every row,
// while a preview reads rows straight from memory, but both meet in Step. Each pass sets its
// geometry in BeginPass, allocates the ring, steps past the bottom by lag_ rows and frees the
// ring. The image run can return halfway and continue on the next call, because currentRow,
// fetchNeeded, firstFill and the ring survive between calls.
pixel::ImageView TileView(const void* data, ptrdiff_t rowBytes, int width, int height, int planes)
{
    pixel::ImageView v;
    if (!data || height <= 0)
        return v;
    // Bottom-up numbering over rows stored top first: row 0 is the last stored row.
    v.bits = static_cast<uint8_t*>(const_cast<void*>(data)) + ptrdiff_t(height - 1) * rowBytes;
    // With 3 rows of 100 bytes, bits points at byte 200 and each step up the view goes back 100
    // bytes.
    v.stride = -rowBytes;
    v.width = width;
    v.height = height;
    v.kind = planes == 3 ? pixel::kTrue : planes == 1 ? pixel::kGrey : 0;
    return v;
}

ArtFilterEngine::ArtFilterEngine(qdf::ModuleState& module, Rnd& rnd) : m_(module), rnd_(rnd) {}

void ArtFilterEngine::BeginPass(bool preview)
{
    previewMode = preview ? 1 : 0;
    if (preview && proxy) {
        width_ = proxy->width;
        planes_ = proxy->planes;
        area_ = Area{0, 0, proxy->width, proxy->height};
    } else {
        FilterRecord& r = rec();
        planes_ = r.planes;
        area_ = AreaOf(r.filterRect);
        width_ = area_.width();
    }
}

int ArtFilterEngine::AllocRows()
{
    // The pass must be set up first, since the buffer size depends on width_ and planes_;
    // previewMode therefore has to be right before this call.
    BeginPass(previewMode != 0);
    const size_t bytes = size_t(std::max(width_, 0)) * size_t(planes_) + size_t(planes_) * size_t(margin) * 2 + 16;
    try {
        store_.assign(size_t(std::max(rowCount, 1)), std::vector<uint8_t>(bytes, 0));
        ring_.resize(store_.size());
        // ring_ holds only pointers into store_, so rotating the ring moves no pixel bytes, and
        // store_ must not be resized while ring_ is in use.
        for (size_t j = 0; j < store_.size(); ++j)
            ring_[j] = store_[j].data();
    } catch (const std::bad_alloc&) {
        FreeRows();
        m_.result = PI_ERR_MEMORY;
        return PI_ERR_MEMORY;
    }
    allocated = 1;
    m_.result = 0;
    return 0;
}

int ArtFilterEngine::AllocExtra(std::vector<uint8_t>& buffer, size_t bytes)
{
    try {
        buffer.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        FreeRows();
        return m_.result = PI_ERR_MEMORY;
    }
    return 0;
}

void ArtFilterEngine::FreeRows()
{
    store_.clear();
    store_.shrink_to_fit();
    ring_.clear();
    allocated = 0;
    fetchNeeded = 1;
}

void ArtFilterEngine::FillRingRow(uint8_t* row, const uint8_t* src)
{
    const size_t p = size_t(planes_);
    if (width_ <= 0)
        return;
    memcpy(row + size_t(margin) * p, src, size_t(width_) * p);
    const uint8_t* first = row + size_t(margin) * p;
    const uint8_t* last = row + size_t(margin + width_ - 1) * p;
    // With margin 2, width 5 and one plane, the source lands in bytes 2 to 6, byte 2 is repeated
    // in 0 and 1, and byte 6 in 7 and 8.
    for (int i = 0; i < margin; ++i) {
        memcpy(row + size_t(i) * p, first, p);
        memcpy(row + size_t(margin + width_ + i) * p, last, p);
    }
}

void ArtFilterEngine::RotateRing()
{
    if (ring_.size() > 1)
        std::rotate(ring_.begin(), ring_.begin() + 1, ring_.end());
}

void ArtFilterEngine::Step(const uint8_t* src, uint8_t* out, int outY, bool first)
{
    // The first row goes into every slot, so a filter looking above the top edge sees the top row
    // repeated.
    if (first) {
        for (uint8_t* row : ring_)
            FillRingRow(row, src);
    } else {
        RotateRing();
        FillRingRow(ring_.back(), src);
    }
    // While the output still trails above the area there is no output row, but the ring has to
    // advance all the same.
    if (out)
        FilterRow(out, src, outY);
}

int ArtFilterEngine::Fetch()
{
    if (m_.AdvanceState() == 0)
        return 0;
    // If the run is to be resumed, the ring must stay, as its earlier rows are not fetched again.
    if (!m_.ResumeLater())
        FreeRows();
    return 1;
}

bool ArtFilterEngine::Aborted(int done, int total)
{
    FilterRecord& r = rec();
    if (r.progressProc)
        r.progressProc(done, total);
    if (r.abortProc && r.abortProc()) {
        m_.result = PI_ERR_USERCANCEL;
        return true;
    }
    return false;
}

int ArtFilterEngine::ProcessImageRow(int y)
{
    FilterRecord& r = rec();
    // With bottom 10 and lag_ 2, steps 10 and 11 both read row 9 and write rows 8 and 9.
    const int inY = std::min(y, area_.bottom - 1);
    const int outY = y - lag_;
    if (fetchNeeded) {
        // Cleared before the request, so that a resumed run uses the row the host has delivered by
        // then instead of asking for it again.
        fetchNeeded = 0;
        r.inRect = qdf::MakeRect(inY, area_.left, inY + 1, area_.right);
        if (outY >= area_.top)
            r.outRect = qdf::MakeRect(outY, area_.left, outY + 1, area_.right);
        else
            r.outRect = PIRect{};
        if (Fetch())
            return 1;
    }
    const bool first = firstFill != 0;
    firstFill = 0;
    Step(static_cast<const uint8_t*>(r.inData), outY >= area_.top ? static_cast<uint8_t*>(r.outData) : nullptr,
         outY, first);
    // Reached only once the row is done, so an interrupted row is taken up again at the same
    // currentRow.
    fetchNeeded = 1;
    ++currentRow;
    return 0;
}

void ArtFilterEngine::ProcessPreviewRow(int y)
{
    const int inY = std::min(y, proxy->height - 1);
    const int outY = y - lag_;
    const uint8_t* src = proxy->source + ptrdiff_t(inY) * proxy->sourceRowBytes;
    uint8_t* out = outY >= 0 ? proxy->result + ptrdiff_t(outY) * proxy->resultRowBytes : nullptr;
    Step(src, out, outY, y == 0 && previewFillsRing_);
}

void ArtFilterEngine::Run()
{
    FilterRecord& r = rec();
    BeginPass(false);
    // On a resumed call the ring is still allocated, and both its contents and currentRow must be
    // left as they are.
    if (!allocated) {
        if (AllocRows() != 0)
            return;
        currentRow = r.filterRect.top;
    }
    r.inRect.left = r.outRect.left = int16_t(area_.left);
    r.inRect.right = r.outRect.right = int16_t(area_.right);
    r.inLoPlane = r.outLoPlane = 0;
    r.inHiPlane = r.outHiPlane = int16_t(planes_ - 1);
    r.maskRect = PIRect{};
    r.inputRate = r.maskRate = 0x10000;
    const int end = area_.bottom + lag_;
    for (int y = currentRow; y < end; ++y) {
        if (Aborted(y - area_.top, end - area_.top))
            break;
        if (ProcessImageRow(y) != 0) {
            // Returning here keeps the ring and the requested rectangles for the next call; all
            // other exits go on to the cleanup below.
            if (m_.ResumeLater())
                return;
            break;
        }
    }
    // Empty rectangles tell the host that the filter wants no further Continue calls.
    r.outRect = PIRect{};
    r.inRect = PIRect{};
    FreeRows();
}

void ArtFilterEngine::RunPreview()
{
    if (!proxy || !proxy->source || !proxy->result)
        return;
    // Must precede AllocRows, which picks the preview or the image geometry by this flag.
    previewMode = 1;
    if (AllocRows() != 0)
        return;
    for (int y = 0; y < proxy->height + lag_; ++y)
        ProcessPreviewRow(y);
    FreeRows();
}

void ArtFilterEngine::FilterRow(uint8_t* out, const uint8_t*, int)
{
    const uint8_t* last = ring_.back() + size_t(margin) * size_t(planes_);
    const int n = width_ * planes_;
    // The base filter adds noise of 0 to 63, with a separate draw for every byte, so the planes of
    // a pixel get different amounts.
    for (int i = 0; i < n; ++i)
        out[i] = uint8_t(last[i] + (rnd_.Next() & 63));
}

}  // namespace zenbor
