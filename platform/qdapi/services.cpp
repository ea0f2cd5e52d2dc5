// Tool-side services in image windows: the draw context and monitor gamma, interactive
// selecting through a selection handler, status-bar sources and the colour window.
#include "fragments.h"
#include "state.h"

#include "qdwablt.h"

#include <algorithm>
#include <map>

namespace qdapi {

namespace {

// Lets tools follow mouse selections in image windows, and keeps a colour palette window and the
// ids of status-bar sources. A selection handler is a heap record whose address is the tool's
// handle: QNSetSelHandlerWnd puts SelectingProc in front of an image window's procedure,
// QNBeginSelectFrg arms the handler, and a drag then builds fragments that Announce stores and
// passes to the tool through CallEntry. The handler list, the source list and the colour globals
// are shared by the process without locks, so calls must stay on the window thread.
// FreeSelHandlers has to run before an instance goes, because handlers keep a bare pointer to it.
struct SelHandler {
    Instance* inst;
    QNSelChangedProc changed;
    QNSelDoneProc done;
    HWND window = nullptr;
    // The procedure that SelectingProc replaced. It gets the messages the handler does not use and
    // is put back by Unbind.
    WNDPROC previous = nullptr;
    // Owned by the handler: replaced by Announce and QNSetSelHandlerFrg, and freed together with
    // the record.
    QNFRG fragment = nullptr;
    int type = FRG_RECT;
    BOOL inverted = FALSE;
    // Armed by QNBeginSelectFrg and left set after a drag, so the next button press starts another
    // one; `dragging` covers just the time between press and release.
    bool selecting = false;
    bool dragging = false;
    // The drag's starting point in image coordinates, fixed at the button press.
    POINT anchor{};
    int source = 0;
};

std::vector<SelHandler*>& Handlers()
{
    static std::vector<SelHandler*> handlers;
    return handlers;
}

// Compares the handle with the addresses in the list and does not dereference it before a match,
// so a foreign value simply yields null.
SelHandler* FindHandler(QNSELHANDLER h)
{
    for (SelHandler* s : Handlers())
        if (reinterpret_cast<QNSELHANDLER>(s) == h)
            return s;
    return nullptr;
}

// The handler of a call, null (with the error kept) for a handle the interface did not give.
SelHandler* Checked(QNHOST host, QNSELHANDLER handler, const char* what)
{
    SelHandler* h = KnownHandle(host) ? FindHandler(handler) : nullptr;
    if (!h)
        Fail(QN_ERR_NOTREGISTERED, std::string(what) + ": unknown handle");
    return h;
}

// Returns the first match, which is the sole one because QNSetSelHandlerWnd refuses a window that
// already has a handler.
SelHandler* HandlerOfWindow(HWND wnd)
{
    for (SelHandler* s : Handlers())
        if (s->window == wnd)
            return s;
    return nullptr;
}

// Window point to image point: the view's draw context when the site has one, else the
// image shown 1:1 from the client's top-left corner (rows counted from the bottom).
POINT ToImage(HWND wnd, POINT p)
{
    auto getDc = SiteProc<QD_DRAWCONTEXT* (WINAPI*)(SitePrivateData*, HWND)>(5, 5);
    if (QD_DRAWCONTEXT* dc = getDc ? getDc(Global().site, wnd) : nullptr) {
        dc->m_xform.XForm(&p, QDXF_POINT);
        return p;
    }
    auto getDoc = SiteProc<QNHostGetDocumentProc>(6, 1);
    auto getImage = SiteProc<QNHostGetDocImageProc>(6, 4);
    void* doc = getDoc ? getDoc(Global().site, wnd) : nullptr;
    WA* image = doc && getImage ? getImage(Global().site, doc, 0) : nullptr;
    // The row is flipped because image rows count from the bottom: with a height of 100, window
    // row 0 becomes 99 and row 99 becomes 0.
    return POINT{p.x, image ? image->GetH() - 1 - p.y : -p.y};
}

// A fragment over the pixels between two image points, both included.
QNFRG Spanned(SelHandler* h, POINT a, POINT b)
{
    // The corners may come in either order, and the +1 counts both end pixels: (10,20) and (4,25)
    // give x 4, y 20, width 7, height 6. A click without movement still gives a 1 by 1 fragment.
    QNRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x) + 1, std::abs(a.y - b.y) + 1};
    return h->type == FRG_ELLIPSE ? CreateEllipticFrg(&r, h->inverted) : CreateRectFrg(&r, h->inverted);
}

