// CStatusBar: the message pane and indicator panes over a status-bar control, with the
// indicators' texts from the string table and their state from update handlers.
#include "docview.h"

#include <algorithm>

// The pane list is the master copy of ids, widths and texts, and the control is sent whatever
// changes in it. SetIndicators builds the list, UpdateParts turns widths into part edges, and
// SetPaneText stores a text before sending it on. In command updates each indicator pane is
// offered to the frame's handlers, whose answers come back as pane texts. Separator panes take no
// part in that, so their text changes only through SetPaneText.
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BEGIN_MESSAGE_MAP(CStatusBar, CControlBar)
    ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
// A pane as an update target: enabled panes show their indicator text, disabled ones none.
class CStatusCmdUI : public CCmdUI {
public:
    // Has to be set before DoUpdate, as Enable and SetText write through it.
    CStatusBar* bar = nullptr;
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        CString text = on ? DvLoadText(m_nID) : CString();
        // Updates run again and again, so the text is sent only when it differs, which spares the
        // pane a needless repaint.
        if (bar->GetPaneText(int(m_nIndex)) != text)
            bar->SetPaneText(int(m_nIndex), text);
    }
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(const char* text) override
    {
        if (bar->GetPaneText(int(m_nIndex)) != text)
            bar->SetPaneText(int(m_nIndex), text);
    }
};
}  // namespace

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    // Only the top byte of the style is window style; the lower bits are bar styles, which go to
    // InitBar instead of the control.
    DWORD wndStyle = (style & 0xFF000000) | WS_CHILD | WS_CLIPSIBLINGS | CCS_NOPARENTALIGN | CCS_NORESIZE |
                     CCS_NODIVIDER;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, wndStyle, 0, 0, 0, 0, FwHwnd(parent),
                        HMENU(UINT_PTR(id)), nullptr))
        return FALSE;
    InitBar(parent, style, id);
    return TRUE;
}

// Replaces all panes. With a null ids every pane becomes a separator. Indicator panes are as wide
// as their text in the control's own font plus 12 pixels; separators start at width 0 until
// SetPaneInfo gives them one.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    panes_.clear();
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(SendMessage(WM_GETFONT)));
    for (int i = 0; i < count; ++i) {
        Pane p{ids ? ids[i] : ID_SEPARATOR, 0, 0, CString()};
        if (p.id != ID_SEPARATOR) {
            p.text = DvLoadText(p.id);
            SIZE s{};
            ::GetTextExtentPoint32A(dc, p.text, p.text.GetLength(), &s);
            p.width = s.cx + 12;
        }
        panes_.push_back(p);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    // The parts have to exist before texts can be assigned to them.
    UpdateParts();
    for (int i = 0; i < count; ++i)
        SendMessage(SB_SETTEXTA, WPARAM(i), LPARAM(panes_[size_t(i)].text.GetString()));
    return TRUE;
}

// Turns widths into the right edges that SB_SETPARTS expects. With a client width of 500 and fixed
// panes of 40 and 40, the first pane ends at 420 and the edges are 420, 460, 500. If the fixed
// panes need more than the client width, the first shrinks to 0.
void CStatusBar::UpdateParts()
{
    if (!m_hWnd || panes_.empty())
        return;
    CRect client;
    GetClientRect(&client);
    // The first pane takes what the fixed panes leave.
    std::vector<int> right(panes_.size());
    int fixed = 0;
    for (size_t i = 1; i < panes_.size(); ++i)
        fixed += panes_[i].width;
    int x = std::max(int(client.Width()) - fixed, 0);
    right[0] = x;
    for (size_t i = 1; i < panes_.size(); ++i) {
        x += panes_[i].width;
        right[i] = x;
    }
    // An edge of -1 lets the last part run to the right border of the control; a single pane thus
    // fills the bar.
    right.back() = -1;
    SendMessage(SB_SETPARTS, WPARAM(right.size()), LPARAM(right.data()));
}

// A null text clears the pane. With update set, the bar repaints at once instead of waiting for
// the next paint message.
BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update)
{
    if (index < 0 || index >= int(panes_.size()))
        return FALSE;
    panes_[size_t(index)].text = text ? text : "";
    SendMessage(SB_SETTEXTA, WPARAM(index), LPARAM(panes_[size_t(index)].text.GetString()));
    if (update)
        UpdateWindow();
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    if (index < 0 || index >= int(panes_.size()))
        return CString();
    return panes_[size_t(index)].text;
}

// When several panes share an id, the first one wins; an unknown id gives -1.
int CStatusBar::CommandToIndex(UINT id) const
{
    for (size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i].id == id)
            return int(i);
    return -1;
}

UINT CStatusBar::GetItemID(int index) const
{
    return index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].id : 0;
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    id = GetItemID(index);
    style = index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].style : 0;
    width = index >= 0 && index < int(panes_.size()) ? panes_[size_t(index)].width : 0;
}

// The text stays as it was. A width given to pane 0 is stored but does not affect the layout,
// since that pane takes the remaining room.
void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= int(panes_.size()))
        return;
    panes_[size_t(index)].id = id;
    panes_[size_t(index)].style = style;
    panes_[size_t(index)].width = width;
    UpdateParts();
}

void CStatusBar::GetItemRect(int index, LPRECT r) const { SendMessage(SB_GETRECT, WPARAM(index), LPARAM(r)); }

// The bar spans the parent's client width whatever the arguments, and its height follows the font:
// a font 13 pixels high gives 21.
CSize CStatusBar::CalcFixedLayout(BOOL, BOOL)
{
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, HGDIOBJ(SendMessage(WM_GETFONT)));
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    CRect parent;
    ::GetClientRect(::GetParent(m_hWnd), &parent);
    return CSize(parent.Width(), tm.tmHeight + 8);
}

void CStatusBar::OnSize(UINT type, int cx, int cy)
{
    CControlBar::OnSize(type, cx, cy);
    // Part edges are absolute pixels, so they must be worked out again for each new width.
    UpdateParts();
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* target, BOOL)
{
    CStatusCmdUI state;
    state.bar = this;
    state.m_pOther = this;
    state.m_nIndexMax = UINT(panes_.size());
    for (size_t i = 0; i < panes_.size(); ++i) {
        if (panes_[i].id == ID_SEPARATOR)
            continue;
        state.m_nIndex = UINT(i);
        state.m_nID = panes_[i].id;
        // One object serves all panes, so the mark that Enable leaves is cleared before the next
        // pane.
        state.m_bEnableChanged = FALSE;
        // Passes FALSE whatever the caller asked, so that a pane without a handler keeps its text
        // instead of being blanked.
        state.DoUpdate(target, FALSE);
    }
}
