// An owned selection fragment of the fragment library, and an owned smoothed-edge state.
#pragma once

#include "qdfrg.h"
#include "win/owner.h"

namespace win {

struct DeleteFragmentHandle {
    void operator()(LPFRG fragment) const noexcept { DeleteFragment(fragment); }
};

// Deletes its fragment (drops one reference) when it goes. Move-only.
using Fragment = Owner<LPFRG, DeleteFragmentHandle>;

struct EndSmoothEdgeState {
    void operator()(HSMOOTHEDGE state) const noexcept { EndSmoothEdge(state); }
};

// Ends its smoothed-edge state when it goes. Move-only.
using SmoothEdge = Owner<HSMOOTHEDGE, EndSmoothEdgeState>;

}  // namespace win
