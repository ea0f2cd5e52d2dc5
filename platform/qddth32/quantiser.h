// Optimised palette from a colour histogram: variance-based box splitting over cumulative
// moments, then weighted k-means over the histogram's cells to refine the colours.
#pragma once

#include "colour.h"
#include "histogram.h"

#include <vector>

namespace qddth {

// At most `colours` (1..256) colours that represent the counted pixels with a small
// squared error. An image with no more distinct colours than asked gets exactly its own
// colours. Entries are ordered by brightness, darkest first. Empty for an empty histogram.
std::vector<Rgb> BuildOptimisedPalette(const ColourHistogram& histogram, int colours);

}  // namespace qddth
