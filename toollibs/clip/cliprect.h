// The clip tool's rectangle arithmetic: the rectangle cut to the image, the numbers its
// pane shows (Y counted from the other edge of the image than the stored rectangle),
// a number typed into the pane turned back into the stored rectangle, and the count
// of live instances behind the one status-bar source they share.
#pragma once

namespace brisko {

struct ClipRect {
    int x, y, cx, cy;
};

// The rectangle cut to (0, 0, width, height); an empty result has cx or cy 0.
ClipRect CutToImage(const ClipRect& r, int width, int height);

// What the pane shows for the stored rectangle of an image width x height.
ClipRect ShownNumbers(const ClipRect& r, int width, int height);

enum PaneField { kFieldX = 0, kFieldY = 1, kFieldCX = 2, kFieldCY = 3 };
// The stored rectangle after `value` was typed into a field of the pane.
ClipRect ApplyTyped(const ClipRect& r, PaneField field, int value, int height);

// One status-bar source for all live instances of the process: the first instance
// registers it, the last one removes it.
class SharedSource {
public:
    template <typename Register>
    void Acquire(Register reg)
    {
        if (count_++ == 0)
            id_ = reg();
    }
    template <typename Unregister>
    void Release(Unregister unreg)
    {
        if (count_ > 0 && --count_ == 0) {
            unreg(id_);
            id_ = 0;
        }
    }
    int id() const { return id_; }
    int count() const { return count_; }
private:
    int id_ = 0;
    int count_ = 0;
};

}  // namespace brisko
