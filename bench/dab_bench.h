// The dabs every brush case paints: a 50-pixel soft round dab at 20000 centres along a
// zigzag over a 4000 x 3000 truecolor image, and the floor those cases are measured
// against (the same dabs as one plain alpha blend per pixel).
#pragma once

#include "brush_core.h"

#include <cstdint>
#include <vector>

namespace dabbench {

using namespace brush;

constexpr int kW = 4000, kH = 3000, kSize = 50, kDabs = 20000;
constexpr int64_t kDabPixels = int64_t(kDabs) * kSize * kSize;

// Dab centres along a zigzag that keeps every dab inside the image.
inline void DabCentre(int i, int* x, int* y)
{
    *x = 40 + (i * 7) % (kW - 80);
    *y = 40 + (i * 13) % (kH - 80);
}

// The image, the dab and the two strokes every painting case times.
struct DabBench {
    int stride = (kW * 3 + 3) & ~3;
    std::vector<u8> pixels = std::vector<u8>(size_t(stride) * kH, 200);
    ImageRows image{pixels.data(), stride, kW, kH, 16};
    std::vector<u8> dab = std::vector<u8>(kSize * kSize);

    DabBench()
    {
        std::vector<int> scratch((kSize + 1) * (kSize + 1));
        BuildDabShape(dab.data(), kSize, kSize, 1, 50, ByteView(), scratch.data());
    }
    void Stroke(const StrokeMask& mask)
    {
        DabJob job;
        job.dab = dab.data();
        job.r = 10, job.g = 120, job.b = 230;
        for (int i = 0; i < kDabs; ++i) {
            int x, y;
            DabCentre(i, &x, &y);
            job.dabRect = DabRectAt(x, y, kSize, kSize);
            RenderDab(image, image, mask, job);
        }
    }
    // The floor: the same dabs as one alpha blend per pixel and nothing else.
    void Floor()
    {
        const u8 c[3] = {230, 120, 10};
        for (int i = 0; i < kDabs; ++i) {
            int x, y;
            DabCentre(i, &x, &y);
            Rect r = DabRectAt(x, y, kSize, kSize);
            for (int row = 0; row < kSize; ++row) {
                u8* p = image.Row(r.top + row) + size_t(r.left) * 3;
                const u8* a = dab.data() + row * kSize;
                for (int col = 0; col < kSize; ++col, p += 3) {
                    const int e = a[col];
                    p[0] = u8((p[0] * (255 - e) + c[0] * e) / 255);
                    p[1] = u8((p[1] * (255 - e) + c[1] * e) / 255);
                    p[2] = u8((p[2] * (255 - e) + c[2] * e) / 255);
                }
            }
        }
    }
};

}  // namespace dabbench
