// The shape tools' panes and the pen's paper pane.
#include "shape_panes.h"

#include "dravel_res.h"
#include "pane_lists.h"
#include "pane_rules.h"
#include "pen_tool.h"
#include "shape_tools.h"

namespace {

// Connects the option panes' controls with the shape or pen tool each pane points at. On opening,
// a pane fills its lists and shows the tool's values; later changes go straight into the tool,
// with no apply step. The two simpler shape panes also narrow the tool's settings as they open,
// while the full pane leaves its style as it is. Change handlers do nothing until the pane is
// initialised and has a tool.
const char* const kStyleNames[] = {"Outlined", "Filled by foreground", "Filled by background", "Filled by brush"};

// The level-1 buttons: outlined, outlined with a paper-colour fill, paint-colour fill.
int ButtonOfStyle(int style)
{
    // A style without a button here, such as kStyleBrush, falls through to the outlined button.
    return style == kStyleBackground ? IDC_SHAPE_FILL_PAPER
         : style == kStyleForeground ? IDC_SHAPE_FILL_PAINT
                                     : IDC_SHAPE_OUTLINED;
}

}  // namespace

// Any level other than 0 or 1 gets the full pane. templateId must be a valid pointer, and the pane
// is allocated with new for the caller.
CHelpDialog* NewShapePane(CRectangleTool* tool, int level, int* templateId)
{
    switch (level) {
    case 0: *templateId = IDD_SHAPE_BORDER; return new CShapeBorderPane(tool);
    case 1: *templateId = IDD_SHAPE_STYLE; return new CShapeStylePane(tool);
    default: *templateId = IDD_SHAPE_PRO; return new CShapeProPane(tool);
    }
}

// ---- level 0 ----------------------------------------------------------------------------

CShapeBorderPane::CShapeBorderPane(CRectangleTool* tool) : CBrushSizePane(tool, IDD_SHAPE_BORDER), m_pShape(tool) {}

BOOL CShapeBorderPane::OnInitDialog()
{
    CBrushSizePane::OnInitDialog();
    m_nHelpContext = 1;
    if (!m_pShape)
        return TRUE;
    // Every shape is outlined at this level, rectangles with a square dab.
    m_pShape->m_nStyle = kStyleOutline;
    // A reference, so the assignments change the tool's own brush. A polygon tool matches neither
    // command and keeps its type and edge.
    brush::BrushValues& b = m_pShape->m_brush;
    if (m_pShape->m_nCommand == ID_TOOL_RECT)
        b.type = 0, b.edge = 0;
    else if (m_pShape->m_nCommand == ID_TOOL_ELLIPSE)
        b.type = 1, b.edge = 0;
    return TRUE;
}

// ---- level 1 ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CShapeStylePane, CBrushSizePane)
    ON_BN_CLICKED(IDC_SHAPE_OUTLINED, OnControlChange)
    ON_BN_CLICKED(IDC_SHAPE_FILL_PAPER, OnControlChange)
    ON_BN_CLICKED(IDC_SHAPE_FILL_PAINT, OnControlChange)
    ON_CBN_SELCHANGE(IDC_BRUSH_PAPER, OnControlChange)
END_MESSAGE_MAP()

CShapeStylePane::CShapeStylePane(CRectangleTool* tool) : CBrushSizePane(tool, IDD_SHAPE_STYLE), m_pShape(tool) {}

BOOL CShapeStylePane::OnInitDialog()
{
    if (m_pShape) {
        // The four values must be copied out first: b refers to the tool's brush, and the
        // assignment below resets all of it. This happens before the base class initialises, so
        // whatever that reads from the brush is already reduced.
        brush::BrushValues& b = m_pShape->m_brush;
        const int size = b.size, type = b.type, paper = b.paper, edge = b.edge;
        b = brush::BrushValues();   // the custom values off
        b.size = size, b.type = type, b.paper = paper, b.edge = edge;
        m_nPaperIndex = brush::PaperPresetIndexOf(paper);
    }
    CBrushSizePane::OnInitDialog();
    m_nHelpContext = 2;
    FillPaperPresetList(this, IDC_BRUSH_PAPER, m_paperList);
    SendDlgItemMessage(IDC_BRUSH_PAPER, CB_SETCURSEL, WPARAM(m_nPaperIndex));
    if (!m_pShape)
        return TRUE;
    // CheckRadioButton clears every other button in the id range, so the three style ids must be
    // consecutive, with outlined first and paint fill last.
    CheckRadioButton(IDC_SHAPE_OUTLINED, IDC_SHAPE_FILL_PAINT, ButtonOfStyle(m_pShape->m_nStyle));
    // Here a polygon is forced to type 0 too, unlike in the border pane.
    m_pShape->m_brush.type = m_pShape->m_nCommand == ID_TOOL_ELLIPSE ? 1 : 0;
    m_pShape->m_brush.edge = 0;
    // The buttons show the shape of the tool: outlined, grey fill, black fill.
    static const UINT kPictures[3][3] = {{273, 271, 269}, {272, 270, 268}, {276, 274, 275}};
    // Row of kPictures; its columns run in the order of kButtons. For an ellipse, i = 1 puts
    // bitmap 270 on the paper-fill button.
    const int shape = m_pShape->m_nCommand == ID_TOOL_ELLIPSE ? 1 : m_pShape->m_nCommand == ID_TOOL_POLYGON ? 2 : 0;
    static const int kButtons[3] = {IDC_SHAPE_OUTLINED, IDC_SHAPE_FILL_PAPER, IDC_SHAPE_FILL_PAINT};
    for (int i = 0; i < 3; ++i) {
        // BM_SETIMAGE does not hand the bitmap over to the button, so the handle stays in
        // m_buttons while the pane shows it. If loading fails, the button is left without a
        // picture.
        if (!m_buttons[i])
            m_buttons[i].reset(::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kPictures[shape][i])));
        if (m_buttons[i])
            SendDlgItemMessage(kButtons[i], BM_SETIMAGE, IMAGE_BITMAP, LPARAM(m_buttons[i].get()));
    }
    // Read back at once: a style the buttons do not offer becomes "Outlined".
    SaveToTool();
    return TRUE;
}

