// Undo ring and image ownership of a document.
#include "undo_ring.h"

#include "image_helpers.h"

namespace {

// Nulls the slot along with the release, so that a later pass over the same slot finds nothing to
// release again.
void ReleaseImage(WA*& image)
{
    if (image)
        image->Release();
    image = nullptr;
}

}  // namespace

DocImages::DocImages(CopyFn copy) : m_copy(copy ? copy : NewImageCopy) {}

DocImages::~DocImages()
{
    // After a hand-over the image's single reference belongs to a ring entry, and the loop below
    // releases it there.
    if (!m_bImageHandedOver)
        ReleaseImage(m_pImage);
    for (WA*& e : m_undoRing)
        ReleaseImage(e);
    ReleaseImage(m_pRedoImage);
}

void DocImages::SetImage(WA* image)
{
    if (!image)
        return;
    if (image == m_pImage) {
        // The caller's reference on the image already installed: the document keeps one.
        if (m_bImageHandedOver)
            m_bImageHandedOver = false;
        else
            image->Release();
        return;
    }
    if (!m_bImageHandedOver)
        ReleaseImage(m_pImage);
    m_pImage = image;
    m_bImageHandedOver = false;
}

void DocImages::PushUndo(WA* image)
{
    if (!image)
        return;
    // After undo steps, the entries up to the position are newer than the image shown and are
    // dropped. With A B C D E at position 1, A and B go, C D E move to the front, and the push
    // below gives new C D E.
    if (m_nUndoPos != -1) {
        const int dropped = m_nUndoPos + 1;
        for (int i = 0; i < dropped && i < kLevels; ++i)
            ReleaseImage(m_undoRing[i]);
        for (int i = 0; i < kLevels; ++i) {
            m_undoRing[i] = i + dropped < kLevels ? m_undoRing[i + dropped] : nullptr;
        }
        m_nUndoPos = -1;
    }
    ReleaseImage(m_pRedoImage);
    ReleaseImage(m_undoRing[kLevels - 1]);
    for (int i = kLevels - 1; i > 0; --i)
        m_undoRing[i] = m_undoRing[i - 1];
    m_undoRing[0] = image;
    // The flag stops the next SetImage from releasing an image that the ring now owns.
    if (image == m_pImage)
        m_bImageHandedOver = true;
}

bool DocImages::CanUndo() const { return m_nUndoPos < kLevels - 1 && m_undoRing[m_nUndoPos + 1] != nullptr; }

bool DocImages::CanRedo() const { return (m_nUndoPos > 0 && m_undoRing[m_nUndoPos - 1] != nullptr) || m_pRedoImage != nullptr; }

DocImages::Result DocImages::Undo(WA** install)
{
    *install = nullptr;
    if (!CanUndo())
        return Result::Refused;
    const int pos = m_nUndoPos + 1;
    WA* copy = m_copy(m_undoRing[pos]);
    if (!copy)
        return Result::NoMemory;
    WA* redo = nullptr;
    // Only the first step back leaves an image that no ring entry holds, so it is copied for redo.
    // Later steps leave a copy of an entry that is still in the ring.
    if (pos == 0 && m_pImage) {
        redo = m_copy(m_pImage);
        if (!redo) {
            copy->Release();
            return Result::NoMemory;
        }
    }
    m_nUndoPos = pos;
    if (pos == 0) {
        ReleaseImage(m_pRedoImage);
        m_pRedoImage = redo;
    }
    *install = copy;
    return Result::Done;
}

DocImages::Result DocImages::Redo(WA** install)
{
    *install = nullptr;
    if (m_nUndoPos < 0)
        return Result::Refused;
    // Position p means entry p is shown, so redo goes to entry p - 1. From position 1 it installs
    // entry 0; from position 0 it installs the redo image and returns to -1, where nothing is
    // undone.
    if (m_nUndoPos > 0) {
        if (!m_undoRing[m_nUndoPos - 1])
            return Result::Refused;
        WA* copy = m_copy(m_undoRing[m_nUndoPos - 1]);
        if (!copy)
            return Result::NoMemory;
        --m_nUndoPos;
        *install = copy;
        return Result::Done;
    }
    if (!m_pRedoImage)
        return Result::Refused;
    WA* copy = m_copy(m_pRedoImage);
    if (!copy)
        return Result::NoMemory;
    ReleaseImage(m_pRedoImage);
    m_nUndoPos = -1;
    *install = copy;
    return Result::Done;
}

void DocImages::ClearUndo()
{
    for (WA*& e : m_undoRing)
        ReleaseImage(e);
    ReleaseImage(m_pRedoImage);
    m_nUndoPos = -1;
}
