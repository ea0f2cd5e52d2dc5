// Benchmark cases, one function each (listed in main.cpp).
#pragma once

void BenchMemcpy();
void BenchColour();
void BenchDisplay();
void BenchPlugin();
void BenchFilterTool();
void BenchRegistryFolders();
void BenchRegistryRecords();
void BenchRegistryCategories();
void BenchTwain();
void BenchSelections();
void BenchToolInterface();
void BenchImages();
void BenchToollibs();
void BenchPainting();
void BenchEffectBrushes();
void BenchDocument();
void BenchConverter();
void BenchFilters();
void BenchZenbor();
// The side-by-side cases (bench/peers/run.sh runs them in turn with the native peers).
void BenchSideDabs();
void BenchSidePolygon();
void BenchSidePalette();
void BenchSideCodecs();
void BenchSideRepaint();
void BenchAdjust();
void BenchInsert();
void BenchWeb();
// The magic wand and the fill tool beside a plain scan-line flood fill.
void BenchRegion();
void BenchSprayErase();
