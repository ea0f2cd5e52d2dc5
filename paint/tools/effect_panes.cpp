// The panes of the water brush, the filtering brushes and the clone tool.
#include "effect_panes.h"

#include <commctrl.h>

#include "clone_tool.h"
#include "dravel_res.h"
#include "filter_brush_tool.h"
#include "pane_lists.h"
#include "pane_rules.h"
#include "water_tool.h"

namespace {

// The size list's choice, or `size` when nothing is selected.
int ChosenSize(const CWnd* pane, int id, int size)
{
    const int index = ListSelection(pane, id);
    // An index outside the table is treated like no selection, so SizeOfEntry is reached only with
    // 0 to kSizeEntries - 1.
    return index >= 0 && index < brush::kSizeEntries ? brush::SizeOfEntry(index) : size;
}

// Reads the edit as a signed number, so a typed minus sign gives a negative value that the caller
// can range-check. When the text is no number the result is 0 and *readable is FALSE, which lets
// callers tell an empty edit from a typed 0.
int EditValue(const CWnd* pane, int id, BOOL* readable)
{
    return int(pane->GetDlgItemInt(id, readable, TRUE));
}

// The order is part of the data: the handlers store the list index directly as m_water.type, so
// water drop must stay item 0 and smear item 1.
void FillWaterTypes(CWnd* pane)
{
    ListAdd(pane, IDC_WATER_TYPE, LoadPaneText(IDS_WATER_DROP));
    ListAdd(pane, IDC_WATER_TYPE, LoadPaneText(IDS_SMEAR));
}

}  // namespace

int FilterSizeFromEdit(BOOL readable, int entered)
{
    if (!readable || entered == 0)
        return 1;
    // Negative entries go to the top of the range, not the bottom: -5 and 150 both give 99, while
    // 42 is kept.
    return entered < 0 || entered > brush::kMaxBrushSize ? brush::kMaxBrushSize : entered;
}

// ---- water brush ------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CWaterSizePane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_BRUSH_SIZE_LIST, OnSizeChange)
END_MESSAGE_MAP()

CWaterSizePane::CWaterSizePane(CWaterBrushTool* tool, UINT templateId) : CHelpDialog(templateId), m_pTool(tool) {}

BOOL CWaterSizePane::OnInitDialog()
{
    m_pToolCopy = m_pTool;
    m_bInitialised = 1;
    m_nSizeItem = 0;
    if (m_pToolCopy) {
        // The tool's size is passed by address, so the tool and the list start from the same
        // entry. The item is kept in m_nSizeItem until InitSizeList can use it.
        m_nSizeItem = SnapSizeToList(&m_pToolCopy->m_water.size);
        // Type, strength and shape have no control at this level. They are pinned here, replacing
        // what a pane of a higher level may have left in the tool.
        m_pToolCopy->m_water.type = 0;
        m_pToolCopy->m_water.strength = 3;
        m_pToolCopy->m_nShape = 1;
    }
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 40;
    InitSizeList();
    return TRUE;
}

void CWaterSizePane::InitSizeList()
{
    // Shared with CWaterTypePane. m_nSizeItem must already hold the snapped item, so both
    // OnInitDialog versions compute it before they call this.
    FillSizeList(this, IDC_BRUSH_SIZE_LIST, m_nSizeItem, m_sizeList);
}

void CWaterSizePane::OnSizeChange()
{
    // The present size is handed in as the fallback, so a list without a selection writes back the
    // value the tool already has.
    if (Ready())
        m_pToolCopy->m_water.size = ChosenSize(this, IDC_BRUSH_SIZE_LIST, m_pToolCopy->m_water.size);
}

BEGIN_MESSAGE_MAP(CWaterTypePane, CWaterSizePane)
    ON_CBN_SELCHANGE(IDC_WATER_TYPE, OnTypeChange)
END_MESSAGE_MAP()

CWaterTypePane::CWaterTypePane(CWaterBrushTool* tool) : CWaterSizePane(tool, IDD_WATER_TYPE) {}

// Repeats the setup of CWaterSizePane and calls CHelpDialog directly. Going through the parent's
// version would set the type to 0 and lose a smear choice made earlier.
BOOL CWaterTypePane::OnInitDialog()
{
    m_pToolCopy = m_pTool;
    m_bInitialised = 1;
    m_nSizeItem = 0;
    if (m_pToolCopy) {
        m_nSizeItem = SnapSizeToList(&m_pToolCopy->m_water.size);
        m_pToolCopy->m_water.strength = 3;
        m_pToolCopy->m_nShape = 1;
    }
    CHelpDialog::OnInitDialog();
    m_typeList.AttachTo(this, IDC_WATER_TYPE);
    FillWaterTypes(this);
    FitListDropWidth(this, IDC_WATER_TYPE);
    // The stored type is at once the list index, so it selects its own entry without a lookup.
    ListSelect(this, IDC_WATER_TYPE, m_pToolCopy ? m_pToolCopy->m_water.type : 0);
    m_nHelpContext = 42;
    InitSizeList();
    return TRUE;
}

