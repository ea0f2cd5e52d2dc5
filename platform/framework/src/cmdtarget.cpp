// CCmdTarget: command lookup through message maps; CCmdUI for menus and controls.
#include "framework.h"

// Routes commands by walking message-map tables from the most derived class towards the base,
// comparing message, code and id range, and then calls the stored member pointer through the type
// that the entry's signature names. OnCmdMsg does the walk; DispatchCmdMsg makes the call and
// reports whether the command counts as handled. CCmdUI uses the same route to ask for the state
// of a menu item or control: DoUpdate sends itself along as the extra argument and the handler
// calls back Enable, SetCheck, SetRadio or SetText. AfxUpdateMenuCmdUI repeats this over the items
// of a popup menu.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const FwMsgMap* CCmdTarget::GetThisMessageMap()
{
    // The FwSig_end entry stops the entry loops and the null base getter stops the map walk, so
    // this root map matches nothing and ends the chain.
    static const FwMsgMapEntry entries[] = {{0, 0, 0, 0, FwSig_end, nullptr}};
    static const FwMsgMap map = {nullptr, entries};
    return &map;
}

const FwMsgMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The first match wins, so an entry in a derived class hides one in its base. The id range
// includes both ends, and foundIn is written only on a match.
const FwMsgMapEntry* AfxFindMessageEntry(const FwMsgMap* map, UINT message, UINT code, UINT id,
                                         const FwMsgMap** foundIn)
{
    for (; map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const FwMsgMapEntry* e = map->lpEntries; e->nSig != FwSig_end; ++e) {
            if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID) {
                if (foundIn)
                    *foundIn = map;
                return e;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code, void* extra, FwCmdHandlerInfo* handlerInfo)
{
    UINT message = WM_COMMAND;
    UINT entryCode = UINT(code);
    // A notification carries WM_NOTIFY in the high word and its own code in the low word.
    // WM_NOTIFY is 0x004E, so 0x004EFFFE is looked up as WM_NOTIFY with code 0xFFFE; map entries
    // must hold the 16-bit form to match.
    if (code != CN_UPDATE_COMMAND_UI && HIWORD(UINT(code)) == WM_NOTIFY) {
        message = WM_NOTIFY;
        entryCode = LOWORD(UINT(code));
    }
    for (const FwMsgMap* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const FwMsgMapEntry* e = map->lpEntries; e->nSig != FwSig_end; ++e) {
            if (e->nMessage != message || e->nCode != entryCode || id < e->nID || id > e->nLastID)
                continue;
            // With handlerInfo given, this is only a question: the target and function are filled
            // in and no handler runs. DoUpdate relies on that to test for a command without
            // carrying it out.
            if (handlerInfo) {
                handlerInfo->pTarget = this;
                handlerInfo->pmf = e->pfn;
                return TRUE;
            }
            if (DispatchCmdMsg(id, code, e->pfn, extra, e->nSig))
                return TRUE;
            // An _EX handler declined: look further (base maps included).
        }
    }
    return FALSE;
}

BOOL CCmdTarget::DispatchCmdMsg(UINT id, int, FW_PMSG pfn, void* extra, UINT sig)
{
// The map keeps every handler as FW_PMSG, so it is cast back to its real type before the call. An
// nSig that disagrees with the handler's true signature makes the call undefined.
#define FW_CALL(type) (this->*reinterpret_cast<type>(pfn))
    switch (sig) {
    case FwSig_v_v:
        (this->*pfn)();
        return TRUE;
    // The handler's own BOOL is passed on, so FALSE sends OnCmdMsg on to later entries; the void
    // signatures below count as handled.
    case FwSig_b_u:
        return FW_CALL(BOOL (CCmdTarget::*)(UINT))(id);
    case FwSig_v_u:
        FW_CALL(void (CCmdTarget::*)(UINT))(id);
        return TRUE;
    case FwSig_cmdui: {
        CCmdUI* ui = static_cast<CCmdUI*>(extra);
        // Cleared first so that only this handler can set it. A handler that sets it to TRUE
        // declines, and the search goes on; the second clearing keeps that answer from leaking to
        // the next user of the object.
        ui->m_bContinueRouting = FALSE;
        FW_CALL(void (CCmdTarget::*)(CCmdUI*))(ui);
        BOOL handled = !ui->m_bContinueRouting;
        ui->m_bContinueRouting = FALSE;
        return handled;
    }
    // For the notify signatures extra must point to an FwNotifyInfo, as it is cast unchecked.
    case FwSig_notify: {
        FwNotifyInfo* n = static_cast<FwNotifyInfo*>(extra);
        FW_CALL(void (CCmdTarget::*)(NMHDR*, LRESULT*))(n->pNMHDR, n->pResult);
        return TRUE;
    }
    case FwSig_notify_b: {
        FwNotifyInfo* n = static_cast<FwNotifyInfo*>(extra);
        return FW_CALL(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*))(n->pNMHDR, n->pResult);
    }
    case FwSig_notify_u: {
        FwNotifyInfo* n = static_cast<FwNotifyInfo*>(extra);
        FW_CALL(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*))(id, n->pNMHDR, n->pResult);
        return TRUE;
    }
    default:
        return FALSE;
    }
