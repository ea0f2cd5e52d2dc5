// The tool runners against the fixture tools: one tool per class and output style, the
// statuses of the runners and the image conversions of the named-tools library.
#include <gtest/gtest.h>

#include <string>

#include "site_harness.h"
#include "site_texts.h"
#include "sitefix.h"
#include "toolrun.h"

using namespace sitetest;

namespace {

constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kColour = 0x0A00FF;   // red 255, green 0, blue 10 as "(255,0,10)"

std::string Params(int action) { return std::to_string(action) + ",(255,0,10)"; }

}  // namespace

TEST(ToolRunInPlace, FillsTheSelectionAndShowsProgress)
{
    TestHost& host = Host();
    WARef image(NewImage(WA_KIND_TRUE, 8, 6, kWhite));
    Frg sel(Rect(2, 1, 3, 2));
    int opens = host.progressOpens;
    ASSERT_TRUE(RunToolOnImage(Site(), "Site_InPlace", image.get(), Params(0).c_str(), "%d,%c", sel.get()));
    EXPECT_EQ(LastToolStatus(), 0);
    EXPECT_TRUE(BlockIs(image.get(), QNRect{2, 1, 3, 2}, kColour, kWhite));
    EXPECT_EQ(host.progressOpens, opens + 1);
}

// Esc during the run: the tool interface reports the cancel (1) through the runner.
TEST(ToolRunInPlace, CancelAtAProgressStep)
{
    TestHost& host = Host();
    WARef image(NewImage(WA_KIND_TRUE, 4, 4, kWhite));
    Frg sel(Rect(0, 0, 4, 4));
    int steps = host.progressSteps;
    host.cancelAtStep = true;
    BOOL ok = RunToolOnImage(Site(), "Site_InPlace", image.get(), Params(0).c_str(), "%d,%c", sel.get());
    host.cancelAtStep = false;
    EXPECT_FALSE(ok);
    EXPECT_EQ(LastToolStatus(), 1);
    EXPECT_EQ(host.progressSteps, steps + 1) << "the run stops at the first step";
}

TEST(ToolRunInPlace, GreyImageTakesTheLevel)
{
    WARef image(NewImage(WA_KIND_GRAY, 5, 5, 200));
    Frg sel(Rect(0, 0, 5, 2));
    ASSERT_TRUE(RunToolOnImage(Site(), "Site_InPlace", image.get(), "0,(40,1,2)", "%d,%c", sel.get()));
    EXPECT_TRUE(BlockIs(image.get(), QNRect{0, 0, 5, 2}, 40, 200));
}

// Failures end the run with their status and leave the image as it was.
TEST(ToolRunInPlace, FailuresKeepTheImage)
{
    struct Case {
        const char* name;
        const char* tool;
        std::string text;
        std::string format;
        int status;
    };
    const Case cases[] = {
        {"tool refuses", "Site_InPlace", Params(SITEFIX_FAIL), "%d,%c", SITEFIX_FAIL_STATUS},
        {"unknown tool", "No_Such_Tool", Params(0), "%d,%c", TOOLRUN_NO_TOOL},
        {"value longer than its buffer", "Site_InPlace", "0,(255,0,10),[" + std::string(40, 'v') + "]",
         "%d,%c,%s", TOOLRUN_VALUE_TOO_LONG},
        {"conversion longer than its buffer", "Site_InPlace", Params(0), "%d,%c" + std::string(40, 'c'),
         TOOLRUN_VALUE_TOO_LONG},
    };
    for (const Case& c : cases) {
        WARef image(NewImage(WA_KIND_TRUE, 6, 4, kWhite));
        Frg sel(Rect(0, 0, 6, 4));
        EXPECT_FALSE(RunToolOnImage(Site(), c.tool, image.get(), c.text.c_str(), c.format.c_str(), sel.get())) << c.name;
        EXPECT_EQ(LastToolStatus(), c.status) << c.name;
        EXPECT_TRUE(BlockIs(image.get(), QNRect{0, 0, 0, 0}, 0, kWhite)) << c.name;
    }
}

