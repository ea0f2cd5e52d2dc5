// Building the document's cached selection mask.
#include "mask_cache.h"

#include <climits>
#include <cstring>

#include "image_helpers.h"
#include "win/fragment.h"

// Turns a selection into an 8-bit coverage image with a graded edge. The edge value is worked out
// first, so degree 10 gives 21 for a plain selection and 10 for an inverted one, and the builder
// then takes it as given. The builder draws the fragment into a temporary mask the size of its
// bounding rectangle and smooths that row by row into a gray image. Any failing step gives null,
// and the owning pointers drop what was made so far.
int SelectionMaskEdge(int degree, bool inverted)
{
    if (degree <= 0)
        return 0;
    if (inverted || degree == 5)
        return degree;
    // Whatever the settings file held: the doubled degree must not overflow.
    const long long edge = 2LL * degree + 1;
    return edge < INT_MAX ? int(edge) : INT_MAX;
}

WA* BuildSelectionMask(LPFRG selection, int width, int height, int edge)
{
    win::Fragment whole;
    LPFRG fragment = selection;
    if (!fragment) {
        QNRect all = {0, 0, width, height};
        whole.reset(CreateRectFrg(&all, FALSE));
        fragment = whole.get();
        if (!fragment)
            return nullptr;
    }
    QNRect bound = {};
    if (!GetFragmentBoundRect(fragment, &bound) || bound.width <= 0 || bound.height <= 0)
        return nullptr;
    win::Fragment mask(CreateEmptyMask(&bound));
    if (!mask || !PutFragmentToMask(mask.get(), fragment, FRGMASK_SHAPE))
        return nullptr;
    WAPtr cache(NewImageFromBits(WA_KIND_GRAY, bound.width, bound.height, nullptr));
    if (!cache)
        return nullptr;
    if (!selection) {
        WAPtr rendered(GetMaskWA(mask.get()));
        if (!rendered || !WA::Copy(cache.get(), POINT{0, 0}, rendered.get(), POINT{0, 0}, bound.width, bound.height, 12))
            return nullptr;
        return cache.release();
    }
    PixelAccessPtr access(NewPixelAccess(cache.get(), 1));
    if (!access)
        return nullptr;
    HSMOOTHEDGE state = InitSmoothEdge(mask.get(), edge);
    if (!state)
        return nullptr;
    // Only a plain selection's rows need flipping to end up as 255 inside.
    const bool inverted = IsFrgInverted(fragment) != FALSE;
    bool ok = true;
    for (int r = 0; r < bound.height && ok; ++r) {
        BYTE* row = SafeGetRow(r, access.get());
        ok = row && GetSmoothEdge(row, bound.y + r, bound.x, bound.width, edge, state);
        if (ok && !inverted)
            InvertCoverage(row, bound.width);
    }
    // The state is ended by hand, so a failing row leaves the loop through `ok` instead of
    // returning.
    EndSmoothEdge(state);
    return ok ? cache.release() : nullptr;
}
