// The distortion module's Whirl, Pinch and Wave on a 4000 x 3000 truecolor picture through
// the suite's filter host (plugin's engine in process, the module loaded from a folder of
// its own with its settings file), beside ImageMagick's -swirl, -implode and -wave on the
// same picture, measured by bench/filters_peer.sh in the same run (filter-bench/peer.txt).
#include "bench.h"
#include "cases.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <fstream>
#include <sstream>
#include <string>

#include "core/radial_engine.h"
#include "globals.h"
#include "host.h"
#include "hosthandle.h"
#include "memimage.h"
#include "registry.h"

namespace {

// peer.txt lines: "<case> <wall ms> <processor ms>" (ImageMagick's time for the operation
// alone).
bool PeerMs(const std::string& which, double* ms, double* cpuMs)
{
    std::ifstream f("filter-bench\\peer.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream in(line);
        std::string name;
        double v = 0, c = 0;
        // An empty `which` never matches, since a name read from a line has at least one
        // character; cases without a peer rely on this. A line without a processor time gives 0
        // for it.
        if (in >> name >> v && name == which) {
            *ms = v;
            *cpuMs = in >> c ? c : 0;
            return true;
        }
    }
    return false;
}

// Processor time of this thread (user and kernel) in milliseconds.
double ThreadMs()
{
    // FILETIME counts units of 100 nanoseconds, 1e4 to the millisecond: 25,000,000 units are 2500
    // ms.
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    auto ms = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e4; };
    return ms(kernel) + ms(user);
}

// Loads the picture the peer script wrote (24-bit BMP, bottom-up) into `image`.
bool LoadPicture(MemImage& image)
{
    std::ifstream f("filter-bench\\photo.bmp", std::ios::binary);
    if (!f)
        return false;
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.size() < 54)
        return false;
    uint32_t offset = 0;
    int32_t w = 0, h = 0;
    memcpy(&offset, bytes.data() + 10, 4);
    memcpy(&w, bytes.data() + 18, 4);
    memcpy(&h, bytes.data() + 22, 4);
    // The size must be that of the image already allocated; a top-down file, with its negative
    // height, fails here too. Nothing has been written to `image` yet, so the caller can still
    // fill it another way.
    if (w != image.width() || h != image.height())
        return false;
    // Rounds up to a multiple of 4: 4000 pixels give 12003 / 4 * 4 = 12000, so no padding. The
    // copy below takes the full stride, so a row of `image` must be at least that long.
    const size_t stride = size_t(w * 3 + 3) / 4 * 4;
    if (bytes.size() < offset + stride * size_t(h))
        return false;
    for (int r = 0; r < h; ++r)
        memcpy(image.row(r), bytes.data() + offset + stride * size_t(r), stride);
    return true;
}

// The engine alone over tiles of the whole picture (no host): what the sampling costs.
FilterRecord* g_rec = nullptr;
// NoExchange takes no arguments, so g_rec and these two bases carry its state. EngineOnly sets
// them before it runs the engine.
uint8_t* g_outBase = nullptr;
uint8_t* g_inBase = nullptr;
// The whole picture is in memory: the tiles are the parts of it the module asks for.
int16_t PI_CDECL NoExchange()
{
    // An empty rectangle leaves the pointer as it is. Otherwise the pointer moves to the
    // rectangle's first row: top 100 at 12000 bytes a row starts 1,200,000 bytes in.
    if (g_rec->outRect.bottom > g_rec->outRect.top)
        g_rec->outData = g_outBase + intptr_t(g_rec->outRect.top) * g_rec->outRowBytes;
    if (g_rec->inRect.bottom > g_rec->inRect.top)
        g_rec->inData = g_inBase + intptr_t(g_rec->inRect.top) * g_rec->inRowBytes;
    return 0;
}

