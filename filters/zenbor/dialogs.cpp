// The art module's filter dialogs on the frame's parameter dialog: sliders and check boxes
// set up from the catalogue, the angle pickers of Emboss and Graphic pen, and the brush
// dialog of Automatic brush and Oil paint with its brush picture and pop-up menu.
#include <windows.h>
#include <commctrl.h>

#include <cstring>
#include <memory>
#include <vector>

#include "brush.h"
#include "frame/frame_ids.h"
#include "frame/pickers.h"
#include "module.h"
#include "win/gdi.h"
#include "zenbor_ids.h"

namespace zenbor {

namespace {

// The value label of a slider (the dialog base binds them in pairs).
int LabelOf(int slider)
{
    switch (slider) {
    case IDC_SLIDER1:
        return IDC_VALUE1;
    case IDC_SLIDER2:
        return IDC_VALUE2;
    case IDC_SLIDER3:
        return IDC_VALUE3;
    case IDC_SLIDER4:
        return IDC_VALUE4;
    case IDC_SLIDER5:
        return IDC_VALUE5;
    }
    return 0;
}

std::unique_ptr<qdf::PickerClassScope> PickerFor(Filter f)
{
    switch (f) {
    case Filter::Emboss:
        return std::make_unique<qdf::PickerClassScope>(qdf::PickerClassScope::ArtDial, ModuleInstance());
    case Filter::GraphicPen:
        return std::make_unique<qdf::PickerClassScope>(qdf::PickerClassScope::StrokeField, ModuleInstance());
    case Filter::AutoBrush:
    case Filter::OilPaint:
        return std::make_unique<qdf::PickerClassScope>(qdf::PickerClassScope::BrushPicture, ModuleInstance());
    default:
        return nullptr;
    }
}

class ArtDialog : public qdf::ParamDialog {
public:
    ArtDialog(const CatalogueEntry& e, qdf::FilterModule& m, qdf::PreviewProxy& proxy, qdf::FilterEngine& engine,
              int32_t* block)
        : ParamDialog(&engine, UINT(e.dialog), m, &proxy, e.help, block), entry_(e), pickers_(PickerFor(e.filter))
    {
        strncpy(section, e.section, sizeof section - 1);
    }

    BOOL OnInitDialog() override
    {
        ParamDialog::OnInitDialog();
        if (block_)
            ClampParams(entry_.filter, block_);
        if (entry_.titleString) {
            char title[128] = {};
            if (LoadStringA(ModuleInstance(), UINT(entry_.titleString), title, sizeof title) > 0)
                SetWindowText(title);
        }
        for (int i = 0; i < entry_.paramCount; ++i) {
            const ParamSpec& p = entry_.params[i];
            const int value = block_ ? block_[i] : p.def;
            if (p.slider) {
                SendDlgItemMessage(p.control, TBM_SETRANGE, FALSE, MAKELPARAM(p.lo, p.hi));
                SendDlgItemMessage(p.control, TBM_SETTICFREQ, WPARAM(p.tick), 0);
                SendDlgItemMessage(p.control, TBM_SETPOS, TRUE, value);
                SetDlgItemInt(LabelOf(p.control), UINT(value), TRUE);
            } else if (p.control != IDC_BRUSH_PICKER) {
                CheckDlgButton(p.control, value ? BST_CHECKED : BST_UNCHECKED);
            }
        }
        UpdateAnglePicker();
        return TRUE;
    }

protected:
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        ParamDialog::OnHScroll(code, pos, bar);
        UpdateAnglePicker();
    }

    void OnCheck(UINT id)
    {
        for (int i = 0; i < entry_.paramCount; ++i)
            if (!entry_.params[i].slider && entry_.params[i].control == int(id) && block_)
                block_[i] = IsDlgButtonChecked(int(id)) ? 1 : 0;
        Checked(int(id));
        UpdatePreview(true);
    }
    virtual void Checked(int) {}

