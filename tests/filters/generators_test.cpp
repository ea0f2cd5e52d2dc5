// The displacement generators against values worked out here from their formulas, for
// small rows and a fixed generator state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/generators.h"
#include "core/state.h"

namespace {

// The modules' generator, written out again: state * 214013 + 2531011, (state >> 16) & 32767.
struct Lcg {
    // Unsigned, so the multiplication wraps modulo 2^32 without undefined behaviour.
    uint32_t s;
    int Next()
    {
        s = s * 214013u + 2531011u;
        return int((s >> 16) & 32767u);
    }
    // Draws from -a to a, one Next() per call. With seed 7 the first Next() is 4029102 >> 16 = 61,
    // so In(75) gives 61 % 151 - 75 = -14.
    int In(int a) { return Next() % (2 * a + 1) - a; }
};

// The destructor releases the buffers even when a failed ASSERT leaves the test early.
struct State : qdf::RandomGeneratorState {
    State() : qdf::RandomGeneratorState{} {}
    ~State() { qdf::ShutupRandomGenerator(this); }
};

}  // namespace

TEST(Generators, CorrelationCoefficients)
{
    // Coefficients are in 64ths. From length 2 on they fit trunc(64 exp(-1 / (length - 1))):
    // length 3 gives 64 x 0.6065 = 38.8, so 38.
    const struct {
        int length, coef;
    } cases[] = {{0, 0}, {1, 0}, {2, 23}, {3, 38}, {5, 49}, {16, 59}};
    for (const auto& c : cases)
        EXPECT_EQ(qdf::CorrelationCoefficient(c.length), c.coef) << c.length;
}

// X[0] random; X[k] = random + h X[k-1] / 64; then X[k] += v previous X[k] / 64 for k >= 1.
TEST(Generators, RandomShiftsCorrelateAlongAndAcrossRows)
{
    State s;
    ASSERT_EQ(qdf::InitRandomGenerator(&s, 3, 100, 2, 3), 1);
    EXPECT_EQ(s.hCoef, 23);
    EXPECT_EQ(s.vCoef, 38);
    // trunc(100 sqrt((1 - 38^2/4096)(1 - 23^2/4096))) = trunc(75.09)
    EXPECT_EQ(s.amplitude, 75);
    // Seeded after Init, so the expected stream starts at the first Prepare call whatever Init
    // drew.
    qdf::ModuleRng().Seed(7);
    Lcg rng{7};
    std::vector<int> prevX(3, 0), prevY(3, 0);
    for (int row = 0; row < 3; ++row) {
        int16_t *x = nullptr, *y = nullptr;
        qdf::PrepareRandomShifts(&s, &x, &y, 3);
        ASSERT_TRUE(x && y);
        std::vector<int> ex(3), ey(3);
        ex[0] = rng.In(75);
        for (int k = 1; k < 3; ++k)
            ex[k] = rng.In(75) + 23 * ex[k - 1] / 64;
        // A separate pass: the carry along the row must use values that do not yet hold the
        // previous row's share. Division truncates towards zero, unlike the shifts in the erosion
        // test.
        for (int k = 1; k < 3; ++k)
            ex[k] += 38 * prevX[k] / 64;
        // Y draws only after the whole X row, from the same stream; interleaving them would change
        // both.
        ey[0] = rng.In(75);
        for (int k = 1; k < 3; ++k)
            ey[k] = rng.In(75) + 23 * ey[k - 1] / 64;
        for (int k = 1; k < 3; ++k)
            ey[k] += 38 * prevY[k] / 64;
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(x[k], ex[k]) << row << "," << k;
            EXPECT_EQ(y[k], ey[k]) << row << "," << k;
        }
        prevX = ex;
        prevY = ey;
    }
}

TEST(Generators, OneValueRowsAreIndependentDraws)
{
    State s;
    ASSERT_EQ(qdf::InitRandomGenerator(&s, 1, 40, 9, 9), 1);
    // The scaled amplitude, not the 40 passed in, bounds the draws. A null y must consume no
    // draws, or the later rows would differ.
    const int a = s.amplitude;
    qdf::ModuleRng().Seed(3);
    Lcg rng{3};
    for (int row = 0; row < 5; ++row) {
        int16_t* x = nullptr;
        qdf::PrepareRandomShifts(&s, &x, nullptr, 1);
        EXPECT_EQ(x[0], rng.In(a)) << row;
    }
}

