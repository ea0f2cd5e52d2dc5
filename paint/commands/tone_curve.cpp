// The tone-curve control's model: fitting, the piecewise curve, dragging.
#include "tone_curve.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Models an editable tone curve on a grid of at most 256 by 256 cells, with a height for each
// column and flags on the columns that are control points. SetTable fits control points to a
// 256-entry table and draws a smooth curve through them. The mouse methods add or move a point and
// recompute the curve, and releasing the button writes it back to the table. ComputeCurve relies
// on the gaps between control points, so ComputeGaps must run after a flag changes and before the
// curve is computed.
int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

double Det3(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// A 4 x 4 determinant expanded along its first column.
double Det4(const double m[4][4])
{
    double sum = 0;
    for (int r = 0; r < 4; ++r) {
        double minor[3][3];
        for (int i = 0, mi = 0; i < 4; ++i) {
            if (i == r)
                continue;
            for (int c = 1; c < 4; ++c)
                minor[mi][c - 1] = m[i][c];
            ++mi;
        }
        sum += (r % 2 ? -1 : 1) * m[r][0] * Det3(minor);
    }
    return sum;
}

// Solves rows . coefficients = rhs by Cramer's rule; false when the determinant is 0.
template <int N, class Det>
bool Cramer(const double rows[N][N], const double rhs[N], double out[N], Det det)
{
    // On a zero determinant out is left untouched, and ComputeCurve keeps the coefficients it had.
    const double d = det(rows);
    if (d == 0.0)
        return false;
    for (int k = 0; k < N; ++k) {
        double m[N][N];
        for (int r = 0; r < N; ++r)
            for (int c = 0; c < N; ++c)
                m[r][c] = c == k ? rhs[r] : rows[r][c];
        // Unknown k is the determinant with column k replaced by the right-hand side, divided by
        // the full one.
        out[k] = det(m) / d;
    }
    return true;
}

}  // namespace

CToneCurve::CToneCurve(void* owner, const CurveArea& area, ChangeFn change, void* user)
    : m_area(area), m_owner(owner), m_change(change), m_user(user)
{
    const int w = Width(), h = Height();
    // The limit of 256 keeps columns, heights and gaps within a byte and within the fixed arrays.
    if (w < 1 || h < 1 || w > 256 || h > 256)
        throw spline_err();
    for (int i = 0; i < 256; ++i) {
        // These map between table values and grid cells. At width 200 column 100 stands for input
        // 128 and input 128 leads back to column 100. Indexes past the width would exceed 255,
        // hence the limit.
        m_colToIn[i] = uint8_t(std::min(255, (i * 256) / w));
        m_rowToOut[i] = uint8_t(std::min(255, (i * 256) / h));
        m_inToCol[i] = uint8_t((i * w) >> 8);
        m_outToRow[i] = uint8_t((i * h) >> 8);
    }
    // The top row is white whatever the height (i x 256 / H falls short of 255 there).
    m_rowToOut[h - 1] = 255;
    memset(m_values, 0, sizeof m_values);
    memset(m_flags, 0, sizeof m_flags);
    memset(m_table, 0, sizeof m_table);
    memset(m_gapBack, 0, sizeof m_gapBack);
    memset(m_gapFwd, 0, sizeof m_gapFwd);
    RefreshPoints();
}

// The order matters: fitting sets the flags, the gaps come from the flags, the curve from the gaps
// and the points from the curve. The table itself stays as given until a drag ends.
void CToneCurve::SetTable(const uint8_t table[256])
{
    memcpy(m_table, table, sizeof m_table);
    FitControlPoints();
    ComputeGaps();
    ComputeCurve();
    RefreshPoints();
    Changed();
}

