// Buttonize: the command, the bevel run on the live image and the options dialog.
#include "buttonize.h"

#include <algorithm>
#include <cstring>

#include "command_services.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "image_helpers.h"
#include "image_rules.h"
#include "qdfrg.h"
#include "win/fragment.h"
#include "win/gdi.h"

namespace {

const char kSection[] = "BUTTONIZE";

// Without an application object the fallback is returned, just as for a setting that has not been
// stored yet.
int ProfileInt(const char* key, int fallback)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(kSection, key, fallback)) : fallback;
}

void WriteProfile(const char* key, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(kSection, key, value);
}

// The selection's bounding rectangle cut to the image (the whole image without one), as
// left, top, right, bottom with rows counted bottom-up.
RECT ButtonRect(CDocEdit& doc)
{
    // Starts from the whole image and narrows it, so a failed bound query leaves the whole image.
    // For an image 100 wide and a bound with x -10 and width 50, left becomes 0 and right 40. A
    // selection wholly outside gives right <= left or bottom <= top, which ApplyButtonize rejects.
    WA* image = doc.Image();
    RECT r{0, 0, image ? image->m_nWidth : 0, image ? image->m_nHeight : 0};
    if (QNFRG selection = doc.Selection()) {
        QNRect bound{0, 0, 0, 0};
        if (GetFragmentBoundRect(selection, &bound)) {
            r.left = std::max<LONG>(bound.x, 0);
            r.top = std::max<LONG>(bound.y, 0);
            r.right = std::min<LONG>(bound.x + bound.width, r.right);
            r.bottom = std::min<LONG>(bound.y + bound.height, r.bottom);
        }
    }
    return r;
}

// The work buffer: a packed 8-bit bitmap (header, grey palette, rows) in zero-filled
// movable memory, locked once for as long as it is kept.
HGLOBAL NewWorkBuffer(int width, int height)
{
    // Bitmap rows are padded to a multiple of 4 bytes: width 5 gives a stride of 8.
    const size_t stride = size_t((width + 3) & ~3);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD) +
                                                                  stride * size_t(height));
    if (!block)
        return nullptr;
    // This lock is still held on return. ReleaseButtonizeBuffers undoes it, and WorkBits relies on
    // it.
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (!header) {
        GlobalFree(block);
        return nullptr;
    }
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = 8;
    header->biCompression = BI_RGB;
    auto* grey = reinterpret_cast<RGBQUAD*>(header + 1);
    for (int i = 0; i < 256; ++i)
        grey[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    return block;
}

BYTE* WorkBits(HGLOBAL block)
{
    // Locking again only raises the lock count and yields the same address. The pointer stays
    // valid after the unlock because the block cannot move while the first lock is held.
    auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(block));
    if (!header)
        return nullptr;
    GlobalUnlock(block);   // the lock taken at creation stays
    return reinterpret_cast<BYTE*>(header) + sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
}

// The angle and the pressed state are not passed on: they reach the bevel only through lightX and
// lightY, so those must be computed beforehand.
ButtonizeValues ValuesOf(const BUTTONIZEPARAMS& p)
{
    ButtonizeValues v;
    v.size = p.size;
    v.lightX = p.lightX;
    v.lightY = p.lightY;
    v.type = p.type;
    v.contrast = p.contrast;
    v.colourBorder = p.colourBorder != FALSE;
    return v;
}

}  // namespace

void InitButtonizeParams(BUTTONIZEPARAMS* p, CDocEdit& doc)
{
    // Clearing also nulls mask and work, which ApplyButtonize reads as "not built yet" and
    // ReleaseButtonizeBuffers as "nothing to free".
    memset(p, 0, sizeof *p);
    p->size = 30;
    p->lightZ = p->lightX = p->lightY = 2364;
    p->type = 0;
    p->contrast = 50;
    p->angle = 225;
    p->pressed = FALSE;
    QNFRG selection = doc.Selection();
    p->colourBorder = !selection || GetFragmentType(selection) == 1;
}

