// The airbrush and its option panes.
#include "airbrush_tool.h"

#include <commctrl.h>

#include "paint_brush_tool.h"
#include "pane_lists.h"
#include "pane_rules.h"
#include "spray_erase.h"
#include "tool_services.h"

namespace {

// Sprays scattered dots for each dab and keeps the brush settings in the profile section named
// here. The tool's constructor reads and clamps the settings, then makes one of three option panes
// by interface level, and the panes write straight into the tool's public fields. A button press
// fixes size, disc limit, dot count and paper texture for the stroke, and PaintDab packs them into
// a job for brush::SprayDab. The destructor stores the settings again and takes the pane down.
constexpr char kSection[] = "AIRBRUSH";

}  // namespace

// PaintDab passes the address of this state, so the sequence runs on from dab to dab and a new
// tool does not restart it.
std::uint32_t CAirbrushTool::s_random = 1;

// The settings must be in range before the pane is handed over, because the panes' OnInitDialog
// methods read them from the tool.
CAirbrushTool::CAirbrushTool()
{
    CToolServices* s = ToolServices();
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_AIR));
    // Values from the file are brought into the ranges the panes offer.
    m_nSize = brush::ClampInt(s->GetProfileInt(kSection, "BRUSHSIZE", 10), 1, brush::kMaxBrushSize);
    // With m_nShapes at 2 this allows 0 and 1, so a stored 7 becomes 1.
    m_nShape = brush::ClampInt(s->GetProfileInt(kSection, "BRUSHTYPE", 0), 0, m_nShapes - 1);
    m_nDensity = brush::ClampInt(s->GetProfileInt(kSection, "BRUSHEDGE", 50), 0, 99);
    m_nPaper = brush::ClampInt(s->GetProfileInt(kSection, "BRUSHPAPER", 0), 0, brush::kPapers - 1);
    // These values take no part in spraying; they are held so that the destructor can write them
    // back to the same section.
    ReadCustomBrushKeys(kSection, &m_custom);
    brush::ClampBrushValues(&m_custom);
    s->CheckBrushBarButton(ID_TOOL_AIR, TRUE);
    int templateId = 0;
    switch (s->InterfaceLevel()) {
    case 0: m_pPane = new CAirbrushSizePane(this), templateId = IDD_AIR_SIZE; break;
    case 1: m_pPane = new CAirbrushDensityPane(this), templateId = IDD_AIR_DENSITY; break;
    case 2: m_pPane = new CAirbrushProPane(this), templateId = IDD_AIR_PRO; break;
    default: break;
    }
    if (m_pPane)
        s->SetAttribPane(m_pPane, templateId);
    // This size holds until the first press, when OnLButtonDown puts the chosen size in both.
    m_nBrushW = m_nBrushH = 20;
}

CAirbrushTool::~CAirbrushTool()
{
    CToolServices* s = ToolServices();
    WriteCustomBrushKeys(kSection, m_custom);
    s->CheckBrushBarButton(ID_TOOL_AIR, FALSE);
    // The services were given the pane's pointer in the constructor, so the pane is withdrawn here
    // before it is deleted below.
    s->SetAttribPane(nullptr, 0);
    s->WriteProfileInt(kSection, "BRUSHSIZE", m_nSize);
    s->WriteProfileInt(kSection, "BRUSHTYPE", m_nShape);
    s->WriteProfileInt(kSection, "BRUSHEDGE", m_nDensity);
    s->WriteProfileInt(kSection, "BRUSHPAPER", m_nPaper);
    delete m_pPane;
    m_pPane = nullptr;
}

void CAirbrushTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    // A size the panes never give (a test, a file) still leaves a dab to spray into.
    const int size = brush::ClampInt(m_nSize, 1, brush::kMaxBrushSize);
    // The stroke works from these copies, so a size, density or paper changed in a pane takes
    // effect at the next press.
    m_nBrushW = m_nBrushH = size;
    m_nDisc2 = brush::AirbrushDisc2(size);
    m_nDots = brush::AirbrushDotCount(size, m_nDensity);
    m_texture = LoadBitmapBytes(PaperBitmapId(m_nPaper));
    // The base call comes last, so that a dab painted from within it finds the size, dots and
    // texture of this press.
    CBrushTool::OnLButtonDown(flags, x, y, view);
}

