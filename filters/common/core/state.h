// What a filter module keeps for the call in progress: the filter record, the module
// result, the pending-data flag and the routines chosen for the host it runs in; with the
// modules' pseudo-random generator and the rounding multiply-divide of the engines. No
// window headers: the engines and previews built on this run in tests without a display.
#pragma once

#include <cstdint>

#include "pifilter.h"

namespace qdf {

// How new rectangles reach the module: through the host's advanceState at once, or on
// the host's next Continue call (hosts whose advanceState cannot be trusted).
enum class Advance : uint8_t { Host, Pending };
// How the dialogs' preview gets its pixels: the whole filter rectangle in one request,
// one source row per request, or a crop of the image (the art module).
enum class Builder : uint8_t { WholeRect, RowByRow, Crop };

struct ModuleState {
    FilterRecord* record = nullptr;
    int32_t result = 0;          // written to the caller's result at the end of every call
    bool dataPending = false;    // the host delivers the requested rectangles on its next call
    int hostIndex = -1;          // row of the module's host table, -1 = none chosen
    // Until a host is chosen the module behaves as in an unknown host.
    Advance advance = Advance::Pending;
    Builder builder = Builder::RowByRow;
    bool previewReplacement = false;  // the host shows a moved preview area (art module)
    // Shows or ends the wait cursor; null where there is no user interface (tests).
    void (*waitCursor)(bool on) = nullptr;

    // Hands the present requests to the host. Non-zero means the caller must stop: either
    // return to the host and resume on its next call (ResumeLater()), or fail with result.
    int16_t AdvanceState();
    bool ResumeLater() const { return dataPending && result == 0; }
    void Wait(bool on) const
    {
        if (waitCursor)
            waitCursor(on);
    }
};

// The filter's parameter block behind the record's handle (the handle's first field is the
// block's address, for the host's handles and the module's own alike); null when none.
inline int32_t* ParameterBlock(const ModuleState& m)
{
    return m.record && m.record->parameters ? static_cast<int32_t*>(m.record->parameters->data) : nullptr;
}

// The wait cursor for a scope.
class WaitScope {
public:
    explicit WaitScope(const ModuleState& m) : m_(m) { m_.Wait(true); }
    ~WaitScope() { m_.Wait(false); }
    WaitScope(const WaitScope&) = delete;
    WaitScope& operator=(const WaitScope&) = delete;

private:
    const ModuleState& m_;
};

// The modules' pseudo-random generator: one 32-bit state per module.
struct Rng {
    uint32_t state = 1;
    void Seed(uint32_t s) { state = s; }
    int Next()
    {
        state = state * 214013u + 2531011u;
        return int((state >> 16) & 32767u);
    }
    // A value in [-a, a] (0 for a <= 0).
    int Symmetric(int a) { return a > 0 ? Next() % (2 * a + 1) - a : (Next(), 0); }
};
// The module's one generator.
Rng& ModuleRng();

// a * b / c with a 64-bit product, rounded to the nearest with halves away from zero, as
// the platform's MulDiv: -1 when c is 0 or the result does not fit in 32 bits. Products
// below 2^52 go through one double division, which rounds exactly there (a true quotient
// that is not a tie lies at least 1 / (2c) from one, more than the double's error).
inline int32_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return -1;
    const int64_t p = a * b;
    constexpr int64_t kExact = int64_t(1) << 52;
    if (p > -kExact && p < kExact && c > -kExact && c < kExact) {
        const double q = double(p) / double(c);
        if (q >= 2147483647.5 || q <= -2147483647.5)
            return -1;
        const int32_t t = int32_t(q);  // towards zero
        const double frac = q - double(t);
        return frac >= 0.5 ? t + 1 : frac <= -0.5 ? t - 1 : t;
    }
    const bool negative = (p < 0) != (c < 0);
    const uint64_t n = uint64_t(p < 0 ? -p : p), d = uint64_t(c < 0 ? -c : c);
    const uint64_t q = (n + d / 2) / d;
    if (q > 0x7FFFFFFFull)
        return -1;
    return negative ? -int32_t(q) : int32_t(q);
}

// Rectangles of the record.
inline int Width(const PIRect& r) { return r.right - r.left; }
inline int Height(const PIRect& r) { return r.bottom - r.top; }
inline bool IsEmpty(const PIRect& r) { return r.right <= r.left || r.bottom <= r.top; }
inline PIRect MakeRect(int top, int left, int bottom, int right)
{
    return PIRect{int16_t(top), int16_t(left), int16_t(bottom), int16_t(right)};
}
inline bool operator==(const PIRect& a, const PIRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}
inline bool operator!=(const PIRect& a, const PIRect& b) { return !(a == b); }

}  // namespace qdf
