// The option panes of the size, flip and clip tools, shown by the test host and driven by
// window messages as a user's typing and clicking sends them.
#include "toolfixture.h"

#include "qdctl.h"
#include "qdfrg.h"

namespace {

using namespace tooltest;

// The fixture drives panes with window messages. Show, Type and Click pump the message queue
// before they return, so a test reads controls, tool parameters and the host's selection only once
// the pane has settled. Controls are addressed by their dialog ids.
class Panes : public ToolTest {
protected:
    void SetUp() override
    {
        ToolTest::SetUp();
        // A fatal failure inside SetUp makes googletest skip the test body, so no test runs
        // without the control library.
        ASSERT_TRUE(InitControlLibrary());
    }
    void TearDown() override
    {
        // Reverse of SetUp: the base class winds down while the control library is still
        // initialised.
        ToolTest::TearDown();
        TermControlLibrary();
    }
    HWND Show(QNINST t)
    {
        HWND pane = QNShowToolPane(site(), t, 0, host_->mainWindow());
        // EXPECT rather than ASSERT, because a fatal assertion cannot stand in a function that
        // returns a value. A null pane therefore reaches the caller, which has to check it.
        EXPECT_NE(pane, nullptr) << ErrorText();
        qdtest::PumpUntilIdle();
        return pane;
    }
    HWND Control(HWND pane, int id) { return PaneControl(pane, id); }
    std::string Text(HWND pane, int id)
    {
        // Zeroed so that a control that cannot be read yields an empty string. Text beyond 63
        // characters would be cut.
        char text[64] = {};
        GetWindowTextA(Control(pane, id), text, sizeof text);
        return text;
    }
    // Types into an edit and moves the focus on, as a user tabbing out does.
    void Type(HWND pane, int id, const char* text, int next)
    {
        HWND edit = Control(pane, id);
        // A fatal assertion here leaves this helper only; the calling test goes on with its next
        // statement.
        ASSERT_NE(edit, nullptr);
        SetFocus(edit);
        // Selects the whole content so the typed text replaces the old number instead of being
        // inserted into it.
        SendMessageA(edit, EM_SETSEL, 0, -1);
        qdtest::TypeText(edit, text);
        qdtest::PumpUntilIdle();
        // Losing the focus makes the edit notify its parent, so the pane sees a finished entry.
        // The control named by next must be able to take the focus.
        SetFocus(Control(pane, next));
        qdtest::PumpUntilIdle();
    }
    void Click(HWND pane, int id)
    {
        HWND c = Control(pane, id);
        ASSERT_NE(c, nullptr) << "control " << id;
        // BM_CLICK acts as a press and release, so the pane gets the ordinary click notification
        // and an automatic check box also toggles.
        SendMessageA(c, BM_CLICK, 0, 0);
        qdtest::PumpUntilIdle();
    }
    bool Checked(HWND pane, int id) { return SendMessageA(Control(pane, id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    // An image view of the host whose selection is a rectangle.
    HWND ViewWithSelection(WA* image, QNRect selection)
    {
        HWND view = host_->OpenView(image);
        EXPECT_NE(view, nullptr);
        // The new fragment is handed to the host and the fixture does not delete it, unlike the
        // fragments that tests pass to QNSetParameter and delete themselves.
        if (view)
            host_->SetSelection(view, CreateRectFrg(&selection, FALSE));
        return view;
    }
    // The clip tool on an image with its pane shown; null when either fails.
    QNINST ShowClip(WA* image, HWND* pane)
    {
        *pane = nullptr;
        QNINST t = Create("Clip_image");
        EXPECT_NE(t, nullptr) << ErrorText();
        if (!t)
            return nullptr;
        // The image is set before the pane is shown, so the pane opens with its numbers. The
        // parameter takes the address of the image pointer, not the pointer itself.
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &image), QN_OK);
        *pane = Show(t);
        // A tool whose pane failed also comes back as null, so callers need to check just the
        // returned instance.
        return *pane ? t : nullptr;
    }
};

TEST_F(Panes, SizeTypedInCentimetresGivesPixelsAndKeepsProportions)
{
    ShowWindow(host_->mainWindow(), SW_SHOW);
    ImageRef image(MakeFixture(WA_KIND_TRUE, 400, 200));
    image.get()->SetDPI(WAPackDPI(254, 254));  // 100 pixels a centimetre
    QNINST t = Create("Change_Size");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
    HWND pane = Show(t);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Text(pane, 103), "400") << "pixels by default";
    EXPECT_TRUE(Checked(pane, 114)) << "254 dpi is neither the screen's nor the printer's";
    EXPECT_FALSE(IsWindowEnabled(Control(pane, 119))) << "nothing to reset yet";

