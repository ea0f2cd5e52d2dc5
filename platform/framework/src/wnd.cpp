// CWnd: the handle maps, the creation hook, the window procedure with its exception
// boundary, message-map dispatch, command routing from windows and reflection.
#include "framework.h"
#include "handlemap.h"

#include <vector>

namespace {

// The suite runs its windows on one thread per process; each module (program or filter
// module) has its own map because each links its own copy of the framework.
FwHandleMap<HWND, CWnd, &CWnd::m_hWnd>& Windows()
{
    // Created at the first call, so it is ready even for code that runs during static
    // initialisation.
    static FwHandleMap<HWND, CWnd, &CWnd::m_hWnd> map;
    return map;
}

// The state of window creation in progress. The hook stays set while depth is above zero; pending
// is the object still waiting for its handle, and className tells which new window is meant for
// it.
struct CreateHook {
    HHOOK hook = nullptr;
    int depth = 0;
    CWnd* pending = nullptr;
    LPCSTR className = nullptr;
};
CreateHook g_create;

MSG g_lastMsg{};   // the message being handled (for Default and reflection)

// Without a class name any window matches. A name given as an atom is compared by atom, a text
// without regard to case, as Windows treats class names.
bool ClassMatches(HWND wnd, LPCSTR className)
{
    if (!className)
        return true;
    if (IS_INTRESOURCE(className))
        return GetClassWord(wnd, GCW_ATOM) == LOWORD(reinterpret_cast<ULONG_PTR>(className));
    char cls[256] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    return lstrcmpiA(cls, className) == 0;
}

// Joins the pending object to its window as soon as the system announces the window, before its
// first messages, so that the object receives WM_NCCREATE and WM_CREATE too.
LRESULT CALLBACK CbtHook(int code, WPARAM wp, LPARAM lp)
{
    if (code == HCBT_CREATEWND && g_create.pending) {
        HWND wnd = reinterpret_cast<HWND>(wp);
        if (ClassMatches(wnd, g_create.className)) {
            CWnd* obj = g_create.pending;
            // Cleared before the attachment, so one object takes one window and a creation nested
            // in a handler can register its own.
            g_create.pending = nullptr;
            // A hook called by the system lets no exception out: an object that could not
            // be attached leaves the creation reported as failed.
            try {
                obj->SubclassWindow(wnd);
            } catch (...) {
            }
        }
    }
    return CallNextHookEx(g_create.hook, code, wp, lp);
}

}  // namespace

struct FwWndAccess {
    // Called after WM_NCDESTROY: the window is gone, the object is free again.
    static void AfterNcDestroy(CWnd* wnd, HWND hwnd)
    {
        WNDPROC current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
        // The old procedure is put back only while AfxWndProc is still the current one. If someone
        // subclassed the window later, that procedure stays in place.
        if (current == AfxWndProc && wnd->m_pfnSuper)
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_pfnSuper));
        // From here on the handle finds no object. The members are cleared too, so the CWnd can be
        // used for another Create.
        Windows().Detach(hwnd, wnd);
        wnd->m_hWnd = nullptr;
        wnd->m_pfnSuper = nullptr;
        CWinApp* app = AfxGetApp();
        if (app && app->m_pMainWnd == wnd) {
            app->m_pMainWnd = nullptr;
            // A program ends with its main window; a module's windows never end the host.
            if (GetModuleHandleA(nullptr) == app->m_hInstance)
                PostQuitMessage(0);
        }
        if (app && app->m_pActiveWnd == wnd)
            app->m_pActiveWnd = nullptr;
        // Comes last, since PostNcDestroy may delete the object. It is skipped during CreateEx and
        // in the destructor, where the object still belongs to the caller or is already being
        // destroyed.
        if (!wnd->m_bInCreate)
            wnd->PostNcDestroy();
    }
};

// Puts what into the internal error text as %1: "bad allocation" follows "An internal error
// occurred: " in the message box.
void AfxReportBoundaryException(const char* what)
{
    CString text;
    AfxFormatStrings(text, AfxFrameworkText(FwText::internalError), &what, 1);
    AfxMessageBox(text, MB_ICONSTOP);
}

