// The callback suites of the filter record, called as a module calls them.
#include "plugintest.h"

using namespace plugintest;

namespace {

// Exercises the host's callbacks through the function pointers of its filter record, so each check
// goes the way a plug-in module's call would. The record belongs to the object PIHost() returns
// and is fetched through this helper. Handle and buffer checks need no run, while property and
// colour checks first complete a Run, because the image and colours it was given decide the
// answers. Output variables are often preloaded with marker values, which separates "succeeded and
// wrote" from "succeeded and wrote nothing".
const FilterRecord& Rec()
{
    return *PIHost()->record();
}

}  // namespace

TEST_F(HostTest, SuitesAreOffered)
{
    const FilterRecord& r = Rec();
    // These are ASSERTs because the lines after them dereference the pointer, and a null would
    // crash the whole test program.
    ASSERT_NE(r.bufferProcs, nullptr);
    EXPECT_EQ(r.bufferProcs->bufferProcsVersion, 2);
    EXPECT_EQ(r.bufferProcs->numBufferProcs, 5);
    ASSERT_NE(r.handleProcs, nullptr);
    EXPECT_EQ(r.handleProcs->handleProcsVersion, 1);
    EXPECT_EQ(r.handleProcs->numHandleProcs, 7);
    EXPECT_EQ(r.imageServicesProcs->numImageServicesProcs, 2);
    EXPECT_EQ(r.propertyProcs->numPropertyProcs, 2);
    EXPECT_EQ(r.getPropertyObsolete, r.propertyProcs->getPropertyProc);
    // Some members stay null, so a module has to test them before calling.
    EXPECT_EQ(r.resourceProcs, nullptr);
    EXPECT_EQ(r.processEvent, nullptr);
    EXPECT_EQ(r.imageServicesProcs->interpolate1DProc(nullptr, nullptr, nullptr, nullptr, 0), 0);
}

TEST_F(HostTest, HandleSuite)
{
    const PIHandleProcs& h = *Rec().handleProcs;
    // Null handles.
    EXPECT_EQ(h.getSizeProc(nullptr), 0);
    EXPECT_EQ(h.setSizeProc(nullptr, 10), PI_ERR_NILHANDLE);
    EXPECT_EQ(h.lockProc(nullptr, 0), nullptr);
    // Passes by returning: disposing a null handle must do nothing.
    h.disposeProc(nullptr);
    // Size 0 gives no handle: a host handle always has a data block.
    EXPECT_EQ(h.newProc(0), nullptr);
    EXPECT_EQ(h.newProc(-5), nullptr);

    PIHandle a = h.newProc(16);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->tag, PI_HANDLE_TAG);
    // Pins the byte order in memory as well as the numeric value: on a little-endian machine the
    // tag's characters read reversed.
    EXPECT_EQ(memcmp(&a->tag, "OTOF", 4), 0);
    EXPECT_TRUE(pi::IsValidHostHandle(a));
    EXPECT_EQ(h.getSizeProc(a), 16);
    uint8_t* p = static_cast<uint8_t*>(h.lockProc(a, 1));
    // The data pointer is the first member of the block, so reading a pointer at the handle gives
    // the same address as locking it.
    ASSERT_EQ(p, *reinterpret_cast<uint8_t**>(a)) << "the handle dereferences to its data";
    EXPECT_EQ(std::vector<uint8_t>(p, p + 16), std::vector<uint8_t>(16, 0));
    memset(p, 0xAB, 16);
    // Growing keeps the old bytes and zero-fills the new ones.
    ASSERT_EQ(h.setSizeProc(a, 4096), 0);
    EXPECT_EQ(h.getSizeProc(a), 4096);
    // Lock again after the resize instead of reusing the old pointer, since growing from 16 to
    // 4096 bytes may move the data. The earlier lock was never released, so this also covers
    // resizing a locked handle.
    p = static_cast<uint8_t*>(h.lockProc(a, 0));
    EXPECT_EQ(std::vector<uint8_t>(p, p + 16), std::vector<uint8_t>(16, 0xAB));
    int nonZero = 0;
    for (int i = 16; i < 4096; ++i)
        nonZero += p[i] != 0;
    EXPECT_EQ(nonZero, 0);
    ASSERT_EQ(h.setSizeProc(a, 8), 0);
    EXPECT_EQ(h.getSizeProc(a), 8);
    // A copy is a new handle with the same bytes.
    PIHandle b = pi::CopyHostHandle(a);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(memcmp(b->data, a->data, 8), 0);
    // Counted while both a and b are alive, so disposing of the two must lower it by exactly 2.
    const size_t live = pi::LiveHandleCount();
    h.disposeProc(a);
    h.disposeProc(b);
    EXPECT_EQ(pi::LiveHandleCount(), live - 2);

    // A block made by a module in the same form counts as a host handle; others do not.
    PIHandleBlock* own = static_cast<PIHandleBlock*>(GlobalAlloc(GPTR, sizeof(PIHandleBlock)));
    own->data = GlobalLock(GlobalAlloc(GHND, 12));
    own->tag = PI_HANDLE_TAG;
    EXPECT_TRUE(pi::IsValidHostHandle(own));
    own->tag = 0;
    // The data pointer is still good here, so the tag alone decides the refusal.
    EXPECT_FALSE(pi::IsValidHostHandle(own));
    // Put the tag back first, so that the block is recognised as a host handle when it is disposed
    // of.
    own->tag = PI_HANDLE_TAG;
    pi::DisposeHostHandle(own);
    // A non-null address in the unmapped low range: the check must answer false without faulting.
    EXPECT_FALSE(pi::IsValidHostHandle(reinterpret_cast<PIHandle>(0x10)));
    EXPECT_EQ(pi::CopyHostHandle(nullptr), nullptr);
}