    Click(pane, 109);  // centimetres
    // At 100 pixels a centimetre, 400 x 200 pixels read 4.0000 x 2.0000; the unit changes the
    // display, not the size.
    EXPECT_EQ(Text(pane, 103), "4.0000");
    EXPECT_EQ(Text(pane, 105), "2.0000");
    Click(pane, 106);  // keep proportions
    // The settings are read while the pane is still open, so the clicks themselves must have
    // written them. The default of -1 tells a missing key from a stored 0 or 1.
    EXPECT_EQ(GetPrivateProfileIntA("Size", "KeepProportions", -1, ini_.c_str()), 1);
    EXPECT_EQ(GetPrivateProfileIntA("Size", "ResUnits", -1, ini_.c_str()), 1);

    Type(pane, 103, "1.5", 105);
    int size[2] = {};
    EXPECT_EQ(QNGetParameter(site(), t, QN_PARAM_RESULTSIZE, 0, size), QN_OK);
    // 1.5 cm times 100 is 150 pixels wide, and 200/400 of that is 75 high, shown as 0.7500 cm.
    EXPECT_EQ(size[0], 150);
    EXPECT_EQ(size[1], 75) << "the height follows the input's aspect";
    EXPECT_EQ(Text(pane, 105), "0.7500");
    EXPECT_TRUE(IsWindowEnabled(Control(pane, 119)));

    // Back in pixels, the typed size has to survive the change of unit without rounding drift.
    Click(pane, 110);  // pixels
    EXPECT_EQ(Text(pane, 103), "150");
    EXPECT_EQ(Text(pane, 105), "75");

    Click(pane, 119);  // reset to the input
    // The reset restores the input's size but leaves the chosen unit, hence 400 and not 4.0000.
    EXPECT_EQ(Text(pane, 103), "400");
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
}

TEST_F(Panes, SizeTypedWiderThanHighRunsAtTheSizeShown)
{
    ImageRef image(MakeFixture(WA_KIND_GRAY, 40, 20));
    QNINST t = Create("Change_Size");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
    HWND pane = Show(t);
    ASSERT_NE(pane, nullptr);
    Click(pane, 110);  // pixels
    // Unit and proportions are set before typing, so 30 is taken as pixels and the height follows
    // at once: 30 * 20 / 40 = 15.
    Click(pane, 106);  // keep proportions
    Type(pane, 103, "30", 105);
    EXPECT_EQ(Text(pane, 105), "15");
    WA* none = nullptr;
    // The output image is set to null before the run, and the image the tool then holds is fetched
    // through Result.
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, &none), QN_OK);
    ASSERT_EQ(QNToolExecute(site(), t, 0, 2), QN_OK) << ErrorText();
    ImageRef out(Result(t));
    ASSERT_NE(out.get(), nullptr);
    EXPECT_EQ(out.get()->GetW(), 30);
    EXPECT_EQ(out.get()->GetH(), 15);
    EXPECT_EQ(Text(pane, 103), "30") << "the run leaves the size shown";
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
}

