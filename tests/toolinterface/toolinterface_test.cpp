// The tool interface driven as the paint program drives it: the test host's site, the
// fixture tool library, registration, parameters of every type, the run and its call
// order, the row hand-back into every image kind, kept messages, progress, panes, hooks
// and the checks every call makes on its handles and arguments.
#include <gtest/gtest.h>

#include "fixture.h"
#include "qdtest.h"
#include "toolsite.h"
#include "win/image_ref.h"

#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the full path from the test binaries' folder, so the library is found whatever the
// current directory is.
std::string Lib(const char* name) { return qdtest::BinDir() + "\\" + name; }

// Reads the text of the site's current error. The buffer starts zeroed, so the result is an empty
// string if the call writes nothing. Tests that need just the code call QNGetError with no buffer
// instead.
std::string ErrorText(SitePrivateData* site)
{
    char text[512] = {};
    QNGetError(site, text, sizeof text);
    return text;
}

// A site with the fixture library registered, freed at the end of each test.
class ToolInterface : public ::testing::Test {
protected:
    // The order matters: the host is built on the INI path, registration needs the host's site,
    // and GetModuleHandle finds the fixture because registration has loaded it. A failed ASSERT
    // here skips the test body, but TearDown still runs, with tools_ still empty.
    void SetUp() override
    {
        ini_ = temp_.file("host.ini");
        host_ = std::make_unique<toolhost::ToolSite>(ini_);
        ASSERT_NE(host_->Init(), 0);
        ASSERT_EQ(QNAddToolLibrary(site(), Lib("qdtoolfix.dll").c_str()), QN_OK) << ErrorText(site());
        HMODULE fixture = GetModuleHandleA("qdtoolfix.dll");
        ASSERT_NE(fixture, nullptr);
        // GetProcAddress returns a generic function pointer, and the cast through void* gives it
        // the type from fixture.h. Nothing checks that type against the export, so the typedef and
        // the library must be changed together.
        log_ = reinterpret_cast<FixtureLogProc>(reinterpret_cast<void*>(GetProcAddress(fixture, "FixtureLog")));
        clear_ = reinterpret_cast<FixtureClearLogProc>(reinterpret_cast<void*>(GetProcAddress(fixture, "FixtureClearLog")));
        ASSERT_TRUE(log_ && clear_);
        // Drops whatever registration logged, so that tests can compare the whole log with an
        // exact string that starts at the tool's Init.
        clear_();
        QNResetError(site());
    }
    // Runs after the locals of the test body are gone, so a tool left in tools_ may hold the last
    // reference to its image until it is deleted here. Tools go before the host because
    // QNDeleteTool needs the site.
    void TearDown() override
    {
        for (QNINST t : tools_)
            QNDeleteTool(site(), t);
        host_.reset();
    }

    SitePrivateData* site() { return host_->site(); }
    // Each tool made is noted for TearDown. A null result is passed on but not noted, so TearDown
    // has no null handle to delete.
    QNINST Create(const char* name)
    {
        QNINST t = QNCreateTool(site(), name);
        if (t)
            tools_.push_back(t);
        return t;
    }
    // A tool with its input image and some of its integer parameters set.
    QNINST CreateOn(const char* name, WA* image, std::initializer_list<std::pair<int, int>> ints = {})
    {
        // Failures are reported with EXPECT because ASSERT can't be used in a function that
        // returns a value, so callers have to check for null themselves. The image is set first
        // and then the integers in list order, and the tool's log shows them in that order.
        QNINST t = Create(name);
        EXPECT_NE(t, nullptr) << name;
        if (!t)
            return nullptr;
        // The interface reads a value through a pointer to it, so an image parameter takes the
        // address of the image pointer, not the pointer itself.
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &image), QN_OK);
        for (auto v : ints)
            EXPECT_EQ(QNSetParameter(site(), t, v.first, 0, &v.second), QN_OK) << "id " << v.first;
        return t;
    }
    // For tests that look at what deletion leaves behind, such as the Term entry or the reference
    // counts. The tool leaves tools_ first, or TearDown would delete the same handle a second
    // time.
    void Delete(QNINST t)
    {
        tools_.erase(std::remove(tools_.begin(), tools_.end(), t), tools_.end());
        EXPECT_EQ(QNDeleteTool(site(), t), QN_OK);
    }
    std::string Log() const { return log_(); }
    // Gives the tool's live block, not a copy, so a test sees at once what a call stored there.
    // The pointer must not be used after the tool is deleted.
    FixtureBlock* BlockOf(QNINST t)
    {
        // The site is a handle every call accepts; tools see the same block.
        return static_cast<FixtureBlock*>(QNGetDataAddress(reinterpret_cast<QNHOST>(site()), t));
    }

    // Declared first and so destroyed last: the folder object outlives the host that was given a
    // path inside it.
    qdtest::TempDir temp_;
    std::string ini_;
    std::unique_ptr<toolhost::ToolSite> host_;
    // The tools still to be deleted by TearDown. Create adds to it and Delete takes away.
    std::vector<QNINST> tools_;
    FixtureLogProc log_ = nullptr;
    FixtureClearLogProc clear_ = nullptr;
};

using win::ImageRef;
// The new image starts with one reference, which the caller hands to an ImageRef. The cast gives
// the null palette a pointer type, so that the constructor taking a palette pointer is the one
// chosen.
WA* NewImage(int kind, int w, int h) { return new WA(kind, w, h, static_cast<const PALETTEENTRY*>(nullptr)); }
// The place a tool interface call reads an image parameter from.
struct ImageValue {
    // Wraps the result of get(), which has no address of its own. The conversion yields the
    // address of p, and the temporary lives until the end of the full expression, so the pointer
    // holds for the call it is passed to but must not be stored.
    WA* p;
    operator void*() { return &p; }
};

// ---- registration ---------------------------------------------------------------------

TEST_F(ToolInterface, FixtureToolsRegisterUnderTheirNames)
{
    int a = QNGetRegToolIDNumber(site(), "Fixture_InPlace");
    int b = QNGetRegToolIDNumber(site(), "Fixture_NewImage");
    int c = QNGetRegToolIDNumber(site(), "Fixture_Minimal");
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_GT(c, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    // An unknown name is no failure of the lookup, which answers 0, below the positive numbers of
    // real tools. Creating by that name does fail, and it leaves the error code checked next.
    EXPECT_EQ(QNGetRegToolIDNumber(site(), "No_Such_Tool"), 0);
    EXPECT_EQ(QNCreateTool(site(), "No_Such_Tool"), nullptr);
    EXPECT_EQ(QNGetError(site(), nullptr, 0), QN_ERR_NOTREGISTERED);
    // Taking up the same library again changes nothing.
    EXPECT_EQ(QNAddToolLibrary(site(), Lib("qdtoolfix.dll").c_str()), QN_OK);
    // Tools are identified by number, so taking up the library again must not renumber them.
    EXPECT_EQ(QNGetRegToolIDNumber(site(), "Fixture_InPlace"), a);
    EXPECT_EQ(QNGetRegToolIDNumber(site(), "Fixture_Minimal"), c);
}

TEST_F(ToolInterface, BrokenLibrariesAreSkippedWithTheirErrorKept)
{
    // The kept text has to name the library, because QN_ERR_CREATE is the same for each of the
    // failures tried here.
    EXPECT_EQ(QNAddToolLibrary(site(), Lib("qdtoolbad.dll").c_str()), QN_ERR_CREATE);
    EXPECT_NE(ErrorText(site()).find("qdtoolbad"), std::string::npos) << ErrorText(site());

    std::string notADll = temp_.file("notatool.dll");
    // Nine bytes of plain text under a .dll name: the system can't load it as a module, and the
    // error still has to name the file.
    ASSERT_TRUE(qdtest::WriteFileBytes(notADll, {'n', 'o', 't', ' ', 'a', ' ', 'd', 'l', 'l'}));
    EXPECT_EQ(QNAddToolLibrary(site(), notADll.c_str()), QN_ERR_CREATE);
    EXPECT_NE(ErrorText(site()).find("notatool"), std::string::npos) << ErrorText(site());
    // A library without ToolEntryPoint.
    EXPECT_EQ(QNAddToolLibrary(site(), Lib("Qdwa.dll").c_str()), QN_ERR_CREATE);

    // The good tools are still there and run.
    QNINST t = Create("Fixture_Minimal");
    ASSERT_NE(t, nullptr);
    // This run has no input image and still succeeds. A missing image is thus accepted by this
    // tool, while an image of a kind it doesn't take gives QN_ERR_NOIMAGE in a later test.
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_OK);
}

