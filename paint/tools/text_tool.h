// The text tool: one line of text typed into the image at the clicked point, in the
// chosen font, size, style and paint colour, with an optional soft shadow. While it is
// edited the text floats: each key puts back the pixels under it from the undo copy and
// composites the text anew; a press inside drags it, a press outside leaves it in the
// image and starts the next one.
#pragma once

#include <memory>
#include <string>

#include "text_rows.h"
#include "tool_my.h"

// The floating overlay: a coverage mask, and a blurred shadow mask made from it,
// composited into the image.
class CFloat : public CToolMy {
    DECLARE_DYNAMIC(CFloat)
public:
    CFloat();
    ~CFloat() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;

    // A new zeroed coverage mask of the mask size; the overlay takes that size and the
    // shadow mask goes.
    void ResizeMasks();
    // The shadow mask from the coverage mask, and the affected rectangle around both.
    void BuildShadow();
    // Shadow and text into the image over the affected rectangle.
    void Composite();
    // The image under the affected rectangle put back from the undo copy, and repainted.
    void RestoreArea();
    // Composite, then the affected rectangle repainted.
    void Redraw();
    void FreeMasks();

    int m_nOverlayW = 200, m_nOverlayH = 100;
    std::unique_ptr<uint8_t[]> m_pCoverage;
    std::unique_ptr<uint8_t[]> m_pShadow;
    RECT m_rcAffected = {0, 0, 0, 0};
    RECT m_rcText = {0, 0, 0, 0};      // rows from the bottom: top is the lower edge
    RECT m_rcShadow = {0, 0, 0, 0};
    BOOL m_bShadow = TRUE;
    int m_nShadowX = 3, m_nShadowY = -3;
    int m_nPaintR = 0, m_nPaintG = 0, m_nPaintB = 0;
    int m_nShadowR = 92, m_nShadowG = 92, m_nShadowB = 92;
    int m_nPaintPal = 0, m_nPaperPal = 0;      // palette indexes (grey levels) of paint and paper
    int m_nSmooth = 3;
    int m_nShadowW = 0, m_nShadowH = 0;
    int m_nMaskW = 200, m_nMaskH = 100;

protected:
    // The view a text is in progress in (null: none).
    virtual CZenborView* OverlayView() const { return m_pView; }
    void RepaintAffected();
};

class CText : public CFloat {
    DECLARE_DYNAMIC(CText)
public:
    CText();
    ~CText() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags, CZenborView* view) override;
    void OnKeyUp(UINT key, UINT repeat, UINT flags, CZenborView* view) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    void OnSetFocus(CWnd* oldWindow, CZenborView* view) override;
    void OnKillFocus(CWnd* newWindow, CZenborView* view) override;
    void OnColorChanged() override;

    // Forgets the text in progress (it stays in the image) and closes the pixel access.
    void ResetText();
    // Takes the panes' font name and size, and shows the text in progress anew.
    void ApplyPaneSettings();
    void RenderText();
    void UpdateCaret();
    void InsertChar(unsigned char ch);
    void EditKey(UINT key, bool shift, bool ctrl);
    // The font of the settings (face "MS Sans Serif" until a pane supplies one).
    void BuildLogFont();

    // True while a text is in progress, in `view` when one is named, with its pixel
    // access open on the document's current image.
    bool InProgress(CZenborView* view = nullptr) const;

    std::string m_strText;
    int m_nCaret = 0;
    LOGFONTA m_font = {};
    BOOL m_bNewText = TRUE;
    POINT m_ptDrag = {0, 0};
    CString m_strFontName;
    int m_nFontSize = 10;
    int m_bItalic = 0, m_bBold = 0, m_bUnderlined = 0;
    HCURSOR m_hMoveCursor = nullptr;
    CZenborView* m_pTextView = nullptr;
    // What each key's press made, taken when the key is released: the character (0: none,
    // the key edits instead) and the Shift and Ctrl states at the press.
    struct KeyPress {
        bool down = false;
        unsigned char ch = 0;
        bool shift = false, ctrl = false;
    };
    KeyPress m_pressed[256];

protected:
    CZenborView* OverlayView() const override { return m_pTextView; }
    // Restore, edit, render, shadow and redraw around one change of the text.
    template <class Edit>
    void Change(Edit&& edit);
    // The text in progress stays in the image; pixel access closes.
    void FinishText();
};