void CWaterTypePane::OnTypeChange()
{
    if (!Ready())
        return;
    const int type = ListSelection(this, IDC_WATER_TYPE);
    // A negative index means no selection; the tool then keeps its previous type.
    if (type >= 0)
        m_pToolCopy->m_water.type = type;
}

BEGIN_MESSAGE_MAP(CWaterProPane, CHelpDialog)
    ON_EN_CHANGE(IDC_BRUSH_SIZE_EDIT, OnSizeEdit)
    ON_EN_CHANGE(IDC_BRUSH_EDGE_EDIT, OnStrengthEdit)
    ON_CBN_SELCHANGE(IDC_WATER_TYPE, OnTypeChange)
END_MESSAGE_MAP()

CWaterProPane::CWaterProPane(CWaterBrushTool* tool) : CHelpDialog(IDD_WATER_PRO), m_pTool(tool) {}

BOOL CWaterProPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 41;
    m_pToolCopy = m_pTool;
    // On a new pane the flag is 0 until here, so change messages raised while the dialog is being
    // created fail Ready() and leave the tool's values alone.
    m_bInitialised = 1;
    if (!m_pToolCopy)
        return TRUE;
    // The texts set here reach the tool again through the change handlers.
    const brush::WaterValues values = m_pToolCopy->m_water;
    SendDlgItemMessage(IDC_BRUSH_SIZE_SPIN, UDM_SETRANGE32, 1, brush::kWaterMaxSize);
    // Shown from the local copy, because this call runs OnSizeEdit, which writes m_water.size
    // while the pane is still being filled.
    SetDlgItemInt(IDC_BRUSH_SIZE_EDIT, UINT(values.size));
    SendDlgItemMessage(IDC_BRUSH_EDGE_SPIN, UDM_SETRANGE32, 1, brush::kWaterMaxStrength);
    SetDlgItemInt(IDC_BRUSH_EDGE_EDIT, UINT(values.strength));
    FillWaterTypes(this);
    ListSelect(this, IDC_WATER_TYPE, values.type);
    return TRUE;
}

void CWaterProPane::OnSizeEdit()
{
    if (!Ready())
        return;
    // Kept to the spin range: a typed size beyond it would overflow the dab buffers.
    BOOL readable = FALSE;
    const int v = EditValue(this, IDC_BRUSH_SIZE_EDIT, &readable);
    // An emptied edit is unreadable and counts as 1 until digits are typed. Negative sizes also
    // become 1 here, unlike in FilterSizeFromEdit, which sends them to the maximum.
    m_pToolCopy->m_water.size = brush::ClampInt(readable ? v : 1, 1, brush::kWaterMaxSize);
}

void CWaterProPane::OnStrengthEdit()
{
    if (!Ready())
        return;
    BOOL readable = FALSE;
    const int v = EditValue(this, IDC_BRUSH_EDGE_EDIT, &readable);
    // The same rule as for the size with a smaller top: with the range 1..10, an entry of 25 is
    // stored as 10 and 0 as 1. The edit's text is not rewritten, so it can differ from the stored
    // value.
    m_pToolCopy->m_water.strength = brush::ClampInt(readable ? v : 1, 1, brush::kWaterMaxStrength);
}

void CWaterProPane::OnTypeChange()
{
    if (!Ready())
        return;
    const int type = ListSelection(this, IDC_WATER_TYPE);
    if (type >= 0)
        m_pToolCopy->m_water.type = type;
}

// ---- sharpening and smoothing brushes ---------------------------------------------------

BEGIN_MESSAGE_MAP(CFilterSizePane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_BRUSH_SIZE_LIST, OnSizeChange)
    ON_BN_CLICKED(IDC_FILTER_MORE, OnMore)
END_MESSAGE_MAP()

CFilterSizePane::CFilterSizePane(CFilterBrushTool* tool)
    : CHelpDialog(UINT(tool ? tool->m_kind.sizePane : IDD_SHARPEN_SIZE)), m_pTool(tool)
{
}