// ---- parameters -----------------------------------------------------------------------

struct ValueCase {
    // One parameter to round-trip: its id, the byte offset of its field in FixtureBlock, and its
    // value as a row of ints. The number of ints is also the expected dimension, so {640, 480}
    // stands for a parameter of dimension 2.
    int id;
    size_t offset;
    std::vector<int> value;
};

// Each value is checked three ways: raw in the tool's block, through QNGetParameter and by its
// dimension. Comparing the raw bytes shows that the interface wrote to the registered offset,
// which a matching pair of set and get alone would not prove.
TEST_F(ToolInterface, ValueParametersRoundTripAtTheirOffsets)
{
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    const ValueCase cases[] = {
        {0, offsetof(FixtureBlock, action), {7}},
        {1, offsetof(FixtureBlock, value1), {-123456}},
        {2, offsetof(FixtureBlock, convention), {3}},
        {3, offsetof(FixtureBlock, value4), {0x12345678}},
        {4, offsetof(FixtureBlock, point), {-5, 9}},
        {5, offsetof(FixtureBlock, rect), {1, 2, 30, 40}},
        {QN_PARAM_RESULTSIZE, offsetof(FixtureBlock, size), {640, 480}},
        {QN_PARAM_RESULTDPI, offsetof(FixtureBlock, dpi), {int(WAPackDPI(300, 150))}},
        {QN_PARAM_QUIET, offsetof(FixtureBlock, quiet), {1}},
    };
    // Taken as char* because the offsets count bytes.
    char* block = reinterpret_cast<char*>(BlockOf(t));
    ASSERT_NE(block, nullptr);
    for (const ValueCase& c : cases) {
        SCOPED_TRACE("id " + std::to_string(c.id));
        std::vector<int> value = c.value;
        EXPECT_EQ(QNSetParameter(site(), t, c.id, 0, value.data()), QN_OK);
        EXPECT_EQ(memcmp(block + c.offset, value.data(), value.size() * sizeof(int)), 0);
        // One int more than the value needs, all preset to a pattern. For the rectangle that is
        // five ints: the read must fill the first four and leave the fifth at 0x5A5A5A5A.
        std::vector<int> back(value.size() + 1, 0x5A5A5A5A);
        EXPECT_EQ(QNGetParameter(site(), t, c.id, 0, back.data()), QN_OK);
        EXPECT_EQ(std::vector<int>(back.begin(), back.end() - 1), value);
        EXPECT_EQ(back.back(), 0x5A5A5A5A) << "a read wrote past the value";
        EXPECT_EQ(QNGetParamDimension(site(), t, c.id), int(value.size()));
    }
    // A parameter with access flag 4 goes through the tool's own entries both ways.
    int owned = 5;
    EXPECT_EQ(QNSetParameter(site(), t, 8, 0, &owned), QN_OK);
    int read = 0;
    EXPECT_EQ(QNGetParameter(site(), t, 8, 0, &read), QN_OK);
    // 5 was stored and 1005 comes back, so the value passed through the fixture's own code. A
    // plain copy out of the block would have given 5.
    EXPECT_EQ(read, 1005);
    EXPECT_NE(Log().find("Get(8)"), std::string::npos);
    // Parameters without flag 4 never reach the tool's GetParameter.
    EXPECT_EQ(Log().find("Get(0)"), std::string::npos);
}

// Follows the counts of two images through both image places. Image a goes from 1 to 2 when set,
// to 3 when read, back to 2 on Release and to 1 when b replaces it. Both are back at 1 at the end
// of a round, which the second round relies on.
TEST_F(ToolInterface, ImageParametersHoldReferencesAndReadsGiveTheCallerOne)
{
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    ImageRef a(NewImage(WA_KIND_GRAY, 4, 4)), b(NewImage(WA_KIND_TRUE, 3, 3));
    const int ids[] = {QN_PARAM_INIMAGE, 7};
    const size_t offsets[] = {offsetof(FixtureBlock, input), offsetof(FixtureBlock, image)};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("id " + std::to_string(ids[i]));
        EXPECT_EQ(QNSetParameter(site(), t, ids[i], 0, ImageValue{a.get()}), QN_OK);
        // Looks at the place in the block itself: it must hold the very image that was passed, not
        // a copy.
        EXPECT_EQ(*reinterpret_cast<WA**>(reinterpret_cast<char*>(BlockOf(t)) + offsets[i]), a.get());
        EXPECT_EQ(a.get()->m_nRefCount, 2);
        WA* got = nullptr;
        EXPECT_EQ(QNGetParameter(site(), t, ids[i], 0, &got), QN_OK);
        EXPECT_EQ(got, a.get());
        EXPECT_EQ(a.get()->m_nRefCount, 3);
        // A read hands the caller a reference of its own. Without this Release the counts below
        // would be one too high and the image would not be freed.
        got->Release();
        // Replacing lets go of the previous image; none lets go of it too.
        EXPECT_EQ(QNSetParameter(site(), t, ids[i], 0, ImageValue{b.get()}), QN_OK);
        EXPECT_EQ(a.get()->m_nRefCount, 1);
        EXPECT_EQ(b.get()->m_nRefCount, 2);
        // None is a valid address with a null pointer in it. Passing nullptr as the value itself
        // is a different case, refused with QN_ERR_PARAMVALUE.
        WA* none = nullptr;
        EXPECT_EQ(QNSetParameter(site(), t, ids[i], 0, &none), QN_OK);
        EXPECT_EQ(b.get()->m_nRefCount, 1);
    }
    // Deleting the tool gives back what its places hold.
    EXPECT_EQ(QNSetParameter(site(), t, 7, 0, ImageValue{a.get()}), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{b.get()}), QN_OK);
    Delete(t);
    EXPECT_EQ(a.get()->m_nRefCount, 1);
    EXPECT_EQ(b.get()->m_nRefCount, 1);
}

