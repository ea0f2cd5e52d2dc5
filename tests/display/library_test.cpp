// Start and stop of the two control libraries: calls nest, the last stop removes the
// window class, a stop without a start is refused.
#include <gtest/gtest.h>

#include "qdctl.h"
#include "qdtest.h"
#include "qdtmb.h"

namespace {
struct Library {
    const char* className;
    BOOL (*start)();
    BOOL (*stop)();
};
const Library kLibraries[] = {
    {QD_TMB_CLASS, InitThumbnailLibrary, TermThumbnailLibrary},
    {QD_CTLS32_CLASS, InitControlLibrary, TermControlLibrary},
};
}  // namespace

TEST(ControlLibraries, StartAndStopNestAndTheLastStopRemovesTheClass)
{
    qdtest::TestWindow parent(nullptr, 100, 100);
    for (const Library& lib : kLibraries) {
        SCOPED_TRACE(lib.className);
        auto canCreate = [&] {
            HWND w = CreateWindowExA(0, lib.className, "", WS_CHILD, 0, 0, 10, 10, parent.hwnd(), nullptr,
                                     GetModuleHandleA(nullptr), nullptr);
            if (w)
                DestroyWindow(w);
            return w != nullptr;
        };
        EXPECT_FALSE(canCreate());
        ASSERT_TRUE(lib.start());
        ASSERT_TRUE(lib.start());
        EXPECT_TRUE(canCreate());
        EXPECT_TRUE(lib.stop());
        EXPECT_TRUE(canCreate()) << "one start is still open";
        EXPECT_TRUE(lib.stop());
        EXPECT_FALSE(canCreate());
        EXPECT_FALSE(lib.stop()) << "a stop without a start";
    }
}
