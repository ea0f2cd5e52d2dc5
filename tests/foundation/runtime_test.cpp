// Exceptions thrown inside one DLL of the suite reach the caller's handlers by type.
#include <gtest/gtest.h>

#include "throw_fixture.h"

TEST(Runtime, ExceptionCrossesDllBoundaryByType)
{
    EXPECT_EQ(FixtureThrowIf(0), 42);
    try {
        FixtureThrowIf(7);
        FAIL() << "no exception";
    } catch (const FixtureError& e) {
        EXPECT_EQ(e.code, 7);
    }
    EXPECT_THROW(FixtureThrowIf(1), std::runtime_error);
}
