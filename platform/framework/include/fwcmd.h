// Command targets and message maps: the tables that send window messages, commands,
// control notifications and command-UI updates to member functions, and CCmdUI.
#pragma once

#include "fwgeom.h"
#include "fwobject.h"

#include <commctrl.h>

class CCmdTarget;
class CCmdUI;
class CWnd;
class CDC;
class CMenu;
class CScrollBar;

typedef void (CCmdTarget::*FW_PMSG)();

// Handler signatures: how a map entry's function is called.
enum FwSig : UINT {
    FwSig_end = 0,
    FwSig_l_wl,        // LRESULT (WPARAM, LPARAM)
    FwSig_v_v,         // void ()
    FwSig_b_v,         // BOOL ()
    FwSig_b_u,         // BOOL (UINT id)
    FwSig_v_u,         // void (UINT id)
    FwSig_cmdui,       // void (CCmdUI*)
    FwSig_notify,      // void (NMHDR*, LRESULT*)
    FwSig_notify_b,    // BOOL (NMHDR*, LRESULT*)
    FwSig_notify_u,    // void (UINT id, NMHDR*, LRESULT*)
    FwSig_i_CREATE,    // int (LPCREATESTRUCT)
    FwSig_b_D,         // BOOL (CDC*)
    FwSig_v_u_i_i,     // void (UINT, int, int)
    FwSig_v_t,         // void (UINT_PTR)
    FwSig_v_u_p,       // void (UINT, CPoint)
    FwSig_v_u_u_u,     // void (UINT, UINT, UINT)
    FwSig_v_W,         // void (CWnd*)
    FwSig_b_W_u_u,     // BOOL (CWnd*, UINT, UINT)
    FwSig_v_W_p,       // void (CWnd*, CPoint)
    FwSig_b_HELPINFO,  // BOOL (HELPINFO*)
    FwSig_h_D_W_u,     // HBRUSH (CDC*, CWnd*, UINT)
    FwSig_h_D_u,       // HBRUSH (CDC*, UINT)           reflected
    FwSig_v_u_u_X,     // void (UINT, UINT, CScrollBar*)
    FwSig_v_u_u,       // void (UINT, UINT)             reflected scroll
    FwSig_v_u_W_b,     // void (UINT, CWnd*, BOOL)
    FwSig_i_W_u_u,     // int (CWnd*, UINT, UINT)
    FwSig_v_b,         // void (BOOL)
    FwSig_v_i_DRAW,    // void (int, LPDRAWITEMSTRUCT)
    FwSig_v_i_MEASURE, // void (int, LPMEASUREITEMSTRUCT)
    FwSig_i_i_COMPARE, // int (int, LPCOMPAREITEMSTRUCT)
    FwSig_v_i_DELETE,  // void (int, LPDELETEITEMSTRUCT)
    FwSig_v_M,         // void (CMenu*)
    FwSig_v_M_u_b,     // void (CMenu*, UINT, BOOL)
    FwSig_v_u_l,       // void (UINT, LPARAM)
    FwSig_h_v,         // HCURSOR ()
    FwSig_v_MINMAX,    // void (MINMAXINFO*)
    FwSig_v_b_u,       // void (BOOL, UINT)
    FwSig_v_POS,       // void (WINDOWPOS*)
    FwSig_v_i_i,       // void (int, int)
    FwSig_b_u_s_p,     // BOOL (UINT, short, CPoint)
    FwSig_v_DROP,      // void (HDROP)
    FwSig_v_u_u_M,     // void (UINT, UINT, HMENU)
    FwSig_u_v,         // UINT ()
    FwSig_l_p,         // LRESULT (CPoint)             hit test
};

struct FwMsgMapEntry {
    UINT nMessage;   // window message, or WM_COMMAND / WM_NOTIFY for commands and notifications
    UINT nCode;      // notification code, CN_UPDATE_COMMAND_UI, or 0
    UINT nID;        // first control or command id
    UINT nLastID;    // last id of a range
    UINT nSig;       // FwSig
    FW_PMSG pfn;
};

struct FwMsgMap {
    const FwMsgMap* (*pfnGetBaseMap)();
    const FwMsgMapEntry* lpEntries;
};

// Command codes handed to OnCmdMsg: 0 a command (and BN_CLICKED), other WORD values control
// notifications, CN_UPDATE_COMMAND_UI an update query, FW_NOTIFY_CODE(code) a WM_NOTIFY.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI (-1)
#define FW_NOTIFY_CODE(code) int(MAKELONG(WORD(code), WM_NOTIFY))
// Messages a parent reflects to its child control carry this offset in the child's map.
#define WM_REFLECT_BASE 0xBC00

