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
    {ID_FILE_SAVE, FileSave, UpdateFileSave},
    {ID_FILE_SAVE_AS, FileSaveAs, nullptr},
    // Answered with nothing, so that the application's Print Setup and the framework's
    // Close never run while an image window is active; the view answers Print and Print
    // Preview before the document.
    {ID_FILE_CLOSE, Swallow, nullptr},
    {ID_FILE_PRINT_SETUP, Swallow, nullptr},
    {ID_FILE_PRINT, Swallow, nullptr},
    {ID_FILE_PRINT_PREVIEW, Swallow, nullptr},
    {ID_PREPARE_JPEG, WebPrepareJpeg, nullptr},
    {ID_PREPARE_GIF, WebPrepareGif, nullptr},
    {ID_PREPARE_PNG, WebPreparePng, nullptr},
    {ID_HTML_MAP, WebHtmlMap, UpdateWebHtmlMap},
};

}  // namespace

const DocCommand* FindDocCommand(UINT id)
{
    for (const DocCommand& c : kCommands)
        if (c.id == id)
            return &c;
    return nullptr;
}
