// The filter tool through the real tool interface, as a host program drives it: its
// registration, runs of the test filter on images and selections, the results and the
// messages kept for Help, the parameter modes, progress and cancel, the colour wells and
// their settings, the preview drawn for a module, and the references a run holds.
#include "filtertool_fixture.h"

#include "qdfrg.h"
#include "qdctl.h"

namespace {

using namespace filtertest;

// The exported Help entry, declared from the tool interface's entry signature.
using HelpEntry = int(WINAPI*)(QNHOST host, int code, QNINST instance);
HelpEntry PluginHelp()
{
    return reinterpret_cast<HelpEntry>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("plugin.dll"), "PIHelp")));
}

// Filter names the plug-in host enumerates, category by category.
std::vector<std::string> RegisteredFilters()
{
    using FirstCatg = void*(WINAPI*)();
    using NextCatg = const char*(WINAPI*)(void**, int*);
    using NextName = const char*(WINAPI*)(void**, int, int*);
    HMODULE plugin = GetModuleHandleA("plugin.dll");
    auto firstCatg = reinterpret_cast<FirstCatg>(reinterpret_cast<void*>(GetProcAddress(plugin, "PIGetFirstPluginCatgPosition")));
    auto nextCatg = reinterpret_cast<NextCatg>(reinterpret_cast<void*>(GetProcAddress(plugin, "PIGetNextPluginCatg")));
    auto first = reinterpret_cast<FirstCatg>(reinterpret_cast<void*>(GetProcAddress(plugin, "PIGetFirstPluginPosition")));
    auto next = reinterpret_cast<NextName>(reinterpret_cast<void*>(GetProcAddress(plugin, "PIGetNextPluginName")));
    std::vector<std::string> names;
    std::vector<int> categories;
    for (void* c = firstCatg(); c;) {
        int index = -1;
        nextCatg(&c, &index);
        categories.push_back(index);
    }
    for (int category : categories) {
        void* p = first();
        int id = 0;
        while (const char* name = next(&p, category, &id))
            names.push_back(name);
    }
    return names;
}