// A string value reaches the tool; the list ends at a value that cannot be converted
// and the run goes on with what was set.
TEST(ToolRunInPlace, ListEndsAtAnIncompleteValue)
{
    WARef image(NewImage(WA_KIND_TRUE, 4, 4, kWhite));
    Frg sel(Rect(0, 0, 4, 4));
    // The colour lacks its third number: parameter 1 keeps its zero and the tool paints black.
    ASSERT_TRUE(RunToolOnImage(Site(), "Site_InPlace", image.get(), "0,(255,0),[a,b]", "%d,%c,%s", sel.get()));
    EXPECT_TRUE(BlockIs(image.get(), QNRect{0, 0, 4, 4}, 0, kWhite));
}

// Fragment-producing tools: the result is written back through the insert tool, centred
// on the selection, or where the tool's placement points say.
TEST(ToolRunFragment, PlacesTheResult)
{
    struct Case {
        const char* name;
        const char* tool;
        QNRect selection;
        QNRect expected;
    };
    const Case cases[] = {
        // A selection at the origin: the result covers it exactly.
        {"centred at the origin", "Site_Fragment", {0, 0, 4, 2}, {0, 0, 4, 2}},
        // Result 7 x 4 (the offset added) with the tool's rows at (3, 2) inside it: those
        // rows are centred on the selection, so they cover it exactly (the whole result
        // centred would put them at (5, 3)).
        {"centred off the origin", "Site_Fragment", {3, 2, 4, 2}, {3, 2, 4, 2}},
        // Placement points (6, 5) - (1, 1): the result's corner at (5, 4).
        {"placement points", "Site_Placed", {0, 0, 4, 2}, {5, 4, 4, 2}},
    };
    for (const Case& c : cases) {
        WARef image(NewImage(WA_KIND_TRUE, 12, 10, kWhite));
        Frg sel(Rect(c.selection.x, c.selection.y, c.selection.width, c.selection.height));
        ASSERT_TRUE(RunToolOnImage(Site(), c.tool, image.get(), Params(0).c_str(), "%d,%c", sel.get()))
            << c.name << " status " << LastToolStatus();
        EXPECT_TRUE(BlockIs(image.get(), c.expected, kColour, kWhite)) << c.name;
        EXPECT_NE(GetFragmentType(sel.get()), -1) << c.name << ": the caller's fragment stays";
    }
}

TEST(ToolRunFragment, FailureKeepsTheImage)
{
    WARef image(NewImage(WA_KIND_TRUE, 8, 8, kWhite));
    Frg sel(Rect(1, 1, 3, 3));
    EXPECT_FALSE(RunToolOnImage(Site(), "Site_Fragment", image.get(), Params(SITEFIX_FAIL).c_str(), "%d,%c", sel.get()));
    EXPECT_EQ(LastToolStatus(), SITEFIX_FAIL_STATUS);
    EXPECT_TRUE(BlockIs(image.get(), QNRect{0, 0, 0, 0}, 0, kWhite));
}

// A class-1 tool run on the image: its result is copied back only when kind, width and
// height match; no result is a success that changes nothing.
TEST(ToolRunCopyBack, ResultsByShape)
{
    struct Case {
        const char* name;
        int action;
        bool ok;
        int status;
        DWORD pixels;
    };
    const Case cases[] = {
        {"same shape copied", SITEFIX_NORMAL, true, 0, kColour},
        {"no result", SITEFIX_NOTHING, true, 0, kWhite},
        {"wider result refused", SITEFIX_WIDER, false, TOOLRUN_WRONG_CLASS, kWhite},
        {"other kind refused", SITEFIX_OTHER_KIND, false, TOOLRUN_WRONG_CLASS, kWhite},
        {"tool fails", SITEFIX_FAIL, false, SITEFIX_FAIL_STATUS, kWhite},
    };
    for (const Case& c : cases) {
        WARef image(NewImage(WA_KIND_TRUE, 5, 4, kWhite));
        Frg sel(Rect(0, 0, 2, 2));
        EXPECT_EQ(RunToolOnImage(Site(), "Site_Image", image.get(), Params(c.action).c_str(), "%d,%c", sel.get()) != 0,
                  c.ok)
            << c.name;
        EXPECT_EQ(LastToolStatus(), c.status) << c.name;
        EXPECT_TRUE(BlockIs(image.get(), QNRect{0, 0, 5, 4}, c.pixels, 0)) << c.name;
        EXPECT_EQ(image->m_nRefCount, 1) << c.name;
    }
}

