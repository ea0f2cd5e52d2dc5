// The filter entry glue: a handler's result passes through, and each kind of failure
// thrown inside it becomes the code the module chose for it.
#include <gtest/gtest.h>

#include "frame.h"

#include <new>
#include <stdexcept>

namespace {

const win::Codes<int32_t> kCodes{-108, -50, -30100};

int32_t Handler(int16_t selector, void* context)
{
    switch (selector) {
    case 1: throw std::bad_alloc();
    case 2: throw WAError("no image");
    case 3: throw std::logic_error("broken");
    default: return *static_cast<int32_t*>(context) + selector;
    }
}

TEST(FilterFrame, SelectorResultsAndFailures)
{
    int32_t base = 40;
    EXPECT_EQ(filterframe::RunSelector(2 + 2, Handler, &base, kCodes), 44);
    EXPECT_EQ(filterframe::RunSelector(1, Handler, &base, kCodes), -108);
    EXPECT_EQ(filterframe::RunSelector(2, Handler, &base, kCodes), -50);
    EXPECT_EQ(filterframe::RunSelector(3, Handler, &base, kCodes), -30100);
}

}  // namespace
