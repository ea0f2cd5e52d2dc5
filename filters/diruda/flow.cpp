// Gravity (ENTRYPOINT7), Wind (ENTRYPOINT8) and Pixel storm (ENTRYPOINT9): one dispatcher
// with variants 0 to 2, one engine, three dialogs; Wind and Pixel storm pick the direction
// with a dial as well as a slider.
#include "core/flow_engine.h"
#include "diruda_ids.h"
#include "frame/pickers.h"
#include "rubber_dialog.h"

#include <optional>

namespace rubber {

namespace {

// Everything in which the three dialogs differ. The "second" fields describe the value kept in
// block[1], wetness or density, and its slider can have a lower top than its edit field.
struct FlowLayout {
    UINT templateId;
    int help;
    const char* section;
    int strengthSlider, secondSlider, secondEdit, secondHigh, secondEditHigh, secondPage;
    const char* secondKey;
    int secondDefault;
    int directionSlider, directionEdit, dial;  // 0: none
    int directionDefault;
};
// Indexed by the filter variant, so the rows must stay in the order Gravity, Wind, Storm.
const FlowLayout kLayouts[] = {
    {IDD_GRAVITY, 0, "Gravity", IDC_GRAVITY_STRENGTH, IDC_GRAVITY_WETNESS, IDC_SECOND_EDIT, 10, 100, 1, "Wetness", 5, 0,
     0, 0, 0},
    {IDD_WIND, 11, "Wind", IDC_WIND_STRENGTH, IDC_WIND_WETNESS, IDC_SECOND_EDIT, 10, 10, 1, "Wetness", 5,
     IDC_WIND_DIRECTION, IDC_WIND_DIRECTION_EDIT, IDC_WIND_DIAL, 90},
    {IDD_STORM, 7, "Storm", IDC_STORM_STRENGTH, IDC_STORM_DENSITY, IDC_STORM_DENSITY_EDIT, 100, 100, 10, "Density", 50,
     IDC_STORM_DIRECTION, IDC_STORM_DIRECTION_EDIT, IDC_STORM_DIAL, 90},
};

class FlowDialog : public RubberDialog {
public:
    // The base class is constructed before layout_, which is why its arguments index the table
    // directly. The filter number must be 0 to 2.
    FlowDialog(int filter, qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine, int32_t* block)
        : RubberDialog(kLayouts[filter].templateId, m, proxy, engine, kLayouts[filter].help),
          layout_(kLayouts[filter]),
          block_(block)
    {
        // Opened in the constructor, ahead of the dialog window and its controls, and held until
        // the dialog object goes. Gravity has no dial and leaves it empty.
        if (layout_.dial)
            dials_.emplace(qdf::PickerClassScope::DistortionDial, ModuleInstance());
    }

    BOOL OnInitDialog() override
    {
        RubberDialog::OnInitDialog();
        int32_t* b = block_;
        const FlowLayout& L = layout_;
        // Profile values are clamped before they reach a slider, since the stored numbers may lie
        // outside the range.
        b[0] = Clamped(module_.ProfileInt(L.section, "Strength", 50), 1, 100);
        b[1] = Clamped(module_.ProfileInt(L.section, L.secondKey, L.secondDefault), 1, L.secondHigh);
        // Gravity has no direction control, so its block[3] is left as it was.
        if (L.directionSlider)
            b[3] = Clamped(module_.ProfileInt(L.section, "Direction", L.directionDefault), 0, 359);
        b[4] = module_.ProfileInt(L.section, "Freeze", 0) ? 1 : 0;
        AddLink(Range(L.strengthSlider, IDC_STRENGTH_EDIT, 1, 100, [b](int v) { b[0] = v; }), b[0], 0, 10);
        Link w = Range(L.secondSlider, L.secondEdit, 1, L.secondHigh, [b](int v) { b[1] = v; });
        // The edit field gets its own upper limit: for Gravity the slider ends at 10 and the edit
        // at 100.
        w.editHigh = L.secondEditHigh;
        AddLink(w, b[1], 0, L.secondPage);
        if (L.directionSlider) {
            // A committed value is stored and shown on the dial; the tracking callback below moves
            // the dial alone, without touching the block.
            Link d = Range(L.directionSlider, L.directionEdit, 0, 359, [this, b](int v) {
                b[3] = v;
                FollowDial(v);
            });
            d.tracking = [this](int v) { FollowDial(v); };
            AddLink(d, b[3], 0, 36);
            // Gives the dial its first position from the loaded direction.
            FollowDial(b[3]);
        }
        CheckDlgButton(IDC_FREEZE, UINT(b[4]));
        UpdatePreview();
        return TRUE;
    }

