// A tiny benchmark harness: each case runs a body several times and reports the median
// time and, when it names a pixel count, megapixels per second.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace qdbench {

struct Result {
    double medianMs = 0;
    double megapixelsPerSecond = 0;  // 0 when the case has no pixel count
};

// Runs `body` `runs` times after one warm-up run and prints one line:
//   name  median ms  [MP/s]  [note]
Result Run(const std::string& name, int64_t pixelsPerRun, const std::function<void()>& body,
           int runs = 5, const std::string& note = "");

// Prints a line of its own (a peer tool's figure, a ratio, a quality measure).
void Report(const std::string& name, const std::string& text);

// The side-by-side cases ("side-..."), run in turn with the native peer programs of
// bench/peers by bench/peers/run.sh: the folder where they leave the peers' inputs
// (Z:\tmp\qdbench_peers under Wine, /tmp/qdbench_peers to the peers), and a whole file
// written there. Each side case prints its own time and its floor's through Run.
std::string PeerFolder();
bool WritePeerFile(const std::string& name, const void* data, size_t size);

}  // namespace qdbench

// One case: prints its own lines through Run/Report.
using BenchCase = void (*)();
struct BenchEntry {
    const char* name;
    BenchCase run;
};
