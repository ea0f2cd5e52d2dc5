// The insert tool's pane and preview in the test host: the overlay in the draw context of
// the window that shows the target, driven by the hook messages, the pane's switch and a
// run; the dithering choice by target kind.
#include "insertfixture.h"

#include <cstdlib>

#include "qdctl.h"
#include "qdtmb.h"
#include "qdwablt.h"

namespace {

using namespace tooltest;
using namespace inserttest;

// The pane's controls by template id.
enum { IDC_THUMBNAIL = 101, IDC_PREVIEW = 102, IDC_INTERPOLATE = 103, IDC_DITHER_LABEL = 104, IDC_DITHERING = 105 };

class InsertPane : public InsertTool {
protected:
    void SetUp() override
    {
        InsertTool::SetUp();
        ASSERT_TRUE(InitControlLibrary());
    }
    void TearDown() override
    {
        InsertTool::TearDown();
        TermControlLibrary();
    }
    // The option pane is the tool's second pane element; the first is its hook.
    HWND Show(QNINST t)
    {
        HWND pane = QNShowToolPane(site(), t, 1, host_->mainWindow());
        EXPECT_NE(pane, nullptr) << ErrorText();
        if (pane)
            SetWindowPos(pane, nullptr, 300, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        qdtest::PumpUntilIdle();
        return pane;
    }
    HWND Control(HWND pane, int id) { return PaneControl(pane, id); }
    // Shown by the pane (the host's main window itself may be hidden).
    static bool Shown(HWND control) { return (GetWindowLongA(control, GWL_STYLE) & WS_VISIBLE) != 0; }
    int Hook(QNINST t, UINT message)
    {
        QNHOOKMSG m{host_->mainWindow(), message, 0, 0};
        LRESULT result = -1;
        int handled = QNCallToolHook(site(), t, &m, &result);
        EXPECT_EQ(result, 0);
        qdtest::PumpUntilIdle();
        return handled;
    }
    QD_DRAWCONTEXT* DrawContext(HWND view) { return static_cast<QD_DRAWCONTEXT*>(host_->DrawContextOfView(view)); }
    // The overlay's image (no reference kept) and the image rectangle its placement covers.
    WA* Overlay(HWND view, int id, RECT* covered)
    {
        QD_DRAWCONTEXT* dc = DrawContext(view);
        WA* image = dc ? dc->GetOverlayImage(id) : nullptr;
        if (!image)
            return nullptr;
        image->Release();
        QDXFORM placement;
        EXPECT_NE(dc->GetOverlayPlacement(id, &placement), 0);
        *covered = RECT{0, 0, image->GetW(), image->GetH()};
        placement.RevXForm(covered, QDXF_RECT);
        return image;
    }
};

TEST_F(InsertPane, OverlayFollowsTheToolsActivityAndOutlivesThePane)
{
    ShowWindow(host_->mainWindow(), SW_SHOW);
    ImageRef target(Filled(WA_KIND_TRUE, 64, 48, 0x204080));
    HWND view = host_->OpenView(target.get());
    ASSERT_NE(view, nullptr);
    ImageRef fragment(Filled(WA_KIND_TRUE, 10, 5, 0xFF0000));
    ImageRef mask(Filled(WA_KIND_GRAY, 10, 5, 255));
    QNINST t = Create("#Insert_Tool");
    ASSERT_NE(t, nullptr);
    SetInputs(t, target.get(), QNRect{8, 10, 30, 20}, fragment.get(), mask.get());
    RECT covered{};
    EXPECT_EQ(Overlay(view, 1, &covered), nullptr) << "no overlay before the tool is active";

    EXPECT_EQ(Hook(t, QN_HOOK_TOOLACTIVE), 1);
    ASSERT_EQ(Overlay(view, 1, &covered), fragment.get());
    EXPECT_EQ(std::vector<long>({covered.left, covered.top, covered.right, covered.bottom}),
              std::vector<long>({8, 10, 38, 30}))
        << "the fragment image scaled to the rectangle";
    EXPECT_EQ(Overlay(view, 2, &covered), nullptr) << "one overlay";

    // What the window shows: the fragment's red inside the rectangle (window rows run
    // downwards: image row 20 is window row 27), the target outside.
    UpdateWindow(view);
    qdtest::Pixels shown = qdtest::CaptureClient(view);
    EXPECT_EQ(shown.at(20, 47 - 20) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(shown.at(4, 47 - 20) & 0xFFFFFF, 0x204080u);

    // Setting what is already set leaves the overlay as it is.
    SetInputs(t, target.get(), QNRect{8, 10, 30, 20}, fragment.get(), mask.get());
    EXPECT_NE(Overlay(view, 1, &covered), nullptr);
    EXPECT_EQ(Overlay(view, 2, &covered), nullptr);

    // Showing and hiding the pane does not touch it; the tool going inactive does.
    HWND pane = Show(t);
    ASSERT_NE(pane, nullptr);
    if (const char* dir = getenv("QD_SHOT_DIR"))
        qdtest::SaveWindowPicture(host_->mainWindow(), std::string(dir) + "\\insert_preview.bmp");
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
    EXPECT_NE(Overlay(view, 1, &covered), nullptr) << "hiding the pane keeps the overlay";
    EXPECT_EQ(Hook(t, QN_HOOK_TOOLINACTIVE), 1);
    EXPECT_EQ(Overlay(view, 1, &covered), nullptr);

    // Other messages go to the interface's default hook.
    QNHOOKMSG other{view, WM_MOUSEMOVE, 0, 0};
    LRESULT result = -1;
    EXPECT_EQ(QNCallToolHook(site(), t, &other, &result), 0);

    // -16 suppresses the preview.
    int suppress = 1;
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_NOPREVIEW, 0, &suppress), QN_OK);
    EXPECT_EQ(Hook(t, QN_HOOK_TOOLACTIVE), 1);
    EXPECT_EQ(Overlay(view, 2, &covered), nullptr);
}

TEST_F(InsertPane, PreviewSwitchAndARunEndTurnThePreviewOff)
{
    ImageRef target(Filled(WA_KIND_TRUE, 32, 32, 0x101010));
    HWND view = host_->OpenView(target.get());
    ImageRef fragment(Filled(WA_KIND_TRUE, 4, 4, 0x00FF00));
    ImageRef mask(Filled(WA_KIND_GRAY, 4, 4, 255));
    QNINST t = Create("#Insert_Tool");
    ASSERT_NE(t, nullptr);
    HWND pane = Show(t);
    ASSERT_NE(pane, nullptr);
    HWND check = Control(pane, IDC_PREVIEW);
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(IsWindowEnabled(check)) << "no placement yet";
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED) << "on after Init";
    SetInputs(t, target.get(), QNRect{2, 2, 8, 8}, fragment.get(), mask.get());
    EXPECT_TRUE(IsWindowEnabled(check));
    EXPECT_EQ(Hook(t, QN_HOOK_TOOLACTIVE), 1);
    RECT covered{};
    ASSERT_NE(Overlay(view, 1, &covered), nullptr);