// The notification handed to an ON_NOTIFY handler through OnCmdMsg.
struct FwNotifyInfo {
    NMHDR* pNMHDR;
    LRESULT* pResult;
};

// Filled by OnCmdMsg when asked whether a handler exists (nothing is called then).
struct FwCmdHandlerInfo {
    CCmdTarget* pTarget = nullptr;
    FW_PMSG pmf = nullptr;
};

#define DECLARE_MESSAGE_MAP()                                          \
protected:                                                             \
    static const FwMsgMap* GetThisMessageMap();                        \
    const FwMsgMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                         \
    const FwMsgMap* theClass::GetMessageMap() const                    \
    { return GetThisMessageMap(); }                                    \
    const FwMsgMap* theClass::GetThisMessageMap()                      \
    {                                                                  \
        typedef theClass ThisClass;                                    \
        typedef baseClass TheBaseClass;                                \
        static_assert(sizeof(ThisClass) > 0, "complete class");        \
        static const FwMsgMapEntry entries[] = {

#define END_MESSAGE_MAP()                                              \
            {0, 0, 0, 0, FwSig_end, nullptr}                           \
        };                                                             \
        static const FwMsgMap map = {&TheBaseClass::GetThisMessageMap, entries}; \
        return &map;                                                   \
    }

// The member function, checked against the handler's signature as a member of `Owner`.
template <class Owner, class Sig>
using FwMemberFn = Sig Owner::*;
#define FW_FN(Owner, Sig, fn) reinterpret_cast<FW_PMSG>(static_cast<FwMemberFn<Owner, Sig>>(fn))

// ---- commands, notifications and updates ----
#define ON_COMMAND(id, fn) \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), FwSig_v_v, FW_FN(CCmdTarget, void(), &ThisClass::fn)},
#define ON_COMMAND_EX(id, fn) \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(id), FwSig_b_u, FW_FN(CCmdTarget, BOOL(UINT), &ThisClass::fn)},
#define ON_COMMAND_RANGE(id, idLast, fn) \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(idLast), FwSig_v_u, FW_FN(CCmdTarget, void(UINT), &ThisClass::fn)},
#define ON_COMMAND_EX_RANGE(id, idLast, fn) \
    {WM_COMMAND, CN_COMMAND, UINT(id), UINT(idLast), FwSig_b_u, FW_FN(CCmdTarget, BOOL(UINT), &ThisClass::fn)},
#define ON_UPDATE_COMMAND_UI(id, fn) \
    {WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), UINT(id), UINT(id), FwSig_cmdui, FW_FN(CCmdTarget, void(CCmdUI*), &ThisClass::fn)},
#define ON_UPDATE_COMMAND_UI_RANGE(id, idLast, fn) \
    {WM_COMMAND, UINT(CN_UPDATE_COMMAND_UI), UINT(id), UINT(idLast), FwSig_cmdui, FW_FN(CCmdTarget, void(CCmdUI*), &ThisClass::fn)},
#define ON_CONTROL(code, id, fn) \
    {WM_COMMAND, UINT(code), UINT(id), UINT(id), FwSig_v_v, FW_FN(CCmdTarget, void(), &ThisClass::fn)},
#define ON_CONTROL_RANGE(code, id, idLast, fn) \
    {WM_COMMAND, UINT(code), UINT(id), UINT(idLast), FwSig_v_u, FW_FN(CCmdTarget, void(UINT), &ThisClass::fn)},
#define ON_NOTIFY(code, id, fn) \
    {WM_NOTIFY, UINT(WORD(code)), UINT(id), UINT(id), FwSig_notify, FW_FN(CCmdTarget, void(NMHDR*, LRESULT*), &ThisClass::fn)},
#define ON_NOTIFY_RANGE(code, id, idLast, fn) \
    {WM_NOTIFY, UINT(WORD(code)), UINT(id), UINT(idLast), FwSig_notify_u, FW_FN(CCmdTarget, void(UINT, NMHDR*, LRESULT*), &ThisClass::fn)},

