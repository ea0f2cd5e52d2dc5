// Row routines of the masked merge: a processed row taken into a base row through a row
// of 8-bit weights, for each of the five image kinds. Plain row memory, no windows.
#pragma once

#include <cstdint>

// Mode A: the weight is the selection's coverage (255 takes the processed pixel).
// Mode B: the weight is the base's own share (0 takes the processed pixel).
enum class MergeMode { A, B };

// One merge span: pixels x .. x + width - 1 of both rows, weights from weight[0].
typedef void (*MergeRowFn)(uint8_t* base, const uint8_t* processed, const uint8_t* weight, int x, int width,
                           MergeMode mode);

// The routine for an image kind (1, 2, 4, 8 or 16); null for any other value.
MergeRowFn MergeRowForKind(int kind);