TEST_F(ToolInterface, FragmentParametersAreKeptAsCopies)
{
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    QNRect r{2, 3, 4, 5};
    QNFRG mine = CreateRectFrg(&r, FALSE);
    ASSERT_NE(mine, nullptr);
    // Both ids are made plain ints because a braced list in a range-based for needs elements of
    // one type.
    for (int id : {int(QN_PARAM_FRAGMENT), 6}) {
        SCOPED_TRACE("id " + std::to_string(id));
        EXPECT_EQ(QNSetParameter(site(), t, id, 0, &mine), QN_OK);
        QNFRG got = nullptr;
        EXPECT_EQ(QNGetParameter(site(), t, id, 0, &got), QN_OK);
        ASSERT_NE(got, nullptr);
        // Unlike images, which are shared by reference, a fragment comes back as another object.
        // The caller owns it and has to delete it.
        EXPECT_NE(got, mine);
        QNRect back{};
        GetFragmentBoundRect(got, &back);
        EXPECT_EQ(back.x, 2);
        EXPECT_EQ(back.height, 5);
        DeleteFragment(got);
    }
    DeleteFragment(mine);  // the tool's copies stay valid
    QNFRG again = nullptr;
    EXPECT_EQ(QNGetParameter(site(), t, 6, 0, &again), QN_OK);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(GetFragmentType(again), FRG_RECT);
    DeleteFragment(again);
}

struct ErrorCase {
    const char* what;
    int expected;
};

// The calls stand inside the initialiser of the table, so they all run, in order, before the loop
// compares the first result. A case that changed the tool would affect the cases below it.
TEST_F(ToolInterface, CallsCheckHandlesIdsIndicesAndValues)
{
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    int v = 1;
    // The address of a local variable is readable memory but no registered tool, so a refusal has
    // to come from looking the handle up.
    QNINST bogus = reinterpret_cast<QNINST>(&v);
    // Not an image: a kind that is no single kind bit.
    struct { int refs; int kind; int pad[30]; } fake{1, 3, {}};
    // Kind 3 has two bits set, which no real kind has. The padding gives the structure more room
    // than the two fields checked here, in case the interface reads further into it.
    WA* notAnImage = reinterpret_cast<WA*>(&fake);
    QNHOST host = reinterpret_cast<QNHOST>(site());
    const struct {
        const char* what;
        int got;
        int expected;
    } cases[] = {
        {"unknown tool handle", QNSetParameter(site(), bogus, 0, 0, &v), QN_ERR_NOTREGISTERED},
        {"unknown site handle", QNSetParameter(&v, t, 0, 0, &v), QN_ERR_NOTREGISTERED},
        {"unregistered own id", QNSetParameter(site(), t, 42, 0, &v), QN_ERR_PARAMID},
        {"unregistered id read", QNGetParameter(site(), t, -3, 0, &v), QN_ERR_PARAMID},
        {"index beyond the count", QNSetParameter(site(), t, 0, 1, &v), QN_ERR_PARAMINDEX},
        {"no value", QNSetParameter(site(), t, 0, 0, nullptr), QN_ERR_PARAMVALUE},
        {"no destination", QNGetParameter(site(), t, 0, 0, nullptr), QN_ERR_PARAMVALUE},
        {"not an image", QNSetParameter(site(), t, 7, 0, &notAnImage), QN_ERR_PARAMVALUE},
        {"default handler, unknown id", QNDefSetParameter(host, t, 99, 0, &v), QN_ERR_PARAMID},
        {"copy of an unknown type", QNCopyParameter(host, &v, &v, 5, 0), QN_ERR_PARAMVALUE},
        {"delete unknown tool", QNDeleteTool(site(), bogus), QN_ERR_NOTREGISTERED},
        {"execute unknown tool", QNToolExecute(site(), bogus, 1, 2), QN_ERR_NOTREGISTERED},
        {"out image of unknown tool", QNGetOutWA(site(), bogus, nullptr), QN_ERR_NOTREGISTERED},
        {"out rect without image", QNGetOutRect(site(), nullptr, nullptr, nullptr, 1), QN_ERR_PARAMVALUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.expected);
    }
    EXPECT_EQ(QNGetDataAddress(host, bogus), nullptr);
    // All bits set is the answer for an unknown tool and for the unknown format 5. A result of 0
    // is a valid answer: the format is known and no flags are set.
    EXPECT_EQ(QNGetCapsFlags(site(), bogus, 0), 0xFFFFFFFFu);
    EXPECT_EQ(QNGetCapsFlags(site(), t, 5), 0xFFFFFFFFu);
    EXPECT_EQ(QNGetCapsFlags(site(), t, QN_FORMAT_TRUE), 0u);
    // The value the refused image call found stays untouched in the place.
    EXPECT_EQ(BlockOf(t)->image, nullptr);
    // The count is still 1, so the interface judged the kind before it took a reference.
    EXPECT_EQ(fake.refs, 1);
}

TEST_F(ToolInterface, StandardParametersATooLacksAreAcceptedAndIgnored)
{
    QNINST t = Create("Fixture_Minimal");
    ASSERT_NE(t, nullptr);
    int pair[2] = {0, 0};
    int zero = 0;
    void* none = nullptr;
    // Each id gets a value of the width its type needs: two ints for -2, a pointer for -15 and one
    // int for the others. These standard ids give QN_OK though the tool has not registered them,
    // while an unregistered id of a tool's own, such as 42 above, is an error.
    for (int id : {-2, -7, -9, -13, -14, -15})
        EXPECT_EQ(QNSetParameter(site(), t, id, 0, id == -2 ? static_cast<void*>(pair)
                                                   : id == -15 ? static_cast<void*>(&none) : &zero), QN_OK)
            << "id " << id;
    EXPECT_EQ(Log().find("MinSet(-2)"), std::string::npos) << "an unregistered id reached the tool";
}

// ---- runs -----------------------------------------------------------------------------

TEST_F(ToolInterface, RunCallsTheEntriesInOrder)
{
    // Three rows high, so the exact log below has Row(0) to Row(2). The width plays no part in the
    // log.
    ImageRef image(NewImage(WA_KIND_TRUE, 6, 3));
    QNINST t = CreateOn("Fixture_InPlace", image.get(), {{2, FIXTURE_COLOUR}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_OK) << ErrorText(site());
    // Deleted before the log is read, so that Term is in it.
    Delete(t);
    // Set(-4) and Set(2) come from CreateOn. The test doesn't set -5: the interface does so itself
    // at the start of the run, before Begin.
    EXPECT_EQ(Log(), "Init;Set(-4);Set(2);Set(-5);Begin;Row(0);Row(1);Row(2);End;Term;");
    // The tool held the image in more than one place during the run. A count of 1 shows that
    // deletion gave back all of those references.
    EXPECT_EQ(image.get()->m_nRefCount, 1);
}

TEST_F(ToolInterface, MissingOptionalEntriesAreTolerated)
{
    ImageRef image(NewImage(WA_KIND_GRAY, 5, 5));
    QNINST t = CreateOn("Fixture_Minimal", image.get(), {{0, 9}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_OK) << ErrorText(site());
    int back = 0;
    EXPECT_EQ(QNGetParameter(site(), t, 0, 0, &back), QN_OK);  // no GetParameter entry: the default handler
    EXPECT_EQ(back, 9);
    Delete(t);  // no Terminate entry
    // The log has no row entries and no set of -5, though the run succeeded: a standard parameter
    // that this tool has not registered does not reach its SetParameter.
    EXPECT_EQ(Log(), "MinInit;MinSet(-4);MinSet(0);MinBegin;MinEnd;");
    EXPECT_EQ(image.get()->m_nRefCount, 1);
}

TEST_F(ToolInterface, AKindTheToolDoesNotTakeGives114)
{
    ImageRef image(NewImage(WA_KIND_PAL8, 5, 5));
    QNINST t = CreateOn("Fixture_Minimal", image.get());
    ASSERT_NE(t, nullptr);
    // The run is refused before ProcessBegin. The same tool ran on a grey image in the test above,
    // so it is the palette image's kind that is turned down.
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_ERR_NOIMAGE);
    EXPECT_EQ(Log().find("MinBegin"), std::string::npos);
}

TEST_F(ToolInterface, RefusalShowsTheToolsKeptMessage)
{
    ImageRef image(NewImage(WA_KIND_TRUE, 4, 4));
    QNINST t = CreateOn("Fixture_InPlace", image.get(), {{0, FIXTURE_REFUSE}});
    ASSERT_NE(t, nullptr);
    qdtest::ModalAnswerer answers;
    // The answer has to be waiting before the run, because the message box is modal and
    // QNToolExecute does not return until it is closed.
    answers.Answer(IDOK);
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_ERR_MESSAGE);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].text, "Fixture refused the image!");
    EXPECT_EQ(answers.shown()[0].caption, "Fixture Tool");
    EXPECT_EQ(answers.unexpected(), 0);
    EXPECT_EQ(BlockOf(t)->keptMessage, 0) << "the tool forgets the message once shown";
    EXPECT_NE(Log().find("Begin;Help(10);"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("End"), std::string::npos) << "no ProcessEnd after a failed ProcessBegin";
    EXPECT_EQ(QNGetError(site(), nullptr, 0), QN_ERR_MESSAGE);

    // With errors frozen the tool forgets its message without showing it.
    clear_();
    EXPECT_EQ(QNFreezeError(site()), QN_OK);
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_ERR_MESSAGE);
    EXPECT_EQ(QNUnfreezeError(site()), QN_OK);
    // Still the one box from the first run. The return code is QN_ERR_MESSAGE both times, so a
    // caller can't tell from it whether the user saw anything.
    EXPECT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.unexpected(), 0);
    EXPECT_NE(Log().find("Begin;Help(11);"), std::string::npos) << Log();
}

