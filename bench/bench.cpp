// Benchmark harness: see bench.h.
#include "bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace qdbench {

Result Run(const std::string& name, int64_t pixelsPerRun, const std::function<void()>& body,
           int runs, const std::string& note)
{
    body();  // warm-up: page in code and buffers
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        body();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    Result r;
    r.medianMs = ms[ms.size() / 2];
    if (pixelsPerRun > 0 && r.medianMs > 0)
        r.megapixelsPerSecond = double(pixelsPerRun) / 1e6 / (r.medianMs / 1000.0);
    if (r.megapixelsPerSecond > 0)
        printf("%-48s %10.2f ms %10.1f MP/s  %s\n", name.c_str(), r.medianMs, r.megapixelsPerSecond, note.c_str());
    else
        printf("%-48s %10.2f ms  %s\n", name.c_str(), r.medianMs, note.c_str());
    fflush(stdout);
    return r;
}

void Report(const std::string& name, const std::string& text)
{
    printf("%-48s %s\n", name.c_str(), text.c_str());
    fflush(stdout);
}

}  // namespace qdbench
