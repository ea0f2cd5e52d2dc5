// The size tool's resampling (pelkor): a 4000 x 3000 truecolor image enlarged to 1.5x
// (6000 x 4500) with bilinear interpolation, row by row as a run hands rows back, each
// processed row written into 24-bit result rows as the tool interface does. The picture
// is toollibs-bench/photo.bmp when toollibs_peer.sh made it (the peer's input), else a
// synthetic one. The peer's figure is read from toollibs-bench/peer.txt.
#include "bench.h"
#include "cases.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "resample.h"

namespace {

struct Image {
    int w = 0, h = 0;
    size_t stride = 0;
    std::vector<uint8_t> bits;  // rows bottom-up, blue, green, red
    uint8_t* row(int y) { return &bits[size_t(y) * stride]; }
};

Image Make(int w, int h)
{
    Image im;
    im.w = w;
    im.h = h;
    im.stride = (size_t(w) * 3 + 3) / 4 * 4;
    im.bits.resize(im.stride * size_t(h));
    return im;
}

// A 24-bit bottom-up BMP (as BMP3 writes it), or an empty image.
Image ReadBmp(const char* path)
{
    Image im;
    FILE* f = fopen(path, "rb");
    if (!f)
        return im;
    uint8_t header[54];
    if (fread(header, 1, 54, f) == 54 && header[0] == 'B' && header[1] == 'M' && header[28] == 24) {
        auto u32 = [&](int o) { return uint32_t(header[o]) | uint32_t(header[o + 1]) << 8 | uint32_t(header[o + 2]) << 16 | uint32_t(header[o + 3]) << 24; };
        int w = int(u32(18)), h = int(u32(22));
        if (w > 0 && h > 0 && w <= 20000 && h <= 20000) {
            im = Make(w, h);
            fseek(f, long(u32(10)), SEEK_SET);
            if (fread(im.bits.data(), 1, im.bits.size(), f) != im.bits.size())
                im = Image();
        }
    }
    fclose(f);
    return im;
}

}  // namespace

void BenchToollibs()
{
    Image src = ReadBmp("toollibs-bench\\photo.bmp");
    const char* what = "photo.bmp";
    if (src.bits.empty()) {
        what = "synthetic";
        src = Make(4000, 3000);
        for (int y = 0; y < src.h; ++y)
            for (int x = 0; x < src.w * 3; ++x)
                src.row(y)[x] = uint8_t((x * 7 + y * 3) ^ (x >> 5));
    }
    const int W = src.w, H = src.h, w = W * 3 / 2, h = H * 3 / 2;
    Image dst = Make(w, h);
    std::vector<int32_t> columns(size_t(w), 0);
    std::vector<uint8_t> fractions(size_t(w), 0);
    std::vector<uint32_t> values(size_t(w), 0);
    std::vector<uint8_t> cache(pelkor::TrueCacheBytes(w) + 16);
    qdbench::Run("toollibs resize 1.5x bilinear (" + std::string(what) + ")", int64_t(w) * h, [&] {
        pelkor::SmoothColumns(W, w, columns.data(), fractions.data());
        pelkor::InitTrueCache(cache.data(), w);
        for (int r = 0; r < h; ++r) {
            pelkor::RowPick pick = pelkor::SmoothRow(H, h, r);
            pelkor::ResampleTrueCached(cache.data(), src.row(pick.upper), pick.upper, src.row(pick.lower), pick.lower,
                                       W, columns.data(), fractions.data(), pick.fraction, w, values.data());
            uint8_t* d = dst.row(r);
            for (int i = 0; i < w; ++i, d += 3) {
                uint32_t p = values[size_t(i)];
                d[0] = uint8_t(p >> 16);
                d[1] = uint8_t(p >> 8);
                d[2] = uint8_t(p);
            }
        }
    });
    FILE* peer = fopen("toollibs-bench\\peer.txt", "r");
    if (!peer) {
        qdbench::Report("toollibs peer", "run bench/toollibs_peer.sh for ImageMagick's figure");
        return;
    }
    char line[256];
    while (fgets(line, sizeof line, peer)) {
        line[strcspn(line, "\r\n")] = 0;
        qdbench::Report("toollibs peer", line);
    }
    fclose(peer);
}
