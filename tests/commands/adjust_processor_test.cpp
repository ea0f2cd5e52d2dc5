// The adjustments' preview processor on real images and fragments: a preview through a
// table changes exactly the selected pixels (blended along a smoothed edge), a restore
// gives back bytes and palette exactly, a read-only pass changes nothing, paletted images
// change only their palette, and a pass limited to a rectangle stays inside it.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "adjust_processor.h"
#include "adjust_rows.h"
#include "win/fragment.h"
#include "win/image_ref.h"

namespace {

// A gradient: every pixel and channel differs from its neighbours.
WA* Gradient(int kind, int w, int h)
{
    WA* image = NewImageFromBits(kind, w, h, nullptr);
    for (int y = 0; image && y < h; ++y) {
        BYTE* row = image->RowBits(y);
        for (int x = 0; x < image->m_nBytesPerRow; ++x)
            row[x] = BYTE(x * 5 + y * 3 + 17);
    }
    return image;
}

std::vector<BYTE> Bytes(WA* image)
{
    std::vector<BYTE> out;
    for (int y = 0; y < image->m_nHeight; ++y)
        out.insert(out.end(), image->RowBits(y), image->RowBits(y) + image->m_nBytesPerRow);
    PALETTEENTRY pal[256] = {};
    if (image->m_nKind != WA_KIND_TRUE)
        image->GetPaletteEntries(0, 1 << image->m_nBitsPerPixel, pal);
    const BYTE* p = reinterpret_cast<const BYTE*>(pal);
    out.insert(out.end(), p, p + sizeof pal);
    return out;
}

BYTE Sample(WA* image, int x, int y, int c = 0)
{
    return image->RowBits(y)[image->m_nKind == WA_KIND_TRUE ? 3 * x + c : x];
}

// The dialogs' preview: every sample through the table, one pass.
void PreviewTable(CAdjustProcessor& p, const uint8_t* table)
{
    BYTE* backup = nullptr;
    int width = 0;
    const size_t samples = p.Kind() == WA_KIND_TRUE ? 3 : 1;
    for (BYTE* live = p.BeginRows(&backup, &width, nullptr, nullptr); live; live = p.NextRow(&backup, nullptr))
        ApplyTable(table, backup, live, samples * size_t(width));
    p.Update(FALSE, FALSE);
}

struct Notified {
    std::vector<RECT> rects;
    std::vector<BOOL> palette;
};
Notified g_notified;

int Record(const RECT* r, BOOL palette, int, CDocEdit*)
{
    g_notified.rects.push_back(*r);
    g_notified.palette.push_back(palette);
    return 0;
}

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class AdjustProcessor : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_notified = Notified{};
        for (int i = 0; i < 256; ++i)
            invert[i] = uint8_t(255 - i);
    }
    uint8_t invert[256];
};

TEST_F(AdjustProcessor, WholeImagePreviewThenRestoreIsExact)
{
    for (int kind : {WA_KIND_TRUE, WA_KIND_GRAY}) {
        SCOPED_TRACE(kind);
        win::ImageRef image(Gradient(kind, 37, 11));
        const std::vector<BYTE> before = Bytes(image.get());
        CAdjustProcessor p;
        ASSERT_TRUE(p.SetSource(image.get(), nullptr, 10));
        p.SetNotify(Record, 0, nullptr);
        EXPECT_EQ(nullptr, p.m_mask.get());
        // Several previews, as a user moving a slider makes them.
        for (int round = 0; round < 3; ++round)
            PreviewTable(p, invert);
        const int samples = kind == WA_KIND_TRUE ? 3 : 1;
        for (int y : {0, 5, 10})
            for (int x : {0, 18, 36})
                for (int c = 0; c < samples; ++c)
                    EXPECT_EQ(255 - BYTE((samples * x + c) * 5 + y * 3 + 17), Sample(image.get(), x, y, c));
        p.Update(TRUE, TRUE);
        EXPECT_EQ(before, Bytes(image.get()));
        ASSERT_EQ(4u, g_notified.rects.size());
        for (const RECT& r : g_notified.rects)
            EXPECT_TRUE(SameRect(RECT{0, 0, 37, 11}, r));
        // Row previews bring no palette news; a restore with the palette flag does,
        // except for truecolor, which has no palette.
        EXPECT_FALSE(g_notified.palette[0] || g_notified.palette[1] || g_notified.palette[2]);
        EXPECT_EQ(kind != WA_KIND_TRUE, g_notified.palette[3] != FALSE);
        g_notified = Notified{};
    }
}

