// The processor check library answers through its export by ordinal and by name.
#include <gtest/gtest.h>
#include <windows.h>
#include <cpuid.h>

using IsMMXFn = int (*)();

TEST(Kitvane, IsMMXByOrdinalAndName)
{
    HMODULE lib = LoadLibraryA("kitvane.dll");
    ASSERT_NE(lib, nullptr);
    auto byOrdinal = reinterpret_cast<IsMMXFn>(GetProcAddress(lib, MAKEINTRESOURCEA(13)));
    auto byName = reinterpret_cast<IsMMXFn>(GetProcAddress(lib, "IsMMX"));
    ASSERT_NE(byOrdinal, nullptr);
    ASSERT_EQ(byOrdinal, byName);
    // The neighbours of ordinal 13 must be empty, so an export added at 12 or 14 fails here.
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCEA(12)), nullptr);
    EXPECT_EQ(GetProcAddress(lib, MAKEINTRESOURCEA(14)), nullptr);

    unsigned a, b, c, d;
    ASSERT_TRUE(__get_cpuid(1, &a, &b, &c, &d));
    // CPUID leaf 1 reports MMX in EDX, so the expected answer comes from the processor and not
    // from the library under test.
    int expected = (d & bit_MMX) ? 1 : 0;
    EXPECT_EQ(expected, 1) << "every x86_64 processor reports MMX";
    EXPECT_EQ(byOrdinal(), expected);
    EXPECT_EQ(byName(), expected);
    FreeLibrary(lib);
}
