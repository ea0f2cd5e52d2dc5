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

// The filters, one definition each, in the order of the entry points that run them.
qdf::FilterDef& PerspectiveFilter();

}  // namespace rubber
