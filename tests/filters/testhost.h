// A small host of the filter interface for the tests, written from the published record
// (pubrecord.h): it fills the record, calls a module's entry point through the selectors
// and moves tiles between its images and the module's buffers. It can answer requests at
// once through advanceState or only on its next Continue call (advanceState absent), show
// the preview through a display procedure or have none, keep a selection mask (floating),
// and report an abort after a number of rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pubrecord.h"

namespace filtertest {

// Pixels with planes side by side, rows top-down.
struct Image {
    int width = 0, height = 0, planes = 0;
    std::vector<uint8_t> bytes;
    Image() = default;
    Image(int w, int h, int p) : width(w), height(h), planes(p), bytes(size_t(w) * h * p, 0) {}
    uint8_t* Px(int x, int y) { return bytes.data() + (size_t(y) * width + x) * planes; }
    const uint8_t* Px(int x, int y) const { return bytes.data() + (size_t(y) * width + x) * planes; }
    bool operator==(const Image& o) const
    {
        return width == o.width && height == o.height && planes == o.planes && bytes == o.bytes;
    }
};
// A fixture with a distinct value in every plane of every pixel.
Image Pattern(int w, int h, int planes, int seed = 0);

struct HostOptions {
    uint32_t hostSig = pub::FourCC("TEST");
    bool advanceState = true;      // false: requests are answered on the next Continue
    bool display = true;           // a display procedure is offered
    bool handleSuite = true;
    int maxSpace = 0x7FFFFFFF;
    pub::Rect16 filterRect{0, 0, 0, 0};  // empty: the whole image
    uint8_t backColor[3] = {10, 20, 30};
    bool floating = false;         // haveMask and isFloating with `mask`
    Image mask;                    // one plane, image-sized (255 inside)
    int abortAtProgress = -1;      // the abort test answers 1 from this progress report on
    intptr_t window = 0;
};

class TestHost {
public:
    TestHost(const Image& source, const HostOptions& options = HostOptions());
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // One run: Parameters (when asked), Prepare, Start, Continue while anything is
    // requested, Finish. Returns the first non-zero result, else 0.
    int16_t Run(pub::EntryFn entry, bool parameters = true);
    // One selector call, the record as it stands (the result word starts at 0).
    int16_t Call(pub::EntryFn entry, int16_t selector);

    pub::Record& record() { return *record_; }
    Image& output() { return output_; }
    const Image& source() const { return source_; }
    // Keeps the parameter handle between runs (as a host keeps it per filter).
    pub::Handle*& parameters() { return record_->parameters; }

    // What happened.
    int continues = 0;             // Continue calls
    int advances = 0;              // advanceState calls
    int displays = 0;              // displayPixels calls
    int progressReports = 0;
    int lastProgressTotal = 0;
    std::vector<int16_t> selectors;
    pub::PixelMap lastMap{};
    std::vector<uint8_t> lastShown;  // the pixels of the last map shown (bounds, planes)

    // The exchange step: writes back the last output tile when the request changed,
    // then provides the requested tiles.
    int16_t Exchange();

private:
    static uint8_t PUB_CDECL Abort();
    static void PUB_CDECL Progress(int32_t done, int32_t total);
    static int16_t PUB_CDECL AdvanceState();
    static int16_t PUB_CDECL Display(const pub::PixelMap* map, const pub::Rect32* rect, int32_t row, int32_t col,
                                     void* context);
    void WriteBack();
    bool Busy() const;

    Image source_, output_;
    HostOptions options_;
    pub::Record* record_;
    pub::Platform platform_{};
    pub::HandleSuite handles_{};
    std::vector<uint8_t> inTile_, outTile_, maskTile_;
    pub::Rect16 lastOut_{};
    int16_t lastOutLo_ = 0, lastOutHi_ = -1;
    bool haveOut_ = false;
};

// Loads a filter module from a copy in a folder of its own (its settings file beside it)
// and gives its entry points.
class ModuleCopy {
public:
    // `name`: the copy's file name (each test its own, so that each gets a fresh module).
    // `ini`: text of the settings file written beside it first (empty: none). `module`: the
    // module file in the build's folder that is copied.
    ModuleCopy(const std::string& folder, const std::string& name, const std::string& ini = "",
               const std::string& module = "DIRUDA.8bf");
    ~ModuleCopy();
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;
    pub::EntryFn Entry(const char* name) const;
    void* Proc(const char* name) const;
    bool loaded() const { return module_ != nullptr; }
    std::string IniPath() const { return ini_; }
    int IniInt(const char* section, const char* key, int def) const;

private:
    void* module_ = nullptr;
    std::string path_, ini_;
};

}  // namespace filtertest