TEST_F(Panes, SizeScreenResolutionFollowsTheButton)
{
    ImageRef image(MakeFixture(WA_KIND_GRAY, 30, 20));
    image.get()->SetDPI(WAPackDPI(72, 72));
    QNINST t = Create("Change_Size");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
    HWND pane = Show(t);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(IsWindowEnabled(Control(pane, 116))) << "custom resolution";
    Click(pane, 112);
    int dpi[2] = {};
    EXPECT_EQ(QNGetParameter(site(), t, 2, 0, &dpi[0]), QN_OK);
    EXPECT_EQ(QNGetParameter(site(), t, 3, 0, &dpi[1]), QN_OK);
    // The expected values come from the screen's own device context, so the test holds at any
    // display scaling. A context from GetDC must be given back with ReleaseDC.
    HDC dc = GetDC(nullptr);
    EXPECT_EQ(dpi[0], GetDeviceCaps(dc, LOGPIXELSX));
    EXPECT_EQ(dpi[1], GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(nullptr, dc);
    // With the screen's resolution chosen the field can no longer be edited, yet it still shows
    // the value in force.
    EXPECT_FALSE(IsWindowEnabled(Control(pane, 116)));
    EXPECT_EQ(Text(pane, 116), std::to_string(dpi[0]));
}

TEST_F(Panes, FlipKeepsOneDirectionOn)
{
    QNINST t = Create("Flip");
    ASSERT_NE(t, nullptr);
    HWND pane = Show(t);
    ASSERT_NE(pane, nullptr);
    char title[32] = {};
    GetWindowTextA(pane, title, sizeof title);
    EXPECT_STREQ(title, "Flip");
    EXPECT_TRUE(Checked(pane, 101));
    EXPECT_FALSE(Checked(pane, 102));

    Click(pane, 101);  // unchecking the only direction
    EXPECT_FALSE(Checked(pane, 101));
    EXPECT_TRUE(Checked(pane, 102)) << "the other direction comes on";
    // Starting at -1 means a call that reports success without writing a value cannot pass for 0
    // or 1.
    int h = -1, v = -1;
    EXPECT_EQ(QNGetParameter(site(), t, 0, 0, &h), QN_OK);
    EXPECT_EQ(QNGetParameter(site(), t, 1, 0, &v), QN_OK);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 1);

    Click(pane, 101);
    EXPECT_TRUE(Checked(pane, 101) && Checked(pane, 102));
    // The parameter text reaches the pane too, with the same rule.
    int off = 0;
    // The order matters. Clearing parameter 1 first leaves direction 0 on alone; clearing
    // parameter 0 would then leave none, so direction 1 comes back on.
    EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &off), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &off), QN_OK);
    EXPECT_FALSE(Checked(pane, 101));
    EXPECT_TRUE(Checked(pane, 102));
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
}

TEST_F(Panes, ClipCountsYFromTheOtherEdge)
{
    ImageRef image(MakeFixture(WA_KIND_TRUE, 10, 8));
    HWND view = ViewWithSelection(image.get(), QNRect{2, 1, 4, 3});
    HWND pane;
    QNINST t = ShowClip(image.get(), &pane);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(Text(pane, 101), "2");
    // Y is converted as image height - y - height: 8 - 1 - 3 = 4.
    EXPECT_EQ(Text(pane, 102), "4") << "rows 1..3 from the bottom are rows 4..6 from the top";
    EXPECT_EQ(Text(pane, 103), "4");
    EXPECT_EQ(Text(pane, 104), "3");
    EXPECT_TRUE(IsWindowEnabled(Control(pane, 102)));

    Type(pane, 102, "0", 101);  // against the top edge
    EXPECT_EQ(Text(pane, 102), "0");
    // The typed value must reach two places, the selection in the view and the tool's rectangle
    // parameter. Y = 0 from the top with height 3 is stored as 8 - 3 - 0 = 5 in both.
    QNFRG now = host_->SelectionOf(view);
    ASSERT_NE(now, nullptr);
    QNRect r{};
    GetFragmentBoundRect(now, &r);
    EXPECT_EQ(r.y, 5);
    EXPECT_EQ(r.height, 3);
    QNRect got{};
    EXPECT_EQ(QNGetParameter(site(), t, 0, 0, &got), QN_OK);
    EXPECT_EQ(got.y, 5);

    // "&New" clears the selection for a new one.
    Click(pane, 107);
    // No selection at all is left, rather than an empty rectangle, and the pane shows this as
    // width 0.
    EXPECT_EQ(host_->SelectionOf(view), nullptr);
    EXPECT_EQ(Text(pane, 103), "0");
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
    Delete(t);
    host_->CloseView(view);
}

