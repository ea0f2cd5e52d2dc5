// What the filter tool's tests share: the test filter modules in a plug-in folder of their
// own, a registry file beside the test program that lists them (written byte by byte from
// the file's layout), a site of the test host with the tool interface's libraries, image
// fixtures and the pane's controls.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filterscript.h"
#include "qdapi.h"
#include "qdtest.h"
#include "toolsite.h"
#include "win/image_ref.h"

namespace filtertest {

constexpr char kToolName[] = "PlugInFilters";

// Template ids of the pane's controls.
enum : int {
    kCategories = 101,
    kFilters = 102,
    kDontSet = 103,
    kSetOnce = 104,
    kSetAlways = 105,
    kPaintWell = 106,
    kPaperWell = 107,
    kAbout = 108,
    kFolders = 110,
};

// One filter record of the registry file.
struct FileRecord {
    std::string module;
    FILETIME written;
    std::string category, name, entry;
    uint16_t modes;
};
// Plugindb.dat: header, one folder, the records.
std::vector<uint8_t> RegistryFile(const std::string& folder, const std::vector<FileRecord>& records);

// The two test filter modules: "Test Filter" (grey and RGB) and "RGB Only", both of
// category "Test", in the folder "filtertool-plugins" beside the test program.
struct Modules {
    std::string folder;
    HMODULE testFilter = nullptr;
    HMODULE rgbOnly = nullptr;
    TFSetScriptProc setScript = nullptr;      // of "Test Filter"
    TFGetLogProc getLog = nullptr;
    TFSetScriptProc setRgbScript = nullptr;   // of "RGB Only"
};
// Made once per process, before the first tool instance reads the registry file.
const Modules& TestModules();

inline TFLog FilterLog()
{
    TFLog log{};
    TestModules().getLog(&log);
    return log;
}

// The texts of a list box or combo box, of this process or another (asked in UTF-16,
// which the platform carries across processes for these messages as it stands).
std::vector<std::string> ListItems(HWND control, bool combo);

using ImageRef = win::ImageRef;
// A truecolor or grey image whose neighbouring pixels differ and whose channels differ.
ImageRef Fixture(int kind, int width, int height);
// 0xRRGGBB of a truecolor pixel, the grey level of a grey one; rows counted bottom-up.
uint32_t PixelOf(const WA* image, int x, int row);

// A site of the test host with the libraries of the program folder, plug-in filter tool
// included, and the control library the pane's wells need.
class ToolTest : public ::testing::Test {
protected:
    // The test filter modules ready, then the site.
    void SetUp() override;
    void TearDown() override;
    // The site alone.
    void StartSite();

    SitePrivateData* site() { return host_->site(); }
    QNINST Create();
    void Delete(QNINST tool);
    std::string ErrorText();
    HWND ShowPane(QNINST tool);
    // The live control of a template id (the pane shifts every id by a multiple of 1000).
    static HWND Control(HWND pane, int id);
    // Chooses a filter in the pane as a user does: its category first, then the filter.
    void Choose(HWND pane, const char* category, const char* filter);
    void Click(HWND pane, int id);
    // Sets the tool's image (as target and source), selection and quiet flag and runs it.
    int Run(QNINST tool, WA* image, QNFRG selection = nullptr, int quiet = 0);
    void SetScript(const TFScript& script) { TestModules().setScript(&script); }
    void WriteSetting(const char* key, const char* value);
    int ReadSetting(const char* key, int fallback);

    qdtest::TempDir temp_;
    std::string ini_;
    std::unique_ptr<toolhost::ToolSite> host_;
    std::vector<QNINST> tools_;
    bool controls_ = false;
};

}  // namespace filtertest
