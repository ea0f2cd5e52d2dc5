// The web export's work without windows (see web_prep.h).
#include "web_prep.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <png.h>

namespace web {

// ---- sizes ------------------------------------------------------------------------------

std::string FormatByteSize(long long bytes, bool jpegForm)
{
    // Sizes from 1024 up are cut, not rounded, to thousandths of the unit: 1536 bytes leave 512,
    // and 512 * 1000 / 1024 = 500, shown as " 1.5 KByte".
    char text[64];
    if (bytes < 1024) {
        std::snprintf(text, sizeof text, jpegForm ? " %lld Byte" : "%lld Byte", bytes);
        return text;
    }
    const bool mega = bytes >= 0x100000;
    const long long unit = mega ? 0x100000 : 1024;
    const char* name = mega ? "MByte" : "KByte";
    long long whole = bytes / unit;
    long long thousandths = (bytes % unit) * 1000 / unit;
    // A remainder under one thousandth of the unit also lands here: 1025 bytes read " 1 KByte".
    if (thousandths == 0) {
        std::snprintf(text, sizeof text, " %lld %s", whole, name);
        return text;
    }
    // Padding to three digits keeps the leading zeros of the fraction: 1075 bytes give 49
    // thousandths, which must read 1.049 and not 1.49. Only trailing zeros are stripped
    // afterwards.
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03lld", thousandths);
    size_t n = std::strlen(digits);
    while (n > 1 && digits[n - 1] == '0')
        digits[--n] = 0;
    std::snprintf(text, sizeof text, " %lld.%s %s", whole, digits, name);
    return text;
}

// ---- preview geometry -------------------------------------------------------------------

Display DisplayFor(bool fit, double factor, int cw, int ch, int W, int H)
{
    Display d;
    // An empty image or pane gets the default Display; this also keeps the divisions below from
    // dividing by zero.
    if (W <= 0 || H <= 0 || cw <= 0 || ch <= 0)
        return d;
    int dw, dh;
    if (fit) {
        // The longer side is limited to the pane and the other follows in proportion, so fitting
        // never enlarges. The floor of 1 keeps very thin images visible: 1000 x 2 at a width of
        // 100 would round to a height of 0.
        if (W > H) {
            dw = std::min(W, cw);
            dh = std::max(1, int(std::lround(double(dw) * H / W)));
        } else {
            dh = std::min(H, ch);
            dw = std::max(1, int(std::lround(double(dh) * W / H)));
        }
        d.visibleWidth = W;
        d.visibleHeight = H;
    } else {
        // The factor counts image pixels per display pixel, so 2 halves the picture. With W = 1000
        // and factor 2, a pane 300 wide is covered and shows 600 columns; a pane 600 wide shows
        // all 1000 on 500 pixels.
        if (factor <= 0)
            factor = 1;
        // Where the image at this factor covers the pane, the display spans the pane;
        // elsewhere the whole extent shows, centred.
        if (W / factor >= cw) {
            dw = cw;
            d.visibleWidth = std::min(W, std::max(1, int(std::lround(cw * factor))));
        } else {
            dw = std::max(1, int(std::lround(W / factor)));
            d.visibleWidth = W;
        }
        if (H / factor >= ch) {
            dh = ch;
            d.visibleHeight = std::min(H, std::max(1, int(std::lround(ch * factor))));
        } else {
            dh = std::max(1, int(std::lround(H / factor)));
            d.visibleHeight = H;
        }
    }
    // When the space left over is odd, the spare pixel falls to the right or bottom: 301 - 200
    // leaves 50 before and 51 after.
    d.rect.left = (cw - dw) / 2;
    d.rect.top = (ch - dh) / 2;
    d.rect.right = d.rect.left + dw;
    d.rect.bottom = d.rect.top + dh;
    return d;
}

namespace {
// Shifts the range lo .. hi into 0 .. extent without changing its size; only a range at least as
// large as the extent is replaced by the whole extent. With extent 100, -5 .. 15 becomes 0 .. 20
// and 90 .. 110 becomes 80 .. 100.
void KeepInside(int& lo, int& hi, int extent)
{
    int size = hi - lo;
    if (size >= extent) {
        lo = 0;
        hi = extent;
        return;
    }
    if (lo < 0) {
        lo = 0;
        hi = size;
    }
    if (hi > extent) {
        hi = extent;
        lo = extent - size;
    }
}
}  // namespace

// Resizes about the old centre: 100 .. 200 set to width 50 becomes 125 .. 175. Near an edge
// KeepInside then shifts the view, so there the centre gives way and the size is kept.
void ResizeVisible(Rect& v, int width, int height, int W, int H)
{
    int cx = v.left + v.Width() / 2, cy = v.top + v.Height() / 2;
    v.left = cx - width / 2;
    v.right = v.left + width;
    v.top = cy - height / 2;
    v.bottom = v.top + height;
    KeepInside(v.left, v.right, W);
    KeepInside(v.top, v.bottom, H);
}

// Both edges move by the same amount, so a pan past the border stops at it with the view's size
// unchanged instead of shrinking the view.
void PanVisible(Rect& v, int dx, int dy, int W, int H)
{
    v.left += dx;
    v.right += dx;
    v.top += dy;
    v.bottom += dy;
    KeepInside(v.left, v.right, W);
    KeepInside(v.top, v.bottom, H);
}

// A view larger than the image gets a negative left or top here, which KeepInside turns into the
// full extent.
void CentreVisible(Rect& v, int W, int H)
{
    int w = v.Width(), h = v.Height();
    v.left = (W - w) / 2;
    v.right = v.left + w;
    v.top = (H - h) / 2;
    v.bottom = v.top + h;
    KeepInside(v.left, v.right, W);
    KeepInside(v.top, v.bottom, H);
}

void BuildColumnTable(int displayWidth, int visibleWidth, int* columns)
{
    if (displayWidth <= 0)
        return;
    if (displayWidth == visibleWidth) {
        for (int i = 0; i < displayWidth; ++i)
            columns[i] = i;
        return;
    }
    // Nearest source column; the last display columns of an enlarged view would round to
    // the column after the visible ones, which at the image's edge is past the row.
    for (int i = 0; i < displayWidth; ++i)
        columns[i] = std::min(visibleWidth - 1, int((displayWidth / 2 + (long long)i * visibleWidth) / displayWidth));
}

namespace {
// Copies nearest pixels with no checks of its own: SampleDisplay has validated the view, and cols
// must hold d.width offsets that stay inside it.
template <int Bits>
void SampleRowsOf(const pixel::ImageView& s, const Rect& v, const int* cols, const pixel::ImageView& d)
{
    // The view is measured from the top while rows are stored from the bottom. With height 100 and
    // a view of rows 10 .. 40, the base is 60 and stored rows 60 .. 89 are read; row 0 of the
    // target is likewise its lowest.
    const int base = s.height - v.bottom;  // lowest stored row shown
    const int vh = v.Height();
    for (int i = 0; i < d.height; ++i) {
        // The division truncates, so the offset stays below vh even for the last row: 30 rows on
        // 60 give 59 * 30 / 60 = 29.
        const uint8_t* src = s.Row(base + int((long long)i * vh / d.height));
        uint8_t* dst = d.Row(i);
        if constexpr (Bits == 24) {
            for (int j = 0; j < d.width; ++j) {
                const uint8_t* p = src + (v.left + cols[j]) * 3;
                dst[j * 3] = p[0];
                dst[j * 3 + 1] = p[1];
                dst[j * 3 + 2] = p[2];
            }
        } else if constexpr (Bits == 8) {
            for (int j = 0; j < d.width; ++j)
                dst[j] = src[v.left + cols[j]];
        } else {
            // Samples smaller than a byte share bytes, so they are packed by the helper, which
            // asks for the value of each target column.
            pixel::WriteSamples(dst, Bits, 0, d.width,
                                [&](int j) { return pixel::SampleAt<Bits>(src, v.left + cols[j]); });
        }
    }
}
}  // namespace

void SampleDisplay(const pixel::ImageView& s, const Rect& v, const int* cols, const pixel::ImageView& d)
{
    // The kinds must match because samples are copied unconverted, and the view must lie inside
    // the source because the copy loops index rows and columns unchecked.
    if (s.empty() || d.empty() || s.kind != d.kind || v.left < 0 || v.top < 0 || v.right > s.width ||
        v.bottom > s.height || v.Width() <= 0 || v.Height() <= 0)
        return;
    // The depth becomes a template argument, so it is chosen once here and not again for each
    // pixel.
    switch (pixel::BitsOfKind(s.kind)) {
    case 24: SampleRowsOf<24>(s, v, cols, d); break;
    case 8: SampleRowsOf<8>(s, v, cols, d); break;
    case 4: SampleRowsOf<4>(s, v, cols, d); break;
    case 1: SampleRowsOf<1>(s, v, cols, d); break;
    default: break;
    }
}

bool ImagePointAt(const Display& d, const Rect& v, double factor, int W, int H, int px, int py, int& x,
                  int& storedRow)
{
    // The right and bottom edges are exclusive. A point outside leaves x and storedRow untouched.
    if (px < d.rect.left || px >= d.rect.right || py < d.rect.top || py >= d.rect.bottom)
        return false;
    // With factor 2, a point 10 pixels into the display is 20 image columns from v.left.
    x = v.left + int(std::floor((px - d.rect.left) * factor));
    int top = v.top + int(std::floor((py - d.rect.top) * factor));
    // Top row 0 is stored row H - 1. Both outputs are already written when the range check below
    // fails, so callers must go by the result.
    storedRow = H - 1 - top;
    return x >= 0 && x < W && storedRow >= 0 && storedRow < H;
}

bool MatchesTransparent(int kind, uint32_t value, int index, uint32_t colour)
{
    // Only the low 24 bits of the colour count; value is compared as it is, so its high byte must
    // be zero to match.
    if (kind == pixel::kTrue)
        return value == (colour & 0xFFFFFF);
    if (index < 0)
        return false;
    // In a two-colour image any nonzero index stands for the set pixels, so index 255 matches as
    // well as 1.
    if (kind == pixel::kBW)
        return value == 0 ? index == 0 : index != 0;
    return int(value) == index;
}

// ---- colour depth choices of the GIF and PNG dialog ------------------------------------

int DepthEntries(bool png, int kind, int* t)
{
    // Writes the choices deepest first and returns how many; t needs room for four. Apart from 24
    // bits, which only a true-colour PNG gets, a depth above the image's own is not offered.
    int n = 0;
    if (png && kind == pixel::kTrue)
        t[n++] = 24;
    if (kind == pixel::kPal8 || kind == pixel::kGrey || kind == pixel::kTrue) {
        t[n++] = 8;
        t[n++] = 4;
        t[n++] = 1;
    } else if (kind == pixel::kPal4) {
        t[n++] = 4;
        t[n++] = 1;
    } else if (kind == pixel::kBW) {
        t[n++] = 1;
    }
    return n;
}

// Enables the choices only where going to the target depth loses colours: 8 bits affect just true
// colour, while 4 bits also affect 8-bit and grey images. One bit enables dithering but leaves the
// palette choice at its default.
DepthControls ControlsFor(int target, int kind)
{
    DepthControls c;
    switch (target) {
    case 1: c.dither = kind != pixel::kBW; break;
    case 4: c.palette = c.dither = kind != pixel::kPal4 && kind != pixel::kBW; break;
    case 8: c.palette = c.dither = kind == pixel::kTrue; break;
    default: break;
    }
    return c;
}

// The kind s decides whether colours must be reduced, which calls for a dither. Where s already
// has the target depth, a decides: if it differs from the wanted kind the source is copied,
// otherwise there is nothing to redo. A paletted s shallower than the target also yields Nothing.
Recompute RecomputeFor(int target, int s, int a)
{
    switch (target) {
    case 1: return s == pixel::kBW ? Recompute::Nothing : Recompute::Dither;
    case 4:
        if (s == pixel::kPal4)
            return a == pixel::kPal4 ? Recompute::Nothing : Recompute::CopySource;
        return s == pixel::kBW ? Recompute::Nothing : Recompute::Dither;
    case 8:
        if (s == pixel::kPal8 || s == pixel::kGrey)
            return a != s ? Recompute::CopySource : Recompute::Nothing;
        return s == pixel::kTrue ? Recompute::Dither : Recompute::Nothing;
    // True colour is the one target that still asks for an estimate when the pixels are already
    // right.
    case 24: return a != pixel::kTrue ? Recompute::CopySource : Recompute::EstimateOnly;
    default: return Recompute::Nothing;
    }
}

// ---- palettes and dither input ---------------------------------------------------------

void StandardPalette216(pixel::Rgb* p)
{
    // Six levels per channel, 51 apart, cover 0 to 255. Levels 1, 2, 3 land at 36 + 12 + 3 = 51 as
    // (51, 102, 153). Entries 216 to 255 stay black, and the buffer must hold 256.
    std::memset(p, 0, sizeof(pixel::Rgb) * 256);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p[r * 36 + g * 6 + b] = pixel::Rgb{uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)};
}