std::string Selected(HWND control, bool combo)
{
    const LRESULT at = SendMessageA(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    std::vector<std::string> items = ListItems(control, combo);
    return at >= 0 && size_t(at) < items.size() ? items[size_t(at)] : std::string();
}

bool Checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

uint32_t Inverted(const WA* image, uint32_t v) { return image->m_nKind == WA_KIND_TRUE ? v ^ 0xFFFFFFu : v ^ 0xFFu; }

// Every pixel of `after` against `before`: inverted where `inside` says so, else unchanged.
template <class Inside>
void ExpectInvertedWhere(const WA* before, const WA* after, Inside inside, const std::string& what)
{
    int wrong = 0;
    for (int row = 0; row < before->GetH() && wrong < 5; ++row)
        for (int x = 0; x < before->GetW() && wrong < 5; ++x) {
            const uint32_t was = PixelOf(before, x, row);
            const uint32_t expected = inside(x, row) ? Inverted(before, was) : was;
            if (PixelOf(after, x, row) != expected) {
                ++wrong;
                ADD_FAILURE() << what << ": pixel " << x << "," << row << " is " << std::hex << PixelOf(after, x, row)
                              << ", expected " << expected;
            }
        }
}

ImageRef CopyOf(const WA* image)
{
    return ImageRef(new WA(*image));
}

// ---- registration -----------------------------------------------------------------------

class Registration : public ToolTest {};

TEST_F(Registration, TheToolWorksInPlaceOnGreyAndTruecolorImagesWithTheInstalledFilters)
{
    ASSERT_GT(QNGetRegToolIDNumber(site(), kToolName), 0) << ErrorText();
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    const DWORD caps[] = {0, 0, 0, 0x100, 0x100};
    for (int format = 0; format < 5; ++format)
        EXPECT_EQ(QNGetCapsFlags(site(), tool, format), caps[format]) << "format " << format;
    for (int id : {QN_PARAM_INIMAGE, QN_PARAM_SRCIMAGE, QN_PARAM_FRAGMENT, QN_PARAM_QUIET})
        EXPECT_EQ(QNGetParamDimension(site(), tool, id), 1) << "parameter " << id;
    EXPECT_EQ(QNGetParamDimension(site(), tool, QN_PARAM_OUTIMAGE), 0);

    // The filters come from the registry file beside the host's program.
    const std::vector<std::string> filters = RegisteredFilters();
    EXPECT_EQ(filters, (std::vector<std::string>{"Test Filter", "RGB Only"}));
    HWND pane = ShowPane(tool);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(ListItems(Control(pane, kCategories), true), (std::vector<std::string>{"Test"}));
    EXPECT_EQ(Selected(Control(pane, kCategories), true), "Test");
    EXPECT_EQ(ListItems(Control(pane, kFilters), false), filters);
    EXPECT_EQ(Selected(Control(pane, kFilters), false), "Test Filter");

    // A second instance shares the registry: nothing is read or registered twice.
    QNINST second = Create();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(RegisteredFilters(), filters);
    HWND secondPane = ShowPane(second);
    ASSERT_NE(secondPane, nullptr);
    EXPECT_EQ(ListItems(Control(secondPane, kFilters), false), filters);

    // Paletted images are not the tool's.
    ImageRef paletted(new WA(WA_KIND_PAL8, 8, 8, static_cast<const PALETTEENTRY*>(nullptr)));
    EXPECT_EQ(Run(tool, paletted.get()), QN_ERR_NOIMAGE);
}

// ---- runs ---------------------------------------------------------------------------------

class Runs : public ToolTest {};

TEST_F(Runs, TheChosenFilterChangesTheImageInsideTheSelectionOnly)
{
    const int w = 40, h = 30;
    struct Case {
        const char* name;
        int kind;
        int shape;  // 0 none, 1 rectangle, 2 ellipse, 3 inverted rectangle
    };
    const Case cases[] = {
        {"truecolor, no selection", WA_KIND_TRUE, 0}, {"grey, no selection", WA_KIND_GRAY, 0},
        {"truecolor, rectangle", WA_KIND_TRUE, 1},    {"grey, rectangle", WA_KIND_GRAY, 1},
        {"truecolor, ellipse", WA_KIND_TRUE, 2},      {"grey, inverted rectangle", WA_KIND_GRAY, 3},
    };
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    HWND pane = ShowPane(tool);
    ASSERT_NE(pane, nullptr);
    Choose(pane, "Test", "Test Filter");
    const QNRect box{5, 4, 20, 16};  // columns 5..24, rows 4..19 counted bottom-up
    auto inBox = [&](int x, int row) { return x >= 5 && x < 25 && row >= 4 && row < 20; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageRef image = Fixture(c.kind, w, h);
        ImageRef before = CopyOf(image.get());
        LPFRG selection = c.shape == 0   ? nullptr
                          : c.shape == 2 ? CreateEllipticFrg(&box, FALSE)
                                         : CreateRectFrg(&box, c.shape == 3 ? TRUE : FALSE);
        ASSERT_EQ(Run(tool, image.get(), selection), QN_OK) << ErrorText();
        if (selection)
            DeleteFragment(selection);
        switch (c.shape) {
        case 0:
            ExpectInvertedWhere(before.get(), image.get(), [](int, int) { return true; }, c.name);
            break;
        case 1:
            ExpectInvertedWhere(before.get(), image.get(), inBox, c.name);
            break;
        case 3:
            ExpectInvertedWhere(before.get(), image.get(), [&](int x, int row) { return !inBox(x, row); }, c.name);
            break;
        case 2: {
            // The module filters the whole bounding box; what lies outside the ellipse keeps
            // its pixels: the corners of the box, and the centre filtered.
            for (POINT p : {POINT{5, 4}, POINT{24, 4}, POINT{5, 19}, POINT{24, 19}, POINT{0, 0}})
                EXPECT_EQ(PixelOf(image.get(), p.x, p.y), PixelOf(before.get(), p.x, p.y)) << p.x << "," << p.y;
            for (POINT p : {POINT{14, 11}, POINT{15, 12}, POINT{10, 11}, POINT{20, 12}})
                EXPECT_EQ(PixelOf(image.get(), p.x, p.y), Inverted(before.get(), PixelOf(before.get(), p.x, p.y)))
                    << p.x << "," << p.y;
            break;
        }
        }
    }

    // A module that says it writes outside the selection (it clears autoMask) is taken at
    // its word: its whole rectangle comes back.
    TFScript script;
    script.clearAutoMask = 1;
    SetScript(script);
    ImageRef image = Fixture(WA_KIND_TRUE, w, h);
    ImageRef before = CopyOf(image.get());
    LPFRG ellipse = CreateEllipticFrg(&box, FALSE);
    ASSERT_EQ(Run(tool, image.get(), ellipse), QN_OK) << ErrorText();
    DeleteFragment(ellipse);
    ExpectInvertedWhere(before.get(), image.get(), inBox, "a module that writes outside the selection");
}

TEST_F(Runs, AModuleThatAsksForOneChannelChangesThatChannelOnly)
{
    const int w = 12, h = 9;
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    HWND pane = ShowPane(tool);
    Choose(pane, "Test", "Test Filter");
    const int channelMasks[] = {0xFF0000, 0x00FF00, 0x0000FF};  // channel 0 red, 1 green, 2 blue
    for (int channel = 0; channel < 3; ++channel) {
        SCOPED_TRACE(channel);
        TFScript script;
        script.stepCount = 1;
        TFStep& s = script.steps[0];
        s.inRect = s.outRect = PIRect{0, 0, int16_t(h), int16_t(w)};
        s.inLo = s.inHi = s.outLo = s.outHi = int16_t(channel);
        SetScript(script);
        ImageRef image = Fixture(WA_KIND_TRUE, w, h);
        ImageRef before = CopyOf(image.get());
        ASSERT_EQ(Run(tool, image.get()), QN_OK) << ErrorText();
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(PixelOf(image.get(), x, row), PixelOf(before.get(), x, row) ^ uint32_t(channelMasks[channel]))
                    << x << "," << row;
    }
}

// ---- results and Help ----------------------------------------------------------------------

class Results : public ToolTest {};

TEST_F(Results, EachRunResultGivesItsToolResultAndMessage)
{
    struct Case {
        const char* name;
        int kind;
        const char* filter;  // null: the pane never shown, so no filter chosen
        int16_t failSelector, failResult;
        bool hugeTile;
        int result;
        const char* message;  // the box Help shows; null: none
    };
    const Case cases[] = {
        {"done", WA_KIND_TRUE, "Test Filter", -1, 0, false, QN_OK, nullptr},
        {"cancelled in the module", WA_KIND_TRUE, "Test Filter", PI_SEL_START, -128, false, QN_CANCELLED, nullptr},
        {"reported by the module", WA_KIND_GRAY, "Test Filter", PI_SEL_PARAMETERS, 3, false, QN_CANCELLED, nullptr},
        {"no plug-in chosen", WA_KIND_TRUE, nullptr, -1, 0, false, QN_ERR_MESSAGE,
         "ERROR filtering image:\nCan't open file!"},
        {"mode not supported", WA_KIND_GRAY, "RGB Only", -1, 0, false, QN_ERR_MESSAGE,
         "ERROR filtering image:\nPlug-in doesn't support this image mode!"},
        {"out of memory", WA_KIND_TRUE, "Test Filter", -1, 0, true, QN_ERR_MESSAGE,
         "ERROR filtering image:\nOut of memory.\nClose some applications and try again!"},
        {"module failed", WA_KIND_GRAY, "Test Filter", PI_SEL_START, -1, false, QN_ERR_MESSAGE,
         "ERROR filtering image:\nInternal Error in plug-in module!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QNINST tool = Create();
        ASSERT_NE(tool, nullptr);
        if (c.filter)
            Choose(ShowPane(tool), "Test", c.filter);
        TFScript script;
        script.failSelector = c.failSelector;
        script.failResult = c.failResult;
        if (c.hugeTile) {
            // A tile of more bytes than a module can address: the engine cannot have it.
            script.stepCount = 1;
            script.steps[0].inRect = script.steps[0].outRect = PIRect{0, 0, 32767, 32767};
            script.steps[0].inHi = script.steps[0].outHi = 2;
        }
        SetScript(script);
        ImageRef image = Fixture(c.kind, 16, 10);
        ImageRef before = CopyOf(image.get());
        qdtest::ModalAnswerer boxes;
        EXPECT_EQ(Run(tool, image.get()), c.result) << ErrorText();
        qdtest::PumpUntilIdle();
        if (c.message) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.shown()[0].caption, "Plug-In tool Error");
            EXPECT_EQ(boxes.shown()[0].text, c.message);
        } else {
            EXPECT_EQ(boxes.shown().size(), 0u);
        }
        if (c.result != QN_OK)
            ExpectInvertedWhere(before.get(), image.get(), [](int, int) { return false; }, "a failed run");
        else
            ExpectInvertedWhere(before.get(), image.get(), [](int, int) { return true; }, "a run");
        Delete(tool);
    }
}