LRESULT AfxCallWndProc(CWnd* wnd, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // Handling one message often sends others, such as WM_SIZE from a handler that moves a window.
    // Saving the outer message lets Default and reflection work with it again once the inner one
    // has returned.
    MSG saved = g_lastMsg;
    g_lastMsg.hwnd = hwnd;
    g_lastMsg.message = msg;
    g_lastMsg.wParam = wp;
    g_lastMsg.lParam = lp;
    LRESULT result = 0;
    // Exceptions stop here: the system's window manager cannot unwind them.
    try {
        result = wnd->WindowProc(msg, wp, lp);
    } catch (CException* e) {
        // A result of -1 for WM_CREATE makes the system destroy the window and CreateWindowEx
        // return null. For the other messages 0 is returned.
        result = msg == WM_CREATE ? -1 : 0;
        e->ReportError(MB_ICONSTOP);
        e->Delete();
    } catch (const std::exception& e) {
        result = msg == WM_CREATE ? -1 : 0;
        AfxReportBoundaryException(e.what());
    } catch (...) {
        result = msg == WM_CREATE ? -1 : 0;
        AfxReportBoundaryException("?");
    }
    // Runs after WindowProc, so handlers of WM_NCDESTROY still have their handle. The map is asked
    // first because the handler may have detached or deleted the object; wnd is not touched unless
    // it is still listed.
    if (msg == WM_NCDESTROY && CWnd::FromHandlePermanent(hwnd) == wnd)
        FwWndAccess::AfterNcDestroy(wnd, hwnd);
    g_lastMsg = saved;
    return result;
}

// The procedure set on every subclassed window. A handle without a permanent object, for instance
// after Detach, gets the system's default handling.
LRESULT CALLBACK AfxWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (!wnd)
        return DefWindowProcA(hwnd, msg, wp, lp);
    return AfxCallWndProc(wnd, hwnd, msg, wp, lp);
}

// Announces wnd as the owner of the next window of class className. Each call needs its
// AfxUnhookWindowCreate, and className must stay readable until then, as only the pointer is kept.
void AfxHookWindowCreate(CWnd* wnd, LPCSTR className)
{
    // Nested creations share one hook on this thread; only the outermost one sets it.
    if (g_create.depth++ == 0)
        g_create.hook = SetWindowsHookExA(WH_CBT, CbtHook, nullptr, GetCurrentThreadId());
    g_create.pending = wnd;
    g_create.className = className;
}

BOOL AfxUnhookWindowCreate(CWnd* wnd)
{
    // Still pending means no matching window appeared. Without this, a later window could be
    // attached to an object that no longer expects it.
    if (g_create.pending == wnd)
        g_create.pending = nullptr;
    // The hook is removed by the outermost creation only, since the inner ones return while the
    // outer one may still need it.
    if (--g_create.depth == 0 && g_create.hook) {
        UnhookWindowsHookEx(g_create.hook);
        g_create.hook = nullptr;
    }
    // Tells whether the object has a window now; it is FALSE if none was attached or the window is
    // already gone.
    return wnd->m_hWnd != nullptr;
}

LPCSTR AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    // One name per combination; the names live as long as the module.
    static std::vector<std::string> names;
    HINSTANCE inst = AfxGetInstanceHandle();
    char name[128];
    // The name is built from the module, style, cursor, brush and icon, so equal requests meet in
    // one class and different ones get different classes.
    wsprintfA(name, "QdFw:%p:%x:%p:%p:%p", static_cast<void*>(inst), classStyle,
              static_cast<void*>(cursor), static_cast<void*>(background), static_cast<void*>(icon));
    for (const std::string& n : names)
        if (n == name)
            return n.c_str();
    WNDCLASSA wc{};
    // The class may already be known to the system although this list lacks it; registering it a
    // second time would fail.
    if (!GetClassInfoA(inst, name, &wc)) {
        wc.style = classStyle;
        // The class itself uses the default procedure. Messages reach a CWnd only because
        // SubclassWindow replaces it in each window.
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = inst;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = name;
        // Failure is thrown, not returned, so callers can use the name without testing it.
        if (!RegisterClassA(&wc))
            AfxThrowNotSupportedException();
    }
    names.emplace_back(name);
    return names.back().c_str();
}

// ---- CWnd ------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_COMPAREITEM()
    ON_WM_DELETEITEM()
    ON_WM_CTLCOLOR()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CWnd::~CWnd()
{
    // Only the permanent object of a window destroys it. A CWnd that merely carries a handle skips
    // this and drops the handle below.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        m_bInCreate = true;   // no PostNcDestroy from a destructor
        ::DestroyWindow(m_hWnd);
    }
    // AfterNcDestroy has normally cleared m_hWnd by now; this covers a handle that is still set,
    // so the map keeps no pointer to a dead object.
    if (m_hWnd)
        Detach();
}

// Gives only objects that were attached. FromHandle differs in that it can supply a temporary
// object, which DeleteTempMap removes, so its result should not be stored.
CWnd* CWnd::FromHandlePermanent(HWND wnd) { return Windows().Permanent(wnd); }
CWnd* CWnd::FromHandle(HWND wnd) { return Windows().FromHandle(wnd); }
void CWnd::DeleteTempMap() { Windows().DeleteTemporaries(); }

