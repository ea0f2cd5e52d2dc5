/*
 * Shows the filter preview inside the modules' dialogs and keeps it in step with their controls.
 * PreviewArea is a subclassed control that paints a PreviewProxy; each dialog runs the engine into
 * that proxy when a setting changes and then repaints the area. A show flag selects filtered or
 * unfiltered pixels, and the engine is skipped while it is 0. In the art module a drag goes from
 * the area to ParamDialog as WM_USER + 11, + 10 and + 12, with a new crop at each step and
 * filtering only at the end.
 */
#include "frame/dialogs.h"

#include <algorithm>
#include <vector>

#include "frame/frame_ids.h"
#include "win/gdi.h"

namespace qdf {

// ---- painting the proxy ------------------------------------------------------------------

bool PaintPlaceholder(HDC dc, int width, int height)
{
    char text[256] = {};
    const int length = LoadStringA(AfxGetResourceHandle(), IDS_PREVIEW_UNAVAILABLE, text, sizeof text);
    // False tells PaintProxy to draw a crossed box instead.
    if (length <= 0)
        return false;
    Rectangle(dc, -2, -2, width + 2, height + 2);
    SetBkMode(dc, TRANSPARENT);
    LOGFONTA lf{};
    lf.lfHeight = 11;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = PROOF_QUALITY;
    // The face name is a Japanese gothic face, given as its Shift-JIS bytes.
    static const unsigned char face[] = {0x82, 0x6C, 0x82, 0x72, 0x20, 0x83, 0x53, 0x83,
                                         0x56, 0x83, 0x62, 0x83, 0x4E, 0x00};
    memcpy(lf.lfFaceName, face, sizeof face);
    win::GdiObject<HFONT> font(CreateFontIndirectA(&lf));
    // Locals are destroyed in reverse order, so the selection ends before the font goes; keep font
    // declared first.
    win::SelectScope selectFont(dc, font);
    // Cumulative widths of the characters (up to 1280 pixels).
    std::vector<int> ends(size_t(length), 0);
    int fit = 0;
    SIZE whole{};
    // ends[i] becomes the width up to and including character i; only the first fit entries are
    // used below.
    GetTextExtentExPointA(dc, text, length, 1280, &fit, ends.data(), &whole);
    if (fit <= 0)
        return true;
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    // A line height of zero would keep the loop below from ever moving down, hence the fallback.
    const int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 11;
    int next = 0;  // first character of the next piece
    // The text repeats until the area is full and may break anywhere. With ends 5, 10, 15 and
    // width 14, the first line takes two characters (1 + 10 < 13, but 1 + 15 is not); the second
    // takes the third, x becomes 6, next returns to 0 and the first character follows on the same
    // line.
    for (int y = 2; y + lineHeight <= height; y += lineHeight) {
        int x = 1;
        while (x < width - 1) {
            // The piece from `next` ends at the last character that still fits.
            const int base = next > 0 ? ends[size_t(next - 1)] : 0;
            int end = next;
            while (end < fit && x + ends[size_t(end)] - base < width - 1)
                ++end;
            // Not one more character fits. Without this exit the inner loop would not end; next is
            // kept for the following line.
            if (end == next)
                break;
            TextOutA(dc, x, y, text + next, end - next);
            x += ends[size_t(end - 1)] - base;
            next = end >= fit ? 0 : end;
            if (end < fit)
                break;  // the line is full
        }
    }
    return true;
}

void PaintProxy(PreviewProxy& proxy, const FilterRecord& record, HDC dc, bool artModule)
{
    SetUpPixelMap(proxy, record, artModule);
    PIDisplayPixelsProc display = proxy.displayPixels ? proxy.displayPixels : record.displayPixels;
    if (artModule) {
        if (display)
            display(&proxy.pixelMap, &proxy.pixelMap.bounds, 0, 0, dc);
        return;
    }
    if (display) {
        display(&proxy.pixelMap, &proxy.pixelMap.bounds, 0, 0, dc);
        return;
    }
    const int w = proxy.width, h = proxy.height;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, w - 1, h - 1);
    const bool painted = PaintPlaceholder(dc, w, h);
    RestoreDC(dc, saved);
    if (!painted) {
        HGDIOBJ old = SelectObject(dc, GetStockObject(NULL_BRUSH));
        Rectangle(dc, -1, -1, w + 1, h + 1);
        SelectObject(dc, old);
        MoveToEx(dc, 0, 0, nullptr);
        LineTo(dc, w, h);
        MoveToEx(dc, 0, h, nullptr);
        LineTo(dc, w, 0);
    }
}

