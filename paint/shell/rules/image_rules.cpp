// Value rules, Resize and Image Info arithmetic, and the Buttonize bevels.
#include "image_rules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every sample written by the bevels and BrightnessValue passes through here, so a sum outside a
// byte saturates instead of wrapping: 250 + 15 gives 255, not 9.
inline int Clamp255(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Bytes of the samples of a row (three per truecolor pixel).
inline size_t SampleBytes(const pixel::ImageView& view)
{
    return pixel::UnpackedBytes(view.kind, view.width);
}

}  // namespace

// ---- value rules -------------------------------------------------------------------------

int BrightnessValue(int v, int step) { return Clamp255(v + 15 * step); }

void BrightnessTable(int step, uint8_t table[256])
{
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(BrightnessValue(i, step));
}

void ContrastTable(int step, uint8_t table[256])
{
    // The sign of c sets the curve's shape: with +1 the slope at mid-grey is 1.625, with -1 it is
    // 0.375. As x stays within -0.5..0.5, neither x + c nor c - x can reach 0 for a step of +1 or
    // -1.
    const double c = 0.8 * step;
    for (int i = 0; i < 256; ++i) {
        // No i gives exactly 0 here, because 127 and 128 fall on either side of the middle; each
        // half then uses its own branch of the curve.
        const double x = i / 255.0 - 0.5;
        const double e = x > 0 ? (255 * x * (2 * c + 1) / (x + c)) / 2 + 127 : (255 * x * (2 * c + 1) / (c - x)) / 2 + 127;
        // The ends show the rounding: for a step of +1 or -1, i = 0 gives e = -0.5, which becomes
        // 0, and i = 255 gives 254.5, which is cut to 254.
        table[i] = uint8_t(e < 0 ? 0 : e > 255 ? 255 : int(e));
    }
}

void ComplementTable(uint8_t table[256])
{
    for (int i = 0; i < 256; ++i)
        table[i] = uint8_t(255 - i);
}

void ApplyValueTable(const pixel::ImageView& view, const uint8_t table[256])
{
    // The bytes of a paletted image are indexes and not intensities, so a value table cannot be
    // run over them; ApplyValueTableToColours does the same work on a list of colours.
    if (view.empty() || (view.kind != pixel::kGrey && view.kind != pixel::kTrue))
        return;
    const size_t n = SampleBytes(view);
    for (int y = 0; y < view.height; ++y) {
        uint8_t* p = view.Row(y);
        for (size_t i = 0; i < n; ++i)
            p[i] = table[p[i]];
    }
}

void ApplyValueTableToColours(pixel::Rgb* colours, int count, const uint8_t table[256])
{
    for (int i = 0; i < count; ++i) {
        colours[i].r = table[colours[i].r];
        colours[i].g = table[colours[i].g];
        colours[i].b = table[colours[i].b];
    }
}

void FlipBits(const pixel::ImageView& view)
{
    if (view.empty() || view.kind != pixel::kBW)
        return;
    const int whole = view.width / 8, rest = view.width % 8;
    // The mask has its `rest` highest bits set, because the first pixel of a byte is its top bit.
    // For a width of 13, whole is 1, rest is 5 and tail is 0xF8, so the three unused low bits
    // survive.
    const uint8_t tail = uint8_t(0xFF00u >> rest);
    for (int y = 0; y < view.height; ++y) {
        uint8_t* p = view.Row(y);
        for (int i = 0; i < whole; ++i)
            p[i] = uint8_t(~p[i]);
        // With a width divisible by 8 there is no partial byte, and p[whole] would already lie
        // behind the row's pixels.
        if (rest)
            p[whole] ^= tail;
    }
}

// ---- Resize and Image Info ----------------------------------------------------------------

int AspectValue(int typed, int numerator, int denominator)
{
    if (denominator == 0)
        return typed;
    // The product is formed in 64 bits, since a side of 99999 times a numerator of 65535 does not
    // fit in an int. The quotient is cut toward 0: 301 x 1 / 2 gives 150.
    return int((long long)typed * numerator / denominator);
}

int ClampImageSide(int value) { return std::min(std::max(value, 1), 99999); }

int ClampResolution(int value) { return std::min(std::max(value, 1), 65535); }

// For an image 100 rows high, a rectangle 20 high at y = 10 from the bottom has its upper edge at
// row 70 from the top.
int UpperLeftFromTop(int imageHeight, int rectY, int rectHeight) { return imageHeight - rectHeight - rectY; }

// ---- Buttonize ------------------------------------------------------------------------------

