// Benchmark cases, one function each (listed in main.cpp).
#pragma once

void BenchMemcpy();
void BenchColour();  // bench_colour.cpp, built with QDDTH32
void BenchDisplay();  // bench_display.cpp, built with Qdwablt
void BenchPlugin();  // bench_plugin.cpp, built with plugin and its test filter module
void BenchFilterTool();  // bench_filtertool.cpp, built with plugin, the test host and the test filter
// bench_registry.cpp, built with plugin: crafted registry files through plugin.dll
void BenchRegistryFolders();
void BenchRegistryRecords();
void BenchRegistryCategories();
void BenchTwain();  // bench_twain.cpp, built with lumbro
void BenchSelections();  // bench_selections.cpp, built with Qdfrg
void BenchToolInterface();  // bench_toolif.cpp, built with the tool interface
void BenchImages();  // bench_images.cpp, built with ioxfer32
void BenchToollibs();  // bench_toollibs.cpp, built with the size tool's resampling
void BenchPainting();  // bench_painting.cpp, built with the brush engine's pixel work
void BenchDocument();  // bench_document.cpp, built with the paint program's shell
void BenchConverter();  // bench_converter.cpp, built with the batch converter
void BenchFilters();  // bench_filters.cpp, built with plugin and the distortion module
void BenchZenbor();  // bench_zenbor.cpp, built with plugin, the art module and ioxfer32