#define ON_BN_CLICKED(id, fn) ON_CONTROL(BN_CLICKED, id, fn)
#define ON_BN_DOUBLECLICKED(id, fn) ON_CONTROL(BN_DOUBLECLICKED, id, fn)
#define ON_EN_CHANGE(id, fn) ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_UPDATE(id, fn) ON_CONTROL(EN_UPDATE, id, fn)
#define ON_EN_SETFOCUS(id, fn) ON_CONTROL(EN_SETFOCUS, id, fn)
#define ON_EN_KILLFOCUS(id, fn) ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_EDITCHANGE(id, fn) ON_CONTROL(CBN_EDITCHANGE, id, fn)
#define ON_CBN_DROPDOWN(id, fn) ON_CONTROL(CBN_DROPDOWN, id, fn)
#define ON_CBN_CLOSEUP(id, fn) ON_CONTROL(CBN_CLOSEUP, id, fn)
#define ON_CBN_SELENDOK(id, fn) ON_CONTROL(CBN_SELENDOK, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn) ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_STN_CLICKED(id, fn) ON_CONTROL(STN_CLICKED, id, fn)

// ---- reflected to the control itself ----
#define ON_CONTROL_REFLECT(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0, 0, FwSig_v_v, FW_FN(CCmdTarget, void(), &ThisClass::fn)},
#define ON_CONTROL_REFLECT_EX(code, fn) \
    {WM_REFLECT_BASE + WM_COMMAND, UINT(code), 0, 0, FwSig_b_v, FW_FN(CCmdTarget, BOOL(), &ThisClass::fn)},
#define ON_NOTIFY_REFLECT(code, fn) \
    {WM_REFLECT_BASE + WM_NOTIFY, UINT(WORD(code)), 0, 0, FwSig_notify, FW_FN(CCmdTarget, void(NMHDR*, LRESULT*), &ThisClass::fn)},
#define ON_NOTIFY_REFLECT_EX(code, fn) \
    {WM_REFLECT_BASE + WM_NOTIFY, UINT(WORD(code)), 0, 0, FwSig_notify_b, FW_FN(CCmdTarget, BOOL(NMHDR*, LRESULT*), &ThisClass::fn)},
#define ON_WM_CTLCOLOR_REFLECT() \
    {WM_REFLECT_BASE + WM_CTLCOLORSTATIC, 0, 0, 0, FwSig_h_D_u, FW_FN(CWnd, HBRUSH(CDC*, UINT), &ThisClass::CtlColor)},
#define ON_WM_HSCROLL_REFLECT() \
    {WM_REFLECT_BASE + WM_HSCROLL, 0, 0, 0, FwSig_v_u_u, FW_FN(CWnd, void(UINT, UINT), &ThisClass::HScroll)},
#define ON_WM_VSCROLL_REFLECT() \
    {WM_REFLECT_BASE + WM_VSCROLL, 0, 0, 0, FwSig_v_u_u, FW_FN(CWnd, void(UINT, UINT), &ThisClass::VScroll)},

// ---- window messages ----
#define ON_MESSAGE(msg, fn) \
    {UINT(msg), 0, 0, 0, FwSig_l_wl, FW_FN(CWnd, LRESULT(WPARAM, LPARAM), &ThisClass::fn)},
#define ON_REGISTERED_MESSAGE(msgVar, fn) ON_MESSAGE(0xC000, fn) /* not used by the suite */
#define FW_WM(msg, sig, type, fn) {UINT(msg), 0, 0, 0, sig, FW_FN(CWnd, type, &ThisClass::fn)},