void StandardPalette16(pixel::Rgb* p)
{
    std::memset(p, 0, sizeof(pixel::Rgb) * 256);
    // Bit 0 of the index switches red, bit 1 green and bit 2 blue, so entry 5 is (255, 0, 255).
    for (int n = 0; n < 8; ++n)
        p[n] = pixel::Rgb{uint8_t(n & 1 ? 255 : 0), uint8_t(n & 2 ? 255 : 0), uint8_t(n & 4 ? 255 : 0)};
}

// White at index 1 agrees with PackIndexRow, which stores any nonzero index as 1 for this kind.
void BlackWhitePalette(pixel::Rgb* p)
{
    std::memset(p, 0, sizeof(pixel::Rgb) * 256);
    p[1] = pixel::Rgb{255, 255, 255};
}

void GreyDitherRow(int kind, const uint8_t* row, int width, const pixel::Rgb* palette, uint8_t* grey)
{
    uint8_t table[256];
    int entries = 1 << pixel::BitsOfKind(kind);
    // True colour has no palette to average, so grey is left unwritten; going on would also run
    // far past the 256-entry table.
    if (kind == pixel::kTrue)
        return;
    // Adding 1 before dividing by 3 rounds to the nearest grey: a sum of 4 gives 1, a sum of 5
    // gives 2, and 765 still gives 255.
    for (int i = 0; i < entries; ++i)
        table[i] = uint8_t((palette[i].r + palette[i].g + palette[i].b + 1) / 3);
    pixel::ReadSamples(row, pixel::BitsOfKind(kind), 0, width, [&](int i, int v) { grey[i] = table[v]; });
}

