// The filter tool's own cost: a pass-through filter module over a 4000 x 3000 RGB image in
// bands of 64 rows, run as the tool "PlugInFilters" through the tool interface (the
// receiver filled from the image, the selection's mask, the rows handed back), next to the
// same run through the engine alone (PIExecutePlugin with an image held in memory, and
// with a result image made afresh per run as the paint program's command makes it) and to
// copying the image once.
#include "bench.h"
#include "cases.h"

#include <cstring>
#include <string>

#include "filterscript.h"
#include "memimage.h"
#include "qdctl.h"
#include "toolsite.h"

namespace {

using InitSupport = BOOL(WINAPI*)(const tagPIINITDATA*);
using FirstPosition = void*(WINAPI*)();
using NextName = const char*(WINAPI*)(void**, int, int*);
using Execute = int(WINAPI*)(HWND, int, int, COLORREF, COLORREF, CAbstractReadWA_Ex*, CAbstractWriteWA_Ex*, int, int,
                             CAbstractWriteWA_Ex*, PIPROGRESSPROC, PIDISPLAYPROC, int*);

template <class F>
F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// A folder left by an earlier run is reused, because the result of the create call is ignored. The
// path comes back without a trailing separator, so callers add their own.
std::string ScratchFolder()
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "qdbench_filtertool";
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

}  // namespace

