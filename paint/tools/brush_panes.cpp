// The brush option panes and the brush name dialog.
#include "brush_panes.h"

#include <commctrl.h>

#include <cstdio>

#include "brush_props.h"
#include "dravel_res.h"
#include "paint_brush_tool.h"
#include "pane_lists.h"
#include "pane_rules.h"
#include "tool_services.h"

// ---- level 0: sizes -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBrushSizePane, CHelpDialog)
    ON_CBN_SELCHANGE(IDC_BRUSH_SIZE_LIST, OnSizeChange)
END_MESSAGE_MAP()

CBrushSizePane::CBrushSizePane(CPaintBrushTool* tool, UINT templateId) : CHelpDialog(templateId), m_pTool(tool) {}

BOOL CBrushSizePane::OnInitDialog()
{
    // Ready() stays false until both this pointer and m_bInitialised are set, so the list handlers
    // ignore notifications that come earlier or when the pane has no tool.
    m_pToolCopy = m_pTool;
    m_bInitialised = 1;
    if (m_pToolCopy)
        brush::ApplySizePaneStart(&m_pToolCopy->m_brush);
    // Read only after ApplySizePaneStart has worked on the tool's brush, so the list entry matches
    // the size the tool holds from now on.
    m_nSizeIndex = m_pToolCopy ? brush::SizeEntryOf(m_pToolCopy->m_brush.size) : 0;
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 18;
    FillSizeList(this, IDC_BRUSH_SIZE_LIST, m_nSizeIndex, m_sizeList);
    if (m_pToolCopy && (m_pToolCopy->m_nCommand == ID_TOOL_LINE ||
                        m_pToolCopy->m_nCommand == ID_TOOL_CURVE))
        SetDlgItemText(IDC_BRUSH_SIZE_LABEL, LoadPaneText(IDS_WIDTH).GetString());
    return TRUE;
}

// Uses m_pToolCopy without a check, so callers test Ready() or the pointer first. A negative index
// means nothing is selected, and the tool then keeps its size.
void CBrushSizePane::SaveToTool()
{
    m_nSizeIndex = ListSelection(this, IDC_BRUSH_SIZE_LIST);
    if (m_nSizeIndex >= 0)
        m_pToolCopy->m_brush.size = brush::SizeOfEntry(m_nSizeIndex);
}

// SaveToTool is virtual: in CBrushTypePane a size change therefore also applies the selected
// preset and paper again.
void CBrushSizePane::OnSizeChange()
{
    if (Ready())
        SaveToTool();
}

// ---- level 1: presets and papers -------------------------------------------------------

BEGIN_MESSAGE_MAP(CBrushTypePane, CBrushSizePane)
    ON_CBN_SELCHANGE(IDC_BRUSH_TYPE, OnListChange)
    ON_CBN_SELCHANGE(IDC_BRUSH_PAPER, OnListChange)
END_MESSAGE_MAP()

CBrushTypePane::CBrushTypePane(CPaintBrushTool* tool, UINT templateId) : CBrushSizePane(tool, templateId) {}

BOOL CBrushTypePane::OnInitDialog()
{
    // Both indices are taken before the base class runs, because its ApplySizePaneStart works on
    // the same brush values and the preset is recognised from them.
    if (m_pTool) {
        m_nPaperIndex = brush::PaperPresetIndexOf(m_pTool->m_brush.paper);
        m_nPresetIndex = brush::PresetIndexOf(m_pTool->m_brush);
    }
    CBrushSizePane::OnInitDialog();
    // Set after the base call, which stores its own help context 18.
    m_nHelpContext = 19;
    FillPaperPresetList(this, IDC_BRUSH_PAPER, m_paperList);
    m_presetList.AttachTo(this, IDC_BRUSH_TYPE);
    for (int i = 0; i < brush::kPresets; ++i) {
        CString text = LoadPaneText(IDS_PRESET_FIRST + i);
        if (text.GetLength())
            ListAdd(this, IDC_BRUSH_TYPE, text);
    }
    SendDlgItemMessage(IDC_BRUSH_TYPE, CB_SETCURSEL, WPARAM(m_nPresetIndex));
    SendDlgItemMessage(IDC_BRUSH_PAPER, CB_SETCURSEL, WPARAM(m_nPaperIndex));
    // Setting a combo selection by message sends no CBN_SELCHANGE, so the shown preset and paper
    // are written to the tool here. Without this the tool would keep the values it had before
    // until the user picks an entry.
    if (m_pToolCopy)
        SaveToTool();
    return TRUE;
}

