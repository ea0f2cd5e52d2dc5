// hestra.dll: the capture program's system-wide hooks. The keyboard hooks report the hot
// key; the mouse hooks let the user pick a window (an inverted frame follows the cursor) or
// drag an area (an inverted rubber band with its size). Every setting lives in the two
// named shared records, opened anew at every call, because the hooks of the 9x family run
// inside whatever process receives the input.
#define HESTRA_BUILD
#include "hestra.h"

#include <string>

#include "pick_logic.h"
#include "win/gdi.h"
#include "win/guard.h"
#include "win/owner.h"

namespace {

HINSTANCE g_module = nullptr;

struct CloseKernelHandle {
    void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
using KernelHandle = win::Owner<HANDLE, CloseKernelHandle>;

// What this process keeps open for its life: the file behind a record (only when this
// process created the mapping) and the mapping itself.
struct Backing {
    KernelHandle file;
    KernelHandle map;
};
Backing g_keyboardBacking;
Backing g_mouseBacking;
// Set while this process has put the pick cursor in the arrow slot and not put it back.
bool g_arrowChangedHere = false;

std::string TempPath(const char* name)
{
    char folder[MAX_PATH + 1] = "";
    DWORD n = GetTempPathA(sizeof folder, folder);
    if (n == 0 || n > MAX_PATH)
        folder[0] = '\0';
    return std::string(folder) + name;
}

// A mapping that another process made is opened as it stands; only when none exists is the
// file opened (created when missing, never truncated, so the stored hot key survives) and
// the mapping made over it.
bool OpenBacking(const char* mapName, const char* fileName, Backing& out)
{
    if (HANDLE existing = OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, mapName)) {
        out.map.reset(existing);
        return true;
    }
    HANDLE file = CreateFileA(TempPath(fileName).c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    out.file.reset(file);
    HANDLE map = CreateFileMappingA(file, nullptr, PAGE_READWRITE, 0, HESTRA_RECORD_SIZE, mapName);
    if (!map)
        return false;
    out.map.reset(map);
    return true;
}

// One record mapped for the length of one call.
template <class Record>
class RecordView {
public:
    explicit RecordView(const char* name) noexcept
        : map_(OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, name)),
          record_(map_ ? static_cast<Record*>(MapViewOfFile(map_.get(), FILE_MAP_ALL_ACCESS, 0, 0, HESTRA_RECORD_SIZE))
                       : nullptr)
    {
    }
    ~RecordView()
    {
        if (record_)
            UnmapViewOfFile(record_);
    }
    RecordView(const RecordView&) = delete;
    RecordView& operator=(const RecordView&) = delete;
    explicit operator bool() const noexcept { return record_ != nullptr; }
    Record* operator->() const noexcept { return record_; }
    Record& operator*() const noexcept { return *record_; }

private:
    KernelHandle map_;
    Record* record_;
};
using KeyboardRecord = RecordView<MyHookParams>;
using MouseRecord = RecordView<MyMouseHookParams>;

// ---- keyboard --------------------------------------------------------------------------

hestra::Modifiers ModifiersDown(SHORT (WINAPI* query)(int))
{
    hestra::Modifiers m;
    m.ctrl = (query(VK_CONTROL) & 0x8000) != 0;
    m.shift = (query(VK_SHIFT) & 0x8000) != 0;
    m.alt = (query(VK_MENU) & 0x8000) != 0;
    return m;
}

// Posts the hot-key message when `virtualKey` with the modifiers down is the hot key.
bool ReportHotKey(unsigned virtualKey, const hestra::Modifiers& down)
{
    KeyboardRecord r(HESTRA_HOOK_MAP);
    if (!r)
        return false;
    hestra::HotKey key;
    key.alt = r->alt != 0;
    key.shift = r->shift != 0;
    key.ctrl = r->ctrl != 0;
    key.keyIndex = r->keyIndex;
    if (!hestra::HotKeyMatches(key, down, virtualKey))
        return false;
    PostMessageA(HestraHandle<HWND>(r->target), WM_CAPTURE_HOTKEY, 0, 0);
    return true;
}

// ---- drawing on the screen -------------------------------------------------------------

struct DeleteDisplayDC {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
using DisplayDC = win::Owner<HDC, DeleteDisplayDC>;

// Inverts a 3-pixel frame along the inner edge of the whole window; twice leaves it as it was.
void ToggleFrame(HWND wnd)
{
    if (!wnd || !IsWindow(wnd))
        return;
    RECT r;
    if (!GetWindowRect(wnd, &r))
        return;
    OffsetRect(&r, -r.left, -r.top);
    if (IsRectEmpty(&r))
        return;
    HDC dc = GetWindowDC(wnd);
    if (!dc)
        return;
    const int t = 3;
    PatBlt(dc, 0, 0, r.right, t, DSTINVERT);
    PatBlt(dc, 0, r.bottom - t, r.right, t, DSTINVERT);
    PatBlt(dc, 0, t, t, r.bottom - 2 * t, DSTINVERT);
    PatBlt(dc, r.right - t, t, t, r.bottom - 2 * t, DSTINVERT);
    ReleaseDC(wnd, dc);
}

// The band's size label combined with the screen by exclusive or: drawn twice, it is gone.
void XorLabel(HDC screen, const hestra::Band& drawn)
{
    const hestra::Band b = hestra::LabelBand(drawn);
    const std::string text = hestra::LabelText(b);
    SIZE size{};
    if (!GetTextExtentPoint32A(screen, text.c_str(), int(text.size()), &size) || size.cx <= 0 || size.cy <= 0)
        return;
    win::MemoryDC mem(screen);
    win::GdiObject<HBITMAP> bits(CreateBitmap(size.cx, size.cy, 1, 1, nullptr));
    if (!mem || !bits)
        return;
    win::SelectScope keep(mem, bits);
    win::SelectScope font(mem, GetCurrentObject(screen, OBJ_FONT));
    // Text bits 1 on 0: only the letters invert the screen (0 takes the screen's black text
    // colour, 1 its white background colour).
    PatBlt(mem, 0, 0, size.cx, size.cy, BLACKNESS);
    SetTextColor(mem, RGB(255, 255, 255));
    SetBkMode(mem, TRANSPARENT);
    RECT box{0, 0, size.cx, size.cy};
    DrawTextA(mem, text.c_str(), int(text.size()), &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    int x = 0, y = 0;
    hestra::LabelOrigin(b, size.cx, size.cy, &x, &y);
    SetTextColor(screen, RGB(0, 0, 0));
    SetBkColor(screen, RGB(255, 255, 255));
    BitBlt(screen, x, y, size.cx, size.cy, mem, 0, 0, SRCINVERT);
}

// Label and rectangle with R2_NOT, the null brush and a one-pixel black pen.
void XorBand(HDC screen, const hestra::Band& b)
{
    XorLabel(screen, b);
    win::GdiObject<HPEN> pen(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
    win::SelectScope usePen(screen, pen);
    win::SelectScope useBrush(screen, GetStockObject(NULL_BRUSH));
    int oldRop = SetROP2(screen, R2_NOT);
    Rectangle(screen, b.left, b.top, b.right, b.bottom);
    SetROP2(screen, oldRop);
}

hestra::Band StoredBand(const MyMouseHookParams& r) { return {r.bandLeft, r.bandTop, r.bandRight, r.bandBottom}; }

// ---- mouse -----------------------------------------------------------------------------

void PutArrowBack(MyMouseHookParams& r)
{
    if (!r.savedArrow)
        return;
    SetSystemCursor(HestraHandle<HCURSOR>(r.savedArrow), 32512 /* OCR_NORMAL */);
    // The system owns (and destroys) the copy now: it must never be handed over again.
    r.savedArrow = 0;
    g_arrowChangedHere = false;
}

void FinishPick(MyMouseHookParams& r, HWND under)
{
    PutArrowBack(r);
    WPARAM wp = 0;
    LPARAM lp = 0;
    if (r.mode != 0) {
        ReleaseCapture();
        if (r.bandDrawn) {
            DisplayDC screen(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
            if (screen)
                XorBand(screen.get(), StoredBand(r));
            r.bandDrawn = 0;
        }
        wp = WPARAM(hestra::PackPair(r.bandLeft, r.bandTop));
        lp = LPARAM(hestra::PackPair(r.bandRight, r.bandBottom));
    } else {
        if (r.lastFramed) {
            HWND framed = HestraHandle<HWND>(r.lastFramed);
            ToggleFrame(framed);
            if (IsWindow(framed))
                UpdateWindow(framed);
            r.lastFramed = 0;
        }
        wp = WPARAM(under);
    }
    PostMessageA(HestraHandle<HWND>(r.target), WM_CAPTURE_SELECTED, wp, lp);
}

void TrackMove(MyMouseHookParams& r, HWND under, POINT pt)
{
    if (!under)
        return;
    if (r.mode == 0) {
        if (HestraHandleBits(under) == r.lastFramed)
            return;
        ToggleFrame(HestraHandle<HWND>(r.lastFramed));
        ToggleFrame(under);
        r.lastFramed = HestraHandleBits(under);
        UpdateWindow(under);
        return;
    }
    if (!r.buttonDown)
        return;
    const hestra::Band next{r.anchorX, r.anchorY, int(pt.x), int(pt.y)};
    if (r.bandDrawn && StoredBand(r) == next)
        return;
    DisplayDC screen(CreateDCA("DISPLAY", nullptr, nullptr, nullptr));
    if (!screen)
        return;
    if (r.bandDrawn)
        XorBand(screen.get(), StoredBand(r));
    r.bandDrawn = 1;
    XorBand(screen.get(), next);
    r.bandLeft = next.left;
    r.bandTop = next.top;
    r.bandRight = next.right;
    r.bandBottom = next.bottom;
}

enum class After { Swallow, PassOn };

// The steps both mouse hooks share; `lowLevel` marks the NT family's hook.
After OnMouse(bool lowLevel, UINT message, POINT pt)
{
    MouseRecord r(HESTRA_MOUSE_MAP);
    if (!r)
        return After::PassOn;
    if (!lowLevel)
        SetCursor(LoadCursorA(g_module, MAKEINTRESOURCEA(r->mode ? HESTRA_CURSOR_AREA : HESTRA_CURSOR_WINDOW)));
    HWND under = WindowFromPoint(pt);
    switch (hestra::ClassifyMouse(message)) {
    case hestra::MouseEvent::ButtonDown:
        if (r->mode != 0) {
            r->anchorX = pt.x;
            r->anchorY = pt.y;
            r->buttonDown = 1;
            if (under)
                SetCapture(under);
        }
        return After::Swallow;
    case hestra::MouseEvent::ButtonUp:
        FinishPick(*r, under);
        return After::Swallow;
    case hestra::MouseEvent::Move:
        TrackMove(*r, under, pt);
        return lowLevel ? After::PassOn : After::Swallow;
    case hestra::MouseEvent::Other:
        break;
    }
    return lowLevel ? After::PassOn : After::Swallow;
}

}  // namespace

// ---- exports ---------------------------------------------------------------------------

BOOL WINAPI SetMyHookParams(HWND target, BOOL alt, BOOL shift, BOOL ctrl, int keyIndex)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        KeyboardRecord r(HESTRA_HOOK_MAP);
        if (!r)
            return FALSE;
        r->alt = alt;
        r->shift = shift;
        r->ctrl = ctrl;
        r->keyIndex = keyIndex;
        r->target = HestraHandleBits(target);
        return TRUE;
    });
}

BOOL WINAPI SetMyMouseHookParams(HWND target, int mode)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        MouseRecord r(HESTRA_MOUSE_MAP);
        if (!r)
            return FALSE;
        r->target = HestraHandleBits(target);
        r->mode = mode;
        r->bandDrawn = 0;
        r->buttonDown = 0;
        r->lastFramed = 0;
        // A pick that never finished still holds the real arrow: keep that one, since the
        // arrow slot shows the pick cursor now.
        if (!r->savedArrow) {
            HCURSOR arrow = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
            HANDLE copy = CopyImage(arrow, IMAGE_CURSOR, 0, 0, LR_COPYFROMRESOURCE);
            if (!copy)
                copy = CopyIcon(arrow);
            r->savedArrow = HestraHandleBits(copy);
        }
        HCURSOR pick = LoadCursorA(g_module, MAKEINTRESOURCEA(mode ? HESTRA_CURSOR_AREA : HESTRA_CURSOR_WINDOW));
        // The system takes (and destroys) the cursor it is given: hand it a copy.
        if (HCURSOR shown = pick ? CopyIcon(pick) : nullptr) {
            if (SetSystemCursor(shown, 32512 /* OCR_NORMAL */))
                g_arrowChangedHere = true;
            else
                DestroyCursor(shown);
        }
        return TRUE;
    });
}