// Returns milliseconds for engine.Run and the NoExchange calls it makes; the setup and the copies
// in and out stay outside the timer.
double EngineOnly(const int32_t (&block)[7], const MemImage& source, MemImage& out)
{
    const int w = source.width(), h = source.height();
    static FilterRecord rec;
    rec = FilterRecord{};
    // Height comes before width here, and both must fit a signed 16-bit value, at most 32767.
    rec.imageSize = PIPoint{int16_t(h), int16_t(w)};
    rec.planes = 3;
    rec.filterRect = PIRect{0, 0, int16_t(h), int16_t(w)};
    rec.maxSpace = 0x7FFFFFFF;
    rec.advanceState = NoExchange;
    // Wraps the case's own array without copying it. That array belongs to a const table, so the
    // engine may only read it.
    PIHandleBlock params{const_cast<int32_t*>(block), PI_HANDLE_TAG};
    rec.parameters = &params;
    std::vector<uint8_t> in(size_t(w) * h * 3), outTile(size_t(w) * h * 3);
    // MemImage rows run bottom-up and the engine's buffer top-down, so y = 0 takes row 2999. Row
    // padding is dropped too: the buffer is packed at w * 3 bytes.
    for (int y = 0; y < h; ++y)
        memcpy(in.data() + size_t(y) * w * 3, source.row(h - 1 - y), size_t(w) * 3);
    rec.inData = in.data();
    rec.inRowBytes = w * 3;
    rec.outData = outTile.data();
    rec.outRowBytes = w * 3;
    g_rec = &rec;
    g_outBase = outTile.data();
    g_inBase = in.data();
    qdf::ModuleState state;
    state.record = &rec;
    state.advance = qdf::Advance::Host;
    state.hostIndex = 3;  // no closing call
    rubber::RadialEngine engine(state);
    const auto t0 = GetTickCount64();
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    engine.Run();
    QueryPerformanceCounter(&b);
    (void)t0;
    // Turned over again, so that the pixels can be compared with the host's result.
    for (int y = 0; y < h; ++y)
        memcpy(out.row(h - 1 - y), outTile.data() + size_t(y) * w * 3, size_t(w) * 3);
    return double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart);
}

}  // namespace

