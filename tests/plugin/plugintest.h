// Shared set-up of the plug-in host tests: the engine and registry of the library built
// in, the test filter module registered, its script and log at hand.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "filterscript.h"
#include "globals.h"
#include "host.h"
#include "hosthandle.h"
#include "memimage.h"
#include "qdtest.h"
#include "registry.h"

namespace plugintest {

inline std::string ModulePath()
{
    return qdtest::BinDir() + "\\plugin_testfilter.8bf";
}

inline tagPIPLUGINREC Record(const char* name, WORD modes = 0x50, const char* entry = "TestFilter",
                             const std::string& path = ModulePath())
{
    tagPIPLUGINREC rec{};
    strcpy(rec.modulePath, path.c_str());
    strcpy(rec.filterName, name);
    strcpy(rec.entryName, entry);
    strcpy(rec.aboutName, "TestAbout");
    rec.supportedModes = modes;
    return rec;
}

// Progress callback of the tests: records every call and answers `cancelAt`-th kind 1
// report (counted from 1) with a cancel.
struct ProgressLog {
    std::vector<std::vector<long>> calls;
    int cancelAt = 0;
    int reports = 0;
};
extern ProgressLog g_progress;
int Progress(int kind, long a, long b);

class HostTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    // One run of the test filter through the engine.
    int Run(MemImage& source, MemImage& result, MemImage* mask, int originX = 0, int originY = 0, int mode = 0,
            DWORD id = 0, PIPROGRESSPROC progress = Progress)
    {
        return RunWith(source.supplier(), result, mask ? mask->supplier() : nullptr, originX, originY, mode, id,
                       progress);
    }
    int RunWith(CAbstractWriteWA_Ex* source, CAbstractReadWA_Ex& result, CAbstractWriteWA_Ex* mask, int originX = 0,
                int originY = 0, int mode = 0, DWORD id = 0, PIPROGRESSPROC progress = Progress);
    TFLog Log() const;
    // The record as the module saw it at Start.
    static FilterRecord Seen(const TFLog& log)
    {
        FilterRecord r;
        memcpy(&r, log.recordAtStart, sizeof r);
        return r;
    }

    static HMODULE s_module;
    static DWORD s_id;          // the test filter, grey and RGB
    static TFSetScriptProc s_setScript;
    static TFGetLogProc s_getLog;
    TFScript script;            // handed over by Run
    HWND owner = nullptr;
    int kept = -1;
    PIDISPLAYPROC display = nullptr;
};

// A whole mask (8-bit, all 255) of an image's size.
MemImage FullMask(int width, int height);

// Rows handed out so that reading one byte past a row faults: each row ends at a page
// that cannot be read.
class GuardedRows : public CAbstractWriteWA_Ex {
public:
    explicit GuardedRows(const MemImage& image);
    ~GuardedRows() override;
    GuardedRows(const GuardedRows&) = delete;
    GuardedRows& operator=(const GuardedRows&) = delete;
    int GetImageCount(int* c) override { *c = 1; return 0; }
    int GetPartCount(int, int* c) override { *c = 1; return 0; }
    int GetSize(int, int, int* w, int* h) override { *w = width_; *h = height_; return 0; }
    int GetKind(int, int, int* k) override { *k = kind_; return 0; }
    int GetPalette(int, int, RGBQUAD*) override { return 1; }
    int GetResolution(int, int, int* x, int* y) override { *x = *y = 72; return 0; }
    int CopyRow(int, int, int, BYTE*) override { return 1; }
    int GetRowPointer(int, int, int r, BYTE** out) override
    {
        if (r < 0 || r >= height_)
            return 1;
        *out = rows_[size_t(r)];
        return 0;
    }

private:
    int kind_, width_, height_;
    std::vector<BYTE*> rows_;
    std::vector<void*> blocks_;
};

}  // namespace plugintest
