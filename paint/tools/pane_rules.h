// What the brush option panes write into a brush: the size list of level 0, the presets
// and papers of level 1 and the clamps of the level-2 edit fields. Free of windows.
#pragma once

#include "brush_core.h"

namespace brush {

constexpr int kSizeEntries = 6;
// Brush size of each entry of the size list.
int SizeOfEntry(int index);
// The size list's entry for a size after snapping it down to the list (50 and above: the
// last). A negative size has no entry: -1.
int SizeEntryOf(int size);
// The level-0 pane at its start: round, edge 10, no paper, the size snapped to the list.
void ApplySizePaneStart(BrushValues* v);

constexpr int kPresets = 6;
constexpr int kPaperPresets = 8;
// Writes preset `index` ("Brush", "Charcoal", "Water color", "Dry brush", "Marker", "Oil").
void ApplyPreset(BrushValues* v, int index);
int PresetIndexOf(const BrushValues& v);
int PaperOfPreset(int index);
int PaperPresetIndexOf(int paper);

// The level-2 edit fields: size 1..99 (0 becomes 1), edge 0..99 taken unsigned.
int SizeFromEdit(int entered);
int EdgeFromEdit(int entered);

// The airbrush's density list ("Low", "Midle", "High"): 5, 50, 90. A density snaps to its
// entry (0..30, 31..74, 75 and above); a negative one has no entry: -1.
constexpr int kDensityEntries = 3;
int DensityOfEntry(int index);
int DensityEntryOf(int density);

}  // namespace brush
