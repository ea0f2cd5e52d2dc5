// The module's seventeen filters: for every exported entry point the filter it runs, its
// menu name, settings section, help context, dialog, parameters (ranges and defaults) and
// the row window of its engine. One table; the frame, the dialogs, the describing
// resources' check and the tests read it.
#pragma once

#include <cstdint>

namespace zenbor {

enum class Filter {
    Mosaic3D,
    AutoBrush,
    OilPaint,
    Emboss,
    Engrave,
    FacettedGlass,
    GraphicPen,
    LocalContrast,
    NotePaper,
    Relief,
    Scatter,
    Strokes,
    Buttonize,
    TextureMosaic,
    TextureCanvas,
    TextureOld,
    TexturePadd,
};
constexpr int kFilterCount = 17;

// Parameters are 32-bit integers Param1..Param7 of the parameter block.
constexpr int kParamCount = 7;

// One parameter of a filter's dialog.
struct ParamSpec {
    const char* label;  // the caption beside its control ("" for pickers without one)
    int control;        // slider (1001, 1002, 1004, 1006, 1008), check box or picker id
    bool slider;
    int lo, hi, tick, def;
};

struct CatalogueEntry {
    const char* entry;      // exported entry point
    Filter filter;
    int variant;            // brush 0/1, texture 0..3, else 0
    const char* name;       // the menu name
    const char* section;    // settings section; null without a dialog
    int help;               // help context; -1 without a dialog
    int dialog;             // dialog template; 0 without a dialog
    const char* title;      // dialog title
    int titleString;        // string resource replacing the template's title, 0 none
    int paramCount;
    ParamSpec params[6];
};

// The table, in export order (ENTRYPOINT, ENTRYPOINT1 .. ENTRYPOINT16).
const CatalogueEntry* Catalogue();
const CatalogueEntry& EntryOf(Filter f);
// The entry of an export name; null when none.
const CatalogueEntry* FindEntry(const char* exportName);
inline bool HasDialog(Filter f) { return EntryOf(f).dialog != 0; }

// The catalogue's defaults into Param1..Param7 (unused ones 0).
void DefaultParams(Filter f, int32_t params[kParamCount]);
// Every used parameter limited to its range (values from a settings file or a block a
// host kept may be anything).
void ClampParams(Filter f, int32_t params[kParamCount]);

// The engine's ring: pixels of margin on each side and number of rows.
struct RowWindow {
    int margin;
    int rowCount;
};
RowWindow WindowOf(Filter f, const int32_t params[kParamCount]);

// Graphic pen's stroke direction times 4096 (degrees converted with 3.14 / 180).
void PenDirection(int degrees, int* c, int* s);

}  // namespace zenbor
