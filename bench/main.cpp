// The suite's benchmark program: runs every case, or those whose name contains an argument.
//   qdbench            all cases
//   qdbench memcpy     cases whose name contains "memcpy"
#include "bench.h"
#include "cases.h"

#include <cstdio>
#include <cstring>

static const BenchEntry kCases[] = {
    {"memcpy", BenchMemcpy},
#ifdef QD_BENCH_COLOUR
    {"colour", BenchColour},
#endif
#ifdef QD_BENCH_DISPLAY
    {"display", BenchDisplay},
#endif
#ifdef QD_BENCH_PLUGIN
    {"plugin", BenchPlugin},
#endif
#ifdef QD_BENCH_FILTERTOOL
    {"filtertool", BenchFilterTool},
#endif
#ifdef QD_BENCH_REGISTRY
    {"registry-folders", BenchRegistryFolders},
    {"registry-records", BenchRegistryRecords},
    {"registry-categories", BenchRegistryCategories},
#endif
#ifdef QD_BENCH_TWAIN
    {"twain", BenchTwain},
#endif
#ifdef QD_BENCH_SELECTIONS
    {"selections", BenchSelections},
#endif
#ifdef QD_BENCH_TOOLIF
    {"toolif", BenchToolInterface},
#endif
#ifdef QD_BENCH_IMAGES
    {"images", BenchImages},
#endif
#ifdef QD_BENCH_TOOLLIBS
    {"toollibs", BenchToollibs},
#endif
#ifdef QD_BENCH_PAINTING
    {"painting", BenchPainting},
#endif
#ifdef QD_BENCH_DOCUMENT
    {"document", BenchDocument},
#endif
#ifdef QD_BENCH_CONVERTER
    {"converter", BenchConverter},
#endif
#ifdef QD_BENCH_FILTERS
    {"filters", BenchFilters},
#endif
#ifdef QD_BENCH_ZENBOR
    {"zenbor", BenchZenbor},
#endif
};

int main(int argc, char** argv)
{
    int ran = 0;
    for (const BenchEntry& c : kCases) {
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
    return 0;
}
