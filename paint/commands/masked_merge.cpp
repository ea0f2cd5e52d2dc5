// The masked merge through a selection fragment.
#include "masked_merge.h"

#include <algorithm>

#include "shell_services.h"
#include "win/fragment.h"
#include "win/global_block.h"
#include "win/image_ref.h"
#include "win/pixel_access.h"

namespace {

struct EndSmooth {
    void operator()(HSMOOTHEDGE state) const noexcept { EndSmoothEdge(state); }
};
// Owns the smoothed-edge state.
using SmoothRef = win::Owner<HSMOOTHEDGE, EndSmooth>;

// A row through an accessor; null for a row the accessor does not give.
BYTE* RowOf(WAPIX& access, int row)
{
    return win::SafeGetRow(row, &access);
}

}  // namespace

void CMaskedMerge::RunRow(MergeMode mode)
{
    m_pfnRow(m_pBaseRow, m_pProcessedRow, m_pWeightRow, m_rect.x, m_rect.width, mode);
}

BOOL CMaskedMerge::Merge(WA* base, WA* processed, LPFRG fragment)
{
    return Merge(base, processed, fragment, ShellServices()->EdgeHidingDegree());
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

    win::Fragment mask(CreateEmptyMask(&m_rect));
    if (!mask)
        return FALSE;
    PutFragmentToMask(mask.get(), fragment, FRGMASK_SHAPE);

    if (edgeDegree > 0) {
        win::GlobalBlock weightBlock(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(m_rect.width));
        win::GlobalLockScope weights(weightBlock.get());
        if (!weights.data())
            return FALSE;
        SmoothRef smooth(InitSmoothEdge(mask.get(), edgeDegree));
        if (!smooth)
            return FALSE;
        WAPIX baseAccess(base, 1);
        WAPIX processedAccess(processed, 0);
        m_pWeightRow = weights.as<BYTE>();
        // The smoothed rows read 0 inside the shape: the base's share. An inverted
        // fragment selects the outside, where they read 255: there they are the coverage.
        const MergeMode mode = inverted ? MergeMode::A : MergeMode::B;
        for (int y = m_rect.y; y < m_rect.y + m_rect.height; ++y) {
            m_pBaseRow = RowOf(baseAccess, y);
            m_pProcessedRow = RowOf(processedAccess, y);
            if (!m_pBaseRow || !m_pProcessedRow)
                continue;
            GetSmoothEdge(weights.as<BYTE>(), y, m_rect.x, m_rect.width, edgeDegree, smooth.get());
            RunRow(mode);
        }
        m_pWeightRow = nullptr;
        return TRUE;
    }

    win::ImageRef maskImage(GetMaskWA(mask.get()));
    if (!maskImage)
        return TRUE;
    WAPIX baseAccess(base, 1);
    WAPIX processedAccess(processed, 0);
    WAPIX maskAccess(maskImage.get(), 0);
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
