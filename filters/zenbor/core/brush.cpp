// Brush shapes, scaled masks, dab placement and painting, gradient index, oil relief.
#include "brush.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "rowfilters.h"

namespace zenbor {
namespace {

// Turns a 32 by 32 brush shape into scaled, rotated masks and blends dabs of input colour through
// them into an output image. A shape is generated or read from a bitmap, and Prepare makes from it
// one mask, or thirty when the angle follows the picture. SetArea then lays out the dab grid that
// Place draws positions from. For each dab, Clip cuts it to the area, Plan picks mask and colour
// from the input, and PaintRows writes the pixels. Throughout, mask byte 0 paints fully and 255
// leaves the output alone.
constexpr int kN = kShapeSide;

int Ellipse(int x, int y, int edge, int aspect)
{
    // An aspect below 100 stretches the vertical distance and so flattens the ellipse: at 50, a
    // point 4 rows from the centre counts as 8.
    const int yy = (y - kN / 2) * 100 / aspect, xx = x - kN / 2;
    const int r = kN * kN / 4 - yy * yy - xx * xx;
    if (r < 0)
        return 255;
    const int c = (kN * edge / 10) * (kN * edge / 10);
    // Soft rim: r falls from 256 at the centre to 0 at the outline, and the mask fades where r is
    // at most c. With edge 2, c is 36, so r = 18 gives 255 - 127 = 128.
    if (edge > 0 && c >= r && c != 0)
        return 255 - r * 255 / c;
    return 0;
}

int Rectangle(int x, int y, int edge, int aspect)
{
    const int f = kN * 11 / 50;
    // At aspect 100 the inset is 7, so columns 7 to 25 are inside; a smaller aspect widens the
    // rectangle, while its height stays fixed by f.
    const int inset = aspect * f / 100;
    const int h = std::min(x - inset, kN - inset - x);
    if (h < 0)
        return 255;
    int l = std::min(y - f, kN - f - y);
    if (l < 0)
        return 255;
    if (edge == 0)
        return 0;
    // The nearer side decides the fade: with edge 2, c is 6, so a pixel 3 from the border gets 128
    // and one 6 or more away gets 0.
    l = std::min(l, h);
    const int c = kN * edge / 10;
    return c >= l && c != 0 ? 255 - l * 255 / c : 0;
}

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

}  // namespace

void GenerateShape(int type, int edge, int aspect, uint8_t* shape)
{
    // Ellipse divides by the aspect, so it must not be zero.
    if (aspect <= 0)
        aspect = 1;
    // The cross is an ellipse joined with its transpose; the minimum makes a pixel paint when
    // either one paints.
    for (int y = 0; y < kN; ++y)
        for (int x = 0; x < kN; ++x) {
            int v;
            if (type == kBrushCross)
                v = std::min(Ellipse(x, y, edge, aspect), Ellipse(y, x, edge, aspect));
            else if (type == kBrushRectangle)
                v = Rectangle(x, y, edge, aspect);
            else
                v = Ellipse(x, y, edge, aspect);
            shape[y * kN + x] = uint8_t(v);
        }
}

bool ShapeFromDib(const uint8_t* dib, size_t size, uint8_t* shape)
{
    if (!dib || size < 40)
        return false;
    const uint32_t header = U32(dib);
    const int32_t width = int32_t(U32(dib + 4)), height = int32_t(U32(dib + 8));
    const int bits = dib[14] | dib[15] << 8;
    const uint32_t used = U32(dib + 32);
    if (header < 40 || header > size || width != kN || (height != kN && height != -kN) || bits != 8)
        return false;
    // A colour count of zero stands for the full palette of 256 entries in an 8-bit bitmap.
    const size_t colours = used ? used : 256;
    if (colours > 256)
        return false;
    const size_t offset = header + colours * 4;
    // The first test keeps the unsigned subtraction from wrapping. A 40-byte header with a full
    // palette puts the pixels at 1064, so at least 2088 bytes are needed.
    if (offset > size || size - offset < size_t(kShapeBytes))
        return false;
    // Palette entries are skipped, not looked up: the index itself serves as the brightness. Rows
    // of 32 bytes need no padding, so the pixels form one run.
    for (int i = 0; i < kShapeBytes; ++i)
        shape[i] = uint8_t(255 - dib[offset + size_t(i)]);
    return true;
}

void ScaleMask(const uint8_t* m, int size, int degrees, uint8_t* mask)
{
    const double a = degrees * 0.01745327777777778;
    // Sine and cosine are held in 64ths, so X and Y below are shape coordinates times 64, with
    // 1024 as the centre (16, 16).
    const int c = int(std::cos(a) * 64), s = int(std::sin(a) * 64);
    for (int i = 0; i < size; ++i) {
        const int sy = i * 32 / size - 16;
        for (int j = 0; j < size; ++j) {
            const int sx = j * 32 / size - 16;
            // Each mask pixel is mapped back into the shape, which leaves no holes when enlarging.
            // At 0 degrees and size 32, column 8 has sx = -8 and X = 1536, so it reads shape
            // column 24: the columns run mirrored.
            const int X = 1024 + sy * s - sx * c, Y = 1024 + sx * s + sy * c;
            uint8_t v = 255;
            if (X >= 0 && Y >= 0 && (X >> 6) <= 31 && (Y >> 6) <= 31) {
                const int col = X >> 6, row = Y >> 6;
                // The fractions are in 16ths: X = 1000 gives column 15 and fx = 250 - 240 = 10.
                // The four weights add up to 256, hence the shift by 8.
                const int fx = (X >> 2) - 16 * col, fy = (Y >> 2) - 16 * row;
                const int col1 = std::min(col + 1, 31), row1 = std::min(row + 1, 31);
                v = uint8_t(((16 - fx) * ((16 - fy) * m[row * kN + col] + fy * m[row1 * kN + col]) +
                             fx * ((16 - fy) * m[row * kN + col1] + fy * m[row1 * kN + col1])) >>
                            8);
            }
            mask[i * size + j] = v;
        }
    }
}

int GradientIndex(const pixel::ImageView& in, int planes, int x, int y, int w, int h)
{
    long long gx = 0, gy = 0;
    const int p = planes;
    // Starts at 1, as do the columns, because each pixel is compared with the one above and the
    // one to its left. An area one pixel wide or high thus has no gradient.
    for (int r = 1; r < h; ++r) {
        const uint8_t* cur = in.TopRow(y + r) + ptrdiff_t(x) * p;
        const uint8_t* prev = in.TopRow(y + r - 1) + ptrdiff_t(x) * p;
        for (int c = 1; c < w; ++c)
            for (int k = 0; k < p; ++k) {
                const int here = cur[c * p + k];
                gy += cur[(c - 1) * p + k] - here;
                gx += prev[c * p + k] - here;
            }
    }
    if (gx == 0 && gy == 0)
        return 15;
    const double pi = 3.14159265358979323846;
    const double t = std::atan2(double(gy), double(gx));
    // A half turn is spread over the indices, and negative angles are folded back onto it, so
    // opposite gradients get neighbouring masks: a quarter turn gives 14, its negative 16.
    if (t >= 0)
        return std::min(29, int(t * 29 / pi));
    return std::min(29, std::max(0, 30 - int(-t * 29 / pi)));
}

void OilReliefRow(uint8_t* row, int width, int planes)
{
    // The last three pixels have no partner and stay unchanged, and a row of three or fewer is
    // left alone. Working from the left, the partner read is still the original value: 100 beside
    // 120 becomes 80.
    const int n = (width - 3) * planes;
    for (int i = 0; i < n; ++i)
        row[i] = Clamp255(2 * row[i] - row[i + 3 * planes]);
}

Brush::Brush(int size, int aspect, int edge, int angle, int type, bool autoAngle)
    : size_(std::min(std::max(size, 1), kMaxBrush)), aspect_(aspect), edge_(edge), angle_(angle), type_(type), auto_(autoAngle)
{
}

bool Brush::Prepare(const uint8_t* shape, int planes)
{
    const int count = auto_ ? kAutoAngles : 1;
    planes_ = std::max(planes, 1);
    const size_t side = size_t(size_);
    std::vector<uint8_t> mask(side * side);
    try {
        masks_.assign(size_t(count) * side * side * size_t(planes_), 255);
        spans_.assign(size_t(count) * side * 2, 0);
        pattern_.assign(side * size_t(planes_), 0);
    } catch (const std::bad_alloc&) {
        masks_.clear();
        spans_.clear();
        return false;
    }
    for (int i = 0; i < count; ++i) {
        // Automatic masks are 6 degrees apart, in the order of the indices GradientIndex returns.
        ScaleMask(shape, size_, auto_ ? i * 6 : angle_, mask.data());
        uint8_t* to = masks_.data() + size_t(i) * side * side * size_t(planes_);
        for (size_t b = 0; b < side * side; ++b)
            for (int k = 0; k < planes_; ++k)
                *to++ = mask[b];
        for (int r = 0; r < size_; ++r) {
            const uint8_t* m = mask.data() + size_t(r) * side;
            int first = 0, end = size_;
            // A row of 255, 255, 0, 40, 255 gives the span 2 to 4. A row that paints nothing ends
            // with first equal to end, and PaintRows skips it.
            while (first < end && m[first] == 255)
                ++first;
            while (end > first && m[end - 1] == 255)
                --end;
            const size_t at = (size_t(i) * side + size_t(r)) * 2;
            spans_[at] = int16_t(first);
            spans_[at + 1] = int16_t(end);
        }
    }
    return true;
}

void Brush::SetArea(const Area& area)
{
    area_ = area;
    // Cells are half a brush wide: a 100 by 60 area with brush size 20 gives 6 rows and 10
    // columns.
    const int step = size_ / 2;
    rows_ = step > 0 ? area.height() / step : 0;
    cols_ = step > 0 ? area.width() / step : 0;
}

// SetArea must have given at least one row and one column, since both are used as divisors. The
// order of the draws, row before column, fixes which dabs a given random sequence produces.
void Brush::Place(Rnd& rnd, int* x, int* y) const
{
    const int h = area_.height(), w = area_.width();
    const int cy = rnd.Next() % rows_;
    // The offset spans a whole brush size and the size is then taken off, so dabs can overhang the
    // top and left edges. With height 60, 6 rows and size 20, cell 2 and offset 5 give 20 + 5 - 20
    // = 5, while cell 0 and offset 0 give -20, a dab wholly outside that Clip rejects.
    const int dy = rnd.Next() % size_;
    *y = cy * h / rows_ + dy + area_.top - size_;
    const int cx = rnd.Next() % cols_;
    const int dx = rnd.Next() % size_;
    *x = cx * w / cols_ + dx + area_.left - size_;
}

bool Brush::Clip(int x, int y, Area* clip) const
{
    clip->left = std::max(x, area_.left);
    clip->top = std::max(y, area_.top);
    clip->right = std::min(x + size_, area_.right);
    clip->bottom = std::min(y + size_, area_.bottom);
    return clip->left < clip->right && clip->top < clip->bottom;
}

DabPlan Brush::Plan(const Canvas& c, int x, int y, const Area& clip, bool preview) const
{
    DabPlan d;
    d.x = x;
    d.y = y;
    const int s = size_;
    // The gradient is read in canvas coordinates, so the origin is taken off. Without automatic
    // angle, mask 0 is the only one built.
    d.mask = uint8_t(auto_ ? GradientIndex(c.in, c.planes, clip.left - c.ox, clip.top - c.oy, clip.width(),
                                           clip.height())
                           : 0);
    int cx, cy;
    if (preview) {
        cx = std::min(std::max(x + s / 2, area_.left), area_.right - 1);
        cy = std::min(std::max(y + s / 2, area_.top), area_.bottom - 1);
        d.paint = Area{std::max(x, area_.left), std::max(y, area_.top), std::min(x + s, area_.right - 1),
                       std::min(y + s, area_.bottom - 1)};
    } else {
        // Here the centre is counted from the clipped corner, in the preview from the dab's own.
        // For size 20 at x = -12 and an area starting at 0, the clip is 8 wide and gives column 7,
        // where the preview gives column 0.
        cx = clip.left + std::max(0, std::min(clip.width() - 1, s / 2));
        cy = clip.top + std::max(0, std::min(clip.height() - 1, s / 2));
        d.paint = Area{clip.left, clip.top, clip.right - 1, clip.bottom - 1};
    }
    memcpy(d.colour, c.In(cx, cy), size_t(std::min(c.planes, 4)));
    return d;
}

void Brush::PaintRows(const Canvas& c, const DabPlan& d, int top, int bottom) const
{
    const int p = planes_;
    const int s = size_;
    const uint8_t* mask = masks_.data() + size_t(d.mask) * size_t(s) * size_t(s) * size_t(p);
    const int16_t* spans = spans_.data() + size_t(d.mask) * size_t(s) * 2;
    // Bounds become rows and columns within the dab, limited by its paint area and by the caller's
    // rows, so a dab can be painted in several horizontal bands.
    const int i0 = std::max(0, std::max(d.paint.top, top) - d.y), i1 = std::min(s, std::min(d.paint.bottom, bottom) - d.y);
    const int j0 = std::max(0, d.paint.left - d.x), j1 = std::min(s, d.paint.right - d.x);
    if (i0 >= i1 || j0 >= j1)
        return;
    // The colour repeated across a row, so that a row is one run of bytes:
    // out = (colour (255 - m) + out m) / 255.
    uint16_t* colour = pattern_.data();
    // pattern_ is rewritten by every call, so one Brush can paint only one dab at a time. The
    // index k & 3 stays within the four stored colour bytes.
    for (int j = 0; j < s; ++j)
        for (int k = 0; k < p; ++k)
            colour[j * p + k] = d.colour[k & 3];
    for (int i = i0; i < i1; ++i) {
        const int from = std::max<int>(j0, spans[i * 2]), to = std::min<int>(j1, spans[i * 2 + 1]);
        if (from >= to)
            continue;
        const uint8_t* m = mask + (size_t(i) * size_t(s) + size_t(from)) * size_t(p);
        uint8_t* out = c.Out(d.x + from, d.y + i);
        const int n = (to - from) * p;
        for (int b = 0; b < n; ++b) {
            const uint16_t keep = m[b];
            // The two weights sum to 255, so the total is at most 65025 and fits 16 bits. Colour
            // 200 over 100 with mask 51 gives (40800 + 5100) / 255 = 180.
            out[b] = uint8_t(uint16_t(colour[b] * uint16_t(255 - keep) + out[b] * keep) / 255u);
        }
    }
}

}  // namespace zenbor