// The bevel is drawn over whatever pixels the image holds, so a second call bevels the result of
// the first. Callers that want a fresh result restore the saved pixels before calling, as Preview
// does. An empty rectangle or a failed allocation returns without repainting.
void ApplyButtonize(CDocEdit& doc, BUTTONIZEPARAMS* p)
{
    WA* image = doc.Image();
    if (!image || !p)
        return;
    const RECT r = ButtonRect(doc);
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width <= 0 || height <= 0)
        return;
    QNFRG selection = doc.Selection();
    CWaitCursor wait;
    const ButtonizeValues values = ValuesOf(*p);
    if (!selection || GetFragmentType(selection) == 1) {
        COLORREF paint = 0, paper = 0;
        CommandServices()->GetColors(&paint, &paper);
        int paintIndex = -1, paperIndex = -1;
        CommandServices()->GetColorIndexes(&paintIndex, &paperIndex);
        // When there is no index for the paint colour, its weighted brightness stands in. Pure red
        // gives 255 * 30 / 100 = 76.
        if (paintIndex < 0)
            paintIndex = (GetRValue(paint) * 30 + GetGValue(paint) * 59 + GetBValue(paint) * 11) / 100;
        BevelRectangle(win::ViewOf(image), r.left, r.top, r.right, r.bottom, values,
                       pixel::Rgb{GetRValue(paint), GetGValue(paint), GetBValue(paint)}, paintIndex);
    } else {
        // The mask depends only on the selection and its rectangle, not on the dialog's values, so
        // it is built at the first preview and reused until ReleaseButtonizeBuffers.
        if (!p->mask) {
            const QNRect rect{r.left, r.top, width, height};
            win::Fragment mask(CreateEmptyMask(&rect));
            if (!mask)
                return;
            PutFragmentToMask(mask.get(), selection, FRGMASK_SHAPE);
            // The mask image is kept in the params after the local fragment is gone; it is given
            // back by Release in ReleaseButtonizeBuffers.
            p->mask = GetMaskWA(mask.get());
            if (!p->mask)
                return;
        }
        if (!p->work && !(p->work = NewWorkBuffer(width, height)))
            return;
        BYTE* bits = WorkBits(p->work);
        // BevelShape gets one width and height for both image and mask, so a cached mask of
        // another size must not be used.
        if (!bits || p->mask->m_nWidth != width || p->mask->m_nHeight != height)
            return;
        const ptrdiff_t stride = (width + 3) & ~3;
        // The buffer still holds the previous preview's data. Row padding is cleared too: 5 x 3
        // pixels take 8 * 3 = 24 bytes.
        memset(bits, 0, size_t(stride) * size_t(height));
        const pixel::ImageView mask = win::ViewOf(p->mask);
        BevelShape(win::ViewOf(image), r.left, r.top, width, height, mask.Row(0), mask.stride, bits, stride, values);
    }
    doc.ShowImageChanged();
}

// Both pointers are nulled, so a second call does nothing and a later ApplyButtonize builds the
// buffers anew.
void ReleaseButtonizeBuffers(BUTTONIZEPARAMS* p)
{
    if (p->mask)
        p->mask->Release();
    p->mask = nullptr;
    if (p->work) {
        GlobalUnlock(p->work);
        GlobalFree(p->work);
    }
    p->work = nullptr;
}

void EffectsButtonize(CDocEdit& doc)
{
    // Pending pastes and text are finished before the dialog copies the image as its backup.
    doc.CommitPendingPastes();
    CommandServices()->FinishText();
    if (!doc.Image())
        return;
    BUTTONIZEPARAMS params;
    InitButtonizeParams(&params, doc);
    {
        // The dialog keeps a pointer to params, so params is declared outside this block and its
        // buffers are released only after the dialog is gone.
        CButtonizeDlg dlg(&doc, CWnd::FromHandle(CommandServices()->MainWindow()));
        dlg.m_pParams = &params;
        dlg.DoModal();
    }
    ReleaseButtonizeBuffers(&params);
}

