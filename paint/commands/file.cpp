// File commands of the document: Save and Save As, and the file commands it swallows.
#include "doc_commands.h"

#include "framework.h"

void FileSave(CDocEdit& doc) { doc.SaveImage(); }

void UpdateFileSave(CDocEdit& doc, CCmdUI* ui) { ui->Enable(!doc.PathName().empty()); }

void FileSaveAs(CDocEdit& doc) { doc.SaveImageAs(); }

void Swallow(CDocEdit&) {}