// Needs a tool: OnInitDialog and OnControlChange test m_pShape before they call it.
void CShapeStylePane::SaveToTool()
{
    CBrushSizePane::SaveToTool();
    const int button = GetCheckedRadioButton(IDC_SHAPE_OUTLINED, IDC_SHAPE_FILL_PAINT);
    m_pShape->m_nStyle = button == IDC_SHAPE_FILL_PAPER   ? kStyleBackground
                       : button == IDC_SHAPE_FILL_PAINT ? kStyleForeground
                                                        : kStyleOutline;
    m_nPaperIndex = int(SendDlgItemMessage(IDC_BRUSH_PAPER, CB_GETCURSEL));
    // CB_GETCURSEL gives -1 when nothing is selected; the tool then keeps its paper.
    if (m_nPaperIndex >= 0)
        m_pShape->m_brush.paper = brush::PaperOfPreset(m_nPaperIndex);
}

void CShapeStylePane::OnControlChange()
{
    if (Ready() && m_pShape)
        SaveToTool();
}

// ---- level 2 ----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CShapeProPane, CBrushProPane)
    ON_CBN_SELCHANGE(IDC_SHAPE_STYLE, OnStyleChange)
END_MESSAGE_MAP()

CShapeProPane::CShapeProPane(CRectangleTool* tool) : CBrushProPane(tool, IDD_SHAPE_PRO), m_pShape(tool) {}

BOOL CShapeProPane::OnInitDialog()
{
    CBrushProPane::OnInitDialog();
    m_nHelpContext = 38;
    // The list position is used directly as the style number, here and in OnStyleChange, so the
    // names must stay in the order of the style constants and the combo box must not sort them.
    for (const char* name : kStyleNames)
        SendDlgItemMessage(IDC_SHAPE_STYLE, CB_ADDSTRING, 0, LPARAM(name));
    if (m_pShape)
        SendDlgItemMessage(IDC_SHAPE_STYLE, CB_SETCURSEL, WPARAM(m_pShape->m_nStyle));
    return TRUE;
}

void CShapeProPane::OnStyleChange()
{
    if (!Ready() || !m_pShape)
        return;
    const int sel = int(SendDlgItemMessage(IDC_SHAPE_STYLE, CB_GETCURSEL));
    // Rejects the -1 of an empty selection as well as positions past the last style.
    if (sel >= 0 && sel <= kStyleBrush)
        m_pShape->m_nStyle = sel;
}

// ---- the pen's paper --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CPenPaperPane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_BRUSH_PAPER, OnPaperChange)
END_MESSAGE_MAP()

CPenPaperPane::CPenPaperPane(CPenTool* tool) : CHelpDialog(IDD_PEN_PAPER), m_pTool(tool) {}

BOOL CPenPaperPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    // Opens OnPaperChange for the user's choices. The CB_SETCURSEL below does not itself send
    // CBN_SELCHANGE, so showing the tool's paper does not write it back.
    m_bInitialised = 1;
    FillPaperList(this, IDC_BRUSH_PAPER, m_paperList);
    if (m_pTool)
        SendDlgItemMessage(IDC_BRUSH_PAPER, CB_SETCURSEL, WPARAM(m_pTool->m_nPaper));
    return TRUE;
}

void CPenPaperPane::OnPaperChange()
{
    if (!m_bInitialised || !m_pTool)
        return;
    const int sel = int(SendDlgItemMessage(IDC_BRUSH_PAPER, CB_GETCURSEL));
    // The list position is the paper number, so only positions below kPapers may reach the tool.
    if (sel >= 0 && sel < brush::kPapers)
        m_pTool->m_nPaper = sel;
}
