// The suite's benchmark program: runs every case, or those whose name contains an argument.
//   qdbench            all cases
//   qdbench memcpy     cases whose name contains "memcpy"
#include "bench.h"
#include "cases.h"

#include <cstdio>
#include <cstring>

// Cases run in table order, whatever the order of the arguments. Because a name is matched by any
// part of it, "registry" selects three entries and "filter" selects both filtertool and filters.
static const BenchEntry kCases[] = {
    {"memcpy", BenchMemcpy},
    {"colour", BenchColour},
    {"display", BenchDisplay},
    {"plugin", BenchPlugin},
    {"filtertool", BenchFilterTool},
    {"registry-folders", BenchRegistryFolders},
    {"registry-records", BenchRegistryRecords},
    {"registry-categories", BenchRegistryCategories},
    {"twain", BenchTwain},
    {"selections", BenchSelections},
    {"toolif", BenchToolInterface},
    {"images", BenchImages},
    {"toollibs", BenchToollibs},
    {"painting", BenchPainting},
    {"effectbrushes", BenchEffectBrushes},
    {"document", BenchDocument},
    {"converter", BenchConverter},
    {"filters", BenchFilters},
    {"zenbor", BenchZenbor},
    {"side-dabs", BenchSideDabs},
    {"side-polygon", BenchSidePolygon},
    {"side-palette", BenchSidePalette},
    {"side-codecs", BenchSideCodecs},
    {"side-repaint", BenchSideRepaint},
    {"adjust", BenchAdjust},
    {"insert", BenchInsert},
    {"web", BenchWeb},
    {"region", BenchRegion},
    {"spray-erase", BenchSprayErase},
};

int main(int argc, char** argv)
{
    // Counts the cases started, so that a mistyped name can be told from a finished run.
    int ran = 0;
    for (const BenchEntry& c : kCases) {
        // Without arguments every case is wanted. Otherwise one matching argument is enough, and a
        // case matched by several still runs once. The match is case-sensitive.
        bool wanted = argc < 2;
        for (int i = 1; i < argc; ++i)
            wanted = wanted || strstr(c.name, argv[i]) != nullptr;
        if (!wanted)
            continue;
        c.run();
        ++ran;
    }
    if (ran == 0) {
        fprintf(stderr, "no benchmark case matches\n");
        return 1;
    }
    // The cases return nothing, so a case that only reports a problem still ends with status 0.
    return 0;
}
