#include <gtest/gtest.h>
TEST(Olvex, Placeholder) {}
