// The Levels dialog's own child windows: the slider with several thumbs over one range,
// the grey ramp under the input slider, and the histogram plot. Each draws into an
// off-screen bitmap and copies it to the screen when painted.
#pragma once

#include <stdexcept>
#include <vector>

#include "framework.h"
#include "levels_rows.h"
#include "win/gdi.h"

// Posted to the slider's parent while a thumb is dragged and when the drag ends; lParam
// points at the slider's SliderNotify record.
constexpr UINT WM_SLIDER_NOTIFY = WM_USER + 956;
constexpr WPARAM kSliderDragging = 5;
constexpr WPARAM kSliderDragEnd = 8;

class CMultiThumbSlider;

struct SliderNotify {
    int thumbId;
    int value;
    CMultiThumbSlider* slider;
};

// A slider made without thumbs.
class slider_error : public std::runtime_error {
public:
    slider_error() : std::runtime_error("a slider needs at least one thumb") {}
};

class CMultiThumbSlider : public CWnd {
public:
    // The thumbs take the ids in array order, value 0 and the background colour.
    CMultiThumbSlider(const int* thumbIds, int count);
    ~CMultiThumbSlider() override;

    // A visible child over `rect` of the parent.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);

    void SetRange(int minimum, int maximum, BOOL redraw);
    void SetThumbPos(int thumbId, int value);
    // The previous colour; 0 (and nothing changes) for an id no thumb has.
    COLORREF SetThumbColor(int thumbId, COLORREF colour, BOOL redraw);
    // The thumb's value, or -1 for an id no thumb has.
    int GetThumbPos(int thumbId) const;
    // The thumb's rectangle in client coordinates (empty for an id no thumb has).
    RECT GetThumbRect(int thumbId) const;
    const SliderLayout& Layout() const { return m_layout; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonUp(UINT flags, CPoint pt);
    void OnSetFocus(CWnd* old);
    void OnKillFocus(CWnd* next);
    void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    struct Thumb {
        int id;
        int value;
        int centre;
        RECT rect;
        COLORREF colour;
        win::GdiObject<HBITMAP> bitmap;
    };
    int IndexOf(int thumbId) const;
    void PlaceThumb(Thumb& t);
    void DrawGroove();
    void BuildThumbBitmap(Thumb& t);
    // The groove with every thumb in array order, `top` (an index, or -1) drawn last.
    void Compose(int top);
    void Repaint(const RECT& area);
    void EndDrag(bool notify);

    BOOL m_bFocused = FALSE;
    BOOL m_bEnabled = TRUE;
    SliderLayout m_layout;
    int m_nClientWidth = 0, m_nClientHeight = 0;
    COLORREF m_crBackground;
    COLORREF m_crBlack = RGB(0, 0, 0), m_crWhite = RGB(255, 255, 255);
    COLORREF m_crShadow = RGB(130, 130, 130), m_crLight = RGB(220, 220, 220);
    win::MemoryDC m_memDC;
    win::GdiObject<HBITMAP> m_groove, m_composed;
    win::GdiObject<HBRUSH> m_hatch;
    std::vector<Thumb> m_thumbs;
    int m_nLastX = -1;
    HWND m_hPrevCapture = nullptr;
    int m_nDragged = -1;
    int m_nMin = 0, m_nMax = 1;
    SliderNotify m_notify = {0, 0, nullptr};
};

// An 8-bit grey bitmap of the gradient bar's rows (black at the left, white at the right),
// for the Levels ramp and the curve window's grey bar; empty when it cannot be made.
win::GdiObject<HBITMAP> MakeGreyRampBitmap(int width, int height);

// The grey ramp from black at the left to white at the right, framed in black.
class CGradientBar : public CWnd {
public:
    CGradientBar();
    ~CGradientBar() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnSize(UINT type, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void Build();

    win::MemoryDC m_memDC;
    win::GdiObject<HBITMAP> m_ramp;
};

// 256 counts as vertical bars, one bar per pixel column of the plot.
class CHistogramWnd : public CWnd {
public:
    CHistogramWnd();
    ~CHistogramWnd() override;

    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // Plots the counts and repaints; only the columns' tops are kept.
    void SetData(const int counts[256]);

    const std::vector<int>& ColumnTops() const { return m_tops; }
    const RECT& PlotRect() const { return m_plot; }

protected:
    int OnCreate(LPCREATESTRUCT cs);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()

private:
    void Draw();

    COLORREF m_crBackground;
    COLORREF m_crBar = RGB(0, 0, 0);
    win::MemoryDC m_memDC;
    win::GdiObject<HBITMAP> m_picture;
    BOOL m_bDataSet = FALSE;
    RECT m_plot = {0, 0, 0, 0};
    RECT m_client = {0, 0, 0, 0};
    std::vector<int> m_tops;
};
