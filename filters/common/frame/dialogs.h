// The filter dialogs' bases: the control that shows the preview proxy, the distortion
// module's preview dialog and the art module's parameter dialog, the placeholder painted
// when the host cannot display pixels, and the module's About box.
#pragma once

#include <windows.h>

#include "core/engine.h"
#include "core/proxy.h"
#include "frame/module.h"
#include "framework.h"

namespace qdf {

// Paints the proxy into `dc` through the host's display procedure; without one, the
// distortion module paints the placeholder (or a crossed rectangle when that fails).
void PaintProxy(PreviewProxy& proxy, const FilterRecord& record, HDC dc, bool artModule);
// The placeholder text repeated over a width x height area; false when it cannot be drawn.
bool PaintPlaceholder(HDC dc, int width, int height);

// Shows a proxy in a dialog's static control (subclassed). The art module's area also pans
// the crop with the mouse (messages WM_USER + 10, 11 and 12 to the dialog).
class PreviewArea : public CWnd {
public:
    PreviewArea(FilterModule& module, PreviewProxy* proxy) : module_(module), proxy_(proxy) {}
    // Subclasses control `id` of `dialog` and resizes it to the proxy's size + 3, centred
    // on its old centre.
    BOOL Attach(CWnd* dialog, int id);
    void SetProxy(PreviewProxy* proxy) { proxy_ = proxy; }
    PreviewProxy* proxy() const { return proxy_; }
    // The art module's dialogs give the area the show flag to paint by.
    void SetShowFlag(const int* flag) { showFlag_ = flag; }

protected:
    // Paints the proxy (the mesh and grid editors draw over it).
    virtual void PaintContent(HDC dc);
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    LRESULT OnNcHitTest(CPoint point);
    DECLARE_MESSAGE_MAP()

    FilterModule& module_;
    PreviewProxy* proxy_;
    const int* showFlag_ = nullptr;
    bool panning_ = false;
    CPoint last_;
};

// Base of the distortion module's filter dialogs.
class PreviewDialog : public CDialog {
public:
    PreviewDialog(UINT templateId, FilterModule& module, PreviewProxy* proxy, FilterEngine* engine, int helpTopic);
    ~PreviewDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // Runs the filter on the preview (when it is shown filtered) and repaints it at once.
    void UpdatePreview();
    void RepaintPreview();
    int showResult() const { return proxy_ ? proxy_->showResult : showResult_; }

protected:
    // The control that shows the preview; a derived dialog may give its own editor.
    virtual PreviewArea* MakePreviewArea();
    void OnPreviewCheck();
    void OnHelpButton();
    BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

    FilterModule& module_;
    PreviewProxy* proxy_;
    FilterEngine* engine_;
    PreviewArea* area_ = nullptr;
    int helpTopic_;
    int showResult_ = 1;
};

// Base of the art module's parameter dialogs.
class ParamDialog : public CDialog {
public:
    ParamDialog(FilterEngine* engine, UINT templateId, FilterModule& module, PreviewProxy* proxy, int helpTopic,
                int32_t* block);
    ~ParamDialog() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Runs the engine on the preview when it is shown filtered; repaints at once when asked.
    void UpdatePreview(bool repaint);
    // Keeps `object` until the dialog goes (up to 24).
    void Own(CObject* object);

    char section[64] = {};     // the filter's settings section (filled by the derived dialog)
    int showFlag = 1;
    int savedShowFlag = 1;
    int brushCommand = 0;
    int brushKind = 0;
    HMENU popup = nullptr;

protected:
    // Called when the popup menu chose another brush (commands 25000 to 25010).
    virtual void RebuildBrushPicker(int /*itemCount*/) {}
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnPreviewCheck();
    void OnHelpButton();
    void OnPickerClick();
    void OnBrushCommand(UINT id);
    LRESULT OnPanMove(WPARAM, LPARAM);
    LRESULT OnPanStart(WPARAM, LPARAM);
    LRESULT OnPanEnd(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

    FilterModule& module_;
    PreviewProxy* proxy_;
    FilterEngine* engine_;
    int32_t* block_;
    PreviewArea area_;
    int helpTopic_;
    CObject* owned_[24] = {};
    int ownedCount_ = 0;
};

// The module's About box, owned by `owner`.
void ShowAboutBox(HWND owner);

}  // namespace qdf
