// CToolBar: a toolbar control laid out by its frame, its buttons and images from the
// toolbar resource, and button states from the command-update handlers in idle time.
#include "docview.h"

#include <algorithm>
#include <vector>

// The control itself holds the buttons and their states, and the class reads them back when
// needed; the image list and the two sizes are kept here. Loading runs in a fixed order: sizes
// first, because SetImages cuts the bitmap by the image width, then images, then buttons.
// SetButtons asks the frame for a new layout, in which CalcFixedLayout wraps the buttons for the
// wanted direction and measures them. Command updates visit the buttons, skip separators and send
// the control the state the handlers choose.
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
END_MESSAGE_MAP()

namespace {
// A button of a toolbar as an update target.
class CToolCmdUI : public CCmdUI {
public:
    void Enable(BOOL on) override
    {
        m_bEnableChanged = TRUE;
        HWND bar = m_pOther->m_hWnd;
        // The present state is asked first, so that an unchanged button is not repainted on every
        // update.
        if (BOOL(::SendMessageA(bar, TB_ISBUTTONENABLED, m_nID, 0)) != (on ? TRUE : FALSE))
            ::SendMessageA(bar, TB_ENABLEBUTTON, m_nID, MAKELPARAM(on ? TRUE : FALSE, 0));
    }
    // 0 is unchecked, 1 checked and 2 indeterminate. The indeterminate state is sent every time,
    // so leaving 2 clears it.
    void SetCheck(int check) override
    {
        HWND bar = m_pOther->m_hWnd;
        BOOL checked = check == 1;
        if (BOOL(::SendMessageA(bar, TB_ISBUTTONCHECKED, m_nID, 0)) != checked)
            ::SendMessageA(bar, TB_CHECKBUTTON, m_nID, MAKELPARAM(checked, 0));
        ::SendMessageA(bar, TB_INDETERMINATE, m_nID, MAKELPARAM(check == 2, 0));
    }
    void SetRadio(BOOL on) override { SetCheck(on ? 1 : 0); }
    void SetText(const char*) override {}
};
}  // namespace

// Bits are removed before others are added, so a bit named in both ends up set.
void CToolBarCtrl::ModifyStyle(DWORD remove, DWORD add)
{
    DWORD style = GetStyle();
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, LONG_PTR((style & ~remove) | add));
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The control uses the image list but does not own it, so the window goes first and the list after
// it.
CToolBar::~CToolBar()
{
    if (m_hWnd)
        ::DestroyWindow(m_hWnd);
    if (images_)
        ImageList_Destroy(images_);
}

BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id)
{
    return CreateEx(parent, 0, style, CRect(0, 0, 0, 0), id);
}

BOOL CToolBar::CreateEx(CWnd* parent, DWORD ctrlStyle, DWORD style, CRect, UINT id)
{
    // Bar styles share bits with the control's own styles: only the window part goes to
    // the window. Tooltips are always made; the bar style decides whether they show.
    DWORD wndStyle = (style & 0xFF000000) | WS_CHILD | WS_CLIPSIBLINGS | (ctrlStyle & 0xFFFF) | TBSTYLE_TOOLTIPS |
                     CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_BAR_CLASSES};
    ::InitCommonControlsEx(&icc);
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, wndStyle, 0, 0, 0, 0, FwHwnd(parent),
                        HMENU(UINT_PTR(id)), nullptr))
        return FALSE;
    // The control needs the structure size before any button is added, to know which TBBUTTON
    // layout it is given.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    // Clicks and tooltip requests go to the frame even while the bar floats.
    InitBar(parent, style, id);
    if (m_pDockSite)
        SendMessage(TB_SETPARENT, WPARAM(m_pDockSite->m_hWnd));
    SetSizes(m_sizeButton, m_sizeImage);
    return TRUE;
}

// The sizes are also kept here: SetImages counts images by the width, and CalcFixedLayout uses the
// button size for an empty bar.
void CToolBar::SetSizes(SIZE button, SIZE image)
{
    m_sizeButton = button;
    m_sizeImage = image;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELPARAM(image.cx, image.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELPARAM(button.cx, button.cy));
}

BOOL CToolBar::LoadToolBar(UINT id) { return LoadToolBar(MAKEINTRESOURCEA(id)); }

