// The selection tools' state machine without a window: for every fragment-logic mode,
// prior selection and key combination at the press, what the document holds afterwards
// as its selection and previous selection, and what the selection covers.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "select_tools.h"
#include "tool_services.h"

namespace {

// The document's two selection slots, and the view's outline calls counted.
class FakeDocument : public CToolServices {
public:
    LPFRG sel = nullptr;
    LPFRG prev = nullptr;
    int erased = 0, restarted = 0;
    LPFRG Selection(CZenborView*) override { return sel; }
    LPFRG PreviousSelection(CZenborView*) override { return prev; }
    void SetPreviousSelection(CZenborView*, LPFRG f) override { prev = f; }
    void SetSelection(CZenborView*, LPFRG f) override { sel = f; }
    void EraseSelectionOutline(CZenborView*) override { ++erased; }
    void RestartSelectionOutline(CZenborView*) override { ++restarted; }
    ~FakeDocument() override
    {
        if (sel)
            DeleteFragment(sel);
        if (prev && prev != sel)
            DeleteFragment(prev);
    }
};

LPFRG Rect(int x, int y, int w, int h)
{
    QNRect r{x, y, w, h};
    return CreateRectFrg(&r, FALSE);
}

bool In(LPFRG f, int x, int y) { return f && PointInFragment(f, POINT{x, y}); }

// Coverage at three probes: only the old rectangle, both, only the new shape.
std::string Cover(LPFRG f)
{
    std::string s;
    for (POINT p : {POINT{2, 2}, POINT{7, 7}, POINT{12, 12}})
        s += In(f, p.x, p.y) ? '1' : '0';
    return s;
}

enum Prior { kNone, kSimple, kCombination };

struct Services {
    FakeDocument doc;
    Services() { SetToolServices(&doc); }
    ~Services() { SetToolServices(nullptr); }
};

}  // namespace

TEST(SelectionStates, ModePriorSelectionAndKeys)
{
    struct Case {
        int mode;
        Prior prior;
        UINT keys;
        int modeAfter;
        const char* cover;      // of the new selection at the probes
        const char* prevCover;  // of the previous selection ("" for none)
        int items;              // of the new selection when a combination, else -1
    } cases[] = {
        // No selection: the keys are ignored, the shape is the selection.
        {0, kNone, 0, 0, "011", "", -1},
        {0, kNone, MK_SHIFT, 0, "011", "", -1},
        {2, kNone, 0, 2, "011", "", -1},   // "Subtract" with nothing selects the shape
        {1, kNone, MK_CONTROL, 1, "011", "", -1},
        // A rectangle selected before (old covers probes 1 and 2).
        {0, kSimple, 0, 0, "011", "110", -1},
        {0, kSimple, MK_SHIFT, 1, "111", "110", 2},
        {0, kSimple, MK_CONTROL, 2, "100", "110", 2},
        {0, kSimple, MK_SHIFT | MK_CONTROL, 1, "111", "110", 2},
        {1, kSimple, 0, 1, "111", "110", 2},
        {2, kSimple, MK_SHIFT, 1, "111", "110", 2},
        {1, kSimple, MK_CONTROL, 2, "100", "110", 2},
        // A combination of one item selected before: extended in place.
        {1, kCombination, 0, 1, "111", "110", 2},
        {2, kCombination, 0, 2, "100", "110", 2},
        {0, kCombination, 0, 0, "011", "110", -1},
    };
    for (const Case& c : cases) {
        Services s;
        FakeDocument& doc = s.doc;
        CSelect tool;
        tool.m_nLogicMode = c.mode;
        LPFRG old = nullptr;
        if (c.prior == kSimple) {
            old = Rect(0, 0, 10, 10);
        } else if (c.prior == kCombination) {
            LPFRG r = Rect(0, 0, 10, 10);
            FRGITEM item{FRGOP_ADD, r};
            old = CreateComplexFrg(1, &item);
            DeleteFragment(r);
        }
        doc.sel = old;
        doc.prev = old ? Rect(40, 40, 2, 2) : nullptr;   // an older previous selection, dropped

        const std::string what = "mode " + std::to_string(c.mode) + " prior " + std::to_string(int(c.prior)) +
                                 " keys " + std::to_string(c.keys);
        BeginSelectionChange(&tool, c.keys | MK_LBUTTON, nullptr);
        EXPECT_EQ(tool.m_nLogicMode, c.modeAfter) << what;
        if (old && c.modeAfter == 0) {
            // The press in "New" has already set the selection aside.
            EXPECT_EQ(doc.sel, nullptr) << what;
            EXPECT_EQ(doc.prev, old) << what;
        }
        CommitSelectionShape(&tool, Rect(5, 5, 10, 10), nullptr);

        ASSERT_NE(doc.sel, nullptr) << what;
        EXPECT_EQ(Cover(doc.sel), c.cover) << what;
        EXPECT_EQ(doc.prev ? Cover(doc.prev) : std::string(), c.prevCover) << what;
        EXPECT_NE(doc.sel, doc.prev) << what;
        if (c.items >= 0) {
            EXPECT_EQ(GetFragmentType(doc.sel), FRG_COMPLEX) << what;
            EXPECT_EQ(GetComplexFrgItemNum(doc.sel), c.items) << what;
        } else {
            EXPECT_EQ(GetFragmentType(doc.sel), FRG_RECT) << what;
        }
        if (c.prior == kSimple) {
            EXPECT_EQ(doc.prev, old) << what;            // the handle itself is kept
        }
        if (c.prior == kCombination && c.modeAfter != 0) {
            EXPECT_EQ(doc.sel, old) << what;             // extended in place
            EXPECT_EQ(GetComplexFrgItemNum(doc.prev), 1) << what;   // an independent copy
        }
        EXPECT_GE(doc.restarted, 1) << what;
    }
}

TEST(SelectionStates, ClickDeselectsAndARestoreGivesItBack)
{
    Services s;
    FakeDocument& doc = s.doc;
    CSelect tool;
    LPFRG old = Rect(0, 0, 10, 10);
    doc.sel = old;
    // A click in "New": the press sets the selection aside; a release without movement
    // commits nothing.
    BeginSelectionChange(&tool, MK_LBUTTON, nullptr);
    EXPECT_EQ(doc.sel, nullptr);
    EXPECT_EQ(doc.prev, old);
    // The release of a double click (no press of the tool before it) gives it back.
    RestorePreviousSelection(&tool, nullptr);
    EXPECT_EQ(doc.sel, old);
    EXPECT_EQ(doc.prev, nullptr);
    // Only in "New", and only with a previous selection.
    tool.m_nLogicMode = 1;
    LPFRG other = Rect(1, 1, 2, 2);
    doc.prev = other;
    RestorePreviousSelection(&tool, nullptr);
    EXPECT_EQ(doc.sel, old);
    EXPECT_EQ(doc.prev, other);
}