// ---- the preview area --------------------------------------------------------------------

BEGIN_MESSAGE_MAP(PreviewArea, CWnd)
    ON_WM_PAINT()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_LBUTTONUP()
    ON_WM_SETCURSOR()
    ON_WM_NCHITTEST()
END_MESSAGE_MAP()

BOOL PreviewArea::Attach(CWnd* dialog, int id)
{
    if (!SubclassDlgItem(UINT(id), dialog))
        return FALSE;
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    ::MapWindowPoints(nullptr, dialog->m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    // The window takes the proxy's size plus 3 and stays centred on its place in the dialog: a
    // proxy 100 wide in a control from 10 to 130 gets width 103 and left edge 70 - 51 = 19. The
    // corners were mapped from screen to dialog coordinates because a child is positioned in
    // those.
    const int w = (proxy_ ? proxy_->width : 0) + 3, h = (proxy_ ? proxy_->height : 0) + 3;
    const int cx = (rc.left + rc.right) / 2, cy = (rc.top + rc.bottom) / 2;
    ::SetWindowPos(m_hWnd, nullptr, cx - w / 2, cy - h / 2, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void PreviewArea::PaintContent(HDC dc)
{
    if (!proxy_ || !module_.record())
        return;
    const bool art = module_.traits().kind == ModuleKind::Art;
    // The dialog's flag is read at paint time, so OnPanStart can switch to the unfiltered picture
    // just by setting it to 0.
    if (art && showFlag_)
        proxy_->showResult = *showFlag_;
    PaintProxy(*proxy_, *module_.record(), dc, art);
}

void PreviewArea::OnPaint()
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even with nothing to draw, because an update region left in
    // place would keep bringing WM_PAINT back.
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    PaintContent(dc);
    ::EndPaint(m_hWnd, &ps);
}

// The art module's area pans the crop shown.
void PreviewArea::OnLButtonDown(UINT flags, CPoint point)
{
    if (module_.traits().kind != ModuleKind::Art) {
        Default();
        return;
    }
    if (module_.state.previewReplacement) {
        // The parent hears of the drag before the first move. The capture then keeps moves and the
        // button release coming when the pointer leaves the area.
        last_ = point;
        panning_ = true;
        ::SendMessageA(::GetParent(m_hWnd), WM_USER + 11, 0, 0);
        ::SetCapture(m_hWnd);
    } else {
        CString text, caption;
        text.LoadString(IDS_CANT_REPLACE_PREVIEW);
        caption.LoadString(IDS_MODULE_CAPTION);
        ::MessageBoxA(::GetParent(m_hWnd), text, caption, MB_OK | MB_ICONSTOP);
    }
    (void)flags;
}

void PreviewArea::OnMouseMove(UINT, CPoint point)
{
    if (!panning_) {
        Default();
        return;
    }
    if (point.x != last_.x || point.y != last_.y) {
        // Old minus new: a drag of 10 pixels to the right gives -10, which moves the crop left so
        // that the picture follows the pointer. Passing the address of a local works because
        // SendMessage returns only after the parent has handled it.
        POINT delta{last_.x - point.x, last_.y - point.y};
        ::SendMessageA(::GetParent(m_hWnd), WM_USER + 10, 0, LPARAM(&delta));
        last_ = point;
    }
}

void PreviewArea::OnLButtonUp(UINT, CPoint)
{
    if (!panning_) {
        Default();
        return;
    }
    panning_ = false;
    ::SendMessageA(::GetParent(m_hWnd), WM_USER + 12, 0, 0);
    ::ReleaseCapture();
}

// A static control is transparent to the mouse; the preview takes its clicks.
LRESULT PreviewArea::OnNcHitTest(CPoint)
{
    return HTCLIENT;
}

BOOL PreviewArea::OnSetCursor(CWnd*, UINT, UINT)
{
    if (module_.traits().kind != ModuleKind::Art)
        return BOOL(Default());
    HCURSOR cursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(panning_ ? IDC_PANNING_CURSOR : IDC_PAN_CURSOR));
    if (!cursor)
        return BOOL(Default());
    ::SetCursor(cursor);
    return TRUE;
}

// ---- the distortion module's preview dialog ---------------------------------------------

BEGIN_MESSAGE_MAP(PreviewDialog, CDialog)
    ON_BN_CLICKED(IDC_DIST_PREVIEW_CHECK, OnPreviewCheck)
    ON_BN_CLICKED(IDC_DIALOG_HELP, OnHelpButton)
    ON_WM_HELPINFO()
END_MESSAGE_MAP()

PreviewDialog::PreviewDialog(UINT templateId, FilterModule& module, PreviewProxy* proxy, FilterEngine* engine,
                             int helpTopic)
    : CDialog(templateId, CWnd::FromHandle(module.HostWindow())),
      module_(module),
      proxy_(proxy),
      engine_(engine),
      helpTopic_(helpTopic)
{
}

PreviewDialog::~PreviewDialog()
{
    delete area_;
}

PreviewArea* PreviewDialog::MakePreviewArea()
{
    return new PreviewArea(module_, proxy_);
}

BOOL PreviewDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    area_ = MakePreviewArea();
    area_->Attach(this, IDC_DIST_PREVIEW);
    // A non-zero stored value becomes 1, as later tests compare with exactly 1.
    showResult_ = module_.ProfileInt("PREVIEW", "SHOW", 1) ? 1 : 0;
    if (proxy_)
        proxy_->showResult = showResult_;
    CheckDlgButton(IDC_DIST_PREVIEW_CHECK, UINT(showResult_));
    return TRUE;
}

