/*
 * Fills rows of random 16-bit offsets by three methods: correlated fields, accumulating erosion
 * and a smooth lattice. An Init call frees what the record's buffers hold, allocates new ones and
 * stores the coefficients, amplitude or steps; the matching Prepare call then makes one row and
 * hands out pointers into those buffers. The buffer pointers must therefore be null or come from
 * an earlier Init before the first Init. Prepare calls need rows in order and an n no larger than
 * at Init, because each row builds on stored state. ShutupRandomGenerator frees the memory, so row
 * pointers handed out earlier must not be used after it.
 */
#include "core/generators.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/state.h"

namespace qdf {

namespace {

// Zero filling matters: the first row of a field reads a previous row that nobody has written yet.
int16_t* NewRow(size_t values)
{
    return static_cast<int16_t*>(std::calloc(values + 1, sizeof(int16_t)));
}

// Clears the pointers as well, so a second call does nothing and the Prepare functions return
// early on a freed record.
void FreeAll(RandomGeneratorState* s)
{
    for (int i = 0; i < 6; ++i) {
        std::free(s->buffers[i]);
        s->buffers[i] = nullptr;
        s->rows[i] = nullptr;
    }
}

// Allocates `count` buffers of n + 32 values as the first buffers; false (all freed)
// when one cannot be had.
bool Allocate(RandomGeneratorState* s, int count, int n)
{
    FreeAll(s);
    // The 32 spare values take the erosion pass, which runs past n and writes up to index n + 31.
    const size_t values = size_t(std::max(n, 0)) + 32;
    for (int i = 0; i < count; ++i) {
        s->buffers[i] = NewRow(values);
        if (!s->buffers[i]) {
            FreeAll(s);
            return false;
        }
        s->rows[i] = s->buffers[i];
    }
    return true;
}

void SetCoefficients(RandomGeneratorState* s, int lengthH, int lengthV)
{
    s->hCoef = CorrelationCoefficient(lengthH);
    s->vCoef = CorrelationCoefficient(lengthV);
}

// Factor that offsets the gain of feeding a value back with coef / 64. Coefficients stay within 0
// to 63, so it is above zero; 38 gives 1 - 1444 / 4096, about 0.65.
double Damping(int32_t coef) { return 1.0 - double(coef) * coef / 4096.0; }

// One correlated field row: current (rows[cur]) from previous (rows[prev]); swaps them.
int16_t* FieldRow(RandomGeneratorState* s, int cur, int prev, int n)
{
    // The row returned ends up in rows[prev]. The next call for this pair only reads it, and the
    // one after that overwrites it.
    Rng& rng = ModuleRng();
    int16_t* row = s->rows[cur];
    const int16_t* before = s->rows[prev];
    const int a = s->amplitude;
    if (n > 0)
        row[0] = int16_t(rng.Symmetric(a));
    for (int k = 1; k < n; ++k)
        row[k] = int16_t(rng.Symmetric(a) + s->hCoef * row[k - 1] / 64);
    // A separate pass, so that the share of the previous row is not carried along the row by the
    // horizontal feedback. Column 0 takes no share from above.
    for (int k = 1; k < n; ++k)
        row[k] = int16_t(row[k] + s->vCoef * before[k] / 64);
    std::swap(s->rows[cur], s->rows[prev]);
    return row;
}

struct ErosionLengths {
    int h, v;
};
// Degrees 1 to 13 pick their own pair of lengths; any other value, 14 included, takes the first
// pair, 3 and 2.
ErosionLengths ErosionDegree(int degree)
{
    static const ErosionLengths table[] = {{3, 2},  {2, 2}, {16, 16}, {9, 9}, {7, 7}, {5, 5}, {4, 4}, {3, 4},
                                           {4, 3},  {7, 2}, {5, 2},   {3, 3}, {4, 2}, {2, 3}};
    return degree >= 1 && degree <= 13 ? table[degree] : table[0];
}

}  // namespace

int32_t CorrelationCoefficient(int length)
{
    // The floor of 0.1 avoids dividing by zero and brings lengths of 1 or less to coefficient 0.
    // Length 3 gives 64 exp(-0.5) = 38.8, cut to 38.
    const double l = std::max(double(length) - 1.0, 0.1);
    return int32_t(64.0 * std::exp(-1.0 / l));
}

namespace {

// Correlated fields with `fields` pairs of rows (current and previous).
int InitFields(RandomGeneratorState* s, int fields, int n, int amplitude, int lengthH, int lengthV)
{
    if (!s)
        return 0;
    SetCoefficients(s, lengthH, lengthV);
    // Lowers the random step so that feedback does not inflate the field: with amplitude 100 and
    // both coefficients 38 the step is 64.
    s->amplitude = int32_t(amplitude * std::sqrt(Damping(s->vCoef) * Damping(s->hCoef)));
    return Allocate(s, 2 * fields, n) ? 1 : 0;
}

}  // namespace

int InitRandomGenerator(RandomGeneratorState* s, int n, int amplitude, int lengthH, int lengthV)
{
    return InitFields(s, 2, n, amplitude, lengthH, lengthV);
}

// Roles: rows[0] current X, rows[1] previous X, rows[2] current Y, rows[3] previous Y.
void PrepareRandomShifts(RandomGeneratorState* s, int16_t** x, int16_t** y, int n)
{
    if (!s || !s->rows[0])
        return;
    int16_t* rx = FieldRow(s, 0, 1, n);
    if (x)
        *x = rx;
    // Without y the second field is not advanced and draws no random numbers, so passing null
    // changes the random sequence that follows.
    if (y) {
        int16_t* ry = FieldRow(s, 2, 3, n);
        *y = ry;
    }
}

int InitErosion(RandomGeneratorState* s, int n, int amplitude, int degree)
{
    if (!s)
        return 0;
    const ErosionLengths len = ErosionDegree(degree);
    SetCoefficients(s, len.h, len.v);
    // Uses the full product of the two factors, not its root as the correlated fields do:
    // amplitude 100 with both coefficients 38 gives 41.
    s->amplitude = int32_t(amplitude * Damping(s->vCoef) * Damping(s->hCoef));
    return Allocate(s, 4, n) ? 1 : 0;
}

// Buffers 0/1 hold X, 2/3 hold Y; by the phase one of each pair is the current row, the
// other the next one, into which the current row propagates.
int PrepareErosion(RandomGeneratorState* s, int16_t** x, int16_t** y, int n)
{
    if (!s || !s->buffers[0])
        return s ? s->phase : 0;
    const size_t values = size_t(std::max(n, 0)) + 32;
    // Phase 1 makes buffers 0 and 2 current, phase -1 buffers 1 and 3. The sign flip at the end
    // swaps them for the next row.
    const int cur = s->phase > 0 ? 0 : 1, next = 1 - cur;
    int16_t* X = s->buffers[cur];
    int16_t* nextX = s->buffers[next];
    int16_t* Y = s->buffers[2 + cur];
    int16_t* nextY = s->buffers[2 + next];
    // The rows current in the previous call are this call's next rows.
    std::memset(nextX, 0, values * sizeof(int16_t));
    // The next rows only collect sums below, so they must start at zero. This also wipes the rows
    // handed out by the previous call, which are valid only until now.
    std::memset(nextY, 0, values * sizeof(int16_t));
    Rng& rng = ModuleRng();
    const int a = s->amplitude;
    const int16_t h = int16_t(s->hCoef), v = int16_t(s->vCoef);
    for (int k = 0; k <= n + 30; ++k) {
        // X[k] already holds the shares from the row above and from the left neighbour; the new
        // random step is added before the sum is passed on to the right and down.
        const int16_t f = int16_t(X[k] + rng.Symmetric(a));
        X[k] = f;
        X[k + 1] = int16_t(X[k + 1] + (int16_t(h * f) >> 6));
        nextX[k] = int16_t(nextX[k] + (int16_t(v * f) >> 6));
        if (y) {
            const int16_t g = Y[k];
            Y[k] = int16_t(g + rng.Symmetric(a));
            Y[k + 1] = int16_t(Y[k + 1] + (int16_t(h * g) >> 6));
            nextY[k] = int16_t(nextY[k] + (int16_t(v * g) >> 6));
        }
    }
    if (x)
        *x = X;
    if (y)
        *y = Y;
    s->rows[0] = X;
    s->rows[2] = Y;
    s->phase = -s->phase;
    return s->phase;
}

int GetMaxErosionDegree()
{
    return 14;
}

int InitFluc(RandomGeneratorState* s, int n, int amplitude, int lengthH, int lengthV)
{
    return InitFields(s, 3, n, amplitude, lengthH, lengthV);
}

void PrepareFluc(RandomGeneratorState* s, int16_t** a, int16_t** b, int16_t** c, int n)
{
    // rows[4] is null after an Init that allocates only two pairs, so such a record is turned away
    // here.
    if (!s || !s->rows[0] || !s->rows[4])
        return;
    // All three fields advance even when the caller passes null for some of them, which keeps the
    // random sequence the same.
    int16_t* ra = FieldRow(s, 0, 1, n);
    int16_t* rb = FieldRow(s, 2, 3, n);
    int16_t* rc = FieldRow(s, 4, 5, n);
    if (a)
        *a = ra;
    if (b)
        *b = rb;
    if (c)
        *c = rc;
}

// Buffers: 0 X out, 1 Y out, 2 X lattice A, 3 X lattice B, 4 Y lattice A, 5 Y lattice B.
int InitSmoothGenerator(RandomGeneratorState* s, int n, int amplitude, int stepX, int stepY)
{
    if (!s)
        return 0;
    FreeAll(s);
    n = std::max(n, 0);
    // The smaller step needs the most lattice points, so it sets the size for both; the floor of 1
    // avoids dividing by zero.
    const int d = std::max(1, std::min(stepX, stepY));
    const size_t out = size_t(n) + 16;
    const size_t lattice = size_t((2 * n + 32) / d + std::max(stepX, stepY) + 16);
    for (int i = 0; i < 6; ++i) {
        s->buffers[i] = NewRow(i < 2 ? out : lattice);
        if (!s->buffers[i]) {
            FreeAll(s);
            return 0;
        }
        s->rows[i] = s->buffers[i];
    }
    Rng& rng = ModuleRng();
    // PrepareSmooth overwrites these output values before handing them out, but drawing them moves
    // the random generator on, so leaving them out would change the lattice.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < n; ++k)
            s->buffers[i][k] = int16_t(rng.Symmetric(amplitude));
    // Both lattice rows of each field are filled, so a run may start on a row that is not a
    // multiple of stepY.
    const int count = n / d + 1;
    for (int i = 2; i < 6; ++i)
        for (int k = 0; k < count; ++k)
            s->buffers[i][k] = int16_t(rng.Symmetric(amplitude));
    s->amplitude = amplitude;
    s->stepX = stepX;
    s->stepY = stepY;
    return 1;
}

void PrepareSmooth(RandomGeneratorState* s, int16_t** x, int16_t** y, int n, int row)
{
    if (!s || !s->buffers[5])
        return;
    const int sx = std::max(1, s->stepX), sy = std::max(1, s->stepY);
    // Position between the two lattice rows, kept at 0 or above for negative rows too: row -3 with
    // step 8 gives 5.
    const int b = ((row % sy) + sy) % sy;
    // The lattice moves down one step only here. Skipping such a row leaves the old lattice in
    // use, and preparing it twice moves it twice.
    if (b == 0) {
        Rng& rng = ModuleRng();
        const int count = n / sx + 1;
        for (int f = 0; f < 2; ++f) {
            int16_t* A = s->buffers[2 + 2 * f];
            int16_t* B = s->buffers[3 + 2 * f];
            // One value more than is redrawn, because the interpolation can read index count: n =
            // 100 and step 30 give count 4, and k = 99 reads points 3 and 4.
            std::memcpy(A, B, size_t(count + 1) * sizeof(int16_t));
            for (int k = 0; k < count; ++k)
                B[k] = int16_t(rng.Symmetric(s->amplitude));
        }
    }
    for (int f = 0; f < 2; ++f) {
        int16_t* out = s->buffers[f];
        const int16_t* A = s->buffers[2 + 2 * f];
        const int16_t* B = s->buffers[3 + 2 * f];
        for (int k = 0; k < n; ++k) {
            const int e = k % sx, j = k / sx;
            const int lower = (sx - e) * B[j] + e * B[j + 1];
            const int upper = (sx - e) * A[j] + e * A[j + 1];
            // Bilinear blend, divided only at the end to keep precision. With sx = 4, sy = 2, e =
            // 1, b = 1, A = 0, 40 and B = 40, 80, upper is 40, lower is 200 and the result is 240
            // / 8 = 30.
            out[k] = int16_t((b * lower + (sy - b) * upper) / sx / sy);
        }
    }
    if (x)
        *x = s->buffers[0];
    if (y)
        *y = s->buffers[1];
}

int ShutupRandomGenerator(RandomGeneratorState* s)
{
    if (s)
        FreeAll(s);
    return 0;
}

}  // namespace qdf