TEST_F(ToolInterface, ARowFailureEndsTheRunButProcessEndStillRuns)
{
    ImageRef image(NewImage(WA_KIND_TRUE, 4, 4));
    QNINST t = CreateOn("Fixture_InPlace", image.get(), {{0, FIXTURE_ROW_FAILS}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_ERR_MEMORY);
    // The image has four rows and the second one fails, so rows 2 and 3 are not asked for. End
    // still runs because Begin succeeded, in contrast to the refused run above.
    EXPECT_NE(Log().find("Row(0);Row(1);End;"), std::string::npos) << Log();
}

TEST_F(ToolInterface, EscDuringTheRunCancelsWithResult1)
{
    ImageRef image(NewImage(WA_KIND_TRUE, 4, 6));
    QNINST t = CreateOn("Fixture_InPlace", image.get());
    ASSERT_NE(t, nullptr);
    // Clears the queue first, so that the key posted next is the one the run finds. It is posted,
    // not sent, because it has to wait in the queue until the run looks for messages.
    qdtest::PumpUntilIdle();
    PostMessageA(host_->mainWindow(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(host_->mainWindow(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_CANCELLED);
    EXPECT_EQ(host_->progressOpened, 1);
    EXPECT_EQ(host_->progressText, "Fixing rows...");
    // Row 0 is complete before the key is noticed, and End still follows. A cancelled run can
    // therefore leave an image changed in place in part.
    EXPECT_NE(Log().find("Begin;Row(0);End;"), std::string::npos) << Log();
    EXPECT_EQ(QNGetError(site(), nullptr, 0), QN_CANCELLED);

    // With the quiet parameter set there is no progress and so nothing to cancel.
    int quiet = 1;
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_QUIET, 0, &quiet), QN_OK);
    // The key release alone is enough to cancel, as the progress test further down shows, so this
    // run would stop if it looked for the key.
    PostMessageA(host_->mainWindow(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
    EXPECT_EQ(QNToolExecute(site(), t, 1, 2), QN_OK);
    // Still 1, the indicator of the first run: a quiet run opens none.
    EXPECT_EQ(host_->progressOpened, 1);
    // The quiet run did not take the posted key, so it is removed here while the host window still
    // exists.
    qdtest::PumpUntilIdle();
}

TEST_F(ToolInterface, SettingsGoThroughTheSitesProfile)
{
    // Written before the tool is created, because the tool has already read the number by the time
    // Create returns.
    WritePrivateProfileStringA("Fixture Tool", "Runs", "41", ini_.c_str());
    ImageRef image(NewImage(WA_KIND_GRAY, 2, 2));
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(BlockOf(t)->runs, 41);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
    EXPECT_EQ(QNToolExecute(site(), t, 1, 0), QN_OK);
    Delete(t);
    // Read after deletion, by which time the tool must have stored the number: 41 from the file
    // plus the one run makes 42.
    EXPECT_EQ(GetPrivateProfileIntA("Fixture Tool", "Runs", 0, ini_.c_str()), 42);
}

// ---- rows into every image kind --------------------------------------------------------

// The value a place of an image of `kind` holds, read back independently of the interface.
int Pixel(WA* image, int x, int y)
{
    // The packing per kind is written out here and not borrowed from the code under test, so that
    // a packing mistake there can't cancel itself out in the comparison.
    const BYTE* row = image->RowBits(y);
    switch (image->m_nKind) {
    // The leftmost pixel is the highest bit. For x = 10 this is byte 1 shifted right by 5.
    case WA_KIND_BW: return (row[x / 8] >> (7 - x % 8)) & 1;
    // An even x is the high nibble and an odd x the low one. For x = 5 this is the low nibble of
    // byte 2.
    case WA_KIND_PAL4: return (row[x / 2] >> (x % 2 ? 0 : 4)) & 15;
    // The bytes are stored blue, green, red, so the result has the layout 0x00BBGGRR, the same as
    // a colour in the row convention.
    case WA_KIND_TRUE: return row[3 * x] << 16 | row[3 * x + 1] << 8 | row[3 * x + 2];
    default: return row[x];
    }
}

int Nearest(WA* image, int r, int g, int b)
{
    // The largest possible distance is 3 * 255 * 255 = 195075, far below the starting value, so
    // the first entry is taken at once.
    int best = 0, bestD = 1 << 30;
    // The palette has as many entries as the pixel depth can address: 2, 16 or 256.
    for (int i = 0; i < (1 << image->m_nBitsPerPixel); ++i) {
        const PALETTEENTRY& e = image->Palette()[i];
        int d = (e.peRed - r) * (e.peRed - r) + (e.peGreen - g) * (e.peGreen - g) + (e.peBlue - b) * (e.peBlue - b);
        // Strictly less, so among equally near entries the lowest index stays. The conversion
        // under test has to break ties the same way.
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// What the convention's pixel becomes in an image of the kind (before: the place's old value).
int Expected(WA* image, DWORD p, int before)
{
    // Tested first because this value would otherwise pass for a colour: its top byte is not 0x01,
    // and its lower bytes read as white.
    if (p == 0xFFFFFFFFu)
        return before;
    int kind = image->m_nKind;
    // A top byte of 0x01 marks a direct index. For example 0x01000017 becomes 0x17 in an 8-bit
    // image, 7 in a 4-bit one, 1 in a 1-bit one and the grey 0x171717 in true colour.
    bool index = (p & 0xFF000000u) == 0x01000000u;
    int low = int(p & 0xFF);
    int r = int(p & 0xFF), g = int((p >> 8) & 0xFF), b = int((p >> 16) & 0xFF);
    switch (kind) {
    case WA_KIND_TRUE: return index ? (low << 16 | low << 8 | low) : (b << 16 | g << 8 | r);
    // The low byte is taken for an index and for a colour alike. For a colour this is its red
    // channel; there is no weighing of the three channels.
    case WA_KIND_GRAY: return low;
    case WA_KIND_PAL8: return index ? low : Nearest(image, r, g, b);
    case WA_KIND_PAL4: return index ? low & 15 : Nearest(image, r, g, b);
    default: return index ? low & 1 : Nearest(image, r, g, b);
    }
}

void FillStart(WA* image)
{
    for (int y = 0; y < image->GetH(); ++y) {
        BYTE* row = image->RowBits(y);
        // Neighbouring bytes and rows get different values, so a pixel written to the wrong place
        // shows up. Row 0 begins 0x35, 0x40, 0x4B and row 1 begins 0x3C; sums past 255 wrap. The
        // bytes after the last pixel of a row are filled too.
        for (int i = 0; i < image->m_nBytesPerRow; ++i)
            row[i] = BYTE(0x35 + 11 * i + 7 * y);
    }
}

TEST_F(ToolInterface, RowsOfEveryConventionLandInEveryKind)
{
    const int kinds[] = {WA_KIND_BW, WA_KIND_PAL4, WA_KIND_PAL8, WA_KIND_GRAY, WA_KIND_TRUE};
    const int conventions[] = {FIXTURE_COLOUR, FIXTURE_INDEX, FIXTURE_LEAVE, FIXTURE_PLAIN_GREY};
    for (int kind : kinds)
        for (int convention : conventions) {
            SCOPED_TRACE("kind " + std::to_string(kind) + ", convention " + std::to_string(convention));
            // A width of 13 ends in the middle of a byte for the 1-bit and 4-bit kinds: five bits
            // of the second byte, or one nibble of the seventh.
            ImageRef image(NewImage(kind, 13, 4));
            FillStart(image.get());
            // The copy has to own its pixels, since the run writes into the image itself. It
            // supplies the old value for the places a convention leaves alone.
            ImageRef before(new WA(*image.get()));
            QNINST t = Create("Fixture_InPlace");
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
            EXPECT_EQ(QNSetParameter(site(), t, 2, 0, &convention), QN_OK);
            ASSERT_EQ(QNToolExecute(site(), t, 1, 2), QN_OK) << ErrorText(site());
            Delete(t);
            int wrong = 0;
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 13; ++x) {
                    int want = Expected(image.get(), FixturePixel(convention, x, y), Pixel(before.get(), x, y));
                    // Counts each wrong pixel but describes the first three of a combination,
                    // because wrong++ runs just when a pixel differs. One mistake thus doesn't
                    // flood the output.
                    if (Pixel(image.get(), x, y) != want && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << Pixel(image.get(), x, y) << " != " << want;
                }
            EXPECT_EQ(wrong, 0);
        }
}

TEST_F(ToolInterface, NewImageToolsGetAResultOfTheRequestedSizeAndResolution)
{
    const int kinds[] = {WA_KIND_BW, WA_KIND_PAL4, WA_KIND_PAL8, WA_KIND_GRAY, WA_KIND_TRUE};
    for (int kind : kinds) {
        SCOPED_TRACE("kind " + std::to_string(kind));
        ImageRef input(NewImage(kind, 20, 10));
        // One palette entry is changed from its default. Without that, a result with a fresh
        // default palette would pass the comparison below without having taken over the input's.
        if (kind != WA_KIND_TRUE && kind != WA_KIND_GRAY) {
            PALETTEENTRY odd{10, 20, 30, 0};
            input.get()->SetPaletteEntries(1, 1, &odd);
        }
        QNINST t = Create("Fixture_NewImage");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(QNGetCapsFlags(site(), t, QN_FORMAT_GRAY) & QN_CAPS_CLASS_MASK, DWORD(QN_CLASS_NEWIMAGE));
        // Neither number matches the 20 x 10 input, so a result that took its size from the input
        // is caught.
        int size[2] = {7, 5};
        DWORD dpi = WAPackDPI(150, 75);
        int convention = FIXTURE_INDEX;
        // Setting the output to none before the run leaves it to the tool to make the result.
        WA* none = nullptr;
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{input.get()}), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, &none), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_RESULTSIZE, 0, size), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_RESULTDPI, 0, &dpi), QN_OK);
        EXPECT_EQ(QNSetParameter(site(), t, 2, 0, &convention), QN_OK);
        ASSERT_EQ(QNToolExecute(site(), t, 0, 2), QN_OK) << ErrorText(site());
        WA* result = nullptr;
        ASSERT_EQ(QNGetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, &result), QN_OK);
        ASSERT_NE(result, nullptr);
        // Takes over the reference that the read gave the caller, so the result stays alive after
        // the tool lets go of it.
        ImageRef out(result);
        EXPECT_NE(result, input.get());
        EXPECT_EQ(result->m_nKind, kind);
        EXPECT_EQ(result->GetW(), 7);
        EXPECT_EQ(result->GetH(), 5);
        EXPECT_EQ(result->GetDPI(), dpi);
        if (kind != WA_KIND_TRUE) {
            // The shift multiplies the size of one entry by the number of entries: 4 bytes become
            // 8 for 1 bit, 64 for 4 bits and 1024 for 8 bits.
            EXPECT_EQ(memcmp(result->Palette(), input.get()->Palette(), sizeof(PALETTEENTRY) << result->m_nBitsPerPixel), 0);
        }
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                ASSERT_EQ(Pixel(result, x, y), Expected(result, FixturePixel(convention, x, y), 0)) << x << "," << y;
        // Setting -1 to none lets the tool go of the result; the caller's reference remains.
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, &none), QN_OK);
        EXPECT_EQ(result->m_nRefCount, 1);
        Delete(t);
    }
}

