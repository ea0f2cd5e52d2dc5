// Selection masks: a 4000 x 3000 mask of a large ellipse and of a 1000-point polygon
// built by the fragment library, beside the platform's own region fill of the same
// shapes into an 8-bit bitmap of that size, and the smoothed edge of the ellipse's mask.
#include "bench.h"
#include "cases.h"

#include "qdfrg.h"
#include "win/fragment.h"
#include "win/image_ref.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 4000, H = 3000;

std::vector<POINT> Star(int n)
{
    std::vector<POINT> p;
    for (int i = 0; i < n; ++i) {
        double a = 2 * 3.14159265358979 * i / n;
        double r = (i % 2 ? 0.45 : 0.3) * H + (i % 7) * 13;
        p.push_back(POINT{LONG(W / 2 + r * 1.3 * cos(a)), LONG(H / 2 + r * sin(a))});
    }
    return p;
}

// The platform's fill of a region into a 4000 x 3000 8-bit DIB section, the peer figure.
double PeerFill(const char* name, HRGN rgn)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD pal[256];
    } bi{};
    bi.h.biSize = sizeof bi.h;
    bi.h.biWidth = W;
    bi.h.biHeight = H;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = 8;
    for (int i = 0; i < 256; ++i)
        bi.pal[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bmp);
    HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    qdbench::Result r = qdbench::Run(name, int64_t(W) * H, [&] {
        memset(bits, 0, size_t(W) * H);
        FillRgn(dc, rgn, white);
        GdiFlush();
    });
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    return r.medianMs;
}

// A new mask each run: allocating the 12 MB coverage image is part of the figure.
double MaskOf(const char* name, LPFRG f)
{
    QNRect box{0, 0, W, H};
    return qdbench::Run(name, int64_t(W) * H, [&] {
        LPFRG mask = CreateEmptyMask(&box);
        PutFragmentToMask(mask, f, FRGMASK_SHAPE);
        DeleteFragment(mask);
    }).medianMs;
}

// One mask cleared and drawn again each run, as the peer's bitmap is.
double RedrawOf(const char* name, LPFRG f)
{
    QNRect box{0, 0, W, H};
    win::Fragment mask(CreateEmptyMask(&box));
    win::ImageRef image(GetMaskWA(mask.get()));
    return qdbench::Run(name, int64_t(W) * H, [&] {
        for (int y = 0; y < H; ++y)
            memset(image->RowBits(y), 0, W);
        PutFragmentToMask(mask.get(), f, FRGMASK_SHAPE);
    }).medianMs;
}

void Ratio(const char* name, double ours, double peer)
{
    char text[128];
    snprintf(text, sizeof text, "%.2f ms vs platform region fill %.2f ms: %.2fx the peer's time", ours, peer,
             peer > 0 ? ours / peer : 0.0);
    qdbench::Report(name, text);
}

}  // namespace

void BenchSelections()
{
    QNRect ellipseBox{100, 80, W - 200, H - 160};
    LPFRG ellipse = CreateEllipticFrg(&ellipseBox, FALSE);
    MaskOf("selections ellipse new mask 4000x3000", ellipse);
    double ours = RedrawOf("selections ellipse into a cleared mask", ellipse);
    HRGN er = CreateEllipticRgn(100, 80, W - 100, H - 80);
    double peer = PeerFill("selections ellipse region fill (platform)", er);
    DeleteObject(er);
    Ratio("selections ellipse", ours, peer);

    std::vector<POINT> star = Star(1000);
    LPFRG polygon = CreatePolygonFrg(star.data(), int(star.size()), 0, FALSE);
    MaskOf("selections polygon(1000) new mask 4000x3000", polygon);
    ours = RedrawOf("selections polygon(1000) into a cleared mask", polygon);
    HRGN pr = CreatePolygonRgn(star.data(), int(star.size()), ALTERNATE);
    peer = PeerFill("selections polygon region fill (platform)", pr);
    DeleteObject(pr);
    Ratio("selections polygon", ours, peer);

    FRGITEM items[] = {{FRGOP_ADD, ellipse}, {FRGOP_SUBTRACT, polygon}};
    LPFRG combo = CreateComplexFrg(2, items);
    MaskOf("selections ellipse minus polygon mask 4000x3000", combo);

    QNRect box{0, 0, W, H};
    LPFRG mask = CreateMaskIndirect(ellipse, &box);
    std::vector<BYTE> row(W);
    qdbench::Run("selections smoothed edge 41 of ellipse mask", int64_t(W) * H, [&] {
        HSMOOTHEDGE s = InitSmoothEdge(mask, 41);
        for (int y = 0; y < H; ++y)
            GetSmoothEdge(row.data(), y, 0, W, 41, s);
        EndSmoothEdge(s);
    }, 3);
    DeleteFragment(mask);
    DeleteFragment(combo);
    DeleteFragment(polygon);
    DeleteFragment(ellipse);
}

// Side by side with bench/peers/polygon.c: the 1000-point star goes to the peer as text
// ("x y" a line), which fills it into a cleared 8-bit surface of the same size. The floor
// is clearing the mask.
void BenchSidePolygon()
{
    std::vector<POINT> star = Star(1000);
    std::string text;
    for (const POINT& p : star)
        text += std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    qdbench::WritePeerFile("star1000.txt", text.data(), text.size());
    LPFRG polygon = CreatePolygonFrg(star.data(), int(star.size()), 0, FALSE);
    RedrawOf("side-polygon ours", polygon);
    QNRect box{0, 0, W, H};
    win::Fragment mask(CreateEmptyMask(&box));
    win::ImageRef image(GetMaskWA(mask.get()));
    qdbench::Run("side-polygon floor", int64_t(W) * H, [&] {
        for (int y = 0; y < H; ++y)
            memset(image->RowBits(y), 0, W);
    });
    DeleteFragment(polygon);
}
