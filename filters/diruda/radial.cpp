// Pinch and Punch (ENTRYPOINT3 and 4, one dispatcher with variants 0 and 1), Whirl
// (ENTRYPOINT10) and Wave (ENTRYPOINT11) on the radial engine.
#include "core/radial_engine.h"
#include "diruda_ids.h"
#include "rubber_dialog.h"

namespace rubber {

namespace {

// Strength: Pinch, Punch and Wave keep half the dialog's value (at least 1), Whirl all.
int BlockStrength(int filter, int value)
{
    // The division drops the remainder, so 50 gives 25 and 51 gives 25 too; 1 would give 0 and is
    // held to 1.
    return filter == kWhirl ? std::max(1, value) : std::max(1, value / 2);
}
int StoredStrength(int filter, int s)
{
    // Brings the block's strength back to the dialog's scale for the profile. Because of the
    // halving an odd value comes back even: 51 is kept as 25 and stored as 50.
    return filter == kWhirl ? s : 2 * s;
}

class RadialDialog : public RubberDialog {
public:
    RadialDialog(int filter, qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine,
                 int32_t* block)
        : RubberDialog(Template(filter), m, proxy, engine, HelpTopic(filter)), filter_(filter), block_(block)
    {
        // Pinch and Punch take their profile section from the string table, Wave and Whirl from
        // the literals below; all later profile reads and writes go through section_.
        if (filter == kPinch || filter == kPunch)
            section_.LoadString(filter == kPinch ? IDS_PINCH_SECTION : IDS_PUNCH_SECTION);
        else
            section_ = filter == kWave ? "Wave" : "Whirl";
    }

    BOOL OnInitDialog() override
    {
        RubberDialog::OnInitDialog();
        if (filter_ == kPunch) {
            // Punch shares Pinch's dialog; the caption names the filter the user chose.
            CString caption;
            caption.LoadString(IDS_PUNCH_CAPTION);
            SetWindowText(caption);
        }
        // The slider works on the dialog's scale and the block on the engine's, so the value read
        // stays apart from the converted one: 50 puts the slider at 50 but 25 in the block for
        // Pinch.
        const int strength = module_.ProfileInt(section_, "Strength", 50);
        block_[0] = BlockStrength(filter_, strength);
        block_[1] = std::max(1, module_.ProfileInt(section_, "Size", 10));
        // The direction is an index into the combo box filled below, so 2 starts Wave at its
        // radial entry and 0 starts the others at their first.
        block_[3] = module_.ProfileInt(section_, "Direction", filter_ == kWave ? 2 : 0);
        // Locals for the callbacks, which then hold the block's address and the filter number
        // rather than the dialog.
        int32_t* block = block_;
        const int filter = filter_;
        const int slider = filter_ == kWave ? IDC_WAVE_STRENGTH : filter_ == kWhirl ? IDC_WHIRL_STRENGTH : IDC_PINCH_STRENGTH;
        AddLink(Range(slider, IDC_STRENGTH_EDIT, 1, 100, [block, filter](int v) { block[0] = BlockStrength(filter, v); }),
                Clamped(strength, 1, 100), 0, 10);
        if (filter_ == kWave) {
            // Only Wave has a control for the size, a slider of 1 to 50; the other three carry the
            // stored size through unchanged.
            block_[1] = Clamped(block_[1], 1, 50);
            Link n = Range(IDC_WAVE_COUNT, IDC_SECOND_EDIT, 1, 50, [block](int v) { block[1] = std::max(1, v); });
            n.editHigh = 100;  // typed up to 100, held to 50 by the slider
            AddLink(n, block_[1], 0, 10);
        }
        // The order of the strings is the meaning of integer 3: OnTypeChange stores the selected
        // index as it is, so reordering a list would change what stored settings do.
        if (filter_ == kWave)
            FillCombo(IDC_TYPE_COMBO, {IDS_WAVE_VERTICAL, IDS_WAVE_HORIZONTAL, IDS_WAVE_RADIAL}, block_[3]);
        else if (filter_ == kWhirl)
            FillCombo(IDC_TYPE_COMBO, {IDS_CLOCKWISE, IDS_COUNTERCLOCKWISE}, block_[3]);
        else
            FillCombo(IDC_TYPE_COMBO, {IDS_PINCH_VERTICAL, IDS_PINCH_HORIZONTAL, IDS_PINCH_RADIAL}, block_[3]);
        UpdatePreview();
        return TRUE;
    }

