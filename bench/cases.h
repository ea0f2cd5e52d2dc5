// Benchmark cases, one function each (listed in main.cpp).
#pragma once

void BenchMemcpy();
void BenchColour();
void BenchDisplay();
void BenchPlugin();
void BenchTwain();
void BenchSelections();
void BenchToolInterface();
void BenchImages();
void BenchToollibs();
void BenchPainting();
void BenchDocument();
