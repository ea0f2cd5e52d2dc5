// The selection mask's edge values and the mask they build.
#include <gtest/gtest.h>

#include <climits>

#include "image_helpers.h"
#include "mask_cache.h"

namespace {

TEST(SelectionMask, EdgeValues)
{
    struct Case {
        int degree;
        bool inverted;
        int edge;
    } cases[] = {
        {10, false, 21}, {10, true, 10}, {5, false, 5}, {5, true, 5}, {20, false, 41}, {20, true, 20}, {0, false, 0}, {0, true, 0},
        // A settings file may hold any int: the edge does not overflow.
        {INT_MAX, false, INT_MAX}, {1 << 30, false, INT_MAX}, {INT_MAX, true, INT_MAX}, {-3, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectionMaskEdge(c.degree, c.inverted), c.edge) << c.degree << (c.inverted ? " inverted" : "");
}

// Graded values (between 0 and 255) along a row through the middle of a large rectangle.
int GradedFromLeft(const WA* mask, int row)
{
    const BYTE* p = mask->RowBits(row);
    int n = 0;
    while (n < mask->m_nWidth && p[n] != 0 && p[n] != 255)
        ++n;
    return n;
}

TEST(SelectionMask, PlainSelectionRampsInwardsOverTheEdgeValue)
{
    QNRect r = {10, 20, 120, 100};
    LPFRG rect = CreateRectFrg(&r, FALSE);
    ASSERT_NE(rect, nullptr);
    for (int degree : {5, 10, 20}) {
        SCOPED_TRACE(degree);
        const int edge = SelectionMaskEdge(degree, false);
        WAPtr mask(BuildSelectionMask(rect, 200, 200, edge));
        ASSERT_TRUE(mask);
        EXPECT_EQ(mask->m_nKind, WA_KIND_GRAY);
        EXPECT_EQ(mask->m_nWidth, 120);
        EXPECT_EQ(mask->m_nHeight, 100);
        EXPECT_EQ(GradedFromLeft(mask.get(), 50), edge);
        EXPECT_EQ(mask->RowBits(50)[edge], 255);      // inside the ramp: fully selected
        EXPECT_GT(mask->RowBits(50)[0], 0);           // the border pixel is partly selected
    }
    DeleteFragment(rect);
}

TEST(SelectionMask, InvertedSelectionIsZeroInside)
{
    QNRect r = {0, 0, 100, 100};
    LPFRG rect = CreateRectFrg(&r, TRUE);
    WAPtr mask(BuildSelectionMask(rect, 300, 300, SelectionMaskEdge(10, true)));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->RowBits(50)[50], 0);
    EXPECT_EQ(GradedFromLeft(mask.get(), 50), 10);   // the raw ramp over the edge value 10
    EXPECT_EQ(mask->RowBits(50)[10], 0);
    DeleteFragment(rect);
}

TEST(SelectionMask, NoSelectionCoversTheWholeImageUnsmoothed)
{
    WAPtr mask(BuildSelectionMask(nullptr, 30, 20, 21));
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->m_nWidth, 30);
    EXPECT_EQ(mask->m_nHeight, 20);
    for (int row = 0; row < 20; ++row)
        for (int x = 0; x < 30; ++x)
            ASSERT_EQ(mask->RowBits(row)[x], 255);
}

}  // namespace