BOOL CWnd::Attach(HWND wnd)
{
    // An object holds one window at a time, and a second handle is refused. Attach leaves the
    // window procedure alone, so messages do not yet reach the object.
    if (!wnd || m_hWnd)
        return FALSE;
    m_hWnd = wnd;
    Windows().Attach(wnd, this);
    return TRUE;
}

// Separates object and window without destroying the window or restoring its procedure; for that,
// use UnsubclassWindow.
HWND CWnd::Detach()
{
    HWND wnd = m_hWnd;
    if (wnd)
        Windows().Detach(wnd, this);
    m_hWnd = nullptr;
    return wnd;
}

BOOL CWnd::SubclassWindow(HWND wnd)
{
    // Attached before the procedure changes, because AfxWndProc finds the object through the map
    // from the first message on.
    if (!Attach(wnd))
        return FALSE;
    WNDPROC old = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AfxWndProc)));
    // If the window already ran AfxWndProc, storing it as the previous procedure would make
    // DefWindowProc call back into itself without end. m_pfnSuper is then left as it was.
    if (old != AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    HWND ctl = ::GetDlgItem(FwHwnd(parent), int(id));
    // A dialog without such a control gives FALSE and leaves the object unattached.
    return ctl ? SubclassWindow(ctl) : FALSE;
}

HWND CWnd::UnsubclassWindow()
{
    // The old procedure goes back first, while m_hWnd is still set; Detach clears it.
    if (m_pfnSuper)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

// Supplies a general window class when the caller names none. It runs before the window exists, so
// what it leaves in cs is what CreateEx uses.
BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                                           HBRUSH(COLOR_WINDOW + 1));
    return TRUE;
}

BOOL CWnd::Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, CCreateContext* context)
{
    // Turns the corners into position and size: (10, 20, 110, 70) becomes x 10, y 20, width 100
    // and height 50. WS_CHILD is added, so id means the child's number and not a menu.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, FwHwnd(parent),
                    reinterpret_cast<HMENU>(UINT_PTR(id)), context);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    // Converts the rectangle as Create does but leaves the style alone, so the window may also be
    // a top-level one.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, FwHwnd(parent), reinterpret_cast<HMENU>(UINT_PTR(id)), param);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                    int cx, int cy, HWND parent, HMENU idOrMenu, LPVOID param)
{
    // An object that already has a window is refused; otherwise its old handle would be lost.
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTA cs{};
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = LONG(style);
    cs.x = x;
    cs.y = y;
    cs.cx = cx;
    cs.cy = cy;
    cs.hwndParent = parent;
    // Windows uses this one field for two things: the menu of a top-level window or the number of
    // a child.
    cs.hMenu = idOrMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = param;
    // Runs before the hook is set, so an exception from AfxRegisterWndClass leaves the hook count
    // balanced.
    if (!PreCreateWindow(cs))
        return FALSE;   // the caller still owns the object
    // While this is set, AfterNcDestroy does not call PostNcDestroy. A window refused in WM_CREATE
    // therefore cannot delete an object that the caller still holds.
    m_bInCreate = true;
    // Takes the class from cs, since PreCreateWindow may have replaced the one passed in.
    AfxHookWindowCreate(this, cs.lpszClass);
    HWND wnd = CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, DWORD(cs.style), cs.x, cs.y,
                               cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    AfxUnhookWindowCreate(this);
    m_bInCreate = false;
    if (!wnd) {
        if (m_hWnd)   // attached, then refused in WM_CREATE
            Detach();
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // PostNcDestroy may have deleted the object when this call returns, so no member may be used
    // after it.
    return ::DestroyWindow(m_hWnd);
}

// Does nothing by default: the object outlives its window and its owner deletes it. A class whose
// objects delete themselves does so here.
void CWnd::PostNcDestroy() {}

// The message map comes first; what it does not handle goes to the window's previous procedure.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The previous procedure must go through CallWindowProc, because SetWindowLongPtr may return a
    // special handle instead of a plain function address.
    if (m_pfnSuper)
        return CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Passes on the message as it arrived. A handler that changed its arguments has no effect on this
// call.
LRESULT CWnd::Default()
{
    return DefWindowProc(g_lastMsg.message, g_lastMsg.wParam, g_lastMsg.lParam);
}

// Points to shared storage that changes with each message handled; copy it to keep it.
const MSG* CWnd::GetCurrentMessage() { return &g_lastMsg; }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    // Up through the parents of a child window; owned pop-ups stop the walk, so a frame's
    // keys do not act while one of its dialogs has the input.
    for (HWND h = msg->hwnd; h; h = (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) ? ::GetParent(h) : nullptr) {
        // Windows without an object of ours are skipped, but the climb goes on through them.
        CWnd* wnd = FromHandlePermanent(h);
        if (wnd && wnd->PreTranslateMessage(msg))
            return TRUE;
        // Tested after the window has had its turn, so stop itself may still translate the
        // message.
        if (h == stop)
            break;
    }
    return FALSE;
}

