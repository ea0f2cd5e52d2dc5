// Benchmark cases, one function each (listed in main.cpp).
#pragma once

void BenchMemcpy();