void ButtonizeLight(int angle, bool pressed, int* lightX, int* lightY)
{
    // Half a turn negates both light components, which swaps the light and dark sides of the bevel
    // and makes the button look pushed in.
    const int a = pressed ? (angle + 180) % 360 : angle;
    // The angle is mirrored and turned into radians. An angle of 45 gives 315 degrees, so lightX
    // is -2896 and lightY is 2896.
    const double t = (360 - a) * 0.017453292519444445;
    *lightX = int(std::cos(t) * -4096);
    *lightY = int(std::sin(t) * -4096);
}

namespace {

// The sides of the rectangle's border and the mitres between them.
enum Side { kFirstRows, kLastCols, kLastRows, kFirstCols, kSides };
enum Mitre { kFirstRowsFirstCols, kFirstRowsLastCols, kLastRowsLastCols, kLastRowsFirstCols, kMitres };

// Each normal points from its edge into the rectangle, in the order of Side; BevelChange brightens
// a side whose normal points the same way as the light vector.
const int kSideNormal[kSides][2] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
const int kMitreNormal[kMitres][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};

int LightLength(const ButtonizeValues& v)
{
    // The squares are formed as doubles to stay clear of int overflow. The default light of 2364,
    // 2364 has the length 3343; a zero vector gives 0, which the callers test before they divide.
    return int(std::sqrt(double(v.lightX) * v.lightX + double(v.lightY) * v.lightY));
}

// The change of a border pixel at distance d from the outer edge with the normal (nx, ny)
// given as signs.
int BevelChange(const ButtonizeValues& v, int L, int k, int sx, int sy, int d, bool mitre)
{
    int nx, ny;
    if (v.type == 1) {
        // The soft border's normal shrinks with the distance from the edge. For a size of 30 it is
        // 8192 at d = 0, 4096 at d = 15 and 273 at d = 29, so the effect fades out toward the
        // inside.
        const int c = ((v.size - d) * 8192) / v.size;
        nx = sx * c;
        ny = sy * c;
    } else if (mitre) {
        // 2896 is 4096 divided by the square root of 2, which gives the diagonal normal the same
        // length as the straight ones.
        nx = sx * 2896;
        ny = sy * 2896;
    } else {
        nx = sx * 4096;
        ny = sy * 4096;
    }
    // This is the projection of the normal onto the light direction. With the default values the
    // flat first rows get 2364 x 4096 / 3343 = 2896, which the next step with k = 64 turns into
    // +45; the last rows get -45.
    int change = L ? (v.lightX * nx + v.lightY * ny) / L : 0;
    change = (change * k) / 4096;
    if (change < 0) {
        // Darkening is weakened on the mitres, and again for the soft type. With the default
        // values the darkest flat mitre goes from -63 to -31, while a bright one keeps its +63.
        if (mitre)
            change /= 2;
        if (v.type == 1)
            change /= 2;
    }
    return change;
}

// Applies `change` to the pixel at column x of a row.
inline void ChangePixel(uint8_t* row, int x, bool truecolor, int change, const ButtonizeValues& v,
                        pixel::Rgb paint, int paintIndex)
{
    // Truecolor samples are stored blue, green, red. With colourBorder the old pixel is not read
    // at all, so bevelling the same band twice gives the same result, whereas otherwise the
    // changes add up.
    if (truecolor) {
        uint8_t* p = row + 3 * x;
        if (v.colourBorder) {
            p[0] = uint8_t(Clamp255(paint.b + change));
            p[1] = uint8_t(Clamp255(paint.g + change));
            p[2] = uint8_t(Clamp255(paint.r + change));
        } else {
            p[0] = uint8_t(Clamp255(p[0] + change));
            p[1] = uint8_t(Clamp255(p[1] + change));
            p[2] = uint8_t(Clamp255(p[2] + change));
        }
    } else {
        row[x] = uint8_t(Clamp255((v.colourBorder ? paintIndex : row[x]) + change));
    }
}

}  // namespace

