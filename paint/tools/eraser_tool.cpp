// The eraser and its option panes.
#include "eraser_tool.h"

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <new>

#include "image_helpers.h"
#include "pane_lists.h"
#include "pane_rules.h"
#include "spray_erase.h"
#include "tool_services.h"

namespace {

constexpr char kSection[] = "ERASEBRUSH";

// Guards the use of an older image as the source: it is read at the live image's coordinates, so a
// picture of another width, height or pixel kind cannot stand in for it.
bool SameShape(const WA* a, const WA* b)
{
    return a->m_nKind == b->m_nKind && a->m_nWidth == b->m_nWidth && a->m_nHeight == b->m_nHeight;
}

}  // namespace

CEraserTool::CEraserTool()
{
    CToolServices* s = ToolServices();
    m_hCursor = ::LoadCursorA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDC_CURSOR_ERASER));
    // Values from the file are brought into the ranges the panes offer.
    m_nSize = brush::ClampInt(s->GetProfileInt(kSection, "BRUSHSIZE", 10), 1, brush::kMaxBrushSize);
    m_nShape = brush::ClampInt(s->GetProfileInt(kSection, "BRUSHTYPE", 0), 0, 1);
    m_nEdge = brush::ClampInt(s->GetProfileInt(kSection, "BRUSHEDGE", 0), 0, 99);
    m_nMode = brush::ClampInt(s->GetProfileInt(kSection, "ERASETO", 0), 0, brush::kEraseModes - 1);
    s->CheckBrushBarButton(ID_TOOL_ERASER, TRUE);
    int templateId = 0;
    // The interface level decides how much the user can change. The pane and its template number
    // are set together, and the dialog template must match the class, since its handlers look up
    // their controls by number.
    switch (s->InterfaceLevel()) {
    case 0: m_pPane = new CEraserSizePane(this), templateId = IDD_ERASER_SIZE; break;
    case 1: m_pPane = new CEraserModePane(this), templateId = IDD_ERASER_MODE; break;
    case 2: m_pPane = new CEraserProPane(this), templateId = IDD_ERASER_PRO; break;
    default: break;
    }
    if (m_pPane)
        s->SetAttribPane(m_pPane, templateId);
    m_nBrushW = m_nBrushH = 20;
}

CEraserTool::~CEraserTool()
{
    CToolServices* s = ToolServices();
    s->CheckBrushBarButton(ID_TOOL_ERASER, FALSE);
    // The pane is taken out of the services before it is deleted, so that they are not left
    // pointing at a destroyed dialog.
    s->SetAttribPane(nullptr, 0);
    s->WriteProfileInt(kSection, "BRUSHSIZE", m_nSize);
    s->WriteProfileInt(kSection, "BRUSHTYPE", m_nShape);
    s->WriteProfileInt(kSection, "BRUSHEDGE", m_nEdge);
    s->WriteProfileInt(kSection, "ERASETO", m_nMode);
    delete m_pPane;
    m_pPane = nullptr;
    FreeDabBuffers();
}

// Can be called repeatedly: deleting null does nothing, and both pointers are cleared afterwards.
// PaintDab relies on that null to see that there is no dab to apply.
void CEraserTool::FreeDabBuffers()
{
    delete[] m_pDabBuffer;
    delete[] m_pWeights;
    m_pDabBuffer = m_pWeights = nullptr;
}

void CEraserTool::RefusePress(UINT flags, int x, int y, CZenborView* view)
{
    // The gesture ends before the box so that no capture is held while it shows.
    m_pView = view;
    int scratch = 0;
    // The release handler is run by hand, with a throwaway variable for its output argument.
    // m_pView is set just before because the refused press has not reached its own assignment of
    // it.
    OnLButtonUp(flags, x, y, &scratch, view);
    // The buffers start empty, so a string that fails to load still leaves valid, terminated text
    // for the box.
    char text[128] = "", title[128] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), IDS_NOTHING_TO_ERASE, text, sizeof text);
    ::LoadStringA(::GetModuleHandleA(nullptr), 128, title, sizeof title);
    ::MessageBoxA(ToolServices()->MainWindow(), text, title, MB_OK | MB_ICONHAND);
}