// ---- the options dialog ------------------------------------------------------------------

void CBorderTypeCombo::DrawItem(LPDRAWITEMSTRUCT di)
{
    // An empty combo box sends item ID -1, which the cast to int makes visible as a negative
    // number.
    if (int(di->itemID) < 0 || int(di->itemID) > 1)
        return;
    const RECT& r = di->rcItem;
    ::FillRect(di->hDC, &r, ::GetSysColorBrush(COLOR_WINDOW));
    const UINT id = di->itemID == 0 ? IDB_BUTTONIZE_FLAT : IDB_BUTTONIZE_SOFT;
    win::GdiObject<HBITMAP> bitmap(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
    if (!bitmap)
        return;
    BITMAP info{};
    ::GetObjectA(bitmap, sizeof info, &info);
    DrawBitmap(di->hDC, r.left + 1, r.top + 1, info.bmWidth, info.bmHeight, bitmap);
    if (di->itemState & ODS_SELECTED) {
        RECT focus{r.left, r.top, r.left + info.bmWidth + 2, r.top + info.bmHeight + 2};
        ::DrawFocusRect(di->hDC, &focus);
    }
}

BEGIN_MESSAGE_MAP(CButtonizeDlg, CHelpDialog)
    ON_EN_CHANGE(IDC_BUTTONIZE_SIZE, OnSizeChange)
    ON_EN_CHANGE(IDC_BUTTONIZE_CONTRAST, OnContrastChange)
    ON_EN_CHANGE(IDC_BUTTONIZE_ANGLE, OnAngleChange)
    ON_CBN_SELCHANGE(IDC_BUTTONIZE_TYPE, OnTypeChange)
    ON_BN_CLICKED(IDC_BUTTONIZE_PRESSED, OnPressed)
    ON_BN_CLICKED(IDC_BUTTONIZE_COLOR_BORDER, OnColourBorder)
    ON_BN_CLICKED(IDC_BUTTONIZE_HELP, OnHelp)
END_MESSAGE_MAP()

CButtonizeDlg::CButtonizeDlg(CDocEdit* doc, CWnd* parent) : CHelpDialog(IDD_BUTTONIZE, parent), m_pDocument(doc)
{
    // Fixed for the dialog's life. RestoreRectangle uses this copy while ApplyButtonize computes
    // its own, so selection and image size must not change while the dialog is open.
    m_rect = ButtonRect(*doc);
    m_bColourBorder = ProfileInt("ColBord", 0) != 0;
}

CButtonizeDlg::~CButtonizeDlg()
{
    // ColBord is saved here, for OK and Cancel alike; the other settings go through WriteSettings.
    // The backup is already null after either button, so the release covers other ways out.
    WriteProfile("ColBord", m_bColourBorder ? 1 : 0);
    if (m_pBackup)
        m_pBackup->Release();
}

// Must run after each change of angle or pressed and before the next preview, since the bevel sees
// only the resulting direction.
void CButtonizeDlg::ComputeLight()
{
    ButtonizeLight(m_pParams->angle, m_pParams->pressed != FALSE, &m_pParams->lightX, &m_pParams->lightY);
}

// Copies between equal positions in both images and does not repaint; the caller has to. Without a
// backup it does nothing.
void CButtonizeDlg::RestoreRectangle()
{
    WA* image = m_pDocument->Image();
    if (!image || !m_pBackup)
        return;
    const POINT at{m_rect.left, m_rect.top};
    WA::Copy(image, at, m_pBackup, at, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, 12);
}

// Values go straight into the params that the preview uses. Each range check directly follows the
// transfer of its field, so that a failure puts the focus on that edit. The colour border box is
// not exchanged here; OnInitDialog and OnColourBorder handle it.
void CButtonizeDlg::DoDataExchange(CDataExchange* dx)
{
    CHelpDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_BUTTONIZE_TYPE, m_typeCombo);
    DDX_Text(dx, IDC_BUTTONIZE_SIZE, m_pParams->size);
    DDV_MinMaxInt(dx, m_pParams->size, 1, m_nLargestSize);
    DDX_Text(dx, IDC_BUTTONIZE_CONTRAST, m_pParams->contrast);
    DDV_MinMaxInt(dx, m_pParams->contrast, 0, 100);
    DDX_Text(dx, IDC_BUTTONIZE_ANGLE, m_pParams->angle);
    DDV_MinMaxInt(dx, m_pParams->angle, 0, 360);
    DDX_CBIndex(dx, IDC_BUTTONIZE_TYPE, m_pParams->type);
    int pressed = m_pParams->pressed ? 1 : 0;
    DDX_Check(dx, IDC_BUTTONIZE_PRESSED, pressed);
    m_pParams->pressed = pressed;
}