    // The user switches the preview off and on again.
    SendMessageA(check, BM_CLICK, 0, 0);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(Overlay(view, 1, &covered), nullptr);
    SendMessageA(check, BM_CLICK, 0, 0);
    qdtest::PumpUntilIdle();
    ASSERT_NE(Overlay(view, 2, &covered), nullptr);

    ASSERT_EQ(QNToolExecute(site(), t, 1, 2), QN_OK) << ErrorText();
    EXPECT_EQ(Overlay(view, 2, &covered), nullptr) << "the run's end removes the preview";
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(Pixel(target.get(), 5, 5), 0x00FF00);
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
}

TEST_F(InsertPane, DitheringChoiceFollowsTheTargetKind)
{
    WriteSetting("Insert Tool", "DitheringType", 5);
    QNINST t = Create("#Insert_Tool");
    ASSERT_NE(t, nullptr);
    HWND pane = Show(t);
    ASSERT_NE(pane, nullptr);
    HWND label = Control(pane, IDC_DITHER_LABEL), list = Control(pane, IDC_DITHERING);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(Shown(label) || Shown(list)) << "no target";

    struct Case {
        int kind;
        bool shown;
        int entries, selected;
    };
    // A stored 5 selects "Error diffusion" in the two-entry list of paletted targets.
    const Case cases[] = {{WA_KIND_TRUE, false, 0, 0}, {WA_KIND_GRAY, false, 0, 0}, {WA_KIND_BW, true, 21, 5},
                          {WA_KIND_PAL8, true, 2, 1}, {WA_KIND_PAL4, true, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(KindName(c.kind));
        ImageRef target(NewImage(c.kind, 8, 8));
        WA* image = target.get();
        EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &image), QN_OK);
        EXPECT_EQ(Shown(label), c.shown);
        EXPECT_EQ(Shown(list), c.shown);
        if (!c.shown)
            continue;
        EXPECT_EQ(SendMessageA(list, CB_GETCOUNT, 0, 0), c.entries);
        EXPECT_EQ(SendMessageA(list, CB_GETCURSEL, 0, 0), c.selected);
        char text[64] = {};
        SendMessageA(list, CB_GETLBTEXT, WPARAM(c.entries - 1), reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, c.entries == 21 ? "Squares" : "Error diffusion");
        if (const char* dir = getenv("QD_SHOT_DIR")) {
            ShowWindow(host_->mainWindow(), SW_SHOW);
            qdtest::PumpUntilIdle();
            qdtest::SaveWindowPicture(host_->mainWindow(), std::string(dir) + "\\insert_pane_" + std::to_string(c.kind) + ".bmp");
        }
    }
    // The stored type stays 5 until the user picks an entry.
    Delete(t);
    EXPECT_EQ(GetPrivateProfileIntA("Insert Tool", "DitheringType", -1, ini_.c_str()), 5);

    t = Create("#Insert_Tool");
    pane = Show(t);
    ASSERT_NE(pane, nullptr);
    ImageRef target(NewImage(WA_KIND_PAL8, 8, 8));
    WA* image = target.get();
    EXPECT_EQ(QNSetParameter(site(), t, QN_PARAM_INIMAGE, 0, &image), QN_OK);
    list = Control(pane, IDC_DITHERING);
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    SendMessageA(pane, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    // The user turns Interpolate off.
    SendMessageA(Control(pane, IDC_INTERPOLATE), BM_CLICK, 0, 0);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
    Delete(t);
    EXPECT_EQ(GetPrivateProfileIntA("Insert Tool", "DitheringType", -1, ini_.c_str()), 0);
    EXPECT_EQ(GetPrivateProfileIntA("Insert Tool", "Interpolate", -1, ini_.c_str()), 0);
}