    // Emboss's sun and Graphic pen's strokes follow the first slider's value label.
    void UpdateAnglePicker()
    {
        if (entry_.filter != Filter::Emboss && entry_.filter != Filter::GraphicPen)
            return;
        BOOL ok = FALSE;
        const int angle = int(GetDlgItemInt(IDC_VALUE1, &ok, TRUE));
        if (ok)
            SendDlgItemMessage(IDC_ANGLE_PICKER, qdf::kPickerSetAngle, 0, angle);
    }

    DECLARE_MESSAGE_MAP()

    const CatalogueEntry& entry_;
    std::unique_ptr<qdf::PickerClassScope> pickers_;
};

BEGIN_MESSAGE_MAP(ArtDialog, qdf::ParamDialog)
    ON_WM_HSCROLL()
    ON_COMMAND_RANGE(IDC_PRESSED, IDC_PRESSED, OnCheck)
    ON_COMMAND_RANGE(IDC_AUTO_ANGLE, IDC_AUTO_ANGLE, OnCheck)
END_MESSAGE_MAP()

// Automatic brush and Oil paint: the brush picture (a click opens the menu of the ten
// brushes), and the aspect and edge groups shown only for the generated brushes.
class BrushDialog : public ArtDialog {
public:
    using ArtDialog::ArtDialog;
    ~BrushDialog() override
    {
        // The menu goes before the pictures it shows.
        if (popup)
            DestroyMenu(popup);
        popup = nullptr;
    }

    BOOL OnInitDialog() override
    {
        ArtDialog::OnInitDialog();
        // The groups' places as the template has them: the aspect group's is the one the
        // angle group takes while the brush is a bitmap.
        for (int i = 0; i < 3; ++i) {
            aspectPlace_[i] = PlaceOf(kAspectGroup[i]);
            anglePlace_[i] = PlaceOf(kAngleGroup[i]);
        }
        if (HWND picker = ::GetDlgItem(m_hWnd, IDC_BRUSH_PICKER))
            ::SetWindowPos(picker, nullptr, 0, 0, 33, 33, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        BuildMenu();
        brushCommand = block_ ? block_[4] : kBrushEllipse;
        brushKind = -1;
        RebuildBrushPicker(popup ? GetMenuItemCount(popup) : 0);
        return TRUE;
    }

protected:
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        ArtDialog::OnHScroll(code, pos, bar);
        // Aspect, edge and angle change the brush's picture.
        const int id = bar && bar->m_hWnd ? ::GetDlgCtrlID(bar->m_hWnd) : 0;
        if (id != IDC_SLIDER1 && (code <= 4 || code == 7))
            RebuildBrushPicker(popup ? GetMenuItemCount(popup) : 0);
    }

    void Checked(int id) override
    {
        if (id == IDC_AUTO_ANGLE)
            Layout();
    }

    void RebuildBrushPicker(int) override
    {
        if (!block_)
            return;
        uint8_t shape[kShapeBytes];
        if (!BrushShape(block_[4], block_[2], block_[1], shape))
            GenerateShape(kBrushEllipse, block_[2], block_[1], shape);
        SendDlgItemMessage(IDC_BRUSH_PICKER, qdf::kPickerSetAngle, 0, block_[3]);
        if (HGLOBAL record = ShapeRecord(shape))
            SendDlgItemMessage(IDC_BRUSH_PICKER, qdf::kDibSetBitmap, 0, LPARAM(record));
        if (HWND picker = ::GetDlgItem(m_hWnd, IDC_BRUSH_PICKER))
            ::InvalidateRect(picker, nullptr, TRUE);
        const int kind = block_[4] >= kBrushFirstBitmap ? 1 : 0;
        if (kind != brushKind) {
            brushKind = kind;
            Layout();
        }
    }

