// Colour reduction benchmark: a photo-like 2000 x 1500 picture quantised to 256 colours
// through QDDTH32 (histogram, optimised palette, rows mapped or error-diffused), with the
// PSNR against the original, beside the peer figures that bench/colour_peer.sh measured
// on the same picture (colour-bench/peer.txt in the output folder).
#include "bench.h"
#include "cases.h"

#include <qddth32.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Row 0 is the bottom row. Rows carry no padding, so pixel i of the whole picture starts at byte 3
// * i, which Psnr relies on.
struct Picture {
    int width = 0, height = 0;
    std::vector<BYTE> bgr;  // rows bottom-up, packed, 3 bytes per pixel
    const BYTE* row(int y) const { return &bgr[size_t(y) * width * 3]; }
};

bool ReadBmp24(const char* path, Picture& pic)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<char> data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the field reads below
    // stay inside the data.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, &data[at], 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, &data[at], 2); return v; };
    uint32_t offset = u32(10);
    int32_t w = int32_t(u32(18)), h = int32_t(u32(22));
    // Only uncompressed 24-bit pictures pass. A negative height is allowed: it marks a file whose
    // rows run from the top down.
    if (u16(28) != 24 || u32(30) != 0 || w <= 0 || h == 0)
        return false;
    bool topDown = h < 0;
    h = topDown ? -h : h;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, rounded up to 16.
    size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    if (offset + stride * h > data.size())
        return false;
    pic.width = w;
    pic.height = h;
    pic.bgr.resize(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y) {
        // A top-down file is read from its last row backwards, so Picture stays bottom-up: with h
        // = 1500, y = 0 takes file row 1499.
        int src = topDown ? h - 1 - y : y;
        std::memcpy(&pic.bgr[size_t(y) * w * 3], &data[offset + stride * src], size_t(w) * 3);
    }
    return true;
}

struct Reduced {
    std::vector<BYTE> index;
    PALETTEENTRY palette[256] = {};
    int colours = 0;
};

// The whole reduction as a caller runs it: count, choose the palette, dither every row.
void Reduce(const Picture& pic, DWORD flags, Reduced& out)
{
    // Static, so one work area serves all calls; two threads must not run Reduce at once.
    static QDHISTWORK work;
    QDHISTOGRAM* h = CreateColorHistogram();
    QDHISTTABLE* t = GetHistogramTable(h);
    for (int y = 0; y < pic.height; ++y)
        AddRowToHistogram(pic.row(y), pic.width, t);
    // LOGPALETTE already contains one PALETTEENTRY, so 255 more make room for 256.
    std::vector<BYTE> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    LOGPALETTE* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    int n = ReduceHistogram(t, &work, 256);
    out.colours = BuildHistogramPalette(t, lp, &work, n);
    std::memcpy(out.palette, lp->palPalEntry, sizeof(PALETTEENTRY) * out.colours);
    // The ditherer gets the number of colours really built, which the palette copy uses too, and
    // the id of the histogram table, read while that table still exists.
    QDDITHERER* d = CreateDitherer(1, out.colours, flags, t->dwTableId, lp, 0, 0, 0, pic.width - 1, 0);
    // The caller reuses one Reduced, so the warm-up run allocates this buffer and the timed runs
    // find it at full size.
    out.index.resize(size_t(pic.width) * pic.height);
    for (int y = 0; y < pic.height; ++y)
        DitherRow(pic.row(y), &out.index[size_t(y) * pic.width], d);
    DeleteDitherer(d);
    FreeHistogramTable(h);
    DeleteColorHistogram(h);
}

// The squared error is averaged over the three channels of all pixels: a mean of 65.025 gives
// 65025 / 65.025 = 1000, so 30 dB. Identical pictures give infinity.
double Psnr(const Picture& pic, const Reduced& r)
{
    double se = 0;
    for (size_t i = 0; i < r.index.size(); ++i) {
        const PALETTEENTRY& q = r.palette[r.index[i]];
        const BYTE* p = &pic.bgr[i * 3];
        double db = p[0] - q.peBlue, dg = p[1] - q.peGreen, dr = p[2] - q.peRed;
        se += db * db + dg * dg + dr * dr;
    }
    return 10 * std::log10(255.0 * 255.0 / (se / (3.0 * r.index.size())));
}

// peer.txt lines: "<case> <milliseconds> <psnr>".
bool PeerFigure(const std::string& which, double& ms, double& psnr)
{
    std::ifstream f("colour-bench\\peer.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string name;
        // Lines of other cases overwrite ms and psnr as well, so the two values mean something
        // only when the result is true.
        if (in >> name >> ms >> psnr && name == which)
            return true;
    }
    return false;
}

}  // namespace

void BenchColour()
{
    Picture pic;
    if (!ReadBmp24("colour-bench\\photo.bmp", pic)) {
        qdbench::Report("colour", "no colour-bench\\photo.bmp: run bench/colour_peer.sh first");
        return;
    }
    const int64_t pixels = int64_t(pic.width) * pic.height;
    struct Case {
        const char* name;
        const char* peer;
        DWORD flags;
    };
    // 15 is 7 with bit 8 added, so that bit is the only difference between the two reductions.
    for (const Case& c : {Case{"colour/quantise256 map", "nofs", 7}, Case{"colour/quantise256 diffuse", "fs", 15}}) {
        Reduced r;
        qdbench::Result res = qdbench::Run(c.name, pixels, [&] { Reduce(pic, c.flags, r); }, 5);
        double psnr = Psnr(pic, r);
        char text[256];
        double peerMs = 0, peerPsnr = 0;
        if (PeerFigure(c.peer, peerMs, peerPsnr)) {
            double peerMps = double(pixels) / 1e6 / (peerMs / 1000.0);
            snprintf(text, sizeof text,
                     "PSNR %.2f dB (%d colours); pngquant %s: %.2f dB, %.0f ms, %.1f MP/s; speed x%.1f, PSNR %+.2f dB",
                     psnr, r.colours, c.peer, peerPsnr, peerMs, peerMps, res.megapixelsPerSecond / peerMps,
                     psnr - peerPsnr);
        } else {
            snprintf(text, sizeof text, "PSNR %.2f dB (%d colours); no peer figures (bench/colour_peer.sh)", psnr,
                     r.colours);
        }
        qdbench::Report(c.name, text);
    }
}