BOOL CAirbrushTool::PaintDab()
{
    brush::SprayJob job;
    job.cx = m_ptDab.x;
    job.cy = m_ptDab.y;
    job.size = m_nBrushW;
    // The shape is read afresh for each dab, unlike the size and the dot count. Any non-zero shape
    // sprays the disc.
    job.round = m_nShape != 0;
    job.dots = m_nDots;
    job.disc2 = m_nDisc2;
    job.texture = m_texture;
    job.r = m_paint[0], job.g = m_paint[1], job.b = m_paint[2];
    job.index = m_nPaintIndex;
    brush::SprayDab(ImageRows(), m_mask, job, &s_random);
    return TRUE;
}

// ---- level 0 -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAirbrushSizePane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_BRUSH_SIZE_LIST, OnListChange)
END_MESSAGE_MAP()

CAirbrushSizePane::CAirbrushSizePane(CAirbrushTool* tool, UINT templateId) : CHelpDialog(templateId), m_pTool(tool) {}

// This level offers only the size, so it sets shape, density and paper to fixed values. They
// replace what the constructor read, and the destructor stores them.
BOOL CAirbrushSizePane::OnInitDialog()
{
    m_bInitialised = 1;
    int sizeItem = 0;
    if (m_pTool) {
        m_pTool->m_nShape = 1;
        // The size goes in by pointer because it may be moved to one the list offers; the result
        // is the item to select.
        sizeItem = SnapSizeToList(&m_pTool->m_nSize);
        m_pTool->m_nDensity = 50;
        m_pTool->m_nPaper = 0;
    }
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 21;
    FillSizeList(this, IDC_BRUSH_SIZE_LIST, sizeItem, m_sizeList);
    return TRUE;
}

// Needs a non-null tool, which OnListChange checks through Ready(). A negative item means no
// selection and keeps the old size.
void CAirbrushSizePane::SaveToTool()
{
    const int item = ListSelection(this, IDC_BRUSH_SIZE_LIST);
    if (item >= 0)
        m_pTool->m_nSize = brush::SizeOfEntry(item);
}

// SaveToTool is virtual, so the density pane's lists can share this handler and still have all
// three values saved.
void CAirbrushSizePane::OnListChange()
{
    if (Ready())
        SaveToTool();
}

// ---- level 1 -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAirbrushDensityPane, CAirbrushSizePane)
    ON_CBN_SELCHANGE(IDC_AIR_DENSITY, OnListChange)
    ON_CBN_SELCHANGE(IDC_BRUSH_PAPER, OnListChange)
END_MESSAGE_MAP()

CAirbrushDensityPane::CAirbrushDensityPane(CAirbrushTool* tool) : CAirbrushSizePane(tool, IDD_AIR_DENSITY) {}

// Calls CHelpDialog's version directly, as the size pane's would reset density and paper to its
// fixed values.
BOOL CAirbrushDensityPane::OnInitDialog()
{
    m_bInitialised = 1;
    int sizeItem = 0, densityItem = 1, paperItem = 0;
    if (m_pTool) {
        m_pTool->m_nShape = 1;
        sizeItem = SnapSizeToList(&m_pTool->m_nSize);
        densityItem = brush::DensityEntryOf(m_pTool->m_nDensity);
        // A density that matches no entry gives a negative item and stays as it is in the tool.
        if (densityItem >= 0)
            m_pTool->m_nDensity = brush::DensityOfEntry(densityItem);
        paperItem = brush::PaperPresetIndexOf(m_pTool->m_nPaper);
    }
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 22;
    // The position of a name is its entry number in DensityOfEntry, so the order matters.
    static const char* const densities[brush::kDensityEntries] = {"Low", "Midle", "High"};
    m_densityList.AttachTo(this, IDC_AIR_DENSITY);
    for (const char* d : densities)
        ListAdd(this, IDC_AIR_DENSITY, CString(d));
    FitListDropWidth(this, IDC_AIR_DENSITY);
    m_densityList.SetDroppedWidth(100);
    FillPaperPresetList(this, IDC_BRUSH_PAPER, m_paperList);
    ListSelect(this, IDC_AIR_DENSITY, densityItem);
    ListSelect(this, IDC_BRUSH_PAPER, paperItem);
    FillSizeList(this, IDC_BRUSH_SIZE_LIST, sizeItem, m_sizeList);
    return TRUE;
}

