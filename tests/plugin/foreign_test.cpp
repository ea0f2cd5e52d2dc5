// A filter module built against declarations of its own (foreign_api.h): registered from
// its describing resource as other kits write it, run through the engine, every callback
// suite called from the module's side.
#include "plugintest.h"

#include <cstddef>

#include "foreign_api.h"

using namespace plugintest;

namespace {

// Field offsets as the host declares them against those of the published layout.
#define SAME(host, foreign, field) {#host "::" #field, offsetof(host, field), offsetof(fx::foreign, field)}
// Checks the host's plug-in interface twice over: field offsets are compared with a second,
// independent set of declarations, then a module compiled against that second set is scanned,
// registered and run on a small RGB image. The module logs what each callback answered, and the
// test reads that log through an exported function after each run. The display callback leaves
// what it received in two globals, so the run loop zeroes the count before each run. The two runs
// depend on their order, because the second must find the parameters kept by the first.
struct Offset {
    const char* field;
    size_t host, foreign;
};

// The offsets are compile-time constants and the label is built from the macro arguments, for
// example "FilterRecord::abortProc". A field added to one declaration but not to the other shifts
// the fields behind it, so the first mismatch in this order lies nearest the cause.
const Offset kOffsets[] = {
    SAME(FilterRecord, FilterRecord, abortProc), SAME(FilterRecord, FilterRecord, progressProc),
    SAME(FilterRecord, FilterRecord, parameters), SAME(FilterRecord, FilterRecord, imageSize),
    SAME(FilterRecord, FilterRecord, filterRect), SAME(FilterRecord, FilterRecord, maxSpace),
    SAME(FilterRecord, FilterRecord, inRect), SAME(FilterRecord, FilterRecord, inData),
    SAME(FilterRecord, FilterRecord, inRowBytes), SAME(FilterRecord, FilterRecord, outData),
    SAME(FilterRecord, FilterRecord, outRowBytes), SAME(FilterRecord, FilterRecord, maskRect),
    SAME(FilterRecord, FilterRecord, maskData), SAME(FilterRecord, FilterRecord, maskRowBytes),
    SAME(FilterRecord, FilterRecord, backColor), SAME(FilterRecord, FilterRecord, hostSig),
    SAME(FilterRecord, FilterRecord, hostProc), SAME(FilterRecord, FilterRecord, imageMode),
    SAME(FilterRecord, FilterRecord, floatCoord), SAME(FilterRecord, FilterRecord, wholeSize),
    SAME(FilterRecord, FilterRecord, platformData), SAME(FilterRecord, FilterRecord, bufferProcs),
    SAME(FilterRecord, FilterRecord, resourceProcs), SAME(FilterRecord, FilterRecord, processEvent),
    SAME(FilterRecord, FilterRecord, displayPixels), SAME(FilterRecord, FilterRecord, handleProcs),
    SAME(FilterRecord, FilterRecord, supportsDummyChannels), SAME(FilterRecord, FilterRecord, filterCase),
    SAME(FilterRecord, FilterRecord, advanceState), SAME(FilterRecord, FilterRecord, supportsAbsolute),
    SAME(FilterRecord, FilterRecord, getPropertyObsolete), SAME(FilterRecord, FilterRecord, supportsPadding),
    SAME(FilterRecord, FilterRecord, samplingSupport), SAME(FilterRecord, FilterRecord, inputRate),
    SAME(FilterRecord, FilterRecord, maskRate), SAME(FilterRecord, FilterRecord, colorServices),
    SAME(FilterRecord, FilterRecord, imageServicesProcs), SAME(FilterRecord, FilterRecord, propertyProcs),
    SAME(PIBufferProcs, BufferProcs, allocateProc), SAME(PIBufferProcs, BufferProcs, spaceProc),
    SAME(PIHandleProcs, HandleProcs, newProc), SAME(PIHandleProcs, HandleProcs, recoverSpaceProc),
    SAME(PIImageServicesProcs, ImageServicesProcs, interpolate1DProc),
    SAME(PIImageServicesProcs, ImageServicesProcs, interpolate2DProc),
    SAME(PIPropertyProcs, PropertyProcs, getPropertyProc), SAME(PIPropertyProcs, PropertyProcs, setPropertyProc),
    SAME(PIColorServicesInfo, ColorServicesInfo, resultSpace),
    SAME(PIColorServicesInfo, ColorServicesInfo, reservedSourceSpaceInfo),
    SAME(PIColorServicesInfo, ColorServicesInfo, colorComponents),
    SAME(PIColorServicesInfo, ColorServicesInfo, selectorParameter),
    SAME(PIModulePixelMap, PixelMap, planeBytes), SAME(PIModulePixelMap, PixelMap, baseAddr),
};
#undef SAME

// A shallow copy: baseAddr still points into the module's own memory, so it is only compared as an
// address.
tagPIPIXELMAP g_shown;
int g_displays = 0;
void Shown(const tagPIPIXELMAP* map)
{
    g_shown = *map;
    ++g_displays;
}

std::string ForeignPath()
{
    return qdtest::BinDir() + "\\foreign_invert.8bf";
}

class ForeignModule : public HostTest {};

}  // namespace

// Uses EXPECT, not ASSERT, so one run lists every field that differs instead of stopping at the
// first.
TEST(ForeignLayout, HostDeclarationsMatchThePublishedLayout)
{
    for (const Offset& o : kOffsets)
        EXPECT_EQ(o.host, o.foreign) << o.field;
}

