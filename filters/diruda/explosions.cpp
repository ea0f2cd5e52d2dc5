// Explosions (ENTRYPOINT12, variant 0) and Collapses (ENTRYPOINT13, variant 3): one
// dispatcher, one dialog, one engine; each filter offers its own three types.
#include "core/explosion_engine.h"
#include "diruda_ids.h"
#include "rubber_dialog.h"

namespace rubber {

namespace {

// Types 0 to 2 belong to Explosions and 3 to 5 to Collapses.
bool Collapse(int type)
{
    return type > 2;
}
// For these two types the size value is labelled as a density instead of a number of peaks, with a
// higher default.
bool Density(int type)
{
    return type == kSplash || type == kQuickSands;
}

class ExplosionDialog : public RubberDialog {
public:
    // The type in block[2] picks the help page and the profile section here, so it must already
    // hold the filter's variant. CreateEngine sees to that before the dialog is made.
    ExplosionDialog(qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine, int32_t* block)
        : RubberDialog(IDD_EXPLOSION, m, proxy, engine, Collapse(block[2]) ? 2 : 1), block_(block),
          section_(Collapse(block[2]) ? "Collapses" : "Explosions")
    {
    }

    BOOL OnInitDialog() override
    {
        RubberDialog::OnInitDialog();
        int32_t* b = block_;
        // Taken before b[2] is overwritten from the profile below.
        const bool collapse = Collapse(b[2]);
        CString caption;
        caption.LoadString(collapse ? IDS_COLLAPSES_CAPTION : IDS_EXPLOSIONS_CAPTION);
        SetWindowText(caption);
        b[0] = Clamped(module_.ProfileInt(section_, "Strength", 50), 1, 100);
        const int type = module_.ProfileInt(section_, "Type", collapse ? 3 : 0);
        // A stored type from the other filter's half is pulled into this one: 1 becomes 3 for
        // Collapses.
        b[2] = collapse ? Clamped(type, 3, 5) : Clamped(type, 0, 2);
        // Read after the type, because the default depends on it: 70 for a density, 10 for peaks.
        b[1] = Clamped(module_.ProfileInt(section_, "Size", Density(b[2]) ? 70 : 10), 4, 100);
        b[4] = module_.ProfileInt(section_, "Freeze", 0) ? 1 : 0;
        // The links write straight into the block, so the preview and OnOK read current values
        // without a separate transfer.
        AddLink(Range(IDC_EXPL_STRENGTH, IDC_STRENGTH_EDIT, 1, 100, [b](int v) { b[0] = v; }), b[0], 0, 10);
        AddLink(Range(IDC_EXPL_SIZE, IDC_EXPL_SIZE_EDIT, 4, 100, [b](int v) { b[1] = v; }), b[1], 0, 10);
        CheckDlgButton(IDC_FREEZE, UINT(b[4]));
        // The combo counts from 0, hence the 3 taken off the collapse types.
        if (collapse)
            FillCombo(IDC_EXPL_TYPE, {IDS_BLACK_HOLE, IDS_EARTH_QUAKE, IDS_QUICK_SANDS}, b[2] - 3);
        else
            FillCombo(IDC_EXPL_TYPE, {IDS_BURST, IDS_BLOT, IDS_SPLASH}, b[2]);
        ShowSizeLabel();
        UpdatePreview();
        return TRUE;
    }

    void OnOK() override
    {
        // A failed check leaves the dialog open with nothing written to the profile.
        if (!CheckEdits())
            return;
        module_.WriteProfileInt(section_, "Strength", block_[0]);
        module_.WriteProfileInt(section_, "Size", block_[1]);
        module_.WriteProfileInt(section_, "Type", block_[2]);
        module_.WriteProfileInt(section_, "Freeze", block_[4]);
        RubberDialog::OnOK();
    }

protected:
    void ShowSizeLabel()
    {
        CString label;
        label.LoadString(Density(block_[2]) ? IDS_DENSITY : IDS_PEAKS);
        SetDlgItemText(IDC_EXPL_SIZE_LABEL, label);
    }
    void OnTypeChange()
    {
        const int sel = int(SendDlgItemMessage(IDC_EXPL_TYPE, CB_GETCURSEL));
        // No selection is reported as -1 and keeps the old type. Otherwise the old type still
        // tells which half to add: entry 1 becomes type 4 for Collapses.
        if (sel >= 0)
            block_[2] = sel + (Collapse(block_[2]) ? 3 : 0);
        ShowSizeLabel();
        UpdatePreview();
    }
    // Only stores the flag; the preview is not recomputed here.
    void OnFreeze() { block_[4] = IsDlgButtonChecked(IDC_FREEZE) ? 1 : 0; }
    DECLARE_MESSAGE_MAP()

private:
    int32_t* block_;
    const char* section_;
};

BEGIN_MESSAGE_MAP(ExplosionDialog, RubberDialog)
    ON_CBN_SELCHANGE(IDC_EXPL_TYPE, OnTypeChange)
    ON_BN_CLICKED(IDC_FREEZE, OnFreeze)
END_MESSAGE_MAP()

class Explosions : public PreviewFilter<ExplosionDialog> {
public:
    explicit Explosions(int variant) : variant_(variant) {}
    void Clamp(int32_t* block) const override
    {
        block[0] = Clamped(block[0], 1, 100);
        block[1] = Clamped(block[1], 4, 100);
        // Accepts both halves, as the two filters share this class.
        block[2] = Clamped(block[2], 0, 5);
        block[4] = block[4] ? 1 : 0;
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t* block) override
    {
        // The dialog chooses its section and names from the filter's own variant.
        if (block[ShowFlagIndex()])
            block[2] = variant_;
        return std::make_unique<ExplosionEngine>(m.state, uint32_t(GetTickCount()));
    }

private:
    int variant_;
};

}  // namespace

qdf::FilterDef& ExplosionsFilter()
{
    static Explosions filter(kBurst);
    return filter;
}
qdf::FilterDef& CollapsesFilter()
{
    static Explosions filter(kBlackHole);
    return filter;
}

}  // namespace rubber