void PackIndexRow(int kind, const uint8_t* idx, int width, uint8_t* row)
{
    // Takes one index per byte; any nonzero index becomes 1, so a row of 0 and 255 packs correctly
    // into one bit per pixel.
    if (kind == pixel::kBW)
        pixel::WriteSamples(row, 1, 0, width, [&](int i) { return idx[i] ? 1 : 0; });
    else
        pixel::PackRow(kind, idx, width, row, 0);
}

// ---- selection transparency ------------------------------------------------------------

namespace {
// A chosen index counts only if the depth can hold it: 16 is refused for a 4-bit image, which then
// falls back to the last entry.
bool UsesIndex(int kind, const MarkOptions& o)
{
    return o.useTransparent && o.transparentIndex >= 0 && o.transparentIndex < (1 << pixel::BitsOfKind(kind));
}

// Compares squared RGB distances; on a tie the lowest index wins because only a smaller distance
// replaces the best. The palette needs at least two entries for the result to exist.
int NearestOtherEntry(const pixel::Rgb* palette, int entries, int excluded)
{
    int best = excluded == 0 ? 1 : 0;
    long bestDist = -1;
    const pixel::Rgb c = palette[excluded];
    for (int i = 0; i < entries; ++i) {
        if (i == excluded)
            continue;
        long dr = palette[i].r - c.r, dg = palette[i].g - c.g, db = palette[i].b - c.b;
        long dist = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || dist < bestDist) {
            bestDist = dist;
            best = i;
        }
    }
    return best;
}
}  // namespace

