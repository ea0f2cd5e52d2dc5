// The colour swatch button.
#include "color_swatch.h"

#include "win/gdi.h"

// Keeps one colour and shows it when the owner-draw request comes: a new colour only invalidates
// the window, and the drawing follows from there.
void CColorSwatchButton::SetColor(COLORREF colour)
{
    m_crColor = colour;
    // Before the window exists the colour is just stored and shows at the first draw.
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CColorSwatchButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    if (!item)
        return;
    const RECT& r = item->rcItem;
    win::GdiObject<HBRUSH> brush(::CreateSolidBrush(m_crColor));
    {
        win::SelectScope pen(item->hDC, ::GetStockObject(BLACK_PEN));
        win::SelectScope fill(item->hDC, brush);
        ::Rectangle(item->hDC, r.left, r.top, r.right, r.bottom);
    }
    if (item->itemState & ODS_FOCUS) {
        RECT focus = r;
        ::InflateRect(&focus, -3, -3);
        ::DrawFocusRect(item->hDC, &focus);
    }
}
