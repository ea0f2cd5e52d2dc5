// The clone tool: source marking, the offset, the cross-hair and the two styles of dab.
#include "clone_tool.h"

#include <cstdlib>

#include "dravel_res.h"
#include "effect_panes.h"
#include "image_helpers.h"
#include "tool_services.h"
#include "win/gdi.h"
#include "win/image_ref.h"

namespace {
// Copies pixels from a marked source to the place being painted, through the dab machinery of the
// base classes. A Shift press stores the source image and view, the first painting press turns the
// two points into an offset, and PaintDab adds m_ptImageOffset to each target position to find its
// source. The cross-hair is drawn by inverting screen pixels, so m_bCrossHairDrawn must match what
// is on the screen. m_pSourceView may be used only after m_hSourceWnd has been checked. A stroke
// stays registered as an open gesture until a release or EndOpenStroke closes it.
const char kSection[] = "CLONE";
constexpr int kCrossHair = 10;
constexpr int kRepaintDistance = 30;
}  // namespace

// Truecolor and grey images need only be of the same kind. Paletted ones must also agree in every
// colour, since their pixels are copied as indexes. A null image gives FALSE without a message.
BOOL IsCloneCompatible(const WA* target, const WA* source)
{
    if (!target || !source)
        return FALSE;
    if (target->m_nKind != source->m_nKind) {
        AfxMessageBox(IDS_CLONE_KINDS_DIFFER, MB_ICONSTOP);
        return FALSE;
    }
    if (target->m_nKind == WA_KIND_TRUE || target->m_nKind == WA_KIND_GRAY)
        return TRUE;
    // A kind of 4 bits compares 16 entries. Only red, green and blue count, not the flags, and the
    // comparison is skipped when either image has no palette.
    const int n = 1 << WABitsOfKind(target->m_nKind);
    const PALETTEENTRY* a = target->Palette();
    const PALETTEENTRY* b = source->Palette();
    for (int i = 0; a && b && i < n; ++i) {
        if (a[i].peRed != b[i].peRed || a[i].peGreen != b[i].peGreen || a[i].peBlue != b[i].peBlue) {
            AfxMessageBox(IDS_CLONE_PALETTES_DIFFER, MB_ICONSTOP);
            return FALSE;
        }
    }
    return TRUE;
}

CCloneTool::CCloneTool() : CPaintBrushTool(kSection, ID_TOOL_CLONE, 5)
{
    CToolServices* s = ToolServices();
    m_nStyle = brush::ClampInt(s->GetProfileInt(kSection, "STYLE", 0), 0, 1);
    int templateId = 0;
    switch (s->InterfaceLevel()) {
    case 1:
        m_pPane = new CCloneTypePane(this), templateId = IDD_CLONE_TYPE;
        break;
    case 2: m_pPane = new CCloneProPane(this), templateId = IDD_CLONE_PRO; break;
    default: break;
    }
    // Interface levels other than 1 and 2 have no pane, so null and template 0 are passed on.
    s->SetAttribPane(m_pPane, templateId);
    m_bFirstDabPending = 1;
}

CCloneTool::~CCloneTool()
{
    ToolServices()->WriteProfileInt(kSection, "STYLE", m_nStyle);
    // The open stroke is finished while the source is still held; DropSource comes after it.
    EndOpenStroke();
    DropSource();
    if (m_bCrossHairDrawn && m_hSourceWnd && ::IsWindow(m_hSourceWnd))
        EraseCrossHair();
}

void CCloneTool::DropSource()
{
    FreePixelAccess(m_pSourceAccess);
    m_pSourceAccess = nullptr;
    if (m_pSourceImage)
        m_pSourceImage->Release();
    m_pSourceImage = nullptr;
}

void CCloneTool::EndOpenStroke()
{
    // The press gave the mouse capture back, so the stroke stays open until a release
    // reaches the view, or until something ends it first.
    if (!IsGestureOpen())
        return;
    CloseGesture();
    CBrushTool::OnLButtonUp(0, m_ptPrev.x, m_ptPrev.y, nullptr, m_pView);
}

void CCloneTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    EndOpenStroke();
    // GetKeyState sets the high bit while a key is down, which makes the result negative.
    const bool shift = ::GetKeyState(VK_SHIFT) < 0;
    CToolServices* s = ToolServices();
    if (!m_bSourceSet && !shift) {
        AfxMessageBox(IDS_NEED_CLONE_SOURCE, MB_ICONEXCLAMATION);
        return;
    }
    if (shift) {
        // A new source: the offset is fixed again by the next painting press.
        if (m_bSourceSet) {
            DropSource();
            // The old cross-hair has to go before m_hSourceWnd is replaced below, because erasing
            // draws in that window.
            if (m_bCrossHairDrawn && ::IsWindow(m_hSourceWnd))
                EraseCrossHair();
            m_bSourceSet = 0;
            m_bFirstDabPending = 1;
        } else {
            m_bCrossHairDrawn = 0;
        }
        m_bOffsetFixed = 0;
        m_bReuseUndo = 0;
        // Without an image the tool is left with no source, so the next plain press asks for one
        // again.
        WA* image = s->Image(view);
        if (!image)
            return;
        m_bSourceSet = 1;
        m_pSourceView = view;
        m_hSourceWnd = s->ViewWindow(view);
        m_ptSource = POINT{x, y};
        m_pSourceImage = image;
        m_pSourceImage->AddRef();
        m_rcSource = RECT{0, 0, image->m_nWidth, image->m_nHeight};
        m_pSourceAccess = NewPixelAccess(m_pSourceImage, 0);
        DrawCrossHair(x, y);
        return;
    }
    // When source and target are different views, the offset holds for that one target. A press in
    // any other view, the source view included, is ignored.
    if (m_bOffsetFixed && m_pTargetView != m_pSourceView && view != m_pTargetView)
        return;
    if (!IsCloneCompatible(s->Image(view), m_pSourceImage))
        return;
    m_bReuseUndo = s->NewestUndoImage(view) == m_pSourceImage ? 1 : 0;
    // The source window was closed. The source is forgotten before m_pSourceView can be used
    // below, and the cross-hair is only marked as gone because no window is left to erase it from.
    if (!m_hSourceWnd || !::IsWindow(m_hSourceWnd)) {
        ::MessageBeep(0);
        m_bOffsetFixed = m_bReuseUndo = m_bSourceSet = 0;
        DropSource();
        m_bCrossHairDrawn = 0;
        return;
    }
    // LayDab clears this flag when it paints, so later presses skip the block and keep the offset.
    if (m_bFirstDabPending) {
        m_ptViewOffset = POINT{m_ptSource.x - x, m_ptSource.y - y};
        POINT src, dst;
        ViewPointToImage(m_ptSource, &src, m_pSourceView);
        ViewPointToImage(POINT{x, y}, &dst, view);
        // Each point goes through its own view, so the two may be scrolled differently. Source
        // (120,80) and target (100,90) give (20,-10): target pixel (100,90) then reads (120,80).
        m_ptImageOffset = POINT{src.x - dst.x, src.y - dst.y};
        m_bOffsetFixed = 1;
        m_pTargetView = view;
    }
    // This has to precede the base press handler, since the spacing threshold is worked out from
    // the divisor at the press.
    m_nSpacingDivisor = m_nStyle == 1 ? 2 : 4;
    CPaintBrushTool::OnLButtonDown(flags, x, y, view);
    ::ReleaseCapture();
    if (m_bTracking == 1 && m_pImage)
        OpenGesture(m_pImage, [](CSelect* tool) {
            auto* clone = static_cast<CCloneTool*>(tool);
            // The base handler is named outright. The clone tool's own OnLButtonUp would close the
            // gesture again from inside its callback.
            clone->CBrushTool::OnLButtonUp(0, clone->m_ptPrev.x, clone->m_ptPrev.y, nullptr, clone->m_pView);
        });
}

void CCloneTool::OnMouseMove(UINT flags, int x, int y, CZenborView* view)
{
    if (!(flags & MK_LBUTTON) || m_bTracking != 1 || !m_bSourceSet || !m_bOffsetFixed || view != m_pTargetView)
        return;
    const RECT old = {m_ptCrossHair.x - kCrossHair, m_ptCrossHair.y - kCrossHair, m_ptCrossHair.x + kCrossHair,
                      m_ptCrossHair.y + kCrossHair};
    CBrushTool::OnMouseMove(flags, x, y, view);
    if (m_bCrossHairDrawn && ::IsWindow(m_hSourceWnd)) {
        // With a view offset of (25,-12) in the same view, the brush works close to the cross-hair
        // and the area is repainted. With (40,0) inverting it again is enough.
        if (std::abs(m_ptViewOffset.x) < kRepaintDistance && std::abs(m_ptViewOffset.y) < kRepaintDistance &&
            view == m_pSourceView) {
            // The dabs may have painted under the cross-hair: the repaint takes it away,
            // where inverting it again would leave traces on the fresh pixels.
            ::InvalidateRect(m_hSourceWnd, &old, TRUE);
            ::UpdateWindow(m_hSourceWnd);
            m_bCrossHairDrawn = 0;
        } else {
            EraseCrossHair();
        }
    }
    // The source view is used only while its window exists.
    if (!::IsWindow(m_hSourceWnd)) {
        m_bCrossHairDrawn = 0;
        return;
    }
    POINT target, at;
    ViewPointToImage(POINT{x, y}, &target, view);
    // The cross-hair follows the source in image coordinates and is converted back through the
    // source view, so it stays right when the two views differ.
    ImagePointToView(POINT{target.x + m_ptImageOffset.x, target.y + m_ptImageOffset.y}, &at, m_pSourceView);
    DrawCrossHair(at.x, at.y);
}