BOOL CButtonizeDlg::OnInitDialog()
{
    CHelpDialog::OnInitDialog();
    WA* image = m_pDocument->Image();
    BUTTONIZEPARAMS* p = m_pParams;
    if (!image || !p) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Half the shorter image side, but at least 1: 101 x 60 gives 30, 1 x 1 gives 1.
    m_nLargestSize = std::max(1, std::min(image->m_nWidth, image->m_nHeight) / 2);
    // Stored settings may be out of range or come from a larger image, so each is clamped before
    // it is shown or used.
    p->size = std::min(std::max(ProfileInt("Size", p->size), 1), m_nLargestSize);
    p->contrast = std::min(std::max(ProfileInt("Contrast", p->contrast), 1), 100);
    p->type = std::min(std::max(ProfileInt("Type", p->type), 0), 1);
    p->angle = std::min(std::max(ProfileInt("Angle", p->angle), 0), 360);
    p->pressed = ProfileInt("Pressed", p->pressed) != 0;
    // Up to here p->colourBorder says whether the selection permits a colour border at all.
    // Further down it becomes the user's choice, so this line must come first.
    CheckDlgButton(IDC_BUTTONIZE_COLOR_BORDER, m_bColourBorder && p->colourBorder ? BST_CHECKED : BST_UNCHECKED);
    ComputeLight();
    // The items must exist before UpdateData selects one by index.
    for (const char* item : {"Flat", "Soft"})
        SendDlgItemMessage(IDC_BUTTONIZE_TYPE, CB_ADDSTRING, 0, LPARAM(item));
    // Items as high as the pictures (20 pixels) with a pixel around them.
    SendDlgItemMessage(IDC_BUTTONIZE_TYPE, CB_SETITEMHEIGHT, 0, 22);
    // Index -1 sets the height of the closed field rather than of the list items.
    SendDlgItemMessage(IDC_BUTTONIZE_TYPE, CB_SETITEMHEIGHT, WPARAM(-1), 22);
    // Filling the edits fires their change handlers; m_bInitialising makes those return at once.
    UpdateData(FALSE);
    m_nHelpContext = 23;
    if (p->colourBorder)
        p->colourBorder = m_bColourBorder;
    else
        ::ShowWindow(::GetDlgItem(m_hWnd, IDC_BUTTONIZE_COLOR_BORDER), SW_HIDE);
    // Must come before the first bevel, or the backup would hold processed pixels and Cancel could
    // not undo them.
    m_pBackup = NewImageCopy(image);
    ApplyButtonize(*m_pDocument, p);
    SendDlgItemMessage(IDC_BUTTONIZE_ANGLE_SPIN, UDM_SETRANGE32, 0, 360);
    SendDlgItemMessage(IDC_BUTTONIZE_CONTRAST_SPIN, UDM_SETRANGE32, 0, 100);
    SendDlgItemMessage(IDC_BUTTONIZE_SIZE_SPIN, UDM_SETRANGE32, 1, LPARAM(m_nLargestSize));
    m_bInitialising = FALSE;
    return TRUE;
}

