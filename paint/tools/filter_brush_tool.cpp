// The sharpening and smoothing brushes.
#include "filter_brush_tool.h"

#include <cstring>

#include "dravel_res.h"
#include "effect_panes.h"
#include "filter_dab.h"
#include "image_helpers.h"
#include "tool_services.h"
#include "water_tool.h"
#include "win/image_ref.h"

namespace {

// Runs a named filter tool on the square under the brush for each dab, with one constant record
// each for sharpening and smoothing. A press makes a small dab image and a filter tool instance,
// then starts the stroke in CBrushTool. PaintDab copies the square into the dab image, filters it
// and puts it back through the selection mask. EndStroke deletes the filter tool and the button's
// release frees the dab image, so both exist only around a stroke.
const FilterBrushKind kSharpen = {ID_TOOL_SHARPEN, IDC_CURSOR_SHARPEN, "SHARP", "sharp_filt", "heavysharp_filt",
                                  "3,3,0,0", "3,3,0,0", false, IDD_SHARPEN_SIZE, IDD_SHARPEN_PRO, 10, 9};
// Smoothing reads the live image, so dabs that overlap smooth each other's result further. Its
// heavy form keeps the tool and changes the text to 9,9, while sharpening changes the tool and
// keeps the text.
const FilterBrushKind kSmooth = {ID_TOOL_SMOOTH, IDC_CURSOR_SMOOTH, "SMOOTH", "smooth_simp", "smooth_simp",
                                 "3,3,0,0", "9,9,0,0", true, IDD_SMOOTH_SIZE, IDD_SMOOTH_PRO, 8, 7};

void CopyText(char (&to)[64], const char* from)
{
    // strncpy adds no terminator when the source fills the space, so at most 63 characters are
    // copied and the last byte is set apart.
    std::strncpy(to, from, sizeof to - 1);
    to[sizeof to - 1] = 0;
}

}  // namespace

CSharpenTool::CSharpenTool() : CFilterBrushTool(kSharpen) {}
CSmoothTool::CSmoothTool() : CFilterBrushTool(kSmooth) {}

CFilterBrushTool::CFilterBrushTool(const FilterBrushKind& kind) : m_kind(kind)
{
    CToolServices* s = ToolServices();
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kind.cursor));
    m_nSize = brush::ClampInt(s->GetProfileInt(kind.section, "BRUSHSIZE", 20), 1, brush::kMaxBrushSize);
    m_bMore = s->GetProfileInt(kind.section, "HEAVY", 0) ? 1 : 0;
    s->CheckBrushBarButton(kind.command, TRUE);
    int templateId = 0;
    switch (s->InterfaceLevel()) {
    case 0:
    case 1: m_pPane = new CFilterSizePane(this), templateId = kind.sizePane; break;
    case 2: m_pPane = new CFilterProPane(this), templateId = kind.proPane; break;
    default: break;
    }
    s->SetAttribPane(m_pPane, templateId);
    m_nBrushW = m_nBrushH = m_nSize;
}

CFilterBrushTool::~CFilterBrushTool()
{
    CToolServices* s = ToolServices();
    s->CheckBrushBarButton(m_kind.command, FALSE);
    // The pane is detached from the services before it is deleted below.
    s->SetAttribPane(nullptr, 0);
    DeleteFilterTool();
    s->WriteProfileInt(m_kind.section, "BRUSHSIZE", m_nSize);
    s->WriteProfileInt(m_kind.section, "HEAVY", m_bMore);
    delete m_pPane;
    m_pPane = nullptr;
    ReleaseDabImage();
}

void CFilterBrushTool::DeleteFilterTool()
{
    if (m_hFilterTool)
        ToolServices()->DeleteNamedTool(m_hFilterTool);
    m_hFilterTool = nullptr;
}

void CFilterBrushTool::ReleaseDabImage()
{
    if (m_pDabImage)
        m_pDabImage->Release();
    m_pDabImage = nullptr;
}

void CFilterBrushTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    if (!AcceptsGreyOrTruecolor(view))
        return;
    WA* image = ToolServices()->Image(view);
    // A stroke whose release never came is ended before the next one starts.
    DeleteFilterTool();
    ReleaseDabImage();
    m_nSize = brush::ClampInt(m_nSize, 1, brush::kMaxBrushSize);
    m_pDabImage = NewImageWithPalette(image->m_nKind, m_nSize, m_nSize,
                                      image->m_nKind == WA_KIND_GRAY ? image->Palette() : nullptr);
    if (!m_pDabImage) {
        // Without the dab image there is nothing to filter into: no stroke, no undo step.
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    m_nBrushW = m_nBrushH = m_nSize;
    // The tool and its text are chosen at the press, so a change of m_bMore takes effect with the
    // next stroke.
    m_hFilterTool = ToolServices()->CreateNamedTool(m_bMore ? m_kind.heavyTool : m_kind.tool);
    CopyText(m_szParamText, m_bMore ? m_kind.heavyText : m_kind.text);
    CopyText(m_szParamFormat, "%d,%d,%d,%d");
    CBrushTool::OnLButtonDown(flags, x, y, view);
    // When the base class did not start tracking, no stroke will use the tool and the image, so
    // they are freed at once.
    if (m_bTracking != 1) {
        DeleteFilterTool();
        ReleaseDabImage();
    }
}

BOOL CFilterBrushTool::PaintDab()
{
    WA* source = m_kind.fromLive ? m_pImage : m_pUndoImage;
    // Returning TRUE without painting passes over a dab that has nothing to work with.
    if (!m_hFilterTool || !m_pDabImage || !m_pWrite || !source)
        return TRUE;
    // The square is moved into the image rather than cut, and never larger than it.
    const brush::FilterSquare sq =
        brush::FilterDabSquare(m_rcWork.left, m_rcWork.top, m_nSize, m_pImage->m_nWidth, m_pImage->m_nHeight);
    if (sq.width <= 0 || sq.height <= 0)
        return TRUE;
    // The square goes to the corner of the dab image and may be smaller than it: a brush of 20 on
    // an image 12 wide and 50 high gives 12 x 20. The ellipse below is therefore taken from sq,
    // not m_nSize.
    WA::Copy(m_pDabImage, POINT{0, 0}, source, POINT{sq.x, sq.y}, sq.width, sq.height, 12);
    // The filter's own result does not matter: the dab image goes back whatever it holds.
    ToolServices()->RunNamedToolInEllipse(m_hFilterTool, m_pDabImage, m_szParamText, m_szParamFormat,
                                          RECT{0, 0, sq.width, sq.height}, 0);
    brush::PutFilterDab(win::ViewOf(m_pDabImage), ImageRows(), m_mask, sq);
    return TRUE;
}

void CFilterBrushTool::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    // The base class goes first, since the dab image must outlast any dab it still paints.
    CBrushTool::OnLButtonUp(flags, x, y, scratch, view);
    ReleaseDabImage();
}

void CFilterBrushTool::EndStroke(int x, int y)
{
    DeleteFilterTool();
    CBrushTool::EndStroke(x, y);
}