// Sets up the control library, the tool site, the plug-in engine and the test filter in that
// order, times four cases on the same pixels, then tears down in reverse. A failed setup step is
// reported and skips the timing, while the cleanup for whatever was set up still runs.
void BenchFilterTool()
{
    const int w = 4000, h = 3000;
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // The cut keeps the trailing separator, so a file name can be appended directly: "C:\b\x.exe"
    // gives "C:\b\".
    const std::string bin = std::string(exe).substr(0, std::string(exe).find_last_of("\\/") + 1);
    const std::string folder = ScratchFolder();
    const std::string module = folder + "\\plugin_testfilter.8bf";
    CopyFileA((bin + "plugin_testfilter.8bf").c_str(), module.c_str(), FALSE);
    // This is the same path that is handed to the engine as its database below, so each benchmark
    // run starts without the one left by the last.
    DeleteFileA((folder + "\\Plugindb.dat").c_str());

    if (!InitControlLibrary()) {
        qdbench::Report("filtertool", "no control library");
        return;
    }
    {
        // The inner block makes the site's destructor run before TermControlLibrary.
        toolhost::ToolSite site(folder + "\\bench.ini");
        site.progressEnabled = false;
        // GetModuleHandleA finds only a module that is already loaded and takes no reference, so
        // site.Init() must come first and plugin.dll is not freed here.
        HMODULE plugin = site.Init() ? GetModuleHandleA("plugin.dll") : nullptr;
        // Loading the same path twice in one process gives the same module, so a script set
        // through this handle reaches the copy the engine runs from that folder.
        HMODULE filter = LoadLibraryA(module.c_str());
        auto init = Export<InitSupport>(plugin, "PIInitPluginSupport");
        auto first = Export<FirstPosition>(plugin, "PIGetFirstPluginPosition");
        auto next = Export<NextName>(plugin, "PIGetNextPluginName");
        auto execute = Export<Execute>(plugin, "PIExecutePlugin");
        auto setScript = filter ? Export<TFSetScriptProc>(filter, "TFSetScript") : nullptr;
        const std::string db = folder + "\\Plugindb.dat";
        const tagPIINITDATA data = {db.c_str(), folder.c_str()};
        // The order matters: init is called last, once every pointer is known to be non-null.
        if (!init || !first || !next || !execute || !setScript || !init(&data)) {
            qdbench::Report("filtertool", "plugin.dll or the test filter module missing");
        } else {
            int id = 0;
            void* pos = first();
            // next moves pos through its address, so each category restarts from first(). The
            // search ends at the first non-zero id.
            for (int category = 0; category < 8 && !id; ++category) {
                pos = first();
                next(&pos, category, &id);
            }
            TFScript script;
            script.op = TF_PASS;
            script.bandRows = 64;

            MemImage source(16, w, h), result(16, w, h), mask(8, w, h);
            source.Fill([](int x, int y) { return uint32_t(x * 7 + y * 13); });
            // A mask of 255 throughout selects the whole image.
            for (int r = 0; r < h; ++r)
                memset(mask.row(r), 255, size_t(w));
            int kept = 0;
            qdbench::Result engine = qdbench::Run("filter engine alone, pass-through 4000x3000 rgb", int64_t(w) * h, [&] {
                setScript(&script);
                // Refilling the result is part of the timed work, so this figure includes one
                // image copy.
                result = source;
                execute(GetDesktopWindow(), id, 0, 0, 0, &result, source.supplier(), 0, 0, mask.supplier(), nullptr,
                        nullptr, &kept);
            });

            // The paint program's plug-in command makes its result image afresh for each run.
            qdbench::Result fresh = qdbench::Run("filter engine alone, fresh result image", int64_t(w) * h, [&] {
                setScript(&script);
                // Building and destroying the image inside the lambda puts its allocation and
                // release into the measured time.
                MemImage made(16, w, h);
                made = source;
                execute(GetDesktopWindow(), id, 0, 0, 0, &made, source.supplier(), 0, 0, mask.supplier(), nullptr,
                        nullptr, &kept);
            });

            QNINST tool = QNCreateTool(site.site(), "PlugInFilters");
            HWND pane = tool ? QNShowToolPane(site.site(), tool, 0, site.mainWindow()) : nullptr;
            // The cast picks a constructor, as a bare nullptr would fit more than one pointer
            // overload.
            WA* image = new WA(WA_KIND_TRUE, w, h, static_cast<const PALETTEENTRY*>(nullptr));
            // Only the w * 3 pixel bytes are copied, since the two images may pad their rows
            // differently.
            for (int r = 0; r < h; ++r)
                memcpy(image->RowBits(r), source.row(r), size_t(w) * 3);
            int quiet = 1;
            QNFRG none = nullptr;
            if (pane) {
                // Parameters are passed by address, so for the image it is the address of the
                // pointer.
                QNSetParameter(site.site(), tool, QN_PARAM_INIMAGE, 0, &image);
                QNSetParameter(site.site(), tool, QN_PARAM_FRAGMENT, 0, &none);
                QNSetParameter(site.site(), tool, QN_PARAM_QUIET, 0, &quiet);
            }
            int failures = 0;
            qdbench::Result toolRun = qdbench::Run("filter tool, pass-through 4000x3000 rgb", int64_t(w) * h, [&] {
                setScript(&script);
                // The conditional covers the whole && expression: a missing pane or any status but
                // QN_OK adds 1, and success adds 0.
                failures += pane && QNToolExecute(site.site(), tool, 1, 0) == QN_OK ? 0 : 1;
            });
            qdbench::Result copy = qdbench::Run("copy of the same image", int64_t(w) * h, [&] {
                for (int r = 0; r < h; ++r)
                    memcpy(result.row(r), source.row(r), size_t(source.stride()));
            });
            if (failures)
                qdbench::Report("filtertool", "RUNS FAILED: " + std::to_string(failures));
            // Row padding is left out of the comparison, and after a failed run the check is
            // skipped.
            for (int r = 0; r < h && !failures; ++r)
                if (memcmp(image->RowBits(r), source.row(r), size_t(w) * 3) != 0) {
                    qdbench::Report("filtertool", "RESULT DIFFERS FROM SOURCE");
                    break;
                }
            // Guards the divisions below. A ratio of 1.2 means the tool took 60 ms where the other
            // case took 50.
            if (engine.medianMs > 0 && fresh.medianMs > 0 && copy.medianMs > 0) {
                qdbench::Report("filtertool", "tool / engine alone: " + std::to_string(toolRun.medianMs / engine.medianMs));
                qdbench::Report("filtertool", "tool / engine with a fresh result image: " +
                                                  std::to_string(toolRun.medianMs / fresh.medianMs));
                qdbench::Report("filtertool", "tool / one image copy: " + std::to_string(toolRun.medianMs / copy.medianMs));
            }
            // The tool was given the image, so it goes first, while both the image and the site
            // still exist.
            if (tool)
                QNDeleteTool(site.site(), tool);
            image->Release();
        }
        // Balances LoadLibraryA, and is also reached when the setup check failed.
        if (filter)
            FreeLibrary(filter);
    }
    TermControlLibrary();
}
