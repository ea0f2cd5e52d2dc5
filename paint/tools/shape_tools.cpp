// The line, curve, rectangle, ellipse and polygon tools.
#include "shape_tools.h"

#include <algorithm>
#include <cstdlib>

#include "shape_panes.h"
#include "shape_rows.h"
#include "tool_services.h"
#include "win/gdi.h"
#include "win/guard.h"

namespace {

// Follows a mouse gesture with an inverted band on the view, then lays brush dabs along the
// finished figure in image points. CFigureTool opens the stroke at the press and FinishStroke ends
// it; the derived tools supply the band and the final drawing. A band is erased by drawing it a
// second time, so m_bBandDrawn and the stored view points must match what is on the screen.
// Rectangle, ellipse and polygon share a style, and their cancellable fill comes before the
// outline. Curve and polygon hold the stroke open over several presses and reset their own state
// in DropGesture.
shape::Point P(POINT p) { return shape::Point{int(p.x), int(p.y)}; }
POINT W(shape::Point p) { return POINT{p.x, p.y}; }

void Line(HDC dc, POINT a, POINT b)
{
    ::MoveToEx(dc, a.x, a.y, nullptr);
    ::LineTo(dc, b.x, b.y);
}

// DSTINVERT flips the pixel whatever the context's ROP2 mode is, so a second walk over the same
// arc restores the view.
void InvertPixel(int x, int y, void* dc)
{
    ::PatBlt(static_cast<HDC>(dc), x, y, 1, 1, DSTINVERT);
}

// The progress box of a fill: 0 when the user cancelled.
int FillProgress(int position, int total, void*)
{
    return ToolServices()->ToolProgress(position, total);
}

void OpenProgress()
{
    // Starts out empty so that SetProgressText still gets a terminated string when the resource
    // can't be loaded.
    char text[256] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), IDS_PROCESSING, text, sizeof text);
    CToolServices* s = ToolServices();
    // The text is set before the call with -1, which comes ahead of the first row's progress
    // report.
    s->SetProgressText(text);
    s->ToolProgress(-1, 0);
}

}  // namespace

void CALLBACK PlaceOutlineDab(int x, int y, LPARAM tool)
{
    // LineDDA is system code that a C++ exception must not unwind through, so the dab runs inside
    // win::Catch. PlaceOutlineDabAt is called by the program's own walkers and does without it.
    win::Catch([&] { reinterpret_cast<CBrushTool*>(tool)->LayDab(x, y); });
}

void PlaceOutlineDabAt(int x, int y, void* tool)
{
    static_cast<CBrushTool*>(tool)->LayDab(x, y);
}

int DrawQuarterArc(HDC dc, int x0, int y0, int x1, int y1, int x2, int y2)
{
    brush::WalkQuarterArc(x0, y0, x1, y1, x2, y2, InvertPixel, dc);
    return 1;
}

// ---- what the figure tools share --------------------------------------------------------

CFigureTool::CFigureTool(const char* section, int command, int defaultSize)
    : CPaintBrushTool(section, command, defaultSize)
{
}

CFigureTool::~CFigureTool()
{
    // The qualified call names the version that runs here in any case: by now the derived parts
    // are destroyed, and a virtual call would not reach their overrides.
    if (IsGestureOpen())
        CFigureTool::DropGesture();
}

// Draws in R2_NOT, where a second identical drawing undoes the first. Callers therefore draw the
// old band and the new one in a single call, and update the stored points afterwards, even if
// there was no window to draw on.
template <class Draw>
void CFigureTool::Invert(CZenborView* view, Draw&& draw)
{
    HWND wnd = ToolServices()->ViewWindow(view);
    if (!wnd || !::IsWindow(wnd))
        return;
    win::WindowDC dc(wnd);
    if (!dc)
        return;
    const int old = ::SetROP2(dc, R2_NOT);
    draw(dc.get());
    ::SetROP2(dc, old);
}

void CFigureTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    // Both flags are set before the base class handles the press: the first so that it lays no
    // dab, the second so that the first move does not try to erase a band left over from an
    // earlier figure.
    m_bDrawFirstDab = 0;
    m_bBandDrawn = 0;
    CPaintBrushTool::OnLButtonDown(flags, x, y, view);
    // The gesture slot is taken only if the press really started a stroke on an image; otherwise
    // there is nothing for AbortGesture to end.
    if (m_bTracking == 1 && m_pWrite && m_pImage)
        OpenGesture(m_pImage, AbortGesture);
}

void CFigureTool::AbortGesture(CSelect* tool)
{
    // A static function fits the callback slot; the virtual call behind it lets the curve and the
    // polygon clear their own state first.
    static_cast<CFigureTool*>(tool)->DropGesture();
}

void CFigureTool::DropGesture()
{
    // Kept in a local because the view is needed again after FinishStroke has ended the stroke.
    CZenborView* view = m_pView;
    m_bBandDrawn = 0;
    int scratch = 0;
    // The stroke is ended at the start point, since an abort brings no mouse position of its own.
    FinishStroke(0, m_ptPrev.x, m_ptPrev.y, &scratch, view);
    // The band goes with the repaint of whatever replaced the image.
    if (HWND wnd = ToolServices()->ViewWindow(view))
        if (::IsWindow(wnd))
            ::InvalidateRect(wnd, nullptr, FALSE);
}

void CFigureTool::FinishStroke(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    CloseGesture();
    // Qualified on purpose. The derived OnLButtonUp handlers end by calling FinishStroke, so a
    // virtual call here would lead straight back into them.
    CBrushTool::OnLButtonUp(flags, x, y, scratch, view);
}

void CFigureTool::RedrawSpan(POINT a, POINT b, CZenborView* view)
{
    // The corners may come in either order. With a 5 by 5 brush, (10, 20) and (3, 40) give -2, 15,
    // 15, 45, and the clip below turns the -2 into 0.
    RECT r = {std::min(a.x, b.x) - m_nBrushW, std::min(a.y, b.y) - m_nBrushH, std::max(a.x, b.x) + m_nBrushW,
              std::max(a.y, b.y) + m_nBrushH};
    r.left = std::max<LONG>(r.left, 0);
    r.top = std::max<LONG>(r.top, 0);
    r.right = std::min<LONG>(r.right, m_rcImage.right);
    r.bottom = std::min<LONG>(r.bottom, m_rcImage.bottom);
    // A span wholly outside the image is left empty or reversed by the clip and needs no redraw.
    if (r.left >= r.right || r.top >= r.bottom)
        return;
    RECT viewRect;
    ImageRectToView(r, &viewRect, view);
    // Either corner order: the mapping may turn the rows over.
    RECT n = {std::min(viewRect.left, viewRect.right), std::min(viewRect.top, viewRect.bottom),
              std::max(viewRect.left, viewRect.right), std::max(viewRect.top, viewRect.bottom)};
    CToolServices* s = ToolServices();
    if (s->RedrawViewRect(view, n))
        ::UpdateWindow(s->ViewWindow(view));
}

void CFigureTool::RedrawView(CZenborView* view)
{
    // Repaints the whole client area, for a figure whose extent is not worked out; the curve uses
    // it.
    CToolServices* s = ToolServices();
    HWND wnd = s->ViewWindow(view);
    if (!wnd)
        return;
    RECT client;
    ::GetClientRect(wnd, &client);
    if (s->RedrawViewRect(view, client))
        ::UpdateWindow(wnd);
}

// ---- line ------------------------------------------------------------------------------

CLineTool::CLineTool() : CFigureTool("PAINTBRUSH", ID_TOOL_LINE, 5) {}

void CLineTool::OnMouseMove(UINT flags, int x, int y, CZenborView* view)
{
    if (!(flags & MK_LBUTTON) || m_bTracking != 1)
        return;
    POINT end = {x, y};
    if (flags & MK_SHIFT)
        end = W(shape::ConstrainLine(P(Start()), P(end)));
    // The old line goes and the new one appears within one Invert. On the first move m_bBandDrawn
    // is 0 and there is no old line to take off.
    Invert(view, [&](HDC dc) {
        if (m_bBandDrawn)
            Line(dc, Start(), m_ptFeedback);
        Line(dc, Start(), end);
    });
    m_ptFeedback = end;
    m_bBandDrawn = 1;
}