// Takes ownership of `fragment` and frees the one before it. The callback receives the handler's
// own fragment, not a copy, so that pointer ends with the next announcement. `preview` is 1 while
// the mouse moves and 0 at the release.
void Announce(SelHandler* h, QNFRG fragment, int preview)
{
    DeleteFrg(h->fragment);
    h->fragment = fragment;
    Instance* inst = h->inst;
    // Going through CallEntry counts the callback as an entry call of the tool, so changed
    // selection records are repainted and a kept message is handled after it.
    if (h->changed)
        CallEntry(inst, [&] { return h->changed(inst->host(), reinterpret_cast<QNINST>(inst), fragment, preview); });
}

LRESULT CALLBACK SelectingProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    SelHandler* h = HandlerOfWindow(wnd);
    if (!h)
        return DefWindowProcA(wnd, message, wParam, lParam);
    WNDPROC previous = h->previous;
    // Handled messages (and a failure inside) end here with 0; the others go on.
    const bool handled = win::Guard(true, [&] {
        // The casts to short keep the sign: with the mouse captured, a pointer left of the window
        // gives a low word such as 65531, which must be read as -5.
        POINT p{short(LOWORD(lParam)), short(HIWORD(lParam))};
        switch (message) {
        case WM_LBUTTONDOWN:
            if (h->selecting) {
                h->dragging = true;
                h->anchor = ToImage(wnd, p);
                // With the capture set, moves and the release reach this window even when the
                // pointer has left it.
                SetCapture(wnd);
                return true;
            }
            break;
        case WM_MOUSEMOVE:
            if (h->dragging) {
                Announce(h, Spanned(h, h->anchor, ToImage(wnd, p)), 1);
                return true;
            }
            break;
        case WM_LBUTTONUP:
            if (h->dragging) {
                // Cleared before the callbacks run, so a mouse move arriving while the tool is
                // being told of the result does not extend the finished drag.
                h->dragging = false;
                ReleaseCapture();
                Announce(h, Spanned(h, h->anchor, ToImage(wnd, p)), 0);
                Instance* inst = h->inst;
                if (h->done)
                    CallEntry(inst, [&] { return h->done(inst->host(), reinterpret_cast<QNINST>(inst)); });
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    });
    if (handled)
        return 0;
    return CallWindowProcA(previous, wnd, message, wParam, lParam);
}

// Gives the window its earlier procedure back. The window may have been destroyed since it was
// bound, hence the IsWindow test; the fields are cleared either way, so a second call does
// nothing.
void Unbind(SelHandler* h)
{
    if (h->window && h->previous && IsWindow(h->window))
        SetWindowLongPtrA(h->window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(h->previous));
    h->window = nullptr;
    h->previous = nullptr;
}

// The last id given out. It is raised before use, so the first id is 1 and 0 stays free to mean no
// source; clearing the list does not reset it, so old ids do not come back.
int g_nextSource;
std::vector<int>& Sources()
{
    static std::vector<int> sources;
    return sources;
}

// ---- the colour window
const char kColourClass[] = "QdSelColorWindow";
const int kSwatch = 16;
const COLORREF kColours[16] = {
    RGB(0, 0, 0), RGB(128, 0, 0), RGB(0, 128, 0), RGB(128, 128, 0), RGB(0, 0, 128), RGB(128, 0, 128),
    RGB(0, 128, 128), RGB(192, 192, 192), RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),
    RGB(255, 255, 0), RGB(0, 0, 255), RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
// The single colour window, null while none is open; its own WM_DESTROY clears it.
HWND g_colourWindow;
// The window told of a chosen colour through QN_COLOR_CHOSEN; null when nobody is to be told.
HWND g_colourTarget;
COLORREF g_colour;

LRESULT CALLBACK ColourProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        for (int i = 0; i < 16; ++i) {
            // Two rows of eight swatches: entry 10 is column 2, row 1, so it covers x 32 to 48 and
            // y 16 to 32.
            RECT r{(i % 8) * kSwatch, (i / 8) * kSwatch, (i % 8 + 1) * kSwatch, (i / 8 + 1) * kSwatch};
            HBRUSH b = CreateSolidBrush(kColours[i]);
            FillRect(dc, &r, b);
            DeleteObject(b);
            if (kColours[i] == g_colour)
                DrawFocusRect(dc, &r);
        }
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_LBUTTONUP: {
        // The reverse of the layout in WM_PAINT: a click at (35,20) gives 1 * 8 + 2 = 10, the
        // entry RGB(0, 255, 0).
        int i = short(HIWORD(lParam)) / kSwatch * 8 + short(LOWORD(lParam)) / kSwatch;
        if (i >= 0 && i < 16) {
            g_colour = kColours[i];
            InvalidateRect(wnd, nullptr, FALSE);
            if (g_colourTarget)
                SendMessageA(g_colourTarget, QN_COLOR_CHOSEN, 0, LPARAM(g_colour));
        }
        return 0;
    }
    // Redirects later choices to the window in wParam and leaves the current colour alone.
    case QN_COLOR_SERVE:
        g_colourTarget = reinterpret_cast<HWND>(wParam);
        return 1;
    // A colour set from outside moves the focus mark but is not sent on to the target, so the two
    // windows cannot answer each other endlessly.
    case QN_COLOR_CHOSEN:
        g_colour = COLORREF(lParam);
        InvalidateRect(wnd, nullptr, FALSE);
        return 1;
    case WM_DESTROY:
        // This also runs when the owning frame takes the window down with it, so the next open
        // call sees null and makes a new window.
        if (wnd == g_colourWindow) {
            g_colourWindow = nullptr;
            g_colourTarget = nullptr;
        }
        return 0;
    default:
        return DefWindowProcA(wnd, message, wParam, lParam);
    }
}

