// QDDTH32.dll: the exported C interface over the histogram, palette and ditherer code.
// Every handle is checked against the live objects of its kind before use, so a stale or
// foreign pointer is refused instead of followed; nothing is thrown out of an export.
#include <qddth32.h>

#include "ditherer.h"
#include "histogram.h"
#include "nearest.h"
#include "palettes.h"
#include "patterns.h"
#include "quantiser.h"
#include "win/guard.h"

#include <algorithm>
#include <memory>
#include <vector>

using namespace qddth;

namespace {

// The widest row a ditherer takes; wider requests are refused rather than allocated.
constexpr int kMaxRowWidth = 1 << 24;

// Callers hold the address of `head` as their table pointer, and TableFromPointer recognises a
// table by that address. The object must therefore stay at one heap address for as long as it is
// listed.
struct HistTable {
    QDHISTTABLE head;
    ColourHistogram counts;
    // Colour look-ups for the palette of the latest ditherer made through this table.
    std::shared_ptr<NearestColour> lookups;
};

}  // namespace

// `table` stays null until GetHistogramTable first asks for it, and is null again after
// FreeHistogramTable.
struct QDHISTOGRAM {
    std::unique_ptr<HistTable> table;
};

struct QDDITHERER {
    std::unique_ptr<Ditherer> ditherer;
};