void BevelRectangle(const pixel::ImageView& view, int left, int top, int right, int bottom,
                    const ButtonizeValues& values, pixel::Rgb paint, int paintIndex)
{
    if (view.empty() || (view.kind != pixel::kGrey && view.kind != pixel::kTrue) || values.size <= 0)
        return;
    // Clipping comes before any distance is measured, so the bevel runs along the edges of the
    // visible part and not along those of the rectangle passed in.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, view.width);
    bottom = std::min(bottom, view.height);
    if (left >= right || top >= bottom)
        return;
    const int size = values.size;
    const int L = LightLength(values);
    // Contrast 0..100 becomes 0..128, and BevelChange divides by 4096; at full contrast a flat
    // side facing the light directly therefore changes by about 128.
    const int k = (values.contrast * 128) / 100;
    // The change depends only on the side (or mitre) and the distance: one table each.
    std::vector<int> side(size_t(kSides) * size), mitre(size_t(kMitres) * size);
    for (int s = 0; s < kSides; ++s)
        for (int d = 0; d < size; ++d)
            side[size_t(s) * size + d] = BevelChange(values, L, k, kSideNormal[s][0], kSideNormal[s][1], d, false);
    for (int m = 0; m < kMitres; ++m)
        for (int d = 0; d < size; ++d)
            mitre[size_t(m) * size + d] = BevelChange(values, L, k, kMitreNormal[m][0], kMitreNormal[m][1], d, true);
    const bool truecolor = view.kind == pixel::kTrue;

    for (int y = top; y < bottom; ++y) {
        uint8_t* row = view.Row(y);
        int rowDistance = -1;
        bool firstRows = false;
        // In a rectangle lower than two borders the first rows take precedence: with 40 rows and a
        // size of 30, rows 0 to 29 count from the first edge and rows 30 to 39 have the distances
        // 9 down to 0.
        if (y - top < size) {
            rowDistance = y - top;
            firstRows = true;
        } else if (bottom - y - 1 < size) {
            rowDistance = bottom - y - 1;
        }
        if (rowDistance < 0) {
            // Only the two column bands.
            const int bandEnd = std::min(left + size, right);
            for (int x = left; x < bandEnd; ++x)
                ChangePixel(row, x, truecolor, side[size_t(kFirstCols) * size + (x - left)], values, paint, paintIndex);
            // Starting no earlier than bandEnd keeps a narrow rectangle from having the same pixel
            // changed by both bands.
            for (int x = std::max(right - size, bandEnd); x < right; ++x)
                ChangePixel(row, x, truecolor, side[size_t(kLastCols) * size + (right - x - 1)], values, paint,
                            paintIndex);
            continue;
        }
        const Side own = firstRows ? kFirstRows : kLastRows;
        const Mitre firstMitre = firstRows ? kFirstRowsFirstCols : kLastRowsFirstCols;
        const Mitre lastMitre = firstRows ? kFirstRowsLastCols : kLastRowsLastCols;
        for (int x = left; x < right; ++x) {
            const int fromFirst = x - left, fromLast = right - x - 1;
            int change;
            // The nearest edge decides. In a row at distance 5 the columns 0 to 4 belong to the
            // first column side, column 5 is the mitre, and the columns after it belong to the
            // row's own side until the same happens in reverse at the far end. The order of these
            // tests matters in narrow rectangles, where the first columns win.
            if (fromFirst < rowDistance)
                change = side[size_t(kFirstCols) * size + fromFirst];
            else if (fromLast < rowDistance)
                change = side[size_t(kLastCols) * size + fromLast];
            else if (fromFirst == rowDistance)
                change = mitre[size_t(firstMitre) * size + rowDistance];
            else if (fromLast == rowDistance)
                change = mitre[size_t(lastMitre) * size + rowDistance];
            else
                change = side[size_t(own) * size + rowDistance];
            ChangePixel(row, x, truecolor, change, values, paint, paintIndex);
        }
    }
}

