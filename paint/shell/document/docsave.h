// Writing a document's image back to a file: Save (with the kind question and a converted
// copy), Save As, and the save question when a modified document closes. CZenborDoc's
// SaveImage, SaveImageAs, SaveModified and CanCloseDocument call these with itself.
#pragma once

#include <windows.h>

#include "site_host.h"

// The two texts of the kind question for a file kind, the image's bits per pixel and its
// kind: FALSE (ids 0) when no question is asked.
BOOL SaveKindQuestion(int loadKind, int bitsPerPixel, int kind, UINT* fileText, UINT* screenText);

// The kind question for the document's image. TRUE: go on and save *toSave, which is the
// document's image or (Yes) a converted copy with its own reference. FALSE: Cancel.
BOOL ConfirmSaveKind(CSiteDocument* doc, WA** toSave);
// Save to the document's own path.
BOOL DocSaveImage(CSiteDocument* doc);
// Ask for a name and a format, then save.
BOOL DocSaveImageAs(CSiteDocument* doc);
// The framework's question for a modified document; FALSE when the user cancels.
BOOL DocSaveModified(CSiteDocument* doc);
// OnSaveDocument: Save As for an empty path, else Save.
BOOL DocOnSaveDocument(CSiteDocument* doc, const char* path);
