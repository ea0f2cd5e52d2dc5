// Small helpers the tools' option panes share: texts from the program's string table and
// the drop-down lists they fill.
#pragma once

#include "framework.h"
#include "icon_combo.h"

CString LoadPaneText(UINT id);
// The selected item of list `id`, -1 without one.
int ListSelection(const CWnd* pane, int id);
void ListAdd(CWnd* pane, int id, const CString& text);
void ListSelect(CWnd* pane, int id, int index);
// The six sizes "2 pixels" .. "50 pixels" into list `id` (taken over by `list`), `index`
// selected (none for -1), the drop-down as wide as the widest item.
void FillSizeList(CWnd* pane, int id, int index, CSizeCombo& list);
// Makes list `id`'s drop-down as wide as its widest item.
void FitListDropWidth(CWnd* pane, int id);
// The paper presets "No" .. "Stucco" into list `id` (taken over by `list`), the drop-down
// as wide as the widest item.
void FillPaperPresetList(CWnd* pane, int id, CPaperPresetCombo& list);
// The papers "None", "Bricks" .. "Wood" into list `id` (taken over by `list`).
void FillPaperList(CWnd* pane, int id, CPaperCombo& list);
// Snaps *size down to the size list (a negative size stays) and returns its item (0 for a
// negative size).
int SnapSizeToList(int* size);
