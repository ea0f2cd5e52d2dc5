// Selection commands of the document: Undo Selection Changes and Invert selection.
#include "doc_commands.h"

#include "dravel_res.h"
#include "framework.h"
#include "image_helpers.h"

void UndoSelectionChanges(CDocEdit& doc)
{
    QNFRG previous = doc.PreviousSelection();
    if (!previous) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // The previous selection comes back; the current one goes once it is replaced, so that
    // the document never holds a deleted fragment.
    QNFRG current = doc.Selection();
    doc.SetPreviousSelection(nullptr);
    doc.SetSelection(previous);
    if (current)
        DeleteFragment(current);
    doc.ShowSelectionChange();
}

void UpdateUndoSelectionChanges(CDocEdit& doc, CCmdUI* ui) { ui->Enable(doc.PreviousSelection() != nullptr); }

void InvertSelection(CDocEdit& doc)
{
    QNFRG selection = doc.Selection();
    if (!selection)
        return;
    LPFRG copy = CreateFragmentIndirect(selection);
    if (!copy) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    SetFrgInversion(copy, !IsFrgInverted(copy));
    if (QNFRG previous = doc.PreviousSelection())
        DeleteFragment(previous);
    doc.SetPreviousSelection(selection);
    doc.SetSelection(copy);
    doc.ShowSelectionChange();
}

void UpdateInvertSelection(CDocEdit& doc, CCmdUI* ui) { ui->Enable(doc.Selection() != nullptr); }
