// The base of every tool that changes pixels: at the press it takes the undo snapshot,
// opens pixel access to the image and copies the colour pair; and the conversions between
// view and image coordinates.
#pragma once

#include "brush_core.h"
#include "qdwa.h"
#include "select.h"

class CToolMy : public CSelect {
    DECLARE_DYNAMIC(CToolMy)
public:
    CToolMy();
    ~CToolMy() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;

    WA* m_pUndoImage = nullptr;    // read during the gesture; the undo ring's
    WA* m_pImage = nullptr;        // the document's image, painted into
    WAPIX* m_pRead = nullptr;      // owned, mode 0 on the undo image
    WAPIX* m_pWrite = nullptr;     // owned, mode 1 on the image
    int m_nKind = 0;
    RECT m_rcWork = {0, 0, 0, 0};
    RECT m_rcImage = {0, 0, 0, 0};
    BYTE m_paint[3] = {0, 0, 0};   // red, green, blue
    BYTE m_paper[3] = {255, 255, 255};
    BYTE m_nPaintIndex = 255;
    BYTE m_nPaperIndex = 255;
    CZenborView* m_pView = nullptr;
    int m_bReuseUndo = 0;

protected:
    void FreeAccessors();
    // The application's colour pair and its palette indexes into the members.
    void CopyColors();
    // The rows of the image before the gesture and of the image painted into.
    brush::ImageRows BeforeRows() const;
    brush::ImageRows ImageRows() const;
};

void ViewPointToImage(POINT viewPoint, POINT* out, CZenborView* view);
void ImagePointToView(POINT imagePoint, POINT* out, CZenborView* view);
void ImageRectToView(RECT imageRect, RECT* out, CZenborView* view);