// Prepares a whole stroke: the dab, then the base press, the source image, the pixel accessors and
// finally the first dab. Each early return frees the dab buffers or goes through RefusePress, so a
// failed press leaves no half-prepared stroke.
void CEraserTool::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    CToolServices* services = ToolServices();
    CopyColors();
    const int size = brush::ClampInt(m_nSize, 1, brush::kMaxBrushSize);
    m_nBrushW = m_nBrushH = size;

    // The dab is built once per stroke.
    FreeDabBuffers();
    // One byte for each pixel of the square dab, so size 10 takes 100 bytes.
    const size_t n = size_t(size) * size_t(size);
    // The buffers are obtained before the base press. If memory runs out, the method returns
    // without having started tracking.
    m_pDabBuffer = new (std::nothrow) BYTE[n]();
    if (!m_pDabBuffer)
        return;
    m_pWeights = new (std::nothrow) BYTE[n]();
    // Working space for the dab builder with one extra row and column: size 10 needs 11 x 11 = 121
    // ints. It is released on leaving the method.
    std::unique_ptr<int[]> scratch(new (std::nothrow) int[size_t(size + 1) * size_t(size + 1)]);
    if (!m_pWeights || !scratch) {
        FreeDabBuffers();
        return;
    }
    // The edge is clamped again because m_nEdge is a public field that the panes write into
    // directly.
    brush::BuildEraserDab(m_pDabBuffer, size, m_nShape, brush::ClampInt(m_nEdge, 0, 99), scratch.get());
    // PaintDab takes its weights from this copy, not from m_pDabBuffer.
    std::memcpy(m_pWeights, m_pDabBuffer, n);

    CSelect::OnLButtonDown(flags, x, y, view);
    // The base press may decline to track. The dab built above is then dropped at once, since no
    // EndStroke of this stroke would release it.
    if (!(flags & MK_LBUTTON) || m_bTracking != 1 || !view) {
        FreeDabBuffers();
        return;
    }
    WA* live = services->Image(view);
    if (!live) {
        RefusePress(flags, x, y, view);
        return;
    }
    // The source: the newest undo image as it stands (only when it is a picture of the
    // live image's size and kind), or a snapshot of the live image pushed for Undo.
    WA* source = nullptr;
    const int mode = brush::ClampInt(m_nMode, 0, brush::kEraseModes - 1);
    // No snapshot is pushed in this mode. It would become the newest undo image, and erasing would
    // then put back the picture as it is now instead of the one before the last action.
    if (mode == brush::kEraseLastAction) {
        WA* newest = services->NewestUndoImage(view);
        source = newest && SameShape(newest, live) ? newest : nullptr;
    } else if (WA* copy = NewImageCopy(live)) {
        services->PushUndo(view, copy);
        // The copy goes on being read during the stroke, so the undo entry has to stay alive until
        // the stroke ends. If the copy could not be made, source stays null and the press is
        // refused below.
        source = copy;
    }
    SetSelectionMask(services->Selection(view), view);
    m_pImage = live;
    m_pUndoImage = source;
    m_rcImage = RECT{0, 0, live->m_nWidth, live->m_nHeight};
    m_nKind = live->m_nKind;

    FreeAccessors();
    // Reading goes to the source and writing to the live image, so dabs that overlap still start
    // from the unchanged pixels. A null source gives no reader, which is how an unusable undo
    // image ends in RefusePress.
    m_pRead = source ? NewPixelAccess(source, 0) : nullptr;
    if (!m_pRead) {
        RefusePress(flags, x, y, view);
        return;
    }
    m_pWrite = NewPixelAccess(live, 1);
    m_pView = view;
    // Reached only once a source is available, so a refused press does not mark the picture as
    // modified.
    services->SetModified(view);
    // The stroke state has to be complete before PlaceDabAtViewPoint. The previous point equals
    // the press point, so the first dab has no distance to cover.
    m_bFirstDabPending = 1;
    m_ptPrev = POINT{x, y};
    m_nSpacingThreshold = brush::SpacingThresholdAtLeastOne(size, size, m_nSpacingDivisor);
    PlaceDabAtViewPoint(x, y);
}