// A CCmdUI that only records whether the command is enabled.
namespace {
class TestCmdUI : public CCmdUI {
public:
    // Only this call is recorded. With no update handler, enabled stays TRUE and the command runs.
    void Enable(BOOL on) override { enabled = on; m_bEnableChanged = TRUE; }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const char*) override {}
    BOOL enabled = TRUE;
};
}  // namespace

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    HWND ctl = reinterpret_cast<HWND>(lParam);
    int code = HIWORD(wParam);
    // A null control handle marks a menu or accelerator; controls send their own handle in lParam.
    if (!ctl) {
        // From a menu or an accelerator: a command that its update handler disables does
        // not run.
        TestCmdUI state;
        state.m_nID = id;
        OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        // Returns TRUE so the disabled command counts as handled and does not go on to the default
        // procedure.
        if (!state.enabled)
            return TRUE;
        // The high word is 0 for a menu and 1 for an accelerator; both become CN_COMMAND, so one
        // handler serves them.
        code = CN_COMMAND;
    } else if (ReflectLastMsg(ctl)) {
        return TRUE;   // the control handled its own notification
    }
    return OnCmdMsg(id, code, nullptr, nullptr);
}

// The control gets its notification first. If it declines, the message goes through command
// routing with the header and result packed into one structure, because OnCmdMsg has a single
// pointer for extra data.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* result)
{
    NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr->hwndFrom && ReflectLastMsg(hdr->hwndFrom, result))
        return TRUE;
    FwNotifyInfo info{hdr, result};
    return OnCmdMsg(UINT(hdr->idFrom), FW_NOTIFY_CODE(hdr->code), &info, nullptr);
}

// Offers the message being handled to the child that caused it. It reads g_lastMsg, so it is
// meaningful only inside a handler of the parent. FALSE means the parent should go on itself.
BOOL CWnd::ReflectLastMsg(HWND child, LRESULT* result)
{
    CWnd* wnd = FromHandlePermanent(child);
    if (!wnd)
        return FALSE;
    return wnd->OnChildNotify(g_lastMsg.message, g_lastMsg.wParam, g_lastMsg.lParam, result);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    return ReflectChildNotify(message, wParam, lParam, result);
}