// The lattice advances at rows 0, sy, 2 sy; rows between interpolate A and B.
TEST(Generators, SmoothInterpolatesALattice)
{
    State s;
    const int n = 5, a = 50, step = 2;
    // Seeded before Init here, because Init itself draws the first fill and the lattice rows.
    qdf::ModuleRng().Seed(11);
    ASSERT_EQ(qdf::InitSmoothGenerator(&s, n, a, step, step), 1);
    Lcg rng{11};
    for (int k = 0; k < 2 * n; ++k)
        rng.Next();  // the output rows' first fill
    // For n = 5 and step 2 there are 3 nodes. The extra zero slot is read at k = 4, where j + 1 =
    // 3 but its weight e is 0.
    const int count = n / step + 1;
    std::vector<int> A[2], B[2];
    for (int f = 0; f < 2; ++f) {
        A[f].assign(size_t(count + 1), 0);
        B[f].assign(size_t(count + 1), 0);
    }
    for (int k = 0; k < count; ++k)
        A[0][k] = rng.In(a);
    for (int k = 0; k < count; ++k)
        B[0][k] = rng.In(a);
    for (int k = 0; k < count; ++k)
        A[1][k] = rng.In(a);
    for (int k = 0; k < count; ++k)
        B[1][k] = rng.In(a);
    for (int row = 0; row < 5; ++row) {
        const int b = row % step;
        // This also happens at row 0, so the first A is replaced before use; its draws matter only
        // for keeping the stream in step.
        if (b == 0)
            for (int f = 0; f < 2; ++f) {
                A[f] = B[f];
                for (int k = 0; k < count; ++k)
                    B[f][k] = rng.In(a);
            }
        int16_t *x = nullptr, *y = nullptr;
        qdf::PrepareSmooth(&s, &x, &y, n, row);
        for (int k = 0; k < n; ++k) {
            const int e = k % step, j = k / step;
            for (int f = 0; f < 2; ++f) {
                // The weights sum to step x step. At b = 0 and e = 0 the result is A[f][j] itself;
                // at b = 1 and e = 1 it is the mean of the four surrounding nodes.
                const int expect = (b * ((step - e) * B[f][j] + e * B[f][j + 1]) +
                                    (step - b) * ((step - e) * A[f][j] + e * A[f][j + 1])) /
                                   step / step;
                EXPECT_EQ((f ? y : x)[k], expect) << row << "," << k << "," << f;
            }
        }
    }
}

// Erosion accumulates: each value adds a random step and passes (h f) >> 6 to the right and
// (v f) >> 6 to the next row, in 16-bit arithmetic; the phase flips every row.
TEST(Generators, ErosionAccumulatesInSixteenBits)
{
    State s;
    const int n = 2;
    ASSERT_EQ(qdf::InitErosion(&s, n, 400, 2), 1);  // lengths 16, 16
    EXPECT_EQ(s.hCoef, 59);
    EXPECT_EQ(s.vCoef, 59);
    // trunc(400 (1 - 59^2/4096)^2) = trunc(400 x 0.15013^2)
    EXPECT_EQ(s.amplitude, int(400 * (1 - 59.0 * 59 / 4096) * (1 - 59.0 * 59 / 4096)));
    EXPECT_EQ(qdf::GetMaxErosionDegree(), 14);
    // Starting at 1 makes the first call flip to -1, hence -1 on even rows.
    s.phase = 1;
    qdf::ModuleRng().Seed(5);
    Lcg rng{5};
    const int A = s.amplitude;
    std::vector<int16_t> cur(n + 32, 0), next(n + 32, 0);
    for (int row = 0; row < 4; ++row) {
        std::fill(next.begin(), next.end(), int16_t(0));
        // Runs 31 cells past the n outputs. Each one takes a draw, so stopping at n would put the
        // next row out of step; the last write, to k + 1 = n + 31, just fits the vectors.
        for (int k = 0; k <= n + 30; ++k) {
            const int16_t f = int16_t(cur[size_t(k)] + rng.In(A));
            cur[size_t(k)] = f;
            // The product is cut to 16 bits before the shift: f = 556 gives 32804, which wraps to
            // -32732 and carries -512. The shift rounds down for negative values.
            cur[size_t(k) + 1] = int16_t(cur[size_t(k) + 1] + (int16_t(59 * f) >> 6));
            next[size_t(k)] = int16_t(next[size_t(k)] + (int16_t(59 * f) >> 6));
        }
        int16_t* x = nullptr;
        EXPECT_EQ(qdf::PrepareErosion(&s, &x, nullptr, n), row % 2 == 0 ? -1 : 1);
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(x[k], cur[size_t(k)]) << row << "," << k;
        // The carried values become the next row's start; the old row is cleared at the top of the
        // loop.
        cur.swap(next);
    }
}

TEST(Generators, ShutupFreesEverything)
{
    State s;
    ASSERT_EQ(qdf::InitFluc(&s, 10, 20, 3, 3), 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(s.buffers[i], nullptr);
    int16_t *a = nullptr, *b = nullptr, *c = nullptr;
    qdf::PrepareFluc(&s, &a, &b, &c, 10);
    EXPECT_TRUE(a && b && c && a != b && b != c);
    // The destructor calls this again at scope end, so a second call on cleared pointers has to
    // work.
    EXPECT_EQ(qdf::ShutupRandomGenerator(&s), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.buffers[i], nullptr);
}
