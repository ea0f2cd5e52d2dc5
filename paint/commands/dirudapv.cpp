// The Diruda preview window class.
#include "dirudapv.h"

#include "core/meshgeom.h"
#include "qdtmb.h"
#include "win/gdi.h"
#include "win/guard.h"

namespace {

WNDPROC g_base = nullptr;

// Window data after the thumbnail's own slots. The data pointer keeps the 32-bit layout's
// offset there; the 64-bit build keeps it in a pointer-sized slot at the end.
constexpr int kMode = 16, kColumns = 18, kRows = 20, kDragging = 26, kPicked = 28, kPress = 32;
constexpr int kData = sizeof(LONG_PTR) == 4 ? 22 : 40;
constexpr int kExtra = sizeof(LONG_PTR) == 4 ? 36 : 48;

int Word(HWND w, int off) { return short(GetWindowWord(w, off)); }
void SetWord(HWND w, int off, int v) { SetWindowWord(w, off, WORD(v)); }
int* Data(HWND w) { return reinterpret_cast<int*>(GetWindowLongPtrA(w, kData)); }

// The process's one mesh and grid layout.
qdf::MeshPoint g_mesh[qdf::kMeshLines * qdf::kMeshLines];

const WORD kMeshPattern[8] = {0xCC, 0x00, 0x66, 0x00, 0x33, 0x00, 0x99, 0x00};
const WORD kGridPattern[8] = {0xCC, 0x66, 0x33, 0x99, 0xCC, 0x66, 0x33, 0x99};

win::GdiObject<HBRUSH> PatternBrush(const WORD (&rows)[8])
{
    win::GdiObject<HBITMAP> bits(CreateBitmap(8, 8, 1, 1, rows));
    return win::GdiObject<HBRUSH>(CreatePatternBrush(bits));
}

// A polyline of points: straight and inverting while dragging, else stepped in the brush.
void DrawLine(HDC dc, const qdf::MeshPoint& a, const qdf::MeshPoint& b, bool dragging)
{
    if (dragging) {
        MoveToEx(dc, a.x, a.y, nullptr);
        LineTo(dc, b.x, b.y);
        return;
    }
    qdf::LineRuns(a.x, a.y, b.x, b.y, [dc](int x, int y, int w, int h) { PatBlt(dc, x, y, w, h, PATCOPY); });
}

void DrawMesh(HDC dc, bool dragging)
{
    const int saveRop = SetROP2(dc, R2_NOT);
    win::GdiObject<HBRUSH> brush = PatternBrush(kMeshPattern);
    win::SelectScope sel(dc, brush);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    for (int l = 1; l <= 9; ++l)
        for (int k = 0; k < 10; ++k)
            DrawLine(dc, g_mesh[k * 11 + l], g_mesh[(k + 1) * 11 + l], dragging);
    for (int k = 1; k <= 9; ++k)
        for (int l = 0; l < 10; ++l)
            DrawLine(dc, g_mesh[k * 11 + l], g_mesh[k * 11 + l + 1], dragging);
    SetROP2(dc, saveRop);
}

void ComputeMeshFor(HWND wnd)
{
    RECT rc;
    GetClientRect(wnd, &rc);
    const int* d = Data(wnd);
    qdf::ComputeMesh(0, 0, rc.right, rc.bottom, d[0], d[1], d[2], d[3], g_mesh);
}

struct Grid {
    RECT rc;
    int columns, rows;
    const int* offsets;
    qdf::MeshPoint At(int c, int r) const
    {
        return qdf::GridPoint(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, columns, rows, c, r, offsets);
    }
    int OffsetX(int c, int r) const { return Inside(c, r) ? offsets[2 * (c + r * columns)] : 0; }
    int OffsetY(int c, int r) const { return Inside(c, r) ? offsets[2 * (c + r * columns) + 1] : 0; }
    bool Inside(int c, int r) const { return c >= 0 && c < columns && r >= 0 && r < rows; }
};

Grid GridOf(HWND wnd)
{
    Grid g{};
    GetClientRect(wnd, &g.rc);
    g.columns = Word(wnd, kColumns);
    g.rows = Word(wnd, kRows);
    g.offsets = Data(wnd);
    return g;
}

bool InRect(const RECT& r, const qdf::MeshPoint& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// One segment of a curve from point index i to i + 1 along a row (horizontal) or column.
void DrawSegment(HDC dc, const Grid& g, bool alongRow, int line, int i, bool last, bool dragging)
{
    auto pointAt = [&](int k) { return alongRow ? g.At(k, line) : g.At(line, k); };
    auto ox = [&](int k) { return alongRow ? g.OffsetX(k, line) : g.OffsetX(line, k); };
    auto oy = [&](int k) { return alongRow ? g.OffsetY(k, line) : g.OffsetY(line, k); };
    const qdf::MeshPoint a = pointAt(i), b = pointAt(i + 1);
    const bool visible = InRect(g.rc, a) || InRect(g.rc, b) || (g.rc.top < a.y && b.y < g.rc.bottom) ||
                         (g.rc.top < b.y && a.y < g.rc.bottom);
    if (!last && !visible)
        return;
    const int o0x = ox(i - 1), o1x = ox(i), o2x = ox(i + 1), o3x = ox(i + 2);
    const int o0y = oy(i - 1), o1y = oy(i), o2y = oy(i + 1), o3y = oy(i + 2);
    if ((o0x | o1x | o2x | o3x | o0y | o1y | o2y | o3y) == 0) {
        DrawLine(dc, a, b, dragging);
        return;
    }
    // The base positions without offsets.
    const qdf::MeshPoint ba{a.x - o1x, a.y - o1y}, bb{b.x - o2x, b.y - o2y};
    int xs[10], ys[10];
    qdf::SegmentAxis(ba.x, bb.x, o0x, o1x, o2x, o3x, xs);
    qdf::SegmentAxis(ba.y, bb.y, o0y, o1y, o2y, o3y, ys);
    qdf::MeshPoint from = a;
    for (int s = 0; s < 10; ++s) {
        const qdf::MeshPoint to{xs[s], ys[s]};
        DrawLine(dc, from, to, dragging);
        from = to;
    }
}

void DrawGrid(HDC dc, HWND wnd, bool dragging)
{
    const Grid g = GridOf(wnd);
    if (g.columns < 1 || g.rows < 1 || !g.offsets)
        return;
    const int saved = SaveDC(dc);
    SetROP2(dc, R2_NOT);
    win::GdiObject<HBRUSH> brush = PatternBrush(kGridPattern);
    SelectObject(dc, brush);
    SetBrushOrgEx(dc, 0, 0, nullptr);
    if (!dragging)
        IntersectClipRect(dc, g.rc.left + 4, g.rc.top + 4, g.rc.right - 4, g.rc.bottom - 4);
    for (int r = 0; r < g.rows; ++r)
        for (int i = -1; i < g.columns; ++i)
            DrawSegment(dc, g, true, r, i, i == g.columns - 1, dragging);
    for (int c = 0; c < g.columns; ++c) {
        for (int i = -1; i < g.rows; ++i)
            DrawSegment(dc, g, false, c, i, i == g.rows - 1, dragging);
        if (!dragging)
            for (int r = 0; r < g.rows; ++r) {
                const qdf::MeshPoint p = g.At(c, r);
                PatBlt(dc, p.x - 4, p.y - 4, 9, 9, PATCOPY);
            }
    }
    RestoreDC(dc, saved);
}

void DrawOverlay(HWND wnd, bool dragging)
{
    if (!Data(wnd))
        return;
    win::WindowDC dc(wnd);
    if (Word(wnd, kMode) == 0) {
        ComputeMeshFor(wnd);
        DrawMesh(dc, dragging);
    } else {
        DrawGrid(dc, wnd, dragging);
    }
}

void Notify(HWND wnd, WORD code)
{
    SendMessageA(GetParent(wnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(wnd), code), LPARAM(wnd));
}

RECT DragArea(HWND wnd)
{
    RECT rc;
    GetClientRect(wnd, &rc);
    InflateRect(&rc, -4, -4);
    return rc;
}

LRESULT Procedure(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        SetWord(wnd, kDragging, 0);
        return CallWindowProcA(g_base, wnd, msg, wp, lp);
    case DPV_SETMODE:
        SetWord(wnd, kMode, int(lp));
        return 0;
    case DPV_SETDATA:
        SetWindowLongPtrA(wnd, kData, lp);
        return 0;
    case DPV_GETDATA:
        return GetWindowLongPtrA(wnd, kData);
    case DPV_SETGRID: {
        const int columns = LOWORD(lp), rows = HIWORD(lp);
        // The caller's array holds 255 points and the control's scratch pair.
        if (columns >= 1 && rows >= 1 && columns * rows <= DPV_MAX_POINTS) {
            SetWord(wnd, kColumns, columns);
            SetWord(wnd, kRows, rows);
        }
        return 0;
    }
    case WM_PAINT: {
        const LRESULT r = CallWindowProcA(g_base, wnd, msg, wp, lp);
        DrawOverlay(wnd, Word(wnd, kDragging) != 0);
        return r;
    }
    case WM_LBUTTONDOWN: {
        int* data = Data(wnd);
        if (!data)
            return 0;
        const POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        if (Word(wnd, kMode) == 1) {
            const Grid g = GridOf(wnd);
            const int32_t hit = qdf::FindGridPoint(g.rc.left, g.rc.top, g.rc.right - g.rc.left, g.rc.bottom - g.rc.top,
                                                   g.columns, g.rows, data, pt.x, pt.y);
            if (hit < 0)
                return 0;
            SetCapture(wnd);
            SetWord(wnd, kDragging, 1);
            SetWindowLongA(wnd, kPicked, LONG(hit));
            SetWindowLongA(wnd, kPress, LONG(MAKELONG(pt.x, pt.y)));
            const int index = LOWORD(hit) + HIWORD(hit) * g.columns;
            data[510] = data[2 * index];
            data[511] = data[2 * index + 1];
        } else {
            SetWord(wnd, kDragging, 1);
            data[0] = pt.x;
            data[1] = pt.y;
            data[2] = data[3] = 0;
        }
        RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        Notify(wnd, DPV_DRAGSTART);
        return 0;
    }
    case WM_MOUSEMOVE: {
        int* data = Data(wnd);
        if (!data || !Word(wnd, kDragging))
            return CallWindowProcA(g_base, wnd, msg, wp, lp);
        const POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        if (Word(wnd, kMode) == 0) {
            DrawOverlay(wnd, true);
            data[2] = pt.x - data[0];
            data[3] = pt.y - data[1];
            DrawOverlay(wnd, true);
        } else {
            const RECT area = DragArea(wnd);
            if (!PtInRect(&area, pt))
                return 0;
            DrawOverlay(wnd, true);
            const int32_t picked = GetWindowLongA(wnd, kPicked);
            const LONG press = GetWindowLongA(wnd, kPress);
            const int index = LOWORD(picked) + HIWORD(picked) * Word(wnd, kColumns);
            data[2 * index] = data[510] + (pt.x - short(LOWORD(press)));
            data[2 * index + 1] = data[511] + (pt.y - short(HIWORD(press)));
            DrawOverlay(wnd, true);
        }
        return 0;
    }
    case WM_LBUTTONUP:
        if (!Data(wnd) || !Word(wnd, kDragging))
            return CallWindowProcA(g_base, wnd, msg, wp, lp);
        if (Word(wnd, kMode) == 1)
            ReleaseCapture();
        DrawOverlay(wnd, true);
        SetWord(wnd, kDragging, 0);
        DrawOverlay(wnd, false);
        Notify(wnd, DPV_DRAGEND);
        return 0;
    default:
        return CallWindowProcA(g_base, wnd, msg, wp, lp);
    }
}

LRESULT CALLBACK DirudaPreviewProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    return win::Guard(LRESULT(0), [&] { return Procedure(wnd, msg, wp, lp); });
}

HINSTANCE ProgramInstance()
{
    return GetModuleHandleA(nullptr);
}

}  // namespace

BOOL RegisterDirudaPreviewClass()
{
    WNDCLASSA base{};
    if (!GetClassInfoA(ProgramInstance(), QD_TMB_CLASS, &base))
        return FALSE;
    g_base = base.lpfnWndProc;
    WNDCLASSA wc{};
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DirudaPreviewProc;
    wc.cbClsExtra = 30;
    wc.cbWndExtra = kExtra;
    wc.hInstance = ProgramInstance();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = QD_DIRUDAPV_CLASS;
    return RegisterClassA(&wc) != 0;
}

void UnregisterDirudaPreviewClass()
{
    UnregisterClassA(QD_DIRUDAPV_CLASS, ProgramInstance());
}
