// The filter host's own cost: a pass-through filter module over a 4000 x 3000 RGB image in
// bands of 64 rows (input tile, output tile, write-back per band), next to copying the
// image once.
#include "bench.h"
#include "cases.h"

#include <cstring>

#include "filterscript.h"
#include "globals.h"
#include "host.h"
#include "memimage.h"
#include "registry.h"

// Drives a scripted test filter through the filter host over a whole image and sets its median
// time against that of a row-by-row memcpy. The host and registry are fetched after
// PICreateSupport, and the filter is known to them through a record built by hand here, whose id
// is what Execute receives. At the end the record is removed while the support still exists, and
// the module is freed last.
void BenchPlugin()
{
    const int w = 4000, h = 3000;
    PICreateSupport();
    CPIHost* host = PIHost();
    CPIRegistry* registry = PIRegistry();
    if (!host || !registry) {
        qdbench::Report("plugin", "no filter engine");
        return;
    }
    host->FillFixedFields();
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string path(exe);
    path = path.substr(0, path.find_last_of("\\/") + 1) + "plugin_testfilter.8bf";
    // Windows maps a module once per process, so a later load of the same path gets this same
    // image and its globals. The script set through TFSetScript is therefore the one a filter run
    // from that path sees.
    HMODULE module = LoadLibraryA(path.c_str());
    auto setScript = module ? reinterpret_cast<TFSetScriptProc>(GetProcAddress(module, "TFSetScript")) : nullptr;
    if (!setScript) {
        qdbench::Report("plugin", "test filter module missing: " + path);
        return;
    }
    tagPIPLUGINREC rec{};
    strcpy(rec.modulePath, path.c_str());
    strcpy(rec.filterName, "Pass");
    strcpy(rec.entryName, "TestFilter");
    rec.supportedModes = 0x50;
    const DWORD id = registry->Add(rec);

    MemImage source(16, w, h), result(16, w, h), mask(8, w, h);
    source.Fill([](int x, int y) { return uint32_t(x * 7 + y * 13); });
    for (int r = 0; r < h; ++r)
        memset(mask.row(r), 255, size_t(w));
    TFScript script;
    // With 3000 rows this makes 47 bands per Execute: 46 of 64 rows (2944) and a last one of 56.
    script.op = TF_PASS;
    script.bandRows = 64;
    int kept = 0;
    qdbench::Result host1 = qdbench::Run("plugin pass-through 4000x3000 rgb, bands of 64", int64_t(w) * h, [&] {
        setScript(&script);
        host->Execute(GetDesktopWindow(), id, 0, 0, 0, &result, source.supplier(), 0, 0, mask.supplier(), nullptr,
                      nullptr, &kept);
    });
    qdbench::Result copy = qdbench::Run("copy of the same image", int64_t(w) * h, [&] {
        for (int r = 0; r < h; ++r)
            memcpy(result.row(r), source.row(r), size_t(source.stride()));
    });
    if (!result.SamePixels(source))
        qdbench::Report("plugin", "RESULT DIFFERS FROM SOURCE");
    if (copy.medianMs > 0)
        qdbench::Report("plugin", "time / one image copy: " + std::to_string(host1.medianMs / copy.medianMs));
    registry->Remove(id);
    PIDestroySupport();
    FreeLibrary(module);
}