void PreviewDialog::RepaintPreview()
{
    if (area_ && area_->m_hWnd) {
        ::InvalidateRect(area_->m_hWnd, nullptr, FALSE);
        ::UpdateWindow(area_->m_hWnd);
    }
}

void PreviewDialog::UpdatePreview()
{
    // While the unfiltered picture shows, the result may fall behind the settings; OnPreviewCheck
    // catches up by calling this when the box is ticked.
    if (!proxy_ || showResult_ != 1)
        return;
    if (engine_)
        engine_->RunPreview(*proxy_);
    RepaintPreview();
}

void PreviewDialog::OnPreviewCheck()
{
    showResult_ = IsDlgButtonChecked(IDC_DIST_PREVIEW_CHECK) ? 1 : 0;
    if (proxy_)
        proxy_->showResult = showResult_;
    if (showResult_ == 1)
        UpdatePreview();
    else
        RepaintPreview();
}

void PreviewDialog::OnOK()
{
    module_.WriteProfileInt("PREVIEW", "SHOW", showResult_);
    CDialog::OnOK();
}

void PreviewDialog::OnCancel()
{
    // The check box state is stored on Cancel as well as on OK.
    module_.WriteProfileInt("PREVIEW", "SHOW", showResult_);
    CDialog::OnCancel();
}

void PreviewDialog::OnHelpButton()
{
    ShowModuleHelp(m_hWnd, helpTopic_);
}

BOOL PreviewDialog::OnHelpInfo(HELPINFO*)
{
    ShowModuleHelp(m_hWnd, helpTopic_);
    return TRUE;
}

BOOL PreviewDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYUP && msg->wParam == VK_F1) {
        ShowModuleHelp(m_hWnd, helpTopic_);
        return TRUE;
    }
    return CDialog::PreTranslateMessage(msg);
}

// ---- the art module's parameter dialog ---------------------------------------------------

