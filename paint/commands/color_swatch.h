// A small owner-drawn button that shows one colour: a rectangle in the colour with a black
// frame, and the focus rectangle when it has the focus.
#pragma once

#include "framework.h"

class CColorSwatchButton : public CButton {
public:
    COLORREF GetColor() const { return m_crColor; }
    // Stores the colour and repaints the button.
    void SetColor(COLORREF colour);
    void DrawItem(LPDRAWITEMSTRUCT item) override;

    COLORREF m_crColor = RGB(0, 0, 255);
};
