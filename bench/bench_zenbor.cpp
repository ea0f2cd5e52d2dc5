// The art module's Emboss and Oil paint on a 4000 x 3000 truecolor picture through the
// suite's host (the module as the paint program runs it: its settings file beside it, the
// suite's host chosen), beside libvips' emboss convolution and ImageMagick's -emboss and
// -paint on the same picture, measured by bench/zenbor_peer.sh in the same run
// (zenbor-bench/peer.txt), and beside one copy of the picture (the floor of a filter that
// writes every pixel).
#include "bench.h"
#include "cases.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "globals.h"
#include "host.h"
#include "hosthandle.h"
#include "ioxfer32.h"
#include "memimage.h"
#include "registry.h"

namespace {

// peer.txt lines: "<peer> <milliseconds>" (the operation alone, one thread).
std::map<std::string, double> PeerFigures()
{
    std::map<std::string, double> figures;
    std::ifstream f("zenbor-bench\\peer.txt");
    std::string name;
    double ms = 0;
    while (f >> name >> ms)
        figures[name] = ms;
    return figures;
}

// The peer script's picture through the image library.
bool LoadPhoto(MemImage* image)
{
    char block[256] = {};
    WA* wa = LoadImageFile(nullptr, "zenbor-bench\\photo.bmp", block, nullptr, WA_KIND_TRUE, nullptr, nullptr, FALSE);
    if (!wa)
        return false;
    image->Reset(16, wa->m_nWidth, wa->m_nHeight);
    for (int r = 0; r < image->height(); ++r)
        memcpy(image->row(r), wa->RowBits(r), size_t(image->width()) * 3);
    wa->Release();
    return true;
}

// The module copied into a folder of its own, with the suite's host chosen in its settings.
std::string ModuleInItsFolder()
{
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string bin(exe);
    bin = bin.substr(0, bin.find_last_of("\\/") + 1);
    const std::string folder = bin + "zenbor-bench\\module";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\ZENBOR.8bf";
    if (!CopyFileA((bin + "ZENBOR.8bf").c_str(), path.c_str(), FALSE))
        return std::string();
    const std::string ini = folder + "\\ZENBOR.INI";
    WritePrivateProfileStringA("Host", "Hostnum", "5", ini.c_str());
    WritePrivateProfileStringA("Host", "Hostsign", std::to_string(int32_t(PIFourCC("TORV"))).c_str(), ini.c_str());
    return path;
}

}  // namespace

void BenchZenbor()
{
    MemImage source(16, 1, 1);
    if (!LoadPhoto(&source)) {
        qdbench::Report("zenbor", "no zenbor-bench\\photo.bmp: run bench/zenbor_peer.sh");
        return;
    }
    const std::string module = ModuleInItsFolder();
    if (module.empty()) {
        qdbench::Report("zenbor", "ZENBOR.8bf is not beside the benchmark program (or its copy is in use)");
        return;
    }
    PICreateSupport();
    CPIHost* host = PIHost();
    CPIRegistry* registry = PIRegistry();
    if (!host || !registry) {
        qdbench::Report("zenbor", "no filter engine");
        return;
    }
    host->FillFixedFields();
    const int w = source.width(), h = source.height();
    const int64_t pixels = int64_t(w) * h;
    MemImage mask(8, w, h);
    for (int r = 0; r < h; ++r)
        memset(mask.row(r), 255, size_t(w));
    const std::map<std::string, double> peers = PeerFigures();

    const struct {
        const char* name;
        const char* entry;
        int32_t params[7];
        const char* peers[2];
    } cases[] = {
        {"Emboss at 45 degrees", "ENTRYPOINT3", {45, 0, 0, 0, 0, 0, 0}, {"vips-conv", "im-emboss"}},
        {"Oil paint, brush 10", "ENTRYPOINT8", {10, 50, 4, 45, 25000, 0, 0}, {"im-paint", nullptr}},
    };
    MemImage result = source;
    qdbench::Result copy = qdbench::Run("copy of the picture (floor)", pixels, [&] {
        for (int r = 0; r < h; ++r)
            memcpy(result.row(r), source.row(r), size_t(source.stride()));
    });
    for (const auto& c : cases) {
        tagPIPLUGINREC rec{};
        strcpy(rec.modulePath, module.c_str());
        strcpy(rec.filterName, c.name);
        strcpy(rec.entryName, c.entry);
        strcpy(rec.aboutName, "ENTRYPOINT");
        rec.supportedModes = 0xC05F;
        const DWORD id = registry->Add(rec);
        // The filter's settings as the last confirmed dialog left them: no dialog.
        PIHandle kept = pi::NewHostHandle(40);
        if (!kept) {
            qdbench::Report("zenbor", "no memory for the parameter block");
            break;
        }
        memcpy(kept->data, c.params, sizeof c.params);
        registry->SetKeptParameters(id, kept);
        int failed = 0;
        const std::string label = std::string("zenbor ") + c.name + " 4000x3000 rgb through the host";
        const qdbench::Result ours = qdbench::Run(label, pixels, [&] {
            int kept = 0;
            failed |= host->Execute(GetDesktopWindow(), id, 0, 0, 0, &result, source.supplier(), 0, 0,
                                    mask.supplier(), nullptr, nullptr, &kept);
        }, 3);
        if (failed || result.SamePixels(source))
            qdbench::Report("zenbor", std::string(c.name) + ": THE RUN FAILED OR CHANGED NOTHING");
        char line[256];
        if (copy.medianMs > 0) {
            snprintf(line, sizeof line, "%s: time / one copy of the picture (the floor) %.1f", c.name,
                     ours.medianMs / copy.medianMs);
            qdbench::Report("zenbor", line);
        }
        for (const char* peer : c.peers) {
            if (!peer)
                continue;
            auto it = peers.find(peer);
            if (it == peers.end() || it->second <= 0) {
                qdbench::Report("zenbor", std::string("no figure of ") + peer + ": run bench/zenbor_peer.sh");
                continue;
            }
            const double peerMps = double(pixels) / 1e6 / (it->second / 1000.0);
            snprintf(line, sizeof line, "%s: %s %.0f ms, %.1f MP/s; ours %.1f MP/s; ours/peer %.2f", c.name, peer,
                     it->second, peerMps, ours.megapixelsPerSecond, ours.megapixelsPerSecond / peerMps);
            qdbench::Report("zenbor", line);
        }
        registry->Remove(id);
    }
    PIDestroySupport();
}