BOOL CEraserTool::PaintDab()
{
    if (!m_pWeights)
        return TRUE;
    // Read again for each dab, so the effect can follow the pen within one stroke.
    m_nPressure = ToolServices()->GetPenPressure();
    brush::EraseJob job;
    job.dab = m_pWeights;
    // Only the top left corner comes from m_rcWork; the extent comes from the brush. The rectangle
    // must match the weights' layout: with left 30 and size 10 it runs from 30 to 40, even where
    // the work rectangle is cut differently.
    job.dabRect = brush::Rect{int(m_rcWork.left), int(m_rcWork.top), int(m_rcWork.left) + m_nBrushW,
                              int(m_rcWork.top) + m_nBrushH};
    job.pressure = m_nPressure;
    job.mode = m_nMode;
    job.paint = brush::RGB3{m_paint[0], m_paint[1], m_paint[2]};
    job.paper = brush::RGB3{m_paper[0], m_paper[1], m_paper[2]};
    job.paintIndex = m_nPaintIndex;
    job.paperIndex = m_nPaperIndex;
    brush::EraseDab(BeforeRows(), ImageRows(), m_mask, job);
    return TRUE;
}

void CEraserTool::EndStroke(int x, int y)
{
    CBrushTool::EndStroke(x, y);
    // Freed after the base class has finished, so a dab it may still place while ending the stroke
    // finds its weights.
    FreeDabBuffers();
}

// ---- panes -------------------------------------------------------------------------------

void FillEraseModeList(CWnd* pane, int mode)
{
    // List order is the modes' order; the two swaps' strings are the other way round.
    static const int strings[brush::kEraseModes] = {IDS_ERASE_LAST, IDS_ERASE_TO_PAPER, IDS_ERASE_TO_PAINT,
                                                    IDS_ERASE_PAINT_TO_PAPER, IDS_ERASE_PAPER_TO_PAINT};
    for (int s : strings)
        ListAdd(pane, IDC_ERASE_MODE, LoadPaneText(UINT(s)));
    // The mode serves directly as the list index, and the mode handlers store the index back the
    // same way.
    ListSelect(pane, IDC_ERASE_MODE, mode);
}

BEGIN_MESSAGE_MAP(CEraserSizePane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_BRUSH_SIZE_LIST, OnSizeChange)
END_MESSAGE_MAP()

CEraserSizePane::CEraserSizePane(CEraserTool* tool, UINT templateId) : CHelpDialog(templateId), m_pTool(tool) {}

BOOL CEraserSizePane::OnInitDialog()
{
    m_bInitialised = 1;
    int sizeItem = 0;
    if (m_pTool) {
        sizeItem = SnapSizeToList(&m_pTool->m_nSize);
        // Mode, edge and shape have no control at level 0, so they are fixed to erasing to paper
        // with a round dab and edge 0. The destructor later saves these values to the profile.
        m_pTool->m_nMode = brush::kEraseToPaper;
        m_pTool->m_nEdge = 0;
        m_pTool->m_nShape = 1;
    }
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 39;
    FillSizeList(this, IDC_BRUSH_SIZE_LIST, sizeItem, m_sizeList);
    return TRUE;
}

void CEraserSizePane::OnSizeChange()
{
    if (!Ready())
        return;
    const int item = ListSelection(this, IDC_BRUSH_SIZE_LIST);
    // Without a selection the index is negative and the size stays as it was.
    if (item >= 0)
        m_pTool->m_nSize = brush::SizeOfEntry(item);
}

BEGIN_MESSAGE_MAP(CEraserModePane, CEraserSizePane)
    ON_CBN_SELCHANGE(IDC_ERASE_MODE, OnModeChange)
END_MESSAGE_MAP()

CEraserModePane::CEraserModePane(CEraserTool* tool) : CEraserSizePane(tool, IDD_ERASER_MODE) {}

