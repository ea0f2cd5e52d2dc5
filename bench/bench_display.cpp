// Repaint of a 1000 x 800 window over a 4000 x 3000 truecolor image through a draw
// context, at 1:1, 1:4 and 32:1: every pixel converted anew (after InvalidateImageRect)
// and from the kept conversion. Peer: GDI's StretchDIBits of the same image area.
#include "bench.h"
#include "bench_window.h"
#include "cases.h"

#include "qdwablt.h"
#include "win/image_ref.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kImageW = 4000, kImageH = 3000, kViewW = 1000, kViewH = 800;

std::string Fps(double ms)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.1f frames/s", ms > 0 ? 1000.0 / ms : 0.0);
    return buf;
}

// The header of the whole image as a 24-bit bottom-up DIB.
BITMAPINFO ImageDib()
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kImageW;
    bi.bmiHeader.biHeight = kImageH;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 24;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

struct Zoom {
    const char* name;
    int num, den;
};

}  // namespace

void BenchDisplay()
{
    win::ImageRef held(qdbench::NewPatternImage(kImageW, kImageH));
    WA* image = held.get();
    HWND wnd = qdbench::NewBenchWindow("QdBenchDisplay", "display bench", kViewW, kViewH);
    if (!wnd) {
        qdbench::Report("display", "no window (is there a display?)");
        return;
    }
    HDC wdc = GetDC(wnd);

    // The image as one bottom-up DIB for the peer (the image library keeps rows in one block).
    const BITMAPINFO bi = ImageDib();
    const bool contiguous = image->RowBits(1) - image->RowBits(0) == image->m_nBytesPerRow;

    for (Zoom z : {Zoom{"1:1", 1, 1}, Zoom{"1:4", 1, 4}, Zoom{"32:1", 32, 1}}) {
        // The view centred on the image.
        RECT window = {0, 0, kImageW * z.num / z.den, kImageH * z.num / z.den};
        QDXFORM xf(window, RECT{0, kImageH, kImageW, 0});
        int sx = (window.right - kViewW) / 2, sy = (window.bottom - kViewH) / 2;
        xf.x.shift(-(sx > 0 ? sx : 0));
        xf.y.shift(-(sy > 0 ? sy : 0));
        QdDrawContextPtr dc(WACreateDrawContext(image, nullptr));
        dc->SetTransform(xf, 1);
        const int64_t px = int64_t(kViewW) * kViewH;
        std::string base = std::string("display repaint ") + z.name;
        qdbench::Result fresh = qdbench::Run(base + " converted", px, [&] {
            dc->InvalidateImageRect(nullptr);
            dc->Paint(wdc, nullptr, wnd, 1, 1, 0);
            GdiFlush();
        }, 9);
        qdbench::Report(base + " converted", Fps(fresh.medianMs));
        qdbench::Result kept = qdbench::Run(base + " kept", px, [&] {
            dc->Paint(wdc, nullptr, wnd, 1, 1, 0);
            GdiFlush();
        }, 9);
        qdbench::Report(base + " kept", Fps(kept.medianMs));

        if (contiguous) {
            // The same image area: window pixels [0, view) back to image pixels.
            int srcW = kViewW * z.den / z.num, srcH = kViewH * z.den / z.num;
            if (srcW > kImageW)
                srcW = kImageW;
            if (srcH > kImageH)
                srcH = kImageH;
            int srcX = (kImageW - srcW) / 2, srcY = (kImageH - srcH) / 2;
            int dstW = srcW * z.num / z.den, dstH = srcH * z.num / z.den;
            SetStretchBltMode(wdc, COLORONCOLOR);
            qdbench::Result peer = qdbench::Run(base + " peer StretchDIBits", px, [&] {
                StretchDIBits(wdc, 0, 0, dstW, dstH, srcX, srcY, srcW, srcH, image->RowBits(0), &bi,
                              DIB_RGB_COLORS, SRCCOPY);
                GdiFlush();
            }, 9);
            char ratio[128];
            snprintf(ratio, sizeof ratio, "%s; converted repaint %.2fx the peer's speed", Fps(peer.medianMs).c_str(),
                     fresh.medianMs > 0 ? peer.medianMs / fresh.medianMs : 0.0);
            qdbench::Report(base + " peer StretchDIBits", ratio);
        }
    }
    ReleaseDC(wnd, wdc);
    DestroyWindow(wnd);
    UnregisterClassA("QdBenchDisplay", GetModuleHandleA(nullptr));
}

// Side by side: the 1:1 repaint of a 1000 x 800 window converted anew, beside the
// platform's StretchDIBits of the same area (the peer, in this process) and copying the
// area's bytes (the floor).
void BenchSideRepaint()
{
    win::ImageRef held(qdbench::NewPatternImage(kImageW, kImageH));
    WA* image = held.get();
    HWND wnd = qdbench::NewBenchWindow("QdBenchSideRepaint", "repaint bench", kViewW, kViewH);
    if (!wnd)
        return;
    HDC wdc = GetDC(wnd);
    QDXFORM xf(RECT{0, 0, kImageW, kImageH}, RECT{0, kImageH, kImageW, 0});
    const int srcX = (kImageW - kViewW) / 2, srcY = (kImageH - kViewH) / 2;
    xf.x.shift(-srcX);
    xf.y.shift(-srcY);
    QdDrawContextPtr dc(WACreateDrawContext(image, nullptr));
    dc->SetTransform(xf, 1);
    const int64_t px = int64_t(kViewW) * kViewH;
    qdbench::Run("side-repaint ours", px, [&] {
        dc->InvalidateImageRect(nullptr);
        dc->Paint(wdc, nullptr, wnd, 1, 1, 0);
        GdiFlush();
    }, 15);
    const BITMAPINFO bi = ImageDib();
    SetStretchBltMode(wdc, COLORONCOLOR);
    qdbench::Run("side-repaint peer", px, [&] {
        StretchDIBits(wdc, 0, 0, kViewW, kViewH, srcX, srcY, kViewW, kViewH, image->RowBits(0), &bi, DIB_RGB_COLORS,
                      SRCCOPY);
        GdiFlush();
    }, 15);
    std::vector<BYTE> area(size_t(kViewW) * 3 * kViewH);
    qdbench::Run("side-repaint floor", px, [&] {
        for (int y = 0; y < kViewH; ++y)
            memcpy(&area[size_t(y) * kViewW * 3], image->RowBits(srcY + y) + srcX * 3, size_t(kViewW) * 3);
    }, 15);
    ReleaseDC(wnd, wdc);
    DestroyWindow(wnd);
    UnregisterClassA("QdBenchSideRepaint", GetModuleHandleA(nullptr));
}
