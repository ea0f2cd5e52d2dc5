// The base of the web preparation dialogs.
#include "preview_dlg.h"

#include "dravel_res.h"

// Puts bitmaps on the four pane buttons, builds the before and after panes over placeholder
// controls, and routes the button clicks to the before pane. CreatePanes looks up the dialog's
// controls, so it can run only once the dialog window exists. Both panes are linked to this
// dialog, which lets a call on one of them act on both. OnDestroy frees the panes before the
// default handling of the message.
BEGIN_MESSAGE_MAP(CPreviewDialog, CHelpDialog)
    ON_BN_CLICKED(IDC_PANE_ZOOM_IN, OnZoomIn)
    ON_BN_CLICKED(IDC_PANE_ZOOM_OUT, OnZoomOut)
    ON_BN_CLICKED(IDC_PANE_ACTUAL, OnActual)
    ON_BN_CLICKED(IDC_PANE_CENTRE, OnCentre)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPreviewDialog::CPreviewDialog(UINT templateId, int flatButtons, CWnd* parent)
    : CHelpDialog(templateId, parent), m_nFlatButtons(flatButtons)
{
}

void CPreviewDialog::CreatePanes(WA* beforeImage, WA* afterImage)
{
    const struct {
        int button, bitmap;
    } buttons[] = {{IDC_PANE_ZOOM_IN, IDB_PANE_ZOOM_IN},
                   {IDC_PANE_ZOOM_OUT, IDB_PANE_ZOOM_OUT},
                   {IDC_PANE_ACTUAL, IDB_PANE_ACTUAL},
                   {IDC_PANE_CENTRE, IDB_PANE_CENTRE}};
    for (const auto& b : buttons) {
        HWND button = ::GetDlgItem(m_hWnd, b.button);
        HANDLE bitmap = ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(b.bitmap), IMAGE_BITMAP, 0, 0,
                                     LR_LOADMAP3DCOLORS);
        ::SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, LPARAM(bitmap));
        if (m_nFlatButtons)
            ::SetWindowLongA(button, GWL_STYLE, ::GetWindowLongA(button, GWL_STYLE) | BS_FLAT);
    }
    // The pane field is a reference to the unique_ptr, so the loop fills m_pBefore and m_pAfter
    // themselves.
    const struct {
        std::unique_ptr<CPreviewWnd>& pane;
        int placeholder, id;
        DWORD help;
        WA* image;
    } panes[] = {{m_pBefore, IDC_PANE_BEFORE, ID_PANE_BEFORE, 0x815E0495, beforeImage},
                 {m_pAfter, IDC_PANE_AFTER, ID_PANE_AFTER, 0x815E0496, afterImage}};
    for (const auto& p : panes) {
        RECT r{};
        HWND placeholder = ::GetDlgItem(m_hWnd, p.placeholder);
        ::GetWindowRect(placeholder, &r);
        ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        ::ShowWindow(placeholder, SW_HIDE);
        p.pane = std::make_unique<CPreviewWnd>();
        // A pane whose window could not be made stays allocated but gets no image or owner; the
        // loop still tries the other one.
        if (!p.pane->Create(0, r, this, UINT(p.id)))
            continue;
        // SetImage resets the view while the pane is still in its initial fit mode; SetFitMode
        // then works out the visible part again.
        p.pane->SetImage(p.image, TRUE);
        p.pane->SetFitMode(FALSE);
        p.pane->SetOwner(this, TRUE);
        p.pane->ShowWindow(SW_SHOW);
        ::SetWindowContextHelpId(p.pane->m_hWnd, p.help);
    }
}

// The buttons work on the before pane; the panes are linked, so both follow.
void CPreviewDialog::OnZoomIn()
{
    if (m_pBefore)
        m_pBefore->ZoomIn();
}
void CPreviewDialog::OnZoomOut()
{
    if (m_pBefore)
        m_pBefore->ZoomOut();
}
void CPreviewDialog::OnActual()
{
    if (m_pBefore)
        m_pBefore->ActualSize();
}
void CPreviewDialog::OnCentre()
{
    if (m_pBefore)
        m_pBefore->CenterInFrame();
}

void CPreviewDialog::OnDestroy()
{
    // WM_DESTROY arrives while the child windows still exist, so each pane can destroy its own
    // window and release its images here.
    m_pBefore.reset();
    m_pAfter.reset();
    Default();
}
