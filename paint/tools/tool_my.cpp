// The pixel-changing tool base and the view/image coordinate conversions.
#include "tool_my.h"

#include "dravel_res.h"
#include "image_helpers.h"
#include "tool_services.h"
#include "win/image_ref.h"

// At a left press the class fetches the document's image, puts a copy of it on the undo ring (or
// takes the newest one there when m_bReuseUndo is set), and opens read access to that copy and
// write access to the image. BeforeRows and ImageRows offer the two as row views while their
// access is open, and the release closes both. The free functions convert between view and image
// coordinates through the view's transform, and pass coordinates unchanged without one.
IMPLEMENT_DYNAMIC(CToolMy, CSelect)

CToolMy::CToolMy() = default;

CToolMy::~CToolMy()
{
    FreeAccessors();
}

void CToolMy::FreeAccessors()
{
    FreePixelAccess(m_pRead);
    FreePixelAccess(m_pWrite);
    // Null marks the access as closed: BeforeRows and ImageRows test these pointers, and the
    // destructor calls this again after a release has already freed them.
    m_pRead = m_pWrite = nullptr;
}

void CToolMy::CopyColors()
{
    CToolServices* services = ToolServices();
    COLORREF paint = 0, paper = 0xFFFFFF;
    services->GetColors(&paint, &paper);
    m_paint[0] = GetRValue(paint), m_paint[1] = GetGValue(paint), m_paint[2] = GetBValue(paint);
    m_paper[0] = GetRValue(paper), m_paper[1] = GetGValue(paper), m_paper[2] = GetBValue(paper);
    int paintIndex = -1, paperIndex = -1;
    services->GetColorIndexes(&paintIndex, &paperIndex);
    // The truecolor answer of -1 becomes 255 in a byte, so 255 alone does not tell truecolor from
    // palette entry 255.
    m_nPaintIndex = BYTE(paintIndex);
    m_nPaperIndex = BYTE(paperIndex);
}

brush::ImageRows CToolMy::BeforeRows() const
{
    return win::ViewOf(m_pRead ? m_pUndoImage : nullptr);
}

brush::ImageRows CToolMy::ImageRows() const
{
    return win::ViewOf(m_pWrite ? m_pImage : nullptr);
}

void CToolMy::OnLButtonDown(UINT flags, int x, int y, CZenborView* view)
{
    CSelect::OnLButtonDown(flags, x, y, view);
    // The base handler has to run before this test, which reads the tracking state it leaves.
    if (!(flags & MK_LBUTTON) || m_bTracking != 1 || !view)
        return;
    CToolServices* services = ToolServices();
    m_pImage = services->Image(view);
    if (!m_pImage) {
        // Nothing to paint into: the gesture ends here.
        m_bTracking = 0;
        ::ReleaseCapture();
        return;
    }
    if (!m_bReuseUndo) {
        WA* copy = NewImageCopy(m_pImage);
        if (!copy) {
            // Out of memory: no snapshot, so no painting that could not be undone; the
            // user is told why the stroke leaves the image as it was.
            m_bTracking = 0;
            ::ReleaseCapture();
            CMsgBox(IDS_NO_MEMORY, 1);
            return;
        }
        // The ring takes over the reference to the copy, so m_pUndoImage is a borrowed pointer
        // that this class must not release.
        services->PushUndo(view, copy);
        m_pUndoImage = copy;
    } else {
        m_pUndoImage = services->NewestUndoImage(view);
    }
    m_rcImage = RECT{0, 0, m_pImage->m_nWidth, m_pImage->m_nHeight};
    m_nKind = m_pImage->m_nKind;

    CopyColors();

    // Access left open by a press that had no release is closed before the pointers are
    // overwritten.
    FreeAccessors();
    m_pRead = m_pUndoImage ? NewPixelAccess(m_pUndoImage, 0) : nullptr;
    m_pWrite = NewPixelAccess(m_pImage, 1);
    m_pView = view;
    services->SetModified(view);
}

void CToolMy::OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view)
{
    CSelect::OnLButtonUp(flags, x, y, scratch, view);
    FreeAccessors();
}

void ViewPointToImage(POINT viewPoint, POINT* out, CZenborView* view)
{
    POINT p = viewPoint;
    if (const QDXFORM* xf = ToolServices()->ViewTransform(view))
        xf->XForm(&p, QDXF_POINT);
    *out = p;
}

void ImagePointToView(POINT imagePoint, POINT* out, CZenborView* view)
{
    POINT p = imagePoint;
    if (const QDXFORM* xf = ToolServices()->ViewTransform(view))
        xf->RevXForm(&p, QDXF_POINT);
    *out = p;
}

void ImageRectToView(RECT imageRect, RECT* out, CZenborView* view)
{
    RECT r = imageRect;
    if (const QDXFORM* xf = ToolServices()->ViewTransform(view))
        xf->RevXForm(&r, QDXF_RECT);
    *out = r;
}