HWND MakeColourWindow(HWND frame)
{
    static bool registered;
    // The class is registered once for the process. A failed registration leaves the flag false,
    // so the next call tries again.
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = ColourProc;
        wc.hInstance = GetModuleHandleA("Qdapi.dll");
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.lpszClassName = kColourClass;
        registered = RegisterClassA(&wc) != 0;
    }
    // A client area of 128 by 32 pixels, enlarged by the frame and caption so that the swatches
    // fit exactly.
    RECT r{0, 0, 8 * kSwatch, 2 * kSwatch};
    AdjustWindowRectEx(&r, WS_POPUP | WS_CAPTION, FALSE, WS_EX_TOOLWINDOW);
    return CreateWindowExA(WS_EX_TOOLWINDOW, kColourClass, "Colors", WS_POPUP | WS_CAPTION | WS_VISIBLE,
                           CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left, r.bottom - r.top, frame, nullptr,
                           GetModuleHandleA("Qdapi.dll"), nullptr);
}

}  // namespace

// Detaches each handler from its window before freeing it, because SelectingProc would otherwise
// stay in a window without a record to find. A null `inst` matches every handler.
void FreeSelHandlers(Instance* inst)
{
    auto& all = Handlers();
    for (auto it = all.begin(); it != all.end();) {
        if (inst && (*it)->inst != inst) {
            ++it;
            continue;
        }
        Unbind(*it);
        DeleteFrg((*it)->fragment);
        delete *it;
        it = all.erase(it);
    }
    if (!inst) {
        // A site that goes forgets the status-bar sources its tools left registered.
        Sources().clear();
        if (g_colourWindow)
            DestroyWindow(g_colourWindow);
    }
}

}  // namespace qdapi

using namespace qdapi;