void BenchFilters()
{
    const int w = 4000, h = 3000;
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string bin(exe);
    bin = bin.substr(0, bin.find_last_of("\\/") + 1);
    const std::string folder = bin + "filter-bench";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string module = folder + "\\DIRUDA.8bf";
    // FALSE replaces a copy left by an earlier run, so the module measured is the one beside the
    // program.
    if (!CopyFileA((bin + "DIRUDA.8bf").c_str(), module.c_str(), FALSE)) {
        qdbench::Report("filters", "DIRUDA.8bf missing");
        return;
    }
    // The suite's host is not in the module's table: the last row, requests on the next call.
    const std::string ini = "[Host]\r\nHostnum=7\r\nHostsign=" + std::to_string(int32_t(PIFourCC("TORV"))) + "\r\n";
    // The temporary stream closes the file at the end of this statement, before a case runs.
    // Binary mode keeps "\r\n" from being widened to "\r\r\n".
    std::ofstream(folder + "\\DIRUDA.INI", std::ios::binary) << ini;

    PICreateSupport();
    CPIHost* host = PIHost();
    CPIRegistry* registry = PIRegistry();
    if (!host || !registry) {
        qdbench::Report("filters", "no filter engine");
        return;
    }
    host->FillFixedFields();
    MemImage source(16, w, h), result(16, w, h), mask(8, w, h);
    if (!LoadPicture(source)) {
        qdbench::Report("filters", "no filter-bench\\photo.bmp of 4000 x 3000: run bench/filters_peer.sh");
        // The cases still run, on a computed pattern: x = 1, y = 1 gives 7 ^ 13 ^ 1 = 11.
        source.Fill([](int x, int y) { return uint32_t((x * 7) ^ (y * 13) ^ (x * y)); });
    }
    for (int r = 0; r < h; ++r)
        memset(mask.row(r), 255, size_t(w));

    // The host run and EngineOnly both take their parameters from `block`, which is what makes
    // their pixels comparable. An empty `peer` means there is no figure to compare with.
    struct Case {
        const char* name;
        const char* entry;
        int32_t block[7];
        const char* peer;
    };
    const Case cases[] = {
        {"whirl 100 clockwise", "ENTRYPOINT10", {100, 10, 3, 0, 0, 0, 0}, "swirl"},
        {"pinch 50 radial", "ENTRYPOINT3", {25, 10, 0, 2, 0, 0, 0}, "implode"},
        {"wave 50, 10 waves, vertical", "ENTRYPOINT11", {25, 10, 2, 0, 0, 0, 0}, "wave"},
        {"perspective 100/100 (the host's share)", "ENTRYPOINT14", {100, 100, 0, 0, 0, 0, 0}, ""},
        {"pinch 2 horizontal (nearly still)", "ENTRYPOINT3", {1, 10, 0, 1, 0, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        tagPIPLUGINREC rec{};
        strcpy(rec.modulePath, module.c_str());
        strcpy(rec.filterName, c.name);
        strcpy(rec.entryName, c.entry);
        rec.supportedModes = 0xC05F;
        const DWORD id = registry->Add(rec);
        // A kept block with the show-dialog flag clear: the run goes without the dialog.
        PIHandle params = pi::NewHostHandle(28);
        // The 28 bytes of the handle are the seven int32_t of the block; the two sizes must change
        // together.
        memcpy(params->data, c.block, sizeof c.block);
        registry->SetKeptParameters(id, params);
        pi::DisposeHostHandle(params);
        int kept = 0, rc = 0;
        const qdbench::Result ours = qdbench::Run(std::string("filters ") + c.name + " 4000x3000 rgb", int64_t(w) * h, [&] {
            // Restores the unfiltered picture before the run. This copy is inside the timed body,
            // so the wall time includes it.
            result = source;
            rc = host->Execute(GetDesktopWindow(), id, 0, 0, 0, &result, source.supplier(), 0, 0, mask.supplier(),
                               nullptr, nullptr, &kept);
        });
        if (rc != 0)
            qdbench::Report("filters", std::string(c.name) + ": run result " + std::to_string(rc));
        // Processor time of the same run: the least of three.
        double cpu = 1e30;
        for (int i = 0; i < 3; ++i) {
            // Here the copy comes before the clock is read, so the processor time leaves it out,
            // unlike the wall time above.
            result = source;
            const double t0 = ThreadMs();
            host->Execute(GetDesktopWindow(), id, 0, 0, 0, &result, source.supplier(), 0, 0, mask.supplier(), nullptr,
                          nullptr, &kept);
            cpu = std::min(cpu, ThreadMs() - t0);
        }
        const double mp = double(w) * h / 1e6;
        double peerMs = 0, peerCpu = 0;
        char line[320];
        if (PeerMs(c.peer, &peerMs, &peerCpu) && peerMs > 0) {
            const double peerMps = mp / (peerMs / 1000.0);
            snprintf(line, sizeof line, "ImageMagick -%s %.0f ms, %.1f MP/s; ours/peer %.1f", c.peer, peerMs, peerMps,
                     ours.megapixelsPerSecond / peerMps);
            qdbench::Report("filters", line);
        }
        // Thread times advance in coarse steps, so a short run can read 0; the test keeps that out
        // of the divisions.
        if (cpu > 0 && cpu < 1e29) {
            if (peerCpu > 0)
                snprintf(line, sizeof line, "processor time: ours %.0f ms, %.1f MP/s; ImageMagick %.0f ms, %.1f MP/s; ours/peer %.1f",
                         cpu, mp / (cpu / 1000), peerCpu, mp / (peerCpu / 1000), peerCpu / cpu);
            else
                snprintf(line, sizeof line, "processor time: ours %.0f ms, %.1f MP/s", cpu, mp / (cpu / 1000));
            qdbench::Report("filters", line);
        }
        // Characters 10 and 11 follow "ENTRYPOINT", so of these cases only ENTRYPOINT14 matches,
        // and it skips the radial map and engine below. For ENTRYPOINT3 the first test already
        // fails.
        if (c.entry[10] == '1' && c.entry[11] == '4') {
            registry->Remove(id);
            continue;
        }
        {
            rubber::RadialMap map;
            map.Build(rubber::ComputeRadialConstants(w, h, c.block[0], c.block[1], c.block[2], c.block[3]));
            std::vector<int32_t> xs(static_cast<size_t>(w)), ys(static_cast<size_t>(w));
            LARGE_INTEGER f, a, b;
            QueryPerformanceFrequency(&f);
            QueryPerformanceCounter(&a);
            int64_t sum = 0;
            for (int y = 0; y < h; ++y) {
                map.MapRow(y, w, xs.data(), ys.data());
                // One coordinate of each row goes into a sum that is printed, so the compiler
                // cannot drop the mapping as unused. Row 2999 adds xs[2999].
                sum += xs[size_t(y) % size_t(w)];
            }
            QueryPerformanceCounter(&b);
            char m[128];
            snprintf(m, sizeof m, "mapping alone %.0f ms (%lld)", double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart), (long long)sum);
            qdbench::Report("filters", m);
        }
        MemImage alone(16, w, h);
        double best = 1e30;
        for (int i = 0; i < 3; ++i)
            best = std::min(best, EngineOnly(c.block, source, alone));
        // `result` still holds the host's last output for this case, so nothing may write to it
        // before this comparison.
        snprintf(line, sizeof line, "the engine alone %.0f ms, %.1f MP/s; same pixels as through the host: %s", best,
                 double(w) * h / 1e6 / (best / 1000.0), alone.SamePixels(result) ? "yes" : "NO");
        qdbench::Report("filters", line);
        registry->Remove(id);
    }
    // The host and registry pointers were fetched after PICreateSupport, so this must follow the
    // last use of either.
    PIDestroySupport();
}