#undef FW_CALL
}

// The three cursor methods differ only in the argument: 1 to begin, -1 to end, 0 to restore.
// Without an application object they do nothing.
void CCmdTarget::BeginWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    if (CWinApp* app = AfxGetApp())
        app->DoWaitCursor(0);
}

// ---- CCmdUI ----------------------------------------------------------------------------

void CCmdUI::Enable(BOOL on)
{
    // A menu takes precedence over a control, and an item that opens a submenu is left as it is.
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->EnableMenuItem(m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // A control losing the focus while disabled hands it on first.
        if (!on && ::GetFocus() == m_pOther->m_hWnd)
            ::SendMessageA(::GetParent(m_pOther->m_hWnd), WM_NEXTDLGCTL, 0, 0);
        m_pOther->EnableWindow(on);
    }
    // Set even if nothing was changed on screen: it tells DoUpdate that the handler has decided
    // the state itself.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int check)
{
    // BM_SETCHECK goes only to controls that answer WM_GETDLGCODE with the button bit, since the
    // message has a meaning for buttons alone.
    if (m_pMenu) {
        if (!m_pSubMenu)
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther && (::SendMessageA(m_pOther->m_hWnd, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON)) {
        m_pOther->SendMessage(BM_SETCHECK, WPARAM(check));
    }
}

void CCmdUI::SetRadio(BOOL on)
{
    // The radio range is this one item, which gives it the bullet mark. Its neighbours keep theirs
    // until their own update calls SetRadio(FALSE).
    if (m_pMenu && !m_pSubMenu) {
        if (on)
            m_pMenu->CheckMenuRadioItem(m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
        else
            m_pMenu->CheckMenuItem(m_nIndex, MF_BYPOSITION | MF_UNCHECKED);
    } else {
        SetCheck(on ? 1 : 0);
    }
}

void CCmdUI::SetText(const char* text)
{
    if (m_pMenu) {
        if (!m_pSubMenu) {
            // ModifyMenu replaces the item's flags along with its text, so the check and grey
            // state are read first and passed back in.
            UINT state = m_pMenu->GetMenuState(m_nIndex, MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED | MF_DISABLED);
            m_pMenu->ModifyMenu(m_nIndex, MF_BYPOSITION | MF_STRING | state, m_nID, text);
        }
    } else if (m_pOther) {
        CString now;
        m_pOther->GetWindowText(now);
        if (now != text)
            m_pOther->SetWindowText(text);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    // A handler that called Enable and then declined keeps its choice, because m_bEnableChanged
    // blocks this fallback.
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // Enabled exactly while someone carries the command out: a button disabled while
        // nobody did comes back when a handler appears (an image window opens).
        FwCmdHandlerInfo info;
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, this, &info) ? TRUE : FALSE);
    }
    return handled;
}

void AfxUpdateMenuCmdUI(CMenu* popup, CCmdTarget* target, BOOL disableIfNoHandler)
{
    CCmdUI state;
    state.m_pMenu = popup;
    state.m_nIndexMax = UINT(popup->GetMenuItemCount());
    for (state.m_nIndex = 0; state.m_nIndex < state.m_nIndexMax; ++state.m_nIndex) {
        state.m_nID = popup->GetMenuItemID(int(state.m_nIndex));
        if (state.m_nID == 0)
            continue;   // separator
        if (state.m_nID == UINT(-1)) {
            state.m_pSubMenu = popup->GetSubMenu(int(state.m_nIndex));
            continue;   // submenus are updated when they open
        }
        // The same object served the earlier items: a submenu pointer left over from one of them
        // would make Enable, SetCheck and SetText skip this item.
        state.m_pSubMenu = nullptr;
        // Items with ids from 0xF000 up are still offered to handlers but are not greyed for lack
        // of one: 0xEFFF can be, 0xF000 cannot.
        state.DoUpdate(target, disableIfNoHandler && state.m_nID < 0xF000);
    }
}
