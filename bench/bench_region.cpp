// The magic wand's similar-colour region and the fill tool's flood fill on 4000 x 3000
// images, beside a plain scan-line flood fill written as a simple loop (the floor): the
// wand on a photo-like truecolor image (tolerance 10, RGB values and Color modes) and the
// fill of a large region of an 8-bit paletted image.
#include "bench.h"
#include "cases.h"
#include "select_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kW = 4000, kH = 3000;

struct Pt {
    int x, y;
};

// Smooth colour fields with a little noise: wide areas of slowly changing colour.
std::vector<uint8_t> PhotoLike(size_t stride)
{
    std::vector<uint8_t> bits(stride * kH);
    unsigned seed = 12345;
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = bits.data() + stride * size_t(y);
        for (int x = 0; x < kW; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) % 5) - 2;
            const double fx = x / 700.0, fy = y / 500.0;
            row[x * 3] = uint8_t(120 + 60 * std::sin(fx) * std::cos(fy) + noise);
            row[x * 3 + 1] = uint8_t(110 + 50 * std::cos(fx * 0.7 + fy) + noise);
            row[x * 3 + 2] = uint8_t(100 + 40 * std::sin(fy * 1.3) + noise);
        }
    }
    return bits;
}

// The floor: one pass of a plain scan-line flood fill that tests similarity as it goes,
// writing 255 into a visited mask.
template <class Similar>
int64_t FloorFlood(int seedX, int seedY, std::vector<uint8_t>& mask, Similar similar)
{
    std::fill(mask.begin(), mask.end(), 0);
    std::vector<Pt> stack{{seedX, seedY}};
    int64_t count = 0;
    while (!stack.empty()) {
        Pt p = stack.back();
        stack.pop_back();
        uint8_t* m = mask.data() + size_t(p.y) * kW;
        if (m[p.x] || !similar(p.x, p.y))
            continue;
        int l = p.x, r = p.x;
        while (l > 0 && !m[l - 1] && similar(l - 1, p.y))
            --l;
        while (r + 1 < kW && !m[r + 1] && similar(r + 1, p.y))
            ++r;
        for (int x = l; x <= r; ++x)
            m[x] = 255;
        count += r - l + 1;
        // One seed per run of similar, unvisited pixels in the rows above and below.
        for (int ny : {p.y - 1, p.y + 1}) {
            if (ny < 0 || ny >= kH)
                continue;
            const uint8_t* nm = mask.data() + size_t(ny) * kW;
            for (int x = l; x <= r; ++x) {
                if (nm[x] || !similar(x, ny))
                    continue;
                stack.push_back(Pt{x, ny});
                while (x + 1 <= r && !nm[x + 1] && similar(x + 1, ny))
                    ++x;
            }
        }
    }
    return count;
}

int64_t Count(const std::vector<uint8_t>& mask)
{
    int64_t n = 0;
    for (uint8_t v : mask)
        n += v == 255;
    return n;
}

void Ratio(const char* name, const qdbench::Result& ours, const qdbench::Result& floor)
{
    char text[128];
    std::snprintf(text, sizeof text, "ours/floor %.2f (time)", floor.medianMs > 0 ? ours.medianMs / floor.medianMs : 0);
    qdbench::Report(name, text);
}

}  // namespace

void BenchRegion()
{
    const size_t stride = pixel::RowBytes(pixel::kTrue, kW);
    std::vector<uint8_t> photo = PhotoLike(stride);
    const pixel::ImageView image{photo.data(), ptrdiff_t(stride), kW, kH, pixel::kTrue};
    std::vector<uint8_t> maskBits(size_t(kW) * kH);
    const pixel::ImageView mask{maskBits.data(), kW, kW, kH, pixel::kGrey};
    const int sx = 2000, sy = 1500;

    for (int mode : {0, 1}) {
        const selrows::SimilarParams p = selrows::MatchParams(mode, 10);
        int64_t ours = 0;
        const qdbench::Result r = qdbench::Run(mode == 0 ? "wand-rgb-4000x3000" : "wand-color-4000x3000",
                                               int64_t(kW) * kH, [&] {
                                                   std::fill(maskBits.begin(), maskBits.end(), 0);
                                                   selrows::SimilarRegion(image, p, sx, sy, mask);
                                               });
        ours = Count(maskBits);
        const uint8_t* s = photo.data() + stride * sy + sx * 3;
        const int sb = s[0], sg = s[1], sr = s[2];
        std::vector<uint8_t> floorMask(size_t(kW) * kH);
        int64_t floorCount = 0;
        // The floor compares RGB values in both rows: the colour mode's own test costs more.
        const qdbench::Result f = qdbench::Run("wand-floor-scanline", int64_t(kW) * kH, [&] {
            floorCount = FloorFlood(sx, sy, floorMask, [&](int x, int y) {
                const uint8_t* q = photo.data() + stride * size_t(y) + size_t(x) * 3;
                return std::abs(q[0] - sb) < 10 && std::abs(q[1] - sg) < 10 && std::abs(q[2] - sr) < 10;
            });
        });
        char text[128];
        std::snprintf(text, sizeof text, "region %lld px (floor %lld px)", (long long)ours, (long long)floorCount);
        qdbench::Report(mode == 0 ? "wand-rgb" : "wand-color", text);
        Ratio(mode == 0 ? "wand-rgb" : "wand-color", r, f);
    }

    // The fill of a large region: an 8-bit paletted image of index 1 crossed by a few
    // lines of index 2; the click fills the area around the centre with index 7.
    std::vector<uint8_t> pal(size_t(kW) * kH, 1);
    for (int y = 0; y < kH; y += 500)
        for (int x = 0; x < kW; ++x)
            pal[size_t(y) * kW + x] = 2;
    const pixel::ImageView indexed{pal.data(), kW, kW, kH, pixel::kPal8};
    const selrows::SimilarParams exact = selrows::MatchParams(0, 1);
    const qdbench::Result r = qdbench::Run("fill-region-4000x3000", int64_t(kW) * kH, [&] {
        std::fill(maskBits.begin(), maskBits.end(), 0);
        selrows::SimilarRegion(indexed, exact, sx, sy, mask);
        selrows::FillIndexWhere(indexed, selrows::Box{0, 0, kW, kH}, &mask, false, 7);
        // Back to index 1 for the next run, outside the region's own work.
        for (uint8_t& v : pal)
            v = v == 7 ? 1 : v;
    });
    std::vector<uint8_t> floorMask(size_t(kW) * kH);
    const qdbench::Result f = qdbench::Run("fill-floor-scanline", int64_t(kW) * kH, [&] {
        FloorFlood(sx, sy, floorMask, [&](int x, int y) { return pal[size_t(y) * kW + x] == 1; });
        for (size_t i = 0; i < pal.size(); ++i)
            if (floorMask[i])
                pal[i] = 7;
        for (uint8_t& v : pal)
            v = v == 7 ? 1 : v;
    });
    Ratio("fill-region", r, f);
}
