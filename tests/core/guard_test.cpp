// The one guard: three kinds of failure, each to the code the caller chose, across the
// image library's boundary too (its exceptions come from another module).
#include <gtest/gtest.h>

#include "win/guard.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The three codes differ from each other and from the 7 of a normal return, so a failure mapped to
// the wrong slot shows up.
const win::Codes<int> kCodes{16, 114, 3};

TEST(Guard, MapsEachFailureToItsCode)
{
    struct Case {
        const char* what;
        void (*body)();
        win::Failure failure;
        int code;
    };
    // Lambdas without captures convert to plain function pointers, which is what lets one array
    // hold every body.
    const Case cases[] = {
        {"returns", [] {}, win::Failure::None, 7},
        {"bad_alloc", [] { throw std::bad_alloc(); }, win::Failure::Memory, 16},
        {"image too large", [] { new WA(WA_KIND_TRUE, 70000, 1, static_cast<const BYTE*>(nullptr)); },
         win::Failure::Image, 114},
        {"image out of memory", [] { throw WANoMemory("no memory"); }, win::Failure::Memory, 16},
        {"row outside", [] {
             // Row 5 of an image two rows high makes the accessor throw. The creation reference is
             // released before that call, because the throw would skip any line after it.
             WA* image = new WA(WA_KIND_GRAY, 2, 2, static_cast<const BYTE*>(nullptr));
             WAPIX access(image, 0);
             image->Release();
             access.GetAccessToRow(5);
         }, win::Failure::Image, 114},
        {"runtime_error", [] { throw std::runtime_error("x"); }, win::Failure::Other, 3},
        {"int", [] { throw 5; }, win::Failure::Other, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(win::Catch(c.body), c.failure);
        // Each body runs a second time here, now for the code. The 7 is reached only if the body
        // did not throw.
        EXPECT_EQ(win::Guard(kCodes, [&] { c.body(); return 7; }), c.code);
    }
}

TEST(Guard, ReportsOnlyFailuresAndKeepsResults)
{
    std::vector<win::Failure> reported;
    // Two guarded calls follow but only the second one fails, so the list must end with a single
    // entry.
    auto report = [&](win::Failure f) { reported.push_back(f); };
    EXPECT_EQ(win::Guard(kCodes, [] { return 42; }, report), 42);
    EXPECT_EQ(win::Guard(kCodes, []() -> int { throw std::bad_alloc(); }, report), 16);
    EXPECT_EQ(reported, std::vector<win::Failure>{win::Failure::Memory});

    // One fallback for everything, as a window procedure or a neutral callback result.
    EXPECT_EQ(win::Guard(LONG_PTR(-1), []() -> LONG_PTR { throw std::logic_error("x"); }), LONG_PTR(-1));
    // The cast gives the fallback the type void*, the same as the body's result.
    EXPECT_EQ(win::Guard(static_cast<void*>(nullptr), []() -> void* { throw 1; }), nullptr);
    std::string s = "kept";
    // With a fallback of 0, the 4 can only be the body's own result, the length of "kept".
    EXPECT_EQ(win::Guard(0, [&] { return int(s.size()); }), 4);
}

}  // namespace