// The order matters: the preset is applied after the size, and the paper comes last, so that the
// paper list's own choice stands whatever the preset does to the brush.
void CBrushTypePane::SaveToTool()
{
    CBrushSizePane::SaveToTool();
    m_nPresetIndex = ListSelection(this, IDC_BRUSH_TYPE);
    m_nPaperIndex = ListSelection(this, IDC_BRUSH_PAPER);
    brush::ApplyPreset(&m_pToolCopy->m_brush, m_nPresetIndex);
    m_pToolCopy->m_brush.paper = brush::PaperOfPreset(m_nPaperIndex);
}

void CBrushTypePane::OnListChange()
{
    if (Ready())
        SaveToTool();
}

// ---- level 2: every setting and the custom brushes --------------------------------------

BEGIN_MESSAGE_MAP(CBrushProPane, CHelpDialog)
    ON_EN_CHANGE(IDC_BRUSH_SIZE_EDIT, OnSizeEdit)
    ON_EN_CHANGE(IDC_BRUSH_EDGE_EDIT, OnEdgeEdit)
    ON_CBN_SELCHANGE(IDC_BRUSH_TYPE, OnTypeChange)
    ON_CBN_SELCHANGE(IDC_BRUSH_PAPER, OnPaperChange)
    ON_BN_CLICKED(IDC_BRUSH_MORE, OnMore)
    ON_BN_CLICKED(IDC_BRUSH_APPLY, OnApply)
    ON_BN_CLICKED(IDC_BRUSH_SAVE, OnSave)
    ON_BN_CLICKED(IDC_BRUSH_DELETE, OnDelete)
END_MESSAGE_MAP()

CBrushProPane::CBrushProPane(CPaintBrushTool* tool, UINT templateId) : CHelpDialog(templateId), m_pTool(tool)
{
    m_hApply = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_BRUSH_APPLY));
    m_hDelete = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_BRUSH_DELETE));
}

// The parameters window goes first, since it holds pointers to this pane and its tool. Frame()
// returns null if that window is already gone. The bitmaps are deleted here because BM_SETIMAGE
// does not hand them over to the buttons.
CBrushProPane::~CBrushProPane()
{
    if (CPropertyFrame* frame = Frame())
        frame->DestroyWindow();
    if (m_hApply)
        ::DeleteObject(m_hApply);
    if (m_hDelete)
        ::DeleteObject(m_hDelete);
    // Brushes added or deleted in the pane live only in m_brushes until this call puts them on
    // disk.
    SaveBrushFile();
}

std::string CBrushProPane::ProgramBrushFile()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(nullptr, path, sizeof path);
    return CustomBrushFilePath(path);
}

void CBrushProPane::SaveBrushFile()
{
    if (!m_bWriteBack)
        return;
    // Cleared before the write, so one successful read leads to at most one write and a failed
    // write is reported once.
    m_bWriteBack = false;
    if (WriteCustomBrushFile(m_strBrushFile, m_brushes) == BrushFileStatus::writeFailed) {
        char text[MAX_PATH + 128];
        snprintf(text, sizeof text, LoadPaneText(IDS_BRUSHES_NOT_SAVED).GetString(), m_strBrushFile.c_str());
        // With a null title MessageBox shows its own default caption, which covers an empty title
        // string.
        CString title = LoadPaneText(AFX_IDS_APP_TITLE);
        ::MessageBoxA(ToolServices()->MainWindow(), text, title.GetLength() ? title.GetString() : nullptr,
                      MB_OK | MB_ICONWARNING);
    }
}