void CLineTool::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    if (!m_bTracking)
        return;
    POINT end = {x, y};
    // With Shift the line ends where the band last stood, so what is laid is what was shown.
    // Without a move there is no band, and the end falls back to the start.
    if (flags & MK_SHIFT)
        end = m_bBandDrawn ? m_ptFeedback : Start();
    // The gesture is kept in view points; the dabs need image points, so both ends are mapped
    // before the walk.
    POINT from, to;
    ViewPointToImage(Start(), &from, view);
    ViewPointToImage(end, &to, view);
    if (m_pWrite)
        ::LineDDA(from.x, from.y, to.x, to.y, PlaceOutlineDab, reinterpret_cast<LPARAM>(this));
    m_bBandDrawn = 0;
    RedrawSpan(from, to, view);
    FinishStroke(flags, end.x, end.y, scratch, view);
}

// ---- curve -----------------------------------------------------------------------------

CCurveTool::CCurveTool() : CFigureTool("PAINTBRUSH", ID_TOOL_CURVE, 5) {}

// Phase 0 is the drag of the chord and phase 1 the drag that bends it. The press of phase 1 does
// not go to the base class, because the stroke opened by the first press is still running.
void CCurveTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    if (m_nPhase == 1 && !IsGestureOpen())
        m_nPhase = 0;   // the stroke of the first gesture was ended meanwhile
    m_bPressed = 1;
    if (m_nPhase == 0) {
        CFigureTool::OnLButtonDown(flags, x, y, view);
        m_ptEnd = m_ptControl = POINT{x, y};
        return;
    }
    // On the screen is still the straight chord to m_ptFeedback, so that is what gets erased
    // before the first arc is drawn.
    Invert(view, [&](HDC dc) {
        if (m_bBandDrawn)
            Line(dc, Start(), m_ptFeedback);
        m_ptControl = POINT{x, y};
        DrawQuarterArc(dc, Start().x, Start().y, m_ptControl.x, m_ptControl.y, m_ptEnd.x, m_ptEnd.y);
    });
    // Set again outside the drawing code, since Invert returns without running it when the view
    // has no window.
    m_ptControl = POINT{x, y};
    m_bBandDrawn = 1;
}

void CCurveTool::OnMouseMove(UINT flags, int x, int y, CZenborView* view)
{
    if (!(flags & MK_LBUTTON) || m_bTracking != 1)
        return;
    if (m_nPhase == 0) {
        Invert(view, [&](HDC dc) {
            if (m_bBandDrawn)
                Line(dc, Start(), m_ptFeedback);
            Line(dc, Start(), POINT{x, y});
        });
        m_ptFeedback = POINT{x, y};
        m_bBandDrawn = 1;
        return;
    }
    // Between the two gestures the stroke is open but no press belongs to it, so such a move must
    // not bend the curve.
    if (!m_bPressed)
        return;
    Invert(view, [&](HDC dc) {
        // The previous arc is rebuilt from the old m_ptControl, which is why that member changes
        // only after this call.
        if (m_bBandDrawn)
            DrawQuarterArc(dc, Start().x, Start().y, m_ptControl.x, m_ptControl.y, m_ptEnd.x, m_ptEnd.y);
        DrawQuarterArc(dc, Start().x, Start().y, x, y, m_ptEnd.x, m_ptEnd.y);
    });
    m_ptControl = POINT{x, y};
    m_bBandDrawn = 1;
}