// Looks in the child's own map for the message moved up by WM_REFLECT_BASE, which keeps reflected
// entries apart from ordinary ones. TRUE tells the parent that nothing more is to be done.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const FwMsgMap* map = GetMessageMap();
    switch (message) {
    case WM_COMMAND: {
        const FwMsgMapEntry* e = AfxFindMessageEntry(map, WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0);
        if (!e)
            return FALSE;
        // A handler that returns BOOL can answer FALSE and so leave the notification to the
        // parent; a void handler always counts as having dealt with it.
        if (e->nSig == FwSig_b_v)
            return (this->*reinterpret_cast<BOOL (CCmdTarget::*)()>(e->pfn))();
        (this->*e->pfn)();
        return TRUE;
    }
    case WM_NOTIFY: {
        NMHDR* hdr = reinterpret_cast<NMHDR*>(lParam);
        const FwMsgMapEntry* e = AfxFindMessageEntry(map, WM_REFLECT_BASE + WM_NOTIFY, WORD(hdr->code), 0);
        if (!e)
            return FALSE;
        // Gives the handler a place to write even if the caller wants no result.
        LRESULT dummy = 0;
        LRESULT* r = result ? result : &dummy;
        if (e->nSig == FwSig_notify_b)
            return (this->*reinterpret_cast<BOOL (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(hdr, r);
        (this->*reinterpret_cast<void (CCmdTarget::*)(NMHDR*, LRESULT*)>(e->pfn))(hdr, r);
        return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL: {
        // The scroll code is the low word and the thumb position the high word; both are passed on
        // unsigned.
        const FwMsgMapEntry* e = AfxFindMessageEntry(map, WM_REFLECT_BASE + message, 0, 0);
        if (!e)
            return FALSE;
        (this->*reinterpret_cast<void (CWnd::*)(UINT, UINT)>(e->pfn))(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    default:
        if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
            // All colour messages share one reflected entry under WM_CTLCOLORSTATIC. The handler
            // learns the kind from the difference to WM_CTLCOLORMSGBOX, which is 1 for an edit
            // control and 6 for a static one.
            const FwMsgMapEntry* e = AfxFindMessageEntry(map, WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0);
            if (!e)
                return FALSE;
            HBRUSH brush = (this->*reinterpret_cast<HBRUSH (CWnd::*)(CDC*, UINT)>(e->pfn))(
                CDC::FromHandle(reinterpret_cast<HDC>(wParam)), message - WM_CTLCOLORMSGBOX);
            // No brush means the child leaves the colours to its parent.
            if (!brush)
                return FALSE;
            if (result)
                *result = reinterpret_cast<LRESULT>(brush);
            return TRUE;
        }
        return FALSE;
    }
}

// Sends to the children in Z order, each before its own children. Windows without a CWnd are
// reached as well, since the handles are used directly.
void CWnd::SendMessageToDescendants(UINT msg, WPARAM wp, LPARAM lp, BOOL deep) const
{
    for (HWND child = ::GetTopWindow(m_hWnd); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        ::SendMessageA(child, msg, wp, lp);
        if (deep && ::GetTopWindow(child)) {
            // Only lends the handle to a CWnd for the recursive call. It is not attached, so the
            // window's real object keeps its place in the map.
            CWnd tmp;
            tmp.m_hWnd = child;
            tmp.SendMessageToDescendants(msg, wp, lp, TRUE);
            // Must be cleared, or the destructor would call Detach for a handle that was never
            // attached through tmp.
            tmp.m_hWnd = nullptr;
        }
    }
}

// Finds the handler for a message and calls it with its parameters unpacked. FALSE sends the
// message on to DefWindowProc; *result is written only with TRUE. Commands and notifications take
// their own routes, because they are routed by id and code.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *result = 0;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        LRESULT r = 0;
        if (!OnNotify(wParam, lParam, &r))
            return FALSE;
        *result = r;
        return TRUE;
    }
    const FwMsgMapEntry* e = AfxFindMessageEntry(GetMessageMap(), message, 0, 0);
    // An entry for the exact message wins. Otherwise the maps are searched from the derived class
    // to its bases, and the signature is checked so that only a real ON_WM_CTLCOLOR entry is
    // taken.
    if (!e && message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // ON_WM_CTLCOLOR serves all seven colour messages.
        for (const FwMsgMap* map = GetMessageMap(); map && !e; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr)
            for (const FwMsgMapEntry* it = map->lpEntries; it->nSig != FwSig_end && !e; ++it)
                if (it->nMessage == WM_CTLCOLORSTATIC && it->nSig == FwSig_h_D_W_u)
                    e = it;
    }
    if (!e)
        return FALSE;

    WPARAM wp = wParam;
    LPARAM lp = lParam;
    LRESULT r = 0;
// Casts the stored pointer back to the handler's own type. The signature in the entry is the only
// guide to that type, so each case must agree with the macro that made the entry.
#define FW_CALL(type) (this->*reinterpret_cast<type>(e->pfn))
    switch (e->nSig) {
    case FwSig_l_wl: r = FW_CALL(LRESULT (CWnd::*)(WPARAM, LPARAM))(wp, lp); break;
    case FwSig_v_v: FW_CALL(void (CWnd::*)())(); break;
    case FwSig_i_CREATE: r = FW_CALL(int (CWnd::*)(LPCREATESTRUCT))(reinterpret_cast<LPCREATESTRUCT>(lp)); break;
    case FwSig_b_D: r = FW_CALL(BOOL (CWnd::*)(CDC*))(CDC::FromHandle(reinterpret_cast<HDC>(wp))); break;
    // Client coordinates can be negative, so each half passes through short: the word 0xFFF6 must
    // arrive as -10, not 65526.
    case FwSig_v_u_i_i: FW_CALL(void (CWnd::*)(UINT, int, int))(UINT(wp), short(LOWORD(lp)), short(HIWORD(lp))); break;
    case FwSig_v_i_i: FW_CALL(void (CWnd::*)(int, int))(short(LOWORD(lp)), short(HIWORD(lp))); break;
    case FwSig_v_t: FW_CALL(void (CWnd::*)(UINT_PTR))(UINT_PTR(wp)); break;
    case FwSig_v_u_p: FW_CALL(void (CWnd::*)(UINT, CPoint))(UINT(wp), CPoint(lp)); break;
    case FwSig_b_u_s_p: r = FW_CALL(BOOL (CWnd::*)(UINT, short, CPoint))(LOWORD(wp), short(HIWORD(wp)), CPoint(lp)); break;
    case FwSig_v_u_u_u: FW_CALL(void (CWnd::*)(UINT, UINT, UINT))(UINT(wp), LOWORD(lp), HIWORD(lp)); break;
    case FwSig_v_W:
        // WM_CAPTURECHANGED names the other window in lParam, while focus messages name it in
        // wParam.
        FW_CALL(void (CWnd::*)(CWnd*))(FromHandle(reinterpret_cast<HWND>(message == WM_CAPTURECHANGED ? WPARAM(lp) : wp)));
        break;
    case FwSig_b_W_u_u: r = FW_CALL(BOOL (CWnd::*)(CWnd*, UINT, UINT))(FromHandle(reinterpret_cast<HWND>(wp)), LOWORD(lp), HIWORD(lp)); break;
    case FwSig_v_W_p: FW_CALL(void (CWnd::*)(CWnd*, CPoint))(FromHandle(reinterpret_cast<HWND>(wp)), CPoint(lp)); break;
    case FwSig_b_HELPINFO: r = FW_CALL(BOOL (CWnd::*)(HELPINFO*))(reinterpret_cast<HELPINFO*>(lp)); break;
    case FwSig_h_D_W_u:
        // The third argument counts the colour messages from 0, so one handler can tell an edit
        // control from a button.
        r = reinterpret_cast<LRESULT>(FW_CALL(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT))(
            CDC::FromHandle(reinterpret_cast<HDC>(wp)), FromHandle(reinterpret_cast<HWND>(lp)), message - WM_CTLCOLORMSGBOX));
        break;
    case FwSig_v_u_u_X:
        FW_CALL(void (CWnd::*)(UINT, UINT, CScrollBar*))(LOWORD(wp), HIWORD(wp),
            reinterpret_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lp))));
        break;
    case FwSig_v_u_W_b: FW_CALL(void (CWnd::*)(UINT, CWnd*, BOOL))(LOWORD(wp), FromHandle(reinterpret_cast<HWND>(lp)), HIWORD(wp)); break;
    case FwSig_i_W_u_u: r = FW_CALL(int (CWnd::*)(CWnd*, UINT, UINT))(FromHandle(reinterpret_cast<HWND>(wp)), LOWORD(lp), HIWORD(lp)); break;
    case FwSig_v_b: FW_CALL(void (CWnd::*)(BOOL))(BOOL(wp)); break;
    // The handler returns nothing, but Windows expects TRUE for an owner-draw message that was
    // processed, so it is set here, as in the measure and delete cases.
    case FwSig_v_i_DRAW: FW_CALL(void (CWnd::*)(int, LPDRAWITEMSTRUCT))(int(wp), reinterpret_cast<LPDRAWITEMSTRUCT>(lp)); r = TRUE; break;
    case FwSig_v_i_MEASURE: FW_CALL(void (CWnd::*)(int, LPMEASUREITEMSTRUCT))(int(wp), reinterpret_cast<LPMEASUREITEMSTRUCT>(lp)); r = TRUE; break;
    case FwSig_i_i_COMPARE: r = FW_CALL(int (CWnd::*)(int, LPCOMPAREITEMSTRUCT))(int(wp), reinterpret_cast<LPCOMPAREITEMSTRUCT>(lp)); break;
    case FwSig_v_i_DELETE: FW_CALL(void (CWnd::*)(int, LPDELETEITEMSTRUCT))(int(wp), reinterpret_cast<LPDELETEITEMSTRUCT>(lp)); r = TRUE; break;
    case FwSig_v_M: FW_CALL(void (CWnd::*)(CMenu*))(CMenu::FromHandle(reinterpret_cast<HMENU>(wp))); break;
    case FwSig_v_M_u_b: FW_CALL(void (CWnd::*)(CMenu*, UINT, BOOL))(CMenu::FromHandle(reinterpret_cast<HMENU>(wp)), LOWORD(lp), HIWORD(lp)); break;
    case FwSig_v_u_u_M: FW_CALL(void (CWnd::*)(UINT, UINT, HMENU))(LOWORD(wp), HIWORD(wp), reinterpret_cast<HMENU>(lp)); break;
    case FwSig_v_u_l: FW_CALL(void (CWnd::*)(UINT, LPARAM))(UINT(wp), lp); break;
    case FwSig_h_v: r = reinterpret_cast<LRESULT>(FW_CALL(HCURSOR (CWnd::*)())()); break;
    case FwSig_v_MINMAX: FW_CALL(void (CWnd::*)(MINMAXINFO*))(reinterpret_cast<MINMAXINFO*>(lp)); break;
    case FwSig_v_b_u: FW_CALL(void (CWnd::*)(BOOL, UINT))(BOOL(wp), UINT(lp)); break;
    case FwSig_v_POS: FW_CALL(void (CWnd::*)(WINDOWPOS*))(reinterpret_cast<WINDOWPOS*>(lp)); break;
    case FwSig_v_DROP: FW_CALL(void (CWnd::*)(HDROP))(reinterpret_cast<HDROP>(wp)); break;
    case FwSig_u_v: r = LRESULT(FW_CALL(UINT (CWnd::*)())()); break;
    case FwSig_l_p: r = FW_CALL(LRESULT (CWnd::*)(CPoint))(CPoint(lp)); break;
    default:
        // With an unknown signature nothing has been called, so the message is left to the default
        // procedure.
        return FALSE;
    }