// The same resource name finds both the button list and the bitmap.
BOOL CToolBar::LoadToolBar(LPCSTR name)
{
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = ::FindResourceA(inst, name, DV_RT_TOOLBAR);
    if (!res)
        return FALSE;
    DWORD size = ::SizeofResource(inst, res);
    const WORD* data = static_cast<const WORD*>(::LockResource(::LoadResource(inst, res)));
    // version, image width, image height, count, then the ids.
    if (!data || size < 8 || data[0] != 1 || data[1] == 0 || data[2] == 0 || size < 8u + 2u * data[3])
        return FALSE;
    std::vector<UINT> ids(data + 4, data + 4 + data[3]);
    // Buttons are 7 pixels larger than their image each way: 16 x 15 images give 23 x 22 buttons.
    // This must precede SetImages, which reads the new image width.
    SetSizes(CSize(data[1] + 7, data[2] + 7), CSize(data[1], data[2]));
    if (!SetImages(HBITMAP(::LoadImageA(inst, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION))))
        return FALSE;
    return SetButtons(ids.data(), int(ids.size()));
}

BOOL CToolBar::LoadBitmap(UINT id)
{
    return SetImages(HBITMAP(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                          LR_CREATEDIBSECTION)));
}

// Takes over the bitmap: once it is not null it is deleted here, whether or not the list could be
// made. On failure the previous images stay in use.
BOOL CToolBar::SetImages(HBITMAP bmp)
{
    // An image list replaces the images as a whole, so a toolbar can be loaded again with
    // other buttons or another image size. Light grey is the images' transparent colour.
    if (!bmp)
        return FALSE;
    BITMAP bm{};
    ::GetObjectA(bmp, sizeof bm, &bm);
    // An 80 pixel wide strip of 16 pixel images holds 5.
    int count = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
    HIMAGELIST list = ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR24 | ILC_MASK, count, 4);
    if (list && ImageList_AddMasked(list, bmp, RGB(192, 192, 192)) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    ::DeleteObject(bmp);
    if (!list)
        return FALSE;
    // The control is switched to the new list before the old one is destroyed, so it never refers
    // to a dead list.
    SendMessage(TB_SETIMAGELIST, 0, LPARAM(list));
    if (images_)
        ImageList_Destroy(images_);
    images_ = list;
    return TRUE;
}

// Replaces all buttons; a count of 0 just empties the bar, and a null ids makes every entry a
// separator.
BOOL CToolBar::SetButtons(const UINT* ids, int count)
{
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    std::vector<TBBUTTON> buttons(static_cast<size_t>(count));
    int image = 0;
    for (int i = 0; i < count; ++i) {
        TBBUTTON& b = buttons[size_t(i)];
        b = TBBUTTON{};
        if (!ids || ids[i] == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
            // For a separator iBitmap is its width in pixels, not an image.
            b.iBitmap = 6;
        } else {
            b.idCommand = int(ids[i]);
            // Images are numbered over real buttons only: for a button, a separator and a button,
            // the images are 0 and 1.
            b.iBitmap = image++;
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
        }
    }
    if (count && !SendMessage(TB_ADDBUTTONSA, WPARAM(count), LPARAM(buttons.data())))
        return FALSE;
    // The new buttons carry no wrap state, so the flag must say so; otherwise CalcFixedLayout
    // could think a vertical bar was already wrapped.
    vertical_ = FALSE;
    if (m_pDockSite)
        m_pDockSite->RecalcLayout();
    return TRUE;
}

int CToolBar::GetCount() const { return int(SendMessage(TB_BUTTONCOUNT)); }

// A bad index gives 0, a separator ID_SEPARATOR.
UINT CToolBar::GetItemID(int index) const
{
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, WPARAM(index), LPARAM(&b)))
        return 0;
    return (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : UINT(b.idCommand);
}

int CToolBar::CommandToIndex(UINT id) const { return int(SendMessage(TB_COMMANDTOINDEX, id)); }

void CToolBar::GetItemRect(int index, LPRECT r) const { SendMessage(TB_GETITEMRECT, WPARAM(index), LPARAM(r)); }

