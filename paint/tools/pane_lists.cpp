// Helpers of the tools' option panes.
#include "pane_lists.h"

#include "dravel_res.h"
#include "image_helpers.h"
#include "pane_rules.h"

CString LoadPaneText(UINT id)
{
    // Starts empty, so an unknown id gives an empty text; texts longer than 255 characters are
    // cut.
    char text[256] = "";
    ::LoadStringA(::GetModuleHandleA(nullptr), id, text, sizeof text);
    return CString(text);
}

int ListSelection(const CWnd* pane, int id)
{
    return int(pane->SendDlgItemMessage(id, CB_GETCURSEL));
}

void ListAdd(CWnd* pane, int id, const CString& text)
{
    pane->SendDlgItemMessage(id, CB_ADDSTRING, 0, LPARAM(text.GetString()));
}

// An index of -1 clears the selection.
void ListSelect(CWnd* pane, int id, int index)
{
    pane->SendDlgItemMessage(id, CB_SETCURSEL, WPARAM(index));
}

void FillSizeList(CWnd* pane, int id, int index, CSizeCombo& list)
{
    // Same order as the sizes in pane_rules.cpp, since the item's index is what SizeOfEntry takes.
    static const int strings[brush::kSizeEntries] = {IDS_SIZE_2, IDS_SIZE_10, IDS_SIZE_20,
                                                     IDS_SIZE_30, IDS_SIZE_40, IDS_SIZE_50};
    list.AttachTo(pane, id);
    for (int s : strings)
        ListAdd(pane, id, LoadPaneText(UINT(s)));
    // Measured only after all items are in, because the width depends on them.
    FitListDropWidth(pane, id);
    ListSelect(pane, id, index);
}

void FitListDropWidth(CWnd* pane, int id)
{
    if (CComboBox* list = static_cast<CComboBox*>(pane->GetDlgItem(id)))
        list->SendMessage(CB_SETDROPPEDWIDTH, WPARAM(GetComboDropWidth(list, 32)));
}

void FillPaperPresetList(CWnd* pane, int id, CPaperPresetCombo& list)
{
    // Items follow the preset order, not the paper numbers: "Old paint" is item 4, which
    // PaperOfPreset turns into paper 2.
    static const char* const names[brush::kPaperPresets] = {"No", "Bricks", "Canvas", "Crackles",
                                                           "Old paint", "Marble", "Note paper", "Stucco"};
    list.AttachTo(pane, id);
    for (const char* name : names)
        ListAdd(pane, id, CString(name));
    FitListDropWidth(pane, id);
}

void FillPaperList(CWnd* pane, int id, CPaperCombo& list)
{
    list.AttachTo(pane, id);
    ListAdd(pane, id, LoadPaneText(IDS_PAPER_NONE));
    // "None" takes item 0, so item and paper number agree: item 3 shows string IDS_PAPER_FIRST +
    // 2. The string ids must stay consecutive.
    for (int i = 0; i < brush::kPapers - 1; ++i)
        ListAdd(pane, id, LoadPaneText(UINT(IDS_PAPER_FIRST + i)));
}

// A size of 37 gives entry 3 and is rewritten to 30. The caller's value changes along with the
// selection, so the two stay in step.
int SnapSizeToList(int* size)
{
    const int entry = brush::SizeEntryOf(*size);
    if (entry < 0)
        return 0;
    *size = brush::SizeOfEntry(entry);
    return entry;
}