TEST_F(ToolInterface, OutputQueriesDescribeTheRun)
{
    ImageRef image(NewImage(WA_KIND_TRUE, 9, 7));
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    WA* out = nullptr;
    // Before an input is set there is no output to name: the call fails and leaves the pointer
    // null.
    EXPECT_EQ(QNGetOutWA(site(), t, &out), QN_ERR_NOIMAGE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
    EXPECT_EQ(QNGetOutWA(site(), t, &out), QN_OK);
    EXPECT_EQ(out, image.get());
    // Three holders: the test's ImageRef, the tool's input place and the reference just handed out
    // through out. The Release below gives back the last one.
    EXPECT_EQ(image.get()->m_nRefCount, 3);
    out->Release();
    QNRect r{};
    // No fragment stands for the whole image.
    EXPECT_EQ(QNGetOutRect(site(), nullptr, image.get(), &r, 1), QN_OK);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 9);
    EXPECT_EQ(r.height, 7);
    // A fragment, its inversion and the rectangle expected on the 9 x 7 image. In the second case
    // x runs from -3 to 2, of which 0 to 2 remain, and y from 5 to 10, of which 5 and 6 remain,
    // giving 3 x 2.
    struct RectCase {
        QNRect fragment;
        BOOL inverted;
        QNRect expected;
    } cases[] = {
        {{2, 1, 3, 4}, FALSE, {2, 1, 3, 4}},
        {{-3, 5, 6, 6}, FALSE, {0, 5, 3, 2}},     // clipped to the image
        {{2, 1, 3, 4}, TRUE, {0, 0, 9, 7}},       // inverted: the whole image
        {{20, 20, 3, 3}, FALSE, {20, 20, 0, 0}},  // wholly outside: empty
    };
    for (const RectCase& c : cases) {
        QNFRG f = CreateRectFrg(&c.fragment, c.inverted);
        ASSERT_NE(f, nullptr);
        QNRect got{};
        EXPECT_EQ(QNGetOutRect(site(), f, image.get(), &got, 1), QN_OK);
        // For an empty result just the emptiness counts: either side may be zero, and the position
        // is not compared.
        if (c.expected.width) {
            EXPECT_EQ(memcmp(&got, &c.expected, sizeof got), 0) << got.x << "," << got.y << " " << got.width << "x" << got.height;
        } else {
            EXPECT_TRUE(got.width == 0 || got.height == 0);
        }
        DeleteFragment(f);
    }
    QNFRG whole = CreateEmptyFrg(1);
    EXPECT_EQ(QNGetOutRect(site(), whole, image.get(), &r, 1), QN_OK);
    EXPECT_EQ(r.width, 9);
    DeleteFragment(whole);
}