void CCurveTool::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    // A release without a press of this tool is ignored; it would otherwise move the phase on or
    // lay the curve.
    if (!m_bPressed)
        return;
    m_bPressed = 0;
    if (m_nPhase == 0) {
        if (m_bTracking != 1)
            return;   // the press found no image
        m_ptEnd = POINT{x, y};
        // What is on the screen is the chord to the feedback end point.
        if (!m_bBandDrawn)
            m_ptFeedback = Start();
        // Returns without FinishStroke: the stroke and the chord on the screen stay for the second
        // gesture.
        m_nPhase = 1;
        return;
    }
    POINT s, e, c;
    ViewPointToImage(Start(), &s, view);
    ViewPointToImage(m_ptEnd, &e, view);
    ViewPointToImage(m_ptControl, &c, view);
    // The same walk as the band, but on mapped points and with a dab in place of the inverted
    // pixel.
    if (m_pWrite)
        brush::WalkQuarterArc(s.x, s.y, c.x, c.y, e.x, e.y, PlaceOutlineDabAt, this);
    m_bBandDrawn = 0;
    RedrawView(view);
    FinishStroke(flags, x, y, scratch, view);
    m_nPhase = 0;
}

void CCurveTool::DropGesture()
{
    // Phase and press are reset before the base class ends the stroke, so the next press starts a
    // new chord.
    m_nPhase = 0;
    m_bPressed = 0;
    CFigureTool::DropGesture();
}

// ---- rectangle -------------------------------------------------------------------------

CRectangleTool::CRectangleTool(int command) : CFigureTool("RECT", command, 5)
{
    CToolServices* s = ToolServices();
    // Ellipse and polygon come through this constructor too, so all three share the stored style.
    // The clamp keeps it within ShapeStyle: a stored 7 becomes 3, the brush style.
    m_nStyle = brush::ClampInt(s->GetProfileInt("RECT", "STYLE", 0), 0, 3);
    int templateId = 0;
    m_pPane = NewShapePane(this, s->InterfaceLevel(), &templateId);
    s->SetAttribPane(m_pPane, templateId);
}

CRectangleTool::~CRectangleTool()
{
    ToolServices()->WriteProfileInt("RECT", "STYLE", m_nStyle);
}

// LineTo leaves out its end pixel, so the corners of a box with some width and height are inverted
// once and do not cancel out.
void CRectangleTool::DrawBand(HDC dc, POINT c)
{
    const POINT s = Start();
    ::MoveToEx(dc, s.x, s.y, nullptr);
    ::LineTo(dc, c.x, s.y);
    ::LineTo(dc, c.x, c.y);
    ::LineTo(dc, s.x, c.y);
    ::LineTo(dc, s.x, s.y);
}

void CRectangleTool::OnMouseMove(UINT flags, int x, int y, CZenborView* view)
{
    if (!(flags & MK_LBUTTON) || m_bTracking != 1)
        return;
    POINT corner = {x, y};
    if (flags & MK_SHIFT)
        corner = W(shape::ConstrainSquare(P(Start()), P(corner)));
    Invert(view, [&](HDC dc) {
        if (m_bBandDrawn)
            DrawBand(dc, m_ptFeedback);
        DrawBand(dc, corner);
    });
    m_ptFeedback = corner;
    m_bBandDrawn = 1;
}

CRectangleTool::Colour CRectangleTool::StyleColour() const
{
    // The qualified name picks the three colour bytes of CToolMy; the plain m_paper that FillSolid
    // passes on is taken as a brush::ByteView. Every style but the background one gets the paint
    // colour.
    if (m_nStyle == kStyleBackground)
        return Colour{CToolMy::m_paper[0], CToolMy::m_paper[1], CToolMy::m_paper[2], m_nPaperIndex};
    return Colour{m_paint[0], m_paint[1], m_paint[2], m_nPaintIndex};
}