BOOL CBrushProPane::OnInitDialog()
{
    m_pToolCopy = m_pTool;
    CHelpDialog::OnInitDialog();
    m_nHelpContext = 17;
    // Set before the edits are filled, so their EN_CHANGE notifications pass Ready() and the
    // handlers store the shown numbers in the tool.
    m_bInitialised = 1;
    if (!m_pToolCopy)
        return TRUE;
    // A reference to the tool's live values, not a copy: handlers that run during the calls below
    // change what b reads.
    brush::BrushValues& b = m_pToolCopy->m_brush;
    m_typeList.AttachTo(this, IDC_BRUSH_TYPE);
    for (int i = 0; i < m_pToolCopy->m_nBrushTypes; ++i) {
        CString text = LoadPaneText(IDS_BRUSH_TYPE_FIRST + i);
        if (text.GetLength())
            ListAdd(this, IDC_BRUSH_TYPE, text);
    }
    // A type this tool does not offer is shown as entry 0. With 6 types, a stored type 9 selects
    // the first entry, but the tool keeps 9 until the user chooses, as CB_SETCURSEL sends no
    // change notification.
    SendDlgItemMessage(IDC_BRUSH_TYPE, CB_SETCURSEL, WPARAM(b.type < m_pToolCopy->m_nBrushTypes ? b.type : 0));
    // The edits' texts set here reach the tool again through their change handlers.
    const int size = b.size, edge = b.edge;
    SendDlgItemMessage(IDC_BRUSH_SIZE_SPIN, UDM_SETRANGE32, 1, 99);
    SetDlgItemInt(IDC_BRUSH_SIZE_EDIT, UINT(size));
    SendDlgItemMessage(IDC_BRUSH_EDGE_SPIN, UDM_SETRANGE32, 0, 99);
    SetDlgItemInt(IDC_BRUSH_EDGE_EDIT, UINT(edge));
    FillPaperList(this, IDC_BRUSH_PAPER, m_paperList);
    SendDlgItemMessage(IDC_BRUSH_PAPER, CB_SETCURSEL, WPARAM(b.paper));

    // For other commands the custom-brush file is not read, and m_bWriteBack stays false, so the
    // destructor leaves the file untouched.
    const int cmd = m_pToolCopy->m_nCommand;
    if (cmd == ID_TOOL_BRUSH || cmd == ID_TOOL_LINE || cmd == ID_TOOL_CURVE ||
        cmd == ID_TOOL_CLONE) {
        // A path set before the dialog opens is kept; only an empty one is replaced by the
        // program's default.
        if (m_strBrushFile.empty())
            m_strBrushFile = ProgramBrushFile();
        const BrushFileStatus status = ReadCustomBrushFile(m_strBrushFile, &m_brushes);
        // A missing file counts as readable, so that the first saved brush can create it.
        m_bWriteBack = status == BrushFileStatus::ok || status == BrushFileStatus::missing;
        if (m_hApply)
            SendDlgItemMessage(IDC_BRUSH_APPLY, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(m_hApply));
        if (m_hDelete)
            SendDlgItemMessage(IDC_BRUSH_DELETE, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(m_hDelete));
        m_brushList.AttachTo(this, IDC_BRUSH_PREDEFINED);
        // OnApply and OnDelete use the list's selection as an index into m_brushes, so the list
        // and the vector must keep the same order and length.
        for (const auto& brushParams : m_brushes)
            ListAdd(this, IDC_BRUSH_PREDEFINED, brushParams->m_strName);
        SendDlgItemMessage(IDC_BRUSH_PREDEFINED, CB_SETCURSEL, 0);
    }
    return TRUE;
}

void CBrushProPane::OnSizeEdit()
{
    // An empty or non-numeric edit reads as 0, which is what SizeFromEdit receives while the user
    // is retyping the number.
    if (Ready())
        m_pToolCopy->m_brush.size = brush::SizeFromEdit(int(GetDlgItemInt(IDC_BRUSH_SIZE_EDIT)));
}

void CBrushProPane::OnEdgeEdit()
{
    if (Ready())
        m_pToolCopy->m_brush.edge = brush::EdgeFromEdit(int(GetDlgItemInt(IDC_BRUSH_EDGE_EDIT)));
}

void CBrushProPane::OnTypeChange()
{
    if (Ready())
        m_pToolCopy->m_brush.type = ListSelection(this, IDC_BRUSH_TYPE);
}

void CBrushProPane::OnPaperChange()
{
    if (Ready())
        m_pToolCopy->m_brush.paper = ListSelection(this, IDC_BRUSH_PAPER);
}

