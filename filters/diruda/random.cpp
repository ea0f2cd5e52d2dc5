// Random deformations (ENTRYPOINT6): strength, size (1 to 16 for Erosion), the kind of
// deformation and Freeze, which keeps the random pattern from run to run.
#include "core/random_engine.h"
#include "diruda_ids.h"
#include "rubber_dialog.h"

namespace rubber {

namespace {

const char kSection[] = "Rnddeformations";

int SizeLimit(int type)
{
    // The one source of the upper size limit: the start of the dialog, the size slider and Clamp
    // all ask here, so they cannot disagree.
    return type == kErosion ? 16 : 100;
}

class RandomDialog : public RubberDialog {
public:
    RandomDialog(qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine, int32_t* block)
        : RubberDialog(IDD_RANDOM, m, proxy, engine, 5), block_(block)
    {
    }

    BOOL OnInitDialog() override
    {
        RubberDialog::OnInitDialog();
        int32_t* b = block_;
        b[0] = Clamped(module_.ProfileInt(kSection, "Strength", 50), 1, 100);
        // The type is read before the size because the size's limit depends on it: a stored size
        // of 50 stays 50 for Ripples but becomes 16 for Erosion.
        b[2] = Clamped(module_.ProfileInt(kSection, "Type", 0), 0, 2);
        b[1] = Clamped(module_.ProfileInt(kSection, "Size", 50), 1, SizeLimit(b[2]));
        b[4] = module_.ProfileInt(kSection, "Freeze", 0) ? 1 : 0;
        // With this settle mode a thumb drag only changes the number in the edit; the value is
        // taken, and the preview run, when the thumb is let go.
        AddLink(Range(IDC_RANDOM_STRENGTH, IDC_STRENGTH_EDIT, 1, 100, [b](int v) { b[0] = v; },
                      kSettleLineToPageTopBottom),
                b[0], 10, 0);
        AddLink(Range(IDC_RANDOM_SIZE, IDC_RANDOM_SIZE_EDIT, 1, SizeLimit(b[2]), [b](int v) { b[1] = v; },
                      kSettleLineToPageTopBottom),
                b[1], b[2] == kErosion ? 1 : 10, 0);
        CheckDlgButton(IDC_FREEZE, UINT(b[4]));
        FillCombo(IDC_RANDOM_TYPE, {IDS_RIPPLES, IDS_EROSION, IDS_EXCITATIONS}, b[2]);
        // Has to come after the size link is added, since ShowSizeRange uses the link it looks up
        // without a test for null.
        ShowSizeRange();
        UpdatePreview();
        return TRUE;
    }

    void OnOK() override
    {
        if (!CheckEdits())
            return;
        module_.WriteProfileInt(kSection, "Strength", block_[0]);
        module_.WriteProfileInt(kSection, "Size", block_[1]);
        module_.WriteProfileInt(kSection, "Type", block_[2]);
        module_.WriteProfileInt(kSection, "Freeze", block_[4]);
        // Integer 6 is the shared block's show-dialog flag; it is cleared once the settings are
        // confirmed.
        block_[6] = 0;
        RubberDialog::OnOK();
    }

protected:
    // The size range and its label follow the type: Erosion has sixteen degrees.
    void ShowSizeRange()
    {
        const int limit = SizeLimit(block_[2]);
        Link* z = LinkOfSlider(IDC_RANDOM_SIZE);
        // The link's limits change together with the slider's range: OnEditChange compares typed
        // numbers with editHigh and the check on OK uses checkHigh.
        z->high = z->editHigh = z->checkHigh = limit;
        SendDlgItemMessage(IDC_RANDOM_SIZE, TBM_SETRANGE, TRUE, MAKELPARAM(1, limit));
        SendDlgItemMessage(IDC_RANDOM_SIZE, TBM_SETTICFREQ, limit == 16 ? 1 : 10);
        // Going from size 80 to Erosion leaves 16; going back to another type keeps 16, as the
        // earlier size is not remembered.
        block_[1] = std::min(int(block_[1]), limit);
        CString label;
        label.LoadString(limit == 16 ? IDS_SIZE_16 : IDS_SIZE_100);
        SetDlgItemText(IDC_RANDOM_SIZE_LABEL, label);
        // Only displays the size. ShowValue does not call the link's callback, so the block had to
        // be brought within the limit first.
        ShowValue(IDC_RANDOM_SIZE, block_[1]);
    }
    void OnTypeChange()
    {
        const int sel = int(SendDlgItemMessage(IDC_RANDOM_TYPE, CB_GETCURSEL));
        if (sel >= 0)
            block_[2] = sel;
        // Before the preview, so that it does not run with a size beyond the new type's limit.
        ShowSizeRange();
        UpdatePreview();
    }
    // Records the choice without running the preview again.
    void OnFreeze() { block_[4] = IsDlgButtonChecked(IDC_FREEZE) ? 1 : 0; }
    DECLARE_MESSAGE_MAP()

private:
    int32_t* block_;
};

BEGIN_MESSAGE_MAP(RandomDialog, RubberDialog)
    ON_CBN_SELCHANGE(IDC_RANDOM_TYPE, OnTypeChange)
    ON_BN_CLICKED(IDC_FREEZE, OnFreeze)
END_MESSAGE_MAP()

class RandomDeformations : public PreviewFilter<RandomDialog> {
public:
    void Clamp(int32_t* block) const override
    {
        // The type is settled first because the size limit below follows from it: type 7 with size
        // 50 ends as Erosion with size 16.
        if (block[2] < 0 || block[2] > 2)
            block[2] = kErosion;  // an unknown type runs as Erosion
        block[0] = Clamped(block[0], 1, 100);
        block[1] = Clamped(block[1], 1, SizeLimit(block[2]));
        block[4] = block[4] ? 1 : 0;
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t*) override
    {
        // The tick count gives the engine a starting number that differs from one creation to the
        // next.
        return std::make_unique<RandomDeformEngine>(m.state, uint32_t(GetTickCount()));
    }
};

}  // namespace

qdf::FilterDef& RandomDeformationsFilter()
{
    static RandomDeformations filter;
    return filter;
}

}  // namespace rubber
