// The curve editor window of the Curves dialog: the tone curve over a grid, a grey bar and
// optionally the channel's histogram, edited through control points (the tone-curve
// control) or drawn freehand. Every change goes to the parent as kCurveChanged with the
// window's 256-byte table, every mouse position as kCurvePosition.
#pragma once

#include <memory>

#include "framework.h"
#include "tone_curve.h"
#include "win/gdi.h"

constexpr UINT kCurveChanged = WM_USER + 1974;    // lParam: const BYTE[256]
constexpr UINT kCurvePosition = WM_USER + 1975;   // lParam: output << 16 | input, or -1

class CCurveWnd : public CWnd {
public:
    CCurveWnd();
    ~CCurveWnd() override;

    // A child over `rect` of the parent (style WS_CHILD | WS_CLIPSIBLINGS and what is
    // given). A curve area larger than 256 x 256 is cut to that size.
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Takes the table (the freehand points or fitted control points), paints at once when
    // asked, and tells the parent.
    void SetCurve(const BYTE* table, BOOL updateNow);
    void ShowHistogram(BOOL show, const int* counts);
    void SetFreehand(BOOL freehand);
    void SetPenColor(COLORREF colour);

    const BYTE* Table() const { return m_table; }
    const CToneCurve* Control() const { return m_pCurve.get(); }
    const CurveArea& Area() const { return m_area; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    DECLARE_MESSAGE_MAP()

private:
    static void OnControlChanged(const CurveArea& area, void* user);
    void DrawBackground();
    void NotifyParent();
    void PostPosition(CPoint pt);
    int Columns() const { return m_area.right - m_area.left; }
    int Rows() const { return m_area.bottom - m_area.top; }

    COLORREF m_crPen = RGB(0, 0, 0);
    COLORREF m_crPointFill;
    COLORREF m_crFrame = RGB(0, 0, 0);
    COLORREF m_crHistogram;
    RECT m_client = {0, 0, 0, 0};
    CurveArea m_area = {0, 0, 0, 0};
    RECT m_bar = {0, 0, 0, 0};
    std::unique_ptr<win::MemoryDC> m_memory;   // holds the background picture
    win::GdiObject<HBITMAP> m_background;
    HGDIOBJ m_previousBitmap = nullptr;
    win::GdiObject<HBITMAP> m_greyBar;
    std::unique_ptr<CToneCurve> m_pCurve;
    POINT m_freehand[256];
    BYTE m_table[256];
    int m_barTop[256];
    BOOL m_bHistogram = FALSE;
    HCURSOR m_hEndCursor = nullptr, m_hPointCursor = nullptr, m_hFreeCursor = nullptr, m_hDragCursor = nullptr;
    HCURSOR m_hSavedCursor = nullptr;
    BOOL m_bFreehand = FALSE;
    // Freehand drawing: the column pressed and the last column drawn; -1 when not drawing.
    int m_nStartColumn = -1;
    int m_nLastColumn = -1;
};