extern "C" {

// Asks the site for the context after checking that the window is an image view. An unknown host,
// a missing site entry or another kind of window gives null without keeping an error.
QD_DRAWCONTEXT* WINAPI QNGetImageDrawContext(QNHOST host, HWND window)
{
    return QdapiGuard(static_cast<QD_DRAWCONTEXT*>(nullptr), [&]() -> QD_DRAWCONTEXT* {
        auto isView = SiteProc<QNHostIsViewWindowProc>(1, 7);
        auto getDc = SiteProc<QD_DRAWCONTEXT* (WINAPI*)(SitePrivateData*, HWND)>(5, 5);
        if (!KnownHandle(host) || !isView || !getDc || !isView(Global().site, window))
            return nullptr;
        return getDc(Global().site, window);
    });
}

int WINAPI QNGetMonitorGamma(QNHOST host, int* red, int* green, int* blue)
{
    if (!KnownHandle(host))
        return QN_ERR_NOTREGISTERED;
    // Reports 100 for the three channels; a caller may pass null for a channel it does not want.
    for (int* g : {red, green, blue})
        if (g)
            *g = 100;
    return QN_OK;
}

QNSELHANDLER WINAPI QNCreateSelHandler(QNHOST host, QNSelChangedProc changed, QNSelDoneProc done, QNINST instance)
{
    return QdapiGuard(QNSELHANDLER(nullptr), [&]() -> QNSELHANDLER {
        Instance* inst = FindInstance(instance);
        // The instance must be known, because the callbacks run through it. Either callback may be
        // null and is then skipped.
        if (!KnownHandle(host) || !inst) {
            Fail(QN_ERR_NOTREGISTERED, "QNCreateSelHandler: unknown handle");
            return nullptr;
        }
        SelHandler* h = new SelHandler{inst, changed, done};
        Handlers().push_back(h);
        return reinterpret_cast<QNSELHANDLER>(h);
    });
}

int WINAPI QNDeleteSelHandler(QNHOST host, QNSELHANDLER handler)
{
    return QdapiGuard([&] {
        SelHandler* h = Checked(host, handler, "QNDeleteSelHandler");
        if (!h)
            return int(QN_ERR_NOTREGISTERED);
        Unbind(h);
        DeleteFrg(h->fragment);
        // Checked has just found the handler in this list, so the search cannot end at end().
        Handlers().erase(std::find(Handlers().begin(), Handlers().end(), h));
        delete h;
        return int(QN_OK);
    });
}

int WINAPI QNSetSelHandlerWnd(QNHOST host, QNSELHANDLER handler, HWND window)
{
    return QdapiGuard([&] {
        SelHandler* h = Checked(host, handler, "QNSetSelHandlerWnd");
        if (!h)
            return int(QN_ERR_NOTREGISTERED);
        // Binding the same window again changes nothing and keeps its saved procedure.
        if (h->window == window)
            return int(QN_OK);
        // The old window is let go before the new one is checked: a null window therefore just
        // detaches, and a refused window leaves the handler without one.
        Unbind(h);
        auto isView = SiteProc<QNHostIsViewWindowProc>(1, 7);
        if (!window)
            return int(QN_OK);
        if (!isView || !isView(Global().site, window) || HandlerOfWindow(window))
            return Fail(QN_ERR_PARAMVALUE, "QNSetSelHandlerWnd: not a free image window");
        // Recorded before the procedure is swapped, because SelectingProc finds its handler by
        // this field.
        h->window = window;
        h->previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SelectingProc)));
        return int(QN_OK);
    });
}

int WINAPI QNSetSelHandlerFrg(QNHOST host, QNSELHANDLER handler, QNFRG fragment, int)
{
    return QdapiGuard([&] {
        SelHandler* h = Checked(host, handler, "QNSetSelHandlerFrg");
        if (!h)
            return int(QN_ERR_NOTREGISTERED);
        // Copied before the old fragment is freed, since a tool may pass back the very fragment
        // its callback received. A null fragment clears the handler's; a failed copy leaves the
        // old one in place.
        QNFRG copy = CopyFrg(fragment);
        if (fragment && !copy)
            return Fail(QN_ERR_MEMORY, "QNSetSelHandlerFrg: no copy");
        DeleteFrg(h->fragment);
        h->fragment = copy;
        return int(QN_OK);
    });
}

int WINAPI QNBeginSelectFrg(QNHOST host, QNSELHANDLER handler, int, int)
{
    SelHandler* h = Checked(host, handler, "QNBeginSelectFrg");
    if (!h)
        return QN_ERR_NOTREGISTERED;
    // This only arms the handler; the drag itself starts with the next left button press in the
    // bound window.
    h->selecting = true;
    return QN_OK;
}