TEST_F(Results, HelpTenShowsTheKeptMessageOnceAndHelpElevenForgetsIt)
{
    HelpEntry help = PluginHelp();
    ASSERT_NE(help, nullptr);
    QNHOST host = reinterpret_cast<QNHOST>(site());
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    ImageRef image = Fixture(WA_KIND_TRUE, 8, 8);
    qdtest::ModalAnswerer boxes;

    // While the host keeps its error frozen the interface asks Help 11: nothing is shown,
    // and nothing is left for a later Help 10.
    QNFreezeError(site());
    EXPECT_EQ(Run(tool, image.get()), QN_ERR_MESSAGE);
    QNUnfreezeError(site());
    EXPECT_EQ(help(host, QN_HELP_SHOWMESSAGE, tool), QN_OK);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(boxes.shown().size(), 0u);

    // Otherwise the interface asks Help 10 at once: the message is shown, then forgotten.
    EXPECT_EQ(Run(tool, image.get()), QN_ERR_MESSAGE);
    qdtest::PumpUntilIdle();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, "ERROR filtering image:\nCan't open file!");
    EXPECT_EQ(help(host, QN_HELP_SHOWMESSAGE, tool), QN_OK);
    qdtest::PumpUntilIdle();
    EXPECT_EQ(boxes.shown().size(), 1u);
}

