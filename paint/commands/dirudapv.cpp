// The Diruda preview window class.
#include "dirudapv.h"

#include "core/meshgeom.h"
#include "frame/meshdraw.h"
#include "qdtmb.h"
#include "win/gdi.h"
#include "win/guard.h"

namespace {

// Builds a window class on top of the thumbnail control: messages it does not handle go to the
// procedure in g_base, and the overlay is drawn after the base has painted. Mode, grid size and
// drag state sit in each window's extra bytes, while the coordinates live in the caller's array
// and are changed there directly. During a drag the overlay is drawn once more at its old place to
// remove it, then at the new one, so the data must not change between a drawing and its removal.
// Registration fills g_base before any window can exist.
WNDPROC g_base = nullptr;

// Window data after the thumbnail's own slots. The data pointer keeps the 32-bit layout's
// offset there; the 64-bit build keeps it in a pointer-sized slot at the end.
constexpr int kMode = 16, kColumns = 18, kRows = 20, kDragging = 26, kPicked = 28, kPress = 32;
// In 32 bits the pointer takes bytes 22 to 25, just before kDragging at 26, and the data ends at
// 36 after kPress. In 64 bits it takes bytes 40 to 47, hence 48 in all.
constexpr int kData = sizeof(LONG_PTR) == 4 ? 22 : 40;
constexpr int kExtra = sizeof(LONG_PTR) == 4 ? 36 : 48;

// Widens with the sign, so a stored negative value would come back negative.
int Word(HWND w, int off) { return short(GetWindowWord(w, off)); }
void SetWord(HWND w, int off, int v) { SetWindowWord(w, off, WORD(v)); }
// Null until DPV_SETDATA arrives, as the system zeroes the extra bytes; callers must check before
// using it.
int* Data(HWND w) { return reinterpret_cast<int*>(GetWindowLongPtrA(w, kData)); }

// The process's one mesh.
qdf::MeshPoint g_mesh[qdf::kMeshLines * qdf::kMeshLines];

// The mesh buffer is shared by all windows of the class, so it is computed anew right before each
// drawing.
void ComputeMeshFor(HWND wnd)
{
    RECT rc;
    GetClientRect(wnd, &rc);
    const int* d = Data(wnd);
    qdf::ComputeMesh(0, 0, rc.right, rc.bottom, d[0], d[1], d[2], d[3], g_mesh);
}

qdf::GridLayout GridOf(HWND wnd)
{
    qdf::GridLayout g{};
    GetClientRect(wnd, &g.area);
    g.columns = Word(wnd, kColumns);
    g.rows = Word(wnd, kRows);
    // Points into the caller's array, so a moved point shows at the next drawing without being
    // copied.
    g.offsets = Data(wnd);
    return g;
}

void DrawGrid(HDC dc, HWND wnd, bool dragging)
{
    const qdf::GridLayout g = GridOf(wnd);
    RECT inset = g.area;
    InflateRect(&inset, -4, -4);
    qdf::DrawGrid(dc, g, dragging, true, dragging ? nullptr : &inset);
}

void DrawOverlay(HWND wnd, bool dragging)
{
    if (!Data(wnd))
        return;
    win::WindowDC dc(wnd);
    if (Word(wnd, kMode) == 0) {
        ComputeMeshFor(wnd);
        qdf::DrawMesh(dc, g_mesh, dragging, qdf::kSparseStripes);
    } else {
        DrawGrid(dc, wnd, dragging);
    }
}

void Notify(HWND wnd, WORD code)
{
    // Sent, not posted: the parent has handled the notification before the mouse message goes on.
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
        // 15 by 17 gives 255 points and is taken; 16 by 16 gives 256 and is ignored, leaving the
        // former grid. The answer is 0 either way.
        const int columns = LOWORD(lp), rows = HIWORD(lp);
        // The caller's array holds 255 points and the control's scratch pair.
        if (columns >= 1 && rows >= 1 && columns * rows <= DPV_MAX_POINTS) {
            SetWord(wnd, kColumns, columns);
            SetWord(wnd, kRows, rows);
        }
        return 0;
    }
    case WM_PAINT: {
        // The base paints the picture first, since it would otherwise cover the overlay.
        const LRESULT r = CallWindowProcA(g_base, wnd, msg, wp, lp);
        DrawOverlay(wnd, Word(wnd, kDragging) != 0);
        return r;
    }
    case WM_LBUTTONDOWN: {
        int* data = Data(wnd);
        if (!data)
            return 0;
        // The casts to short keep coordinates left of or above the window negative, which happens
        // under capture.
        const POINT pt{short(LOWORD(lp)), short(HIWORD(lp))};
        if (Word(wnd, kMode) == 1) {
            const qdf::GridLayout g = GridOf(wnd);
            const int32_t hit = qdf::FindGridPoint(g.area.left, g.area.top, g.area.right - g.area.left,
                                                   g.area.bottom - g.area.top, g.columns, g.rows, data, pt.x, pt.y);
            if (hit < 0)
                return 0;
            SetCapture(wnd);
            SetWord(wnd, kDragging, 1);
            SetWindowLongA(wnd, kPicked, LONG(hit));
            SetWindowLongA(wnd, kPress, LONG(MAKELONG(pt.x, pt.y)));
            // The hit holds the column in its low word and the row in its high word. Column 2, row
            // 1 of 5 columns is point 7, at ints 14 and 15.
            const int index = LOWORD(hit) + HIWORD(hit) * g.columns;
            // Keeps the offset from before the drag, so that each move is computed from the start
            // and nothing accumulates.
            data[510] = data[2 * index];
            data[511] = data[2 * index + 1];
        } else {
            SetWord(wnd, kDragging, 1);
            data[0] = pt.x;
            data[1] = pt.y;
            data[2] = data[3] = 0;
        }
        // Repaints at once with the dragging flag set, which puts up the overlay that the first
        // mouse move removes.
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
            // Moves outside the inset area are ignored, so the point stays where the last accepted
            // move put it.
            if (!PtInRect(&area, pt))
                return 0;
            DrawOverlay(wnd, true);
            const int32_t picked = GetWindowLongA(wnd, kPicked);
            const LONG press = GetWindowLongA(wnd, kPress);
            const int index = LOWORD(picked) + HIWORD(picked) * Word(wnd, kColumns);
            // Start offset plus pointer travel: offset 3, pressed at 100 and now at 112, gives 15.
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
        // Removes the dragging overlay while the data is still unchanged, then draws the resting
        // form. The release position is not used; the last move counts.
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
    // The overlay depends on the client size, so a change of width or height must repaint the
    // whole window.
    wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = DirudaPreviewProc;
    wc.cbClsExtra = 30;
    // The base class's own extra size is not read, so the offsets below kMode must be enough for
    // what the base stores.
    wc.cbWndExtra = kExtra;
    wc.hInstance = ProgramInstance();
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
    wc.lpszClassName = QD_DIRUDAPV_CLASS;
    return RegisterClassA(&wc) != 0;
}

void UnregisterDirudaPreviewClass()
{
    // The system refuses this while a window of the class still exists, so they must be destroyed
    // first.
    UnregisterClassA(QD_DIRUDAPV_CLASS, ProgramInstance());
}
