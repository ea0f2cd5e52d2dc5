// The insert tool's row work (tavrin's composers): a 2000 x 1500 truecolor fragment with
// an 8-bit mask scaled into the whole of a 4000 x 3000 truecolor image with interpolation,
// row by row as a run does (row pick, composer, processed pixels written into 24-bit rows
// as the tool interface does). The floor is a plain bilinear scale-and-blend loop over the
// same images in the same run: per output pixel the four fragment pixels and mask values
// weighted in sixteenths, the colour blended over the target by the mask.
#include "bench.h"
#include "cases.h"

#include <cstdio>
#include <string>
#include <vector>

#include "compose.h"

namespace {

struct Rows {
    int w = 0, h = 0, bpp = 0;
    size_t stride = 0;
    std::vector<uint8_t> bits;
    Rows(int width, int height, int bytesPerPixel)
        : w(width), h(height), bpp(bytesPerPixel), stride((size_t(width) * bytesPerPixel + 3) / 4 * 4),
          bits(stride * size_t(height))
    {
    }
    uint8_t* row(int y) { return &bits[size_t(y) * stride]; }
};

void WriteRow(const uint32_t* values, int n, uint8_t* d)
{
    for (int i = 0; i < n; ++i, d += 3) {
        const uint32_t p = values[i];
        d[0] = uint8_t(p >> 16);
        d[1] = uint8_t(p >> 8);
        d[2] = uint8_t(p);
    }
}

}  // namespace

void BenchInsert()
{
    const int w = 2000, h = 1500, W = 4000, H = 3000;
    Rows fragment(w, h, 3), mask(w, h, 1), target(W, H, 3), out(W, H, 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w * 3; ++x)
            fragment.row(y)[x] = uint8_t((x * 7 + y * 3) ^ (x >> 5));
        for (int x = 0; x < w; ++x)
            mask.row(y)[x] = uint8_t(((x / 64 + y / 64) & 1) ? 255 : (x + y) & 255);
    }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W * 3; ++x)
            target.row(y)[x] = uint8_t(x + y * 5);

    std::vector<int32_t> columns(static_cast<size_t>(W));
    std::vector<uint8_t> fractions(static_cast<size_t>(W));
    std::vector<uint32_t> values(static_cast<size_t>(W));
    tavrin::ColourTables tables;
    tavrin::BuildTables(nullptr, nullptr, &tables);
    const tavrin::Composer compose = tavrin::ComposerFor(16, 16);
    qdbench::Result ours = qdbench::Run("insert 2000x1500 -> 4000x3000 interpolated", int64_t(W) * H, [&] {
        tavrin::BuildColumns(w, W, true, columns.data(), fractions.data());
        tavrin::ComposeRow r{};
        r.columns = columns.data();
        r.fractions = fractions.data();
        r.count = W;
        r.fragmentWidth = w;
        r.interpolate = true;
        for (int c = 0; c < H; ++c) {
            const tavrin::SourcePick pick = tavrin::PickSource(c, h, H, true);
            const int next = tavrin::NextPlace(pick.place, h);
            r.target = target.row(c);
            r.fragment0 = fragment.row(pick.place);
            r.fragment1 = fragment.row(next);
            r.mask0 = mask.row(pick.place);
            r.mask1 = mask.row(next);
            r.fy = pick.fraction;
            compose(r, tables, values.data(), nullptr);
            WriteRow(values.data(), W, out.row(c));
        }
    });

    // The floor: the same grid, bilinear colour and coverage, blended over the target.
    std::vector<int32_t> fx(static_cast<size_t>(W)), px(static_cast<size_t>(W)), qx(static_cast<size_t>(W));
    qdbench::Result floor = qdbench::Run("insert floor: bilinear scale-and-blend", int64_t(W) * H, [&] {
        for (int i = 0; i < W; ++i) {
            int64_t t = int64_t(i) * w + (w - W) / 2;
            px[size_t(i)] = t > 0 ? int32_t(t / W) : 0;
            fx[size_t(i)] = t > 0 ? int32_t((t % W) * 16 / W) : 0;
            qx[size_t(i)] = px[size_t(i)] + 1 < w ? px[size_t(i)] + 1 : px[size_t(i)];
        }
        for (int c = 0; c < H; ++c) {
            int64_t t = int64_t(c) * h + (h - H) / 2;
            const int py = t > 0 ? int(t / H) : 0, fy = t > 0 ? int((t % H) * 16 / H) : 0;
            const int qy = py + 1 < h ? py + 1 : py;
            const uint8_t *f0 = fragment.row(py), *f1 = fragment.row(qy), *m0 = mask.row(py), *m1 = mask.row(qy);
            const uint8_t* bg = target.row(c);
            uint8_t* d = out.row(c);
            for (int i = 0; i < W; ++i, bg += 3, d += 3) {
                const int p = px[size_t(i)], q = qx[size_t(i)], f = fx[size_t(i)];
                const int w00 = (16 - fy) * (16 - f), w01 = (16 - fy) * f, w10 = fy * (16 - f), w11 = fy * f;
                const int a = (m0[p] * w00 + m0[q] * w01 + m1[p] * w10 + m1[q] * w11) >> 8;
                for (int ch = 0; ch < 3; ++ch) {
                    const int v = (f0[3 * p + ch] * w00 + f0[3 * q + ch] * w01 + f1[3 * p + ch] * w10 +
                                   f1[3 * q + ch] * w11) >> 8;
                    d[ch] = uint8_t(bg[ch] + (v - bg[ch]) * a / 255);
                }
            }
        }
    });
    char text[128];
    snprintf(text, sizeof text, "time ours/floor %.2f (within 3 wanted)",
             floor.medianMs > 0 ? ours.medianMs / floor.medianMs : 0.0);
    qdbench::Report("insert ours/floor", text);
}
