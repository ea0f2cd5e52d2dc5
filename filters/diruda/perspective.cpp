// Perspective (ENTRYPOINT14): two sliders, vertical and horizontal, 1 to 199 (100 none),
// shown in their edits as -99 to 99.
#include "core/perspective_engine.h"
#include "diruda_ids.h"
#include "module.h"

namespace rubber {

namespace {

const char kSection[] = "Perspective";

// A stored setting: 200 and above read as 199, 0 and below as 1.
int Setting(int v)
{
    return Clamped(v, 1, 199);
}

class PerspectiveDialog : public qdf::PreviewDialog {
public:
    PerspectiveDialog(qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine, int32_t* block)
        : PreviewDialog(IDD_PERSPECTIVE, m, proxy, engine, 13), block_(block)
    {
    }

    BOOL OnInitDialog() override
    {
        PreviewDialog::OnInitDialog();
        block_[0] = Setting(module_.ProfileInt(kSection, "Vertical", 100));
        block_[1] = Setting(module_.ProfileInt(kSection, "Horizontal", 100));
        for (int i = 0; i < 2; ++i) {
            const int slider = i == 0 ? IDC_PERSP_VSLIDER : IDC_PERSP_HSLIDER;
            SendDlgItemMessage(slider, TBM_SETRANGE, FALSE, MAKELPARAM(1, 199));
            SendDlgItemMessage(slider, TBM_SETTICFREQ, 10, 0);
            SendDlgItemMessage(slider, TBM_SETPOS, TRUE, block_[i]);
            edit_[i] = block_[i] - 100;
        }
        UpdateData(FALSE);
        UpdatePreview();
        return TRUE;
    }

    void OnOK() override
    {
        if (!UpdateData(TRUE))
            return;
        module_.WriteProfileInt(kSection, "Vertical", block_[0]);
        module_.WriteProfileInt(kSection, "Horizontal", block_[1]);
        PreviewDialog::OnOK();
    }

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        if (!dx->m_bSaveAndValidate) {
            SetDlgItemInt(IDC_PERSP_VEDIT, UINT(edit_[0]), TRUE);
            SetDlgItemInt(IDC_PERSP_HEDIT, UINT(edit_[1]), TRUE);
            return;
        }
        DDX_Text(dx, IDC_PERSP_VEDIT, edit_[0]);
        DDV_MinMaxInt(dx, edit_[0], -100, 100);
        DDX_Text(dx, IDC_PERSP_HEDIT, edit_[1]);
        DDV_MinMaxInt(dx, edit_[1], -100, 100);
    }

    void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        const HWND wnd = bar ? bar->m_hWnd : nullptr;
        const int id = wnd ? ::GetDlgCtrlID(wnd) : 0;
        if (id == IDC_PERSP_VSLIDER || id == IDC_PERSP_HSLIDER)
            SliderMoved(id == IDC_PERSP_VSLIDER ? 0 : 1, code, false);
        CDialog::OnHScroll(code, pos, bar);
    }

    void SliderMoved(int i, UINT code, bool fromEdit)
    {
        const int slider = i == 0 ? IDC_PERSP_VSLIDER : IDC_PERSP_HSLIDER;
        const int editId = i == 0 ? IDC_PERSP_VEDIT : IDC_PERSP_HEDIT;
        const int pos = int(SendDlgItemMessage(slider, TBM_GETPOS));
        if (code == 5) {
            SetEdit(editId, pos - 100);
            return;
        }
        if (code > 4 && code != 7)
            return;
        if (!fromEdit)
            SetEdit(editId, pos - 100);
        block_[i] = Setting(pos);
        UpdatePreview();
    }

    void SetEdit(int id, int value)
    {
        settingEdit_ = true;
        SetDlgItemInt(id, UINT(value), TRUE);
        settingEdit_ = false;
    }

    void OnEditChange(int i)
    {
        if (settingEdit_)
            return;
        BOOL ok = FALSE;
        const int n = int(GetDlgItemInt(i == 0 ? IDC_PERSP_VEDIT : IDC_PERSP_HEDIT, &ok, TRUE));
        const int slider = i == 0 ? IDC_PERSP_VSLIDER : IDC_PERSP_HSLIDER;
        if (!ok || n < -99 || n > 99 || n + 100 == int(SendDlgItemMessage(slider, TBM_GETPOS)))
            return;
        SendDlgItemMessage(slider, TBM_SETPOS, TRUE, n + 100);
        SliderMoved(i, 4, true);
    }
    void OnVerticalEdit() { OnEditChange(0); }
    void OnHorizontalEdit() { OnEditChange(1); }

    DECLARE_MESSAGE_MAP()

private:
    int32_t* block_;
    int edit_[2] = {0, 0};
    bool settingEdit_ = false;
};

BEGIN_MESSAGE_MAP(PerspectiveDialog, qdf::PreviewDialog)
    ON_WM_HSCROLL()
    ON_EN_CHANGE(IDC_PERSP_VEDIT, OnVerticalEdit)
    ON_EN_CHANGE(IDC_PERSP_HEDIT, OnHorizontalEdit)
END_MESSAGE_MAP()

class Perspective : public SharedBlockFilter {
public:
    void Clamp(int32_t* block) const override
    {
        block[0] = Setting(block[0]);
        block[1] = Setting(block[1]);
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t*) override
    {
        return std::make_unique<PerspectiveEngine>(m.state);
    }
    PIRect PreviewRequest(qdf::FilterModule&, const int32_t*) const override { return SquarePreview(160); }
    INT_PTR RunDialog(qdf::FilterModule& m, qdf::PreviewProxy& proxy, qdf::FilterEngine& engine) override
    {
        int32_t* block = m.Block(BlockSize());
        if (!block)
            return IDCANCEL;
        PerspectiveDialog dlg(m, &proxy, &engine, block);
        return dlg.DoModal();
    }
};

}  // namespace

qdf::FilterDef& PerspectiveFilter()
{
    static Perspective filter;
    return filter;
}

}  // namespace rubber
