// The adjustments' preview pass: a Brightness/Contrast table through the preview processor
// over a 4000 x 3000 truecolor image, with no selection, through a smoothed elliptic
// selection and limited to a 1000 x 800 view; beside the memcpy floor of the same rows.
#include "bench.h"
#include "cases.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "adjust_processor.h"
#include "adjust_rows.h"
#include "win/fragment.h"
#include "win/image_ref.h"

namespace {

constexpr int W = 4000, H = 3000;

// The dialogs' pass: the pair table built for the preview, then the rows.
void PreviewPass(CAdjustProcessor& p, const uint8_t* table)
{
    static std::vector<uint16_t> pairs(kPairTableSize);
    BuildPairTable(table, pairs.data());
    BYTE* backup = nullptr;
    int width = 0;
    for (BYTE* live = p.BeginRows(&backup, &width, nullptr, nullptr); live; live = p.NextRow(&backup, nullptr))
        ApplyPairTable(pairs.data(), backup, live, 3 * size_t(width));
    p.Update(FALSE, FALSE);
}

// The same pass one sample per lookup, for comparison.
void SinglePass(CAdjustProcessor& p, const uint8_t* table)
{
    BYTE* backup = nullptr;
    int width = 0;
    for (BYTE* live = p.BeginRows(&backup, &width, nullptr, nullptr); live; live = p.NextRow(&backup, nullptr))
        ApplyTable(table, backup, live, 3 * size_t(width));
    p.Update(FALSE, FALSE);
}

}  // namespace

void BenchAdjust()
{
    win::ImageRef image(NewImageFromBits(WA_KIND_TRUE, W, H, nullptr));
    if (!image) {
        qdbench::Report("adjust", "no memory for the image");
        return;
    }
    for (int y = 0; y < H; ++y) {
        BYTE* row = image->RowBits(y);
        for (int x = 0; x < image->m_nBytesPerRow; ++x)
            row[x] = BYTE(x ^ y);
    }
    uint8_t table[256];
    BuildBrightnessContrastTable(20, 30, table);

    // The floor: the same rows copied from one image into the other.
    win::ImageRef copy(DuplicateImage(image.get()));
    const qdbench::Result floor = qdbench::Run("adjust floor: memcpy 4000x3000 rgb rows", int64_t(W) * H, [&] {
        for (int y = 0; y < H; ++y)
            memcpy(copy->RowBits(y), image->RowBits(y), size_t(image->m_nBytesPerRow));
    });

    CAdjustProcessor whole;
    whole.SetSource(image.get(), nullptr, 0);
    const qdbench::Result ours =
        qdbench::Run("adjust preview 4000x3000 rgb, no selection", int64_t(W) * H, [&] { PreviewPass(whole, table); });

    const qdbench::Result single = qdbench::Run("adjust preview 4000x3000 rgb, one sample per lookup",
                                                int64_t(W) * H, [&] { SinglePass(whole, table); });

    const QNRect shape = {200, 150, 3600, 2700};
    win::Fragment ellipse(CreateEllipticFrg(&shape, FALSE));
    CAdjustProcessor masked;
    masked.SetSource(image.get(), ellipse.get(), 10);
    const qdbench::Result edge = qdbench::Run("adjust preview 4000x3000 rgb, ellipse, edge 10", int64_t(W) * H,
                                              [&] { PreviewPass(masked, table); });

    const RECT view = {1500, 1100, 2500, 1900};
    const qdbench::Result part = qdbench::Run("adjust preview of a 1000x800 view of 4000x3000", 1000 * 800, [&] {
        whole.SetPassLimit(&view);
        PreviewPass(whole, table);
        whole.SetPassLimit(nullptr);
    });

    char text[200];
    snprintf(text, sizeof text,
             "ours/floor %.2f (no selection; %.2f one sample per lookup), %.2f (ellipse, edge 10); view pass %.2f ms",
             ours.medianMs / floor.medianMs, single.medianMs / floor.medianMs, edge.medianMs / floor.medianMs,
             part.medianMs);
    qdbench::Report("adjust", text);
    whole.Update(FALSE, TRUE);
}