namespace {

// Grey and index both take the palette index of the colour. The gain is left to the caller: the
// rectangle passes 2, the ellipse and the polygon 1.
shape::PaintRule SolidRule(int kind, BYTE r, BYTE g, BYTE b, BYTE index, const brush::ByteView& paper, int gain)
{
    shape::PaintRule rule;
    rule.kind = kind;
    rule.r = r, rule.g = g, rule.b = b;
    rule.grey = index;
    rule.index = index;
    rule.paper = paper;
    rule.trueGain = gain;
    rule.paletteCut = 191;
    return rule;
}

// The fill box of two image points clipped to the image, both ends inclusive.
shape::FillArea ClippedBox(POINT s, POINT e, const RECT& image)
{
    // The ends handed on are one past the last row and column. In a 10 by 10 image, (8, 2) and
    // (-3, 12) give rows 2 up to 10, columns 0 up to 9 and a total of 7. A box from column 12 to
    // 15 gets left 12 and columnsEnd 10, which holds no column.
    shape::FillArea a;
    a.top = std::max<int>(0, std::min(s.y, e.y));
    const int bottom = std::min<int>(image.bottom - 1, std::max(s.y, e.y));
    a.left = std::max<int>(0, std::min(s.x, e.x));
    const int right = std::min<int>(image.right - 1, std::max(s.x, e.x));
    a.rowsEnd = bottom + 1;
    a.columnsEnd = right + 1;
    a.total = bottom - a.top;
    return a;
}

}  // namespace

bool CRectangleTool::FillSolid(POINT s, POINT e)
{
    const Colour c = StyleColour();
    const shape::PaintRule rule = SolidRule(m_nKind, c.r, c.g, c.b, c.index, m_paper, 2);
    // The lambda captures nothing so that it can serve as a plain callback; the selection mask
    // reaches it through the void pointer, and its weights decide the fill inside the box.
    return shape::FillRows(
        ImageRows(), ClippedBox(s, e, m_rcImage), rule,
        [](int y, int x0, int x1, brush::u8* out, void* mask) {
            static_cast<const brush::StrokeMask*>(mask)->WeightRow(y, x0, x1, out);
        },
        &m_mask, FillProgress, nullptr);
}

namespace {

// LineDDA passes a single value to its callback, so the tool and the box travel together in this
// struct. It lives on the stack of FillDabRows, which is enough because LineDDA returns only when
// the row is done.
struct DabRow {
    CRectangleTool* tool;
    POINT s, e;
};

}  // namespace

void CALLBACK CRectangleTool::DabInShape(int x, int y, LPARAM data)
{
    win::Catch([&] {
        const DabRow& r = *reinterpret_cast<const DabRow*>(data);
        if (r.tool->InShape(r.s, r.e, x, y))
            r.tool->LayDab(x, y);
    });
}

bool CRectangleTool::FillDabRows(POINT s, POINT e)
{
    const shape::DabRows rows =
        shape::ClipDabRows(shape::PlanDabRows(P(s), P(e), m_nBrushW, m_nBrushH, m_nSpacingDivisor),
                           int(m_rcImage.right), int(m_rcImage.bottom), m_nBrushW, m_nBrushH);
    DabRow data{this, s, e};
    // Progress counts from the top of the unclipped box: with the top at 10, a step of 4 and y at
    // 14, the position is 8. A 0 from the progress box stops before this row is laid. LineDDA
    // leaves out its end point, hence the right + 1 in the call.
    for (int y = rows.first; y <= rows.last; y += rows.step) {
        if (!ToolServices()->ToolProgress(y - std::min(s.y, e.y) + rows.step, rows.span))
            return false;
        ::LineDDA(rows.left, y, rows.right + 1, y, DabInShape, reinterpret_cast<LPARAM>(&data));
    }
    return true;
}

bool CRectangleTool::InShape(POINT, POINT, int, int)
{
    return true;
}

void CRectangleTool::Outline(POINT s, POINT e)
{
    // Each side leaves out its last corner, and the next side starts there, so no corner is missed
    // or laid twice.
    const LPARAM me = reinterpret_cast<LPARAM>(this);
    ::LineDDA(s.x, s.y, e.x, s.y, PlaceOutlineDab, me);
    ::LineDDA(e.x, s.y, e.x, e.y, PlaceOutlineDab, me);
    ::LineDDA(e.x, e.y, s.x, e.y, PlaceOutlineDab, me);
    ::LineDDA(s.x, e.y, s.x, s.y, PlaceOutlineDab, me);
}