TEST_F(ToolInterface, InPlaceRowsCoverOnlyTheSelection)
{
    ImageRef image(NewImage(WA_KIND_GRAY, 10, 8));
    FillStart(image.get());
    ImageRef before(new WA(*image.get()));
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    QNRect r{3, 2, 4, 3};
    QNFRG selection = CreateRectFrg(&r, FALSE);
    int convention = FIXTURE_INDEX;
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_FRAGMENT, 0, &selection), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), t, 2, 0, &convention), QN_OK);
    // Allowed before the run, because the tool keeps its own copy of the fragment.
    DeleteFragment(selection);
    ASSERT_EQ(QNToolExecute(site(), t, 1, 2), QN_OK) << ErrorText(site());
    // The rows asked for carry image row numbers, starting at the top of the selection and not at
    // 0.
    EXPECT_NE(Log().find("Begin;Row(2);Row(3);Row(4);End;"), std::string::npos) << Log();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // The rectangle starts at 3,2 and is 4 x 3, so it covers columns 3 to 6 and rows 2 to
            // 4. Both upper bounds are exclusive.
            bool inside = x >= 3 && x < 7 && y >= 2 && y < 5;
            int want = inside ? int((x + y) & 255) : Pixel(before.get(), x, y);
            EXPECT_EQ(Pixel(image.get(), x, y), want) << x << "," << y;
        }
}

TEST_F(ToolInterface, AFragmentProducingRunWritesTheKeptOutputAndMarksTheKeptMask)
{
    ImageRef image(NewImage(WA_KIND_GRAY, 10, 8));
    FillStart(image.get());
    ImageRef before(new WA(*image.get()));
    // Relies on a new image being all zero, since pixels the run does not write are expected to
    // read 0 below.
    ImageRef blank(NewImage(WA_KIND_GRAY, 10, 8));
    QNINST t = CreateOn("Fixture_Fragment", image.get(), {{2, FIXTURE_ODD_COLUMNS}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNGetCapsFlags(site(), t, QN_FORMAT_GRAY) & QN_CAPS_STYLE_MASK, 0x10u);
    QNRect sel{2, 1, 5, 3};
    QNFRG selection = CreateRectFrg(&sel, FALSE);
    QNRect whole{0, 0, 10, 8};
    // The mask starts empty over the whole image, not just over the selection, so marks made
    // outside the selection would be seen.
    QNFRG mask = CreateEmptyMask(&whole);
    ASSERT_TRUE(selection && mask);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_FRAGMENT, 0, &selection), QN_OK);
    // The tool has no places for the output and the mask: the interface keeps them.
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, ImageValue{blank.get()}), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_MASK, 0, &mask), QN_OK);
    DeleteFragment(mask);
    DeleteFragment(selection);
    QNFRG out = nullptr;
    // Asked before the run: the output area follows from the parameters alone.
    ASSERT_EQ(QNGetOutFrg(site(), t, &out), QN_OK);
    QNRect outRect{};
    GetFragmentBoundRect(out, &outRect);
    EXPECT_EQ(memcmp(&outRect, &sel, sizeof sel), 0) << "the tool's -8";
    DeleteFragment(out);

    ASSERT_EQ(QNToolExecute(site(), t, 1, 2), QN_OK) << ErrorText(site());
    WA* source = nullptr;
    EXPECT_EQ(QNGetParameter(site(), t, QN_PARAM_SRCIMAGE, 0, &source), QN_OK);
    EXPECT_EQ(source, image.get()) << "-5 of a tool without a place is the input";
    if (source)
        source->Release();
    WA* result = nullptr;
    QNFRG resultMask = nullptr;
    ASSERT_EQ(QNGetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, &result), QN_OK);
    ASSERT_EQ(QNGetParameter(site(), t, QN_PARAM_MASK, 0, &resultMask), QN_OK);
    // The output is the very image that was passed in, since images are kept by reference. The
    // mask, being a fragment, has to be read back to see its marks, because the handle the test
    // made was copied and then deleted.
    ASSERT_EQ(result, blank.get());
    result->Release();
    ASSERT_NE(resultMask, nullptr);
    // Keeps the coverage image usable after the mask fragment is deleted on the next line.
    ImageRef coverage(GetMaskWA(resultMask));
    DeleteFragment(resultMask);
    ASSERT_NE(coverage.get(), nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            // Within the selection the run writes odd columns: x is 3 or 5 and y is 1 to 3, six
            // pixels in all. Each gets its row number as value and 255 in the mask, and the
            // skipped even columns must stay unmarked.
            bool written = x >= 2 && x < 7 && y >= 1 && y < 4 && x % 2;
            EXPECT_EQ(Pixel(blank.get(), x, y), written ? y : 0) << x << "," << y;
            EXPECT_EQ(Pixel(coverage.get(), x, y), written ? 255 : 0) << "mask " << x << "," << y;
            EXPECT_EQ(Pixel(image.get(), x, y), Pixel(before.get(), x, y)) << "the input is not written";
        }
}

// ---- panes, hooks, windows ------------------------------------------------------------

TEST_F(ToolInterface, PaneIsMadeFromTheToolsTemplateWithShiftedIds)
{
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    HWND pane = QNShowToolPane(site(), t, 0, host_->mainWindow());
    ASSERT_NE(pane, nullptr) << ErrorText(site());
    FixtureBlock* b = BlockOf(t);
    EXPECT_EQ(b->paneWindow, pane);
    // The live id of a control is its template id plus this shift, which is known once the pane
    // exists. The tool was told the same number, as the log check below shows.
    int shift = QNGetPaneIDShift(reinterpret_cast<QNHOST>(site()), b->pane);
    EXPECT_GT(shift, 0);
    EXPECT_NE(Log().find("Pane(1234," + std::to_string(shift) + ")"), std::string::npos) << Log();
    EXPECT_EQ(GetDlgItem(pane, 101), nullptr) << "template ids are not the live ids";
    HWND box = GetDlgItem(pane, 101 + shift);
    ASSERT_NE(box, nullptr);
    // A click on the check box reaches the tool's pane procedure.
    SendMessageA(box, BM_CLICK, 0, 0);
    qdtest::PumpUntilIdle();
    // The tool's pane procedure changed the field in its own block, and the read through the
    // interface that follows must give the same value.
    EXPECT_EQ(b->quiet, 1);
    int quiet = 0;
    EXPECT_EQ(QNGetParameter(site(), t, QN_PARAM_QUIET, 0, &quiet), QN_OK);
    EXPECT_EQ(quiet, 1);
    EXPECT_EQ(QNSetToolPaneActive(site(), t, 1), QN_OK);
    EXPECT_NE(Log().find("Pane(1239,1)"), std::string::npos);
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
    // Hiding a pane destroys its window, so the old handle is dead. The tool itself lives on,
    // which is why its block can still be read on the next line.
    EXPECT_FALSE(IsWindow(pane));
    EXPECT_EQ(b->paneWindow, nullptr);
    EXPECT_NE(Log().find("Pane(1235)"), std::string::npos);
    // A tool without a pane.
    QNINST m = Create("Fixture_Minimal");
    EXPECT_EQ(QNShowToolPane(site(), m, 0, host_->mainWindow()), nullptr);
}

