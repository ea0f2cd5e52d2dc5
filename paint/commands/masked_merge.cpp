// The masked merge through a selection fragment.
#include "masked_merge.h"

#include <algorithm>

#include "command_services.h"
#include "win/fragment.h"
#include "win/global_block.h"
#include "win/image_ref.h"
#include "win/pixel_access.h"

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

    win::Fragment mask(CreateEmptyMask(&m_rect));
    if (!mask)
        return FALSE;
    PutFragmentToMask(mask.get(), fragment, FRGMASK_SHAPE);

    win::PixelAccess baseAccess(base, 1), processedAccess(processed, 0);
    if (edgeDegree > 0) {
        // The weights of a row: a locked, zero-filled movable global block.
        win::GlobalBlock block(GMEM_MOVEABLE | GMEM_ZEROINIT, SIZE_T(m_rect.width));
        win::GlobalLockScope weights(block.get());
        if (!weights.data())
            return FALSE;
        win::SmoothEdge smooth(InitSmoothEdge(mask.get(), edgeDegree));
        if (!smooth)
            return FALSE;
        m_pWeightRow = weights.as<BYTE>();
        // The smoothed rows read 0 inside the shape: the base's share. An inverted
        // fragment selects the outside, where they read 255: there they are the coverage.
        const MergeMode mode = inverted ? MergeMode::A : MergeMode::B;
        for (int y = m_rect.y; y < m_rect.y + m_rect.height; ++y) {
            m_pBaseRow = win::SafeGetRow(y, baseAccess.get());
            m_pProcessedRow = win::SafeGetRow(y, processedAccess.get());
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
    win::PixelAccess maskAccess(maskImage.get(), 0);
    const MergeMode mode = inverted ? MergeMode::B : MergeMode::A;
    for (int i = 0; i < m_rect.height; ++i) {
        m_pBaseRow = win::SafeGetRow(m_rect.y + i, baseAccess.get());
        m_pProcessedRow = win::SafeGetRow(m_rect.y + i, processedAccess.get());
        m_pWeightRow = win::SafeGetRow(i, maskAccess.get());
        if (m_pBaseRow && m_pProcessedRow && m_pWeightRow)
            RunRow(mode);
    }
    m_pWeightRow = nullptr;
    return TRUE;
}