    DECLARE_MESSAGE_MAP()

private:
    static constexpr int kAspectGroup[3] = {IDC_SLIDER2, IDC_VALUE2, IDC_ASPECT_CAPTION};
    static constexpr int kEdgeGroup[3] = {IDC_SLIDER3, IDC_VALUE3, IDC_EDGE_CAPTION};
    static constexpr int kAngleGroup[3] = {IDC_SLIDER4, IDC_VALUE4, IDC_ANGLE_CAPTION};

    RECT PlaceOf(int id) const
    {
        RECT rc{};
        if (HWND w = ::GetDlgItem(m_hWnd, id)) {
            ::GetWindowRect(w, &rc);
            ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
        }
        return rc;
    }

    // Generated brushes show aspect and edge; a bitmap brush hides them and its angle group
    // moves up into the aspect group's place. Automatic angle hides the angle group.
    void Layout()
    {
        const bool generated = brushKind == 0;
        const bool autoAngle = block_ && block_[5] != 0;
        for (int i = 0; i < 3; ++i) {
            Show(kAspectGroup[i], generated);
            Show(kEdgeGroup[i], generated);
            Show(kAngleGroup[i], !autoAngle);
            const RECT& to = generated ? anglePlace_[i] : aspectPlace_[i];
            if (HWND w = ::GetDlgItem(m_hWnd, kAngleGroup[i]))
                ::SetWindowPos(w, nullptr, to.left, to.top, to.right - to.left, to.bottom - to.top,
                               SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    }

    void Show(int id, bool on)
    {
        if (HWND w = ::GetDlgItem(m_hWnd, id))
            ::ShowWindow(w, on ? SW_SHOW : SW_HIDE);
    }

    // The menu of the ten brushes, each item its 32 by 32 picture (generated ones with edge 4
    // and aspect 40, the rectangle with aspect 100), in two columns.
    void BuildMenu()
    {
        popup = CreatePopupMenu();
        if (!popup)
            return;
        HDC screen = ::GetDC(nullptr);
        for (int type = kBrushEllipse; type <= kBrushLast; ++type) {
            uint8_t shape[kShapeBytes];
            if (!BrushShape(type, 4, type == kBrushRectangle ? 100 : 40, shape))
                continue;
            struct {
                BITMAPINFOHEADER h;
                RGBQUAD colours[256];
            } info{};
            info.h.biSize = sizeof info.h;
            info.h.biWidth = kShapeSide;
            info.h.biHeight = kShapeSide;
            info.h.biPlanes = 1;
            info.h.biBitCount = 8;
            info.h.biCompression = BI_RGB;
            for (int i = 0; i < 256; ++i)
                info.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
            win::GdiObject<HBITMAP> bmp(CreateDIBitmap(screen, &info.h, CBM_INIT, shape,
                                                       reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS));
            if (!bmp)
                continue;
            const UINT flags = MF_BITMAP | (type == kBrushEllipse + 5 ? MF_MENUBARBREAK : 0);
            AppendMenuA(popup, flags, UINT_PTR(type), reinterpret_cast<LPCSTR>(static_cast<HBITMAP>(bmp)));
            pictures_.push_back(std::move(bmp));
        }
        ::ReleaseDC(nullptr, screen);
    }

    RECT aspectPlace_[3] = {}, anglePlace_[3] = {};
    std::vector<win::GdiObject<HBITMAP>> pictures_;
};

BEGIN_MESSAGE_MAP(BrushDialog, ArtDialog)
    ON_WM_HSCROLL()
END_MESSAGE_MAP()

}  // namespace

INT_PTR RunFilterDialog(const CatalogueEntry& entry, qdf::FilterModule& m, qdf::PreviewProxy& proxy,
                        qdf::FilterEngine& engine, int32_t* block)
{
    if (entry.filter == Filter::AutoBrush || entry.filter == Filter::OilPaint) {
        BrushDialog dlg(entry, m, proxy, engine, block);
        return dlg.DoModal();
    }
    ArtDialog dlg(entry, m, proxy, engine, block);
    return dlg.DoModal();
}

}  // namespace zenbor
