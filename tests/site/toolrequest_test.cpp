// The document's tool request: run on a copy inside the selection with the
// DEFORMATIONBG switch around it, or into a new image with the selections dropped.
#include <gtest/gtest.h>

#include "site_harness.h"
#include "sitefix.h"
#include "toolrequest.h"
#include "toolrun.h"

using namespace sitetest;

namespace {

// Runs the fixture tools through the document's two request functions on a TestDoc, then checks
// the image, the undo list and the ini file. Each test walks a case table and seeds
// USEDEFORMATIONBG anew in every turn, so an untouched entry can be told from a rewritten one.
// IniInt reads the entries back, with -99 standing for a missing key.
int IniInt(const char* section, const char* key)
{
    return int(GetPrivateProfileIntA(section, key, -99, Host().ini.c_str()));
}

}  // namespace

TEST(ToolRequest, RunsOnACopyInsideTheSelection)
{
    struct Case {
        const char* name;
        bool selection;
        int action;
        bool ok;
        int seenDuringRun;   // USEDEFORMATIONBG as the tool saw it
        QNRect painted;
    };
    // With a selection the tool sees 0; without one it still sees the seeded 5. The failing run
    // expects an empty painted area.
    const Case cases[] = {
        {"with a selection", true, SITEFIX_NORMAL, true, 0, {1, 1, 2, 2}},
        {"whole image", false, SITEFIX_NORMAL, true, 5, {0, 0, 6, 5}},
        {"failing run", true, SITEFIX_FAIL, false, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Host();
        // The seed 5 differs from both the 0 seen during a run and the 1 left afterwards, so the
        // three states cannot be confused.
        WritePrivateProfileStringA("DEFORMATIONBG", "USEDEFORMATIONBG", "5", Host().ini.c_str());
        TestDoc doc(NewImage(WA_KIND_TRUE, 6, 5, 0xFFFFFF));
        WA* original = doc.image;
        if (c.selection)
            doc.selection = Rect(1, 1, 2, 2);
        doc.toolName = "Site_InPlace";
        // Yields for example "0,(1,2,3)": %d sets the action and %c the colour, which reads as
        // 0x030201 with red in the low byte.
        doc.toolParams = std::to_string(c.action) + ",(1,2,3)";
        doc.toolFormat = "%d,%c";
        EXPECT_EQ(DocRunToolRequest(&doc) != 0, c.ok) << c.name;
        // The tool writes this entry before it acts on SITEFIX_FAIL, so the failing case has a
        // value to compare too.
        EXPECT_EQ(IniInt("SiteFix", "SeenDeformationBG"), c.seenDuringRun) << c.name;
        EXPECT_EQ(IniInt("DEFORMATIONBG", "USEDEFORMATIONBG"), 1) << c.name << ": 1 after every run";
        if (c.ok) {
            EXPECT_EQ(doc.installs, 1) << c.name;
            ASSERT_EQ(doc.undo.size(), 1u) << c.name;
            EXPECT_EQ(doc.undo[0], original) << c.name << ": the old image goes onto the undo ring";
            EXPECT_TRUE(BlockIs(original, QNRect{0, 0, 0, 0}, 0, 0xFFFFFF)) << c.name << ": the old image is kept";
            EXPECT_TRUE(BlockIs(doc.image, c.painted, 0x030201, 0xFFFFFF)) << c.name;
        } else {
            EXPECT_EQ(doc.installs, 0) << c.name;
            EXPECT_TRUE(doc.undo.empty()) << c.name;
            EXPECT_EQ(doc.image, original) << c.name;
            EXPECT_TRUE(BlockIs(doc.image, c.painted, 0, 0xFFFFFF)) << c.name;
        }
    }
}

// The new-size run drops both selections first, also when it then fails, and leaves
// the DEFORMATIONBG switch alone.
TEST(ToolRequest, NewSizeDropsTheSelections)
{
    struct Case {
        const char* name;
        const char* tool;
        int action;
        bool ok;
    };
    // Success needs a new image from the tool: the second case returns none and the third tool
    // works on its input.
    const Case cases[] = {
        {"wider image", "Site_Image", SITEFIX_WIDER, true},
        {"no image", "Site_Image", SITEFIX_NOTHING, false},
        {"in-place tool", "Site_InPlace", SITEFIX_NORMAL, false},
    };
    for (const Case& c : cases) {
        Host();
        WritePrivateProfileStringA("DEFORMATIONBG", "USEDEFORMATIONBG", "7", Host().ini.c_str());
        TestDoc doc(NewImage(WA_KIND_TRUE, 4, 3, 0xFFFFFF));
        WA* original = doc.image;
        doc.selection = Rect(0, 0, 2, 2);
        doc.previous = Rect(1, 1, 2, 2);
        doc.toolName = c.tool;
        doc.toolParams = std::to_string(c.action) + ",(9,9,9)";
        doc.toolFormat = "%d,%c";
        EXPECT_EQ(DocRunToolRequestNewSize(&doc) != 0, c.ok) << c.name;
        EXPECT_EQ(doc.selection, nullptr) << c.name;
        EXPECT_EQ(doc.previous, nullptr) << c.name;
        EXPECT_EQ(IniInt("DEFORMATIONBG", "USEDEFORMATIONBG"), 7) << c.name;
        if (c.ok) {
            EXPECT_TRUE(doc.installedNewSize) << c.name;
            // The source is 4 columns wide and SITEFIX_WIDER adds one.
            EXPECT_EQ(doc.image->GetW(), 5) << c.name;
            // One reference is left, so the run has kept none of its own on the image it handed
            // over.
            EXPECT_EQ(doc.image->m_nRefCount, 1) << c.name;
            ASSERT_EQ(doc.undo.size(), 1u) << c.name;
            EXPECT_EQ(doc.undo[0], original) << c.name;
        } else {
            EXPECT_EQ(doc.installs, 0) << c.name;
            EXPECT_EQ(doc.image, original) << c.name;
        }
    }
}
