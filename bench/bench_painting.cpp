// Paint brush strokes: dabs per second of a 50-pixel soft round brush on a 4000 x 3000
// truecolor image, without and with a feathered ellipse selection, beside a plain alpha
// blend of the same area written as a simple loop (the floor for this work).
#include "bench.h"
#include "cases.h"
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
