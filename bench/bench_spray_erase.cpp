// Airbrush and eraser strokes: dabs per second of a 50-pixel brush on a 4000 x 3000
// truecolor image at the paint brush's dab centres, beside the same floor (a plain alpha
// blend of the dab area).
#include "bench.h"
#include "cases.h"
#include "dab_bench.h"
#include "spray_erase.h"

#include <cstdio>
#include <vector>

using namespace dabbench;

namespace {

double DabsPerSecond(const qdbench::Result& r)
{
    return r.medianMs > 0 ? kDabs * 1000.0 / r.medianMs : 0.0;
}

void Note(const char* name, const qdbench::Result& r, const qdbench::Result& floor)
{
    char note[64];
    snprintf(note, sizeof note, "%.0f dabs/s, %.2fx the floor", DabsPerSecond(r), r.medianMs / floor.medianMs);
    qdbench::Report(name, note);
}

}  // namespace

void BenchSprayErase()
{
    DabBench b;
    StrokeMask none;

    // The airbrush: round, at the default density (50 dots a dab) and at the highest (as
    // many dots as the square has pixels).
    std::uint32_t seed = 1;
    auto spray = [&](int density) {
        SprayJob job;
        job.size = kSize;
        job.round = true;
        job.disc2 = AirbrushDisc2(kSize);
        job.dots = AirbrushDotCount(kSize, density);
        job.r = 10, job.g = 120, job.b = 230;
        for (int i = 0; i < kDabs; ++i) {
            DabCentre(i, &job.cx, &job.cy);
            SprayDab(b.image, none, job, &seed);
        }
    };

    // The eraser: a round dab with a soft edge, from a snapshot (the last action) and
    // towards the paper colour.
    std::vector<u8> weights(size_t(kSize) * kSize);
    std::vector<int> scratch(size_t(kSize + 1) * (kSize + 1));
    BuildEraserDab(weights.data(), kSize, 1, 20, scratch.data());
    std::vector<u8> snapshotPixels(b.pixels.size(), 90);
    const ImageRows snapshot{snapshotPixels.data(), b.image.stride, kW, kH, 16};
    auto erase = [&](int mode) {
        EraseJob job;
        job.dab = weights.data();
        job.mode = mode;
        job.paper = RGB3{250, 250, 250};
        for (int i = 0; i < kDabs; ++i) {
            int x, y;
            DabCentre(i, &x, &y);
            job.dabRect = DabRectAt(x, y, kSize, kSize);
            EraseDab(snapshot, b.image, none, job);
        }
    };

    const int64_t px = kDabPixels;
    qdbench::Result air50 = qdbench::Run("spray-erase: airbrush 50, density 50", px, [&] { spray(50); });
    qdbench::Result air99 = qdbench::Run("spray-erase: airbrush 50, density 99", px, [&] { spray(99); });
    qdbench::Result last = qdbench::Run("spray-erase: eraser 50, last action", px, [&] { erase(kEraseLastAction); });
    qdbench::Result paper = qdbench::Run("spray-erase: eraser 50, to background", px, [&] { erase(kEraseToPaper); });
    qdbench::Result floor = qdbench::Run("spray-erase: floor, plain alpha blend of the same area", px, [&] { b.Floor(); });
    Note("spray-erase: airbrush density 50", air50, floor);
    Note("spray-erase: airbrush density 99", air99, floor);
    Note("spray-erase: eraser last action", last, floor);
    Note("spray-erase: eraser to background", paper, floor);
    char note[64];
    snprintf(note, sizeof note, "%.0f dabs/s", DabsPerSecond(floor));
    qdbench::Report("spray-erase: floor", note);
}