// Without a usable chosen index the last entry marks: 1, 15 or 255 by depth. True colour is marked
// by colour, hence -1.
int SelectionMarkIndex(int kind, const MarkOptions& o)
{
    if (kind == pixel::kTrue)
        return -1;
    return UsesIndex(kind, o) ? o.transparentIndex : (1 << pixel::BitsOfKind(kind)) - 1;
}

int MarkSelectionTransparent(const pixel::ImageView& img, const pixel::ImageView& mask, const pixel::Rgb* palette,
                             const MarkOptions& o)
{
    // The mask has one byte per pixel and shares the image's row order. The result -1 stands for a
    // refused mask as well as for a finished true-colour image.
    if (img.empty() || mask.empty() || mask.width != img.width || mask.height != img.height)
        return -1;
    if (img.kind == pixel::kTrue) {
        const uint32_t c = o.transparentColour;
        // The colour holds red in its low byte while pixels are stored blue first: 0x0000FF is
        // pure red and ends up in p[2].
        const uint8_t b = uint8_t(c >> 16), g = uint8_t(c >> 8), r = uint8_t(c);
        for (int y = 0; y < img.height; ++y) {
            uint8_t* p = img.Row(y);
            const uint8_t* m = mask.Row(y);
            for (int x = 0; x < img.width; ++x, p += 3) {
                if (m[x]) {
                    if (o.useTransparent) {
                        p[0] = b;
                        p[1] = g;
                        p[2] = r;
                    } else {
                        // With no colour chosen, black is the mark, so black pixels outside the
                        // selection are lifted to (1, 1, 1) below to stay distinct from it.
                        p[0] = p[1] = p[2] = 0;
                    }
                } else if (!o.useTransparent && p[0] == 0 && p[1] == 0 && p[2] == 0) {
                    p[0] = p[1] = p[2] = 1;
                }
            }
        }
        return -1;
    }
    const int bits = pixel::BitsOfKind(img.kind);
    const int entries = 1 << bits;
    const int mark = SelectionMarkIndex(img.kind, o);
    // The marking index is ours alone: pixels outside that already use it take the nearest
    // other colour, or they would turn transparent too.
    const int moved = UsesIndex(img.kind, o) ? mark : NearestOtherEntry(palette, entries, mark);
    // With a chosen index, outside pixels that already use it keep it and stay transparent; only
    // the fallback index is cleared from them.
    const bool moveOutside = !UsesIndex(img.kind, o);
    for (int y = 0; y < img.height; ++y) {
        uint8_t* row = img.Row(y);
        const uint8_t* m = mask.Row(y);
        for (int x = 0; x < img.width; ++x) {
            if (m[x])
                pixel::SetSample(row, bits, x, mark);
            else if (moveOutside && pixel::GetSample(row, bits, x) == mark)
                pixel::SetSample(row, bits, x, moved);
        }
    }
    return mark;
}