int WINAPI QNSetDefFrgType(QNHOST host, QNSELHANDLER handler, int type)
{
    SelHandler* h = Checked(host, handler, "QNSetDefFrgType");
    if (!h)
        return QN_ERR_NOTREGISTERED;
    // Spanned draws just these two shapes, so another type is refused and the earlier one stays in
    // force.
    if (type != FRG_RECT && type != FRG_ELLIPSE)
        return Fail(QN_ERR_PARAMVALUE, "QNSetDefFrgType: type " + std::to_string(type));
    h->type = type;
    return QN_OK;
}

int WINAPI QNSetDefFrgInversion(QNHOST host, QNSELHANDLER handler, int inverted)
{
    SelHandler* h = Checked(host, handler, "QNSetDefFrgInversion");
    if (!h)
        return QN_ERR_NOTREGISTERED;
    h->inverted = inverted ? TRUE : FALSE;
    return QN_OK;
}

int WINAPI QNRegisterSBSource(QNHOST host, int, int, int)
{
    if (!KnownHandle(host))
        return 0;
    Sources().push_back(++g_nextSource);
    return g_nextSource;
}

// Takes the id out of the list and also out of the handlers that used it, so none keeps an id that
// is no longer registered.
int WINAPI QNUnregisterSBSource(QNHOST host, int source)
{
    auto& all = Sources();
    auto it = std::find(all.begin(), all.end(), source);
    if (!KnownHandle(host) || it == all.end())
        return Fail(QN_ERR_NOTREGISTERED, "QNUnregisterSBSource: unknown source");
    all.erase(it);
    for (SelHandler* h : Handlers())
        if (h->source == source)
            h->source = 0;
    return QN_OK;
}

int WINAPI QNSetStatusBarSources(QNHOST host, QNSELHANDLER handler, int, int source)
{
    SelHandler* h = FindHandler(handler);
    auto& all = Sources();
    // A source of 0 passes without a lookup and takes the handler's source away.
    if (!KnownHandle(host) || !h || (source && std::find(all.begin(), all.end(), source) == all.end()))
        return Fail(QN_ERR_NOTREGISTERED, "QNSetStatusBarSources: unknown handle");
    h->source = source;
    return QN_OK;
}

HWND WINAPI QNOpenSelColorWindow(QNHOST host, HWND frame, HWND pane, COLORREF colour)
{
    return QdapiGuard(HWND(nullptr), [&]() -> HWND {
        if (!KnownHandle(host))
            return nullptr;
        // An open window is reused, and `frame` then has no effect; the target and colour are
        // still replaced below.
        if (!g_colourWindow)
            g_colourWindow = MakeColourWindow(frame);
        if (g_colourWindow) {
            g_colourTarget = pane;
            g_colour = colour;
            InvalidateRect(g_colourWindow, nullptr, FALSE);
        }
        return g_colourWindow;
    });
}

int WINAPI QNShowSelColorWindow(QNHOST host, HWND pane, COLORREF colour)
{
    if (!KnownHandle(host))
        return QN_ERR_NOTREGISTERED;
    // A closed window is made with the pane's parent as its owner. QNOpenSelColorWindow fills in
    // the global, so the lines below work on the new window as well.
    if (!g_colourWindow && !QNOpenSelColorWindow(host, GetParent(pane), pane, colour))
        return Fail(QN_ERR_CREATE, "the colour window cannot be made");
    g_colourTarget = pane;
    g_colour = colour;
    // Shown without being activated, so the keyboard focus stays where the user was working.
    ShowWindow(g_colourWindow, SW_SHOWNA);
    InvalidateRect(g_colourWindow, nullptr, FALSE);
    return QN_OK;
}

BOOL WINAPI QNIsSelColorWindowOpened(QNHOST host)
{
    return KnownHandle(host) && g_colourWindow != nullptr;
}

int WINAPI QNCloseSelColorWindow(QNHOST host, HWND window)
{
    if (!KnownHandle(host))
        return QN_ERR_NOTREGISTERED;
    // A null window closes whatever is open; a handle that is not the colour window is ignored,
    // and the result is still QN_OK.
    if (g_colourWindow && (!window || window == g_colourWindow))
        DestroyWindow(g_colourWindow);
    return QN_OK;
}

}  // extern "C"