namespace {

// The program works on one thread (the suite takes no locks), so plain lists do.
std::vector<QDHISTOGRAM*> g_histograms;
// This list does not own its entries: each table belongs to its QDHISTOGRAM, so it must leave the
// list before that owner destroys it.
std::vector<HistTable*> g_tables;
std::vector<QDDITHERER*> g_ditherers;
// Ids start at 1 because TableFromId treats 0 as no table.
DWORD g_nextTableId = 1;

// Compares addresses only and never reads through `p`, so it can be given a pointer to memory that
// is already freed.
template <class T>
bool IsLive(const std::vector<T*>& list, const void* p)
{
    return p && std::find(list.begin(), list.end(), p) != list.end();
}

// Takes the pointer out of the list without deleting the object; that stays with the caller.
template <class T>
void Forget(std::vector<T*>& list, T* p)
{
    list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

HistTable* TableFromPointer(QDHISTTABLE* p)
{
    for (HistTable* t : g_tables)
        if (&t->head == p)
            return t;
    return nullptr;
}

HistTable* TableFromId(DWORD id)
{
    for (HistTable* t : g_tables)
        if (id && t->head.dwTableId == id)
            return t;
    return nullptr;
}

// The table is unlisted first, because reset() destroys it and a look-up would otherwise walk over
// a dangling entry. The histogram itself stays usable.
void DropTable(QDHISTOGRAM* h)
{
    if (h->table) {
        Forget(g_tables, h->table.get());
        h->table.reset();
    }
}

bool IsStandardOnly(DWORD flags) { return (flags & 7) == 0; }
// Both bits must be set; either one alone does not select the caller's palette.
bool MapsToGivenPalette(DWORD flags) { return (flags & (QDDTH_USEPALETTE | QDDTH_MAPCOLORS)) == (QDDTH_USEPALETTE | QDDTH_MAPCOLORS); }

// Two colours accept patterns 0 to 20 whatever the palette flags say; other counts accept only 0
// and 1. So pattern 5 passes with 2 colours and fails with 16, and pattern 21 fails with both.
bool Supported(int inputMode, int colors, DWORD flags)
{
    if (inputMode != QDDTH_INPUT_GREY && inputMode != QDDTH_INPUT_BGR)
        return false;
    DWORD pattern = flags >> QDDTH_PATTERN_SHIFT;
    if (colors == 2)
        return pattern < DWORD(kPatternCount);
    if (colors < 1 || colors > kMaxColours || pattern > 1)
        return false;
    // An optimised palette of a picture with a single colour has one entry.
    if (MapsToGivenPalette(flags))
        return true;
    return IsStandardOnly(flags) && !StandardPaletteFor(colors).empty();
}

// The two-colour screens threshold grey levels between black and white; a given pair of
// any other colours (an optimised palette of a two-colour picture) is mapped by colour.
bool MapsByColour(int colors, DWORD flags, const std::vector<Rgb>& pal)
{
    if (colors != 2)
        return true;
    // Patterns 2 to 20 need a threshold tile, so they never map by colour, and an empty palette
    // has nothing to map to.
    if (!MapsToGivenPalette(flags) || (flags >> QDDTH_PATTERN_SHIFT) > DWORD(kPatternDiffusion) || pal.empty())
        return false;
    const Rgb black{0, 0, 0}, white{255, 255, 255};
    // Either order of the pair counts as black and white. A palette of one entry does not, so it
    // is mapped by colour.
    bool blackAndWhite = pal.size() == 2 && ((pal[0] == black && pal[1] == white) || (pal[0] == white && pal[1] == black));
    return !blackAndWhite;
}

std::vector<Rgb> PaletteFrom(const LOGPALETTE* lp, int colors)
{
    std::vector<Rgb> p;
    int n = std::min(colors, int(lp->palNumEntries));
    for (int i = 0; i < n; ++i)
        p.push_back(Rgb{lp->palPalEntry[i].peRed, lp->palPalEntry[i].peGreen, lp->palPalEntry[i].peBlue});
    return p;
}

}  // namespace

extern "C" {

QDHISTOGRAM* WINAPI CreateColorHistogram(void)
{
    return win::Guard(static_cast<QDHISTOGRAM*>(nullptr), [&]() -> QDHISTOGRAM* {
        auto h = std::make_unique<QDHISTOGRAM>();
        // The handle is listed while the unique_ptr still owns it, so if push_back throws the
        // object is freed and no caller ever sees it.
        g_histograms.push_back(h.get());
        return h.release();
    });
}

QDHISTTABLE* WINAPI GetHistogramTable(QDHISTOGRAM* histogram)
{
    return win::Guard(static_cast<QDHISTTABLE*>(nullptr), [&]() -> QDHISTTABLE* {
        if (!IsLive(g_histograms, histogram))
            return nullptr;
        if (!histogram->table) {
            auto t = std::make_unique<HistTable>();
            t->head.dwTableId = g_nextTableId++;
            // After 0xFFFFFFFF the counter wraps to 0, which is skipped because it would never be
            // found again.
            if (g_nextTableId == 0)
                g_nextTableId = 1;
            // Moving the unique_ptr afterwards does not move the table, so the listed address
            // stays right. If push_back throws, the histogram simply still has no table.
            g_tables.push_back(t.get());
            histogram->table = std::move(t);
        }
        return &histogram->table->head;
    });
}

BOOL WINAPI AddRowToHistogram(const BYTE* row, int width, QDHISTTABLE* table)
{
    HistTable* t = TableFromPointer(table);
    // A negative width would turn into a huge size_t below. A width of zero is accepted and
    // returns TRUE.
    if (!t || !row || width < 0)
        return FALSE;
    t->counts.AddRowBgr(row, size_t(width));
    return TRUE;
}

// Fills `work` for a later BuildHistogramPalette. The result may be smaller than `colors`, and is
// 0 for a table without counted pixels.
int WINAPI ReduceHistogram(QDHISTTABLE* table, QDHISTWORK* work, int colors)
{
    return win::Guard(int(0), [&]() -> int {
        HistTable* t = TableFromPointer(table);
        if (!t || !work || colors < 1)
            return 0;
        std::vector<Rgb> p = BuildOptimisedPalette(t->counts, std::min(colors, kMaxColours));
        work->nColors = int(p.size());
        for (size_t i = 0; i < p.size(); ++i) {
            work->rgb[i][0] = p[i].r;
            work->rgb[i][1] = p[i].g;
            work->rgb[i][2] = p[i].b;
            work->rgb[i][3] = 0;
        }
        return work->nColors;
    });
}

int WINAPI BuildHistogramPalette(QDHISTTABLE* /*table*/, LOGPALETTE* palette, QDHISTWORK* work, int colors)
{
    if (!palette || !work || colors < 1)
        return 0;
    // The smallest limit wins: 256 colours asked, 40 in `work` and 16 palette entries give 16.
    int n = std::min({colors, work->nColors, kMaxColours});
    // On entry a positive palNumEntries is the room in the palette. With zero it sets no limit, so
    // the caller must have space for all the colours asked for.
    if (palette->palNumEntries > 0)
        n = std::min(n, int(palette->palNumEntries));
    if (n < 0)
        n = 0;
    for (int i = 0; i < n; ++i) {
        palette->palPalEntry[i].peRed = work->rgb[i][0];
        palette->palPalEntry[i].peGreen = work->rgb[i][1];
        palette->palPalEntry[i].peBlue = work->rgb[i][2];
        palette->palPalEntry[i].peFlags = 0;
    }
    // The count replaces the capacity read above, so a palette passed in again is limited to this
    // many entries.
    palette->palNumEntries = WORD(n);
    return n;
}

// The histogram handle stays live; the next GetHistogramTable starts an empty table under a new
// id.
void WINAPI FreeHistogramTable(QDHISTOGRAM* histogram)
{
    if (IsLive(g_histograms, histogram))
        DropTable(histogram);
}

void WINAPI DeleteColorHistogram(QDHISTOGRAM* histogram)
{
    if (!IsLive(g_histograms, histogram))
        return;
    DropTable(histogram);
    Forget(g_histograms, histogram);
    delete histogram;
}

BOOL WINAPI IsDitherSupported(int inputMode, int colors, DWORD flags)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        return Supported(inputMode, colors, flags) ? TRUE : FALSE;
    });
}