TEST_F(InsertPane, ThumbnailShowsTheFragmentOnceItHasAMask)
{
    QNINST t = Create("#Insert_Tool");
    ASSERT_NE(t, nullptr);
    HWND pane = Show(t);
    ASSERT_NE(pane, nullptr);
    HWND thumbnail = Control(pane, IDC_THUMBNAIL);
    ASSERT_NE(thumbnail, nullptr);
    char name[32] = {};
    GetClassNameA(thumbnail, name, sizeof name);
    EXPECT_STREQ(name, QD_TMB_CLASS);
    ImageRef fragment(Filled(WA_KIND_TRUE, 20, 10, 0x0000FF));
    ImageRef mask(Filled(WA_KIND_GRAY, 20, 10, 255));
    WA* f = fragment.get();
    EXPECT_EQ(QNSetParameter(site(), t, 0, 0, &f), QN_OK);
    EXPECT_EQ(GetWindowLongPtrA(thumbnail, 0), 0) << "no image without the mask";
    WA* m = mask.get();
    EXPECT_EQ(QNSetParameter(site(), t, 1, 0, &m), QN_OK);
    EXPECT_EQ(GetWindowLongPtrA(thumbnail, 0), reinterpret_cast<LONG_PTR>(fragment.get()));
    EXPECT_EQ(QNHideToolPane(site(), t), QN_OK);
}

}  // namespace
