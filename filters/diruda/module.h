// The distortion module: its one module object, the shared parameter block of its filters
// and the base of their definitions.
#pragma once

#include "frame/dialogs.h"
#include "frame/module.h"

namespace rubber {

qdf::FilterModule& Module();
HINSTANCE ModuleInstance();

// Most filters keep seven integers: the show-dialog flag is integer 6 and integer 5 the
// dialog's scratch value.
constexpr int32_t kSharedBlockBytes = 28;
constexpr int kSharedShowFlag = 6;
constexpr int kSharedScratch = 5;

class SharedBlockFilter : public qdf::FilterDef {
public:
    int32_t BlockSize() const override { return kSharedBlockBytes; }
    int ShowFlagIndex() const override { return kSharedShowFlag; }
    int ScratchIndex() const override { return kSharedScratch; }
};

// A square preview request of `size` pixels.
inline PIRect SquarePreview(int size)
{
    return qdf::MakeRect(0, 0, size, size);
}

int Clamped(int value, int low, int high);

// Runs a dialog built as Dialog(args..., block) on the filter's
// block; IDCANCEL when there is no block.
template <class Dialog, class... Args>
INT_PTR RunBlockDialog(qdf::FilterModule& m, const qdf::FilterDef& filter, Args&&... args)
{
    int32_t* block = m.Block(filter.BlockSize());
    if (!block)
        return IDCANCEL;
    Dialog dlg(static_cast<Args&&>(args)..., block);
    return dlg.DoModal();
}

// A filter on the shared block whose dialog is built as Dialog(module, proxy, engine,
// block) beside a preview of 160 x 160 pixels at most.
template <class Dialog>
class PreviewFilter : public SharedBlockFilter {
public:
    PIRect PreviewRequest(qdf::FilterModule&, const int32_t*) const override { return SquarePreview(160); }
    INT_PTR RunDialog(qdf::FilterModule& m, qdf::PreviewProxy& proxy, qdf::FilterEngine& engine) override
    {
        return RunBlockDialog<Dialog>(m, *this, m, &proxy, &engine);
    }
};

// The filters, one definition each.
qdf::FilterDef& DirudaFilter();
qdf::FilterDef& WarpFilter();
qdf::FilterDef& PageCurlFilter();
qdf::FilterDef& RandomDeformationsFilter();
qdf::FilterDef& GravityFilter();
qdf::FilterDef& WindFilter();
qdf::FilterDef& StormFilter();
qdf::FilterDef& ExplosionsFilter();
qdf::FilterDef& CollapsesFilter();
qdf::FilterDef& PinchFilter();
qdf::FilterDef& PunchFilter();
qdf::FilterDef& WhirlFilter();
qdf::FilterDef& WaveFilter();
qdf::FilterDef& PerspectiveFilter();

}  // namespace rubber
