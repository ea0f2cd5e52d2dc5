// The document's image ownership and undo ring: the current image, five undo images
// (newest first), the undo position and the redo image. The document class keeps one of
// these; its commands add the views' refresh and the messages.
#pragma once

#include "qdwa.h"

class DocImages {
public:
    static constexpr int kLevels = 5;
    // Makes the copies that undo and redo install (null when memory is short).
    using CopyFn = WA* (*)(const WA*);

    explicit DocImages(CopyFn copy = nullptr);
    ~DocImages();
    DocImages(const DocImages&) = delete;
    DocImages& operator=(const DocImages&) = delete;

    WA* Image() const { return m_pImage; }
    WA* Entry(int i) const { return i >= 0 && i < kLevels ? m_undoRing[i] : nullptr; }
    WA* RedoImage() const { return m_pRedoImage; }
    int Position() const { return m_nUndoPos; }

    // Installs a new current image, taking over the caller's reference; null does nothing.
    // The old image is released unless the undo ring took its reference over.
    void SetImage(WA* image);
    // Puts an image onto the ring, taking over the caller's reference. Pushing the current
    // image itself hands the document's reference to the ring.
    void PushUndo(WA* image);

    enum class Result { Done, Refused, NoMemory };
    // One undo step: the copy to install is made first; the position moves and the redo
    // image is replaced only when every copy succeeded. `*install` gets the copy (one
    // reference) that the caller installs with SetImage.
    Result Undo(WA** install);
    // One redo step, the same way round.
    Result Redo(WA** install);
    bool CanUndo() const;
    bool CanRedo() const;
    // Drops every ring entry and the redo image (Undo All after a successful load).
    void ClearUndo();

    // Read directly by tools (the tool base reuses entry 0; the brush engine reads the image).
    WA* m_pImage = nullptr;
    WA* m_undoRing[kLevels] = {};
    int m_nUndoPos = -1;
    WA* m_pRedoImage = nullptr;

private:
    CopyFn m_copy;
    bool m_bImageHandedOver = false;   // the ring holds the reference of m_pImage
};
