// The smart selection tool and its pane.
#include "smart_select.h"

#include <cmath>

#include "qdwa.h"
#include "tool_services.h"
#include "win/gdi.h"
#include "win/image_ref.h"

namespace {

// Traces an outline along image edges, click by click, and turns it into a selection on a double
// click. A press hands the stretch from the last outline point to TraceEdgeSegment, which searches
// a band of m_nWidth around it; moves show that band. The outline is kept in image points, while
// band and line are inverted on the view, so both are removed by drawing them once more from
// unchanged data. The pane edits the width the tool uses, and EndTracing drops an open outline
// when its image goes.
const char kSection[] = "SMARTSEL";

bool IsNoPoint(POINT p) { return p.x == CSmartSelectTool::kNoPoint.x && p.y == CSmartSelectTool::kNoPoint.y; }

}  // namespace

CSmartSelectTool::CSmartSelectTool()
{
    CToolServices* s = ToolServices();
    m_nWidth = selrows::SmartWidth(s->GetProfileInt(kSection, "WIDTH", 15));
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_SMART_SELECT));
    s->CheckSelectorBarButton(ID_SELECT_SMART, TRUE);
    auto* pane = new CSmartSelectPane();
    // Set before the pane is handed over, because OnInitDialog reads the tool from it.
    pane->m_pTool = this;
    m_pPane = pane;
    s->SetAttribPane(pane, IDD_SMART_SELECT);
}

CSmartSelectTool::~CSmartSelectTool()
{
    CToolServices* s = ToolServices();
    s->CheckSelectorBarButton(ID_SELECT_SMART, FALSE);
    // The pane is detached from the bar before it is deleted below, so the bar is not left holding
    // a dead pointer.
    s->SetAttribPane(nullptr, 0);
    s->WriteProfileInt(kSection, "WIDTH", m_nWidth);
    delete m_pPane;
    m_pPane = nullptr;
}

selrows::Pt CSmartSelectTool::ImagePointOf(int x, int y, CZenborView* view) const
{
    CToolServices* s = ToolServices();
    POINT p = {x, y};
    if (const QDXFORM* xf = s->ViewTransform(view))
        xf->XForm(&p, QDXF_POINT);
    WA* image = s->Image(view);
    if (!image)
        return selrows::Pt{p.x, p.y};
    // Clamped, so a pointer dragged beyond the image gives a point on its border. Without an image
    // there are no limits and the mapped point is returned as it is.
    return selrows::ClampToImage(selrows::Pt{p.x, p.y}, image->m_nWidth, image->m_nHeight);
}

void CSmartSelectTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    m_pTraceView = view;
    m_bTracing = 1;
    m_ptBand = kNoPoint;
    BeginSelectionChange(this, flags, view);
    CToolServices* s = ToolServices();
    WA* image = s->Image(view);
    if (!image)
        return;
    const selrows::Pt p = ImagePointOf(x, y, view);
    const selrows::Band band = selrows::SegmentBand(m_outline, p, m_nWidth, image->m_nWidth, image->m_nHeight);
    // Nothing to search: this is the first point, or a press on the last one again. The first
    // point also opens the gesture, whose callback ends the tracing if the image goes.
    if (band.empty() && (m_outline.empty() || m_outline.back() == p)) {
        if (HWND window = s->ViewWindow(view))
            ::SetCapture(window);
        if (m_outline.empty())
            OpenGesture(image, [](CSelect* tool) { static_cast<CSmartSelectTool*>(tool)->EndTracing(); });
        selrows::AppendOutlinePoint(&m_outline, p);
        return;
    }
    // A move to this same point has left the band on the screen, and drawing it again takes it
    // off. This must happen before the outline grows, as the band hangs from its last point.
    DrawSearchBand(p);
    std::vector<uint8_t> grey;
    const pixel::ImageView rows = win::ViewOf(image);
    const uint8_t* palette = reinterpret_cast<const uint8_t*>(s->ColorBarPalette());
    if (!band.empty() && !selrows::MakeGreyBand(rows, palette, band, &grey))
        return;
    // The index of the last point before tracing, 3 for an outline of 4 points. Drawing from there
    // shows just the new stretch; starting at 0 would invert the older ones away.
    m_nAnchor = m_outline.empty() ? 0 : int(m_outline.size()) - 1;
    selrows::TraceEdgeSegment(&m_outline, p, grey, band, m_nWidth, m_nStepThreshold);
    DrawTracedLine(m_nAnchor);
}

void CSmartSelectTool::OnMouseMove(UINT, int x, int y, CZenborView* view)
{
    CToolServices* s = ToolServices();
    s->ShowPointerPosition(view, POINT{x, y});
    if (!m_bTracing || !m_pTraceView)
        return;
    const selrows::Pt p = ImagePointOf(x, y, m_pTraceView);
    // The old band is drawn again to erase it, from the stored image point, before the new one
    // appears.
    if (!IsNoPoint(m_ptBand))
        DrawSearchBand(selrows::Pt{m_ptBand.x, m_ptBand.y});
    DrawSearchBand(p);
    m_ptBand = POINT{p.x, p.y};
}

void CSmartSelectTool::EndTracing()
{
    // The image goes or changes under an open outline: the line is taken off the view
    // while its points still fit, and the tracing ends without a selection.
    if (m_bTracing && !IsNoPoint(m_ptBand))
        DrawSearchBand(selrows::Pt{m_ptBand.x, m_ptBand.y});
    // One pass from 0 removes what was drawn stretch by stretch: LineTo skips its end pixel, so
    // the joints are inverted once either way.
    DrawTracedLine(0);
    if (::GetCapture() && ::GetCapture() == ToolServices()->ViewWindow(m_pTraceView))
        ::ReleaseCapture();
    m_bTracing = 0;
    m_outline.clear();
    m_nAnchor = -1;
    m_ptBand = kNoPoint;
    CloseGesture();
}

