// The distortion module's displacement generators: rows of random 16-bit displacements
// for a distortion that runs row by row (smooth lattice, accumulating erosion, correlated
// fields). The module exports them by name; the caller owns the state record and prepares
// rows in order, since each row depends on the one before. Random values come from the
// module's generator (ModuleRng), which the caller seeds.
#pragma once

#include <cstdint>

namespace qdf {

struct RandomGeneratorState {
    int32_t hCoef;      // horizontal correlation, 1/64
    int32_t vCoef;      // vertical correlation, 1/64
    int32_t phase;      // erosion buffer phase, +1 or -1; the caller sets 1 before the first row
    int32_t amplitude;  // largest random step
    int32_t stepX, stepY;  // lattice spacing of the smooth generator
    int16_t* buffers[6];   // the allocations (zero-filled; unused ones stay null)
    int16_t* rows[6];      // working roles of the buffers
};

// The correlation coefficient of a correlation length: trunc(64 exp(-1 / max(L - 1, 0.1))).
int32_t CorrelationCoefficient(int length);

int InitRandomGenerator(RandomGeneratorState* s, int n, int amplitude, int lengthH, int lengthV);
void PrepareRandomShifts(RandomGeneratorState* s, int16_t** x, int16_t** y, int n);
int InitErosion(RandomGeneratorState* s, int n, int amplitude, int degree);
int PrepareErosion(RandomGeneratorState* s, int16_t** x, int16_t** y, int n);
int GetMaxErosionDegree();
int InitFluc(RandomGeneratorState* s, int n, int amplitude, int lengthH, int lengthV);
void PrepareFluc(RandomGeneratorState* s, int16_t** a, int16_t** b, int16_t** c, int n);
int InitSmoothGenerator(RandomGeneratorState* s, int n, int amplitude, int stepX, int stepY);
void PrepareSmooth(RandomGeneratorState* s, int16_t** x, int16_t** y, int n, int row);
int ShutupRandomGenerator(RandomGeneratorState* s);

}  // namespace qdf