void CCloneTool::OnLButtonUp(UINT flags, int x, int y, int*, CZenborView* view)
{
    CloseGesture();
    CBrushTool::OnLButtonUp(flags, x, y, nullptr, view);
}

int CCloneTool::GetMaskAtPoint(const POINT* p)
{
    return MaskWeightInImage(p->x, p->y);
}

int CCloneTool::GetMaskAt(int x, int y)
{
    return MaskWeightInImage(x, y);
}

BOOL CCloneTool::PaintDab()
{
    // Nothing is painted without a source. The result is still TRUE, and LayDab does not look at
    // it.
    if (!m_pSourceImage || !m_pSourceAccess)
        return TRUE;
    const pixel::ImageView source = win::ViewOf(m_pSourceImage);
    if (m_nStyle == 1) {
        // One flat colour per dab: the source pixel under the dab's centre.
        const int sx = (m_rcWork.left + m_rcWork.right) / 2 + m_ptImageOffset.x;
        const int sy = (m_rcWork.top + m_rcWork.bottom) / 2 + m_ptImageOffset.y;
        if (sx < 0 || sy < 0 || sx >= m_rcSource.right || sy >= m_rcSource.bottom || source.empty())
            return TRUE;
        const BYTE* row = source.Row(sy);
        if (source.kind == WA_KIND_TRUE) {
            // Truecolor rows hold blue, green, red, while m_paint holds red first.
            m_paint[0] = row[sx * 3 + 2], m_paint[1] = row[sx * 3 + 1], m_paint[2] = row[sx * 3];
            m_nPaintIndex = m_paint[0];
        } else {
            const int v = pixel::GetSample(row, pixel::BitsOfKind(source.kind), sx);
            m_nPaintIndex = BYTE(v);
            const PALETTEENTRY* pal = m_pSourceImage->Palette();
            // A grey level, or an index without a palette, is used as all three colour parts.
            if (source.kind != WA_KIND_GRAY && pal)
                m_paint[0] = pal[v].peRed, m_paint[1] = pal[v].peGreen, m_paint[2] = pal[v].peBlue;
            else
                m_paint[0] = m_paint[1] = m_paint[2] = BYTE(v);
        }
        return CPaintBrushTool::PaintDab();
    }
    brush::DabJob job;
    brush::RGB3 palette[256];
    brush::ImageRows clipped;
    const brush::ImageRows image = ImageRows();
    if (!MakeDabJob(m_rcImage, image, m_rcWork, m_nKind, m_paint[0], m_paint[1], m_paint[2], &job, palette,
                    &clipped))
        return TRUE;
    brush::CloneSource from;
    from.rows = source;
    from.dx = m_ptImageOffset.x;
    from.dy = m_ptImageOffset.y;
    from.hvar = m_brush.hvar, from.vvar = m_brush.vvar, from.svar = m_brush.svar;
    from.rnd = std::rand;
    const brush::ImageRows before = BeforeRows();
    // When BeforeRows has no bits, the current image rows take its place.
    brush::RenderCloneDab(before.bits ? before : image, clipped, m_mask, job, from);
    return TRUE;
}

void CCloneTool::DrawCrossHair(int x, int y)
{
    if (!m_hSourceWnd || !::IsWindow(m_hSourceWnd))
        return;
    win::WindowDC dc(m_hSourceWnd);
    if (dc) {
        // Inverting twice restores the screen, which is how EraseCrossHair works. The centre pixel
        // lies on both lines and so keeps its colour.
        const int old = ::SetROP2(dc, R2_NOT);
        ::MoveToEx(dc, x - kCrossHair, y, nullptr);
        ::LineTo(dc, x + kCrossHair, y);
        ::MoveToEx(dc, x, y - kCrossHair, nullptr);
        ::LineTo(dc, x, y + kCrossHair);
        ::SetROP2(dc, old);
    }
    m_ptCrossHair = POINT{x, y};
    m_bCrossHairDrawn = 1;
}

void CCloneTool::EraseCrossHair()
{
    // Call this only while the cross-hair is on the screen; otherwise this line would draw one
    // instead of removing it.
    DrawCrossHair(m_ptCrossHair.x, m_ptCrossHair.y);
    m_bCrossHairDrawn = 0;
}