// ---- JPEG rows --------------------------------------------------------------------------

int JpegKindFor(int kind, const pixel::Rgb* palette)
{
    // The whole palette is examined, including entries no pixel uses, so a single coloured entry
    // is enough to select true colour.
    if (!pixel::IsPaletted(kind))
        return kind == pixel::kGrey ? pixel::kGrey : pixel::kTrue;
    int entries = 1 << pixel::BitsOfKind(kind);
    for (int i = 0; i < entries; ++i)
        if (palette[i].r != palette[i].g || palette[i].g != palette[i].b)
            return pixel::kTrue;
    return pixel::kGrey;
}

// The target should come from JpegKindFor for the same palette. The output takes 3 bytes per pixel
// for true colour and 1 for grey.
void JpegRow(int kind, const uint8_t* row, int width, const pixel::Rgb* palette, int target, uint8_t* out)
{
    if (target == pixel::kTrue) {
        pixel::RowToRgb(kind, row, 0, width, palette, reinterpret_cast<pixel::Rgb*>(out));
    } else if (kind == pixel::kGrey) {
        std::memcpy(out, row, size_t(width));
    } else {
        // One channel is enough because JpegKindFor picks grey only when red, green and blue agree
        // in each entry.
        pixel::ReadSamples(row, pixel::BitsOfKind(kind), 0, width, [&](int i, int v) { out[i] = palette[v].r; });
    }
}
static_assert(sizeof(pixel::Rgb) == 3, "JPEG rows are written as packed colours");

