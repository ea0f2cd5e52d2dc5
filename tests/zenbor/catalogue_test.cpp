// The catalogue against the filter table as the module documents it: entry points,
// sections, help contexts, dialogs, defaults and ranges, and the engines' row windows.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "catalogue.h"

using zenbor::Filter;

namespace {

struct Want {
    const char* entry;
    Filter filter;
    const char* section;  // null: no dialog
    int help, dialog;
    // May be shorter than the parameter block: the slots past its end are expected to be 0.
    std::vector<int> defaults;
};

// The rows are not sorted by entry number. A help context of 0 is a real one (AutoBrush) and -1
// marks none, while for dialogs 0 marks none. AutoBrush and OilPaint share dialog 145 and the same
// defaults.
const Want kWant[] = {
    {"ENTRYPOINT", Filter::Mosaic3D, "3DMosaic", 5, 144, {16, 16, 4, 50, 0}},
    {"ENTRYPOINT1", Filter::AutoBrush, "AutoBrush", 0, 145, {10, 50, 4, 45, 25000, 0}},
    {"ENTRYPOINT8", Filter::OilPaint, "OilPaint", 10, 145, {10, 50, 4, 45, 25000, 0}},
    {"ENTRYPOINT3", Filter::Emboss, "Emboss", 1, 146, {0}},
    {"ENTRYPOINT4", Filter::Engrave, "Engrave", 2, 147, {50}},
    {"ENTRYPOINT5", Filter::FacettedGlass, "FGlass", 3, 148, {15}},
    {"ENTRYPOINT6", Filter::GraphicPen, "GrPen", 4, 149, {45}},
    {"ENTRYPOINT7", Filter::LocalContrast, nullptr, -1, 0, {}},
    {"ENTRYPOINT9", Filter::NotePaper, "NoteP", 6, 150, {50, 10, 10}},
    {"ENTRYPOINT13", Filter::Relief, "Relief", 7, 151, {50, 10}},
    {"ENTRYPOINT14", Filter::Scatter, "Scat", 8, 153, {10}},
    {"ENTRYPOINT15", Filter::Strokes, "Strokes", 9, 152, {50}},
    {"ENTRYPOINT16", Filter::Buttonize, "Buttonz", 11, 154, {10, 0}},
    {"ENTRYPOINT12", Filter::TextureMosaic, nullptr, -1, 0, {}},
    {"ENTRYPOINT2", Filter::TextureCanvas, nullptr, -1, 0, {}},
    {"ENTRYPOINT10", Filter::TextureOld, nullptr, -1, 0, {}},
    {"ENTRYPOINT11", Filter::TexturePadd, nullptr, -1, 0, {}},
};

TEST(Catalogue, EveryEntryPointOnceWithItsSectionDialogAndDefaults)
{
    std::set<std::string> entries;
    for (int i = 0; i < zenbor::kFilterCount; ++i)
        entries.insert(zenbor::Catalogue()[i].entry);
    // The set merges duplicates, so 17 distinct names together with the checks that follow pin
    // them to the bare ENTRYPOINT and ENTRYPOINT1 to ENTRYPOINT16.
    EXPECT_EQ(entries.size(), 17u);
    EXPECT_TRUE(entries.count("ENTRYPOINT"));
    for (int i = 1; i <= 16; ++i)
        EXPECT_TRUE(entries.count("ENTRYPOINT" + std::to_string(i))) << i;

    for (const Want& w : kWant) {
        const zenbor::CatalogueEntry* e = zenbor::FindEntry(w.entry);
        ASSERT_NE(e, nullptr) << w.entry;
        EXPECT_EQ(e->filter, w.filter) << w.entry;
        if (w.section)
            EXPECT_STREQ(e->section, w.section) << w.entry;
        else
            EXPECT_EQ(e->section, nullptr) << w.entry;
        EXPECT_EQ(e->help, w.help) << w.entry;
        EXPECT_EQ(e->dialog, w.dialog) << w.entry;
        EXPECT_EQ(zenbor::HasDialog(w.filter), w.dialog != 0);
        int32_t p[zenbor::kParamCount];
        // p is left uninitialised, so DefaultParams has to write every slot, the unused ones too.
        // For Engrave the loop expects 50 in Param1 and 0 in the rest.
        zenbor::DefaultParams(w.filter, p);
        for (int k = 0; k < zenbor::kParamCount; ++k)
            EXPECT_EQ(p[k], k < int(w.defaults.size()) ? w.defaults[size_t(k)] : 0) << w.entry << " Param" << k + 1;
    }
    EXPECT_STREQ(zenbor::EntryOf(Filter::OilPaint).title, "Oil paint parameters");
    EXPECT_EQ(zenbor::EntryOf(Filter::OilPaint).titleString, 1);
    EXPECT_EQ(zenbor::EntryOf(Filter::TextureCanvas).variant, 1);
    EXPECT_EQ(zenbor::EntryOf(Filter::TextureMosaic).variant, 0);
    // One past the last number: the lookup must match the whole name and not settle for the prefix
    // ENTRYPOINT1.
    EXPECT_EQ(zenbor::FindEntry("ENTRYPOINT17"), nullptr);
}

TEST(Catalogue, ClampingKeepsEveryParameterInItsRange)
{
    // A block kept by a host, or zeros from the shared default step: no zero tile size,
    // no brush type outside the ten.
    int32_t p[zenbor::kParamCount] = {10, 0, -5, 1000, 7, 0, 0};
    // Values outside a range are pulled to its nearest bound, in place: 0 becomes 2, -5 becomes 0
    // and 1000 becomes 100, while 10 and 7 already fit and stay.
    zenbor::ClampParams(Filter::Mosaic3D, p);
    EXPECT_EQ(p[0], 10);
    EXPECT_EQ(p[1], 2);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 100);
    EXPECT_EQ(p[4], 7);
    int32_t b[zenbor::kParamCount] = {0, 0, 99, -1, 3, 9, 0};
    // The brush type 3 lies below the valid types and becomes 25000 rather than being rejected;
    // the 9 in the sixth slot becomes 1.
    zenbor::ClampParams(Filter::AutoBrush, b);
    EXPECT_EQ(b[0], 4);
    EXPECT_EQ(b[1], 5);
    EXPECT_EQ(b[2], 10);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b[4], 25000);
    EXPECT_EQ(b[5], 1);
}