void CRectangleTool::CancelShape(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    // Both image pointers are read before FinishStroke, so the copy does not depend on what ending
    // the stroke does to the members.
    WA* image = m_pImage;
    WA* before = m_pUndoImage;
    FinishStroke(flags, x, y, scratch, view);
    // The view never showed the partial fill: nothing to redraw.
    if (image && before)
        WA::Copy(image, POINT{0, 0}, before, POINT{0, 0}, image->m_nWidth, image->m_nHeight, 12);
}

void CRectangleTool::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    // Compares view points, before any Shift constraint, so a plain click with a style that fills
    // does not open the progress box.
    if (x == Start().x && y == Start().y) {
        // No shape; a band dragged back to the start goes too.
        if (m_bBandDrawn && m_bTracking)
            Invert(view, [&](HDC dc) { DrawBand(dc, m_ptFeedback); });
        m_bBandDrawn = 0;
        FinishStroke(flags, x, y, scratch, view);
        return;
    }
    if (!m_bTracking)
        return;
    // The band comes off before the fill and the redraw; inverting it after a repaint would leave
    // a stray frame instead.
    if (m_bBandDrawn)
        Invert(view, [&](HDC dc) { DrawBand(dc, m_ptFeedback); });
    POINT corner = {x, y};
    if (flags & MK_SHIFT)
        corner = m_bBandDrawn ? m_ptFeedback : W(shape::ConstrainSquare(P(Start()), P(corner)));
    // Cleared only now, because the Shift case above still asks whether m_ptFeedback holds a shown
    // corner.
    m_bBandDrawn = 0;
    if (!m_pWrite) {
        FinishStroke(flags, x, y, scratch, view);
        return;
    }
    POINT S, E;
    ViewPointToImage(corner, &E, view);
    ViewPointToImage(Start(), &S, view);
    CToolServices* services = ToolServices();
    if (m_nStyle != kStyleOutline) {
        OpenProgress();
        // FillSolid is virtual, so the ellipse brings its own; the brush fill is shared and
        // differs through InShape.
        const bool done = m_nStyle == kStyleBrush ? FillDabRows(S, E) : FillSolid(S, E);
        if (!done) {
            CancelShape(flags, x, y, scratch, view);
            return;
        }
        services->ToolProgress(-2, 0);
    }
    // Laid after the fill so that its dabs lie on top. The foreground style stays without an
    // outline.
    if (m_nStyle != kStyleForeground)
        Outline(S, E);
    RedrawSpan(S, E, view);
    FinishStroke(flags, x, y, scratch, view);
}

// ---- ellipse ---------------------------------------------------------------------------

CEllipseTool::CEllipseTool() : CRectangleTool(ID_TOOL_ELLIPSE) {}

BOOL CEllipseTool::IsPointInEllipse(int x0, int y0, int x1, int y1, int px, int py)
{
    // The selection mask is asked first, and a point outside the selection is refused without the
    // ellipse test.
    return GetMaskAt(px, py) != 0 && shape::InEllipse(x0, y0, x1, y1, px, py);
}

void CEllipseTool::DrawBand(HDC dc, POINT c)
{
    // In R2_NOT a filled brush would invert the whole inside as well; the hollow one leaves just
    // the rim.
    win::SelectScope hollow(dc, ::GetStockObject(HOLLOW_BRUSH));
    ::Ellipse(dc, Start().x, Start().y, c.x, c.y);
}

namespace {

struct EllipseBox {
    const brush::StrokeMask* mask;
    POINT s, e;
};

}  // namespace

bool CEllipseTool::FillSolid(POINT s, POINT e)
{
    const Colour c = StyleColour();
    const shape::PaintRule rule = SolidRule(m_nKind, c.r, c.g, c.b, c.index, m_paper, 1);
    // The box goes to the weights unclipped while the rows are clipped, so an ellipse reaching
    // past the image is cut at the edge and not squeezed into it.
    EllipseBox box{&m_mask, s, e};
    return shape::FillRows(
        ImageRows(), ClippedBox(s, e, m_rcImage), rule,
        [](int y, int x0, int x1, brush::u8* out, void* data) {
            const EllipseBox& b = *static_cast<const EllipseBox*>(data);
            shape::EllipseWeights(*b.mask, b.s.x, b.s.y, b.e.x, b.e.y, y, x0, x1, out);
        },
        &box, FillProgress, nullptr);
}