// ---- HTML image map ---------------------------------------------------------------------

Rect MapRectForBounds(int W, int H, int x, int y, int w, int h)
{
    (void)W;
    // The bounds count y from the bottom, HTML from the top: H = 100, y = 10, h = 20 gives top 70
    // and bottom 90.
    Rect r;
    r.left = x;
    r.top = H - y - h;
    r.right = x + w;
    r.bottom = H - y;
    return r;
}

namespace {
void AppendArea(std::string& text, const std::string& ref, int l, int t, int r, int b)
{
    // Four numbers of up to 11 characters and three commas need 47, so the text is never cut.
    char coords[64];
    std::snprintf(coords, sizeof coords, "%d,%d,%d,%d", l, t, r, b);
    text += "<AREA SHAPE=\"RECT\" COORDS=\"";
    text += coords;
    text += "\" HREF=\"";
    text += ref;
    text += "\">\r\n";
}
}  // namespace

std::string BuildMapText(const std::string& name, const std::string& ref, const Rect& map,
                         const pixel::ImageView* mask)
{
    std::string text = "<MAP NAME=\"" + name + "\">\r\n";
    if (!mask || mask->empty()) {
        AppendArea(text, ref, map.left, map.top, map.right, map.bottom);
    } else {
        // Mask row 0 is the lowest, so it lies just above map.bottom. Each run of set pixels
        // becomes its own area one pixel high; runs are not merged across rows.
        const int B = map.bottom;
        for (int i = 0; i < mask->height; ++i) {
            const uint8_t* row = mask->Row(i);
            for (int x = 0; x < mask->width;) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < mask->width && row[x])
                    ++x;
                // Here x is one past the run. With left 20 and bottom 90, columns 3 to 6 of row 0
                // give 23,89,27,90.
                AppendArea(text, ref, map.left + start, B - i - 1, map.left + x, B - i);
            }
        }
    }
    text += "</MAP>";
    return text;
}

// ---- PNG ---------------------------------------------------------------------------------

