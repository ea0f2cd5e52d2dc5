// Paint brush strokes: dabs per second of a 50-pixel soft round brush on a 4000 x 3000
// truecolor image, without and with a feathered ellipse selection, beside a plain alpha
// blend of the same area written as a simple loop (the floor for this work).
#include "bench.h"
#include "cases.h"
#include "water_core.h"
#include "dab_bench.h"

#include <cstdio>
#include <vector>

using namespace dabbench;

void BenchPainting()
{
    DabBench b;
    // A feathered ellipse selection over most of the image: 255 inside, a 40-pixel ramp.
    const int mx = 200, my = 150, mw = 3600, mh = 2700;
    std::vector<u8> maskBits(size_t(mw) * mh);
    for (int r = 0; r < mh; ++r)
        for (int c = 0; c < mw; ++c) {
            double dx = (c - mw / 2.0) / (mw / 2.0), dy = (r - mh / 2.0) / (mh / 2.0);
            double d = (1.0 - (dx * dx + dy * dy)) * 1350.0 / 40.0;
            maskBits[size_t(r) * mw + c] = u8(d <= 0 ? 0 : d >= 1 ? 255 : int(d * 255));
        }
    StrokeMask feathered;
    feathered.bits = maskBits.data();
    feathered.stride = mw;
    feathered.x = mx;
    feathered.y = my;
    feathered.width = mw;
    feathered.height = mh;
    StrokeMask none;

    const int64_t px = kDabPixels;
    char note[64];
    qdbench::Result plain = qdbench::Run("painting: 20000 dabs, soft round 50, no selection", px, [&] { b.Stroke(none); });
    qdbench::Result masked = qdbench::Run("painting: 20000 dabs, feathered ellipse selection", px, [&] { b.Stroke(feathered); });
    qdbench::Result floor = qdbench::Run("painting: floor, plain alpha blend of the same area", px, [&] { b.Floor(); });
    auto rate = [](const qdbench::Result& r) { return r.medianMs > 0 ? kDabs * 1000.0 / r.medianMs : 0.0; };
    snprintf(note, sizeof note, "%.0f dabs/s, %.2fx the floor", rate(plain), plain.medianMs / floor.medianMs);
    qdbench::Report("painting: no selection", note);
    snprintf(note, sizeof note, "%.0f dabs/s, %.2fx the floor", rate(masked), masked.medianMs / floor.medianMs);
    qdbench::Report("painting: feathered selection", note);
    snprintf(note, sizeof note, "%.0f dabs/s", rate(floor));
    qdbench::Report("painting: floor", note);
}

// Side by side with bench/peers/dabs.c: the dab's 50 x 50 coverage goes to the peer, which
// paints it at the same centres through its masked paint.
void BenchSideDabs()
{
    DabBench b;
    qdbench::WritePeerFile("dab50.raw", b.dab.data(), b.dab.size());
    StrokeMask none;
    qdbench::Run("side-dabs ours", kDabPixels, [&] { b.Stroke(none); });
    qdbench::Run("side-dabs floor", kDabPixels, [&] { b.Floor(); });
}

// ---- the water brush and the clone: the same 20000 dabs of 50 pixels against the same
// floor, each dab reading the image as it was at the press.
void BenchEffectBrushes()
{
    DabBench b;
    std::vector<u8> beforePixels = b.pixels;
    for (size_t i = 0; i < beforePixels.size(); ++i)
        beforePixels[i] = u8(i * 7);   // something to carry and to clone
    const ImageRows before{beforePixels.data(), b.stride, kW, kH, 16};
    StrokeMask none;

    WaterMemory memory;
    auto waterDrop = [&] {
        memory.Clear();
        for (int i = 0; i < kDabs; ++i) {
            int x, y;
            DabCentre(i, &x, &y);
            WaterDropDab(before, b.image, none, b.dab.data(), DabRectAt(x, y, kSize, kSize), 255, 3, &memory);
        }
    };
    std::vector<u8> smearBits(size_t((kSize * 3 + 3) & ~3) * kSize);
    const ImageRows smearDab{smearBits.data(), (kSize * 3 + 3) & ~3, kSize, kSize, 16};
    std::vector<int> across(kSize + 16), down(kSize + 16);
    SmearProfile(kSize, across.data(), down.data());
    int dX = 0, dY = 0;
    SmearDisplacement(3, kSize, 0, 4096, &dX, &dY);
    auto smear = [&] {
        for (int i = 0; i < kDabs; ++i) {
            int x, y;
            DabCentre(i, &x, &y);
            const Rect r = DabRectAt(x, y, kSize, kSize);
            SmearDab(before, b.image, none, smearDab, r.left, r.top, dX, dY, across.data(), down.data());
        }
    };
    CloneSource source;
    source.rows = before;
    source.dx = -30;
    source.dy = -20;
    auto clone = [&] {
        DabJob job;
        job.dab = b.dab.data();
        for (int i = 0; i < kDabs; ++i) {
            int x, y;
            DabCentre(i, &x, &y);
            job.dabRect = DabRectAt(x, y, kSize, kSize);
            RenderCloneDab(before, b.image, none, job, source);
        }
    };

    const int64_t px = kDabPixels;
    qdbench::Result water = qdbench::Run("effect brushes: water drop, 20000 dabs of 50", px, waterDrop);
    qdbench::Result smeared = qdbench::Run("effect brushes: smear, 20000 dabs of 50", px, smear);
    qdbench::Result cloned = qdbench::Run("effect brushes: clone, 20000 dabs of 50", px, clone);
    qdbench::Result floor = qdbench::Run("effect brushes: floor, plain alpha blend of the same area", px, [&] { b.Floor(); });
    auto rate = [](const qdbench::Result& r) { return r.medianMs > 0 ? kDabs * 1000.0 / r.medianMs : 0.0; };
    char note[64];
    const struct {
        const char* name;
        const qdbench::Result& r;
    } rows[] = {{"effect brushes: water drop", water}, {"effect brushes: smear", smeared}, {"effect brushes: clone", cloned}};
    for (const auto& row : rows) {
        snprintf(note, sizeof note, "%.0f dabs/s, %.2fx the floor", rate(row.r), row.r.medianMs / floor.medianMs);
        qdbench::Report(row.name, note);
    }
    snprintf(note, sizeof note, "%.0f dabs/s", rate(floor));
    qdbench::Report("effect brushes: floor", note);
}