void BevelShape(const pixel::ImageView& view, int left, int top, int width, int height, const uint8_t* mask,
                ptrdiff_t maskStride, uint8_t* work, ptrdiff_t workStride, const ButtonizeValues& values)
{
    // A rectangle that sticks out of the view is refused and not clipped, because the rows of mask
    // and work are matched to it one to one.
    if (view.empty() || (view.kind != pixel::kGrey && view.kind != pixel::kTrue) || width <= 0 || height <= 0 ||
        left < 0 || top < 0 || left + width > view.width || top + height > view.height || !mask || !work)
        return;
    const int W = width, H = height;
    // The radius is half the border width but at least 1, since the blur divides by 4 r^2.
    const int r = std::max(1, values.size / 2);
    auto m = [&](int y) { return mask + ptrdiff_t(y) * maskStride; };
    auto b = [&](int y) { return work + ptrdiff_t(y) * workStride; };

    // 1. Erosion: 255 where the whole 2r x 2r window of the mask is 255.
    std::vector<uint8_t> eroded(size_t(W) * H, 0);
    // One running sum per column, plus a sum moved along the row, makes the cost per pixel
    // independent of r. Both the erosion and the blur use it.
    std::vector<long> column(size_t(W), 0);
    // In a rectangle too small for the window, eroded stays all 0. The blur is then 0 too, the
    // relief is 128 everywhere and no pixel changes.
    if (H >= 2 * r + 1 && W >= 2 * r + 1) {
        // The window has 4 r^2 cells of at most 255, so only a completely covered window reaches
        // this sum; for r = 15 it is 229500.
        const long full = 1020L * r * r;
        for (int yy = 0; yy < 2 * r - 1; ++yy)
            for (int x = 0; x < W; ++x)
                column[size_t(x)] += m(yy)[x];
        for (int y = r; y <= H - r - 1; ++y) {
            // column[x] holds rows y - r .. y + r - 1.
            const uint8_t* add = m(y + r - 1);
            for (int x = 0; x < W; ++x)
                column[size_t(x)] += add[x];
            long sum = 0;
            for (int x = 0; x < 2 * r - 1; ++x)
                sum += column[size_t(x)];
            uint8_t* out = &eroded[size_t(y) * W];
            for (int x = r; x <= W - r - 1; ++x) {
                sum += column[size_t(x + r - 1)];
                out[x] = sum >= full ? 255 : 0;
                sum -= column[size_t(x - r)];
            }
            const uint8_t* drop = m(y - r);
            for (int x = 0; x < W; ++x)
                column[size_t(x)] -= drop[x];
        }
    }

    // 2. Blur: the mean over rows y - r + 1 .. y + r - 1 and columns x - r .. x + r of the
    // eroded values (outside the rectangle 0), divided by 4 r^2.
    const long divisor = 4L * r * r;
    // The erosion leaves its last rows in the sums, so they must be cleared before the blur primes
    // them with rows 0 to r - 2.
    std::fill(column.begin(), column.end(), 0);
    for (int yy = 0; yy < std::min(r - 1, H); ++yy)
        for (int x = 0; x < W; ++x)
            column[size_t(x)] += eroded[size_t(yy) * W + x];
    for (int y = 0; y < H; ++y) {
        if (y + r - 1 < H)
            for (int x = 0; x < W; ++x)
                column[size_t(x)] += eroded[size_t(y + r - 1) * W + x];
        long sum = 0;
        for (int x = 0; x < std::min(r, W); ++x)
            sum += column[size_t(x)];
        uint8_t* out = b(y);
        for (int x = 0; x < W; ++x) {
            if (x + r < W)
                sum += column[size_t(x + r)];
            out[x] = uint8_t(std::min<long>(255, sum / divisor));
            if (x - r >= 0)
                sum -= column[size_t(x - r)];
        }
        if (y - r + 1 >= 0)
            for (int x = 0; x < W; ++x)
                column[size_t(x)] -= eroded[size_t(y - r + 1) * W + x];
    }

    // 3. Relief, in place: the right and lower neighbours are read before they are written.
    const int L = LightLength(values);
    // A contrast of 50 gives 128, which the later division by 128 cancels; 100 doubles the relief.
    const int kc = (values.contrast * 128) / 50;
    for (int y = 0; y < H; ++y) {
        uint8_t* row = b(y);
        // The last row serves as its own lower neighbour, and the last column likewise, so the
        // slope there is 0 in that direction.
        const uint8_t* below = y + 1 < H ? b(y + 1) : row;
        for (int x = 0; x < W; ++x) {
            const int c = row[x];
            const int down = below[x];
            const int right = x + 1 < W ? row[x + 1] : c;
            // A slope of the blurred mask along the light raises the value. With r = 15, a step of
            // 2 to the right, none downward and the default light and contrast, v is 30 x 2364 /
            // 3343 = 21, stored as 149 for the flat type.
            int v = L ? ((r * (right - c) * values.lightX) / L + (r * (down - c) * values.lightY) / L) * kc : 0;
            v /= 128;
            if (values.type == 1)
                v = down == 255 ? 0 : (v * 2 * (255 - down)) / 255;
            // 128 stands for no change, so that darkening fits into an unsigned byte; the last
            // step subtracts it again.
            row[x] = uint8_t(Clamp255(v + 128));
        }
    }

    // 4. The relief onto the pixels.
    const int samples = view.kind == pixel::kTrue ? 3 : 1;
    for (int y = 0; y < H; ++y) {
        uint8_t* p = view.Row(top + y) + size_t(left) * samples;
        const uint8_t* rel = b(y);
        for (int x = 0; x < W; ++x) {
            const int d = rel[x] - 128;
            // All samples of a pixel get the same difference, and p runs on through the row
            // without being reset.
            for (int s = 0; s < samples; ++s, ++p)
                *p = uint8_t(Clamp255(*p + d));
        }
    }
}
