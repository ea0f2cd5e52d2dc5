// The masked merge through a selection fragment.
#include "masked_merge.h"

#include <algorithm>

#include "command_services.h"

namespace {

// Owns one fragment-library mask.
struct MaskRef {
    LPFRG mask;
    ~MaskRef() { DeleteFragment(mask); }
};

// Owns one reference on an image.
struct ImageRef {
    WA* image;
    ~ImageRef()
    {
        if (image)
            image->Release();
    }
};

// Owns the smoothed-edge state.
struct SmoothRef {
    HSMOOTHEDGE state;
    ~SmoothRef()
    {
        if (state)
            EndSmoothEdge(state);
    }
};

// A locked, zero-filled movable global memory block.
struct GlobalRow {
    HGLOBAL block = nullptr;
    BYTE* bytes = nullptr;
    explicit GlobalRow(int size)
    {
        block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(size));
        if (block)
            bytes = static_cast<BYTE*>(::GlobalLock(block));
    }
    ~GlobalRow()
    {
        if (!block)
            return;
        if (bytes)
            ::GlobalUnlock(block);
        ::GlobalFree(block);
    }
    GlobalRow(const GlobalRow&) = delete;
    GlobalRow& operator=(const GlobalRow&) = delete;
};

// A row through an accessor; null for a row the accessor does not give.
BYTE* RowOf(WAPIX& access, int row)
{
    try {
        return access.GetAccessToRow(row);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

void CMaskedMerge::RunRow(MergeMode mode)
{
    m_pfnRow(m_pBaseRow, m_pProcessedRow, m_pWeightRow, m_rect.x, m_rect.width, mode);
}

BOOL CMaskedMerge::Merge(WA* base, WA* processed, LPFRG fragment)
{
    return Merge(base, processed, fragment, CommandServices()->EdgeHidingDegree());
}

BOOL CMaskedMerge::Merge(WA* base, WA* processed, LPFRG fragment, int edgeDegree)
{
    if (!base || !processed || !fragment)
        return FALSE;
    WAINFO info{};
    processed->GetInfo(&info);
    m_pfnRow = MergeRowForKind(info.nKind);
    // Both images are walked with the processed image's rows and columns: a base of
    // another kind or size would be written outside its rows.
    if (!m_pfnRow || base->m_nKind != info.nKind || base->m_nWidth != info.nWidth ||
        base->m_nHeight != info.nHeight)
        return FALSE;

    const BOOL inverted = IsFrgInverted(fragment);
    if (inverted) {
        m_rect = QNRect{0, 0, info.nWidth, info.nHeight};
    } else {
        if (!GetFragmentBoundRect(fragment, &m_rect))
            m_rect = QNRect{0, 0, 0, 0};
        // A shape reaching past the image merges only the part inside it.
        const int left = std::max(m_rect.x, 0), bottom = std::max(m_rect.y, 0);
        const int right = std::min(m_rect.x + m_rect.width, info.nWidth);
        const int top = std::min(m_rect.y + m_rect.height, info.nHeight);
        m_rect = QNRect{left, bottom, std::max(right - left, 0), std::max(top - bottom, 0)};
    }
    if (m_rect.width <= 0 || m_rect.height <= 0)
        return TRUE;

    MaskRef mask{CreateEmptyMask(&m_rect)};
    if (!mask.mask)
        return FALSE;
    PutFragmentToMask(mask.mask, fragment, FRGMASK_SHAPE);

    if (edgeDegree > 0) {
        GlobalRow weights(m_rect.width);
        if (!weights.bytes)
            return FALSE;
        SmoothRef smooth{InitSmoothEdge(mask.mask, edgeDegree)};
        if (!smooth.state)
            return FALSE;
        WAPIX baseAccess(base, 1);
        WAPIX processedAccess(processed, 0);
        m_pWeightRow = weights.bytes;
        // The smoothed rows read 0 inside the shape: the base's share. An inverted
        // fragment selects the outside, where they read 255: there they are the coverage.
        const MergeMode mode = inverted ? MergeMode::A : MergeMode::B;
        for (int y = m_rect.y; y < m_rect.y + m_rect.height; ++y) {
            m_pBaseRow = RowOf(baseAccess, y);
            m_pProcessedRow = RowOf(processedAccess, y);
            if (!m_pBaseRow || !m_pProcessedRow)
                continue;
            GetSmoothEdge(weights.bytes, y, m_rect.x, m_rect.width, edgeDegree, smooth.state);
            RunRow(mode);
        }
        m_pWeightRow = nullptr;
        return TRUE;
    }

    ImageRef maskImage{GetMaskWA(mask.mask)};
    if (!maskImage.image)
        return TRUE;
    WAPIX baseAccess(base, 1);
    WAPIX processedAccess(processed, 0);
    WAPIX maskAccess(maskImage.image, 0);
    const MergeMode mode = inverted ? MergeMode::B : MergeMode::A;
    for (int i = 0; i < m_rect.height; ++i) {
        m_pBaseRow = RowOf(baseAccess, m_rect.y + i);
        m_pProcessedRow = RowOf(processedAccess, m_rect.y + i);
        m_pWeightRow = RowOf(maskAccess, i);
        if (m_pBaseRow && m_pProcessedRow && m_pWeightRow)
            RunRow(mode);
    }
    m_pWeightRow = nullptr;
    return TRUE;
}
