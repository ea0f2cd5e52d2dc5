// The document's command table.
#include "doc_commands.h"

#include "dravel_res.h"

namespace {

// Maps command ids to the functions that run and enable them, in two constant tables: one for
// single ids, and one for id ranges whose handler is also told the id. The two Find functions
// search them from the top and return a pointer to the entry, or null. The entries are static, so
// the pointers stay valid and nobody frees them. A null update function is a permitted value that
// the caller has to test before calling.
const DocCommand kCommands[] = {
    {ID_EDIT_UNDO, EditUndo, UpdateEditUndo},
    {ID_REDO, EditRedo, UpdateEditRedo},
    {ID_UNDO_ALL, UndoAll, UpdateUndoAll},
    {ID_UNDO_SELECTION_CHANGES, UndoSelectionChanges, UpdateUndoSelectionChanges},
    {ID_INVERT_SELECTION, InvertSelection, UpdateInvertSelection},
    {ID_EDIT_COPY, EditCopy, nullptr},
    {ID_PASTE_IN_SELECTION, PasteInSelection, UpdatePasteInSelection},
    {ID_PASTE_SELECTION, PasteSelection, UpdatePasteSelection},
    {ID_FILE_SAVE, FileSave, UpdateFileSave},
    {ID_FILE_SAVE_AS, FileSaveAs, nullptr},
    {ID_BRIGHTNESS_CONTRAST, AdjustBrightnessContrast, UpdateAdjust},
    {ID_SMART_TUNE, AdjustSmartTune, UpdateAdjust},
    {ID_CURVES, AdjustCurves, UpdateAdjust},
    {ID_HUE_SATURATION, AdjustHueSaturation, UpdateAdjustHueSaturation},
    {ID_LEVELS, AdjustLevels, UpdateAdjust},
    // Answered with nothing, so that the application's Print Setup and the framework's
    // Close never run while an image window is active; the view answers Print and Print
    // Preview before the document.
    {ID_FILE_CLOSE, Swallow, nullptr},
    {ID_FILE_PRINT_SETUP, Swallow, nullptr},
    {ID_FILE_PRINT, Swallow, nullptr},
    {ID_FILE_PRINT_PREVIEW, Swallow, nullptr},
    // Image and Effects
    {ID_FLIP, ImageFlip, nullptr},
    {ID_RESIZE, ImageResize, nullptr},
    {ID_ROTATE, ImageRotate, nullptr},
    {ID_CROP, ImageCrop, UpdateImageCrop},
    {ID_LIGHTER, ImageLighter, UpdateNotBlackAndWhite},
    {ID_DARKER, ImageDarker, UpdateNotBlackAndWhite},
    {ID_MORE_CONTRAST, ImageMoreContrast, UpdateNotBlackAndWhite},
    {ID_LESS_CONTRAST, ImageLessContrast, UpdateNotBlackAndWhite},
    {ID_NEGATIVE, ImageNegative, nullptr},
    {ID_FREE_SELECTIONS, FreeSelections, UpdateFreeSelections},
    {ID_IMAGE_INFO, ShowImageInfo, nullptr},
    {ID_BUTTONIZE, EffectsButtonize, UpdateGreyOrTruecolor},
    // Web
    {ID_PREPARE_JPEG, WebPrepareJpeg, nullptr},
    {ID_PREPARE_GIF, WebPrepareGif, nullptr},
    {ID_PREPARE_PNG, WebPreparePng, nullptr},
    {ID_HTML_MAP, WebHtmlMap, UpdateWebHtmlMap},
};

// Commands answered by one handler that is told the id.
const DocCommandRange kRanges[] = {
    {ID_SHARPEN, ID_SHARPEN, RunNamedFilter, UpdateFilterKinds},
    {ID_SHARPEN_MORE, ID_SHARPEN_MORE, RunNamedFilter, UpdateFilterKinds},
    {ID_SMOOTH, ID_SMOOTH, RunNamedFilter, UpdateFilterKinds},
    {ID_SMOOTH_MORE, ID_SMOOTH_MORE, RunNamedFilter, UpdateFilterKinds},
    {ID_EDGE_DETECTION, ID_EDGE_DETECTION, RunNamedFilter, UpdateFilterKinds},
    {ID_EXPAND_DARK, ID_EXPAND_DARK, RunNamedFilter, UpdateFilterKinds},
    {ID_EXPAND_LIGHT, ID_EXPAND_LIGHT, RunNamedFilter, UpdateFilterKinds},
    {ID_CLEANING_BACKGROUND, ID_CLEANING_BACKGROUND, RunNamedFilter, UpdateFilterKinds},
    {ID_REMOVE_SCRATCHES, ID_REMOVE_SCRATCHES, RunNamedFilter, UpdateFilterKinds},
    {ID_CONVERT_TO_1, ID_CONVERT_TO_24, ConvertImageKind, UpdateConvertImageKind},
    // The filter plug-ins the plug-in host lists in the Effects menu.
    {ID_PLUGIN_FIRST, ID_PLUGIN_LAST, RunPluginFilter, UpdateGreyOrTruecolor},
};

}  // namespace

// Looks in the single-id table alone; a null answer does not rule out a range entry, for which
// FindDocCommandRange must be asked.
const DocCommand* FindDocCommand(UINT id)
{
    // The first match wins, so a second entry with the same id would never be reached.
    for (const DocCommand& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}

// Serves the handlers that take the id as an argument, which lets one function such as
// RunNamedFilter answer many commands.
const DocCommandRange* FindDocCommandRange(UINT id)
{
    // Both ends belong to the range, so a row whose first and last are equal, like that of
    // ID_SHARPEN, matches exactly one id. Should ranges overlap, the upper row is taken.
    for (const DocCommandRange& r : kRanges)
        if (id >= r.first && id <= r.last)
            return &r;
    return nullptr;
}
