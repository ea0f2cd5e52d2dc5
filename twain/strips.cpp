// Received TWAIN strips into image rows: see strips.h.
#include "strips.h"

#include <algorithm>
#include <cstring>

#include "pixel/view.h"

namespace lumbro {

namespace {

using pixel::kBW;
using pixel::kGrey;
using pixel::kPal4;
using pixel::kPal8;
using pixel::kTrue;

// A field of n bits (1 to 16) at bit offset `bit`, counted from the most significant bit
// of the first byte. Reads only the bytes the field touches.
inline uint32_t Field(const uint8_t* row, int64_t bit, int n)
{
    // Example: bit 6 with n = 4 gives shift 6 and 2 bytes; v then holds 16 bits, is moved right by
    // 16 - 6 - 4 = 6 and masked with 15. The worst case, shift 7 with n = 16, takes 3 bytes, so v
    // cannot overflow.
    const uint8_t* p = row + (bit >> 3);
    int shift = int(bit & 7);
    int bytes = (shift + n + 7) >> 3;
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return (v >> (bytes * 8 - shift - n)) & ((1u << n) - 1);
}

// A raw sample brought to 0..255: smaller samples are stretched over the whole range (so
// that the largest value is 255), larger ones keep their most significant 8 bits.
inline uint8_t To8(uint32_t raw, int n, const uint8_t* scale)
{
    // The table is filled only for samples of up to 8 bits. A 12-bit 0xABC takes the shift and
    // becomes 0xAB.
    return n <= 8 ? scale[raw] : uint8_t(raw >> (n - 8));
}

// Unlike To8, small values are not stretched: an index must keep its number to find its palette
// entry.
inline uint8_t IndexOf(uint32_t raw, int n) { return n <= 8 ? uint8_t(raw) : uint8_t(raw >> (n - 8)); }

// Rounds a plane's row up to whole 4-byte units: 33 columns of 1 bit give 64 / 32 * 4 = 8 bytes.
int64_t PlaneRowBytes(int64_t columns, int bits) { return (columns * bits + 31) / 32 * 4; }

// Bytes a strip row must hold for `columns` pixels.
int64_t RowBytesNeeded(const ImagePlan& p, int64_t columns)
{
    if (columns <= 0)
        return 0;
    if (p.planar) {
        int64_t sum = 0;
        for (int s = 0; s < p.samples; ++s)
            sum += PlaneRowBytes(columns, p.bits[s]);
        return sum;
    }
    int span = 0;
    for (int s = 0; s < p.samples; ++s)
        span += p.bits[s];
    // The last pixel needs only its sample bits, not the padding after them. Two columns of three
    // 8-bit samples in 32-bit pixels need (32 + 24 + 7) / 8 = 7 bytes. The larger of bitsPerPixel
    // and span is taken as the step, so an understated pixel size cannot make the row look shorter
    // than its samples.
    return ((columns - 1) * int64_t(std::max(p.bitsPerPixel, span)) + span + 7) / 8;
}

// ---- readers: strip columns [first, first + count) into one value or three per pixel --

void ReadOne(const ImagePlan& p, const uint8_t* row, int64_t first, int count, uint8_t* out)
{
    // Gives one byte per pixel, either a level stretched to 0..255 or an unscaled palette index.
    // The two special layouts give the same values as the general loops at the end, with less work
    // per pixel.
    const int n = p.bits[0];
    const int64_t bpp = p.bitsPerPixel;
    const bool index = p.read == Samples::Index;
    if (bpp == n && (n == 1 || n == 2 || n == 4 || n == 8)) {
        // Fields that never straddle a byte.
        const uint8_t* lut = p.scale[0];
        const uint32_t mask = (1u << n) - 1;
        int64_t bit = first * n;
        for (int i = 0; i < count; ++i, bit += n) {
            // Leftmost pixels sit in the high bits. With n = 4, bit 0 shifts by 4 and reads the
            // high half, and bit 4 shifts by 0 and reads the low half.
            uint32_t raw = (row[bit >> 3] >> (8 - n - (bit & 7))) & mask;
            out[i] = index ? uint8_t(raw) : lut[raw];
        }
        return;
    }
    if (bpp == 16 && n == 16) {
        // The most significant byte is the value and the index alike.
        for (int i = 0; i < count; ++i)
            out[i] = row[(first + i) * 2];
        return;
    }
    int64_t bit = first * bpp;
    if (index) {
        for (int i = 0; i < count; ++i, bit += bpp)
            out[i] = IndexOf(Field(row, bit, n), n);
    } else {
        for (int i = 0; i < count; ++i, bit += bpp)
            out[i] = To8(Field(row, bit, n), n, p.scale[0]);
    }
}

// Layouts whose strip rows go into the target rows without the working row.
enum class Direct { None, Bytes, Bgr, Bits };

// A layout qualifies only if the working row would not change its values, apart from the red and
// blue order. Bytes also covers a palette image planned as grey, because there each index equals
// its level. Forced truecolor makes the kind kTrue, so one-sample images then fall through to
// None. Bits needs both the source and the target column on a byte boundary.
Direct DirectPath(const ImagePlan& p, int64_t first, int64_t c0)
{
    if (p.yuv)
        return Direct::None;
    if (p.samples == 1 && p.bits[0] == 8 && p.bitsPerPixel == 8 &&
        (p.kind == kGrey || p.kind == kPal8))
        return Direct::Bytes;  // 8-bit levels scale to themselves
    if (p.samples == 3 && !p.planar && p.bits[0] == 8 && p.bits[1] == 8 && p.bits[2] == 8 &&
        p.bitsPerPixel == 24 && p.kind == kTrue)
        return Direct::Bgr;
    if (p.samples == 1 && p.bits[0] == 1 && p.bitsPerPixel == 1 && p.kind == kBW &&
        first % 8 == 0 && c0 % 8 == 0)
        return Direct::Bits;
    return Direct::None;
}

void CopyDirect(Direct d, const uint8_t* src, int64_t first, uint8_t* dst, int64_t c0, int count)
{
    switch (d) {
    case Direct::Bytes:
        // dst is the start of the whole image row, so the column offset is added here; the other
        // cases do the same.
        memcpy(dst + c0, src + first, size_t(count));
        break;
    case Direct::Bgr: {
        const uint8_t* s = src + first * 3;
        uint8_t* t = dst + c0 * 3;
        int i = 0;
        // Four pixels as three words: R0 G0 B0 R1 | G1 B1 R2 G2 | B2 R3 G3 B3 become
        // B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3 (bytes in memory order).
        for (; i + 4 <= count; i += 4, s += 12, t += 12) {
            // The words go through memcpy because pixel offsets are multiples of 3 and need not be
            // aligned. The shifts rely on little-endian order, where R0 is the low byte of a.
            uint32_t a, b, c;
            memcpy(&a, s, 4);
            memcpy(&b, s + 4, 4);
            memcpy(&c, s + 8, 4);
            uint32_t x = (a >> 16 & 0xFF) | (a & 0xFF00) | (a & 0xFF) << 16 | (b >> 8 & 0xFF) << 24;
            uint32_t y = (b & 0xFF) | (a >> 24) << 8 | (c & 0xFF) << 16 | (b >> 24) << 24;
            uint32_t z = (b >> 16 & 0xFF) | (c >> 24) << 8 | (c >> 16 & 0xFF) << 16 | (c >> 8 & 0xFF) << 24;
            memcpy(t, &x, 4);
            memcpy(t + 4, &y, 4);
            memcpy(t + 8, &z, 4);
        }
        // Takes the last one to three pixels, or the whole run when it is shorter than four.
        for (; i < count; ++i, s += 3, t += 3) {
            t[0] = s[2];
            t[1] = s[1];
            t[2] = s[0];
        }
        break;
    }
    case Direct::Bits: {
        pixel::CopyRun(kBW, dst, ptrdiff_t(c0), src, ptrdiff_t(first), count);
        break;
    }
    case Direct::None:
        break;
    }
}

// Chunky: the three fields of a pixel follow each other.
void ReadThree(const ImagePlan& p, const uint8_t* row, int64_t first, int count, uint8_t* out)
{
    // RGB rows of this layout have already gone through CopyDirect, so the plain copy serves YUV
    // rows, which are converted in place afterwards.
    const bool all8 = p.bits[0] == 8 && p.bits[1] == 8 && p.bits[2] == 8;
    if (all8 && p.bitsPerPixel == 24) {
        memcpy(out, row + first * 3, size_t(count) * 3);
        return;
    }
    const int64_t bpp = p.bitsPerPixel;
    int64_t bit = first * bpp;
    // b walks the samples inside a pixel while bit steps by the full pixel size, so padding is
    // skipped: 8/8/8 in 32 bits reads offsets 0, 8 and 16 and ignores the last 8 bits.
    for (int i = 0; i < count; ++i, bit += bpp) {
        int64_t b = bit;
        for (int s = 0; s < 3; ++s) {
            out[i * 3 + s] = To8(Field(row, b, p.bits[s]), p.bits[s], p.scale[s]);
            b += p.bits[s];
        }
    }
}

// Planar: the rows of the three planes follow each other, each padded to 4 bytes.
void ReadPlanar(const ImagePlan& p, const uint8_t* row, int64_t columns, int64_t first, int count,
                uint8_t* out)
{
    // Plane offsets come from the strip's full column count, not from the clipped count, because
    // the padding belongs to the whole row. Ten columns of 8 bits take 12 bytes, so the planes
    // start at 0, 12 and 24.
    int64_t start = 0;
    for (int s = 0; s < 3; ++s) {
        const uint8_t* plane = row + start;
        const int n = p.bits[s];
        if (n == 8) {
            for (int i = 0; i < count; ++i)
                out[i * 3 + s] = plane[first + i];
        } else {
            int64_t bit = first * n;
            for (int i = 0; i < count; ++i, bit += n)
                out[i * 3 + s] = To8(Field(plane, bit, n), n, p.scale[s]);
        }
        start += PlaneRowBytes(columns, n);
    }
}

// Y, U, V into red, green, blue in place.
void YuvToRgb(uint8_t* px, int count)
{
    for (int i = 0; i < count; ++i, px += 3) {
        int y = px[0], u = px[1], v = px[2];
        int r = std::min(255, y + u);
        int g = std::max(0, y - ((191 * u + 521 * v + 512) >> 10));
        int b = std::min(255, y + v);
        px[0] = uint8_t(std::clamp(r, 0, 255));
        px[1] = uint8_t(std::clamp(g, 0, 255));
        px[2] = uint8_t(std::clamp(b, 0, 255));
    }
}

// ---- writers: image columns [first, first + count) of one target row ---------------

void WriteBits(uint8_t* row, int first, int count, const uint8_t* v)
{
    // Any nonzero level sets the bit. A 1-bit sample arrives as 0 or 255, and a 2-bit sample of 1
    // arrives as 85 and is set too.
    pixel::WriteSamples(row, 1, first, count, [v](int i) { return v[i] ? 1 : 0; });
}

void WriteNibbles(uint8_t* row, int first, int count, const uint8_t* v)
{
    pixel::PackRow(kPal4, v, count, row, first);
}

// Target pixels are stored blue, green, red. Rgb input has three values per pixel, so v advances
// with d; Grey and Index input has one, so v is indexed instead.
void WriteTrue(const ImagePlan& p, uint8_t* row, int first, int count, const uint8_t* v)
{
    uint8_t* d = row + size_t(first) * 3;
    switch (p.read) {
    case Samples::Rgb:
        for (int i = 0; i < count; ++i, d += 3, v += 3) {
            d[0] = v[2];
            d[1] = v[1];
            d[2] = v[0];
        }
        break;
    case Samples::Grey:
        for (int i = 0; i < count; ++i, d += 3)
            d[0] = d[1] = d[2] = v[i];
        break;
    case Samples::Index:
        for (int i = 0; i < count; ++i, d += 3) {
            // The palette holds reds from 0, greens from 256 and blues from 512. An index beyond
            // the source's colours finds zeros, because PlanImage clears the plan first, and so
            // gives black.
            d[0] = p.palette768[512 + v[i]];
            d[1] = p.palette768[256 + v[i]];
            d[2] = p.palette768[v[i]];
        }
        break;
    }
}

// Maps the largest n-bit value to exactly 255: with n = 4, 5 becomes 5 * 255 / 15 = 85 and 15
// becomes 255. With n = 8 each value maps to itself. Wider samples leave the table untouched,
// since To8 shifts them.
void BuildScale(uint8_t* lut, int n)
{
    if (n > 8)
        return;
    const int max = (1 << n) - 1;
    for (int v = 0; v <= max; ++v)
        lut[v] = uint8_t(v * 255 / max);
}

}  // namespace

bool NeedsPalette(const TW_IMAGEINFO& info) { return info.PixelType == TWPT_PALETTE; }

// The plan is usable only when the result is Ok, as the early returns leave it partly filled. The
// kind is settled in stages: pixel type first, then palette contents, then forced truecolor, which
// overrides both.
PlanResult PlanImage(const TW_IMAGEINFO& info, const TW_PALETTE8* palette, bool forceTruecolor,
                     ImagePlan& plan)
{
    plan = ImagePlan{};
    // TWAIN gives -1 for a size not known in advance, so such images are refused along with empty
    // and compressed ones.
    if (info.ImageWidth <= 0 || info.ImageLength <= 0 || info.Compression != TWCP_NONE)
        return PlanResult::NoImage;
    plan.width = info.ImageWidth;
    plan.height = info.ImageLength;
    plan.pixelType = info.PixelType;
    plan.planar = info.Planar != 0;
    plan.bitsPerPixel = info.BitsPerPixel;

    switch (info.PixelType) {
    case TWPT_BW:
        plan.kind = plan.messageKind = kBW;
        plan.read = Samples::Grey;
        break;
    case TWPT_GRAY:
        plan.kind = plan.messageKind = kGrey;
        plan.read = Samples::Grey;
        break;
    case TWPT_RGB:
    case TWPT_YUV:
        plan.kind = plan.messageKind = kTrue;
        plan.read = Samples::Rgb;
        plan.samples = 3;
        plan.yuv = info.PixelType == TWPT_YUV;
        break;
    case TWPT_PALETTE:
        plan.read = Samples::Index;
        // Only the message kind can be set from the bit depth; the target kind waits for the
        // palette's colours below.
        plan.messageKind = info.BitsPerPixel <= 4 ? kPal4 : kPal8;
        break;
    default:
        return PlanResult::NoImage;
    }
    // A single sample has only one plane, so it is handled as chunky, without the 4-byte row
    // padding that RowBytesNeeded assumes for planes.
    if (!plan.planar || plan.samples == 1)
        plan.planar = false;
    for (int s = 0; s < plan.samples; ++s) {
        plan.bits[s] = info.BitsPerSample[s];
        // Field and the shifts in To8 and IndexOf work only for 1 to 16 bits, so this check must
        // come before any strip is read.
        if (plan.bits[s] < 1 || plan.bits[s] > 16)
            return PlanResult::Incompatible;
        BuildScale(plan.scale[s], plan.bits[s]);
    }
    // Chunky readers step by bitsPerPixel, and 0 would read the same pixel over and over. Planar
    // rows step by sample bits and don't use it.
    if (!plan.planar && plan.bitsPerPixel < 1)
        return PlanResult::Incompatible;

    if (plan.read == Samples::Index) {
        if (!palette)
            return PlanResult::NoImage;
        // More colours would run past the 256 entries of each part of palette768.
        if (palette->NumColors > 256)
            return PlanResult::Incompatible;
        if (palette->PaletteType > TWPA_CMY)
            return PlanResult::NoImage;
        const int n = palette->NumColors;
        // Cyan, magenta and yellow are complements of red, green and blue, so a channel of 255
        // becomes 0.
        const bool invert = palette->PaletteType == TWPA_CMY;
        // Stays true only for 256 entries where entry i is the grey (i, i, i). The indices are
        // then grey levels already, and the image can be kGrey without a palette.
        bool ramp = n == 256;
        for (int i = 0; i < n; ++i) {
            const TW_ELEMENT8& e = palette->Colors[i];
            uint8_t r = invert ? uint8_t(255 - e.Channel1) : e.Channel1;
            uint8_t g = invert ? uint8_t(255 - e.Channel2) : e.Channel2;
            uint8_t b = invert ? uint8_t(255 - e.Channel3) : e.Channel3;
            plan.palette768[i] = r;
            plan.palette768[256 + i] = g;
            plan.palette768[512 + i] = b;
            ramp = ramp && r == i && g == i && b == i;
        }
        if (n <= 16) {
            plan.kind = kPal4;
            plan.withPalette = true;
        } else if (ramp) {
            plan.kind = kGrey;
        } else {
            plan.kind = kPal8;
            plan.withPalette = true;
        }
    }
    // Only the target changes. The read mode and palette768 stay, so WriteTrue can still look
    // indices up, and the message kind still follows the pixel type.
    if (forceTruecolor) {
        plan.kind = kTrue;
        plan.withPalette = false;
    }
    return PlanResult::Ok;
}

StripResult ConvertStrip(const ImagePlan& plan, const TW_IMAGEMEMXFER& strip, const uint8_t* memory,
                         RowTarget target, void* context, StripScratch& scratch)
{
    if (strip.Compression != TWCP_NONE)
        return StripResult::Compressed;
    const int64_t bpr = strip.BytesPerRow;
    const int64_t columns = strip.Columns;
    // The test for 0 must come first, because bpr divides below. The row check uses all columns of
    // the strip, even those that clipping drops.
    if (bpr == 0 || RowBytesNeeded(plan, columns) > bpr)
        return StripResult::Incompatible;

    // Offsets are signed: a strip may start left of or above the image.
    const int64_t xo = int32_t(strip.XOffset), yo = int32_t(strip.YOffset);
    // Only complete rows count: 1000 bytes written at 300 per row give 3 rows, even if Rows says
    // 4.
    const int64_t stripRows = std::min<int64_t>(strip.BytesWritten / bpr, strip.Rows);
    // Clips the strip to the image. With an offset of -3, 10 columns and a wide image, c0 is 0 and
    // c1 is 7, and first below becomes 3, the strip column where reading starts.
    const int64_t c0 = std::max<int64_t>(0, xo), c1 = std::min<int64_t>(xo + columns, plan.width);
    const int64_t r0 = std::max<int64_t>(0, yo), r1 = std::min<int64_t>(yo + stripRows, plan.height);
    // A strip wholly outside the image, or without a complete row, is accepted and writes nothing.
    if (c1 <= c0 || r1 <= r0)
        return StripResult::Ok;
    // Every strip row read must lie in the strip's memory.
    if (!memory || (r1 - yo) * bpr > int64_t(strip.Memory.Length))
        return StripResult::Incompatible;

    const int count = int(c1 - c0);
    // Room for three values per pixel serves each reader, and the vector keeps its capacity from
    // strip to strip.
    scratch.values.resize(size_t(count) * 3);
    uint8_t* values = scratch.values.data();
    const int64_t first = c0 - xo;
    // Depends only on the plan and the column clipping, so one choice holds for all rows of the
    // strip.
    const Direct direct = DirectPath(plan, first, c0);
    for (int64_t r = r0; r < r1; ++r) {
        // Strip rows count from yo, so when the strip starts above the image its first rows are
        // passed over.
        const uint8_t* src = memory + (r - yo) * bpr;
        uint8_t* dst = target(context, int(r));
        if (!dst)
            continue;
        if (direct != Direct::None) {
            CopyDirect(direct, src, first, dst, c0, count);
            continue;
        }
        // The planar flag survives planning only with three samples, so the two later readers can
        // rely on three.
        if (plan.samples == 1)
            ReadOne(plan, src, first, count, values);
        else if (plan.planar)
            ReadPlanar(plan, src, columns, first, count, values);
        else
            ReadThree(plan, src, first, count, values);
        if (plan.yuv)
            YuvToRgb(values, count);
        // The values must suit the planned kind: indices for kPal4 and kPal8, levels for kBW.
        // kGrey takes levels, or the indices of a grey ramp, which are the same numbers.
        switch (plan.kind) {
        case kBW: WriteBits(dst, int(c0), count, values); break;
        case kPal4: WriteNibbles(dst, int(c0), count, values); break;
        case kPal8:
        case kGrey: memcpy(dst + c0, values, size_t(count)); break;
        default: WriteTrue(plan, dst, int(c0), count, values); break;
        }
    }
    return StripResult::Ok;
}

}  // namespace lumbro
