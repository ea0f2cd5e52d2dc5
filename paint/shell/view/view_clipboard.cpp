// The image view's side of the clipboard commands: the pending paste that a paste command
// places in the view until it is committed into the image.
#include "zenbor_doc.h"
#include "zenbor_view.h"

BOOL CZenborView::HasPendingPaste() const
{
    CZenborDoc* doc = GetDocument();
    return doc && doc->m_hPasteDIB != nullptr;
}

void CZenborView::CommitPendingPaste() {}