void CBrushProPane::OnApply()
{
    if (!Ready())
        return;
    const int sel = ListSelection(this, IDC_BRUSH_PREDEFINED);
    if (sel < 0 || sel >= int(m_brushes.size()))
        return;
    brush::BrushValues& b = m_pToolCopy->m_brush;
    m_brushes[size_t(sel)]->ApplyTo(&b);
    SendDlgItemMessage(IDC_BRUSH_TYPE, CB_SETCURSEL, WPARAM(b.type));
    // Unlike the two combo selections, this sends a change notification: OnEdgeEdit runs and
    // stores the edge again through EdgeFromEdit.
    SetDlgItemInt(IDC_BRUSH_EDGE_EDIT, UINT(b.edge));
    SendDlgItemMessage(IDC_BRUSH_PAPER, CB_SETCURSEL, WPARAM(b.paper));
    if (CPropertyFrame* frame = Frame())
        frame->Refresh(m_pToolCopy);
}

void CBrushProPane::OnSave()
{
    if (!Ready())
        return;
    CBrushNameDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    auto params = std::make_unique<CCustomBrushParams>();
    params->m_strName = dlg.m_strName;
    params->CopyFrom(m_pToolCopy->m_brush);
    ListAdd(this, IDC_BRUSH_PREDEFINED, params->m_strName);
    // The list entry and the vector element are added as a pair to keep their indices equal. The
    // vector owns the parameters from here on and params is null, so the selection below takes the
    // name from the dialog.
    m_brushes.push_back(std::move(params));
    // Selected by prefix from the second entry on, wrapping to the start.
    SendDlgItemMessage(IDC_BRUSH_PREDEFINED, CB_SELECTSTRING, 0, LPARAM(dlg.m_strName.GetString()));
}

void CBrushProPane::OnDelete()
{
    if (!Ready())
        return;
    const int sel = ListSelection(this, IDC_BRUSH_PREDEFINED);
    if (sel < 0 || sel >= int(m_brushes.size()))
        return;
    SendDlgItemMessage(IDC_BRUSH_PREDEFINED, CB_DELETESTRING, WPARAM(sel));
    m_brushes.erase(m_brushes.begin() + sel);
    const int count = int(m_brushes.size());
    // The selection stays at the same position, or moves to the new last entry. With three
    // brushes, deleting index 0 selects 0 again, and deleting index 2 selects 1. Deleting the only
    // brush gives -1, which clears the selection.
    SendDlgItemMessage(IDC_BRUSH_PREDEFINED, CB_SETCURSEL, WPARAM(sel < count ? sel : count - 1));
}

// The first click creates the window; later clicks show or hide the same one according to the
// button's check state.
void CBrushProPane::OnMore()
{
    if (!Ready())
        return;
    if (CPropertyFrame* frame = Frame()) {
        // Refreshed before it is shown, since type, size or a custom brush may have changed while
        // the window was hidden.
        frame->Refresh(m_pToolCopy);
        frame->ShowWindow(IsDlgButtonChecked(IDC_BRUSH_MORE) ? SW_SHOW : SW_HIDE);
        return;
    }
    m_pFrame = CPropertyFrame::Open(m_pToolCopy, this);
    // The handle is kept beside the pointer because the frame object deletes itself with its
    // window; Frame() tests the handle before it gives out m_pFrame.
    m_hFrame = m_pFrame ? m_pFrame->m_hWnd : nullptr;
    if (!m_pFrame)
        return;
    m_pFrame->CenterWindow();
    m_pFrame->ShowWindow(SW_SHOW);
}

// ---- brush name --------------------------------------------------------------------------

CBrushNameDlg::CBrushNameDlg(CWnd* parent) : CHelpDialog(IDD_BRUSH_NAME, parent) {}

BOOL CBrushNameDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    SendDlgItemMessage(IDC_BRUSH_NAME, EM_LIMITTEXT, CCustomBrushParams::kMaxName);
    return TRUE;
}

void CBrushNameDlg::OnOK()
{
    // Room for kMaxName characters, the terminator and one spare byte; a longer text is cut by
    // GetDlgItemText.
    char text[CCustomBrushParams::kMaxName + 2] = "";
    GetDlgItemText(IDC_BRUSH_NAME, text, sizeof text);
    // Read while the edit control still exists: after DoModal returns the window is gone and
    // OnSave has only m_strName.
    m_strName = CString(text);
    CHelpDialog::OnOK();
}