#undef FW_CALL
    *result = r;
    return TRUE;
}

// ---- default handlers ------------------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT) { return int(Default()); }
// These handlers drop their arguments and call Default, which repeats the original message. An
// override that calls its base version therefore passes on the values Windows sent, not the ones
// it was given.
void CWnd::OnDestroy() { Default(); }
// The handle is still valid here; AfxCallWndProc releases the object after the handler has
// returned.
void CWnd::OnNcDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return BOOL(Default()); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return BOOL(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return BOOL(Default()); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return int(Default()); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnInitMenu(CMenu*) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }
void CWnd::OnMenuSelect(UINT, UINT, HMENU) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnDropFiles(HDROP) { Default(); }
UINT CWnd::OnGetDlgCode() { return UINT(Default()); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }

BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    CWinApp* app = AfxGetApp();
    // While a wait cursor is requested, the window sets it anew at each WM_SETCURSOR. TRUE stops
    // further handling, which would put the normal cursor back.
    if (app && app->m_nWaitCursorCount > 0) {
        ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCEA(32514)));   // IDC_WAIT
        return TRUE;
    }
    return BOOL(Default());
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* ctl, UINT)
{
    LRESULT r = 0;
    // r carries the child's brush. Without a reflected handler or a brush, the default procedure
    // chooses the colours.
    if (ctl && ReflectLastMsg(ctl->m_hWnd, &r))
        return reinterpret_cast<HBRUSH>(r);
    return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* bar)
{
    // Scrolling without a bar object, as from the window's own bars, has no child to ask and goes
    // straight to the default.
    if (bar && ReflectLastMsg(bar->m_hWnd))
        return;
    Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* bar)
{
    if (bar && ReflectLastMsg(bar->m_hWnd))
        return;
    Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    // For a menu, hwndItem really holds the menu handle, hence the cast; for a control it is the
    // window to reflect to.
    if (dis->CtlType == ODT_MENU) {
        if (CMenu* menu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(dis->hwndItem))) {
            menu->DrawItem(dis);
            return;
        }
    } else if (ReflectLastMsg(dis->hwndItem)) {
        return;
    }
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    if (mis->CtlType == ODT_MENU) {
        // The measure structure carries no menu handle, so the menu is found by the item's id.
        if (CMenu* menu = CMenu::FindPermanentOwnerOf(mis->itemID)) {
            menu->MeasureItem(mis);
            return;
        }
    } else if (HWND ctl = ::GetDlgItem(m_hWnd, id)) {
        if (ReflectLastMsg(ctl))
            return;
    }
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT cis)
{
    LRESULT r = 0;
    // The order is the child's answer, carried back in r; a comparison cannot be reported by TRUE
    // alone.
    if (ReflectLastMsg(cis->hwndItem, &r))
        return int(r);
    return int(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT dis)
{
    if (ReflectLastMsg(dis->hwndItem))
        return;
    Default();
}

// ---- everyday operations ---------------------------------------------------------------

void CWnd::ClientToScreen(LPRECT r) const
{
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

void CWnd::ScreenToClient(LPRECT r) const
{
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->left));
    ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(&r->right));
}