BOOL CFilterSizePane::OnInitDialog()
{
    m_pToolCopy = m_pTool;
    m_bInitialised = 1;
    // One class serves both sharpening and smoothing: the tool's m_kind supplies the template and
    // the help number. Unlike the water panes, this one resets nothing but the size, which is
    // snapped to the list.
    const int sizeItem = m_pToolCopy ? SnapSizeToList(&m_pToolCopy->m_nSize) : 0;
    CHelpDialog::OnInitDialog();
    if (!m_pToolCopy)
        return TRUE;
    m_nHelpContext = m_pToolCopy->m_kind.sizeHelp;
    FillSizeList(this, IDC_BRUSH_SIZE_LIST, sizeItem, m_sizeList);
    CheckDlgButton(IDC_FILTER_MORE, m_pToolCopy->m_bMore ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CFilterSizePane::OnSizeChange()
{
    if (Ready())
        m_pToolCopy->m_nSize = ChosenSize(this, IDC_BRUSH_SIZE_LIST, m_pToolCopy->m_nSize);
}

void CFilterSizePane::OnMore()
{
    // Stores exactly 1 or 0, whatever other state the button might report.
    if (Ready())
        m_pToolCopy->m_bMore = IsDlgButtonChecked(IDC_FILTER_MORE) == BST_CHECKED ? 1 : 0;
}

BEGIN_MESSAGE_MAP(CFilterProPane, CHelpDialog)
    ON_EN_CHANGE(IDC_BRUSH_SIZE_EDIT, OnSizeEdit)
    ON_BN_CLICKED(IDC_FILTER_MORE, OnMore)
END_MESSAGE_MAP()

CFilterProPane::CFilterProPane(CFilterBrushTool* tool)
    : CHelpDialog(UINT(tool ? tool->m_kind.proPane : IDD_SHARPEN_PRO)), m_pTool(tool)
{
}

BOOL CFilterProPane::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    m_pToolCopy = m_pTool;
    m_bInitialised = 1;
    if (!m_pToolCopy)
        return TRUE;
    m_nHelpContext = m_pToolCopy->m_kind.proHelp;
    // Both values are copied first, because SetDlgItemInt below runs OnSizeEdit, which writes
    // m_nSize.
    const int size = m_pToolCopy->m_nSize, more = m_pToolCopy->m_bMore;
    SendDlgItemMessage(IDC_BRUSH_SIZE_SPIN, UDM_SETRANGE32, 1, brush::kMaxBrushSize);
    SetDlgItemInt(IDC_BRUSH_SIZE_EDIT, UINT(size));
    // CheckDlgButton sends no click notification, so OnMore does not run here.
    CheckDlgButton(IDC_FILTER_MORE, more ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

void CFilterProPane::OnSizeEdit()
{
    if (!Ready())
        return;
    BOOL readable = FALSE;
    const int v = EditValue(this, IDC_BRUSH_SIZE_EDIT, &readable);
    m_pToolCopy->m_nSize = FilterSizeFromEdit(readable, v);
}

void CFilterProPane::OnMore()
{
    if (Ready())
        m_pToolCopy->m_bMore = IsDlgButtonChecked(IDC_FILTER_MORE) == BST_CHECKED ? 1 : 0;
}

// ---- clone tool -------------------------------------------------------------------------

CCloneTypePane::CCloneTypePane(CCloneTool* tool) : CBrushTypePane(tool, IDD_CLONE_TYPE), m_pClone(tool) {}

BOOL CCloneTypePane::OnInitDialog()
{
    CBrushTypePane::OnInitDialog();
    m_nHelpContext = 4;
    // The style has no control at this level, so it is set to 0, the entry that CCloneProPane
    // lists as the common style. m_pClone is the same tool the base pane holds, kept under its own
    // type to reach m_nStyle.
    if (m_pClone)
        m_pClone->m_nStyle = 0;
    return TRUE;
}

BEGIN_MESSAGE_MAP(CCloneProPane, CBrushProPane)
    ON_CBN_SELCHANGE(IDC_CLONE_STYLE, OnStyleChange)
END_MESSAGE_MAP()

CCloneProPane::CCloneProPane(CCloneTool* tool) : CBrushProPane(tool, IDD_CLONE_PRO), m_pClone(tool) {}

BOOL CCloneProPane::OnInitDialog()
{
    CBrushProPane::OnInitDialog();
    m_nHelpContext = 3;
    // The index is stored as m_nStyle by OnStyleChange, so these two strings must be added in the
    // order of the style values.
    ListAdd(this, IDC_CLONE_STYLE, LoadPaneText(IDS_CLONE_COMMON));
    ListAdd(this, IDC_CLONE_STYLE, LoadPaneText(IDS_CLONE_ARTISTIC));
    ListSelect(this, IDC_CLONE_STYLE, m_pClone ? m_pClone->m_nStyle : 0);
    return TRUE;
}

void CCloneProPane::OnStyleChange()
{
    if (!Ready() || !m_pClone)
        return;
    const int style = ListSelection(this, IDC_CLONE_STYLE);
    if (style >= 0)
        m_pClone->m_nStyle = style;
}
