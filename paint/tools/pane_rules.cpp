// Brush option pane rules.
#include "pane_rules.h"

namespace brush {

namespace {
const int kSizes[kSizeEntries] = {2, 10, 20, 30, 40, 50};
// Indexed by preset and not sorted, so the way back in PaperPresetIndexOf has to search.
const int kPaperOfPreset[kPaperPresets] = {0, 1, 5, 7, 2, 9, 10, 13};
}  // namespace

// An index outside the list, such as -1 for no selection, falls back to 2.
int SizeOfEntry(int index)
{
    return index >= 0 && index < kSizeEntries ? kSizes[index] : kSizes[0];
}

int SizeEntryOf(int size)
{
    if (size < 0)
        return -1;
    // Division works because the entries after the first are multiples of ten: 29 gives entry 2,
    // size 20. Sizes 0 to 9 share entry 0, so 1 becomes 2.
    return size >= 50 ? 5 : size / 10;
}

void ApplySizePaneStart(BrushValues* v)
{
    v->type = 1;
    const int entry = SizeEntryOf(v->size);
    if (entry >= 0)
        v->size = kSizes[entry];
    v->edge = 10;
    v->paper = 0;
}

void ApplyPreset(BrushValues* v, int index)
{
    static const struct {
        int type, edge, angleVar, adabtVar, vvar, svar;
    } presets[kPresets] = {
        {1, 10, 0, 0, 0, 0}, {12, 0, 2, 1, 0, 0}, {7, 0, 0, 0, 0, 0},
        {11, 10, 1, 1, 0, 0}, {1, 10, 0, 0, 0, 0}, {15, 0, 1, 1, 40, 40},
    };
    // An unknown index leaves the brush untouched.
    if (index < 0 || index >= kPresets)
        return;
    const auto& p = presets[index];
    v->type = p.type;
    v->edge = p.edge;
    // Clears what an earlier preset or custom setting left behind; size, paper and trans are not
    // part of a preset.
    v->hvar = v->vvar = v->svar = v->rvar = v->gvar = v->bvar = v->sizeVar = v->angle = 0;
    if (index == 4) {   // "Marker": the ten values from HVAR to ANGLE, and the logic
        v->angleVar = v->adabtVar = 0;
        v->logic = 3;
        return;
    }
    // Needed after "Marker": with logic still 3, PresetIndexOf would report "Brush" as "Marker",
    // as both have type 1.
    v->logic = 0;
    v->angleVar = p.angleVar;
    v->adabtVar = p.adabtVar;
    v->vvar = p.vvar;
    v->svar = p.svar;
}

// Judges by type, plus logic for type 1; edge and variations are not compared, and types outside
// the presets report 0.
int PresetIndexOf(const BrushValues& v)
{
    switch (v.type) {
    case 1: return v.logic == 3 ? 4 : 0;
    case 7: return 2;
    case 11: return 3;
    case 12: return 1;
    case 15: return 5;
    default: return 0;
    }
}

int PaperOfPreset(int index)
{
    return index >= 0 && index < kPaperPresets ? kPaperOfPreset[index] : 0;
}

int PaperPresetIndexOf(int paper)
{
    // Starts at 1 because 0 is also the answer for papers without a preset: paper 9 gives 5, paper
    // 3 gives 0.
    for (int i = 1; i < kPaperPresets; ++i)
        if (kPaperOfPreset[i] == paper)
            return i;
    return 0;
}

int SizeFromEdit(int entered)
{
    if (entered == 0)
        return 1;
    // As unsigned, a negative entry is a huge number, so -1 becomes 99, just like 100.
    return unsigned(entered) >= 100u ? 99 : entered;
}

int EdgeFromEdit(int entered)
{
    return unsigned(entered) >= 100u ? 99 : entered;
}

int DensityOfEntry(int index)
{
    static const int densities[kDensityEntries] = {5, 50, 90};
    // The middle density, 50, also answers the -1 that DensityEntryOf gives for a negative
    // density.
    return index >= 0 && index < kDensityEntries ? densities[index] : densities[1];
}

int DensityEntryOf(int density)
{
    if (density < 0)
        return -1;
    return density <= 30 ? 0 : density <= 74 ? 1 : 2;
}

}  // namespace brush