static BOOL ModifyLong(HWND wnd, int index, DWORD remove, DWORD add, UINT flags)
{
    DWORD style = DWORD(GetWindowLongPtrA(wnd, index));
    // Removes first and adds afterwards, so a bit in both masks ends up set. Style 0x50000000
    // without 0x10000000 and with 0x00800000 gives 0x40800000.
    DWORD updated = (style & ~remove) | add;
    // FALSE means there was nothing to change, not that something failed; repainting is avoided
    // too.
    if (style == updated)
        return FALSE;
    SetWindowLongPtrA(wnd, index, LONG_PTR(updated));
    // The added flags keep size, place, order and activation, so the call serves only the effect
    // asked for, such as SWP_FRAMECHANGED to redraw the border.
    if (flags)
        ::SetWindowPos(wnd, nullptr, 0, 0, 0, 0, flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) { return ModifyLong(m_hWnd, GWL_STYLE, remove, add, flags); }
BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) { return ModifyLong(m_hWnd, GWL_EXSTYLE, remove, add, flags); }

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    CRect mine;
    GetWindowRect(&mine);
    // Without a given window, a child is centred on its parent and a top-level window on its
    // owner.
    HWND around = alternateOwner ? alternateOwner->m_hWnd
                                 : ((GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER));
    CRect area;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoA(MonitorFromWindow(m_hWnd, MONITOR_DEFAULTTONEAREST), &mi);
    CRect work(mi.rcWork);
    // A hidden or minimised window is no useful centre, so the monitor's work area is used
    // instead.
    if (around && ::IsWindowVisible(around) && !::IsIconic(around))
        ::GetWindowRect(around, &area);
    else
        area = work;
    // Middle of the area less half the own size: for an area from 0 to 800 and a width of 300, x
    // is 400 - 150 = 250.
    int x = (area.left + area.right) / 2 - mine.Width() / 2;
    int y = (area.top + area.bottom) / 2 - mine.Height() / 2;
    if (!(GetStyle() & WS_CHILD)) {
        // Keep a top-level window on the screen.
        if (x + mine.Width() > work.right) x = work.right - mine.Width();
        // Checked after the right edge, so a window wider than the screen keeps its left edge
        // visible: 1200 wide on 0 to 1024 gives -176 first and then 0.
        if (x < work.left) x = work.left;
        if (y + mine.Height() > work.bottom) y = work.bottom - mine.Height();
        if (y < work.top) y = work.top;
    } else {
        // So far x and y are screen positions, but a child is placed relative to its parent's
        // client area.
        POINT p = {x, y};
        ::ScreenToClient(::GetParent(m_hWnd), &p);
        x = p.x;
        y = p.y;
    }
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Enlarges a client rectangle to the window around it. A child is counted as having no menu,
// because its menu field holds its number.
void CWnd::CalcWindowRect(LPRECT clientRect, UINT)
{
    ::AdjustWindowRectEx(clientRect, GetStyle(), ::GetMenu(m_hWnd) != nullptr && !(GetStyle() & WS_CHILD),
                         GetExStyle());
}

