// Benchmark harness: see bench.h.
#include "bench.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <windows.h>
#include <vector>

namespace qdbench {

namespace {

// Processor time of the calling thread in milliseconds (kernel and user).
double ThreadCpuMs()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    auto ms = [](const FILETIME& t) { return (double(t.dwHighDateTime) * 4294967296.0 + t.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

}  // namespace

Result Run(const std::string& name, int64_t pixelsPerRun, const std::function<void()>& body,
           int runs, const std::string& note)
{
    body();  // warm-up: page in code and buffers
    std::vector<double> ms;
    const double cpu0 = ThreadCpuMs();
    for (int i = 0; i < runs; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        body();
        auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    const double cpuMs = (ThreadCpuMs() - cpu0) / runs;
    std::sort(ms.begin(), ms.end());
    Result r;
    r.medianMs = ms[ms.size() / 2];
    if (pixelsPerRun > 0 && r.medianMs > 0)
        r.megapixelsPerSecond = double(pixelsPerRun) / 1e6 / (r.medianMs / 1000.0);
    // The processor time of this thread, a mean over the runs: on a busy machine the wall
    // time also counts the waits for a processor.
    char cpu[48];
    snprintf(cpu, sizeof cpu, "cpu %.2f ms", cpuMs);
    if (r.megapixelsPerSecond > 0)
        printf("%-48s %10.2f ms %10.1f MP/s  %s  %s\n", name.c_str(), r.medianMs, r.megapixelsPerSecond, cpu,
               note.c_str());
    else
        printf("%-48s %10.2f ms  %s  %s\n", name.c_str(), r.medianMs, cpu, note.c_str());
    fflush(stdout);
    return r;
}

void Report(const std::string& name, const std::string& text)
{
    printf("%-48s %s\n", name.c_str(), text.c_str());
    fflush(stdout);
}

std::string PeerFolder()
{
    CreateDirectoryA("Z:\\tmp\\qdbench_peers", nullptr);
    return "Z:\\tmp\\qdbench_peers\\";
}

bool WritePeerFile(const std::string& name, const void* data, size_t size)
{
    FILE* f = fopen((PeerFolder() + name).c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(data, 1, size, f) == size;
    return fclose(f) == 0 && ok;
}

}  // namespace qdbench