void CSmartSelectTool::OnLButtonDblClk(UINT, int, int, CZenborView* view)
{
    ::ReleaseCapture();
    CloseGesture();
    // Fewer than two points enclose nothing, so the previous selection is brought back.
    if (m_outline.size() < 2) {
        m_bTracing = 0;
        m_outline.clear();
        m_nAnchor = -1;
        RestorePreviousSelection(this, view);
        return;
    }
    // Erased before the closing point is added, since the closing side was never on the screen.
    DrawTracedLine(0);
    m_outline.push_back(m_outline.front());
    m_bTracing = 0;
    CToolServices* s = ToolServices();
    const QDXFORM* xf = s->ViewTransform(m_pTraceView ? m_pTraceView : view);
    std::vector<POINT> vertices;
    vertices.reserve(m_outline.size());
    for (const selrows::Pt& q : m_outline) {
        POINT p = {q.x, q.y};
        if (xf) {
            xf->RevXForm(&p, QDXF_POINT);
            // The same shift by 2 view pixels as in DrawTracedLine, made in view points and mapped
            // back, so the selection follows the line as it was shown.
            p.y -= 2;
            xf->XForm(&p, QDXF_POSITION);
        }
        vertices.push_back(p);
    }
    m_outline.clear();
    m_nAnchor = -1;
    m_ptBand = kNoPoint;
    LPFRG shape = CreatePolygonFrg(vertices.data(), int(vertices.size()), 0, m_bInverted);
    if (!shape)
        return;
    CommitSelectionShape(this, shape, view);
}

void CSmartSelectTool::DrawSearchBand(selrows::Pt t)
{
    CToolServices* s = ToolServices();
    HWND window = s->ViewWindow(m_pTraceView);
    const QDXFORM* xf = s->ViewTransform(m_pTraceView);
    // A band of no length is skipped. Drawing and erasing pass through the same test, so they stay
    // paired.
    if (!window || !xf || m_outline.empty() || m_outline.back() == t)
        return;
    const selrows::Pt l = m_outline.back();
    const double a = std::atan2(double(t.y - l.y), double(t.x - l.x));
    // The offset is perpendicular to the stretch. From (10, 10) to (30, 10) with width 15 the
    // angle is 0, the offsets are 0 and 15, and the corners run (10, -5), (30, -5), (30, 25), (10,
    // 25): the width counts to either side.
    const int ox = int(m_nWidth * std::sin(a)), oy = int(m_nWidth * std::cos(a));
    POINT corners[5] = {{l.x + ox, l.y - oy}, {t.x + ox, t.y - oy}, {t.x - ox, t.y + oy}, {l.x - ox, l.y + oy},
                        {l.x + ox, l.y - oy}};
    for (POINT& p : corners)
        xf->RevXForm(&p, QDXF_POINT);
    win::WindowDC dc(window);
    const int oldRop = ::SetROP2(dc, R2_NOT);
    win::SelectScope brush(dc, ::GetStockObject(NULL_BRUSH));
    ::Polyline(dc, corners, 5);
    ::SetROP2(dc, oldRop);
}

void CSmartSelectTool::DrawTracedLine(int first)
{
    CToolServices* s = ToolServices();
    HWND window = s->ViewWindow(m_pTraceView);
    const QDXFORM* xf = s->ViewTransform(m_pTraceView);
    if (!window || !xf || m_outline.empty() || first < 0 || first >= int(m_outline.size()))
        return;
    auto viewPoint = [&](int i) {
        POINT p = {m_outline[size_t(i)].x, m_outline[size_t(i)].y};
        xf->RevXForm(&p, QDXF_POINT);
        p.y -= 2;
        return p;
    };
    win::WindowDC dc(window);
    const int oldRop = ::SetROP2(dc, R2_NOT);
    const POINT start = viewPoint(first);
    ::MoveToEx(dc, start.x, start.y, nullptr);
    for (int i = first + 1; i < int(m_outline.size()); ++i) {
        const POINT p = viewPoint(i);
        ::LineTo(dc, p.x, p.y);
    }
    ::SetROP2(dc, oldRop);
}

// ---- the pane ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSmartSelectPane, CFragmentLogicPane)
    ON_EN_CHANGE(IDC_SMART_DEVIATION, OnDeviationChange)
END_MESSAGE_MAP()

BOOL CSmartSelectPane::OnInitDialog()
{
    auto* smart = static_cast<CSmartSelectTool*>(m_pTool);
    // Filling the field sends a change notice. m_pSmart is assigned only further down, so while it
    // is null OnDeviationChange ignores that notice.
    if (smart)
        SetDlgItemInt(IDC_SMART_DEVIATION, UINT(smart->m_nWidth), TRUE);
    CFragmentLogicPane::OnInitDialog();
    m_pSmart = smart;
    return TRUE;
}

void CSmartSelectPane::OnDeviationChange()
{
    if (!m_pSmart)
        return;
    BOOL ok = FALSE;
    const int read = int(GetDlgItemInt(IDC_SMART_DEVIATION, &ok, TRUE));
    // An empty or unreadable field counts as 0 and, like the stored setting, passes through
    // SmartWidth before the tool uses it.
    m_pSmart->m_nWidth = selrows::SmartWidth(ok ? read : 0);
}