namespace {

// Passed to libpng as the error, output and memory pointer alike, so every callback finds the sink
// through it. It lives in WritePng's frame, which keeps the three libpng pointers valid for
// cleanup after a longjmp out of WritePngC.
struct PngJob {
    const pixel::ImageView* image;
    const pixel::Rgb* palette;
    const PngOptions* options;
    const PngSink* sink;
    png_bytep* rows;
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_infop endInfo = nullptr;
};

void PngError(png_structp png, png_const_charp message)
{
    const PngJob* job = static_cast<const PngJob*>(png_get_error_ptr(png));
    if (job->sink->error)
        job->sink->error(job->sink->user, message);
    // libpng requires its error handler not to return; the jump lands at the setjmp in WritePngC,
    // which then returns false.
    png_longjmp(png, 1);
}

// Unlike PngError this returns, and the writing goes on.
void PngWarning(png_structp png, png_const_charp message)
{
    const PngJob* job = static_cast<const PngJob*>(png_get_error_ptr(png));
    if (job->sink->warning)
        job->sink->warning(job->sink->user, message);
}

void PngWrite(png_structp png, png_bytep bytes, size_t count)
{
    const PngJob* job = static_cast<const PngJob*>(png_get_io_ptr(png));
    // png_error does not return: a failed write goes through PngError to the sink and ends the
    // job.
    if (!job->sink->write(job->sink->user, bytes, count))
        png_error(png, "the file could not be written");
}

// An explicit empty function is needed, since with a null one libpng would flush its output
// pointer as a FILE, and here that is a PngJob.
void PngFlush(png_structp) {}

png_voidp PngAlloc(png_structp png, png_alloc_size_t size)
{
    const PngJob* job = static_cast<const PngJob*>(png_get_mem_ptr(png));
    return job->sink->alloc(job->sink->user, size_t(size));
}

void PngFree(png_structp png, png_voidp block)
{
    const PngJob* job = static_cast<const PngJob*>(png_get_mem_ptr(png));
    job->sink->free(job->sink->user, block);
}

// libpng longjmps out of its errors: nothing here has a destructor.
bool WritePngC(PngJob* job)
{
    const pixel::ImageView& img = *job->image;
    const PngOptions& o = *job->options;
    // The sink's allocator is used only if both halves are given, so a block is never released by
    // the other allocator.
    const bool custom = job->sink->alloc && job->sink->free;
    job->png = custom ? png_create_write_struct_2(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning, job, PngAlloc,
                                                  PngFree)
                      : png_create_write_struct(PNG_LIBPNG_VER_STRING, job, PngError, PngWarning);
    if (!job->png)
        return false;
    // Must precede the calls below that can raise an error. A second return comes from PngError,
    // and the structures made so far are left for WritePng to destroy.
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    job->info = png_create_info_struct(job->png);
    job->endInfo = png_create_info_struct(job->png);
    if (!job->info || !job->endInfo)
        return false;
    png_set_write_fn(job->png, job, PngWrite, PngFlush);
    // A negative level keeps libpng's default compression.
    if (o.level >= 0)
        png_set_compression_level(job->png, o.level);
    const int bits = pixel::BitsOfKind(img.kind);
    const bool rgb = img.kind == pixel::kTrue;
    // Every kind but true colour, grey included, is written as palette indices at its own depth.
    png_set_IHDR(job->png, job->info, png_uint_32(img.width), png_uint_32(img.height), rgb ? 8 : bits,
                 rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE,
                 o.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!rgb) {
        png_color colours[256];
        const int entries = 1 << bits;
        for (int i = 0; i < entries; ++i)
            colours[i] = png_color{job->palette[i].r, job->palette[i].g, job->palette[i].b};
        png_set_PLTE(job->png, job->info, colours, entries);
        // Only the transparent entry is transparent: the entries before it stay opaque.
        if (o.transparentIndex >= 0 && o.transparentIndex < entries) {
            // Entries after the end of the table count as opaque, so it stops at the transparent
            // one: index 3 writes 255, 255, 255, 0.
            png_byte alpha[256];
            std::memset(alpha, 255, sizeof alpha);
            alpha[o.transparentIndex] = 0;
            png_set_tRNS(job->png, job->info, alpha, o.transparentIndex + 1, nullptr);
        }
    } else if (o.transparentColour) {
        // An RGB image has one key colour instead of an alpha table; at 8 bits per channel the
        // values go in unscaled.
        png_color_16 c{};
        c.red = o.colour.r;
        c.green = o.colour.g;
        c.blue = o.colour.b;
        png_set_tRNS(job->png, job->info, nullptr, 0, &c);
    }
    // The palette and transparency must be set by now, because this writes the chunks that precede
    // the pixels.
    png_write_info(job->png, job->info);
    if (rgb)
        png_set_bgr(job->png);
    // Given all rows at once, libpng runs the interlace passes itself.
    png_write_image(job->png, job->rows);
    png_write_end(job->png, job->endInfo);
    return true;
}

}  // namespace

bool WritePng(const pixel::ImageView& image, const pixel::Rgb* palette, const PngOptions& o, const PngSink& sink)
{
    if (image.empty() || !sink.write || !pixel::IsKind(image.kind) || (image.kind != pixel::kTrue && !palette))
        return false;
    // The vector stays outside WritePngC because a longjmp would skip its destructor. PNG wants
    // the top row first, hence TopRow.
    std::vector<png_bytep> rows(size_t(image.height));
    for (int i = 0; i < image.height; ++i)
        rows[size_t(i)] = image.TopRow(i);
    PngJob job{&image, palette, &o, &sink, rows.data()};
    bool ok = WritePngC(&job);
    // Runs after success and failure alike. The end info goes first, since freeing it needs the
    // write structure, which is destroyed last together with info.
    if (job.png) {
        if (job.endInfo)
            png_destroy_info_struct(job.png, &job.endInfo);
        png_destroy_write_struct(&job.png, &job.info);
    }
    return ok;
}

}  // namespace web