TEST_F(HostTest, BufferSuite)
{
    const PIBufferProcs& b = *Rec().bufferProcs;
    PIBufferID id = nullptr;
    ASSERT_EQ(b.allocateProc(1000, &id), 0);
    ASSERT_NE(id, nullptr);
    // The buffer ID is itself the address of the data, which is why it can be cast and read
    // directly below.
    EXPECT_EQ(b.lockProc(id, 1), id);
    const uint8_t* p = static_cast<const uint8_t*>(id);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 1000), std::vector<uint8_t>(1000, 0));
    b.unlockProc(id);
    const size_t live = pi::LiveBufferCount();
    b.freeProc(id);
    EXPECT_EQ(pi::LiveBufferCount(), live - 1);
    EXPECT_GT(b.spaceProc(), 0);
    // Starts as a non-null junk value, so the null seen afterwards proves that a failed allocation
    // clears the output.
    id = reinterpret_cast<PIBufferID>(1);
    EXPECT_EQ(b.allocateProc(-1, &id), PI_ERR_MEMORY);
    EXPECT_EQ(id, nullptr);
}

TEST_F(HostTest, PropertySuite)
{
    // A run on an indexed-less grey image sets the mode the properties answer with.
    MemImage src(8, 4, 4), res(8, 4, 4);
    MemImage mask = FullMask(4, 4);
    script.emptyAtStart = 1;
    ASSERT_EQ(Run(src, res, &mask), 0);

    const PIPropertyProcs& pp = *Rec().propertyProcs;
    // Marker for "not written". Keys such as "capt" return 0 yet leave it in place, so a caller
    // can't take success to mean that a value arrived.
    const intptr_t untouched = 0x7A7A7A7A;
    struct Case {
        const char* key;
        int16_t result;
        intptr_t value;  // `untouched` when nothing is written
    };
    const Case cases[] = {
        {"bndH", 0, 655370}, {"bndV", 0, 655370}, {"grmj", 0, 1048592}, {"rorH", 0, 1048592},
        {"rorV", 0, 1048592}, {"grmn", 0, 1}, {"cpyr", 0, 0}, {"nupa", 0, 0}, {"rulr", 0, 0}, {"wtch", 0, 0},
        {"clpa", 0, -1}, {"tgpa", 0, -1}, {"wkpa", 0, -1}, {"mode", 0, PI_MODE_GREY}, {"intp", 0, 1},
        {"nuch", 0, 1}, {"capt", 0, untouched}, {"hgam", 0, untouched}, {"iclr", 0, untouched},
        {"nmch", 0, untouched}, {"nmpa", 0, untouched}, {"path", 0, untouched}, {"sstr", 0, untouched},
        {"titl", 0, untouched}, {"URL ", 0, untouched}, {"zzzz", PI_ERR_PARAM, untouched},
        {"Mode", PI_ERR_PARAM, untouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // PIFourCC is given a reference to a five-character array, the type of a four-letter
        // literal, so the key behind the pointer is copied into one.
        char key[5] = {c.key[0], c.key[1], c.key[2], c.key[3], 0};
        const uint32_t k = PIFourCC(*reinterpret_cast<const char(*)[5]>(key));
        intptr_t value = untouched;
        PIHandle complex = reinterpret_cast<PIHandle>(untouched);
        EXPECT_EQ(pp.getPropertyProc(PI_SIG_8BIM, k, 0, &value, &complex), c.result);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(complex, reinterpret_cast<PIHandle>(untouched)) << "the complex handle is never written";
        // Reset because the call above may have written a value. The same key under another
        // signature must fail and write nothing.
        value = untouched;
        EXPECT_EQ(pp.getPropertyProc(PIFourCC("ABCD"), k, 0, &value, &complex), PI_ERR_PARAM);
        EXPECT_EQ(value, untouched);
    }
    struct SetCase {
        const char* key;
        int16_t result;
    };
    // Being readable doesn't make a key settable: "mode" answers a get but refuses a set. Only the
    // result codes are checked, not whether a later get returns the 5.
    const SetCase sets[] = {{"bndH", 0}, {"bndV", 0}, {"capt", 0}, {"cpyr", 0}, {"grmj", 0}, {"grmn", 0},
                            {"rorH", 0}, {"rorV", 0}, {"URL ", 0}, {"wtch", 0}, {"mode", PI_ERR_PARAM},
                            {"zzzz", PI_ERR_PARAM}};
    for (const SetCase& c : sets) {
        SCOPED_TRACE(c.key);
        char key[5] = {c.key[0], c.key[1], c.key[2], c.key[3], 0};
        const uint32_t k = PIFourCC(*reinterpret_cast<const char(*)[5]>(key));
        EXPECT_EQ(pp.setPropertyProc(PI_SIG_8BIM, k, 0, 5, nullptr), c.result);
        EXPECT_EQ(pp.setPropertyProc(PIFourCC("ABCD"), k, 0, 5, nullptr), PI_ERR_PARAM);
    }

    // A second run with a 16-bit image must change the answers given through the same suite
    // pointer: "nuch" goes from 1 to 3. The null last argument shows that the complex output is
    // optional for these keys.
    MemImage rgb(16, 4, 4), rgbRes(16, 4, 4);
    ASSERT_EQ(Run(rgb, rgbRes, &mask), 0);
    intptr_t value = 0;
    EXPECT_EQ(pp.getPropertyProc(PI_SIG_8BIM, PIFourCC("nuch"), 0, &value, nullptr), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(pp.getPropertyProc(PI_SIG_8BIM, PIFourCC("mode"), 0, &value, nullptr), 0);
    EXPECT_EQ(value, PI_MODE_RGB);
}

namespace {
int g_chooserCalls = 0;
COLORREF g_chooserStart = 0;
// Replaces the colour picker and records how it was called. It also sends a second choose request
// from inside itself; were that passed on to the chooser, it would recurse without end. The 77
// must survive, showing that the nested request succeeds without touching its colour.
bool Chooser(HWND, COLORREF start, COLORREF* chosen)
{
    ++g_chooserCalls;
    g_chooserStart = start;
    *chosen = RGB(10, 20, 30);
    // A request made while the picker is open returns at once.
    PIColorServicesInfo nested{};
    nested.selector = PI_COLOR_CHOOSE;
    nested.colorComponents[0] = 77;
    EXPECT_EQ(PIHost()->record()->colorServices(&nested), 0);
    EXPECT_EQ(nested.colorComponents[0], 77);
    return true;
}
// Writes a colour and still reports a cancel, so the test can tell whether the host wrongly uses
// it.
bool Refuser(HWND, COLORREF, COLORREF* chosen)
{
    *chosen = RGB(1, 2, 3);
    return false;
}
}  // namespace

TEST_F(HostTest, ColourServices)
{
    MemImage src(16, 4, 4), res(16, 4, 4);
    MemImage mask = FullMask(4, 4);
    script.emptyAtStart = 1;
    ASSERT_EQ(Run(src, res, &mask), 0);  // foreground red, background blue
    PIColorServicesProc cs = Rec().colorServices;
    EXPECT_EQ(cs(nullptr), PI_ERR_PARAM);

    CPIHost::SetColorChooser(Chooser);
    PIColorServicesInfo info{};
    info.selector = PI_COLOR_CHOOSE;
    info.resultSpace = PI_SPACE_RGB;
    EXPECT_EQ(cs(&info), 0);
    EXPECT_EQ(g_chooserCalls, 1);
    // The picker opens on the background colour, not on the zero components passed in the request.
    EXPECT_EQ(g_chooserStart, RGB(0, 0, 255));
    EXPECT_EQ(info.colorComponents[0], 10);
    EXPECT_EQ(info.colorComponents[1], 20);
    EXPECT_EQ(info.colorComponents[2], 30);
    info = PIColorServicesInfo{};
    info.resultSpace = PI_SPACE_GREY;
    EXPECT_EQ(cs(&info), 0);
    // Grey takes the red component as it is: RGB(10, 20, 30) gives 10, where a weighted luminance
    // would give about 18.
    EXPECT_EQ(info.colorComponents[0], 10);
    EXPECT_EQ(info.colorComponents[1], 0);
    // Cancelled: the starting colour.
    CPIHost::SetColorChooser(Refuser);
    info = PIColorServicesInfo{};
    EXPECT_EQ(cs(&info), 0);
    // Blue is 255 from the background, not the 3 that Refuser wrote, and a cancel still returns 0.
    EXPECT_EQ(info.colorComponents[2], 255);
    // The chooser is set on the class, not on one host object, so it would otherwise stay in place
    // for later tests.
    CPIHost::SetColorChooser(nullptr);

    struct Case {
        int16_t selector, space;
        int32_t special;
        int16_t result;
        int16_t c0, c1, c2;
    };
    // Special colour 0 is the foreground and 1 the background. A grey result fills only the first
    // component. Space 2, convert and sample point return 0 but write nothing, while the unknown
    // selector 9 is an error.
    const Case cases[] = {
        {PI_COLOR_GETSPECIAL, PI_SPACE_RGB, 0, 0, 255, 0, 0},  {PI_COLOR_GETSPECIAL, PI_SPACE_RGB, 1, 0, 0, 0, 255},
        {PI_COLOR_GETSPECIAL, PI_SPACE_GREY, 0, 0, 255, -1, -1}, {PI_COLOR_GETSPECIAL, 2, 0, 0, -1, -1, -1},
        {PI_COLOR_CONVERT, PI_SPACE_RGB, 0, 0, -1, -1, -1},    {PI_COLOR_SAMPLEPOINT, PI_SPACE_RGB, 0, 0, -1, -1, -1},
        {9, PI_SPACE_RGB, 0, PI_ERR_PARAM, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.selector) + "/" + std::to_string(c.space) + "/" + std::to_string(c.special));
        info = PIColorServicesInfo{};
        info.selector = c.selector;
        info.resultSpace = c.space;
        info.selectorParameter.specialColorID = c.special;
        // Zero is a valid component, so -1 marks the ones the call left alone.
        info.colorComponents[0] = info.colorComponents[1] = info.colorComponents[2] = -1;
        EXPECT_EQ(cs(&info), c.result);
        EXPECT_EQ(info.colorComponents[0], c.c0);
        EXPECT_EQ(info.colorComponents[1], c.c1);
        EXPECT_EQ(info.colorComponents[2], c.c2);
    }
}

TEST_F(HostTest, AbortTestAndProgress)
{
    MemImage src(16, 4, 4), res(16, 4, 4);
    MemImage mask = FullMask(4, 4);
    // Hands over the progress callback without starting a run, so the test can drive progressProc
    // step by step.
    PIHost()->TakeArguments(owner, 0, 0, &res, src.supplier(), 0, 0, mask.supplier(), Progress, nullptr, &kept);
    const FilterRecord& r = Rec();
    g_progress.cancelAt = 2;
    EXPECT_EQ(r.abortProc(), 0);
    r.progressProc(1, 10);  // opens the display
    EXPECT_EQ(r.abortProc(), 0);
    r.progressProc(2, 10);
    EXPECT_EQ(r.abortProc(), 0);
    r.progressProc(3, 10);  // answered with a cancel
    EXPECT_EQ(r.abortProc(), 1);
    r.progressProc(4, 10);
    // The cancel is remembered: a further progress report doesn't clear it.
    EXPECT_EQ(r.abortProc(), 1);
    // The first report only opens the display and arrives as 0 of 100, so its own 1 of 10 is never
    // passed on. Reports continue to be forwarded after the cancel.
    EXPECT_EQ(g_progress.calls, (std::vector<std::vector<long>>{{0, 0, 100}, {1, 2, 10}, {1, 3, 10}, {1, 4, 10}}));
    // A run starts afresh.
    script.emptyAtStart = 1;
    ASSERT_EQ(Run(src, res, &mask), 0);
    EXPECT_EQ(r.abortProc(), 0);
}

TEST_F(HostTest, AdvanceStateOutsideARunFails)
{
    // The callback is present even when no run is active, and it answers with an error code.
    EXPECT_EQ(Rec().advanceState(), PI_ERR_MEMORY);
}