QDDITHERER* WINAPI CreateDitherer(int inputMode, int colors, DWORD flags, DWORD tableId, const LOGPALETTE* palette,
                                  LPVOID, LPVOID, LPVOID, int lastColumn, LPVOID)
{
    return win::Guard(static_cast<QDDITHERER*>(nullptr), [&]() -> QDDITHERER* {
        // Refusing large values of `lastColumn` here also keeps the addition below from
        // overflowing.
        if (!Supported(inputMode, colors, flags) || lastColumn < 0 || lastColumn >= kMaxRowWidth)
            return nullptr;
        // `lastColumn` is the index of the last pixel, so 639 means a row of 640.
        size_t width = size_t(lastColumn) + 1;
        InputMode mode = inputMode == QDDTH_INPUT_GREY ? InputMode::Grey : InputMode::Bgr;

        // Two colours only take the light and dark entries from a palette, so a missing or
        // empty one leaves the usual 0 dark, 1 light; other counts need their colours.
        std::vector<Rgb> pal;
        if (colors == 2) {
            if (palette)
                pal = PaletteFrom(palette, colors);
        } else if (MapsToGivenPalette(flags)) {
            if (!palette)
                return nullptr;
            pal = PaletteFrom(palette, colors);
            if (pal.empty())
                return nullptr;
        } else {
            pal = StandardPaletteFor(colors);
        }

        auto d = std::make_unique<QDDITHERER>();
        if (!MapsByColour(colors, flags, pal)) {
            uint8_t dark, light;
            // `pal` may be empty here, when two colours were asked for without a usable palette.
            LightAndDark(pal, dark, light);
            d->ditherer = std::make_unique<TwoColourDitherer>(mode, width, int(flags >> QDDTH_PATTERN_SHIFT), dark, light);
        } else {
            std::shared_ptr<NearestColour> lookups;
            // An unknown or stale id is no error: the ditherer then gets look-ups of its own.
            HistTable* t = (flags & QDDTH_USETABLE) ? TableFromId(tableId) : nullptr;
            // The whole palette is compared, entry order included, since look-ups built for other
            // colours would give wrong indices.
            if (t && t->lookups && t->lookups->palette() == pal)
                lookups = t->lookups;
            if (!lookups)
                lookups = std::make_shared<NearestColour>(pal);
            // The table now shares the latest look-ups. Replacing the old ones drops only the
            // table's share, so other holders keep theirs.
            if (t)
                t->lookups = lookups;
            d->ditherer = std::make_unique<PaletteDitherer>(mode, width, lookups, (flags & QDDTH_DIFFUSE) != 0);
        }
        g_ditherers.push_back(d.get());
        return d.release();
    });
}

// No width is passed, so both buffers must cover the row width fixed in CreateDitherer.
BOOL WINAPI DitherRow(const BYTE* input, BYTE* output, QDDITHERER* ditherer)
{
    return win::Guard(BOOL(FALSE), [&]() -> BOOL {
        if (!input || !output || !IsLive(g_ditherers, ditherer))
            return FALSE;
        ditherer->ditherer->Row(input, output);
        return TRUE;
    });
}

void WINAPI DeleteDitherer(QDDITHERER* ditherer)
{
    if (!IsLive(g_ditherers, ditherer))
        return;
    // Once unlisted, the handle is refused by DitherRow and by a second delete.
    Forget(g_ditherers, ditherer);
    delete ditherer;
}

}  // extern "C"
