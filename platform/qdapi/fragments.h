// The few fragment operations the tool interface needs, over the fragment library.
#pragma once

#include "tooldesc.h"

namespace qdapi {

// An independent copy, null when there is none or it cannot be made.
QNFRG CopyFrg(QNFRG fragment);
void DeleteFrg(QNFRG fragment);
// The area a fragment covers: false when it stands for the whole image (the whole-image
// fragment or an inverted one), else its bounding rectangle.
bool FrgBounds(QNFRG fragment, QNRect* rect);
// The fragment that means "the whole image".
QNFRG WholeImageFrg();

}  // namespace qdapi