TEST_F(Panes, ClipRefusesANonRectangularSelectionWhileShown)
{
    ImageRef image(MakeFixture(WA_KIND_GRAY, 10, 8));
    HWND view = host_->OpenView(image.get());
    HWND pane;
    QNINST t = ShowClip(image.get(), &pane);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNSetToolPaneActive(site(), t, 1), QN_OK);
    QNRect r{1, 1, 4, 4};
    QNFRG ellipse = CreateEllipticFrg(&r, FALSE);
    {
        // The refusal opens a modal message box, which would block the test, so the OK answer is
        // queued before the call. The inner scope limits the answerer to this one message.
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_SELECTION, 0, &ellipse), QN_ERR_MESSAGE);
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].text, "ERROR:\nInternal error (Fragment to select is not rectangle).");
        EXPECT_EQ(answers.shown()[0].caption, "Clip Tool");
    }
    EXPECT_EQ(host_->SelectionOf(view), nullptr) << "the window's selection is left alone";
    // Same bounds as the ellipse: accepting this one shows that the shape, not the position,
    // caused the refusal.
    QNRect box{1, 1, 4, 4};
    QNFRG rect = CreateRectFrg(&box, FALSE);
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_SELECTION, 0, &rect), QN_OK);
    EXPECT_NE(host_->SelectionOf(view), nullptr);
    EXPECT_EQ(Text(pane, 103), "4");
    // Both fragments still belong to the test after being passed as parameters, so it deletes them
    // here.
    DeleteFragment(rect);
    DeleteFragment(ellipse);
    QNHideToolPane(site(), t);
    host_->CloseView(view);
}

TEST_F(Panes, ClipRectangleIsDrawnInTheImageWindow)
{
    ShowWindow(host_->mainWindow(), SW_SHOW);
    ImageRef image(MakeFixture(WA_KIND_TRUE, 20, 16));
    HWND view = ViewWithSelection(image.get(), QNRect{2, 1, 4, 3});
    HWND pane;
    QNINST t = ShowClip(image.get(), &pane);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(QNSetToolPaneActive(site(), t, 1), QN_OK);
    EXPECT_EQ(Text(pane, 101), "2");
    EXPECT_FALSE(IsWindowEnabled(Control(pane, 106))) << "the old selection is the one shown";
    EXPECT_TRUE(IsWindowEnabled(Control(pane, 107)));

    auto bounds = [&] {
        // The -1 values stand for "no selection" and cannot be mistaken for a real rectangle.
        QNRect r{-1, -1, -1, -1};
        if (QNFRG f = host_->SelectionOf(view))
            GetFragmentBoundRect(f, &r);
        return r;
    };
    // Window rows 2..7 of a 16-row image shown 1:1 are image rows 13..8.
    qdtest::MouseDown(view, 3, 2);
    qdtest::MouseMove(view, 7, 5);
    EXPECT_EQ(bounds().x, 2) << "the window keeps its selection while the button is down";
    qdtest::MouseMove(view, 10, 7);
    qdtest::MouseUp(view, 10, 7);
    qdtest::PumpUntilIdle();
    QNRect drawn = bounds();
    // Both corners of the drag count. Columns 3..10 give width 8, window rows 2..7 give height 6,
    // and the lowest window row 7 is image row 15 - 7 = 8.
    EXPECT_EQ(drawn.x, 3);
    EXPECT_EQ(drawn.y, 8);
    EXPECT_EQ(drawn.width, 8);
    EXPECT_EQ(drawn.height, 6);
    EXPECT_EQ(GetFragmentType(host_->SelectionOf(view)), FRG_RECT);
    EXPECT_EQ(Text(pane, 101), "3");
    EXPECT_EQ(Text(pane, 102), "2") << "Y counted from the top, where the drag began";
    EXPECT_EQ(Text(pane, 103), "8");
    EXPECT_EQ(Text(pane, 104), "6");
    EXPECT_TRUE(IsWindowEnabled(Control(pane, 106))) << "the old selection can come back";
    QNRect got{};
    EXPECT_EQ(QNGetParameter(site(), t, 0, 0, &got), QN_OK);
    EXPECT_EQ(got.x, 3);
    EXPECT_EQ(got.y, 8);

    Click(pane, 106);  // "&Old"
    EXPECT_EQ(bounds().x, 2);
    EXPECT_EQ(bounds().width, 4);
    EXPECT_EQ(Text(pane, 103), "4");

    // A second drag, then the crop runs on what was drawn.
    qdtest::Drag(view, {12, 9}, {{14, 12}, {16, 14}});
    qdtest::PumpUntilIdle();
    // Columns 12..16 and window rows 9..14 give a 5 x 6 rectangle whose lowest row is 15 - 14 = 1.
    EXPECT_EQ(bounds().x, 12);
    EXPECT_EQ(bounds().y, 1);
    WA* none = nullptr;
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_OUTIMAGE, 0, &none), QN_OK);
    ASSERT_EQ(QNToolExecute(site(), t, 0, 2), QN_OK) << ErrorText();
    ImageRef out(Result(t));
    ASSERT_NE(out.get(), nullptr);
    ASSERT_EQ(out.get()->GetW(), 5);
    ASSERT_EQ(out.get()->GetH(), 6);
    // Comparing pixel by pixel catches a crop shifted by a row or column, which the size checks
    // would miss. Result and source count rows from the same edge, so no mirroring is needed.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Pixel(out.get(), x, y), Pixel(image.get(), 12 + x, 1 + y)) << x << "," << y;

    // With the pane hidden the window's drags are its own again.
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
    // The reference is taken after hiding the pane, so only the drag that follows could change it.
    QNRect before = bounds();
    qdtest::Drag(view, {0, 0}, {{2, 2}});
    qdtest::PumpUntilIdle();
    EXPECT_EQ(bounds().x, before.x);
    EXPECT_EQ(bounds().width, before.width);
    Delete(t);
    host_->CloseView(view);
}