// ---- parameter modes -----------------------------------------------------------------------

class Modes : public ToolTest {};

TEST_F(Modes, TheModuleIsAskedForParametersAsThePaneSays)
{
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    HWND pane = ShowPane(tool);
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(Checked(Control(pane, kSetOnce))) << "a new instance asks once";
    Choose(pane, "Test", "Test Filter");
    TFScript script;
    script.keepParameters = 1;  // Parameters counts its calls in the parameter handle
    struct Step {
        int click;           // the mode button pressed before the run (0: none)
        int asked;           // Parameters calls of the run
        int counterAtStart;  // the count the module finds in its parameters at Start
        int checkedAfter;    // the mode button shown after the run
    };
    const Step steps[] = {
        {kDontSet, 1, 1, kDontSet},    // no parameters kept yet: asked all the same
        {0, 0, 1, kDontSet},           // runs on the kept ones
        {kSetAlways, 1, 2, kSetAlways},
        {0, 1, 3, kSetAlways},
        {kSetOnce, 1, 4, kDontSet},    // once, then no more
        {0, 0, 4, kDontSet},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n++);
        if (s.click)
            Click(pane, s.click);
        SetScript(script);
        ImageRef image = Fixture(WA_KIND_GRAY, 6, 5);
        ASSERT_EQ(Run(tool, image.get()), QN_OK) << ErrorText();
        const TFLog log = FilterLog();
        EXPECT_EQ(log.calls[PI_SEL_PARAMETERS], s.asked);
        EXPECT_EQ(log.counterAtStart, s.counterAtStart);
        for (int b : {kDontSet, kSetOnce, kSetAlways})
            EXPECT_EQ(Checked(Control(pane, b)), b == s.checkedAfter) << "button " << b;
    }
}