#define ON_WM_CREATE() FW_WM(WM_CREATE, FwSig_i_CREATE, int(LPCREATESTRUCT), OnCreate)
#define ON_WM_DESTROY() FW_WM(WM_DESTROY, FwSig_v_v, void(), OnDestroy)
#define ON_WM_NCDESTROY() FW_WM(WM_NCDESTROY, FwSig_v_v, void(), OnNcDestroy)
#define ON_WM_CLOSE() FW_WM(WM_CLOSE, FwSig_v_v, void(), OnClose)
#define ON_WM_PAINT() FW_WM(WM_PAINT, FwSig_v_v, void(), OnPaint)
#define ON_WM_ERASEBKGND() FW_WM(WM_ERASEBKGND, FwSig_b_D, BOOL(CDC*), OnEraseBkgnd)
#define ON_WM_SIZE() FW_WM(WM_SIZE, FwSig_v_u_i_i, void(UINT, int, int), OnSize)
#define ON_WM_MOVE() FW_WM(WM_MOVE, FwSig_v_i_i, void(int, int), OnMove)
#define ON_WM_TIMER() FW_WM(WM_TIMER, FwSig_v_t, void(UINT_PTR), OnTimer)
#define ON_WM_LBUTTONDOWN() FW_WM(WM_LBUTTONDOWN, FwSig_v_u_p, void(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() FW_WM(WM_LBUTTONUP, FwSig_v_u_p, void(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() FW_WM(WM_LBUTTONDBLCLK, FwSig_v_u_p, void(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() FW_WM(WM_RBUTTONDOWN, FwSig_v_u_p, void(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() FW_WM(WM_RBUTTONUP, FwSig_v_u_p, void(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() FW_WM(WM_RBUTTONDBLCLK, FwSig_v_u_p, void(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() FW_WM(WM_MBUTTONDOWN, FwSig_v_u_p, void(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() FW_WM(WM_MBUTTONUP, FwSig_v_u_p, void(UINT, CPoint), OnMButtonUp)
#define ON_WM_MOUSEMOVE() FW_WM(WM_MOUSEMOVE, FwSig_v_u_p, void(UINT, CPoint), OnMouseMove)
#define ON_WM_MOUSEWHEEL() FW_WM(WM_MOUSEWHEEL, FwSig_b_u_s_p, BOOL(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_KEYDOWN() FW_WM(WM_KEYDOWN, FwSig_v_u_u_u, void(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() FW_WM(WM_KEYUP, FwSig_v_u_u_u, void(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() FW_WM(WM_CHAR, FwSig_v_u_u_u, void(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() FW_WM(WM_SYSKEYDOWN, FwSig_v_u_u_u, void(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() FW_WM(WM_SYSKEYUP, FwSig_v_u_u_u, void(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() FW_WM(WM_SYSCHAR, FwSig_v_u_u_u, void(UINT, UINT, UINT), OnSysChar)
#define ON_WM_SETFOCUS() FW_WM(WM_SETFOCUS, FwSig_v_W, void(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() FW_WM(WM_KILLFOCUS, FwSig_v_W, void(CWnd*), OnKillFocus)
#define ON_WM_SETCURSOR() FW_WM(WM_SETCURSOR, FwSig_b_W_u_u, BOOL(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_CONTEXTMENU() FW_WM(WM_CONTEXTMENU, FwSig_v_W_p, void(CWnd*, CPoint), OnContextMenu)
#define ON_WM_HELPINFO() FW_WM(WM_HELP, FwSig_b_HELPINFO, BOOL(HELPINFO*), OnHelpInfo)
// One entry serves the seven WM_CTLCOLOR... messages; the handler gets CTLCOLOR_... kinds.
#define ON_WM_CTLCOLOR() FW_WM(WM_CTLCOLORSTATIC, FwSig_h_D_W_u, HBRUSH(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_HSCROLL() FW_WM(WM_HSCROLL, FwSig_v_u_u_X, void(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() FW_WM(WM_VSCROLL, FwSig_v_u_u_X, void(UINT, UINT, CScrollBar*), OnVScroll)
#define ON_WM_ACTIVATE() FW_WM(WM_ACTIVATE, FwSig_v_u_W_b, void(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_MOUSEACTIVATE() FW_WM(WM_MOUSEACTIVATE, FwSig_i_W_u_u, int(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_ENABLE() FW_WM(WM_ENABLE, FwSig_v_b, void(BOOL), OnEnable)
#define ON_WM_DRAWITEM() FW_WM(WM_DRAWITEM, FwSig_v_i_DRAW, void(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() FW_WM(WM_MEASUREITEM, FwSig_v_i_MEASURE, void(int, LPMEASUREITEMSTRUCT), OnMeasureItem)
#define ON_WM_COMPAREITEM() FW_WM(WM_COMPAREITEM, FwSig_i_i_COMPARE, int(int, LPCOMPAREITEMSTRUCT), OnCompareItem)
#define ON_WM_DELETEITEM() FW_WM(WM_DELETEITEM, FwSig_v_i_DELETE, void(int, LPDELETEITEMSTRUCT), OnDeleteItem)
#define ON_WM_INITMENU() FW_WM(WM_INITMENU, FwSig_v_M, void(CMenu*), OnInitMenu)
#define ON_WM_INITMENUPOPUP() FW_WM(WM_INITMENUPOPUP, FwSig_v_M_u_b, void(CMenu*, UINT, BOOL), OnInitMenuPopup)
#define ON_WM_MENUSELECT() FW_WM(WM_MENUSELECT, FwSig_v_u_u_M, void(UINT, UINT, HMENU), OnMenuSelect)
#define ON_WM_SYSCOMMAND() FW_WM(WM_SYSCOMMAND, FwSig_v_u_l, void(UINT, LPARAM), OnSysCommand)
#define ON_WM_QUERYDRAGICON() FW_WM(WM_QUERYDRAGICON, FwSig_h_v, HCURSOR(), OnQueryDragIcon)
#define ON_WM_GETMINMAXINFO() FW_WM(WM_GETMINMAXINFO, FwSig_v_MINMAX, void(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_SHOWWINDOW() FW_WM(WM_SHOWWINDOW, FwSig_v_b_u, void(BOOL, UINT), OnShowWindow)
#define ON_WM_WINDOWPOSCHANGING() FW_WM(WM_WINDOWPOSCHANGING, FwSig_v_POS, void(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() FW_WM(WM_WINDOWPOSCHANGED, FwSig_v_POS, void(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_DROPFILES() FW_WM(WM_DROPFILES, FwSig_v_DROP, void(HDROP), OnDropFiles)
#define ON_WM_GETDLGCODE() FW_WM(WM_GETDLGCODE, FwSig_u_v, UINT(), OnGetDlgCode)
#define ON_WM_NCHITTEST() FW_WM(WM_NCHITTEST, FwSig_l_p, LRESULT(CPoint), OnNcHitTest)
#define ON_WM_CANCELMODE() FW_WM(WM_CANCELMODE, FwSig_v_v, void(), OnCancelMode)
#define ON_WM_CAPTURECHANGED() FW_WM(WM_CAPTURECHANGED, FwSig_v_W, void(CWnd*), OnCaptureChanged)

