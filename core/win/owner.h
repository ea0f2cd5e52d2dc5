// The one shape of every holder here: owns a handle, frees it once when it goes, moves but
// never copies, so no handle is freed twice or lost on the way.
#pragma once

namespace win {

// H: the handle type (a pointer or a Win32 handle); Free: a stateless function object that
// gives one handle back (called only for a non-null handle).
template <class H, class Free>
class Owner {
public:
    Owner() = default;
    // Takes over a handle the caller holds.
    explicit Owner(H adopted) noexcept : h_(adopted) {}
    ~Owner() { reset(); }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;
    Owner(Owner&& o) noexcept : h_(o.release()) {}
    Owner& operator=(Owner&& o) noexcept
    {
        reset(o.release());   // a self-move takes back what it just released
        return *this;
    }

    H get() const noexcept { return h_; }
    explicit operator bool() const noexcept { return h_ != H(); }
    // Hands the handle to the caller.
    H release() noexcept
    {
        H h = h_;
        h_ = H();
        return h;
    }
    // Gives back the handle held (after taking over `adopted`, so resetting to the handle
    // already held keeps it).
    void reset(H adopted = H()) noexcept
    {
        H old = h_;
        h_ = adopted;
        if (old != H() && old != adopted)
            Free()(old);
    }

private:
    H h_ = H();
};

}  // namespace win
