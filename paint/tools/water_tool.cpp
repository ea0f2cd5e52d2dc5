// The water brush: settings, its two kinds of press and the dabs of each.
#include "water_tool.h"

#include <cstring>
#include <memory>
#include <new>

#include "dravel_res.h"
#include "effect_panes.h"
#include "image_helpers.h"
#include "tool_services.h"
#include "win/image_ref.h"

namespace {
// A press clamps the settings, then prepares one of two strokes: type 0 builds a weight mask and
// an empty colour memory, type 1 builds a dab image and displacement profile. The preparation
// comes before the base class's press, and PaintDab hands the prepared buffers to the pixel
// routines in brush for each dab. The weights last until EndStroke and the smear buffers until the
// button release; both are also freed when the press starts no tracking. The three settings are
// read from the profile in the constructor and written back in the destructor.
const char kSection[] = "WATERBRUSH";
}

// Both presses ask this before they allocate anything. A view without an image is refused
// silently; the message box appears only for an image of another kind.
BOOL AcceptsGreyOrTruecolor(CZenborView* view)
{
    WA* image = ToolServices()->Image(view);
    if (!image)
        return FALSE;
    if (image->m_nKind == WA_KIND_TRUE || image->m_nKind == WA_KIND_GRAY)
        return TRUE;
    AfxMessageBox(IDS_NOT_FOR_PALETTED, MB_ICONSTOP);
    return FALSE;
}

CWaterBrushTool::CWaterBrushTool()
{
    CToolServices* s = ToolServices();
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_WATER));
    m_water.size = s->GetProfileInt(kSection, "BRUSHSIZE", 10);
    m_water.strength = s->GetProfileInt(kSection, "BRUSHEDGE", 1);
    m_water.type = s->GetProfileInt(kSection, "WATERTO", 0);
    // Profile values are clamped before the pane is made, so the pane starts from values in range.
    brush::ClampWaterValues(&m_water);
    s->CheckBrushBarButton(ID_TOOL_WATER, TRUE);
    int templateId = 0;
    switch (s->InterfaceLevel()) {
    case 0: m_pPane = new CWaterSizePane(this), templateId = IDD_WATER_SIZE; break;
    case 1: m_pPane = new CWaterTypePane(this), templateId = IDD_WATER_TYPE; break;
    case 2: m_pPane = new CWaterProPane(this), templateId = IDD_WATER_PRO; break;
    // Any other level creates no pane and leaves the template id at 0.
    default: break;
    }
    s->SetAttribPane(m_pPane, templateId);
    brush::FillTrigTables(&m_trig);
    m_nBrushW = m_nBrushH = 20;
}

CWaterBrushTool::~CWaterBrushTool()
{
    CToolServices* s = ToolServices();
    s->CheckBrushBarButton(ID_TOOL_WATER, FALSE);
    // The services let go of the pane before it is deleted, so they are not left with a dangling
    // pointer.
    s->SetAttribPane(nullptr, 0);
    s->WriteProfileInt(kSection, "BRUSHSIZE", m_water.size);
    s->WriteProfileInt(kSection, "BRUSHEDGE", m_water.strength);
    s->WriteProfileInt(kSection, "WATERTO", m_water.type);
    delete m_pPane;
    m_pPane = nullptr;
    FreeWeights();
    FreeSmear();
}

// Resets both pointers to null, so repeated calls from a press, EndStroke and the destructor are
// harmless.
void CWaterBrushTool::FreeWeights()
{
    delete[] m_pWeights;
    delete[] m_pDabBuffer;
    m_pWeights = m_pDabBuffer = nullptr;
}

// Copes with a half-built set, which is how PressSmear backs out of a failed allocation. The pixel
// access goes before the image it was made from.
void CWaterBrushTool::FreeSmear()
{
    FreePixelAccess(m_pSmearAccess);
    m_pSmearAccess = nullptr;
    if (m_pSmearImage)
        m_pSmearImage->Release();
    m_pSmearImage = nullptr;
    delete[] m_pAcross;
    delete[] m_pDown;
    m_pAcross = m_pDown = nullptr;
}

int CWaterBrushTool::GetMaskAtPoint(const POINT* p)
{
    return MaskWeightInImage(p->x, p->y);
}

int CWaterBrushTool::GetMaskAt(int x, int y)
{
    return MaskWeightInImage(x, y);
}

void CWaterBrushTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    // Panes may have left anything: the press works with values in their ranges.
    brush::ClampWaterValues(&m_water);
    if (m_water.type == 0)
        PressWaterDrop(flags, x, y, view);
    else if (m_water.type == 1)
        PressSmear(flags, x, y, view);
}