void CWnd::GetWindowText(CString& out) const
{
    int n = GetWindowTextLength();
    // One place more than the length, for the terminator that GetWindowTextA writes. ReleaseBuffer
    // then cuts the text at that zero.
    char* buf = out.GetBufferSetLength(n + 1);
    ::GetWindowTextA(m_hWnd, buf, n + 1);
    out.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& out) const
{
    HWND ctl = ::GetDlgItem(m_hWnd, id);
    // Emptied before the test, so a missing control leaves no old text behind and gives length 0.
    out.Empty();
    if (!ctl)
        return 0;
    int n = ::GetWindowTextLengthA(ctl);
    char* buf = out.GetBufferSetLength(n + 1);
    ::GetWindowTextA(ctl, buf, n + 1);
    out.ReleaseBuffer();
    return out.GetLength();
}

int CWnd::GetCheckedRadioButton(int first, int last) const
{
    // Takes the first checked button in the range, both ends included. The result 0 means that
    // none is checked.
    for (int id = first; id <= last; ++id)
        if (::IsDlgButtonChecked(m_hWnd, id))
            return id;
    return 0;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const
{
    // Size and mask are filled in here because the system call reads them first; the caller need
    // not set either.
    info->cbSize = sizeof *info;
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}

CWnd* CWnd::GetTopLevelParent() const
{
    HWND h = m_hWnd;
    // Climbs while the window is a child and stops at the first one that is not. An owned pop-up
    // is such an end, so its owner is not reached.
    while (h && (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}

CWnd* CWnd::GetParentOwner() const
{
    HWND h = m_hWnd;
    // The same climb as in GetTopLevelParent, starting with this window itself: one that is not a
    // child is its own result.
    while (h && (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD))
        h = ::GetParent(h);
    return FromHandle(h);
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    // Only the extended style is switched; the dropped files then arrive as WM_DROPFILES and reach
    // OnDropFiles.
    ModifyStyleEx(accept ? 0 : WS_EX_ACCEPTFILES, accept ? WS_EX_ACCEPTFILES : 0);
}

// The context is borrowed from the system and has to go back through ReleaseDC of the same window.
CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
int CWnd::ReleaseDC(CDC* dc)
{
    // Detaching first also takes the handle out of the CDC, which must not use it once it has been
    // released.
    HDC h = dc->Detach();   // restores its selections first
    return ::ReleaseDC(m_hWnd, h);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
BOOL CWnd::SetMenu(CMenu* menu) { return ::SetMenu(m_hWnd, menu ? menu->m_hMenu : nullptr); }
CMenu* CWnd::GetSystemMenu(BOOL revert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, revert)); }

int CWnd::MessageBox(LPCSTR text, LPCSTR caption, UINT type)
{
    // Without a caption the box shows the program's name, not the system's standard title.
    if (!caption)
        caption = AfxGetAppName();
    return ::MessageBoxA(m_hWnd, text, caption, type);
}

void CWnd::WinHelp(DWORD_PTR data, UINT cmd)
{
    // Help is run by the application object; without one the request is dropped.
    if (CWinApp* app = AfxGetApp())
        app->WinHelp(data, cmd);
}
