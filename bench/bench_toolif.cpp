// The tool interface's row hand-back: 32-bit processed rows of a 4000 x 3000 image written
// into truecolor and 8-bit paletted rows (colours through the nearest-entry cache), beside
// the memcpy floor of the same rows.
#include "bench.h"
#include "cases.h"

#include "rowinsert.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

const int w = 4000, h = 3000;

// Four processed rows (colours that change every pixel), handed back in turn, and the
// 216-colour cube.
struct HandBack {
    std::vector<uint32_t> processed = std::vector<uint32_t>(size_t(w) * 4);
    qdapi::PaletteColour palette[256];
    HandBack()
    {
        for (int i = 0; i < w * 4; ++i)
            processed[size_t(i)] = uint32_t((i * 37) & 0xFF) | uint32_t(((i / 7) * 51) & 0xFF) << 8 | 0x660000u;
        for (int i = 0; i < 256; ++i)
            palette[i] = qdapi::PaletteColour{uint8_t(i / 36 * 51), uint8_t(i / 6 % 6 * 51), uint8_t(i % 6 * 51), 0};
    }
};

}  // namespace

void BenchToolInterface()
{
    HandBack hb;
    std::vector<uint32_t>& processed = hb.processed;
    const int stride = (w * 3 + 3) & ~3;
    std::vector<uint8_t> image(size_t(stride) * h);
    qdapi::NearestIndex nearest(hb.palette, 216);

    qdbench::Result floor = qdbench::Run("memcpy 4000x3000 32-bit rows", int64_t(w) * h, [&] {
        for (int y = 0; y < h; ++y)
            memcpy(&image[size_t(y) * stride], &processed[size_t(y % 4) * w], size_t(w) * 3);
    });
    qdbench::Result rgb = qdbench::Run("row hand-back 4000x3000 truecolor", int64_t(w) * h, [&] {
        for (int y = 0; y < h; ++y)
            qdapi::InsertPixels(&image[size_t(y) * stride], 16, 0, w, &processed[size_t(y % 4) * w], nearest);
    });
    qdbench::Result pal = qdbench::Run("row hand-back 4000x3000 8-bit paletted from colours", int64_t(w) * h, [&] {
        for (int y = 0; y < h; ++y)
            qdapi::InsertPixels(&image[size_t(y) * w], 4, 0, w, &processed[size_t(y % 4) * w], nearest);
    });
    char text[160];
    snprintf(text, sizeof text, "truecolor %.2fx, paletted %.2fx the memcpy time",
             rgb.medianMs / floor.medianMs, pal.medianMs / floor.medianMs);
    qdbench::Report("row hand-back vs memcpy", text);
}

// Side by side with bench/peers/palette.c (the same rows and cube through its composite
// into an indexed image); the floor is copying the rows' bytes.
void BenchSidePalette()
{
    HandBack hb;
    std::vector<uint8_t> image(size_t(w) * h);
    qdapi::NearestIndex nearest(hb.palette, 216);
    qdbench::Run("side-palette ours", int64_t(w) * h, [&] {
        for (int y = 0; y < h; ++y)
            qdapi::InsertPixels(&image[size_t(y) * w], 4, 0, w, &hb.processed[size_t(y % 4) * w], nearest);
    });
    qdbench::Run("side-palette floor", int64_t(w) * h, [&] {
        for (int y = 0; y < h; ++y)
            memcpy(&image[size_t(y) * w], &hb.processed[size_t(y % 4) * w], size_t(w));
    });
}