bool CEllipseTool::InShape(POINT s, POINT e, int x, int y)
{
    return IsPointInEllipse(s.x, s.y, e.x, e.y, x, y) != FALSE;
}

void CEllipseTool::Outline(POINT s, POINT e)
{
    shape::WalkEllipseOutline(s.x, s.y, e.x, e.y, PlaceOutlineDabAt, this);
}

// ---- polygon ---------------------------------------------------------------------------

CPolygonTool::CPolygonTool() : CRectangleTool(ID_TOOL_POLYGON) {}

CPolygonTool::~CPolygonTool() = default;

// The vertex list doubles as the state: empty means no polygon is open. Press at (10, 10) and the
// list holds that point twice; a move to (50, 10) shifts the second; the next press appends (50,
// 10) again as the new loose end.
void CPolygonTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    const bool first = m_xs.empty();
    m_xs.push_back(x);
    m_ys.push_back(y);
    if (!first)
        return;
    CFigureTool::OnLButtonDown(flags, x, y, view);
    if (m_bTracking != 1) {
        // The press started no stroke, so the vertex is taken back and the next press counts as
        // the first again.
        m_xs.clear();
        m_ys.clear();
        return;
    }
    if (HWND wnd = ToolServices()->ViewWindow(view))
        ::SetCapture(wnd);
    // The last vertex follows the pointer from now on: the press point stays as the first.
    m_xs.push_back(x);
    m_ys.push_back(y);
}

// Has to be empty: the inherited release would end the stroke after the first click.
void CPolygonTool::OnLButtonUp(UINT, int, int, int*, CZenborView*) {}

void CPolygonTool::DrawFeedback(CZenborView* view)
{
    if (m_xs.empty())
        return;
    Invert(view, [&](HDC dc) {
        ::MoveToEx(dc, m_xs[0], m_ys[0], nullptr);
        for (size_t i = 1; i < m_xs.size(); ++i)
            ::LineTo(dc, m_xs[i], m_ys[i]);
    });
}

void CPolygonTool::OnMouseMove(UINT flags, int x, int y, CZenborView* view)
{
    if (m_bTracking != 1 || m_xs.empty())
        return;
    if (flags & MK_LBUTTON) {
        // The old band is erased before the list changes, since DrawFeedback can only undo the
        // vertices it drew.
        if (m_bBandDrawn)
            DrawFeedback(view);
        m_xs.push_back(x);
        m_ys.push_back(y);
    } else {
        // An unmoved pointer would just erase and redraw the same band.
        if (x == m_xs.back() && y == m_ys.back())
            return;
        if (m_bBandDrawn)
            DrawFeedback(view);
        m_xs.back() = x;
        m_ys.back() = y;
    }
    DrawFeedback(view);
    m_bBandDrawn = 1;
}

void CPolygonTool::OnLButtonDblClk(UINT flags, int x, int y, CZenborView* view)
{
    // With no polygon open, a double click is taken as a first press.
    if (m_xs.empty()) {
        OnLButtonDown(flags, x, y, view);
        return;
    }
    ::ReleaseCapture();
    if (m_bBandDrawn)
        DrawFeedback(view);
    m_bBandDrawn = 0;
    RECT client = {0, 0, 0, 0};
    if (HWND wnd = ToolServices()->ViewWindow(view))
        ::GetClientRect(wnd, &client);
    const POINT p = {x, y};
    // A double click outside the client area lays nothing and merely ends the stroke. Inside, the
    // first vertex is appended again so that the outline loop also draws the closing side; the
    // click's own vertex came with the press before it.
    if (m_pWrite && ::PtInRect(&client, p)) {
        m_xs.push_back(m_xs[0]);
        m_ys.push_back(m_ys[0]);
        if (!ApplyPolygon()) {
            int scratch = 0;
            m_xs.clear();
            m_ys.clear();
            CancelShape(flags, x, y, &scratch, view);
            return;
        }
    }
    m_xs.clear();
    m_ys.clear();
    int scratch = 0;
    FinishStroke(flags, x, y, &scratch, view);
}