void CToneCurve::FitControlPoints()
{
    const int w = Width();
    memset(m_values, 0, sizeof m_values);
    memset(m_flags, 0, sizeof m_flags);
    bool set[256] = {};
    for (int i = 0; i < 256; ++i) {
        const int col = m_inToCol[i];
        // When several inputs share a column the first one sets its height: at width 128 inputs 0
        // and 1 both fall in column 0, and input 0 counts.
        if (!set[col]) {
            set[col] = true;
            m_values[col] = m_outToRow[m_table[i]];
        }
    }
    // The last column takes entry 255 itself, not the first input that falls in it.
    m_values[w - 1] = m_outToRow[m_table[255]];
    m_flags[0] = m_flags[w - 1] = 1;
    m_count = w > 1 ? 2 : 1;
    if (w < 3)
        return;

    bool straight = true;
    for (int k = 1; k < 255 && straight; ++k) {
        const int line = m_table[0] + ((m_table[255] - m_table[0]) * k) / 255;
        // Straight means that each inner entry lies within 2 of the line between the two end
        // entries.
        straight = std::abs(m_table[k] - line) < 3;
    }
    if (!straight) {
        // A box filter over the columns before the last one, then a control point at every
        // turn of the curve.
        const int r = w / 10, last = w - 2;
        uint8_t smoothed[256];
        for (int j = 0; j <= last; ++j) {
            int sum = 0;
            // Columns beyond the edges repeat the edge value, so the divisor is the same
            // everywhere. At width 256 the radius is 25 and the window 51 columns.
            for (int k = j - r; k <= j + r; ++k)
                sum += m_values[std::clamp(k, 0, last)];
            smoothed[j] = uint8_t(sum / (2 * r + 1));
        }
        memcpy(m_values, smoothed, size_t(last + 1));
        int previous = Sign(m_values[1] - m_values[0]);
        for (int j = 2; j < w; ++j) {
            const int s = Sign(m_values[j] - m_values[j - 1]);
            // Level stretches keep the previous direction, so a turn is marked where the level
            // part ends: heights 10, 12, 12, 11 put the point on the third column.
            if (s == 0)
                continue;
            if (previous != 0 && s != previous && !m_flags[j - 1]) {
                m_flags[j - 1] = 1;
                ++m_count;
            }
            previous = s;
        }
    }
    // A bend without a turn gets one inner point, provided it strays more than 3 from the line.
    // With ends 0 and 255 at width 256, s is 50; a height of 140 in column 100 then deviates by
    // 40.
    if (m_count == 2) {
        // The furthest column from the line between the two ends (its slope x 50).
        const int s = ((m_values[w - 1] - m_values[0]) * 50) / (w - 1);
        int best = -1, deviation = 0;
        for (int j = 1; j < w - 1; ++j) {
            const int d = std::abs(m_values[j] - (j * s) / 50 - m_values[0]);
            if (d > deviation) {
                deviation = d;
                best = j;
            }
        }
        if (best > 0 && deviation > 3) {
            m_flags[best] = 1;
            m_count = 3;
        }
    }
}

// A gap of 0 means no control point on that side. Points at columns 0, 60 and 255 give column 60 a
// back gap of 60 and a forward gap of 195.
void CToneCurve::ComputeGaps()
{
    const int w = Width();
    memset(m_gapBack, 0, sizeof m_gapBack);
    memset(m_gapFwd, 0, sizeof m_gapFwd);
    int previous = -1;
    for (int x = 0; x < w; ++x) {
        if (!m_flags[x])
            continue;
        if (previous >= 0) {
            m_gapBack[x] = uint8_t(x - previous);
            m_gapFwd[previous] = uint8_t(x - previous);
        }
        previous = x;
    }
}

// Takes the heights of the control points as fixed and overwrites the columns between them. With
// two points or fewer the curve is a straight line between the ends.
void CToneCurve::ComputeCurve()
{
    const int w = Width(), h = Height();
    if (w < 3)
        return;
    const auto put = [&](int x, double y) {
        m_values[x] = uint8_t(std::clamp(int(y), 0, h - 1));
    };
    if (m_count <= 2) {
        for (int x = 1; x < w - 1; ++x)
            m_values[x] = uint8_t(std::clamp(m_values[0] + ((m_values[w - 1] - m_values[0]) * x) / (w - 1), 0, h - 1));
        return;
    }
    int slope[256] = {};
    for (int x = 1; x < w - 1; ++x) {
        if (!m_flags[x])
            continue;
        const int back = m_gapBack[x], fwd = m_gapFwd[x];
        if (back == 0 || fwd == 0)
            continue;
        // The slope at an inner point is the mean of the slopes to its two neighbours, held x 50
        // in integers. Slopes of 0.5 and 1.5 are stored as 25 and 75, their mean is 50, and the
        // factor 0.02 later turns it back into 1.0.
        slope[x] = (((m_values[x] - m_values[x - back]) * 50) / back + ((m_values[x + fwd] - m_values[x]) * 50) / fwd) >>
                   1;
    }
    double coef[4] = {0, 0, 0, 0};
    for (int x0 = 0; x0 < w - 1;) {
        const int x1 = x0 + m_gapFwd[x0];
        // A gap of 0 would leave x0 where it is and the loop would not end.
        if (x1 <= x0)
            break;
        const double a = x0, b = x1, ya = m_values[x0], yb = m_values[x1];
        const bool first = x0 == 0, last = x1 == w - 1;
        if (first || last) {
            // A parabola: its two ends, and the slope at the end that is an inner point.
            const double at = first ? b : a;
            const double d = (first ? slope[x1] : slope[x0]) * 0.02;
            const double rows[3][3] = {{a * a, a, 1}, {b * b, b, 1}, {2 * at, 1, 0}};
            const double rhs[3] = {ya, yb, d};
            double out[3];
            if (Cramer<3>(rows, rhs, out, Det3)) {
                coef[0] = 0;
                coef[1] = out[0];
                coef[2] = out[1];
                coef[3] = out[2];
            }
        } else {
            // A cubic: both ends with the slopes there.
            const double rows[4][4] = {
                {a * a * a, a * a, a, 1}, {b * b * b, b * b, b, 1}, {3 * a * a, 2 * a, 1, 0}, {3 * b * b, 2 * b, 1, 0}};
            const double rhs[4] = {ya, yb, slope[x0] * 0.02, slope[x1] * 0.02};
            double out[4];
            if (Cramer<4>(rows, rhs, out, Det4))
                std::copy(out, out + 4, coef);
        }
        // Only the columns strictly between the two points are written, so rounding cannot shift a
        // control point.
        for (int x = x0 + 1; x < x1; ++x)
            put(x, ((coef[0] * x + coef[1]) * x + coef[2]) * x + coef[3]);
        x0 = x1;
    }
}

