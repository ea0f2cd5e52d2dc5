// Scrolling the image view over a 4000 x 3000 truecolor image at 1:1 and 4:1, the way the
// view scrolls: the window content moves with ScrollWindowEx, the draw context takes the
// mapping shifted by the new scroll position and paints only the uncovered band.
// Peer: repainting the whole window at every step.
#include "bench.h"
#include "bench_window.h"
#include "cases.h"

#include "qdwablt.h"
#include "win/image_ref.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kImageW = 4000, kImageH = 3000, kViewW = 1000, kViewH = 800, kStep = 24, kFrames = 40;

std::string Fps(double msPerRun)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%.1f frames/s", msPerRun > 0 ? 1000.0 * kFrames / msPerRun : 0.0);
    return buf;
}

}  // namespace

void BenchDocument()
{
    win::ImageRef held(qdbench::NewPatternImage(kImageW, kImageH));
    WA* image = held.get();
    HWND wnd = qdbench::NewBenchWindow("QdBenchDocument", "document bench", kViewW, kViewH);
    if (!wnd) {
        qdbench::Report("document", "no window (is there a display?)");
        return;
    }
    HDC wdc = GetDC(wnd);
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    for (int zoom : {1, 4}) {
        const QDXFORM base(RECT{0, 0, kImageW * zoom, kImageH * zoom}, RECT{0, kImageH, kImageW, 0});
        QdDrawContextPtr dc(WACreateDrawContext(image, nullptr));
        int pos = 0;
        auto mapping = [&](int y) {
            QDXFORM xf = base;
            if (xf.x.shift(0))
                xf.y.shift(-y);
            return xf;
        };
        dc->SetTransform(mapping(0), 1);
        dc->Paint(wdc, nullptr, wnd, 1, 1, 0);
        // Painted: nothing is left to repaint, as after the view's WM_PAINT. A window never
        // validated keeps its whole client area invalid, and every scroll would hand all of
        // it back as the band to paint.
        ValidateRect(wnd, nullptr);
        const std::string name = "document scroll " + std::to_string(zoom) + ":1";
        const int64_t px = int64_t(kViewW) * kStep * kFrames;
        qdbench::Result view = qdbench::Run(name, px, [&] {
            for (int f = 0; f < kFrames; ++f) {
                pos = (pos + kStep) % (kImageH * zoom - kViewH);
                SetRectRgn(update, 0, 0, 0, 0);
                ScrollWindowEx(wnd, 0, -kStep, nullptr, nullptr, update, nullptr, 0);
                dc->SetTransform(mapping(pos), 1);
                dc->Paint(wdc, update, wnd, 1, 1, 0);
                ValidateRgn(wnd, update);
            }
            GdiFlush();
        }, 5);
        qdbench::Result peer = qdbench::Run(name + " peer full repaint", px, [&] {
            for (int f = 0; f < kFrames; ++f) {
                pos = (pos + kStep) % (kImageH * zoom - kViewH);
                dc->SetTransform(mapping(pos), 1);
                dc->Paint(wdc, nullptr, wnd, 1, 1, 0);
            }
            GdiFlush();
        }, 5);
        char text[160];
        snprintf(text, sizeof text, "%s; peer %s; %.2fx the peer's speed", Fps(view.medianMs).c_str(),
                 Fps(peer.medianMs).c_str(), view.medianMs > 0 ? peer.medianMs / view.medianMs : 0.0);
        qdbench::Report(name, text);
    }
    DeleteObject(update);
    ReleaseDC(wnd, wdc);
    DestroyWindow(wnd);
    UnregisterClassA("QdBenchDocument", GetModuleHandleA(nullptr));
}