TEST(ToolRunNewImage, OnlyClassOneMakesAnImage)
{
    struct Case {
        const char* name;
        const char* tool;
        int action;
        int status;
        int width;   // of the result, 0 for none
    };
    const Case cases[] = {
        {"same size", "Site_Image", SITEFIX_NORMAL, 0, 5},
        {"wider", "Site_Image", SITEFIX_WIDER, 0, 6},
        {"no result", "Site_Image", SITEFIX_NOTHING, TOOLRUN_WRONG_CLASS, 0},
        {"tool fails", "Site_Image", SITEFIX_FAIL, SITEFIX_FAIL_STATUS, 0},
        {"in-place tool", "Site_InPlace", SITEFIX_NORMAL, TOOLRUN_WRONG_CLASS, 0},
        {"fragment tool", "Site_Fragment", SITEFIX_NORMAL, TOOLRUN_WRONG_CLASS, 0},
        {"unknown tool", "No_Such_Tool", SITEFIX_NORMAL, TOOLRUN_NO_TOOL, 0},
    };
    for (const Case& c : cases) {
        WARef image(NewImage(WA_KIND_TRUE, 5, 4, kWhite));
        WA* result = nullptr;
        EXPECT_EQ(RunToolForNewImage(Site(), c.tool, image.get(), &result, Params(c.action).c_str(), "%d,%c") != 0,
                  c.status == 0)
            << c.name;
        EXPECT_EQ(LastToolStatus(), c.status) << c.name;
        WARef owned(result);
        if (c.width) {
            ASSERT_NE(result, nullptr) << c.name;
            EXPECT_EQ(result->GetW(), c.width) << c.name;
            EXPECT_EQ(result->m_nRefCount, 1) << c.name << ": the caller's one reference";
            EXPECT_EQ(PixelAt(result, 0, 0), kColour) << c.name;
        } else {
            EXPECT_EQ(result, nullptr) << c.name;
        }
        EXPECT_TRUE(BlockIs(image.get(), QNRect{0, 0, 0, 0}, 0, kWhite)) << c.name;
    }
}

// Classes 3 to 5 fit no runner; a class 3 to 5 at format index 0 decides for every kind.
TEST(ToolRunClasses, OtherClassesGive114)
{
    for (const char* tool : {"Site_Class3", "Site_Class4", "Site_Class5"})
        for (int kind : {WA_KIND_BW, WA_KIND_GRAY, WA_KIND_TRUE}) {
            WARef image(NewImage(kind, 4, 4, 0));
            Frg sel(Rect(0, 0, 4, 4));
            QNINST inst = QNCreateTool(Site(), tool);
            ASSERT_NE(inst, nullptr) << tool;
            EXPECT_EQ(GetToolImageClass(Site(), inst, image.get()), tool[10] - '0') << tool << " kind " << kind;
            QNDeleteTool(Site(), inst);
            EXPECT_FALSE(RunToolOnImage(Site(), tool, image.get(), "", "", sel.get())) << tool;
            EXPECT_EQ(LastToolStatus(), TOOLRUN_WRONG_CLASS) << tool << " kind " << kind;
            WA* result = nullptr;
            EXPECT_FALSE(RunToolForNewImage(Site(), tool, image.get(), &result, "", ""));
            EXPECT_EQ(LastToolStatus(), TOOLRUN_WRONG_CLASS) << tool << " kind " << kind;
        }
}

TEST(ToolRunClasses, FormatIndexOfKinds)
{
    const int kinds[] = {WA_KIND_BW, WA_KIND_PAL4, WA_KIND_PAL8, WA_KIND_GRAY, WA_KIND_TRUE};
    for (int i = 0; i < 5; ++i) {
        WARef image(NewImage(kinds[i], 2, 2, 0));
        EXPECT_EQ(ToolFormatIndex(image.get()), i);
    }
    EXPECT_EQ(ToolFormatIndex(nullptr), 4);
}

