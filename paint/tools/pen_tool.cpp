// The pen and the colour picker.
#include "pen_tool.h"

#include "dravel_res.h"
#include "image_helpers.h"
#include "paint_brush_tool.h"
#include "shape_panes.h"
#include "shape_rows.h"
#include "tool_services.h"

// ---- pen -------------------------------------------------------------------------------

CPenTool::CPenTool()
{
    CToolServices* s = ToolServices();
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_PEN));
    // The stored number is clamped because it selects both the texture and the pane's item.
    m_nPaper = brush::ClampInt(s->GetProfileInt("PEN", "PENPAPER", 0), 0, brush::kPapers - 1);
    s->CheckBrushBarButton(ID_TOOL_PEN, TRUE);
    if (s->InterfaceLevel() < 2) {
        m_nPaper = 0;   // no texture below the professional level
    } else {
        m_pPane = new CPenPaperPane(this);
        s->SetAttribPane(m_pPane, IDD_PEN_PAPER);
    }
    // m_nPenSize already holds its in-class value of 1 here, so the dab is a single pixel.
    m_nBrushW = m_nBrushH = m_nPenSize;
}

CPenTool::~CPenTool()
{
    CToolServices* s = ToolServices();
    s->CheckBrushBarButton(ID_TOOL_PEN, FALSE);
    // The pane is withdrawn before its object is deleted below.
    s->SetAttribPane(nullptr, 0);
    s->WriteProfileInt("PEN", "PENPAPER", m_nPaper);
    delete m_pPane;
    m_pPane = nullptr;
}

void CPenTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    m_nBrushW = m_nBrushH = m_nPenSize;
    // Fetched at each press, so a paper chosen between strokes takes effect; it must be in place
    // before the base handler starts the stroke.
    m_texture = LoadBitmapBytes(PaperBitmapId(m_nPaper));
    CBrushTool::OnLButtonDown(flags, x, y, view);
}

// Describes the colour, kind and paper in a rule and lets PaintRow paint a span one pixel wide,
// instead of building a dab image as the paint brush does.
BOOL CPenTool::PaintDab()
{
    shape::PaintRule rule;
    rule.kind = m_nKind;
    rule.r = m_paint[0], rule.g = m_paint[1], rule.b = m_paint[2];
    rule.grey = m_paint[2];   // grey images take the paint colour's blue
    rule.index = m_nPaintIndex;
    rule.paper = m_texture;
    rule.trueGain = 1;
    rule.paletteCut = 192;
    // The dab is one pixel (PaintRow leaves it alone outside the image).
    const int x = int(m_rcWork.left), y = int(m_rcWork.top);
    // The mask value of this one pixel is handed over as a one-element row covering x to x + 1.
    const brush::u8 m = brush::u8(GetMaskAt(x, y));
    shape::PaintRow(ImageRows(), y, x, x + 1, &m, rule);
    return TRUE;
}

void CPenTool::EndStroke(int x, int y)
{
    // The base class finishes the stroke first, while the texture is still set. Resetting the view
    // afterwards frees nothing, since its bytes belong to the resource.
    CBrushTool::EndStroke(x, y);
    m_texture = brush::ByteView();
}

// ---- colour picker ----------------------------------------------------------------------

CColorPickerTool::CColorPickerTool()
{
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_PICK));
    ToolServices()->CheckBrushBarButton(ID_TOOL_PICKER, TRUE);
}

CColorPickerTool::~CColorPickerTool()
{
    ToolServices()->CheckBrushBarButton(ID_TOOL_PICKER, FALSE);
}

void CColorPickerTool::OnLButtonUp(UINT, int x, int y, int*, CZenborView* view)
{
    // Tracking and capture end even without a view, so the mouse is not left captured.
    m_bTracking = 0;
    ::ReleaseCapture();
    if (view)
        PickColour(x, y, view, false);
}

void CColorPickerTool::OnRButtonUp(UINT, int x, int y, int*, CZenborView* view)
{
    if (view)
        PickColour(x, y, view, true);
}

// Deliberately empty: the right click picks the paper colour, so this handler opens no menu.
void CColorPickerTool::OnContextMenu(CWnd*, int, int, CZenborView*) {}

// Reads one pixel, then replaces either the paint or the paper colour and passes the other back
// unchanged. Any early return leaves both colours as they were.
void CColorPickerTool::PickColour(int x, int y, CZenborView* view, bool paper)
{
    CToolServices* s = ToolServices();
    WA* image = s->Image(view);
    if (!image)
        return;
    POINT p;
    ViewPointToImage(POINT{x, y}, &p, view);
    // A release outside the image (the capture brings it) picks nothing.
    if (p.x < 0 || p.y < 0 || p.x >= image->m_nWidth || p.y >= image->m_nHeight)
        return;
    BYTE a = 0, b = 0, c = 0;
    {
        // The inner scope ends the pixel access before the colours are changed.
        PixelAccessPtr read(image, 0);
        if (!read)
            return;
        // For true-colour images the three bytes are red, green and blue; for the other kinds only
        // the first is used, as an index or grey level.
        read->GetPixel(int(p.x), int(p.y), &a, &b, &c);
    }
    COLORREF paint = 0, paperColour = 0xFFFFFF;
    // Both colours are fetched because SetColors takes the pair; the one not picked must go back
    // as it came.
    s->GetColors(&paint, &paperColour);
    int paintIndex = -1, paperIndex = -1;
    s->GetColorIndexes(&paintIndex, &paperIndex);
    COLORREF colour;
    if (image->m_nKind == WA_KIND_TRUE) {
        colour = RGB(a, b, c);
    } else {
        const RGBQUAD* bar = s->ColorBarPalette();
        // Without a palette the value counts as a grey level: 200 becomes RGB(200, 200, 200).
        colour = bar ? RGB(bar[a].rgbRed, bar[a].rgbGreen, bar[a].rgbBlue) : RGB(a, a, a);
        (paper ? paperIndex : paintIndex) = a;
        // Indexes are updated only for images that are not true colour; a true-colour pick leaves
        // them alone.
        s->SetColorIndexes(paintIndex, paperIndex);
    }
    (paper ? paperColour : paint) = colour;
    s->SetColors(paint, paperColour);
    // The swatch is told directly, and only when both the colour bar and the control exist.
    if (HWND bar = s->ColorBarWindow())
        if (HWND swatch = ::GetDlgItem(bar, paper ? IDC_PAPER_SWATCH : IDC_PAINT_SWATCH))
            ::SendMessageA(swatch, WM_USER, 0, LPARAM(colour));
}