namespace {

// Ties a slider to the label showing its value and to an index in the parameter block: 1002
// updates label 1012 and block_[1]. Index 4 is also written by OnBrushCommand, with a command id.
struct SliderBinding {
    int slider, label, param;
};
const SliderBinding kSliders[] = {{1001, 1010, 0}, {1002, 1012, 1}, {1004, 1013, 2}, {1006, 1015, 3}, {1008, 1018, 4}};

}  // namespace

BEGIN_MESSAGE_MAP(ParamDialog, CDialog)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_ART_PREVIEW_CHECK, OnPreviewCheck)
    ON_BN_CLICKED(IDC_DIALOG_HELP, OnHelpButton)
    ON_BN_CLICKED(1007, OnPickerClick)
    ON_COMMAND_RANGE(25000, 25010, OnBrushCommand)
    ON_MESSAGE(WM_USER + 10, OnPanMove)
    ON_MESSAGE(WM_USER + 11, OnPanStart)
    ON_MESSAGE(WM_USER + 12, OnPanEnd)
END_MESSAGE_MAP()

ParamDialog::ParamDialog(FilterEngine* engine, UINT templateId, FilterModule& module, PreviewProxy* proxy,
                         int helpTopic, int32_t* block)
    : CDialog(templateId, CWnd::FromHandle(module.HostWindow())),
      module_(module),
      proxy_(proxy),
      engine_(engine),
      block_(block),
      area_(module, proxy),
      helpTopic_(helpTopic)
{
    // The area reads the flag through this address at each paint; both are members of the dialog,
    // so it stays valid.
    area_.SetShowFlag(&showFlag);
}

ParamDialog::~ParamDialog()
{
    for (int i = 0; i < ownedCount_; ++i)
        delete owned_[i];
    if (popup)
        DestroyMenu(popup);
}

void ParamDialog::Own(CObject* object)
{
    // The list takes 24 objects. A further one is deleted at once, so the caller must not go on
    // using it.
    if (ownedCount_ < 24)
        owned_[ownedCount_++] = object;
    else
        delete object;
}

BOOL ParamDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (block_) {
        char key[8];
        // The block's present value is passed as the default for a key the profile lacks. A key
        // such as Param7 takes 7 of the 8 bytes with its terminator.
        for (int i = 0; i < 7; ++i) {
            wsprintfA(key, "Param%d", i + 1);
            block_[i] = module_.ProfileInt(section, key, block_[i]);
        }
    }
    showFlag = module_.ProfileInt("PREVIEW", "SHOW", 1) ? 1 : 0;
    CheckDlgButton(IDC_ART_PREVIEW_CHECK, UINT(showFlag));
    area_.Attach(this, IDC_ART_PREVIEW);
    // This comes after the block and the flag are set; no repaint is forced, as the area is
    // painted when the dialog appears.
    UpdatePreview(false);
    return TRUE;
}

void ParamDialog::UpdatePreview(bool repaint)
{
    // Only the engine run depends on the flag. The repaint below does not, since switching the
    // flag off still has to bring up the source pixels.
    if (engine_ && block_ && proxy_ && showFlag == 1) {
        CWaitCursor wait;
        engine_->RunPreview(*proxy_);
    }
    if (repaint && area_.m_hWnd) {
        ::InvalidateRect(area_.m_hWnd, nullptr, FALSE);
        ::UpdateWindow(area_.m_hWnd);
    }
}

void ParamDialog::OnHScroll(UINT code, UINT pos, CScrollBar* bar)
{
    const HWND wnd = bar ? bar->m_hWnd : nullptr;
    const int id = wnd ? ::GetDlgCtrlID(wnd) : 0;
    // While the thumb is dragged (code 5) only the label follows; storing the value and running
    // the engine wait for a settled code.
    const bool settled = code <= 4 || code == 7;
    bool bound = false;
    for (const SliderBinding& b : kSliders) {
        if (b.slider != id)
            continue;
        bound = true;
        // The control is asked for its position because pos carries it only with the thumb codes.
        const int value = int(::SendMessageA(wnd, TBM_GETPOS, 0, 0));
        if (settled || code == 5)
            SetDlgItemInt(b.label, UINT(value), TRUE);
        if (settled) {
            if (block_)
                block_[b.param] = value;
            UpdatePreview(true);
        }
    }
    if (!bound && settled)
        UpdatePreview(true);
    CDialog::OnHScroll(code, pos, bar);
}

