// Edit commands of the document: Undo, Redo and Undo All ("Load last saved copy").
#include "doc_commands.h"

#include "command_services.h"
#include "dravel_res.h"
#include "framework.h"
#include "image_helpers.h"
#include "ioxfer32.h"

// Runs the document's undo, redo and return to the saved file, each paired with a handler that
// enables its menu item. Undo and redo settle pending pastes before they step, while the return to
// the saved file loads the image first and replaces the document's state only if that worked.
void EditUndo(CDocEdit& doc)
{
    doc.CommitPendingPastes();
    doc.UndoStep();
}

void UpdateEditUndo(CDocEdit& doc, CCmdUI* ui) { ui->Enable(doc.CanUndo()); }

void EditRedo(CDocEdit& doc)
{
    // Tested before the commit, so a refused redo leaves a pending paste pending.
    if (doc.UndoPosition() < 0)
        return;
    doc.CommitPendingPastes();
    doc.RedoStep();
}

void UpdateEditRedo(CDocEdit& doc, CCmdUI* ui) { ui->Enable(doc.CanRedo()); }

void UndoAll(CDocEdit& doc)
{
    char path[MAX_PATH];
    lstrcpynA(path, doc.PathName().c_str(), sizeof path);
    char* format = doc.FormatBlock();
    format[0] = 0;
    char text[128] = "";
    LoadStringA(AfxGetResourceHandle(), IDS_READING_FILE, text, sizeof text);
    CCommandServices* services = CommandServices();
    services->SetProgressText(text);
    WA* loaded = LoadImageFile(services->MainWindow(), path, format, nullptr, 0xffff, services->FileProgress(),
                               nullptr, TRUE);
    // Done before the result is tested, so the progress text is cleared after a failed load too.
    services->SetProgressText("");
    if (loaded)
        doc.RevertToImage(WithDefaultResolution(loaded));
}

void UpdateUndoAll(CDocEdit& doc, CCmdUI* ui) { ui->Enable(doc.IsModified() && !doc.PathName().empty()); }