// Calls CHelpDialog directly instead of CEraserSizePane, whose version would reset the mode to
// paper. Here the mode from the profile is kept and shown in the list.
BOOL CEraserModePane::OnInitDialog()
{
    m_bInitialised = 1;
    int sizeItem = 0;
    if (m_pTool) {
        sizeItem = SnapSizeToList(&m_pTool->m_nSize);
        m_pTool->m_nEdge = 0;
        m_pTool->m_nShape = 1;
    }
    CHelpDialog::OnInitDialog();
    if (m_pTool)
        FillEraseModeList(this, m_pTool->m_nMode);
    m_nHelpContext = 6;
    FillSizeList(this, IDC_BRUSH_SIZE_LIST, sizeItem, m_sizeList);
    return TRUE;
}

void CEraserModePane::OnModeChange()
{
    if (!Ready())
        return;
    const int mode = ListSelection(this, IDC_ERASE_MODE);
    if (mode >= 0)
        m_pTool->m_nMode = mode;
}

BEGIN_MESSAGE_MAP(CEraserProPane, CHelpDialog)
    ON_EN_CHANGE(IDC_BRUSH_SIZE_EDIT, OnSizeEdit)
    ON_EN_CHANGE(IDC_BRUSH_EDGE_EDIT, OnEdgeEdit)
    ON_CBN_SELCHANGE(IDC_BRUSH_TYPE, OnShapeChange)
    ON_CBN_SELCHANGE(IDC_ERASE_MODE, OnModeChange)
END_MESSAGE_MAP()

CEraserProPane::CEraserProPane(CEraserTool* tool) : CHelpDialog(IDD_ERASER_PRO), m_pTool(tool) {}

BOOL CEraserProPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 5;
    m_bInitialised = 1;
    if (!m_pTool)
        return TRUE;
    // The edits' texts reach the tool again through their change handlers.
    const int size = m_pTool->m_nSize, edge = m_pTool->m_nEdge;
    SendDlgItemMessage(IDC_BRUSH_SIZE_SPIN, UDM_SETRANGE32, 1, 99);
    SetDlgItemInt(IDC_BRUSH_SIZE_EDIT, UINT(size), TRUE);
    SendDlgItemMessage(IDC_BRUSH_EDGE_SPIN, UDM_SETRANGE32, 0, 99);
    SetDlgItemInt(IDC_BRUSH_EDGE_EDIT, UINT(edge), TRUE);
    FillEraseModeList(this, m_pTool->m_nMode);
    m_shapeList.AttachTo(this, IDC_BRUSH_TYPE);
    // Square must be item 0 and round item 1, since the index is the value of m_nShape.
    ListAdd(this, IDC_BRUSH_TYPE, LoadPaneText(IDS_ERASER_SQUARE));
    ListAdd(this, IDC_BRUSH_TYPE, LoadPaneText(IDS_ERASER_ROUND));
    ListSelect(this, IDC_BRUSH_TYPE, m_pTool->m_nShape);
    return TRUE;
}

void CEraserProPane::OnSizeEdit()
{
    // No success flag is requested, so text that is no number arrives as 0 and SizeFromEdit
    // decides what that becomes.
    if (Ready())
        m_pTool->m_nSize = brush::SizeFromEdit(int(GetDlgItemInt(IDC_BRUSH_SIZE_EDIT, nullptr, TRUE)));
}

void CEraserProPane::OnEdgeEdit()
{
    if (Ready())
        m_pTool->m_nEdge = brush::EdgeFromEdit(int(GetDlgItemInt(IDC_BRUSH_EDGE_EDIT, nullptr, TRUE)));
}

void CEraserProPane::OnShapeChange()
{
    if (Ready())
        m_pTool->m_nShape = ListSelection(this, IDC_BRUSH_TYPE);
}

void CEraserProPane::OnModeChange()
{
    if (!Ready())
        return;
    const int mode = ListSelection(this, IDC_ERASE_MODE);
    if (mode >= 0)
        m_pTool->m_nMode = mode;
}
