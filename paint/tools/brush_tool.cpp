// The brush engine: dab spacing along the mouse path, the stroke's selection mask and
// redrawing the view rectangle under each dab.
#include "brush_tool.h"

#include "dab_blend.h"
#include "image_helpers.h"
#include "tool_services.h"
#include "win/guard.h"

// Runs a stroke as a chain: the press sets the spacing threshold and builds the mask, each move
// walks the line from the previous point, and PlaceDab lays a dab through LayDab and PaintDab
// before redrawing it. LayDab hands the dab's rectangle to PaintDab in m_rcWork, so a derived tool
// can replace the painting alone. The mask lives from the press to the release, and m_mask points
// into the pixels of m_pMaskImage. Mouse points and m_ptPrev are view coordinates, while PlaceDab,
// LayDab and m_ptLastDab work in image coordinates.
CBrushTool::CBrushTool() = default;

CBrushTool::~CBrushTool()
{
    FreeSelectionMask();
}

void CBrushTool::FreeSelectionMask()
{
    // The pixel access goes before the image it was made for. Resetting m_mask at the end drops
    // its pointer into the released rows.
    FreePixelAccess(m_pMaskAccess);
    m_pMaskAccess = nullptr;
    if (m_pMaskImage)
        m_pMaskImage->Release();
    m_pMaskImage = nullptr;
    if (m_hMask)
        DeleteFragment(m_hMask);
    m_hMask = nullptr;
    m_mask = brush::StrokeMask();
}

void CBrushTool::SetSelectionMask(LPFRG fragment, CZenborView* view)
{
    // The old mask is freed first, and m_mask is filled in last. Each early return below therefore
    // leaves m_mask in its default state, which masks nothing.
    FreeSelectionMask();
    if (!fragment)
        return;
    GetFragmentBoundRect(fragment, &m_rcMask);
    m_bMaskInverted = IsFrgInverted(fragment) ? 1 : 0;
    m_hMask = CreateEmptyMask(&m_rcMask);
    if (!m_hMask)
        return;
    PutFragmentToMask(m_hMask, fragment, FRGMASK_BRUSH);
    // The mask of the shape itself (edge hiding off) is inverted here; the document's
    // smoothed mask already holds the selection's coverage.
    bool holdsShape = true;
    CToolServices* services = ToolServices();
    if (services->EdgeHidingDegree() == 0) {
        m_pMaskImage = GetMaskWA(m_hMask);
    } else {
        if (WA* smoothed = services->SelectionMask(view)) {
            m_pMaskImage = smoothed;
            // FreeSelectionMask releases m_pMaskImage whichever way it was obtained, so the
            // service's shared image needs a reference of its own here.
            m_pMaskImage->AddRef();
        }
        holdsShape = false;
    }
    if (!m_pMaskImage)
        return;
    m_pMaskAccess = NewPixelAccess(m_pMaskImage, 0);
    if (!m_pMaskAccess || !m_pMaskImage->RowBits(0))
        return;
    m_mask.bits = m_pMaskImage->RowBits(0);
    m_mask.stride = m_pMaskImage->m_nBytesPerRow;
    m_mask.x = m_rcMask.x;
    m_mask.y = m_rcMask.y;
    // Never past the mask image, whatever rectangle it was made for.
    m_mask.width = m_rcMask.width < m_pMaskImage->m_nWidth ? m_rcMask.width : m_pMaskImage->m_nWidth;
    m_mask.height = m_rcMask.height < m_pMaskImage->m_nHeight ? m_rcMask.height : m_pMaskImage->m_nHeight;
    m_mask.inverted = m_bMaskInverted != 0;
    // For an inverted selection with edge hiding at 0 both flags are true. With a smoothed mask,
    // inverted stays true but invertInside is false, because that image must not be turned round a
    // second time.
    m_mask.invertInside = m_mask.inverted && holdsShape;
}

int CBrushTool::GetMaskAtPoint(const POINT* imagePoint)
{
    return m_mask.WeightAt(imagePoint->x, imagePoint->y);
}

int CBrushTool::GetMaskAt(int x, int y)
{
    return m_mask.WeightAt(x, y);
}

int CBrushTool::MaskWeightInImage(int x, int y) const
{
    // The image test applies only when there is a mask. Without one, a point outside the image
    // still gets the default weight from WeightAt.
    if (m_mask.bits && (x < 0 || y < 0 || x >= m_rcImage.right || y >= m_rcImage.bottom))
        return 0;
    return m_mask.WeightAt(x, y);
}

void CBrushTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    CToolMy::OnLButtonDown(flags, x, y, view);
    if (!(flags & MK_LBUTTON) || m_bTracking != 1)
        return;
    m_bFirstDabPending = 1;
    m_ptPrev = POINT{x, y};
    // Computed once per stroke, so brush size and divisor must be set before the press; later
    // changes take effect with the next stroke.
    m_nSpacingThreshold = brush::SpacingThreshold(m_nBrushW, m_nBrushH, m_nSpacingDivisor);
    SetSelectionMask(ToolServices()->Selection(view), view);
    if (m_bDrawFirstDab)
        PlaceDabAtViewPoint(x, y);
}

namespace {

// A system callback: no exception goes back through the system.
void CALLBACK DabAlongLine(int x, int y, LPARAM tool)
{
    win::Catch([&] { reinterpret_cast<CBrushTool*>(tool)->PlaceDab(x, y); });
}

}  // namespace

void CBrushTool::OnMouseMove(UINT flags, int x, int y, CZenborView* view)
{
    if (!(flags & MK_LBUTTON) || m_bTracking != 1) {
        CSelect::OnMouseMove(flags, x, y, view);
        return;
    }
    POINT from, to;
    ViewPointToImage(m_ptPrev, &from, view);
    ViewPointToImage(POINT{x, y}, &to, view);
    ::LineDDA(from.x, from.y, to.x, to.y, DabAlongLine, reinterpret_cast<LPARAM>(this));
    // LineDDA leaves out the end point: a move from column 0 to 3 visits 0, 1 and 2. Column 3 is
    // visited as the start of the next move.
    m_ptPrev = POINT{x, y};
}

void CBrushTool::OnLButtonUp(UINT, int x, int y, int*, CZenborView*)
{
    FreeSelectionMask();
    EndStroke(x, y);
}

void CBrushTool::EndStroke(int x, int y)
{
    int scratch = 0;
    CToolMy::OnLButtonUp(0, x, y, &scratch, m_pView);
}

void CBrushTool::PlaceDabAtViewPoint(int x, int y)
{
    POINT p;
    ViewPointToImage(POINT{x, y}, &p, m_pView);
    PlaceDab(p.x, p.y);
}

void CBrushTool::PlaceDab(int x, int y)
{
    // A point too close to the last dab paints nothing, so there is nothing to redraw either.
    if (!LayDab(x, y))
        return;
    RECT viewRect;
    ImageRectToView(m_rcWork, &viewRect, m_pView);
    RedrawRect(&viewRect, m_pView);
}

bool CBrushTool::LayDab(int x, int y)
{
    m_ptDab = POINT{x, y};
    if (!brush::DabDue(m_bFirstDabPending != 0, m_ptLastDab.x, m_ptLastDab.y, x, y, m_nSpacingThreshold))
        return false;
    const brush::Rect r = brush::DabRectAt(x, y, m_nBrushW, m_nBrushH);
    m_rcWork = RECT{r.left, r.top, r.right, r.bottom};
    PaintDab();
    // The last dab moves on only when one was painted. Skipped points thus add up, and the spacing
    // carries over from one mouse move to the next.
    m_ptLastDab = m_ptDab;
    m_bFirstDabPending = 0;
    return true;
}

BOOL CBrushTool::PaintDab()
{
    const pixel::ImageView view = ImageRows();
    const pixel::Rect work{int(m_rcWork.left), int(m_rcWork.top), int(m_rcWork.right - m_rcWork.left),
                           int(m_rcWork.bottom - m_rcWork.top)};
    BlendColour(view, work, pixel::Rgb{m_paint[0], m_paint[1], m_paint[2]},
                [&](int y, int x0, int x1, uint8_t* weights) { m_mask.WeightRow(y, x0, x1, weights); });
    return TRUE;
}

void CBrushTool::CountRedraw(CZenborView* view)
{
    // A long stroke is shown while the button is held, not only when the queue empties.
    if (++m_nRedrawCount >= m_nRedrawBatch) {
        ::UpdateWindow(ToolServices()->ViewWindow(view));
        // With the default batch of 30, the thirtieth successful redraw forces the window to paint
        // and the count starts again.
        m_nRedrawCount = 0;
    }
}

void CBrushTool::RedrawRect(const RECT* viewRect, CZenborView* view)
{
    if (view && ToolServices()->RedrawViewRect(view, *viewRect))
        CountRedraw(view);
}

void CBrushTool::RedrawRegion(CRgn* viewRegion, CZenborView* view)
{
    HRGN rgn = viewRegion ? HRGN(viewRegion->m_hObject) : nullptr;
    if (view && rgn && ToolServices()->RedrawViewRegion(view, rgn))
        CountRedraw(view);
}

void CBrushTool::QueueLine(int, int, int, int) {}