void CWaterBrushTool::PressWaterDrop(UINT flags, int x, int y, CZenborView* view)
{
    if (!AcceptsGreyOrTruecolor(view))
        return;
    const int size = m_water.size;
    m_nBrushW = m_nBrushH = size;
    FreeWeights();
    const size_t n = size_t(size) * size_t(size);
    m_pDabBuffer = new (std::nothrow) BYTE[n]();
    m_pWeights = new (std::nothrow) BYTE[n]();
    // The shape builder's work area has one more row and column than the dab: size 10 needs 100
    // bytes of weights but 121 ints here. It is freed on return, while the weights must outlive
    // the press.
    std::unique_ptr<int[]> scratch(new (std::nothrow) int[size_t(size + 1) * size_t(size + 1)]);
    if (!m_pDabBuffer || !m_pWeights || !scratch) {
        FreeWeights();
        return;
    }
    // A round dab softened by a fixed edge of 40.
    brush::BuildDabShape(m_pDabBuffer, size, size, 1, 40, brush::ByteView(), scratch.get());
    std::memcpy(m_pWeights, m_pDabBuffer, n);
    // Each stroke starts with no colours carried over from the one before.
    m_memory.Clear();
    CBrushTool::OnLButtonDown(flags, x, y, view);
    // Set after the base press so that this value, based on the dab's size, is the one that stays
    // in force.
    m_nSpacingThreshold = brush::SpacingThresholdAtLeastOne(size, size, m_nSpacingDivisor);
    // Without tracking there is no stroke to use the weights, so they go at once.
    if (m_bTracking != 1)
        FreeWeights();
}

void CWaterBrushTool::PressSmear(UINT flags, int x, int y, CZenborView* view)
{
    if (!AcceptsGreyOrTruecolor(view))
        return;
    m_nSpacingDivisor = 5;
    const int size = m_water.size;
    m_nBrushW = m_nBrushH = size;
    FreeWeights();
    FreeSmear();
    // The dab image and the profile: when they cannot be had, the stroke changes nothing.
    if (WA* image = ToolServices()->Image(view)) {
        m_pSmearImage = NewImageWithPalette(image->m_nKind, size, size,
                                            image->m_nKind == WA_KIND_TRUE ? nullptr : image->Palette());
        m_pSmearAccess = m_pSmearImage ? NewPixelAccess(m_pSmearImage, 1) : nullptr;
        // SmearProfile fills up to size + 1 entries, so the 16 extra ints more than cover the last
        // one.
        m_pAcross = new (std::nothrow) int[size_t(size) + 16]();
        m_pDown = new (std::nothrow) int[size_t(size) + 16]();
        if (!m_pSmearAccess || !m_pAcross || !m_pDown)
            FreeSmear();
        else
            brush::SmearProfile(size, m_pAcross, m_pDown);
    }
    CBrushTool::OnLButtonDown(flags, x, y, view);
    if (m_bTracking != 1)
        FreeSmear();
}

// Returns TRUE even when it paints nothing, as for a smear without its buffers.
BOOL CWaterBrushTool::PaintDab()
{
    const brush::Rect dab{int(m_rcWork.left), int(m_rcWork.top), int(m_rcWork.right), int(m_rcWork.bottom)};
    if (m_water.type == 0) {
        m_nPressure = ToolServices()->GetPenPressure();
        brush::WaterDropDab(BeforeRows(), ImageRows(), m_mask, m_pWeights, dab, m_nPressure, m_water.strength,
                            &m_memory);
        return TRUE;
    }
    // A smear needs a direction, taken from the previous dab to this one, so the first dab only
    // supplies the starting point.
    if (m_water.type != 1 || m_bFirstDabPending || !m_pSmearAccess || !m_pAcross)
        return TRUE;
    // The angle serves directly as the index into the sine and cosine tables.
    const int angle = brush::StrokeAngle(m_ptLastDab.x, m_ptLastDab.y, m_ptDab.x, m_ptDab.y);
    brush::SmearDisplacement(m_water.strength, m_nBrushW, m_trig.sine[angle], m_trig.cosine[angle], &m_dX, &m_dY);
    brush::SmearDab(BeforeRows(), ImageRows(), m_mask, win::ViewOf(m_pSmearImage), dab.left, dab.top, m_dX, m_dY,
                    m_pAcross, m_pDown);
    return TRUE;
}

void CWaterBrushTool::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    CBrushTool::OnLButtonUp(flags, x, y, scratch, view);
    // The base release has run by now, so a dab painted during it would still find its buffers.
    // Water-drop weights are left to EndStroke.
    if (m_water.type != 0)
        FreeSmear();
}

void CWaterBrushTool::EndStroke(int x, int y)
{
    CBrushTool::EndStroke(x, y);
    FreeWeights();
}