// ---- progress and cancel -------------------------------------------------------------------

class Progress : public ToolTest {};

TEST_F(Progress, EscCancelsTheFilterUnlessTheToolIsQuiet)
{
    struct Case {
        const char* name;
        int quiet;
        bool escape;
        int result;
        bool opened;              // a progress display was shown
        const char* lastText;     // the last one's text
    };
    const Case cases[] = {
        {"shown, not cancelled", 0, false, QN_OK, true, "Inserting result..."},
        {"shown, Esc", 0, true, QN_CANCELLED, true, "Filtering..."},
        {"quiet, Esc", 1, true, QN_OK, false, ""},
    };
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    Choose(ShowPane(tool), "Test", "Test Filter");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFScript script;
        script.bandRows = 3;
        script.cancelAtBand = 1;
        SetScript(script);
        host_->progressOpened = 0;
        host_->progressText.clear();
        ImageRef image = Fixture(WA_KIND_TRUE, 10, 12);
        ImageRef before = CopyOf(image.get());
        qdtest::PumpUntilIdle();
        if (c.escape)
            PostMessageA(host_->mainWindow(), WM_KEYUP, VK_ESCAPE, 0);
        EXPECT_EQ(Run(tool, image.get(), nullptr, c.quiet), c.result) << ErrorText();
        EXPECT_EQ(host_->progressOpened > 0, c.opened);
        EXPECT_EQ(host_->progressText, c.lastText);
        const bool filtered = c.result == QN_OK;
        ExpectInvertedWhere(before.get(), image.get(), [&](int, int) { return filtered; }, c.name);
        qdtest::PumpUntilIdle();
    }
}

TEST_F(Progress, ACancelWhileTheRowsGoBackKeepsTheRowsAlreadyGiven)
{
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    Choose(ShowPane(tool), "Test", "Test Filter");
    // The module filters everything through advanceState in Start, reporting no progress,
    // so the Esc waits for the first row handed back.
    TFScript script;
    script.useAdvanceState = 1;
    SetScript(script);
    ImageRef image = Fixture(WA_KIND_TRUE, 10, 12);
    ImageRef before = CopyOf(image.get());
    const QNRect box{2, 3, 6, 5};
    LPFRG selection = CreateRectFrg(&box, FALSE);
    qdtest::PumpUntilIdle();
    PostMessageA(host_->mainWindow(), WM_KEYUP, VK_ESCAPE, 0);
    EXPECT_EQ(Run(tool, image.get(), selection), QN_CANCELLED);
    DeleteFragment(selection);
    ExpectInvertedWhere(before.get(), image.get(), [](int x, int row) { return row == 3 && x >= 2 && x < 8; },
                        "the first row of the selection only");
}

// ---- colours and settings ------------------------------------------------------------------

class Colours : public ToolTest {};

