// An owned selection fragment of the fragment library.
#pragma once

#include "qdfrg.h"
#include "win/owner.h"

namespace win {

struct DeleteFragmentHandle {
    void operator()(LPFRG fragment) const noexcept { DeleteFragment(fragment); }
};

// Deletes its fragment (drops one reference) when it goes. Move-only.
using Fragment = Owner<LPFRG, DeleteFragmentHandle>;

}  // namespace win
