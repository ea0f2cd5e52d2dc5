// Neighbourhood filters, per output row: the window's samples of each channel are
// gathered once per pixel; no allocation per pixel.
#include "neighbourhood.h"

#include <algorithm>

namespace qdnamed {
namespace {
// Computes one output row of a window filter, channel by channel, from a source plane it only
// reads. FilterRow resolves the window's rows once and its columns once per pixel, then reduces
// the gathered samples to a mean, an extreme or a median. The window may overhang the picture, but
// y and the columns asked for must lie inside it, and w and h within 1..kMaxFilterSize, the limit
// of the fixed arrays.
inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
}  // namespace

void FilterRow(FilterOp op, const Plane& src, int w, int h, int y, int x0, int count, uint8_t* out)
{
    const int ch = src.channels;
    // An even size reaches one pixel further right and up: w = 4 covers x - 1 .. x + 2.
    const int left = (w - 1) / 2, below = (h - 1) / 2;
    // Row pointers of the window, edges repeated.
    const uint8_t* rows[kMaxFilterSize];
    for (int j = 0; j < h; ++j)
        rows[j] = src.row(std::clamp(y - below + j, 0, src.height - 1));
    int cols[kMaxFilterSize];
    uint8_t samples[kMaxFilterSize * kMaxFilterSize];
    const int n = w * h;
    for (int i = 0; i < count; ++i) {
        int x = x0 + i;
        for (int k = 0; k < w; ++k)
            cols[k] = std::clamp(x - left + k, 0, src.width - 1) * ch;
        const uint8_t* centre = src.row(y) + size_t(x) * ch;
        for (int c = 0; c < ch; ++c) {
            int m = 0;
            for (int j = 0; j < h; ++j)
                for (int k = 0; k < w; ++k)
                    samples[m++] = rows[j][cols[k] + c];
            int v = centre[c], result = v;
            switch (op) {
            case FilterOp::Sharpen:
            case FilterOp::SharpenMore:
            case FilterOp::Smooth:
            case FilterOp::Outline: {
                int sum = 0;
                for (int s = 0; s < n; ++s)
                    sum += samples[s];
                int mean = (sum + n / 2) / n;
                // With v = 120 and mean = 100, Smooth gives 100, Sharpen 140, SharpenMore 180 and
                // Outline 80.
                if (op == FilterOp::Smooth)
                    result = mean;
                else if (op == FilterOp::Sharpen)
                    result = Clamp255(v + (v - mean));
                else if (op == FilterOp::SharpenMore)
                    result = Clamp255(v + 3 * (v - mean));
                else
                    result = Clamp255(4 * std::abs(v - mean));
                break;
            }
            case FilterOp::Minimum:
                result = *std::min_element(samples, samples + n);
                break;
            case FilterOp::Maximum:
                result = *std::max_element(samples, samples + n);
                break;
            case FilterOp::Median:
            case FilterOp::CleanBackground: {
                // This reorders samples, which costs nothing: v was read from the source, and
                // samples is refilled for the next channel.
                std::nth_element(samples, samples + n / 2, samples + n);
                // For an even n this is the upper of the two middle values.
                int median = samples[n / 2];
                // Cleaning pulls what lies near the local median onto it and keeps detail.
                result = op == FilterOp::Median || std::abs(v - median) < 24 ? median : v;
                break;
            }
            }
            out[i * ch + c] = uint8_t(result);
        }
    }
}

}  // namespace qdnamed
