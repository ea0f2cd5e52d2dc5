// Threshold tiles of the two-colour screens. Each screen is given by a key per tile cell:
// cells light up in order of their key as the grey level rises, so a flat grey g lights
// about g / 255 of the tile and the screen keeps the mean level.
#include "patterns.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qddth {
namespace {

const double kPi = 3.14159265358979323846;

const uint8_t kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},  {48, 16, 56, 24, 50, 18, 58, 26},
    {12, 44, 4, 36, 14, 46, 6, 38}, {60, 28, 52, 20, 62, 30, 54, 22},
    {3, 35, 11, 43, 1, 33, 9, 41},  {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37}, {63, 31, 55, 23, 61, 29, 53, 21},
};

struct Screen {
    int width, height;
    double (*key)(int x, int y, int w, int h);
};

double Centre(int n) { return (n - 1) / 2.0; }
double Mod(double a, double m) { return a - m * std::floor(a / m); }

double KeyBayer(int x, int y, int, int) { return kBayer8[y][x]; }
double KeyFatting(int x, int y, int w, int h)
{
    double dx = x - Centre(w), dy = y - Centre(h);
    return dx * dx + dy * dy;
}
double KeyVertical(int x, int, int w, int) { return std::fabs(x - Centre(w)); }
double KeyHorizontal(int, int y, int, int h) { return std::fabs(y - Centre(h)); }
double KeyAngle(int x, int y, int w, int h)
{
    int fold = y < h / 2 ? y : h - 1 - y;
    return std::fabs(Mod(x + fold, w) - Centre(w));
}
double KeyBasket(int x, int y, int, int)
{
    bool verticalQuadrant = ((x / 4) ^ (y / 4)) & 1;
    return verticalQuadrant ? std::fabs(x % 4 - 1.5) : std::fabs(y % 4 - 1.5);
}
double KeyCrosses(int x, int y, int w, int h)
{
    double dx = std::fabs(x - Centre(w)), dy = std::fabs(y - Centre(h));
    return std::min(dx, dy) + 0.01 * std::max(dx, dy);
}
double KeyDiagonalUp(int x, int y, int w, int) { return std::fabs(Mod(x + y, w) - Centre(w)); }
double KeyDiagonalDown(int x, int y, int w, int) { return std::fabs(Mod(x - y, w) - Centre(w)); }
double KeyFlowers(int x, int y, int w, int h)
{
    double dx = x - Centre(w), dy = y - Centre(h);
    double r = std::sqrt(dx * dx + dy * dy);
    return r * (1.0 + 0.45 * std::cos(4.0 * std::atan2(dy, dx)));
}
double KeyGrater(int x, int y, int, int)
{
    // Staggered oblong holes: centres on a brick grid, stretched sideways.
    static const double centres[][2] = {{1.5, 1.5}, {5.5, 1.5}, {-0.5, 5.5}, {3.5, 5.5}, {7.5, 5.5}, {1.5, 9.5}, {5.5, 9.5}, {1.5, -2.5}, {5.5, -2.5}};
    double best = 1e9;
    for (const auto& c : centres) {
        double dx = x - c[0], dy = y - c[1];
        best = std::min(best, dx * dx * 0.35 + dy * dy * 1.6);
    }
    return best;
}
double KeyHelix(int x, int y, int w, int h)
{
    double dx = x - Centre(w), dy = y - Centre(h);
    double turn = (std::atan2(dy, dx) + kPi) / (2 * kPi);
    return Mod(turn + std::sqrt(dx * dx + dy * dy) / 4.0, 1.0);
}
double KeySquares(int x, int y, int w, int h)
{
    double dx = std::fabs(x - Centre(w)), dy = std::fabs(y - Centre(h));
    return std::max(dx, dy) + 0.01 * std::min(dx, dy);
}

// One row per pattern index from 2 on, in the order of the names the tools show.
const Screen kScreens[kPatternCount - 2] = {
    {8, 8, KeyBayer},      {6, 6, KeyFatting},                                           // Bayer, Fatting
    {4, 8, KeyVertical},   {6, 8, KeyVertical},    {8, 8, KeyVertical},                 // Vertical 1-3
    {8, 4, KeyHorizontal}, {8, 6, KeyHorizontal},  {8, 8, KeyHorizontal},               // Horizontal 1-3
    {8, 8, KeyAngle},      {8, 8, KeyBasket},      {8, 8, KeyCrosses},                  // Angle, Basket, Crosses
    {4, 4, KeyDiagonalUp}, {8, 8, KeyDiagonalUp},  {4, 4, KeyDiagonalDown}, {8, 8, KeyDiagonalDown},  // Diagonal 1-4
    {8, 8, KeyFlowers},    {8, 8, KeyGrater},      {8, 8, KeyHelix},    {8, 8, KeySquares},  // Flowers, Grater, Helix, Squares
};

ThresholdTile MakeTile(const Screen& s)
{
    int n = s.width * s.height;
    std::vector<double> key(n);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            key[y * s.width + x] = s.key(x, y, s.width, s.height);
    // Rank by key; equal keys are spread in the Bayer order so that a line fills evenly.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        double ka = std::round(key[a] * 1e6), kb = std::round(key[b] * 1e6);
        if (ka != kb)
            return ka < kb;
        return kBayer8[(a / s.width) & 7][(a % s.width) & 7] < kBayer8[(b / s.width) & 7][(b % s.width) & 7];
    });
    ThresholdTile t;
    t.width = s.width;
    t.height = s.height;
    t.threshold.resize(n);
    // Rank k lights when 2 g n > 255 (2 k + 1): the middle of its share of the grey range.
    for (int k = 0; k < n; ++k)
        t.threshold[order[k]] = uint8_t(255 * (2 * k + 1) / (2 * n));
    return t;
}

std::vector<ThresholdTile> MakeAll()
{
    std::vector<ThresholdTile> all(kPatternCount);
    all[kPatternNone].threshold = {127};
    all[kPatternDiffusion].threshold = {127};
    for (int i = 2; i < kPatternCount; ++i)
        all[i] = MakeTile(kScreens[i - 2]);
    return all;
}

}  // namespace

const ThresholdTile& PatternTile(int index)
{
    static const std::vector<ThresholdTile> all = MakeAll();
    if (index < 0 || index >= kPatternCount)
        index = kPatternNone;
    return all[index];
}

}  // namespace qddth