// The brushes' run inside a dab: the tool stays, the edge degree and the progress switch
// come back, no progress is shown.
TEST(ToolRunEllipse, RunsQuietlyAndRestores)
{
    TestHost& host = Host();
    host.edge = 10;
    WARef image(NewImage(WA_KIND_TRUE, 10, 10, kWhite));
    QNINST tool = QNCreateTool(Site(), "Site_InPlace");
    ASSERT_NE(tool, nullptr);
    int opens = host.progressOpens;
    int changes = host.edgeChanges;
    RECT dab{2, 2, 6, 6};
    EXPECT_TRUE(RunToolInEllipse(tool, image.get(), Params(0).c_str(), "%d,%c", &dab, 5));
    EXPECT_EQ(host.edge, 10);
    EXPECT_EQ(host.edgeChanges, changes + 2);
    EXPECT_TRUE(host.progressEnabled);
    EXPECT_EQ(host.progressOpens, opens);
    EXPECT_EQ(PixelAt(image.get(), 4, 4), kColour);   // the dab's centre
    EXPECT_EQ(PixelAt(image.get(), 0, 0), kWhite);
    EXPECT_EQ(PixelAt(image.get(), 8, 8), kWhite);
    // Still usable: the runner did not delete it.
    EXPECT_TRUE(RunToolInEllipse(tool, image.get(), Params(0).c_str(), "%d,%c", &dab, 5));
    EXPECT_EQ(QNDeleteTool(Site(), tool), 0);
}

TEST(ToolRunRequest, FieldsStayInTheirBuffers)
{
    char name[kToolRequestName];
    EXPECT_TRUE(SetToolRequestField(name, sizeof name, "Change_Size"));
    EXPECT_STREQ(name, "Change_Size");
    EXPECT_TRUE(SetToolRequestField(name, sizeof name, std::string(63, 'n').c_str()));
    EXPECT_FALSE(SetToolRequestField(name, sizeof name, std::string(64, 'n').c_str()));
    EXPECT_STREQ(name, "");
    char text[kToolRequestText];
    EXPECT_FALSE(SetToolRequestField(text, sizeof text, std::string(200, 't').c_str()));
    EXPECT_STREQ(text, "");
}

TEST(ToolRunConvert, ConvertsThroughTheNamedTools)
{
    Host();
    struct Case {
        void (*convert)(WA*, WA**);
        int kind;
    };
    const Case cases[] = {{ConvertImageTo8g, WA_KIND_GRAY}, {ConvertImageTo8p, WA_KIND_PAL8},
                          {ConvertImageTo1, WA_KIND_BW}, {ConvertImageTo4p, WA_KIND_PAL4}};
    for (const Case& c : cases) {
        WARef source(NewImage(WA_KIND_TRUE, 6, 5, 0x808080));
        for (int x = 0; x < 6; ++x)
            source->RowBits(2)[x * 3] = BYTE(x * 40);   // a few colours to choose a palette from
        WA* out = nullptr;
        c.convert(source.get(), &out);
        ASSERT_NE(out, nullptr) << c.kind;
        char error[256] = {};
        QNGetError(Site(), error, sizeof error);
        ASSERT_NE(out, source.get()) << c.kind << ": " << error;
        WARef owned(out);
        EXPECT_EQ(out->m_nKind, c.kind);
        EXPECT_EQ(out->GetW(), 6);
        EXPECT_EQ(out->GetH(), 5);
        EXPECT_EQ(source->m_nRefCount, 1);
        WA* back = nullptr;
        ConvertImageTo24(out, &back);
        WARef backOwned(back != out ? back : nullptr);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_nKind, WA_KIND_TRUE);
    }
}

TEST(ToolRunConvert, MissingToolSaysSoAndKeepsTheSource)
{
    Host();
    WARef source(NewImage(WA_KIND_TRUE, 3, 3, 0x123456));
    WA* out = nullptr;
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        ConvertImageByTool(source.get(), &out, "Convert_To_Nothing");
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.TextOf(0), "Internal application ERROR! May be some filesare corrupted!");
        EXPECT_EQ(answers.shown()[0].caption, "QN Vazuduv v.2.0: Warning");
    }
    EXPECT_EQ(out, source.get());
    EXPECT_EQ(source->m_nRefCount, 1);
    EXPECT_EQ(PixelAt(source.get(), 1, 1), 0x123456u);
    char error[128] = {};
    QNGetError(Site(), error, sizeof error);
    EXPECT_STREQ(error, "Convert DLL");
}