    void OnOK() override
    {
        if (!CheckEdits())
            return;
        module_.WriteProfileInt(section_, "Size", block_[1]);
        // Converted back because OnInitDialog halves the stored value again; writing the block's
        // number directly would halve the strength at each opening.
        module_.WriteProfileInt(section_, "Strength", StoredStrength(filter_, block_[0]));
        module_.WriteProfileInt(section_, "Direction", block_[3]);
        RubberDialog::OnOK();
    }

protected:
    void OnTypeChange()
    {
        const int sel = int(SendDlgItemMessage(IDC_TYPE_COMBO, CB_GETCURSEL));
        // CB_GETCURSEL gives -1 when nothing is selected; the direction then keeps its last value.
        if (sel >= 0)
            block_[3] = sel;
        UpdatePreview();
    }
    DECLARE_MESSAGE_MAP()

private:
    // Static, like HelpTopic, because the constructor calls both for the base class's arguments,
    // before the dialog's own members exist.
    static UINT Template(int filter) { return filter == kWave ? IDD_WAVE : filter == kWhirl ? IDD_WHIRL : IDD_PINCH; }
    static int HelpTopic(int filter)
    {
        return filter == kPinch ? 8 : filter == kPunch ? 9 : filter == kWave ? 12 : 3;
    }

    int filter_;
    int32_t* block_;
    CString section_;
};

BEGIN_MESSAGE_MAP(RadialDialog, RubberDialog)
    ON_CBN_SELCHANGE(IDC_TYPE_COMBO, OnTypeChange)
END_MESSAGE_MAP()

class RadialFilterDef : public SharedBlockFilter {
public:
    explicit RadialFilterDef(int filter) : filter_(filter) {}
    void Clamp(int32_t* block) const override
    {
        // The limits are on the block's scale: a dialog value of 100 is 50 after halving, while
        // Whirl keeps its 100.
        block[0] = Clamped(block[0], 1, filter_ == kWhirl ? 100 : 50);
        block[1] = Clamped(block[1], 1, filter_ == kWave ? 50 : 10000);
        // Whirl has two directions, 0 and 1; the others have three, 0 to 2.
        block[3] = Clamped(block[3], 0, filter_ == kWhirl ? 1 : 2);
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t* block) override
    {
        // Integer 2 is not a user setting here: it carries the filter number, written at each
        // engine creation over whatever a kept block held there.
        block[2] = filter_;
        return std::make_unique<RadialEngine>(m.state);
    }
    PIRect PreviewRequest(qdf::FilterModule&, const int32_t*) const override { return SquarePreview(160); }
    INT_PTR RunDialog(qdf::FilterModule& m, qdf::PreviewProxy& proxy, qdf::FilterEngine& engine) override
    {
        // The filter number goes first, as RadialDialog's constructor wants it. PreviewFilter's
        // RunDialog has no place for it, which is why this class derives from SharedBlockFilter
        // directly.
        return RunBlockDialog<RadialDialog>(m, *this, filter_, m, &proxy, &engine);
    }

private:
    int filter_;
};

}  // namespace

qdf::FilterDef& PinchFilter()
{
    // Each of the four functions keeps its own object, told apart only by the number given here.
    static RadialFilterDef filter(kPinch);
    return filter;
}
qdf::FilterDef& PunchFilter()
{
    static RadialFilterDef filter(kPunch);
    return filter;
}
qdf::FilterDef& WaveFilter()
{
    static RadialFilterDef filter(kWave);
    return filter;
}
qdf::FilterDef& WhirlFilter()
{
    static RadialFilterDef filter(kWhirl);
    return filter;
}

}  // namespace rubber