// Restoring first makes each preview start from the saved pixels, so that changes do not pile up.
void CButtonizeDlg::Preview()
{
    RestoreRectangle();
    ApplyButtonize(*m_pDocument, m_pParams);
}

namespace {
// The signed integer in an edit when it lies within lo..hi.
bool EditValue(CWnd* dlg, int id, int lo, int hi, int* out)
{
    // Empty or non-numeric text clears ok. On failure the output is untouched, so a half-typed or
    // out-of-range entry, such as contrast 150, keeps the last valid value and picture.
    BOOL ok = FALSE;
    const int v = int(dlg->GetDlgItemInt(id, &ok, TRUE));
    if (!ok || v < lo || v > hi)
        return false;
    *out = v;
    return true;
}
}  // namespace

void CButtonizeDlg::OnSizeChange()
{
    if (m_bInitialising || !EditValue(this, IDC_BUTTONIZE_SIZE, 1, m_nLargestSize, &m_pParams->size))
        return;
    Preview();
}

void CButtonizeDlg::OnContrastChange()
{
    if (m_bInitialising || !EditValue(this, IDC_BUTTONIZE_CONTRAST, 0, 100, &m_pParams->contrast))
        return;
    Preview();
}

void CButtonizeDlg::OnAngleChange()
{
    if (m_bInitialising || !EditValue(this, IDC_BUTTONIZE_ANGLE, 0, 360, &m_pParams->angle))
        return;
    ComputeLight();
    Preview();
}

void CButtonizeDlg::OnTypeChange()
{
    if (m_bInitialising)
        return;
    const int type = int(SendDlgItemMessage(IDC_BUTTONIZE_TYPE, CB_GETCURSEL));
    // A negative index means no selection; an unchanged type saves a needless redraw.
    if (type < 0 || type == m_pParams->type)
        return;
    m_pParams->type = type;
    Preview();
}

void CButtonizeDlg::OnPressed()
{
    if (m_bInitialising)
        return;
    m_pParams->pressed = IsDlgButtonChecked(IDC_BUTTONIZE_PRESSED) == BST_CHECKED;
    ComputeLight();
    Preview();
}

void CButtonizeDlg::OnColourBorder()
{
    if (m_bInitialising)
        return;
    // The member is the setting saved on closing, the params field is what the bevel reads; both
    // must change together.
    m_bColourBorder = IsDlgButtonChecked(IDC_BUTTONIZE_COLOR_BORDER) == BST_CHECKED;
    m_pParams->colourBorder = m_bColourBorder;
    Preview();
}

// Called on Cancel as well as OK, so values tried in a cancelled dialog are offered again next
// time.
void CButtonizeDlg::WriteSettings()
{
    WriteProfile("Size", m_pParams->size);
    WriteProfile("Contrast", m_pParams->contrast);
    WriteProfile("Type", m_pParams->type);
    WriteProfile("Angle", m_pParams->angle);
    WriteProfile("Pressed", m_pParams->pressed ? 1 : 0);
}

void CButtonizeDlg::OnOK()
{
    // A value out of range keeps the dialog open. Nothing is drawn on success, because the image
    // already holds the last preview.
    if (!UpdateData(TRUE))
        return;
    // The backup is the undo step; the document is changed like every other effect.
    if (m_pBackup) {
        m_pDocument->PushUndo(m_pBackup);
        // The undo list now holds the backup, so the pointer is cleared to keep the destructor
        // from releasing it.
        m_pBackup = nullptr;
        m_pDocument->SetModified(TRUE);
    }
    WriteSettings();
    EndDialog(IDOK);
}

void CButtonizeDlg::OnCancel()
{
    // The backup is the source of this copy, so it is released only afterwards. The repaint below
    // is needed because restoring alone does not update the views.
    RestoreRectangle();
    if (m_pBackup)
        m_pBackup->Release();
    m_pBackup = nullptr;
    m_pDocument->ShowImageChanged();
    WriteSettings();
    EndDialog(IDCANCEL);
}