    void OnOK() override
    {
        // On a failed check the dialog stays open and the profile keeps its old values.
        if (!CheckEdits())
            return;
        module_.WriteProfileInt(layout_.section, "Strength", block_[0]);
        module_.WriteProfileInt(layout_.section, layout_.secondKey, block_[1]);
        module_.WriteProfileInt(layout_.section, "Direction", block_[3]);
        module_.WriteProfileInt(layout_.section, "Freeze", block_[4]);
        RubberDialog::OnOK();
    }

protected:
    // The dial shows the direction (its own angle is 90 degrees less).
    void FollowDial(int direction)
    {
        // Direction 90 is angle 0 on the dial, and direction 0 is -90. The message is held back
        // while the dial itself is the source, so that the dial and slider do not drive each other
        // in a loop.
        if (layout_.dial && !fromDial_)
            SendDlgItemMessage(layout_.dial, qdf::kDialSetAngle, 0, direction - 90);
    }
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    {
        // A null bar is not one of the dialog's slider controls, so it falls through to the base
        // class.
        const HWND wnd = bar ? bar->m_hWnd : nullptr;
        if (layout_.dial && wnd && ::GetDlgCtrlID(wnd) == layout_.dial) {
            // The dial moves the direction slider and edit and sets the direction.
            const int direction = int(pos) % 360;
            // ShowValue can reach FollowDial through the link's callbacks; the flag silences it
            // for just this call.
            fromDial_ = true;
            ShowValue(layout_.directionSlider, direction);
            fromDial_ = false;
            // Stored here as well, so the block is current before the preview is computed.
            block_[3] = direction;
            // While the dial is being dragged only the numbers follow; the preview is computed
            // when another code arrives.
            if (code != TB_THUMBTRACK)
                UpdatePreview();
            // Goes past RubberDialog to CDialog, because the dial is fully handled here.
            CDialog::OnHScroll(code, pos, bar);
            return;
        }
        RubberDialog::OnHScroll(code, pos, bar);
    }
    // Stores the flag without recomputing the preview.
    void OnFreeze() { block_[4] = IsDlgButtonChecked(IDC_FREEZE) ? 1 : 0; }
    DECLARE_MESSAGE_MAP()

private:
    const FlowLayout& layout_;
    std::optional<qdf::PickerClassScope> dials_;
    int32_t* block_;
    bool fromDial_ = false;
};

BEGIN_MESSAGE_MAP(FlowDialog, RubberDialog)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(IDC_FREEZE, OnFreeze)
END_MESSAGE_MAP()

class Flow : public SharedBlockFilter {
public:
    explicit Flow(int variant) : variant_(variant) {}
    // Wetness above 10 makes the column period 0 and strength 0 the storm's row period 0:
    // the values are held to the dialogs' ranges.
    void Clamp(int32_t* block) const override
    {
        block[0] = Clamped(block[0], 1, 100);
        // The upper limit follows the variant: density runs to 100, wetness to 10.
        block[1] = Clamped(block[1], 1, variant_ == kStorm ? 100 : 10);
        block[3] = Clamped(block[3], 0, 359);
        block[4] = block[4] ? 1 : 0;
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t* block) override
    {
        // Set on every call, whether or not a dialog follows. The block is shared between filters,
        // so it may still hold another filter's type.
        block[2] = variant_;
        return std::make_unique<FlowEngine>(m.state, uint32_t(GetTickCount()));
    }
    PIRect PreviewRequest(qdf::FilterModule&, const int32_t*) const override { return SquarePreview(160); }
    INT_PTR RunDialog(qdf::FilterModule& m, qdf::PreviewProxy& proxy, qdf::FilterEngine& engine) override
    {
        // The variant goes in as the dialog's first argument and selects its layout row.
        return RunBlockDialog<FlowDialog>(m, *this, variant_, m, &proxy, &engine);
    }

private:
    int variant_;
};

}  // namespace

qdf::FilterDef& GravityFilter()
{
    // One object per variant, built on the first call and kept for the life of the module.
    static Flow filter(kGravity);
    return filter;
}
qdf::FilterDef& WindFilter()
{
    static Flow filter(kWind);
    return filter;
}
qdf::FilterDef& StormFilter()
{
    static Flow filter(kStorm);
    return filter;
}

}  // namespace rubber