TEST(Catalogue, RowWindows)
{
    struct Case {
        Filter f;
        std::vector<int32_t> params;
        int margin, rows;
    };
    // Several windows follow a parameter. Relief takes its second one plus one, so 10 gives 11,
    // but 1 gives 3 and not 2. The graphic pen trades width for height: at 0 it needs 17 pixels on
    // each side and one row, at 90 one pixel and 16 rows, at 45 12 of both.
    const Case cases[] = {
        {Filter::Emboss, {90}, 3, 3},          {Filter::LocalContrast, {}, 3, 3},
        {Filter::Engrave, {50}, 1, 1},         {Filter::NotePaper, {1, 1, 1}, 2, 2},
        {Filter::Strokes, {5}, 2, 2},          {Filter::FacettedGlass, {15}, 15, 15},
        {Filter::Scatter, {7}, 7, 7},          {Filter::Buttonize, {10}, 11, 11},
        {Filter::Relief, {50, 10}, 11, 11},    {Filter::Relief, {50, 1}, 3, 3},
        {Filter::GraphicPen, {0}, 17, 1},      {Filter::GraphicPen, {90}, 1, 16},
        {Filter::GraphicPen, {45}, 12, 12},    {Filter::TextureOld, {}, 0, 1},
    };
    for (const Case& c : cases) {
        // Slots a case does not list are 0, not the filter's default, since DefaultParams is not
        // called here.
        int32_t p[zenbor::kParamCount] = {};
        for (size_t i = 0; i < c.params.size(); ++i)
            p[i] = c.params[i];
        const zenbor::RowWindow w = zenbor::WindowOf(c.f, p);
        EXPECT_EQ(w.margin, c.margin) << zenbor::EntryOf(c.f).entry;
        EXPECT_EQ(w.rowCount, c.rows) << zenbor::EntryOf(c.f).entry;
    }
}

}  // namespace