bool CPolygonTool::ApplyPolygon()
{
    CZenborView* view = m_pView;
    const size_t n = m_xs.size();
    if (n == 0)
        return true;
    // Gathered in view points, because the loop below overwrites m_xs and m_ys with image points
    // for the outline.
    RECT viewBox = {m_xs[0], m_ys[0], m_xs[0], m_ys[0]};
    std::vector<shape::Point> points(n);
    for (size_t i = 0; i < n; ++i) {
        viewBox.left = std::min<LONG>(viewBox.left, m_xs[i]);
        viewBox.right = std::max<LONG>(viewBox.right, m_xs[i]);
        viewBox.top = std::min<LONG>(viewBox.top, m_ys[i]);
        viewBox.bottom = std::max<LONG>(viewBox.bottom, m_ys[i]);
        POINT ip;
        ViewPointToImage(POINT{m_xs[i], m_ys[i]}, &ip, view);
        // A vertex outside the image is moved to its border, which can change the slope of its
        // sides: (-20, 30) becomes (0, 30).
        points[i].x = brush::ClampInt(ip.x, 0, m_rcImage.right);
        points[i].y = brush::ClampInt(ip.y, 0, m_rcImage.bottom);
        m_xs[i] = points[i].x;
        m_ys[i] = points[i].y;
    }
    if (m_nStyle != kStyleOutline) {
        int minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
        for (const shape::Point& p : points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        const int left = std::max(0, minX), right = std::min<int>(m_rcImage.right - 1, maxX);
        const int top = std::max(0, minY), bottom = std::min<int>(m_rcImage.bottom - 1, maxY);
        const std::vector<brush::u8> mask = shape::PolygonMask(points, left, top, right, bottom);
        OpenProgress();
        if (m_nStyle != kStyleBrush && !mask.empty()) {
            const Colour c = StyleColour();
            const shape::PaintRule rule = SolidRule(m_nKind, c.r, c.g, c.b, c.index, m_paper, 1);
            // Carries the raw mask pointer together with the corner and row width needed to index
            // it: columns 10 to 14 make a width of 5. The vector must stay alive until FillRows
            // returns.
            struct PolygonData {
                const brush::StrokeMask* selection;
                const brush::u8* mask;
                int left, top, width;
            } data{&m_mask, mask.data(), left, top, right - left + 1};
            shape::FillArea area;
            area.top = top, area.rowsEnd = bottom, area.left = left, area.columnsEnd = right;
            area.total = bottom - top;
            const bool done = shape::FillRows(
                ImageRows(), area, rule,
                [](int y, int x0, int x1, brush::u8* out, void* d) {
                    const PolygonData& p = *static_cast<const PolygonData*>(d);
                    shape::PolygonWeights(*p.selection, p.mask, p.left, p.top, p.width, y, x0, x1, out);
                },
                &data, FillProgress, nullptr);
            if (!done)
                return false;
        }
        ToolServices()->ToolProgress(-2, 0);
    }
    for (size_t i = 1; i < n; ++i)
        ::LineDDA(m_xs[i - 1], m_ys[i - 1], m_xs[i], m_ys[i], PlaceOutlineDab, reinterpret_cast<LPARAM>(this));
    // The view box in image points, widened by the brush.
    POINT a, b;
    ViewPointToImage(POINT{viewBox.left, viewBox.top}, &a, view);
    ViewPointToImage(POINT{viewBox.right, viewBox.bottom}, &b, view);
    RedrawSpan(a, b, view);
    return true;
}

void CPolygonTool::DropGesture()
{
    // Empties the list first, as a leftover vertex would make the next press look like a later
    // one.
    m_xs.clear();
    m_ys.clear();
    CFigureTool::DropGesture();
}