void ParamDialog::OnPreviewCheck()
{
    showFlag = IsDlgButtonChecked(IDC_ART_PREVIEW_CHECK) ? 1 : 0;
    UpdatePreview(true);
}

void ParamDialog::OnHelpButton()
{
    ShowModuleHelp(m_hWnd, helpTopic_);
}

void ParamDialog::OnPickerClick()
{
    if (!popup)
        return;
    // The menu opens at the centre of control 1007, in screen coordinates. A chosen id from 25000
    // to 25010 comes back as a command to OnBrushCommand.
    RECT rc;
    HWND picker = ::GetDlgItem(m_hWnd, 1007);
    if (!picker)
        return;
    ::GetWindowRect(picker, &rc);
    ::TrackPopupMenu(popup, TPM_LEFTALIGN, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2, 0, m_hWnd, nullptr);
}

void ParamDialog::OnBrushCommand(UINT id)
{
    if (int(id) == brushCommand)
        return;
    brushCommand = int(id);
    // The command id itself is stored, not an index counted from 0.
    if (block_)
        block_[4] = int(id);
    RebuildBrushPicker(popup ? GetMenuItemCount(popup) : 0);
    UpdatePreview(true);
}

LRESULT ParamDialog::OnPanMove(WPARAM, LPARAM lp)
{
    const POINT* d = reinterpret_cast<const POINT*>(lp);
    FilterRecord* r = module_.record();
    if (!d || !r || !proxy_)
        return 0;
    const int w = proxy_->width, h = proxy_->height;
    // outRect holds the crop on show, so the step is added to it and the sum kept inside the
    // filter rectangle. With edges 0 and 500, width 100, left 390 and a step of 20, the sum 410 is
    // cut to 400.
    const int left = std::max(int(r->filterRect.left), std::min(r->outRect.left + int(d->x), r->filterRect.right - w));
    const int top = std::max(int(r->filterRect.top), std::min(r->outRect.top + int(d->y), r->filterRect.bottom - h));
    module_.BuildProxy(MakeRect(top, left, top + h, left + w));
    // No engine run here: OnPanStart has set showFlag to 0, so the new crop is painted unfiltered
    // until OnPanEnd restores the flag.
    if (area_.m_hWnd) {
        ::InvalidateRect(area_.m_hWnd, nullptr, FALSE);
        ::UpdateWindow(area_.m_hWnd);
    }
    return 0;
}

LRESULT ParamDialog::OnPanStart(WPARAM, LPARAM)
{
    savedShowFlag = showFlag;
    showFlag = 0;
    return 0;
}

LRESULT ParamDialog::OnPanEnd(WPARAM, LPARAM)
{
    showFlag = savedShowFlag;
    UpdatePreview(true);
    return 0;
}

void ParamDialog::OnOK()
{
    module_.WriteProfileInt("PREVIEW", "SHOW", showFlag);
    if (block_) {
        char key[8];
        for (int i = 0; i < 7; ++i) {
            wsprintfA(key, "Param%d", i + 1);
            module_.WriteProfileInt(section, key, block_[i]);
        }
    }
    CDialog::OnOK();
}

// ---- the About box -----------------------------------------------------------------------

namespace {

// A modal box whose text is the module's caption string, set after the base OnInitDialog.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(CWnd* parent) : CDialog(IDD_FILTER_ABOUT, parent) {}
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        CString text;
        text.LoadString(IDS_MODULE_CAPTION);
        SetDlgItemText(IDC_ABOUT_TEXT, text);
        return TRUE;
    }
};

}  // namespace

void ShowAboutBox(HWND owner)
{
    CAboutDlg dlg(CWnd::FromHandle(owner));
    dlg.DoModal();
}

}  // namespace qdf
