// The one guard for every boundary an exception must not cross: exported functions,
// callbacks handed to other modules, window procedures, system callbacks and filter entry
// points. It tells three kinds of failure apart, and each call site maps them to the codes
// of its own interface.
#pragma once

#include <new>

#include "qdwa.h"

namespace win {

enum class Failure {
    None,     // the body returned
    Memory,   // std::bad_alloc, or the image library out of memory
    Image,    // any other error of the image library (WAError)
    Other,    // anything else thrown
};

// Runs body(); tells what, if anything, it threw.
template <class F>
Failure Catch(F&& body) noexcept
{
    try {
        body();
        return Failure::None;
    } catch (const std::bad_alloc&) {
        return Failure::Memory;
    } catch (const WANoMemory&) {
        return Failure::Memory;
    } catch (const WAError&) {
        return Failure::Image;
    } catch (...) {
        return Failure::Other;
    }
}

// The results a call site gives for the three kinds of failure.
template <class R>
struct Codes {
    R memory;
    R image;
    R other;
    // One result for every failure (a window procedure's default, a callback's neutral value).
    static Codes Same(R value) { return Codes{value, value, value}; }
    R For(Failure f) const { return f == Failure::Memory ? memory : f == Failure::Image ? image : other; }
};

// body()'s result, or the code of the failure. `report(failure)` (optional) runs before the
// code is returned, e.g. to keep an error text; it must not throw.
template <class R, class F>
R Guard(const Codes<R>& codes, F&& body) noexcept
{
    R result{};
    const Failure f = Catch([&] { result = body(); });
    return f == Failure::None ? result : codes.For(f);
}
template <class R, class F, class Report>
R Guard(const Codes<R>& codes, F&& body, Report&& report) noexcept
{
    R result{};
    const Failure f = Catch([&] { result = body(); });
    if (f == Failure::None)
        return result;
    report(f);
    return codes.For(f);
}
// One result for every failure.
template <class R, class F>
R Guard(R fallback, F&& body) noexcept
{
    return Guard(Codes<R>::Same(fallback), static_cast<F&&>(body));
}

}  // namespace win
