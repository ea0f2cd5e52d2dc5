// TWAIN strip conversion (lumbro): a 4000 x 3000 scan received in strips of 64 rows, for
// the common layouts, against copying the same strip bytes row by row (the floor).
#include "bench.h"
#include "cases.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "strips.h"

namespace {

// Destination rows for one case. The strip conversion reaches them through TargetRow, and the
// floor copy writes into the same buffer, so both timings touch the same memory.
struct Target {
    std::vector<uint8_t> bits;
    size_t stride;
};

// Row callback given to ConvertStrip together with the Target as its context. It makes no range
// check, so rowFromTop must lie between 0 and the image height less one.
uint8_t* TargetRow(void* context, int rowFromTop)
{
    auto* t = static_cast<Target*>(context);
    return &t->bits[size_t(rowFromTop) * t->stride];
}

void Case(const char* name, int pixelType, int bpp, std::vector<int> bits, bool planar, int kind)
{
    const int w = 4000, h = 3000, stripRows = 64;
    TW_IMAGEINFO info{};
    info.ImageWidth = w;
    info.ImageLength = h;
    info.PixelType = TW_INT16(pixelType);
    info.BitsPerPixel = TW_INT16(bpp);
    info.Planar = planar;
    info.SamplesPerPixel = TW_INT16(bits.size());
    for (size_t i = 0; i < bits.size(); ++i)
        info.BitsPerSample[i] = TW_INT16(bits[i]);
    lumbro::ImagePlan plan;
    // Planning happens once, outside the timing. A layout that cannot be planned is reported and
    // skipped, and the next cases still run.
    if (lumbro::PlanImage(info, nullptr, false, plan) != lumbro::PlanResult::Ok) {
        qdbench::Report(name, "not planned");
        return;
    }
    // Planar rows hold three planes, each padded to 4 bytes: 4000 bytes a plane, 12000 together.
    // Packed rows are only rounded up to a whole byte, so 4-bit grey takes 2000 and one-bit 500.
    size_t bpr = planar ? size_t(3) * ((w * bits[0] + 31) / 32 * 4) : size_t((w * bpp + 7) / 8);
    std::vector<uint8_t> strip(bpr * stripRows);
    for (size_t i = 0; i < strip.size(); ++i)
        strip[i] = uint8_t(i * 131 + 7);
    const int targetBits = kind == 16 ? 24 : kind == 1 ? 1 : 8;
    Target target{std::vector<uint8_t>(), size_t((w * targetBits + 31) / 32 * 4)};
    target.bits.resize(target.stride * h);
    lumbro::StripScratch scratch;

    TW_IMAGEMEMXFER x{};
    x.BytesPerRow = TW_UINT32(bpr);
    x.Columns = w;
    x.Memory.Length = TW_UINT32(strip.size());
    qdbench::Run(std::string("twain strips ") + name, int64_t(w) * h, [&] {
        // 3000 rows make 46 full strips and a last one of 56 rows starting at 2944, which is why
        // Rows and BytesWritten are set anew for each strip.
        for (int y = 0; y < h; y += stripRows) {
            x.YOffset = TW_UINT32(y);
            x.Rows = TW_UINT32(std::min(stripRows, h - y));
            x.BytesWritten = TW_UINT32(x.Rows * bpr);
            lumbro::ConvertStrip(plan, x, strip.data(), TargetRow, &target, scratch);
        }
    });
    qdbench::Run(std::string("  floor: copy the strip rows ") + name, int64_t(w) * h, [&] {
        // The smaller width bounds each copy: 16-bit grey has 8000 source bytes a row but only
        // 4000 in the target.
        for (int y = 0; y < h; ++y)
            memcpy(&target.bits[size_t(y) * target.stride], &strip[size_t(y % stripRows) * bpr],
                   std::min(bpr, target.stride));
    });
}

}  // namespace

void BenchTwain()
{
    Case("rgb 8-8-8", 2, 24, {8, 8, 8}, false, 16);
    Case("rgb planar 8-8-8", 2, 24, {8, 8, 8}, true, 16);
    Case("grey 8", 1, 8, {8}, false, 8);
    Case("grey 4", 1, 4, {4}, false, 8);
    Case("grey 16", 1, 16, {16}, false, 8);
    Case("black and white", 0, 1, {1}, false, 1);
}
