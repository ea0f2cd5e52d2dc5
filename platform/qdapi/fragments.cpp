// Fragment operations of the tool interface, through the fragment library Qdfrg.
#include "fragments.h"


namespace qdapi {

QNFRG CopyFrg(QNFRG fragment)
{
    return fragment ? CreateFragmentIndirect(fragment) : nullptr;
}

void DeleteFrg(QNFRG fragment)
{
    if (fragment)
        DeleteFragment(fragment);
}

bool FrgBounds(QNFRG fragment, QNRect* rect)
{
    if (!fragment || IsFrgInverted(fragment))
        return false;
    return GetFragmentBoundRect(fragment, rect) != 0;
}

QNFRG WholeImageFrg()
{
    return CreateEmptyFrg(1);
}

}  // namespace qdapi
