// The document's command table.
#include "doc_commands.h"

#include "dravel_res.h"

namespace {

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
    // Answered with nothing, so that the application's Print Setup and the framework's
    // Close never run while an image window is active; the view answers Print and Print
    // Preview before the document.
    {ID_FILE_CLOSE, Swallow, nullptr},
    {ID_FILE_PRINT_SETUP, Swallow, nullptr},
    {ID_FILE_PRINT, Swallow, nullptr},
    {ID_FILE_PRINT_PREVIEW, Swallow, nullptr},
};

}  // namespace

const DocCommand* FindDocCommand(UINT id)
{
    for (const DocCommand& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}
