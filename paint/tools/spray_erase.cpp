// The airbrush's spray and the eraser's dabs: row loops per kind and mode, chosen once
// per dab.
#include "spray_erase.h"

#include <cstring>

namespace brush {

// ---- airbrush ----------------------------------------------------------------------------

int AirbrushDotCount(int size, int density)
{
    const int d = 100 - (density < 99 ? density : 99);
    const int dots = size * size / d;
    return dots < 1 ? 1 : dots;
}

namespace {

// Division by a fixed divisor below 2^17 of numbers below 2^15 as a multiply and shift
// (exact in that range): the dots' positions cost no hardware division.
struct SmallDivisor {
    explicit SmallDivisor(int d) : d(d), m((std::uint64_t(1) << 32) / std::uint64_t(d) + 1u) {}
    int Quotient(int n) const { return int((std::uint64_t(std::uint32_t(n)) * m) >> 32); }
    int Remainder(int n) const { return n - Quotient(n) * d; }
    int d;
    std::uint64_t m;
};

}  // namespace

void SprayDab(const ImageRows& image, const StrokeMask& mask, const SprayJob& job, std::uint32_t* random)
{
    const int kind = image.kind;
    if (!pixel::IsKind(kind) || image.empty() || job.size < 1 || job.size > 181)
        return;
    // Everything the loop reads is held in locals: the pixel stores could alias the job.
    const int w = job.size, h = job.size, dots = job.dots, disc2 = job.disc2;
    const int cx = job.cx, cy = job.cy, width = image.width, height = image.height;
    const bool round = job.round;
    const int red = job.r, green = job.g, blue = job.b, index = job.index;
    const SmallDivisor area(w * h), side(w);
    const int left = cx - w / 2, top = cy - h / 2;
    const ByteView tex = job.texture;
    const bool texture = !tex.empty();
    const bool paletted = pixel::IsPaletted(kind);
    const int bits = pixel::BitsOfKind(kind);
    std::uint32_t state = *random;
    if (kind == pixel::kTrue && !mask.bits && !texture) {
        // The common case in its own loop: every selected dot inside the disc takes the
        // colour, others are left alone.
        for (int i = 0; i < dots; ++i) {
            const int r = area.Remainder(NextRandom15(&state));
            const int row = side.Quotient(r);
            const int x = left + (r - row * w), y = top + row;
            const int dx = x - cx, dy = y - cy;
            if (unsigned(x) >= unsigned(width) || unsigned(y) >= unsigned(height) ||
                (round && dx * dx + dy * dy > disc2))
                continue;
            u8* p = image.Row(y) + std::ptrdiff_t(x) * 3;
            p[0] = u8(blue);
            p[1] = u8(green);
            p[2] = u8(red);
        }
        *random = state;
        return;
    }
    for (int i = 0; i < dots; ++i) {
        // Square dabs: the row of r is r div h, which is r div w.
        const int r = area.Remainder(NextRandom15(&state));
        const int row = side.Quotient(r);
        const int x = left + (r - row * w), y = top + row;
        if (unsigned(x) >= unsigned(width) || unsigned(y) >= unsigned(height))
            continue;
        // Inside the disc or not is random: decided without a branch, a dot outside it
        // blends with weight 0 and leaves the pixel as it was.
        const int dx = x - cx, dy = y - cy;
        const bool inDisc = !round || dx * dx + dy * dy <= disc2;
        const int m = mask.bits ? mask.WeightAt(x, y) : 255;
        const int texel = texture ? tex.bits[std::ptrdiff_t(y % tex.height) * tex.stride + x % tex.width] : 0;
        u8* pixels = image.Row(y);
        if (paletted) {
            // A dot sets the whole pixel or nothing: only where fully selected and the
            // paper leaves room.
            if (!inDisc || (texture && texel >= 192) || m != 255)
                continue;
            pixel::SetSample(pixels, bits, x, index);
            continue;
        }
        const int weight = inDisc ? (texture ? m * (255 - texel) / 255 : m) : 0;
        const int keep = 255 - weight;
        if (kind == pixel::kGrey) {
            pixels[x] = u8((weight * blue + keep * pixels[x]) / 255);
        } else {
            u8* p = pixels + std::ptrdiff_t(x) * 3;
            p[0] = u8((weight * blue + keep * p[0]) / 255);
            p[1] = u8((weight * green + keep * p[1]) / 255);
            p[2] = u8((weight * red + keep * p[2]) / 255);
        }
    }
    *random = state;
}

// ---- eraser ------------------------------------------------------------------------------

void BuildEraserDab(u8* dab, int size, int shape, int edge, int* scratch)
{
    // The square and the round shape are the brush engine's; the eraser knows no others.
    if (size >= 4 && shape != 0 && shape != 1) {
        std::memset(dab, 0, size_t(size) * size_t(size));
        return;
    }
    BuildDabShape(dab, size, size, shape, edge, ByteView(), scratch);
}

namespace {

constexpr int kChunk = 512;

// Blends of one byte: mode 0 truncates, the colour modes round.
inline u8 Restore(int o, int s, int w) { return u8((o * (255 - w) + s * w) / 255); }
inline u8 Towards(int o, int c, int w) { return u8((c * w + o * (255 - w) + 127) / 255); }

// One run of a grey or truecolor row: n pixels from column x0; `dp` the dab weights
// already scaled by the pressure, `m` the selection weights.
template <int Bytes, int Mode>
void EraseRun(const u8* src, u8* out, const u8* dp, const u8* m, int n, const EraseJob& job)
{
    const u8 paint[3] = {job.paint.b, job.paint.g, job.paint.r};
    const u8 paper[3] = {job.paper.b, job.paper.g, job.paper.r};
    const u8 paintGrey = job.paintIndex, paperGrey = job.paperIndex;
    for (int i = 0; i < n; ++i, src += Bytes, out += Bytes) {
        if (m[i] == 0)
            continue;
        const int w = dp[i] * m[i] / 255;
        if (Bytes == 1) {
            switch (Mode) {
            case kEraseLastAction: out[0] = Restore(out[0], src[0], w); break;
            case kEraseToPaper: out[0] = Towards(out[0], paperGrey, w); break;
            case kEraseToPaint: out[0] = Towards(out[0], paintGrey, w); break;
            case kErasePaintToPaper:
                if (src[0] == paintGrey)
                    out[0] = Towards(out[0], paperGrey, w);
                break;
            default:
                if (src[0] == paperGrey)
                    out[0] = Towards(out[0], paintGrey, w);
                break;
            }
            continue;
        }
        if (Mode == kErasePaintToPaper || Mode == kErasePaperToPaint) {
            const u8* want = Mode == kErasePaintToPaper ? paint : paper;
            if (src[0] != want[0] || src[1] != want[1] || src[2] != want[2])
                continue;
        }
        for (int c = 0; c < 3; ++c) {
            switch (Mode) {
            case kEraseLastAction: out[c] = Restore(out[c], src[c], w); break;
            case kEraseToPaper:
            case kErasePaintToPaper: out[c] = Towards(out[c], paper[c], w); break;
            default: out[c] = Towards(out[c], paint[c], w); break;
            }
        }
    }
}

template <int Bytes>
void EraseRunOf(int mode, const u8* src, u8* out, const u8* dp, const u8* m, int n, const EraseJob& job)
{
    switch (mode) {
    case kEraseLastAction: EraseRun<Bytes, kEraseLastAction>(src, out, dp, m, n, job); break;
    case kEraseToPaper: EraseRun<Bytes, kEraseToPaper>(src, out, dp, m, n, job); break;
    case kEraseToPaint: EraseRun<Bytes, kEraseToPaint>(src, out, dp, m, n, job); break;
    case kErasePaintToPaper: EraseRun<Bytes, kErasePaintToPaper>(src, out, dp, m, n, job); break;
    default: EraseRun<Bytes, kErasePaperToPaint>(src, out, dp, m, n, job); break;
    }
}

// Paletted kinds: whole pixels where fully selected and the pressed dab passes half.
template <int Bits>
void EraseIndexRun(const u8* src, u8* out, int x0, const u8* dp, const u8* m, int n, const EraseJob& job)
{
    for (int i = 0; i < n; ++i) {
        if (m[i] != 255 || dp[i] <= 128)
            continue;
        const int x = x0 + i;
        int v;
        switch (job.mode) {
        case kEraseLastAction: v = pixel::SampleAt<Bits>(src, x); break;
        case kEraseToPaper: v = job.paperIndex; break;
        case kEraseToPaint: v = job.paintIndex; break;
        case kErasePaintToPaper:
            if (pixel::SampleAt<Bits>(src, x) != job.paintIndex)
                continue;
            v = job.paperIndex;
            break;
        default:
            if (pixel::SampleAt<Bits>(src, x) != job.paperIndex)
                continue;
            v = job.paintIndex;
            break;
        }
        pixel::SetSampleAt<Bits>(out, x, v);
    }
}

}  // namespace

void EraseDab(const ImageRows& source, const ImageRows& image, const StrokeMask& mask, const EraseJob& job)
{
    const int kind = image.kind;
    if (!pixel::IsKind(kind) || image.empty() || !job.dab || job.mode < 0 || job.mode >= kEraseModes)
        return;
    const bool needsSource = job.mode == kEraseLastAction || job.mode >= kErasePaintToPaper;
    const bool sourceFits = !source.empty() && source.kind == kind && source.width == image.width &&
                            source.height == image.height;
    if (needsSource && !sourceFits)
        return;
    const Rect r = Intersect(job.dabRect, Rect{0, 0, image.width, image.height});
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    const int dabW = job.dabRect.right - job.dabRect.left;
    const int pressure = job.pressure < 0 ? 0 : job.pressure > 255 ? 255 : job.pressure;
    u8 weights[kChunk], pressed[kChunk];
    for (int y = r.top; y < r.bottom; ++y) {
        u8* out = image.Row(y);
        const u8* src = sourceFits ? source.Row(y) : out;
        const u8* dabRow = job.dab + std::ptrdiff_t(y - job.dabRect.top) * dabW;
        for (int x0 = r.left; x0 < r.right; x0 += kChunk) {
            const int n = r.right - x0 < kChunk ? r.right - x0 : kChunk;
            mask.WeightRow(y, x0, x0 + n, weights);
            const u8* d = dabRow + (x0 - job.dabRect.left);
            for (int i = 0; i < n; ++i)
                pressed[i] = u8(d[i] * pressure / 255);
            switch (kind) {
            case pixel::kTrue:
                EraseRunOf<3>(job.mode, src + std::ptrdiff_t(x0) * 3, out + std::ptrdiff_t(x0) * 3, pressed, weights, n,
                              job);
                break;
            case pixel::kGrey: EraseRunOf<1>(job.mode, src + x0, out + x0, pressed, weights, n, job); break;
            case pixel::kPal8: EraseIndexRun<8>(src, out, x0, pressed, weights, n, job); break;
            case pixel::kPal4: EraseIndexRun<4>(src, out, x0, pressed, weights, n, job); break;
            default: EraseIndexRun<1>(src, out, x0, pressed, weights, n, job); break;
            }
        }
    }
}

}  // namespace brush