// Status-bar sources alive now, seen through a selection handler of another tool: ids
// below a fresh one that the interface still accepts.
std::vector<int> LiveSources(QNHOST host, QNINST probeTool)
{
    std::vector<int> live;
    QNSELHANDLER probe = QNCreateSelHandler(host, nullptr, nullptr, probeTool);
    // The fresh id is the upper limit of the search, which relies on ids being handed out in
    // rising order. It is registered just for this and removed below.
    int fresh = QNRegisterSBSource(host, 2, 100, 1);
    EXPECT_NE(probe, nullptr);
    EXPECT_GT(fresh, 0);
    for (int id = 1; id < fresh; ++id)
        if (QNSetStatusBarSources(host, probe, 0, id) == QN_OK)
            live.push_back(id);
    QNUnregisterSBSource(host, fresh);
    QNDeleteSelHandler(host, probe);
    // The loop provokes refusals on purpose, so the host's error state is cleared before the
    // caller goes on.
    QNResetError(host);
    return live;
}

TEST_F(Panes, TwoLiveClipInstancesShareOneStatusBarSource)
{
    QNINST probeTool = Create("Flip");
    ASSERT_NE(probeTool, nullptr);
    // An empty start shows that the source found later comes from the clip instances and not from
    // the probe tool.
    EXPECT_TRUE(LiveSources(hostHandle(), probeTool).empty());
    QNINST first = Create("Clip_image");
    QNINST second = Create("Clip_image");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    std::vector<int> shared = LiveSources(hostHandle(), probeTool);
    ASSERT_EQ(shared.size(), 1u) << "one source for both instances";

    // Both panes shown at once, each with its own handler on that one source.
    ImageRef image(MakeFixture(WA_KIND_GRAY, 10, 8));
    EXPECT_EQ(QNSetParameter(site(), first, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), second, QN_PARAM_INIMAGE, 0, ImageValue{image.get()}), QN_OK);
    EXPECT_NE(Show(first), nullptr);
    EXPECT_NE(Show(second), nullptr);
    // Whole id lists are compared, not just their lengths, so a source removed and registered anew
    // under another id would fail.
    EXPECT_EQ(LiveSources(hostHandle(), probeTool), shared);
    EXPECT_EQ(QNHideToolPane(site(), first), QN_OK);
    EXPECT_EQ(QNHideToolPane(site(), second), QN_OK);

    Delete(first);
    EXPECT_EQ(LiveSources(hostHandle(), probeTool), shared) << "the second instance still uses it";
    Delete(second);
    EXPECT_TRUE(LiveSources(hostHandle(), probeTool).empty()) << "it goes away with the last instance";
}

}  // namespace