TEST_F(Colours, TheWellsStartFromTheSettingsAndTheirColoursAreWrittenBackInEightBits)
{
    // The first run after installation: black paint, white paper.
    {
        QNINST tool = Create();
        ASSERT_NE(tool, nullptr);
        HWND pane = ShowPane(tool);
        EXPECT_EQ(SendMessageA(Control(pane, kPaintWell), QDCTL_GETCOLOR, 0, 0), LRESULT(RGB(0, 0, 0)));
        EXPECT_EQ(SendMessageA(Control(pane, kPaperWell), QDCTL_GETCOLOR, 0, 0), LRESULT(RGB(255, 255, 255)));
        Delete(tool);
        for (const char* key : {"ForegroundR", "ForegroundG", "ForegroundB"})
            EXPECT_EQ(ReadSetting(key, -1), 0) << key;
        for (const char* key : {"BackgroundR", "BackgroundG", "BackgroundB"})
            EXPECT_EQ(ReadSetting(key, -1), 255) << key;
    }
    // Components outside 0..255 keep their low 8 bits.
    WriteSetting("ForegroundR", "300");
    WriteSetting("ForegroundG", "-1");
    WriteSetting("ForegroundB", "16");
    WriteSetting("BackgroundG", "512");
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    HWND pane = ShowPane(tool);
    EXPECT_EQ(SendMessageA(Control(pane, kPaintWell), QDCTL_GETCOLOR, 0, 0), LRESULT(RGB(44, 255, 16)));
    EXPECT_EQ(SendMessageA(Control(pane, kPaperWell), QDCTL_GETCOLOR, 0, 0), LRESULT(RGB(255, 0, 255)));
    Choose(pane, "Test", "Test Filter");
    ImageRef image = Fixture(WA_KIND_TRUE, 4, 4);
    ASSERT_EQ(Run(tool, image.get()), QN_OK) << ErrorText();
    FilterRecord seen;
    const TFLog log = FilterLog();
    memcpy(&seen, log.recordAtStart, sizeof seen);
    EXPECT_EQ(seen.foreColor[0], 44);
    EXPECT_EQ(seen.foreColor[1], 255);
    EXPECT_EQ(seen.foreColor[2], 16);
    EXPECT_EQ(seen.backColor[0], 255);
    EXPECT_EQ(seen.backColor[1], 0);
    EXPECT_EQ(seen.backColor[2], 255);

    // The paper well serves the host's colour window; a colour picked there goes into it.
    Click(pane, kPaperWell);
    ASSERT_TRUE(QNIsSelColorWindowOpened(reinterpret_cast<QNHOST>(site())));
    HWND colours = FindWindowA("QdSelColorWindow", nullptr);
    ASSERT_NE(colours, nullptr);
    SendMessageA(colours, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));  // the swatch of pure red
    EXPECT_EQ(SendMessageA(Control(pane, kPaperWell), QDCTL_GETCOLOR, 0, 0), LRESULT(RGB(255, 0, 0)));
    EXPECT_EQ(SendMessageA(Control(pane, kPaintWell), QDCTL_GETCOLOR, 0, 0), LRESULT(RGB(44, 255, 16)));
    Delete(tool);
    EXPECT_FALSE(IsWindow(colours)) << "the pane closes the colour window it opened";
    const std::pair<const char*, int> written[] = {{"ForegroundR", 44},  {"ForegroundG", 255}, {"ForegroundB", 16},
                                                   {"BackgroundR", 255}, {"BackgroundG", 0},   {"BackgroundB", 0}};
    for (const auto& w : written)
        EXPECT_EQ(ReadSetting(w.first, -1), w.second) << w.first;
}

// ---- the pane's buttons --------------------------------------------------------------------

class PaneButtons : public ToolTest {};

TEST_F(PaneButtons, AboutAsksTheChosenModuleAndDirectoriesOpensTheFoldersDialog)
{
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    HWND pane = ShowPane(tool);
    Choose(pane, "Test", "Test Filter");
    SetScript(TFScript());
    Click(pane, kAbout);
    EXPECT_EQ(FilterLog().calls[PI_SEL_ABOUT], 1);

    qdtest::ModalAnswerer boxes;
    boxes.Answer(IDCANCEL);
    Click(pane, kFolders);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].caption, "Plug-in folders");
    EXPECT_EQ(ListItems(Control(pane, kFilters), false), (std::vector<std::string>{"Test Filter", "RGB Only"}));
}

// ---- the preview a module draws -----------------------------------------------------------

class Preview : public ToolTest {};

