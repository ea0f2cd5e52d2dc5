// The program's one open-gesture slot.
#include "open_gesture.h"

namespace {

// Holds at most one registration: OpenGesture overwrites it, CloseGesture clears it only for its
// owner, and AbortOpenGesture clears it and then calls back.
struct Slot {
    void* owner = nullptr;
    const void* image = nullptr;
    AbortGestureFn abort = nullptr;
};

Slot g_slot;

}  // namespace

void OpenGesture(void* owner, const void* image, AbortGestureFn abort)
{
    g_slot = Slot{owner, image, abort};
}

void CloseGesture(void* owner)
{
    if (owner && g_slot.owner == owner)
        g_slot = Slot{};
}

void AbortOpenGesture(const void* image)
{
    // Null on either side matches: a gesture registered without an image ends for any image.
    if (!g_slot.owner || (image && g_slot.image && image != g_slot.image))
        return;
    const Slot open = g_slot;
    g_slot = Slot{};   // emptied first: the call-back may start something new
    if (open.abort)
        open.abort(open.owner);
}

bool IsGestureOpen(const void* owner)
{
    return owner && g_slot.owner == owner;
}