void CToneCurve::ValuesToTable()
{
    const int w = Width();
    memset(m_table, 0, sizeof m_table);
    for (int i = 0; i < w; ++i) {
        // Each column fills the entries from its own input up to the next column's, running from
        // its output towards the next one's. At width 128 column 10 fills entries 20 and 21.
        const int c = m_colToIn[i], e = i == w - 1 ? 255 : m_colToIn[i + 1];
        const int out0 = m_rowToOut[m_values[i]];
        const int out1 = i == w - 1 ? out0 : m_rowToOut[m_values[i + 1]];
        for (int j = c; j < e; ++j)
            m_table[j] = uint8_t(out0 + ((out1 - out0) * (j - c)) / (e - c + 1));
    }
    // The loop stops before entry 255, so the last one is set here.
    m_table[255] = m_rowToOut[m_values[w - 1]];
}

void CToneCurve::RefreshPoints()
{
    // Heights grow upwards while screen rows grow downwards. Columns past the width have height 0
    // and lie on the bottom row.
    for (int x = 0; x < 256; ++x)
        m_points[x] = CurvePoint{m_area.left + x, m_area.bottom - m_values[x]};
}

void CToneCurve::Changed()
{
    if (m_change)
        m_change(m_area, m_user);
}

int CToneCurve::HitTest(CurvePoint point, int* column) const
{
    // Heights 0 .. H - 1 lie on the rows bottom .. top + 1.
    if (point.x < m_area.left || point.x >= m_area.right || point.y <= m_area.top || point.y > m_area.bottom)
        return -1;
    const int c = point.x - m_area.left, h = m_area.bottom - point.y;
    // The column under the pointer is tried before its neighbours, and a point also counts when
    // the pointer is one row off.
    for (int x : {c, c - 1, c + 1}) {
        if (IsControlPoint(x) && std::abs(m_values[x] - h) <= 1) {
            if (column)
                *column = x;
            return 1;
        }
    }
    if (column)
        *column = c;
    return 0;
}

// Gives 1 for an end point, 2 for an inner one and 0 when no control point is hit.
int CToneCurve::HitKind(CurvePoint point) const
{
    int column = 0;
    if (HitTest(point, &column) != 1)
        return 0;
    return column == 0 || column == Width() - 1 ? 1 : 2;
}

bool CToneCurve::ButtonDown(unsigned /*flags*/, int x, int y)
{
    int column = 0;
    if (HitTest(CurvePoint{x, y}, &column) < 0)
        return false;
    // A press away from the control points turns that column into one at its present height on the
    // curve; the height follows the pointer from the first move.
    if (!m_flags[column]) {
        m_flags[column] = 1;
        ++m_count;
        ComputeGaps();
    }
    // The column is stored plus one so that 0 can mean no drag while column 0 can still be
    // dragged.
    m_drag = column + 1;
    Changed();
    return true;
}

void CToneCurve::MouseMove(unsigned /*flags*/, int x, int y)
{
    if (!m_drag)
        return;
    const int w = Width(), h = Height();
    int c = m_drag - 1;
    const int to = std::min(x - m_area.left, w);
    if (c != 0 && c != w - 1) {
        const int previous = c - m_gapBack[c], next = c + m_gapFwd[c];
        // An inner point stays between its neighbours, which keeps the gaps positive: between
        // points at 40 and 100 it can go to columns 42 to 99. Outside that range just its height
        // follows. The end points move up and down only.
        if (previous + 1 < to && to < next && to != c) {
            m_flags[c] = 0;
            m_flags[to] = 1;
            c = to;
            m_drag = c + 1;
            ComputeGaps();
        }
    }
    m_values[c] = uint8_t(std::clamp(m_area.bottom - y, 0, h - 1));
    ComputeCurve();
    RefreshPoints();
    Changed();
}

void CToneCurve::ButtonUp(unsigned flags, int x, int y)
{
    if (!m_drag)
        return;
    // The release position counts as a last move, so the table is written from the final curve.
    MouseMove(flags, x, y);
    m_drag = 0;
    ValuesToTable();
    Changed();
}
