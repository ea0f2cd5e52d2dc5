// The mask image of Copy and Paste In Selection: the fragment's coverage, 255 inside and
// 0 outside, with the edge graded over the edge hiding degree, row for row over the
// mask's own rectangle wherever that lies.
#include <gtest/gtest.h>

#include "clipboard.h"
#include "win/fragment.h"
#include "win/image_ref.h"

namespace {

// A mask over `area` holding the shape of the rectangle `shape`.
win::Fragment RectMask(QNRect shape, QNRect area)
{
    win::Fragment rect(CreateRectFrg(&shape, FALSE));
    win::Fragment mask(CreateEmptyMask(&area));
    if (!rect || !mask || !PutFragmentToMask(mask.get(), rect.get(), FRGMASK_SHAPE))
        return win::Fragment();
    return mask;
}

TEST(SmoothedMaskImage, WithoutEdgeHidingTheMaskItself)
{
    // Shape columns 10..39, rows 20..49, mask from (5, 15).
    win::Fragment mask = RectMask({10, 20, 30, 30}, {5, 15, 40, 40});
    ASSERT_TRUE(mask);
    win::ImageRef image(MakeSmoothedMaskImage(mask.get(), 0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->m_nKind, WA_KIND_GRAY);
    EXPECT_EQ(image->m_nWidth, 40);
    EXPECT_EQ(image->m_nHeight, 40);
    EXPECT_EQ(image->RowBits(5)[5], 255);     // image (10, 20): the shape's corner
    EXPECT_EQ(image->RowBits(4)[5], 0);
    EXPECT_EQ(image->RowBits(5)[4], 0);
    EXPECT_EQ(image->RowBits(34)[34], 255);   // image (39, 49)
    EXPECT_EQ(image->RowBits(35)[34], 0);
}

TEST(SmoothedMaskImage, EdgeIsGradedInsideTheShapeAtTheMasksOwnPlace)
{
    const int degree = 4;
    win::Fragment mask = RectMask({10, 20, 30, 30}, {5, 15, 40, 40});
    ASSERT_TRUE(mask);
    win::ImageRef image(MakeSmoothedMaskImage(mask.get(), degree));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->m_nKind, WA_KIND_GRAY);
    ASSERT_EQ(image->m_nWidth, 40);
    // Along the middle row (image row 35 = mask row 20): 0 outside, then the ramp of
    // 255 - 255 * (degree + 1 - d) / (degree + 1) for the d-th pixel inside, then 255.
    const BYTE* row = image->RowBits(20);
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(row[x], 0) << x;
    for (int d = 1; d <= degree; ++d)
        EXPECT_EQ(row[4 + d], 255 - 255 * (degree + 1 - d) / (degree + 1)) << d;
    EXPECT_EQ(row[20], 255);
    // Symmetric at the right edge (shape column 39 is mask column 34).
    for (int d = 1; d <= degree; ++d)
        EXPECT_EQ(row[35 - d], row[4 + d]) << d;
    EXPECT_EQ(row[35], 0);
    // And at the bottom edge: mask row 5 is the shape's first row.
    EXPECT_EQ(image->RowBits(4)[20], 0);
    EXPECT_EQ(image->RowBits(5)[20], row[5]);
}

}  // namespace