void CToolBar::GetButtonInfo(int index, UINT& id, UINT& style, int& image) const
{
    TBBUTTON b{};
    SendMessage(TB_GETBUTTON, WPARAM(index), LPARAM(&b));
    id = (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : UINT(b.idCommand);
    // Packs the style into the low 16 bits and the state above them: an enabled plain button gives
    // 0x00040000. SetButtonInfo unpacks the same form.
    style = b.fsStyle | (UINT(b.fsState) << 16);
    image = b.iBitmap;
}

void CToolBar::SetButtonInfo(int index, UINT id, UINT style, int image)
{
    TBBUTTON b{};
    if (!SendMessage(TB_GETBUTTON, WPARAM(index), LPARAM(&b)))
        return;
    b.idCommand = int(id);
    b.fsStyle = BYTE(style);
    // A zero upper half leaves the state alone, so a caller passing only style bits keeps the
    // button enabled or checked as it was.
    if (style >> 16)
        b.fsState = BYTE(style >> 16);
    b.iBitmap = image;
    // The button is replaced by deleting it and inserting the changed copy at the same index, so
    // the positions of the others do not change.
    SendMessage(TB_DELETEBUTTON, WPARAM(index));
    SendMessage(TB_INSERTBUTTONA, WPARAM(index), LPARAM(&b));
}

UINT CToolBar::GetButtonStyle(int index) const
{
    UINT id, style;
    int image;
    GetButtonInfo(index, id, style, image);
    return style;
}

void CToolBar::SetButtonStyle(int index, UINT style)
{
    UINT id, old;
    int image;
    GetButtonInfo(index, id, old, image);
    SetButtonInfo(index, id, style, image);
}

// TBSTATE_WRAP ends the row after a button, so setting it on all of them stacks the bar into one
// column.
void CToolBar::SetWrapped(BOOL vertical)
{
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        TBBUTTON b{};
        SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
        BYTE state = vertical ? BYTE(b.fsState | TBSTATE_WRAP) : BYTE(b.fsState & ~TBSTATE_WRAP);
        if (state != b.fsState) {
            // A separator has no command: its state changes by index.
            TBBUTTONINFOA info{};
            info.cbSize = sizeof info;
            info.dwMask = TBIF_STATE | TBIF_BYINDEX;
            info.fsState = state;
            SendMessage(TB_SETBUTTONINFOA, WPARAM(i), LPARAM(&info));
        }
    }
    vertical_ = vertical;
}

CSize CToolBar::CalcFixedLayout(BOOL, BOOL horz)
{
    if (!m_hWnd)
        return CSize(0, 0);
    // Wrapping moves the buttons, so it has to happen before they are measured; it is skipped when
    // the direction has not changed.
    if (vertical_ != !horz)
        SetWrapped(!horz);
    int n = GetCount();
    CSize size(0, 0);
    for (int i = 0; i < n; ++i) {
        CRect r;
        GetItemRect(i, &r);
        // The furthest right and bottom edges of the buttons give the size. If three buttons end
        // at 23, 46 and 69 with a bottom of 22, the bar is 69 x 22 plus its borders.
        size.cx = std::max(size.cx, r.right);
        size.cy = std::max(size.cy, r.bottom);
    }
    if (n == 0)
        size = m_sizeButton;
    return CSize(size.cx + m_cxLeftBorder + m_cxRightBorder, size.cy + m_cyTopBorder + m_cyBottomBorder);
}

// TB_HITTEST answers with a negative number when the point is not on a button, so gaps count as
// background.
BOOL CToolBar::HitsBarBackground(CPoint pt)
{
    return SendMessage(TB_HITTEST, 0, LPARAM(&pt)) < 0;
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* target, BOOL disableIfNoHandler)
{
    CToolCmdUI state;
    state.m_pOther = this;
    int n = GetCount();
    state.m_nIndexMax = UINT(n);
    for (int i = 0; i < n; ++i) {
        TBBUTTON b{};
        SendMessage(TB_GETBUTTON, WPARAM(i), LPARAM(&b));
        if (b.fsStyle & TBSTYLE_SEP)
            continue;
        state.m_nIndex = UINT(i);
        state.m_nID = UINT(b.idCommand);
        // The object is reused for the next button, so the mark left by Enable must not carry
        // over.
        state.m_bEnableChanged = FALSE;
        state.DoUpdate(target, disableIfNoHandler);
    }
}