TEST_F(Preview, AModulesPreviewIsDrawnIntoItsDeviceContext)
{
    // A 32 x 32 top-down truecolor surface, black.
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 32;
    bi.bmiHeader.biHeight = -32;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP surface = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(surface, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, surface);
    memset(bits, 0, 32 * 32 * 4);

    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    Choose(ShowPane(tool), "Test", "Test Filter");
    TFScript script;
    script.display = 1;
    script.displayContext = dc;
    script.emptyAtStart = 1;
    SetScript(script);
    ImageRef image = Fixture(WA_KIND_TRUE, 4, 4);
    EXPECT_EQ(Run(tool, image.get()), QN_OK) << ErrorText();
    GdiFlush();
    // The module shows rows 1..2 and columns 2..4 of its 6 x 4 map (byte i = i * 7 + 1,
    // red, green, blue per pixel, 18 bytes a row) at row 7, column 9 of the context.
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const int i = (1 + r) * 18 + (2 + c) * 3;
            const uint32_t expected = uint32_t(uint8_t(i * 7 + 1)) << 16 | uint32_t(uint8_t((i + 1) * 7 + 1)) << 8 |
                                      uint8_t((i + 2) * 7 + 1);
            EXPECT_EQ(px[(7 + r) * 32 + 9 + c] & 0xFFFFFF, expected) << c << "," << r;
        }
    for (POINT p : {POINT{8, 7}, POINT{12, 7}, POINT{9, 6}, POINT{9, 9}})
        EXPECT_EQ(px[p.y * 32 + p.x] & 0xFFFFFF, 0u) << "outside the preview: " << p.x << "," << p.y;
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(surface);
}

// ---- what a run holds ----------------------------------------------------------------------

class Holdings : public ToolTest {};

// Bytes of private memory the process has committed.
size_t CommittedBytes()
{
    size_t total = 0;
    MEMORY_BASIC_INFORMATION m{};
    const char* at = nullptr;
    while (VirtualQuery(at, &m, sizeof m) == sizeof m) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE)
            total += m.RegionSize;
        at = static_cast<const char*>(m.BaseAddress) + m.RegionSize;
    }
    return total;
}

TEST_F(Holdings, NoImageOrMaskIsHeldPastARun)
{
    QNINST tool = Create();
    ASSERT_NE(tool, nullptr);
    Choose(ShowPane(tool), "Test", "Test Filter");
    ImageRef image = Fixture(WA_KIND_GRAY, 32, 32);
    const QNRect box{4, 4, 20, 20};
    LPFRG selection = CreateEllipticFrg(&box, FALSE);
    ASSERT_EQ(Run(tool, image.get(), selection), QN_OK) << ErrorText();
    const int held = image->m_nRefCount;  // ours and the tool's two parameter places
    struct Case {
        const char* name;
        int16_t failSelector, failResult;
    };
    for (const Case& c : {Case{"done", -1, 0}, Case{"cancelled", PI_SEL_START, -128}, Case{"failed", PI_SEL_START, -1}}) {
        SCOPED_TRACE(c.name);
        TFScript script;
        script.failSelector = c.failSelector;
        script.failResult = c.failResult;
        SetScript(script);
        qdtest::ModalAnswerer boxes;
        QNToolExecute(site(), tool, 1, 2);
        qdtest::PumpUntilIdle();
        EXPECT_EQ(image->m_nRefCount, held);
    }
    DeleteFragment(selection);

    // The selection's mask is as large as the image here: a mask (or receiver) kept per run
    // would grow the process by the image's size each time.
    const int side = 1600;
    ImageRef big = Fixture(WA_KIND_GRAY, side, side);
    const QNRect whole{0, 0, side, side};
    LPFRG all = CreateEllipticFrg(&whole, FALSE);
    SetScript(TFScript());
    ASSERT_EQ(Run(tool, big.get(), all), QN_OK);
    const size_t start = CommittedBytes();
    const int runs = 12;
    for (int i = 0; i < runs; ++i)
        ASSERT_EQ(QNToolExecute(site(), tool, 1, 2), QN_OK);
    const size_t end = CommittedBytes();
    const size_t grown = end > start ? end - start : 0;
    EXPECT_LT(grown, size_t(side) * side * runs / 4) << "bytes kept over " << runs << " runs";
    DeleteFragment(all);
}

}  // namespace
