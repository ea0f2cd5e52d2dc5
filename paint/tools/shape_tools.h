// The figure tools: line, curve, rectangle, ellipse and polygon. They lay the paint
// brush's dab along a figure in one pass when the gesture ends; while it is dragged an
// inverted rubber band shows it on the view. The shapes fill solid (paint or paper colour)
// or with rows of dabs by their style, behind the progress box that Esc cancels.
#pragma once

#include <vector>

#include "dravel_res.h"
#include "paint_brush_tool.h"

// One dab of an outline, the brush engine's dab without its redraw: the callback of
// LineDDA and of the arc walks with the tool as data.
void CALLBACK PlaceOutlineDab(int x, int y, LPARAM tool);
void PlaceOutlineDabAt(int x, int y, void* tool);
// WalkQuarterArc's pixels inverted on `dc` (drawing the same arc twice restores it).
int DrawQuarterArc(HDC dc, int x0, int y0, int x1, int y1, int x2, int y2);

// What the figure tools share: the press that lays no dab, the rubber band on the view's
// own device context, the stroke kept in the open-gesture slot and the redraw.
class CFigureTool : public CPaintBrushTool {
public:
    CFigureTool(const char* section, int command, int defaultSize);
    // A figure still open when another tool is chosen is dropped (stroke ended, band gone).
    ~CFigureTool() override;

    // The press: snapshot, accessors, colours, spacing and mask, no dab.
    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;

    POINT m_ptFeedback = {0, 0};   // the end of the figure now on the screen (view)

protected:
    // The figure starts at the brush engine's previous point, fixed at the press.
    POINT Start() const { return m_ptPrev; }
    // The figure drawn over the view in R2_NOT by draw(dc); nothing without a view window.
    template <class Draw>
    void Invert(CZenborView* view, Draw&& draw);
    // Ends the stroke of the press (mask, accessors, capture, the open-gesture slot).
    void FinishStroke(UINT flags, int x, int y, int* scratch, CZenborView* view);
    // Redraws the image rectangle spanned by two image points, widened by the brush.
    void RedrawSpan(POINT a, POINT b, CZenborView* view);
    void RedrawView(CZenborView* view);
    // A document command or a new image ends the gesture: the stroke is ended as it is
    // and the rubber band is left to the view's repaint.
    virtual void DropGesture();

    int m_bBandDrawn = 0;   // a rubber band is on the screen

private:
    static void AbortGesture(CSelect* tool);
};

class CLineTool : public CFigureTool {
public:
    CLineTool();
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;
};

// Two gestures: the first drag fixes the chord, the second bends it through a control
// point; the stroke stays open in between.
class CCurveTool : public CFigureTool {
public:
    CCurveTool();
    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;

    POINT m_ptEnd = {0, 0};
    POINT m_ptControl = {0, 0};
    int m_nPhase = 0;
    int m_bPressed = 0;

protected:
    void DropGesture() override;
};

// Shape styles: outlined, filled by the paint colour, by the paper colour, by the brush.
enum ShapeStyle { kStyleOutline = 0, kStyleForeground = 1, kStyleBackground = 2, kStyleBrush = 3 };

class CRectangleTool : public CFigureTool {
public:
    explicit CRectangleTool(int command = ID_TOOL_RECT);
    ~CRectangleTool() override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;

    int m_nStyle = 0;

protected:
    // The rubber band from the start to `corner` (view points) on an R2_NOT context.
    virtual void DrawBand(HDC dc, POINT corner);
    // The solid fill of style 1 or 2 over the box of image points S and E; false when Esc
    // cancelled it.
    virtual bool FillSolid(POINT s, POINT e);
    // The brush style's fill: rows of dabs over the box of image points S and E, a dab
    // laid where InShape takes it; false when Esc cancelled it.
    bool FillDabRows(POINT s, POINT e);
    // Whether the fill lays a dab at image point (x, y) of the shape in the box S, E.
    virtual bool InShape(POINT s, POINT e, int x, int y);
    virtual void Outline(POINT s, POINT e);
    // How the colour of a solid fill of this style goes into the image.
    struct Colour {
        BYTE r, g, b, index;
    };
    Colour StyleColour() const;
    // Esc: the stroke ends and the image is put back as it was before the press.
    void CancelShape(UINT flags, int x, int y, int* scratch, CZenborView* view);

private:
    // LineDDA's callback along a row of the fill: a dab where the shape takes the point.
    static void CALLBACK DabInShape(int x, int y, LPARAM row);
};

class CEllipseTool : public CRectangleTool {
public:
    CEllipseTool();
    // (px, py) is selected and lies in the ellipse inscribed in the box (image points).
    BOOL IsPointInEllipse(int x0, int y0, int x1, int y1, int px, int py);

protected:
    void DrawBand(HDC dc, POINT corner) override;
    bool FillSolid(POINT s, POINT e) override;
    bool InShape(POINT s, POINT e, int x, int y) override;
    void Outline(POINT s, POINT e) override;
};

// Vertices by clicks (or freehand by dragging), laid by a double click.
class CPolygonTool : public CRectangleTool {
public:
    CPolygonTool();
    ~CPolygonTool() override;
    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonDblClk(UINT flags, int x, int y, CZenborView* view) override;

    void DrawFeedback(CZenborView* view);
    // Lays the closed polygon; false when Esc cancelled its fill.
    bool ApplyPolygon();

    std::vector<int> m_xs, m_ys;

protected:
    void DropGesture() override;
};