LRESULT CALLBACK KeyboardProc(int code, WPARAM wParam, LPARAM lParam)
{
    return win::Guard(LRESULT(0), [&]() -> LRESULT {
        if (code >= 0 && hestra::KeystrokeIsDown(uint32_t(lParam)) && ReportHotKey(unsigned(wParam), ModifiersDown(GetKeyState)))
            return 1;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    });
}

LRESULT CALLBACK KeyboardProcLL(int code, WPARAM wParam, LPARAM lParam)
{
    return win::Guard(LRESULT(0), [&]() -> LRESULT {
        if (code >= 0 && lParam && hestra::LowLevelMessageCounts(unsigned(wParam))) {
            const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
            // The low-level hook runs before any thread sees the key: ask the keyboard itself.
            if (ReportHotKey(unsigned(key->vkCode), ModifiersDown(GetAsyncKeyState)))
                return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    });
}

LRESULT CALLBACK MouseProc(int code, WPARAM wParam, LPARAM lParam)
{
    return win::Guard(LRESULT(0), [&]() -> LRESULT {
        if (code >= 0 && lParam) {
            const auto* m = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
            if (OnMouse(false, UINT(wParam), m->pt) == After::Swallow)
                return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    });
}

LRESULT CALLBACK MouseProcLL(int code, WPARAM wParam, LPARAM lParam)
{
    return win::Guard(LRESULT(0), [&]() -> LRESULT {
        if (code >= 0 && lParam) {
            // The event's own point: the cursor position is not yet updated while a
            // low-level hook runs, so asking for it would trail one move behind.
            const auto* m = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
            if (OnMouse(true, UINT(wParam), m->pt) == After::Swallow)
                return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    });
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        if (reason == DLL_PROCESS_ATTACH) {
            g_module = instance;
            DisableThreadLibraryCalls(instance);
            return OpenBacking(HESTRA_HOOK_MAP, HESTRA_HOOK_FILE, g_keyboardBacking) &&
                           OpenBacking(HESTRA_MOUSE_MAP, HESTRA_MOUSE_FILE, g_mouseBacking)
                       ? TRUE
                       : FALSE;
        }
        if (reason == DLL_PROCESS_DETACH) {
            // Only the process that put the pick cursor up, and only while that pick is still
            // open, puts the arrow back.
            if (g_arrowChangedHere) {
                MouseRecord r(HESTRA_MOUSE_MAP);
                if (r)
                    PutArrowBack(*r);
            }
            g_keyboardBacking = Backing();
            g_mouseBacking = Backing();
            // Fails harmlessly while another process still holds the files open.
            DeleteFileA(TempPath(HESTRA_HOOK_FILE).c_str());
            DeleteFileA(TempPath(HESTRA_MOUSE_FILE).c_str());
        }
        return TRUE;
    });
}
