// 3D Mosaic: tile averages, the face and the four bevels.
#include "mosaic.h"

#include <algorithm>

#include "rowfilters.h"

namespace zenbor {

// Turns one band of rows into bevelled tiles, left to right. A tile's average colour comes first,
// two random draws then shift its face, and each pixel becomes that average plus an offset chosen
// by the part of the tile it lies in. The draws advance the caller's generator, so the order of
// tiles, and of u before v, decides the image.
void MosaicBand(const pixel::ImageView& in, const pixel::ImageView& out, int planes, const MosaicParams& p, Rnd& rnd)
{
    const int h = in.height;
    const int np = std::min(planes, 4);
    for (int left = 0; left < in.width; left += p.tileWidth) {
        const int w = std::min(p.tileWidth, in.width - left);
        // Averages per plane.
        long sum[4] = {};
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = in.TopRow(y) + ptrdiff_t(left) * planes;
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < np; ++k)
                    sum[k] += row[x * planes + k];
        }
        const long n = long(w) * h;
        int avg[4] = {};
        int total = 0;
        for (int k = 0; k < np; ++k) {
            avg[k] = int((sum[k] + n / 2) / n);
            total += avg[k];
        }
        // Shifts run from -k to k in steps of two: border 10 and defect 30 give k = 3, so u is -3,
        // -1, 1 or 3. L and R move by the same u, which keeps the face's width.
        const int k = p.border * p.defect / 100;
        const int u = (rnd.Next() % (k + 1)) * 2 - k;
        const int v = (rnd.Next() % (k + 1)) * 2 - k;
        const int L = p.border + u, R = w + u - p.border, T = p.border + v, B = h + v - p.border;
        // An average of 128 with relief 8 gives F = 32; one well below 64 makes F negative, which
        // swaps the light and dark sides.
        const int F = (total / planes - 64) * p.relief / 16;
        const int G = (4 * F) / 5;
        for (int y = 0; y < h; ++y) {
            uint8_t* row = out.TopRow(y) + ptrdiff_t(left) * planes;
            for (int x = 0; x < w; ++x) {
                int off;
                // The slanted edges are compared by cross-multiplying, so a bevel of zero width
                // causes no division by zero.
                if (L <= x && x <= R && T <= y && y <= B)
                    off = 0;
                else if (x < L && x * (h - B) < (h - y) * L && x * T <= y * L)
                    off = -F;
                else if (y < T && x * T > y * L && (x - w + 1) * T < (R - w + 1) * y)
                    off = G - F;
                else if (y > B && (h - y) * L <= (h - B) * x && (x - R) * (h - B) + (w - R) * (B - y) < 1)
                    off = F;
                else
                    off = G + F;
                for (int c = 0; c < np; ++c)
                    row[x * planes + c] = Clamp255(avg[c] + off);
                for (int c = np; c < planes; ++c)
                    row[x * planes + c] = in.TopRow(y)[(left + x) * planes + c];
            }
        }
    }
}

}  // namespace zenbor
