// The control-point model of the curve editor: a tone curve held in the editor's pixel
// grid, one height per column, joined through its control points by parabolas at the two
// ends and cubics between; control points fitted to a table, added by a click and dragged.
// Without windows: the editor window owns one and forwards its mouse to it.
#pragma once

#include <cstdint>
#include <stdexcept>

// The curve area is larger than the 256 x 256 columns and rows a curve has (or empty).
struct spline_err : std::runtime_error {
    spline_err() : std::runtime_error("curve area out of range") {}
};

// Columns left .. right - 1; heights 0 .. H - 1 drawn on the rows bottom .. top + 1.
struct CurveArea {
    int left, top, right, bottom;
};

struct CurvePoint {
    int x, y;
};

class CToneCurve {
public:
    // Told the area to repaint after every change.
    using ChangeFn = void (*)(const CurveArea& area, void* user);

    // Throws spline_err when the area is wider or higher than 256 pixels, or empty.
    CToneCurve(void* owner, const CurveArea& area, ChangeFn change = nullptr, void* user = nullptr);

    // Takes the table and fits control points and the curve to it; the table itself is
    // kept as given.
    void SetTable(const uint8_t table[256]);

    // -1 outside the area, 1 on a control point (its column), 0 elsewhere (the pointed
    // column).
    int HitTest(CurvePoint point, int* column) const;
    // 0 nothing, 1 an end point, 2 an interior point.
    int HitKind(CurvePoint point) const;

    // A press adds a control point where the curve is (unless one is hit) and starts its
    // drag: true when a drag started (the owner then captures the mouse).
    bool ButtonDown(unsigned flags, int x, int y);
    void MouseMove(unsigned flags, int x, int y);
    // Ends the drag and rebuilds the table from the curve.
    void ButtonUp(unsigned flags, int x, int y);
    bool Dragging() const { return m_drag != 0; }

    int Width() const { return m_area.right - m_area.left; }
    int Height() const { return m_area.bottom - m_area.top; }
    const CurveArea& Area() const { return m_area; }
    const uint8_t* Table() const { return m_table; }
    const uint8_t* Values() const { return m_values; }
    bool IsControlPoint(int column) const { return column >= 0 && column < Width() && m_flags[column]; }
    int ControlPointCount() const { return m_count; }
    // One drawing point per column: x = left + column, y = bottom - value.
    const CurvePoint* Points() const { return m_points; }
    void* Owner() const { return m_owner; }

    // The steps of the model, public for the tests.
    void FitControlPoints();
    void ComputeCurve();
    void ValuesToTable();

private:
    void ComputeGaps();
    void RefreshPoints();
    void Changed();

    CurveArea m_area;
    uint8_t m_values[256];
    uint8_t m_flags[256];
    uint8_t m_table[256];
    CurvePoint m_points[256];
    int m_count = 0;
    // Column -> input, row -> output, input -> column, output -> row.
    uint8_t m_colToIn[256], m_rowToOut[256], m_inToCol[256], m_outToRow[256];
    uint8_t m_gapBack[256], m_gapFwd[256];
    int m_drag = 0;   // column + 1 of the point dragged, 0 when none
    void* m_owner;
    ChangeFn m_change;
    void* m_user;
};