TEST_F(ToolInterface, HookMessagesReachTheToolsHookProcedure)
{
    QNINST t = Create("Fixture_InPlace");
    ASSERT_NE(t, nullptr);
    QNHOOKMSG active{host_->mainWindow(), QN_HOOK_TOOLACTIVE, 0, 0};
    LRESULT result = -1;
    // The return value says whether the tool handled the message, and the tool's own answer comes
    // back through result.
    EXPECT_EQ(QNCallToolHook(site(), t, &active, &result), 1);
    EXPECT_EQ(result, 7);
    QNHOOKMSG other{host_->mainWindow(), WM_MOUSEMOVE, 0, 0};
    // Preset to -1 so that the 0 checked below must have been written by the call, even though the
    // tool did not handle the message.
    result = -1;
    EXPECT_EQ(QNCallToolHook(site(), t, &other, &result), 0);
    EXPECT_EQ(result, 0);
}

TEST_F(ToolInterface, ImageWindowsAreFoundByIdentityNotContent)
{
    ImageRef shown(NewImage(WA_KIND_TRUE, 8, 8));
    FillStart(shown.get());
    // Same kind, size and pixels but another object, so a search that compared content would
    // wrongly find the view.
    ImageRef twin(new WA(*shown.get()));
    HWND view = host_->OpenView(shown.get());
    ASSERT_NE(view, nullptr);
    QNHOST host = reinterpret_cast<QNHOST>(site());
    EXPECT_EQ(QNSearchWAImageWnd(host, shown.get(), 0, 0), view);
    EXPECT_EQ(QNSearchWAImageWnd(host, twin.get(), 0, 0), nullptr);
    EXPECT_EQ(QNSearchWAImageWnd(host, nullptr, 0, 0), nullptr);
    EXPECT_EQ(QNGetMainWnd(site()), host_->mainWindow());
    int* paint = QNGetImageFragPaintStruct(host, view, 0);
    ASSERT_NE(paint, nullptr);
    // Both values of the last argument give the same record, so a change made through one pointer
    // is seen through the other.
    EXPECT_EQ(paint, QNGetImageFragPaintStruct(host, view, 1));
    EXPECT_EQ(QNGetImageFragPaintStruct(host, host_->mainWindow(), 0), nullptr) << "not an image view";
    // A tool that changes the record has the window repainted when its entry returns.
    QNINST t = Create("Fixture_InPlace");
    // The window must be visible to be painted, and is shown without taking the focus. Pumping
    // until idle lets the first paints finish before the count is taken.
    ShowWindow(host_->mainWindow(), SW_SHOWNA);
    qdtest::PumpUntilIdle();
    int paints = host_->PaintsOf(view);
    int zero = 0;
    // Setting any parameter will do here: it enters and leaves one of the tool's entries, which is
    // when the interface compares the record.
    EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &zero), QN_OK);
    EXPECT_EQ(host_->PaintsOf(view), paints) << "nothing changed";
    paint[0] = 3;
    EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &zero), QN_OK);
    // No messages are pumped between the call and the count, so the repaint has to happen inside
    // QNSetParameter.
    EXPECT_EQ(host_->PaintsOf(view), paints + 1);
    host_->CloseView(view);
}

TEST_F(ToolInterface, WindowSelectionsAreHandedOutAsCopies)
{
    ImageRef shown(NewImage(WA_KIND_TRUE, 8, 8));
    HWND view = host_->OpenView(shown.get());
    QNHOST host = reinterpret_cast<QNHOST>(site());
    QNRect r0{1, 1, 2, 2};
    // The host is given this fragment to keep, so the test does not delete it. QNSetImageFrg below
    // copies instead, and there the test deletes its own.
    host_->SetSelection(view, CreateRectFrg(&r0, FALSE));
    QNRect r1{3, 3, 4, 4};
    QNFRG mine = CreateRectFrg(&r1, FALSE);
    EXPECT_EQ(QNSetImageFrg(host, view, mine, 0), QN_OK);
    EXPECT_NE(host_->SelectionOf(view), mine);
    DeleteFragment(mine);
    // The third argument chooses the selection: 0 for the current one and 1 for the one before the
    // change. Both results are copies that the caller has to delete.
    QNFRG current = QNGetImageFrg(host, view, 0, 1);
    QNFRG old = QNGetImageFrg(host, view, 1, 1);
    ASSERT_TRUE(current && old);
    QNRect a{}, b{};
    GetFragmentBoundRect(current, &a);
    GetFragmentBoundRect(old, &b);
    EXPECT_EQ(a.x, 3);
    EXPECT_EQ(b.x, 1) << "the selection before the tool changed it";
    DeleteFragment(current);
    DeleteFragment(old);
    EXPECT_EQ(QNFreeImageFrg(host, view, 0, 1), QN_OK);
    EXPECT_EQ(host_->SelectionOf(view), nullptr);
    host_->CloseView(view);
}

// ---- selecting, status-bar sources and the colour window --------------------------------

struct SelectionSeen {
    // What the handlers were told. rects and previews grow together, one entry per change, so the
    // same index in both belongs to the same call.
    std::vector<QNRect> rects;
    std::vector<int> previews;
    int done = 0;
};
// Global because the handlers are plain functions with no argument for test data. The test has to
// reset it before use.
SelectionSeen g_seen;

int WINAPI OnSelChanged(QNHOST, QNINST, QNFRG fragment, int preview)
{
    QNRect r{};
    // The rectangle is read out during the call; the handler neither keeps the fragment nor
    // deletes it.
    GetFragmentBoundRect(fragment, &r);
    g_seen.rects.push_back(r);
    g_seen.previews.push_back(preview);
    return 0;
}

int WINAPI OnSelDone(QNHOST, QNINST)
{
    ++g_seen.done;
    return 0;
}

