// Perspective (ENTRYPOINT14): two sliders, vertical and horizontal, 1 to 199 (100 none),
// shown in their edits as -99 to 99.
#include "core/perspective_engine.h"
#include "diruda_ids.h"
#include "rubber_dialog.h"

namespace rubber {

namespace {

const char kSection[] = "Perspective";

// A stored setting: 200 and above read as 199, 0 and below as 1.
int Setting(int v)
{
    // Used for profile values, slider values and kept blocks alike, so the engine gets the same 1
    // to 199 from each way in.
    return Clamped(v, 1, 199);
}

class PerspectiveDialog : public RubberDialog {
public:
    PerspectiveDialog(qdf::FilterModule& m, qdf::PreviewProxy* proxy, qdf::FilterEngine* engine, int32_t* block)
        : RubberDialog(IDD_PERSPECTIVE, m, proxy, engine, 13), block_(block)
    {
    }

    BOOL OnInitDialog() override
    {
        RubberDialog::OnInitDialog();
        // With nothing stored both settings start at 100, which the edits show as 0.
        block_[0] = Setting(module_.ProfileInt(kSection, "Vertical", 100));
        block_[1] = Setting(module_.ProfileInt(kSection, "Horizontal", 100));
        for (int i = 0; i < 2; ++i) {
            // Each pass makes its own pointer, so each callback keeps writing its own integer
            // after the loop has ended; the block has to outlive the dialog.
            int32_t* slot = &block_[i];
            Link l = Range(i == 0 ? IDC_PERSP_VSLIDER : IDC_PERSP_HSLIDER, i == 0 ? IDC_PERSP_VEDIT : IDC_PERSP_HEDIT, 1,
                           199, [slot](int v) { *slot = Setting(v); }, kSettleLineToPageAndEnds);
            // The edits show the setting less 100.
            l.shown = -100;
            // Typed numbers are turned back by subtracting `shown`: -99 becomes 1 and 99 becomes
            // 199, just the slider's range.
            l.editLow = -99;
            l.editHigh = 99;
            l.checkLow = -100;
            l.checkHigh = 100;
            // The last argument, page 0, makes AddLink leave the slider's page size alone; ticks
            // come every 10.
            AddLink(l, block_[i], 10, 0);
        }
        UpdatePreview();
        return TRUE;
    }

    void OnOK() override
    {
        // The callbacks have already put the values in the block, so this only checks the text of
        // the edits before the settings are stored.
        if (!CheckEdits())
            return;
        module_.WriteProfileInt(kSection, "Vertical", block_[0]);
        module_.WriteProfileInt(kSection, "Horizontal", block_[1]);
        RubberDialog::OnOK();
    }

private:
    int32_t* block_;
};

class Perspective : public PreviewFilter<PerspectiveDialog> {
public:
    void Clamp(int32_t* block) const override
    {
        // Integers 0 and 1 are the vertical and the horizontal setting, in the order the dialog
        // fills them.
        block[0] = Setting(block[0]);
        block[1] = Setting(block[1]);
    }
    std::unique_ptr<qdf::FilterEngine> CreateEngine(qdf::FilterModule& m, int32_t*) override
    {
        return std::make_unique<PerspectiveEngine>(m.state);
    }
};

}  // namespace

qdf::FilterDef& PerspectiveFilter()
{
    // Built on the first call; later calls return the same object.
    static Perspective filter;
    return filter;
}

}  // namespace rubber