struct FwInterfaceMap;
class FwAutomation;

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override;

    // Looks for a handler of command `id` with code `code` (CN_COMMAND, a notification code,
    // CN_UPDATE_COMMAND_UI or FW_NOTIFY_CODE) in this object's map chain and calls it; with
    // `handlerInfo` only reports whether one exists. Frames and views override it to route
    // a command on to other targets.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo);

    // The wait cursor while work runs (counted).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

    // ---- OLE automation (fwole.h) ----
    // Gives the object its IDispatch, counted from one reference (the creator's).
    void EnableAutomation();
    // The object's IDispatch, null before EnableAutomation; `addRef` takes a reference.
    IDispatch* GetIDispatch(BOOL addRef);
    ULONG ExternalAddRef();
    ULONG ExternalRelease();
    HRESULT ExternalQueryInterface(const IID* iid, void** out);
    // The last reference went: deletes the object.
    virtual void OnFinalRelease();

protected:
    static const FwMsgMap* GetThisMessageMap();
    virtual const FwMsgMap* GetMessageMap() const;
    static const FwInterfaceMap* GetThisInterfaceMap();
    virtual const FwInterfaceMap* GetInterfaceMap() const;

    // Calls one map entry with the arguments of its kind; FALSE when a handler declined.
    BOOL DispatchCmdMsg(UINT id, int code, FW_PMSG pfn, void* extra, UINT sig);

    friend class CWnd;

private:
    FwAutomation* automation_ = nullptr;
};

// First entry of `map` and its bases that matches (message, code, id), or null.
const FwMsgMapEntry* AfxFindMessageEntry(const FwMsgMap* map, UINT message, UINT code, UINT id,
                                         const FwMsgMap** foundIn = nullptr);

// Update of one user-interface item (menu item, toolbar button, control) for a command:
// handlers call Enable and SetCheck; bars override them for their own items.
class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);   // 0 clear, 1 checked, 2 indeterminate
    virtual void SetRadio(BOOL on = TRUE);
    virtual void SetText(const char* text);
    void ContinueRouting() { m_bContinueRouting = TRUE; }

    // Asks `target` to update this item; with disableIfNoHandler an item nobody handles
    // (no update handler and no command handler) is disabled.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;          // menu position
    CMenu* m_pMenu = nullptr;   // the menu of the item, or null
    CMenu* m_pSubMenu = nullptr;
    CWnd* m_pOther = nullptr;   // the window of a control or bar item, or null
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bContinueRouting = FALSE;
    UINT m_nIndexMax = 0;
};

// Runs update handlers for every item of a popup menu (commands, not submenus) through
// `target`, as a frame does before the menu opens.
void AfxUpdateMenuCmdUI(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler);