TEST_F(ToolInterface, ADragInTheBoundWindowMakesTheHandlersFragment)
{
    g_seen = SelectionSeen();
    ImageRef shown(NewImage(WA_KIND_TRUE, 40, 30));
    HWND view = host_->OpenView(shown.get());
    QNINST t = Create("Fixture_InPlace");
    QNHOST host = reinterpret_cast<QNHOST>(site());
    QNSELHANDLER h = QNCreateSelHandler(host, OnSelChanged, OnSelDone, t);
    ASSERT_NE(h, nullptr);
    // The refused window leaves the handler usable: the next call binds it to the view.
    EXPECT_EQ(QNSetSelHandlerWnd(host, h, host_->mainWindow()), QN_ERR_PARAMVALUE) << "not an image view";
    EXPECT_EQ(QNSetSelHandlerWnd(host, h, view), QN_OK);
    EXPECT_EQ(QNSetDefFrgType(host, h, FRG_RECT), QN_OK);
    EXPECT_EQ(QNSetDefFrgType(host, h, 3), QN_ERR_PARAMVALUE);
    EXPECT_EQ(QNSetDefFrgInversion(host, h, 0), QN_OK);
    // Before selecting starts a drag is the window's own.
    qdtest::Drag(view, {5, 5}, {{9, 9}});
    EXPECT_TRUE(g_seen.rects.empty());
    EXPECT_EQ(QNBeginSelectFrg(host, h, 0, 0), QN_OK);
    qdtest::Drag(view, {5, 4}, {{8, 8}, {12, 10}});
    // At least one preview and the final change. How many previews a drag yields is left open.
    ASSERT_GE(g_seen.rects.size(), 2u);
    EXPECT_EQ(g_seen.previews.back(), 0);
    // The changes during the drag are previews, and the last one, with 0, is the finished
    // selection.
    EXPECT_EQ(g_seen.previews.front(), 1);
    EXPECT_EQ(g_seen.done, 1);
    // Window rows 4..10 are image rows 25..19 of a 30-row image shown 1:1.
    const QNRect& last = g_seen.rects.back();
    // Both end points belong to the selection: columns 5 to 12 make a width of 8, and image rows
    // 19 to 25 a height of 7. Row 19 comes from the lower end, 29 - 10.
    EXPECT_EQ(last.x, 5);
    EXPECT_EQ(last.width, 8);
    EXPECT_EQ(last.y, 19);
    EXPECT_EQ(last.height, 7);

    int source = QNRegisterSBSource(host, 2, 100, 1);
    EXPECT_GT(source, 0);
    EXPECT_EQ(QNSetStatusBarSources(host, h, 0, source), QN_OK);
    // The source can be removed while the handler still has it assigned. After that neither
    // removing nor assigning it works.
    EXPECT_EQ(QNUnregisterSBSource(host, source), QN_OK);
    EXPECT_EQ(QNUnregisterSBSource(host, source), QN_ERR_NOTREGISTERED);
    EXPECT_EQ(QNSetStatusBarSources(host, h, 0, source), QN_ERR_NOTREGISTERED);

    EXPECT_EQ(QNDeleteSelHandler(host, h), QN_OK);
    EXPECT_EQ(QNDeleteSelHandler(host, h), QN_ERR_NOTREGISTERED);
    // Remembers the count, so that the drag below shows the deleted handler is no longer called.
    size_t seen = g_seen.rects.size();
    qdtest::Drag(view, {1, 1}, {{3, 3}});
    EXPECT_EQ(g_seen.rects.size(), seen) << "the window is its own again";
    host_->CloseView(view);
}

TEST_F(ToolInterface, TheColourWindowSendsTheChosenColourToItsPane)
{
    std::vector<LPARAM> chosen;
    // Stands in for the tool's pane. Setting handled makes the 1 the answer to the colour message;
    // for other messages handled stays as it was.
    qdtest::TestWindow pane([&](HWND, UINT m, WPARAM, LPARAM l, bool& handled) -> LRESULT {
        if (m == QN_COLOR_CHOSEN) {
            chosen.push_back(l);
            handled = true;
        }
        return 1;
    });
    QNHOST host = reinterpret_cast<QNHOST>(site());
    EXPECT_FALSE(QNIsSelColorWindowOpened(host));
    HWND colours = QNOpenSelColorWindow(host, host_->mainWindow(), pane.hwnd(), RGB(0, 0, 0));
    ASSERT_NE(colours, nullptr);
    EXPECT_TRUE(QNIsSelColorWindowOpened(host));
    // Swatches are 16 pixels apart, so 16 + 8 is the middle of the second one in both directions.
    qdtest::MouseDown(colours, 16 + 8, 16 + 8);   // second row, second swatch: red
    qdtest::MouseUp(colours, 16 + 8, 16 + 8);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(COLORREF(chosen[0]), RGB(255, 0, 0));
    EXPECT_EQ(QNCloseSelColorWindow(host, colours), QN_OK);
    EXPECT_FALSE(QNIsSelColorWindowOpened(host));
    EXPECT_FALSE(IsWindow(colours));
    int r = 0, g = 0, b = 0;
    EXPECT_EQ(QNGetMonitorGamma(host, &r, &g, &b), QN_OK);
    // The three start at 0, so the call must have written them. Just their sum is checked, as with
    // 100 for each.
    EXPECT_EQ(r + g + b, 300);
}

TEST_F(ToolInterface, ProgressIndicatorsGoThroughTheSite)
{
    QNHOST host = reinterpret_cast<QNHOST>(site());
    HMODULE fixture = GetModuleHandleA("qdtoolfix.dll");
    // The text is a string of the given module, so the fixture's handle and the number go
    // together.
    QNPROGRESS p = QNOpenProgressIndicator(host, fixture, 114);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(host_->progressOpened, 1);
    EXPECT_EQ(host_->progressText, "Making image...");
    // Empties the queue so that the first step finds no key and returns 0.
    qdtest::PumpUntilIdle();
    EXPECT_EQ(QNProcessAbortProc(host, p, 1, 10), 0);
    PostMessageA(host_->mainWindow(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
    // Just the low 16 bits count: 0x10002 is step 2 and 0x1000A a total of 10. The waiting key
    // release makes the result 1.
    EXPECT_EQ(QNProcessAbortProc(host, p, 0x10002, 0x1000A), 1);   // 16-bit values
    // The step that reported the cancellation is counted as well.
    EXPECT_EQ(host_->progressSteps, 2);
    EXPECT_EQ(QNCloseProgressIndicator(host, p), QN_OK);
}

TEST_F(ToolInterface, OnlyOneSiteOfVersion1IsTakenUp)
{
    // Zeroed apart from a valid version, so its refusal comes from the site that SetUp has already
    // registered.
    SitePrivateData other{};
    other.version = 1;
    EXPECT_EQ(QNInitSitePrivateData(&other), 0) << "another site is registered";
    // A copy of the registered record at another address and with another version. It must be
    // refused, while the original pointer is accepted again below.
    SitePrivateData wrong = *site();
    wrong.version = 2;
    EXPECT_EQ(QNInitSitePrivateData(&wrong), 0);
    EXPECT_EQ(QNInitSitePrivateData(nullptr), 0);
    EXPECT_EQ(QNFreeSitePrivateData(&other), QN_ERR_NOTREGISTERED);
    EXPECT_EQ(QNInitSitePrivateData(site()), 1) << "the registered site again";
}

TEST_F(ToolInterface, FrozenErrorsSurviveTheCallsBetween)
{
    EXPECT_EQ(QNCreateTool(site(), "No_Such_Tool"), nullptr);
    EXPECT_EQ(QNGetError(site(), nullptr, 0), QN_ERR_NOTREGISTERED);
    EXPECT_EQ(QNFreezeError(site()), QN_OK);
    int v = 0;
    QNINST t = Create("Fixture_InPlace");
    // The caller still gets the code of its own failure. While errors are frozen the kept one is
    // not replaced, and the successful Create above does not clear it either.
    EXPECT_EQ(QNSetParameter(site(), t, 77, 0, &v), QN_ERR_PARAMID);
    EXPECT_EQ(QNUnfreezeError(site()), QN_OK);
    EXPECT_EQ(QNGetError(site(), nullptr, 0), QN_ERR_NOTREGISTERED);
    // A text can be kept with code 0, so the text and the code have to be read separately.
    EXPECT_EQ(QNSetErrorString(site(), 0, "Insert fragment"), QN_OK);
    EXPECT_EQ(ErrorText(site()), "Insert fragment");
    EXPECT_EQ(QNResetError(site()), QN_OK);
    EXPECT_EQ(QNGetError(site(), nullptr, 0), QN_OK);
}

}  // namespace