TEST_F(AdjustProcessor, SelectionConfinesThePreview)
{
    const struct {
        const char* name;
        bool ellipse;
        BOOL inverted;
        int degree;
    } cases[] = {
        {"rectangle, hard edge", false, FALSE, 0},
        {"rectangle, smoothed", false, FALSE, 5},
        {"ellipse, hard edge", true, FALSE, 0},
        {"ellipse, smoothed", true, FALSE, 10},
        {"inverted ellipse, hard edge", true, TRUE, 0},
        {"inverted ellipse, smoothed", true, TRUE, 10},
        {"inverted rectangle, hard edge", false, TRUE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win::ImageRef image(Gradient(WA_KIND_TRUE, 100, 80));
        win::ImageRef original(DuplicateImage(image.get()));
        const QNRect shape = {20, 10, 60, 60};
        win::Fragment fragment(c.ellipse ? CreateEllipticFrg(&shape, c.inverted) : CreateRectFrg(&shape, c.inverted));
        CAdjustProcessor p;
        ASSERT_TRUE(p.SetSource(image.get(), fragment.get(), c.degree));
        p.SetNotify(Record, 0, nullptr);
        EXPECT_EQ(c.inverted ? 100 : 60, p.m_nRowWidth);
        EXPECT_EQ(c.degree == 0 && !c.ellipse && !c.inverted, p.m_mask.get() == nullptr);
        PreviewTable(p, invert);

        auto changed = [&](int x, int y) { return Sample(image.get(), x, y) != Sample(original.get(), x, y); };
        auto inverted = [&](int x, int y) { return Sample(image.get(), x, y) == 255 - Sample(original.get(), x, y); };
        // Deep inside the shape (its centre) and far outside it (an image corner and a
        // point inside the rectangle but outside the ellipse when there is one).
        const bool insideSelected = !c.inverted;
        EXPECT_EQ(insideSelected, inverted(50, 40));
        EXPECT_EQ(!insideSelected, inverted(2, 2));
        EXPECT_EQ(!insideSelected, inverted(97, 77));
        if (c.ellipse) {
            EXPECT_EQ(!insideSelected, inverted(21, 11));
            EXPECT_EQ(c.inverted == TRUE, changed(21, 11));
        }
        // Along a smoothed edge: the pixel just inside the shape's left side is a mix, neither
        // its old nor its fully adjusted value.
        if (c.degree) {
            const BYTE now = Sample(image.get(), 21, 40), old = Sample(original.get(), 21, 40);
            EXPECT_NE(now, old);
            EXPECT_NE(now, 255 - old);
        }
        ASSERT_FALSE(g_notified.rects.empty());
        EXPECT_TRUE(SameRect(c.inverted ? RECT{0, 0, 100, 80} : RECT{20, 10, 80, 70}, g_notified.rects.back()));

        p.Update(TRUE, TRUE);
        EXPECT_EQ(Bytes(original.get()), Bytes(image.get()));
        g_notified = Notified{};
    }
}

TEST_F(AdjustProcessor, GreySelectionAndShapesPastTheImage)
{
    // Grey rows have one byte per pixel; the shape reaches past the right and top edges,
    // so only the part inside the image is processed.
    win::ImageRef image(Gradient(WA_KIND_GRAY, 30, 20));
    win::ImageRef original(DuplicateImage(image.get()));
    const QNRect shape = {20, 10, 50, 50};
    win::Fragment fragment(CreateEllipticFrg(&shape, FALSE));
    CAdjustProcessor p;
    ASSERT_TRUE(p.SetSource(image.get(), fragment.get(), 0));
    p.SetNotify(Record, 0, nullptr);
    EXPECT_EQ(10, p.m_nRowWidth);
    PreviewTable(p, invert);
    EXPECT_EQ(255 - Sample(original.get(), 29, 19), Sample(image.get(), 29, 19));   // inside the ellipse
    EXPECT_EQ(Sample(original.get(), 19, 19), Sample(image.get(), 19, 19));         // left of it
    EXPECT_EQ(Sample(original.get(), 29, 9), Sample(image.get(), 29, 9));           // below it
    EXPECT_TRUE(SameRect(RECT{20, 10, 30, 20}, g_notified.rects.back()));
    p.Update(TRUE, TRUE);
    EXPECT_EQ(Bytes(original.get()), Bytes(image.get()));
}

TEST_F(AdjustProcessor, ReadOnlyPassLeavesTheImageAlone)
{
    win::ImageRef image(Gradient(WA_KIND_TRUE, 40, 30));
    const QNRect shape = {5, 5, 30, 20};
    win::Fragment fragment(CreateEllipticFrg(&shape, FALSE));
    CAdjustProcessor p;
    ASSERT_TRUE(p.SetSource(image.get(), fragment.get(), 5));
    PreviewTable(p, invert);
    const std::vector<BYTE> shown = Bytes(image.get());
    // A histogram-like pass: reads the live rows, writes nothing, write-back off.
    p.EnableWriteBack(FALSE);
    BYTE* backup = nullptr;
    int width = 0, first = -1, rows = 0, row = -1;
    unsigned long long sum = 0;
    for (BYTE* live = p.BeginRows(&backup, &width, nullptr, &first); live; live = p.NextRow(&backup, &row)) {
        for (int i = 0; i < 3 * width; ++i)
            sum += live[i];
        ++rows;
    }
    p.EnableWriteBack(TRUE);
    EXPECT_EQ(5, first);
    EXPECT_EQ(24, row);
    EXPECT_EQ(20, rows);
    EXPECT_GT(sum, 0u);
    EXPECT_EQ(shown, Bytes(image.get()));
    EXPECT_EQ(-1, p.m_nCurrentRow);
    EXPECT_EQ(nullptr, p.m_sourceAccess.get());   // accessors live for one pass
}

TEST_F(AdjustProcessor, PalettedImagesChangeOnlyTheirPalette)
{
    for (int kind : {WA_KIND_PAL4, WA_KIND_PAL8, WA_KIND_BW}) {
        SCOPED_TRACE(kind);
        win::ImageRef image(Gradient(kind, 21, 9));
        const std::vector<BYTE> before = Bytes(image.get());
        std::vector<BYTE> rowsBefore(before.begin(), before.end() - sizeof(PALETTEENTRY) * 256);
        CAdjustProcessor p;
        ASSERT_TRUE(p.SetSource(image.get(), nullptr, 0));
        p.SetNotify(Record, 0, nullptr);
        int count = 0;
        const PALETTEENTRY* saved = p.GetSavedPalette(&count);
        ASSERT_NE(nullptr, saved);
        EXPECT_EQ(1 << WABitsOfKind(kind), count);
        std::vector<PALETTEENTRY> mapped(saved, saved + count);
        for (PALETTEENTRY& e : mapped)
            e = PALETTEENTRY{invert[e.peRed], invert[e.peGreen], invert[e.peBlue], 0};
        EXPECT_EQ(count, p.SetPalette(0, count + 5, mapped.data()));   // cut to the palette
        EXPECT_EQ(0, p.SetPalette(count, 1, mapped.data()));
        p.Update(TRUE, FALSE);
        PALETTEENTRY now[256];
        image->GetPaletteEntries(0, count, now);
        EXPECT_EQ(255 - saved[1].peRed, now[1].peRed);
        const std::vector<BYTE> after = Bytes(image.get());
        EXPECT_EQ(rowsBefore, std::vector<BYTE>(after.begin(), after.begin() + rowsBefore.size()));
        EXPECT_TRUE(g_notified.palette.back());
        p.Update(TRUE, TRUE);
        EXPECT_EQ(before, Bytes(image.get()));
        g_notified = Notified{};
    }
    // Truecolor has no palette to give or take.
    win::ImageRef truecolor(Gradient(WA_KIND_TRUE, 4, 4));
    CAdjustProcessor p;
    ASSERT_TRUE(p.SetSource(truecolor.get(), nullptr, 0));
    int count = -1;
    EXPECT_EQ(nullptr, p.GetSavedPalette(&count));
    EXPECT_EQ(0, count);
    PALETTEENTRY e = {};
    EXPECT_EQ(0, p.SetPalette(0, 1, &e));
}

TEST_F(AdjustProcessor, LimitedPassStaysInsideItsRectangle)
{
    win::ImageRef image(Gradient(WA_KIND_TRUE, 200, 150));
    win::ImageRef original(DuplicateImage(image.get()));
    const QNRect shape = {10, 10, 180, 130};
    win::Fragment fragment(CreateEllipticFrg(&shape, TRUE));
    CAdjustProcessor p;
    ASSERT_TRUE(p.SetSource(image.get(), fragment.get(), 5));
    p.SetNotify(Record, 0, nullptr);
    const RECT view = {0, 100, 60, 150};   // the top-left corner of the picture
    p.SetPassLimit(&view);
    PreviewTable(p, invert);
    p.SetPassLimit(nullptr);
    EXPECT_TRUE(SameRect(view, g_notified.rects.back()));
    EXPECT_EQ(255 - Sample(original.get(), 0, 149), Sample(image.get(), 0, 149));   // outside the ellipse, shown
    EXPECT_EQ(Sample(original.get(), 199, 0), Sample(image.get(), 199, 0));         // outside, not shown
    EXPECT_EQ(Sample(original.get(), 60, 120), Sample(image.get(), 60, 120));       // just right of the limit
    // The whole region afterwards, and a restore of all of it.
    PreviewTable(p, invert);
    EXPECT_EQ(255 - Sample(original.get(), 199, 0), Sample(image.get(), 199, 0));
    p.Update(TRUE, TRUE);
    EXPECT_TRUE(SameRect(RECT{0, 0, 200, 150}, g_notified.rects.back()));
    EXPECT_EQ(Bytes(original.get()), Bytes(image.get()));
}

TEST_F(AdjustProcessor, WithoutSourceEverythingIsANoOp)
{
    CAdjustProcessor p;
    p.SetNotify(Record, 0, nullptr);
    EXPECT_FALSE(p.SetSource(nullptr, nullptr, 0));
    BYTE* backup = reinterpret_cast<BYTE*>(1);
    EXPECT_EQ(nullptr, p.BeginRows(&backup, nullptr, nullptr, nullptr));
    EXPECT_EQ(nullptr, backup);
    EXPECT_EQ(nullptr, p.NextRow(&backup, nullptr));
    p.Update(TRUE, TRUE);
    EXPECT_TRUE(g_notified.rects.empty());
    EXPECT_EQ(nullptr, p.GetSavedPalette(nullptr));

    // A shape wholly outside the image selects nothing: no pass, nothing changes.
    win::ImageRef image(Gradient(WA_KIND_TRUE, 10, 10));
    const std::vector<BYTE> before = Bytes(image.get());
    const QNRect away = {50, 50, 5, 5};
    win::Fragment fragment(CreateRectFrg(&away, FALSE));
    ASSERT_TRUE(p.SetSource(image.get(), fragment.get(), 5));
    EXPECT_EQ(nullptr, p.BeginRows(&backup, nullptr, nullptr, nullptr));
    p.Update(FALSE, TRUE);
    EXPECT_EQ(before, Bytes(image.get()));
}

TEST(AdjustMask, FeatherAndInvertTurnTheMaskAsTheSelectionSide)
{
    // A 20 x 20 mask, selected in the middle 10 x 10.
    win::ImageRef mask(NewImageFromBits(WA_KIND_GRAY, 20, 20, nullptr));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            mask->RowBits(y)[x] = (x >= 5 && x < 15 && y >= 5 && y < 15) ? 255 : 0;
    win::ImageRef plain(DuplicateImage(mask.get())), inverted(DuplicateImage(mask.get()));
    FeatherMask(plain.get(), 3, FALSE, FALSE);
    FeatherMask(inverted.get(), 3, TRUE, FALSE);
    EXPECT_EQ(255, plain->RowBits(10)[10]);      // deep inside: selected
    EXPECT_EQ(0, plain->RowBits(1)[1]);          // outside: not
    EXPECT_EQ(0, inverted->RowBits(10)[10]);     // inverted: the inside is left alone
    EXPECT_EQ(255, inverted->RowBits(1)[1]);
    const int edge = plain->RowBits(10)[5];
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
    EXPECT_EQ(255 - edge, inverted->RowBits(10)[5]);
    InvertMask(mask.get());
    EXPECT_EQ(0, mask->RowBits(10)[10]);
    EXPECT_EQ(255, mask->RowBits(1)[1]);
}

}  // namespace