TEST_F(ForeignModule, RegisteredFromItsResourceAndRunThroughEverySuite)
{
    // Read from its describing resource: lengths without padding, and on a 64-bit host the
    // entry named only under the 64-bit key.
    qdtest::TempDir dir;
    // The module goes into a subfolder of its own, so the scan has one module to find and the
    // database file lies beside that folder, not in it.
    const std::string folder = dir.path() + "\\F";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA(ForeignPath().c_str(), (folder + "\\foreign_invert.8bf").c_str(), FALSE));
    // Filled by value inside the block below, because the found record belongs to the scanning
    // registry, which is destroyed at the end of that block.
    tagPIPLUGINREC rec{};
    {
        CPIRegistry scan;
        ASSERT_TRUE(scan.Start(dir.file("Plugindb.dat").c_str(), folder.c_str()));
        // The streamed message is evaluated only when the expectation fails, so front() is not
        // called on an empty list.
        EXPECT_TRUE(scan.errors().empty()) << scan.errors().front();
        const tagPIPLUGINREC* found = scan.FirstRecord();
        ASSERT_NE(found, nullptr) << "the module was not registered";
        // No next record means that the single file gave exactly one registration.
        EXPECT_EQ(scan.NextRecord(found), nullptr);
        EXPECT_STREQ(found->filterName, "Foreign Invert");
        EXPECT_STREQ(scan.Category(found->category)->name, "Imported");
        EXPECT_STREQ(found->entryName, "ForeignFilter");
        EXPECT_STREQ(found->aboutName, "ForeignFilter");
        EXPECT_EQ(found->supportedModes, 0x50);
        rec = *found;
    }
    // Run from the build folder, so the copy can go when the test ends.
    strcpy(rec.modulePath, ForeignPath().c_str());
    // Without kept parameters the first run has to create its handle, which is what makes the
    // expected counter start at 1.
    rec.keptParameters = rec.keptData = nullptr;
    const DWORD id = PIRegistry()->Add(rec);

    MemImage src(16, 7, 5);
    // Gives the pixels distinct channel values that stay within a byte: at x = 1, y = 2 they are
    // 31, 82 and 3, so the pixel is 0x03521F and its expected inverse 0xFCADE0.
    src.Fill([](int x, int y) { return uint32_t(x * 30 + 1) | uint32_t(y * 40 + 2) << 8 | uint32_t(x + y) << 16; });
    MemImage mask = FullMask(7, 5);
    display = Shown;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        // A new copy each time, so the second run cannot pass on inverted pixels left over from
        // the first.
        MemImage res = src;
        g_displays = 0;
        ASSERT_EQ(RunWith(src.supplier(), res, mask.supplier(), 0, 0, 2, id), 0);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(res.At(x, y), src.At(x, y) ^ 0xFFFFFFu) << x << "," << y;

        // This looks the module up without loading it or adding a reference, so the log comes from
        // the instance the engine ran. It also requires the module to be still loaded after the
        // run.
        HMODULE module = GetModuleHandleA(ForeignPath().c_str());
        ASSERT_NE(module, nullptr);
        auto getLog = reinterpret_cast<fx::GetLogProc>(GetProcAddress(module, "FXGetLog"));
        ASSERT_NE(getLog, nullptr);
        fx::Log log{};
        getLog(&log);
        // Handle suite: the parameters made, grown and kept between runs.
        EXPECT_EQ(log.parametersCounter, run);
        // The handle starts with 4 bytes and is resized to 64 in the first run; the second run
        // gets it back at 64 and asks for the same size again.
        EXPECT_EQ(log.handleSize, 64);
        EXPECT_TRUE(log.handleGrowKept);
        // Buffer suite.
        EXPECT_TRUE(log.bufferOk);
        EXPECT_GT(log.bufferSpace, 0);
        // Property, image services and colour services.
        EXPECT_EQ(log.propertyResult, 0);
        EXPECT_EQ(log.nuch, 3);
        EXPECT_EQ(log.mode, PI_MODE_RGB);
        // The same property key under a foreign signature must be refused, not answered.
        EXPECT_EQ(log.otherSignatureResult, PI_ERR_PARAM);
        EXPECT_EQ(log.interpolateResult, 0);
        EXPECT_EQ(log.colourResult, 0);
        EXPECT_EQ(log.foreground[0], 255);
        EXPECT_EQ(log.foreground[1], 0);
        EXPECT_EQ(log.foreground[2], 0);
        // The pixel map reached the caller's display callback as the module laid it out.
        EXPECT_EQ(log.displayResult, 0);
        // Fatal on failure, since g_shown holds nothing from this run unless the callback was
        // called.
        ASSERT_EQ(g_displays, 1);
        EXPECT_EQ(g_shown.baseAddr, log.displayBase);
        // The module describes its map with image mode 3, and the host has to translate that to
        // its own RGB kind, 16.
        EXPECT_EQ(g_shown.mode, 16);
        // Two pixels of three bytes each: the row length arrives as the module gave it, not
        // rounded up to a multiple of four.
        EXPECT_EQ(g_shown.rowBytes, 6);
        EXPECT_EQ(g_shown.right, 2);
        // Advance state fetched the tiles that Continue then inverted.
        EXPECT_EQ(log.advanceResult, 0);
        // The module's counter is never reset, so it equals the run number only if the module
        // stayed loaded between the runs.
        EXPECT_EQ(log.runs, run);
    }
    display = nullptr;
    PIRegistry()->Remove(id);
}
