// The filter table and the rules derived from it.
#include "catalogue.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "rowfilters.h"

namespace zenbor {
namespace {

// Holds the filter table as constant data and answers every question about a filter from it:
// lookup by enum value or export name, default parameters and range limits. It also works out the
// ring size each engine needs from its parameters. Parameters are positional, so the order of a
// row's specs fixes what p[0], p[1] and so on mean to WindowOf and to MakeEngine. WindowOf and
// PenDirection do no limiting of their own, so ClampParams has to run before them on values from
// outside.
constexpr ParamSpec S(const char* label, int control, int lo, int hi, int tick, int def)
{
    return ParamSpec{label, control, true, lo, hi, tick, def};
}
// Builds the non-slider kind of parameter; tick stays 0 because only sliders have a tick spacing
// here.
constexpr ParamSpec C(const char* label, int control, int lo, int hi, int def)
{
    return ParamSpec{label, control, false, lo, hi, 0, def};
}

// Shared by Automatic brush and Oil paint so both fill p[0] to p[5] in the order BrushEngine's
// constructor reads them: size, aspect, edge, angle, type, auto angle. The type is stored as its
// full number, 25000 to 25009, not as an index from 0.
#define BRUSH_PARAMS                                                                                  \
    {S("Brush &size (4...100):", 1001, 4, 100, 10, 10), S("Brush &aspect (5...100):", 1002, 5, 100, 10, 50), \
     S("Brush &edge (0...10)", 1004, 0, 10, 1, 4), S("Brush an&gle (0...180):", 1006, 0, 180, 18, 45),      \
     C("Brush &type (click on this window to select brush):", 1007, 25000, 25009, 25000),                   \
     C("Angle a&uto selection", 1032, 0, 1, 0)}

// Rows follow the export order, which differs from the order of the Filter enum, so a Filter value
// must not be used as an index. Too few rows would still compile and leave zeroed entries, whose
// null export name would reach strcmp in FindEntry.
const CatalogueEntry kTable[kFilterCount] = {
    {"ENTRYPOINT", Filter::Mosaic3D, 0, "3D Mosaic...", "3DMosaic", 5, 144, "3D Mosaic parameters", 0, 5,
     {S("Horizontal size (2...32):", 1001, 2, 32, 1, 16), S("Vertical size (2...32):", 1002, 2, 32, 1, 16),
      S("Border", 1004, 0, 8, 1, 4), S("Relief(1...100):", 1006, 1, 100, 10, 50),
      S("Defect (0...100):", 1008, 0, 100, 10, 0)}},
    {"ENTRYPOINT1", Filter::AutoBrush, 0, "Automatic brush...", "AutoBrush", 0, 145, "Automatic brush parameters", 0,
     6, BRUSH_PARAMS},
    {"ENTRYPOINT2", Filter::TextureCanvas, 1, "Texture: Canvas", nullptr, -1, 0, nullptr, 0, 0, {}},
    {"ENTRYPOINT3", Filter::Emboss, 0, "Emboss...", "Emboss", 1, 146, "Emboss parameters", 0, 1,
     {S("Angle of sun (0...360):", 1001, 0, 360, 36, 0)}},
    {"ENTRYPOINT4", Filter::Engrave, 0, "Engrave...", "Engrave", 2, 147, "Engrave parameters", 0, 1,
     {S("&Brightness (0...100):", 1001, 0, 100, 10, 50)}},
    {"ENTRYPOINT5", Filter::FacettedGlass, 0, "Facetted glass...", "FGlass", 3, 148, "Facetted glass parameters", 0,
     1, {S("Size (1...100):", 1001, 1, 100, 10, 15)}},
    {"ENTRYPOINT6", Filter::GraphicPen, 0, "Graphic pen...", "GrPen", 4, 149, "Graphic pen parameters", 0, 1,
     {S("Angle of strokes (0...180):", 1001, 0, 180, 18, 45)}},
    {"ENTRYPOINT7", Filter::LocalContrast, 0, "Local contrast", nullptr, -1, 0, nullptr, 0, 0, {}},
    {"ENTRYPOINT8", Filter::OilPaint, 1, "Oil paint...", "OilPaint", 10, 145, "Oil paint parameters", 1, 6,
     BRUSH_PARAMS},
    {"ENTRYPOINT9", Filter::NotePaper, 0, "Note paper...", "NoteP", 6, 150, "Note paper parameters", 0, 3,
     {S("&Contrast (1...100):", 1001, 1, 100, 10, 50), S("&Relief (1...100):", 1002, 1, 100, 10, 10),
      S("&Grain (1...100):", 1004, 1, 100, 10, 10)}},
    {"ENTRYPOINT10", Filter::TextureOld, 2, "Texture: Old", nullptr, -1, 0, nullptr, 0, 0, {}},
    {"ENTRYPOINT11", Filter::TexturePadd, 3, "Texture: Padd", nullptr, -1, 0, nullptr, 0, 0, {}},
    {"ENTRYPOINT12", Filter::TextureMosaic, 0, "Texture: Mosaic", nullptr, -1, 0, nullptr, 0, 0, {}},
    {"ENTRYPOINT13", Filter::Relief, 0, "Relief...", "Relief", 7, 151, "Relief parameters", 0, 2,
     {S("&Brightness (1...100):", 1001, 1, 100, 10, 50), S("&Smoothness (1...100):", 1002, 1, 100, 10, 10)}},
    {"ENTRYPOINT14", Filter::Scatter, 0, "Scatter...", "Scat", 8, 153, "Scatter parameters", 0, 1,
     {S("&Strength (1...100):", 1001, 1, 100, 10, 10)}},
    {"ENTRYPOINT15", Filter::Strokes, 0, "Strokes...", "Strokes", 9, 152, "Strokes parameters", 0, 1,
     {S("Strength (1...100):", 1001, 1, 100, 10, 50)}},
    {"ENTRYPOINT16", Filter::Buttonize, 0, "Buttonize...", "Buttonz", 11, 154, "Buttonize parameters", 0, 2,
     {S("&Border size (1...100):", 1001, 1, 100, 10, 10), C("P&ressed", 1012, 0, 1, 0)}},
};
#undef BRUSH_PARAMS

}  // namespace

const CatalogueEntry* Catalogue() { return kTable; }

// The search finds a row for each of the seventeen enumerators; the first row is only the fallback
// for a value outside the enum, so the reference is always valid.
const CatalogueEntry& EntryOf(Filter f)
{
    for (const CatalogueEntry& e : kTable)
        if (e.filter == f)
            return e;
    return kTable[0];
}

const CatalogueEntry* FindEntry(const char* exportName)
{
    // The match is exact and case-sensitive. A null name is tested before strcmp, so it matches no
    // row and gives null.
    for (const CatalogueEntry& e : kTable)
        if (exportName && strcmp(e.entry, exportName) == 0)
            return &e;
    return nullptr;
}

void DefaultParams(Filter f, int32_t params[kParamCount])
{
    const CatalogueEntry& e = EntryOf(f);
    // Runs over all seven slots, not just the used ones, so no slot keeps an old value. The
    // paramCount test also keeps the index inside the six specs of a row.
    for (int i = 0; i < kParamCount; ++i)
        params[i] = i < e.paramCount ? e.params[i].def : 0;
}

// Slots past paramCount are left as they are. For Scatter, whose range is 1 to 100, -5 becomes 1
// and 500 becomes 100.
void ClampParams(Filter f, int32_t params[kParamCount])
{
    const CatalogueEntry& e = EntryOf(f);
    for (int i = 0; i < e.paramCount; ++i) {
        const ParamSpec& p = e.params[i];
        if (params[i] < p.lo)
            params[i] = p.lo;
        else if (params[i] > p.hi)
            params[i] = p.hi;
    }
}

void PenDirection(int degrees, int* c, int* s)
{
    // The casts cut towards zero. For 45 degrees the angle is 0.785, which gives 2897 and 2895, so
    // the two are not quite equal.
    const double a = degrees * 0.017444444444444446;
    *c = int(std::cos(a) * 4096);
    *s = int(std::sin(a) * 4096);
}

RowWindow WindowOf(Filter f, const int32_t p[kParamCount])
{
    switch (f) {
    case Filter::Emboss:
    case Filter::LocalContrast:
        return {3, 3};
    case Filter::Engrave:
        return {1, 1};
    case Filter::NotePaper:
    case Filter::Strokes:
        return {2, 2};
    case Filter::FacettedGlass:
    case Filter::Scatter:
        // The first parameter is both the margin and the row count: Facetted glass at its default
        // of 15 needs 15 pixels on each side and 15 rows.
        return {p[0], p[0]};
    case Filter::Buttonize:
        return {p[0] + 1, p[0] + 1};
    case Filter::Relief: {
        // ReliefEngine builds its own ReliefShade from the same two values, so ring and shading
        // agree only while both get the same clamped parameters.
        const int n = ReliefShade(p[0], p[1]).n;
        return {n, n};
    }
    case Filter::GraphicPen: {
        int c, s;
        PenDirection(p[0], &c, &s);
        // The 4096 scale is removed after multiplying by 16, and the 1 keeps both sizes above
        // zero. At 0 degrees this gives a margin of 17 and 1 row; at 90 degrees a margin of 1 and
        // 16 rows.
        return {std::abs(c * 16 / 4096) + 1, std::abs(s * 16 / 4096) + 1};
    }
    case Filter::TextureMosaic:
    case Filter::TextureCanvas:
    case Filter::TextureOld:
    case Filter::TexturePadd:
        return {0, 1};
    case Filter::Mosaic3D:
    case Filter::AutoBrush:
    case Filter::OilPaint:
        // These engines ask the host for bands or rectangles themselves and keep no ring, so they
        // get the zero window below.
        break;
    }
    return {0, 0};
}

}  // namespace zenbor