void CAirbrushDensityPane::SaveToTool()
{
    CAirbrushSizePane::SaveToTool();
    const int density = ListSelection(this, IDC_AIR_DENSITY);
    if (density >= 0)
        m_pTool->m_nDensity = brush::DensityOfEntry(density);
    // The list holds presets, so the item is turned into a paper number before it is stored.
    const int paper = ListSelection(this, IDC_BRUSH_PAPER);
    if (paper >= 0)
        m_pTool->m_nPaper = brush::PaperOfPreset(paper);
}

// ---- level 2 -----------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CAirbrushProPane, CHelpDialog)
    ON_EN_CHANGE(IDC_BRUSH_SIZE_EDIT, OnSizeEdit)
    ON_EN_CHANGE(IDC_BRUSH_EDGE_EDIT, OnOpacityEdit)
    ON_CBN_SELCHANGE(IDC_BRUSH_TYPE, OnShapeChange)
    ON_CBN_SELCHANGE(IDC_BRUSH_PAPER, OnPaperChange)
END_MESSAGE_MAP()

CAirbrushProPane::CAirbrushProPane(CAirbrushTool* tool) : CHelpDialog(IDD_AIR_PRO), m_pTool(tool) {}

BOOL CAirbrushProPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 20;
    m_bInitialised = 1;
    // Without a tool the controls stay unfilled, and the handlers do nothing because Ready() is
    // false.
    if (!m_pTool)
        return TRUE;
    m_shapeList.AttachTo(this, IDC_BRUSH_TYPE);
    for (int i = 0; i < m_pTool->m_nShapes; ++i) {
        const CString text = LoadPaneText(UINT(IDS_BRUSH_TYPE_FIRST + i));
        if (text.GetLength())
            ListAdd(this, IDC_BRUSH_TYPE, text);
    }
    // The item number serves as the shape number here and in OnShapeChange, so the texts must be
    // added in shape order.
    ListSelect(this, IDC_BRUSH_TYPE, m_pTool->m_nShape < m_pTool->m_nShapes ? m_pTool->m_nShape : 0);
    // The edits' texts reach the tool again through their change handlers.
    const int size = m_pTool->m_nSize, density = m_pTool->m_nDensity;
    // This range binds only the spin buttons; a typed number is handled by SizeFromEdit in
    // OnSizeEdit.
    SendDlgItemMessage(IDC_BRUSH_SIZE_SPIN, UDM_SETRANGE32, 1, 99);
    SetDlgItemInt(IDC_BRUSH_SIZE_EDIT, UINT(size), TRUE);
    SendDlgItemMessage(IDC_BRUSH_EDGE_SPIN, UDM_SETRANGE32, 0, 99);
    SetDlgItemInt(IDC_BRUSH_EDGE_EDIT, UINT(density), TRUE);
    FillPaperList(this, IDC_BRUSH_PAPER, m_paperList);
    ListSelect(this, IDC_BRUSH_PAPER, m_pTool->m_nPaper);
    return TRUE;
}

// An empty or unreadable edit is read as 0, which SizeFromEdit then turns into a size.
void CAirbrushProPane::OnSizeEdit()
{
    if (Ready())
        m_pTool->m_nSize = brush::SizeFromEdit(int(GetDlgItemInt(IDC_BRUSH_SIZE_EDIT, nullptr, TRUE)));
}

// The value called opacity here is stored as the tool's density, which sets the dot count at the
// next press.
void CAirbrushProPane::OnOpacityEdit()
{
    if (Ready())
        m_pTool->m_nDensity = brush::EdgeFromEdit(int(GetDlgItemInt(IDC_BRUSH_EDGE_EDIT, nullptr, TRUE)));
}

void CAirbrushProPane::OnShapeChange()
{
    if (Ready())
        m_pTool->m_nShape = ListSelection(this, IDC_BRUSH_TYPE);
}

// This list holds the papers themselves, so the item is the paper number, without the preset
// mapping of level 1.
void CAirbrushProPane::OnPaperChange()
{
    if (Ready())
        m_pTool->m_nPaper = ListSelection(this, IDC_BRUSH_PAPER);
}
