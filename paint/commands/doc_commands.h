// The commands of a document: one table of command id, handler and update rule, which the
// document's message routing consults. A command without an entry is not the document's
// (the framework disables it when nobody else handles it). The handlers are free functions
// over the document-edit interface, one source file per menu group.
#pragma once

#include "doc_edit.h"

class CCmdUI;

struct DocCommand {
    UINT id;
    void (*run)(CDocEdit& doc);
    // Null: enabled whenever the command reaches the document.
    void (*update)(CDocEdit& doc, CCmdUI* ui);
};

// The entry of `id`, null when the document has no command of that id.
const DocCommand* FindDocCommand(UINT id);

// A range of command ids answered by one handler, which is told the id.
struct DocCommandRange {
    UINT first, last;
    void (*run)(CDocEdit& doc, UINT id);
    void (*update)(CDocEdit& doc, CCmdUI* ui);
};
const DocCommandRange* FindDocCommandRange(UINT id);

// ---- Edit: undo, redo, Undo All (edit.cpp)
void EditUndo(CDocEdit& doc);
void UpdateEditUndo(CDocEdit& doc, CCmdUI* ui);
void EditRedo(CDocEdit& doc);
void UpdateEditRedo(CDocEdit& doc, CCmdUI* ui);
void UndoAll(CDocEdit& doc);
void UpdateUndoAll(CDocEdit& doc, CCmdUI* ui);

// ---- Selection: Undo Selection Changes, Invert selection (selection.cpp)
void UndoSelectionChanges(CDocEdit& doc);
void UpdateUndoSelectionChanges(CDocEdit& doc, CCmdUI* ui);
void InvertSelection(CDocEdit& doc);
void UpdateInvertSelection(CDocEdit& doc, CCmdUI* ui);

// ---- File: Save, Save As, and the commands the document swallows (file.cpp)
void FileSave(CDocEdit& doc);
void UpdateFileSave(CDocEdit& doc, CCmdUI* ui);
void FileSaveAs(CDocEdit& doc);
void Swallow(CDocEdit& doc);

// ---- Clipboard: Copy, Paste In Selection, Paste Selection (clipboard.cpp)
void EditCopy(CDocEdit& doc);
void PasteInSelection(CDocEdit& doc);
void UpdatePasteInSelection(CDocEdit& doc, CCmdUI* ui);
void PasteSelection(CDocEdit& doc);
void UpdatePasteSelection(CDocEdit& doc, CCmdUI* ui);
// ---- Adjust: Brightness/Contrast and Smart Tune with live preview (adjust.cpp)
void AdjustBrightnessContrast(CDocEdit& doc);
void AdjustSmartTune(CDocEdit& doc);
void AdjustLevels(CDocEdit& doc);
// Brightness/Contrast, Levels, Curves and Smart Tune.
void UpdateAdjust(CDocEdit& doc, CCmdUI* ui);
// ---- Adjust: Curves and Hue/Saturation (adjust.cpp)
void AdjustCurves(CDocEdit& doc);
void AdjustHueSaturation(CDocEdit& doc);
void UpdateAdjustHueSaturation(CDocEdit& doc, CCmdUI* ui);
// The dialogs' repaint callback: every view of the document shows the rectangle anew.
int RedrawDocumentViews(const RECT* imageRect, BOOL paletteChanged, int userData, CDocEdit* document);
// The eyedroppers' colour under a screen point, red | green << 8 | blue << 16; FALSE (and
// the colour unchanged) unless the point is over an image pixel in a view of the document.
BOOL PickImageColor(COLORREF* colour, int screenX, int screenY, CDocEdit* document);
// ---- Image and Effects: commands run through registered tools (image_tools.cpp)
void RunNamedFilter(CDocEdit& doc, UINT id);
void UpdateFilterKinds(CDocEdit& doc, CCmdUI* ui);
void ImageFlip(CDocEdit& doc);
void ImageResize(CDocEdit& doc);
void ImageRotate(CDocEdit& doc);
void ImageCrop(CDocEdit& doc);
void UpdateImageCrop(CDocEdit& doc, CCmdUI* ui);
void ConvertImageKind(CDocEdit& doc, UINT id);
void UpdateConvertImageKind(CDocEdit& doc, CCmdUI* ui);

// ---- Image and Effects: pixel and selection commands (image_pixels.cpp)
void ImageLighter(CDocEdit& doc);
void ImageDarker(CDocEdit& doc);
void ImageMoreContrast(CDocEdit& doc);
void ImageLessContrast(CDocEdit& doc);
void UpdateNotBlackAndWhite(CDocEdit& doc, CCmdUI* ui);
void ImageNegative(CDocEdit& doc);
void FreeSelections(CDocEdit& doc);
void UpdateFreeSelections(CDocEdit& doc, CCmdUI* ui);
void ShowImageInfo(CDocEdit& doc);
void EffectsButtonize(CDocEdit& doc);
void UpdateGreyOrTruecolor(CDocEdit& doc, CCmdUI* ui);

// ---- Effects: the filter plug-ins (plugin_filter.cpp)
void RunPluginFilter(CDocEdit& doc, UINT id);
// ---- Web: Prepare JPEG, GIF and PNG, the HTML image map (web.cpp)
void WebPrepareJpeg(CDocEdit& doc);
void WebPrepareGif(CDocEdit& doc);
void WebPreparePng(CDocEdit& doc);
void WebHtmlMap(CDocEdit& doc);
void UpdateWebHtmlMap(CDocEdit& doc, CCmdUI* ui);
