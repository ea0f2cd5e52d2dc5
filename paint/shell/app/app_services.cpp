// What the document, the view, the commands, the tools and the tool-interface site need of
// the application and the main frame: one object answers every narrow interface, and each
// value is read from its one source, the application object (or the main frame's bars).
#include "app_services.h"

#include <cstring>

#include "app.h"
#include "command_services.h"
#include "doc_services.h"
#include "dravel_res.h"
#include "mainfrm.h"
#include "site_host.h"
#include "view_services.h"
#include "view_tool_services.h"
#include "zenbor_doc.h"
#include "zenbor_view.h"

namespace {

// Answers the program's service interfaces with one static object that forwards to the application
// object or the main frame. RegisterAppServices hands that object to the four service users, and
// AppSiteHost gives it to the tool-interface site. Apart from a conversion buffer for the colour
// bar's palette it holds no data, so a changed setting is seen at the next call. Calls that need
// the main frame or one of its bars test for it first and otherwise do nothing or return a neutral
// value. Windows given by handle are looked up among the permanent window objects and checked by
// runtime class, so a foreign handle yields no view.
CZenborView* ImageViewOf(HWND wnd)
{
    CWnd* obj = wnd ? CWnd::FromHandlePermanent(wnd) : nullptr;
    return obj && obj->IsKindOf(RUNTIME_CLASS(CZenborView)) ? static_cast<CZenborView*>(obj) : nullptr;
}

class CAppServices final : public CViewToolServices,
                           public CViewServices,
                           public CDocServices,
                           public CCommandServices,
                           public CSiteHost {
public:
    // ---- the tablet pen
    BOOL PollTabletCursor() override { return TheApp()->PollTabletCursor(); }
    int GetPenPressure() override { return TheApp()->GetPenPressure(); }
    LPCSTR FullScreenClass() override { return TheApp()->m_pszFullScreenClass; }

    // ---- settings of the application
    BOOL RulersShown() override { return TheApp()->m_bShowRulers; }
    int RulerUnit() override { return TheApp()->m_nRulerUnit; }
    int EdgeHidingDegree() override { return TheApp()->m_nEdgeDegree; }
    void SetEdgeHidingDegree(int degree) override { TheApp()->SetEdgeHidingDegree(degree); }
    int NewImageKind() override { return TheApp()->m_nNewKind; }
    int InterfaceLevel() override { return TheApp()->m_nInterfaceLevel; }
    int GetProfileInt(const char* section, const char* key, int defaultValue) override
    {
        return int(TheApp()->GetProfileInt(section, key, defaultValue));
    }
    void WriteProfileInt(const char* section, const char* key, int value) override
    {
        TheApp()->WriteProfileInt(section, key, value);
    }
    std::string IniPath() override { return TheApp()->m_szIniPath; }

    // ---- the colour pair, its palette indexes and the colour bar
    void GetColors(COLORREF* paint, COLORREF* paper) override
    {
        CZenborApp* a = TheApp();
        *paint = RGB(a->m_nPaintR, a->m_nPaintG, a->m_nPaintB);
        *paper = RGB(a->m_nPaperR, a->m_nPaperG, a->m_nPaperB);
    }
    // Sets only the colours; the palette indexes stay as they were until SetColorIndexes or
    // SetBarState changes them.
    void SetColors(COLORREF paint, COLORREF paper) override
    {
        CZenborApp* a = TheApp();
        a->m_nPaintR = GetRValue(paint), a->m_nPaintG = GetGValue(paint), a->m_nPaintB = GetBValue(paint);
        a->m_nPaperR = GetRValue(paper), a->m_nPaperG = GetGValue(paper), a->m_nPaperB = GetBValue(paper);
    }
    void GetColorIndexes(int* paint, int* paper) override
    {
        *paint = TheApp()->m_nPaintIndex;
        *paper = TheApp()->m_nPaperIndex;
    }
    void SetColorIndexes(int paint, int paper) override
    {
        TheApp()->m_nPaintIndex = paint;
        TheApp()->m_nPaperIndex = paper;
    }
    int BarKind() override { return TheApp()->m_nBarKind; }
    void SetBarState(int kind, const PALETTEENTRY* palette, int count, int paintIndex, int paperIndex) override
    {
        CZenborApp* a = TheApp();
        a->m_nBarKind = kind;
        a->m_nBarPaletteCount = count;
        // A null palette or a count of zero leaves the stored entries alone, though the new count
        // has already been recorded. A count of 300 copies 256 entries, the size ColorBarPalette
        // works with.
        if (palette && count > 0)
            memcpy(a->m_barPalette, palette, sizeof(PALETTEENTRY) * size_t(count > 256 ? 256 : count));
        a->m_nPaintIndex = paintIndex;
        a->m_nPaperIndex = paperIndex;
    }
    const RGBQUAD* ColorBarPalette() override
    {
        CZenborApp* a = TheApp();
        if (a->m_nBarPaletteCount <= 0)
            return nullptr;
        // All 256 entries are converted, whatever the count. The fields are named one by one
        // because PALETTEENTRY starts with red and RGBQUAD with blue, so a plain memory copy would
        // swap the two.
        for (int i = 0; i < 256; ++i)
            quads_[i] = RGBQUAD{a->m_barPalette[i].peBlue, a->m_barPalette[i].peGreen, a->m_barPalette[i].peRed, 0};
        // The caller gets this object's own buffer: it must not free it, and the next call
        // overwrites it.
        return quads_;
    }
    HWND ColorBarWindow() override { return TheMainFrame() ? TheMainFrame()->m_wndColorBar.m_hWnd : nullptr; }

    // ---- the main frame
    HINSTANCE Instance() override { return AfxGetInstanceHandle(); }
    HWND MainWindow() override { return FwHwnd(AfxGetMainWnd()); }
    // This is the calling thread's active window, which may be a dialog instead of the main frame.
    HWND ActiveWindow() override { return ::GetActiveWindow(); }
    HWND ActiveImageWindow() override
    {
        CMainFrame* f = TheMainFrame();
        CMDIChildWnd* child = f ? f->MDIGetActive() : nullptr;
        // The handle is that of the active MDI child frame, not of the view inside it;
        // DocumentOfView and DrawContextOfView expect a view's handle.
        return FwHwnd(child);
    }
    std::string AppTitle() override
    {
        CString t;
        t.LoadString(IDS_APP_TITLE);
        return t.GetString();
    }
    CSelect* CurrentTool() override { return TheMainFrame() ? TheMainFrame()->m_pTool : nullptr; }
    void SetStatusText(const char* text) override
    {
        if (CMainFrame* f = TheMainFrame())
            if (f->m_wndStatusBar.m_hWnd)
                f->m_wndStatusBar.SetPaneText(0, text);
    }
    BOOL SelectionButtonsEnabled() override
    {
        CMainFrame* f = TheMainFrame();
        // Without the frame or its Selector Bar there is no button to ask, and the answer is TRUE.
        if (!f || !f->m_wndSelectorBar.m_hWnd)
            return TRUE;
        CToolBarCtrl& c = f->m_wndSelectorBar.GetToolBarCtrl();
        // Both buttons must be enabled; one disabled button makes the answer FALSE.
        return c.IsButtonEnabled(ID_MOVE_SELECTION) && c.IsButtonEnabled(ID_FREE_SELECTIONS);
    }
    void DropMoveFragmentTool() override
    {
        if (CMainFrame* f = TheMainFrame())
            f->DropMoveFragmentTool();
    }
    void SelectMoveFragmentIfSelection() override
    {
        if (CMainFrame* f = TheMainFrame())
            f->SelectMoveFragmentIfSelection();
    }
    void FinishText() override
    {
        if (CMainFrame* f = TheMainFrame())
            f->FinishText();
    }
    void DropToolOrCommitPaste() override
    {
        if (CMainFrame* f = TheMainFrame())
            f->DropToolOrCommitPaste();
    }

    // ---- the clipboard's formats and the fragment of the last Copy
    UINT FragmentFormat() override { return TheApp()->m_cfFragment; }
    UINT MaskFormat() override { return TheApp()->m_cfMask; }
    // The application still owns the fragment. The pointer is good only until
    // KeepClipboardFragment replaces it.
    LPFRG ClipboardFragment() override { return TheApp()->m_pClipFragment; }
    void KeepClipboardFragment(LPFRG fragment) override
    {
        CZenborApp* a = TheApp();
        // Ownership passes to the application, which deletes the fragment it held before. Handing
        // in the same pointer again must not delete it, hence the comparison; null just drops the
        // old one.
        if (a->m_pClipFragment && a->m_pClipFragment != fragment)
            DeleteFragment(a->m_pClipFragment);
        a->m_pClipFragment = fragment;
    }
    void PutFragmentMarker() override { TheApp()->PutFragmentMarker(); }

    int FlatButtons() override
    {
        CMainFrame* f = TheMainFrame();
        return f && f->m_bFlatButtons ? 1 : 0;
    }
    void CheckBrushBarButton(int command, BOOL checked) override
    {
        if (CMainFrame* f = TheMainFrame())
            if (f->m_wndBrushBar.m_hWnd)
                f->m_wndBrushBar.GetToolBarCtrl().CheckButton(UINT(command), checked);
    }
    void CheckSelectorBarButton(int command, BOOL checked) override
    {
        if (CMainFrame* f = TheMainFrame())
            if (f->m_wndSelectorBar.m_hWnd)
                f->m_wndSelectorBar.GetToolBarCtrl().CheckButton(UINT(command), checked);
    }
    void SetAttribPane(CDialog* pane, int templateId) override
    {
        CMainFrame* f = TheMainFrame();
        if (!f || !f->m_wndAttribBar.m_hWnd)
            return;
        f->m_wndAttribBar.SetPane(pane, UINT(templateId));
        // Choosing a pane also brings the attribute bar back if it was hidden; the last argument
        // asks for this without delay.
        f->ShowControlBar(&f->m_wndAttribBar, TRUE, FALSE);
    }

    // ---- free zoom, Move Fragment and the selection mover
    void CheckToolButton(int command, BOOL checked) override
    {
        CMainFrame* f = TheMainFrame();
        if (!f)
            return;
        for (CToolBar* bar : {static_cast<CToolBar*>(&f->m_wndToolBar), static_cast<CToolBar*>(&f->m_wndSelectorBar),
                              static_cast<CToolBar*>(&f->m_wndBrushBar)})
            if (bar->m_hWnd && bar->CommandToIndex(UINT(command)) >= 0)
                bar->GetToolBarCtrl().CheckButton(UINT(command), checked);
    }
    CZenborView* ActiveView() override
    {
        CMainFrame* f = TheMainFrame();
        CView* v = f ? f->ActiveImageView() : nullptr;
        return v ? static_cast<CZenborView*>(v) : nullptr;
    }
    BOOL OpenImageWithSelection(WA* image, LPFRG selection) override
    {
        if (!image) {
            // The selection is used up whatever the outcome: deleted on failure, handed to the
            // document on success. The caller must not touch it afterwards.
            if (selection)
                DeleteFragment(selection);
            return FALSE;
        }
        // OpenImageDocument takes over one reference to the image. This extra one is for the
        // document, so the caller keeps its own, unlike in the method of that name below.
        image->AddRef();
        CDocument* d = TheApp()->OpenImageDocument(nullptr, image, "");
        auto* doc = d && d->IsKindOf(RUNTIME_CLASS(CZenborDoc)) ? static_cast<CZenborDoc*>(d) : nullptr;
        if (!doc) {
            if (selection)
                DeleteFragment(selection);
            return FALSE;
        }
        if (selection)
            doc->SetSelection(selection);
        POSITION vp = doc->GetFirstViewPosition();
        CView* v = vp ? doc->GetNextView(vp) : nullptr;
        if (v && v->IsKindOf(RUNTIME_CLASS(CZenborView))) {
            auto* view = static_cast<CZenborView*>(v);
            // The view was opened before the selection was set, so its outline is restarted and
            // the window repainted at once instead of at the next idle moment.
            view->RestartOutline();
            view->Invalidate(TRUE);
            view->UpdateWindow();
        }
        return TRUE;
    }

    // ---- documents and their views, as the site sees them
    BOOL IsImageView(HWND window) override { return ImageViewOf(window) != nullptr; }
    CSiteDocument* DocumentOfView(HWND view) override
    {
        CZenborView* v = ImageViewOf(view);
        return v ? v->GetDocument() : nullptr;
    }
    HWND OpenImageDocument(const char* path, WA* image) override
    {
        // The caller's reference passes to the document.
        if (!image)
            return nullptr;
        CDocument* doc = TheApp()->OpenImageDocument(path, image, nullptr);
        POSITION vp = doc ? doc->GetFirstViewPosition() : nullptr;
        CView* v = vp ? doc->GetNextView(vp) : nullptr;
        // The result is the window of the document's first view, the handle that the other site
        // calls accept.
        return FwHwnd(v);
    }
    void* DrawContextOfView(HWND view) override
    {
        CZenborView* v = ImageViewOf(view);
        return v ? v->GetDrawContext() : nullptr;
    }

    // ---- the progress box
    int ShowProgress(int position, int total) override
    {
        // The :: is needed because the member of the same name hides the global function.
        int r = ::ShowProgress(TheApp(), position, total);
        // For positions from 0 up the answer is inverted: a global result of 0 becomes 1, and a
        // nonzero one becomes 0. Negative positions pass the result through, and ToolProgress
        // never inverts it.
        return position >= 0 ? (r == 0) : r;
    }
    int ToolProgress(int position, int total) override { return ::ShowProgress(TheApp(), position, total); }
    void SetProgressText(const char* text) override
    {
        // Null counts as empty text. strncpy fills the rest of its range with zeros, so a short
        // text leaves no tail of a longer one within it.
        strncpy(TheApp()->m_szProgressText, text ? text : "", sizeof TheApp()->m_szProgressText - 1);
    }
    BOOL ProgressEnabled() override { return TheApp()->m_bProgressEnabled; }
    void SetProgressEnabled(BOOL enabled) override { TheApp()->m_bProgressEnabled = enabled; }
    IOXPROGRESSPROC FileProgress() override { return ::FileProgress; }

private:
    // Filled anew by each ColorBarPalette call that finds a palette.
    RGBQUAD quads_[256];
};

CAppServices g_services;

}  // namespace

void RegisterAppServices()
{
    // Each call converts the pointer to the base class that the receiver knows. The object is
    // static, so the pointers stay valid while the program runs.
    SetDocServices(&g_services);
    SetViewServices(&g_services);
    SetCommandServices(&g_services);
    SetToolServices(&g_services);
}

CSiteHost* AppSiteHost() { return &g_services; }
