// quillet's main dialog and option dialogs inside this test program (which carries the
// program's resources), driven by window messages with their modal boxes answered: the
// target list from the image-file library, the output folder, adding and deleting files
// with the hints, the palette options, the transparent-colour picker, context help and
// the automation object's tie to the dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoproxy.h"
#include "fwole.h"
#include "ioxfer32.h"
#include "qdctl.h"
#include "qdtest.h"
#include "quillet_fixtures.h"
#include "resource.h"
#include "trans_color_dlg.h"

namespace {

// The window's text, cut at 511 characters; empty when it has none.
std::string TextOf(HWND wnd)
{
    char text[512] = {};
    GetWindowTextA(wnd, text, sizeof text);
    return text;
}

// Takes a CB_GETCURSEL result as it is: with nothing selected that is CB_ERR, which is negative
// and gives "(none)", as does an index past the end.
std::string ComboText(HWND combo, int i)
{
    char text[256] = {};
    if (i < 0 || SendMessageA(combo, CB_GETLBTEXT, WPARAM(i), LPARAM(text)) == CB_ERR)
        return "(none)";
    return text;
}

// Each test starts with the settings cleared. What a test wants the dialog to find has to be
// stored before its MainDialog is made, because the dialog takes its choices from the settings
// when it opens.
class QuilletDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        qfix::App();
        qfix::ClearSettings();
    }
};

TEST_F(QuilletDialog, TargetListComesFromTheImageFileLibraryAndItsChoicePersists)
{
    // The library's own list, read here pair by pair.
    int size = GetExportFormatList(nullptr, 0);
    // Called without a buffer the function returns the size needed; called with one it returns the
    // number of pairs. The two results must not be mixed up.
    ASSERT_GT(size, 0);
    std::vector<char> buffer(size_t(size), '\0');
    int pairs = GetExportFormatList(buffer.data(), size);
    std::vector<std::string> descriptions;
    // The strings lie end to end, each with its own terminator. The first of a pair is kept and
    // the second stepped over; the walk ends at the pair count or at an empty description,
    // whichever comes first.
    for (const char* p = buffer.data(); int(descriptions.size()) < pairs && *p;) {
        descriptions.push_back(p);
        p += strlen(p) + 1;
        p += strlen(p) + 1;
    }
    ASSERT_EQ(4u, descriptions.size());

    qfix::SetSetting("CONVERTTO", 2);
    {
        qfix::MainDialog dlg;
        HWND list = GetDlgItem(dlg.hwnd(), IDC_TARGET);
        ASSERT_EQ(4, int(SendMessageA(list, CB_GETCOUNT, 0, 0)));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(descriptions[size_t(i)], ComboText(list, i));
        const char* extensions[] = {".BMP", ".PNG", ".JPG", ".GIF"};
        for (int i = 0; i < 4; ++i)
            EXPECT_STREQ(extensions[i], dlg->m_arrExtensions[i]);
        EXPECT_EQ(2, int(SendMessageA(list, CB_GETCURSEL, 0, 0)));
        // Choosing a format stores its index at once, while the dialog is still open: .GIF is the
        // fourth entry, so 3 is written.
        dlg.Target(".GIF");
        EXPECT_EQ(3u, qfix::Setting("CONVERTTO", 99));
    }
    {
        qfix::MainDialog again;
        EXPECT_EQ(3, int(SendMessageA(GetDlgItem(again.hwnd(), IDC_TARGET), CB_GETCURSEL, 0, 0)));
        EXPECT_EQ(3, again->m_nConvertTo);
    }
    // An index the list does not have names its first format.
    qfix::SetSetting("CONVERTTO", 9);
    // The stored 9 is past the last of the four entries, so both the member and the list box fall
    // back to 0.
    qfix::MainDialog stale;
    EXPECT_EQ(0, stale->m_nConvertTo);
    EXPECT_EQ(0, int(SendMessageA(GetDlgItem(stale.hwnd(), IDC_TARGET), CB_GETCURSEL, 0, 0)));
}

TEST_F(QuilletDialog, OutputFolderFromTheSettingsOrTheTemporaryFolder)
{
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    std::string tempDir = temp;
    if (tempDir.back() != '\\')
        tempDir += '\\';
    qdtest::TempDir existing;
    // Nothing stored, an empty path and a folder that does not exist all lead to the temporary
    // folder. Only an existing folder is used, and it gains the closing backslash that the stored
    // text lacks.
    struct Case {
        const char* setting;   // null: none stored
        std::string expected;
    } cases[] = {{nullptr, tempDir},
                 {"", tempDir},
                 {"C:\\no such folder here", tempDir},
                 {"", existing.path() + "\\"}};
    cases[3].setting = existing.path().c_str();
    for (const Case& c : cases) {
        // Clears what the round before stored; otherwise a case with a null setting would not test
        // a missing value.
        qfix::ClearSettings();
        if (c.setting)
            qfix::SetSetting("OUTPUTPATH", std::string(c.setting));
        qfix::MainDialog dlg;
        EXPECT_EQ(c.expected, dlg->m_strOutputPath.str()) << (c.setting ? c.setting : "(none)");
    }
}

TEST_F(QuilletDialog, AddingAPathTwiceKeepsOneItemAndAnotherCaseGivesTwo)
{
    qdtest::TempDir dir;
    qfix::Picture pic{2, 2, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}}};
    const std::string path = dir.file("pic.bmp");
    ASSERT_TRUE(qfix::WriteBmp24(path, pic));
    std::string upper = path;
    // The last seven characters are the file name, so the folder part keeps its case. Both
    // spellings name one file on Windows, yet the list tells them apart because it compares the
    // text.
    upper.replace(upper.size() - 7, 7, "PIC.BMP");
    qfix::MainDialog dlg;
    for (const std::string& p : {path, path, upper}) {
        qdtest::ModalAnswerer answers;
        answers.Answer(qdtest::FileDialogAnswer(p));
        qdtest::SendCommand(dlg.hwnd(), IDC_ADD_TO_LIST, BN_CLICKED, GetDlgItem(dlg.hwnd(), IDC_ADD_TO_LIST));
        // Exactly one box each time, the file dialog: the repeated path is dropped without a
        // message.
        EXPECT_EQ(1u, answers.shown().size());
        EXPECT_EQ(0, answers.unexpected());
    }
    EXPECT_EQ((std::vector<std::string>{path, upper}), dlg.Listed());
}

TEST_F(QuilletDialog, DeletingFilesSelectingAllAndTheHints)
{
    qfix::MainDialog dlg;
    HWND convert = GetDlgItem(dlg.hwnd(), IDOK);
    HWND remove = GetDlgItem(dlg.hwnd(), IDC_DELETE_FROM_LIST);
    // The hint and the enabled state of the buttons are read after messages have been pumped,
    // which gives the dialog time to bring them up to date. The same wait follows the later
    // changes to the list.
    qdtest::PumpFor(300);
    EXPECT_EQ("Press Add To List button to select files to convert.", dlg.Status());
    EXPECT_FALSE(IsWindowEnabled(convert));

    dlg.List({"C:\\a.bmp", "C:\\b.bmp", "C:\\c.bmp"});
    qdtest::PumpFor(300);
    qfix::Shot(dlg.hwnd(), "main.bmp");
    EXPECT_EQ("Press Palette Options button to select output options and press Convert button to start convertion.",
              dlg.Status());
    EXPECT_TRUE(IsWindowEnabled(convert));
    EXPECT_FALSE(IsWindowEnabled(remove));
    {
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        // The command goes straight to the dialog, so it arrives although the button is disabled.
        // The handler has its own check for an empty selection and answers with a message box.
        qdtest::SendCommand(dlg.hwnd(), IDC_DELETE_FROM_LIST);
        ASSERT_EQ(1u, answers.shown().size());
        EXPECT_EQ("Please select items from list first!", answers.TextOf(0));
    }
    EXPECT_EQ(3u, dlg.Listed().size());

    // Two items that are not neighbours: once item 0 is gone the third file moves from index 2 to
    // 1, and the deletion still has to hit it and spare b.bmp.
    dlg->m_wndFiles.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    dlg->m_wndFiles.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    qdtest::PumpFor(300);
    EXPECT_TRUE(IsWindowEnabled(remove));
    qdtest::SendCommand(dlg.hwnd(), IDC_DELETE_FROM_LIST);
    EXPECT_EQ((std::vector<std::string>{"C:\\b.bmp"}), dlg.Listed());

    // Ctrl+A selects every item; the Delete key deletes the selection (the accelerators).
    dlg.List({"C:\\d.bmp"});
    // Sent as a command and so does not test the key itself, unlike Delete below. Two items are
    // selected because List added d.bmp to the b.bmp that was left.
    qdtest::SendCommand(dlg.hwnd(), ID_SELECT_ALL);
    EXPECT_EQ(2u, dlg->m_wndFiles.GetSelectedCount());
    // A key press addressed to the file list and passed through PreTranslateMessage, where
    // accelerators are turned into commands. A true result means the key was used up there.
    MSG key{dlg->m_wndFiles.m_hWnd, WM_KEYDOWN, VK_DELETE, 0, 0, {0, 0}};
    EXPECT_TRUE(qfix::App().PreTranslateMessage(&key));
    EXPECT_TRUE(dlg.Listed().empty());
    qdtest::PumpFor(300);
    EXPECT_EQ("Press Add To List button to select files to convert.", dlg.Status());
    EXPECT_FALSE(IsWindowEnabled(convert));
    EXPECT_FALSE(IsWindowEnabled(remove));
}

// Works on the palette options box: `choose` selects a colours entry (-1 none), `type`
// a palette type entry, `dither` the check box (-1 as it is); the state seen is recorded.
struct PaletteBox {
    int choose = -1, type = -1, dither = -1, button = IDOK;
    // -2 cannot come from the list box, which reports -1 for no selection, so it shows that the
    // handler never ran.
    int colours = -2, typeCount = -1;
    std::string typeShown;
    // The handler appends to both lists without clearing them, so a PaletteBox serves for one
    // opening only.
    std::vector<std::string> typeEntries, colourEntries;
    bool typeEnabled = true, labelEnabled = true, ditherEnabled = true, coloursEnabled = false;
    qdtest::ModalAnswerer::Handler Handler()
    {
        // Captures this object, which therefore has to outlive the modal box; OpenPaletteOptions
        // keeps to that by taking it by reference.
        return [this](HWND box) {
            HWND colourList = GetDlgItem(box, IDC_MAX_COLORS), typeList = GetDlgItem(box, IDC_PALETTE_TYPE);
            if (choose >= 0) {
                SendMessageA(colourList, CB_SETCURSEL, WPARAM(choose), 0);
                // CB_SETCURSEL does not notify the parent, so the selection change is sent by
                // hand. Without it the box would not adapt its palette types and enabled controls
                // to the new count.
                SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_MAX_COLORS, CBN_SELCHANGE), LPARAM(colourList));
            }
            // Comes after the colours entry because the type list depends on the count: 256
            // colours offer three types and 16 only two, so the same index can mean another entry.
            if (type >= 0)
                SendMessageA(typeList, CB_SETCURSEL, WPARAM(type), 0);
            if (dither >= 0)
                CheckDlgButton(box, IDC_DITHER, UINT(dither));
            // The state is recorded after all choices are made and before the button closes the
            // box and its controls are gone.
            colours = int(SendMessageA(colourList, CB_GETCURSEL, 0, 0));
            typeCount = int(SendMessageA(typeList, CB_GETCOUNT, 0, 0));
            typeShown = ComboText(typeList, int(SendMessageA(typeList, CB_GETCURSEL, 0, 0)));
            for (int i = 0; i < typeCount; ++i)
                typeEntries.push_back(ComboText(typeList, i));
            for (int i = 0, n = int(SendMessageA(colourList, CB_GETCOUNT, 0, 0)); i < n; ++i)
                colourEntries.push_back(ComboText(colourList, i));
            coloursEnabled = IsWindowEnabled(colourList) != FALSE;
            typeEnabled = IsWindowEnabled(typeList) != FALSE;
            labelEnabled = IsWindowEnabled(GetDlgItem(box, IDC_PALETTE_TYPE_LABEL)) != FALSE;
            ditherEnabled = IsWindowEnabled(GetDlgItem(box, IDC_DITHER)) != FALSE;
            qfix::Shot(box, "palette-options-" + std::to_string(colours) + ".bmp");
            return button;
        };
    }
};

// The command returns only when the modal box has closed, so `box` is filled in by then and the
// settings can be checked straight after the call.
void OpenPaletteOptions(qfix::MainDialog& dlg, PaletteBox& box)
{
    qdtest::ModalAnswerer answers;
    answers.Answer(box.Handler());
    qdtest::SendCommand(dlg.hwnd(), IDC_PALETTE_OPTIONS, BN_CLICKED, GetDlgItem(dlg.hwnd(), IDC_PALETTE_OPTIONS));
    EXPECT_EQ(1u, answers.shown().size());
    // Falls back to an empty caption when no box appeared, so that case fails as a comparison
    // instead of reading past the end of the vector.
    EXPECT_EQ("Palette options", answers.shown().empty() ? "" : answers.shown()[0].caption);
}

TEST_F(QuilletDialog, PaletteOptionsShowTheStoredChoiceAndWriteWhatOkLeaves)
{
    // The count is stored in bits per pixel: 4 is 16 colours and entry 1 of the list, 8 is entry 2
    // and 24 is entry 3.
    qfix::SetSetting("PALNUMCOLORS", 4);
    qfix::SetSetting("PALTYPE", 1);
    qfix::SetSetting("PALDITHER", 0);
    qfix::MainDialog dlg;

    PaletteBox sixteen;   // 16 colours with the web type: the 2x2x2 standard palette
    OpenPaletteOptions(dlg, sixteen);
    EXPECT_EQ(1, sixteen.colours);
    EXPECT_EQ((std::vector<std::string>{"Corvane Standard (2x2x2)", "Optimized for all files"}), sixteen.typeEntries);
    EXPECT_EQ("Corvane Standard (2x2x2)", sixteen.typeShown);
    EXPECT_EQ(4u, qfix::Setting("PALNUMCOLORS", 99));
    // The stored type 1 has no place among the types for 16 colours, so the box showed the
    // standard palette, and OK wrote that choice back as 0.
    EXPECT_EQ(0u, qfix::Setting("PALTYPE", 99));
    EXPECT_EQ(0u, qfix::Setting("PALDITHER", 99));

    PaletteBox truecolor;   // truecolor: no palette to choose, nothing to dither
    truecolor.choose = 3;
    OpenPaletteOptions(dlg, truecolor);
    EXPECT_FALSE(truecolor.typeEnabled);
    EXPECT_FALSE(truecolor.labelEnabled);
    EXPECT_FALSE(truecolor.ditherEnabled);
    EXPECT_EQ(24u, qfix::Setting("PALNUMCOLORS", 99));
    EXPECT_EQ(0u, qfix::Setting("PALTYPE", 99));

    PaletteBox many;   // 256 colours, optimized, dithered
    // The box opens on truecolor, where the type list is disabled. Choosing 256 colours enables it
    // and fills in three types, and only then does index 2 exist.
    many.choose = 2;
    many.type = 2;
    many.dither = 1;
    OpenPaletteOptions(dlg, many);
    EXPECT_TRUE(many.typeEnabled);
    EXPECT_TRUE(many.ditherEnabled);
    EXPECT_EQ((std::vector<std::string>{"Corvane Standard (6x6x6)", "WEB palette", "Optimized for all files"}),
              many.typeEntries);
    EXPECT_EQ(8u, qfix::Setting("PALNUMCOLORS", 99));
    EXPECT_EQ(2u, qfix::Setting("PALTYPE", 99));
    EXPECT_EQ(1u, qfix::Setting("PALDITHER", 99));
    EXPECT_EQ(8, dlg->m_palette.nColorCount);

    PaletteBox cancelled;   // two colours, then Cancel: nothing changes
    cancelled.choose = 0;
    cancelled.button = IDCANCEL;
    OpenPaletteOptions(dlg, cancelled);
    // Two colours leave no palette type to choose but can still be dithered. The box follows the
    // new choice although Cancel then discards it.
    EXPECT_FALSE(cancelled.typeEnabled);
    EXPECT_TRUE(cancelled.ditherEnabled);
    EXPECT_EQ(8u, qfix::Setting("PALNUMCOLORS", 99));
    EXPECT_EQ(8, dlg->m_palette.nColorCount);
}

// The target format decides which colour counts Palette options offers: JPEG truecolor
// only, GIF everything but truecolor. Choosing the format changes a stored count it
// refuses, so that a run does not stop at its first file.
TEST_F(QuilletDialog, PaletteOptionsOfferOnlyWhatTheTargetFormatTakes)
{
    const std::vector<std::string> all{"2 (1- bit black/white)", "16 (4 - bit paletted)", "256 (8 - bit paletted)",
                                       "16 millions (24 - bit truecolor)"};
    qfix::SetSetting("PALNUMCOLORS", 4);
    qfix::SetSetting("PALTYPE", 2);
    {
        qfix::MainDialog dlg;
        dlg.Target(".JPG");
        // The stored 4 turns into 24 when the format is chosen, before the options box is ever
        // opened.
        EXPECT_EQ(24u, qfix::Setting("PALNUMCOLORS", 99));
        PaletteBox jpeg;
        OpenPaletteOptions(dlg, jpeg);
        EXPECT_EQ(3, jpeg.colours) << "JPEG shows truecolor";
        EXPECT_FALSE(jpeg.coloursEnabled);
        EXPECT_FALSE(jpeg.typeEnabled);
        EXPECT_FALSE(jpeg.ditherEnabled);
        EXPECT_EQ(24, dlg->m_palette.nColorCount);

        // Truecolor is left over from the JPEG step and GIF does not take it, so the count becomes
        // 8. The palette type 2 has come through both changes.
        dlg.Target(".GIF");
        EXPECT_EQ(8u, qfix::Setting("PALNUMCOLORS", 99)) << "truecolor is refused by GIF";
        EXPECT_EQ(2u, qfix::Setting("PALTYPE", 99));
        PaletteBox gif;
        OpenPaletteOptions(dlg, gif);
        // Only the last entry is missing, so the entries before it keep their indices and 256
        // colours is still entry 2.
        EXPECT_EQ(std::vector<std::string>(all.begin(), all.end() - 1), gif.colourEntries);
        EXPECT_TRUE(gif.coloursEnabled);
        EXPECT_EQ(2, gif.colours);
        EXPECT_EQ("Optimized for all files", gif.typeShown);

        PaletteBox sixteen;   // a count GIF takes stays when another such format is chosen
        sixteen.choose = 1;
        OpenPaletteOptions(dlg, sixteen);
        dlg.Target(".PNG");
        EXPECT_EQ(4u, qfix::Setting("PALNUMCOLORS", 99));
        PaletteBox png;
        OpenPaletteOptions(dlg, png);
        EXPECT_EQ(all, png.colourEntries);
        EXPECT_EQ(1, png.colours);
    }

    // A stored JPEG target with a paletted count is mended when the dialog opens.
    qfix::SetSetting("CONVERTTO", 2);
    qfix::MainDialog again;
    EXPECT_EQ(24, again->m_palette.nColorCount);
    EXPECT_EQ(24u, qfix::Setting("PALNUMCOLORS", 99));
}

// The swatches have consecutive control ids, so i is a position on the screen; which palette entry
// it shows depends on the scroll position.
COLORREF SwatchColour(HWND box, int i)
{
    return COLORREF(SendDlgItemMessageA(box, IDC_SWATCH_FIRST + i, QDCTL_GETCOLOR, 0, 0));
}

TEST_F(QuilletDialog, TransparentColourPickerScrollsThroughThePaletteAndHoldsTheIndex)
{
    PALETTEENTRY palette[256];
    // Red equals the index, so no two entries share a colour and a swatch tells exactly which
    // entry it shows. Entry 48 is (48, 207, 80).
    auto colour = [](int i) { return RGB(i, 255 - i, (i * 7) & 255); };
    for (int i = 0; i < 256; ++i)
        palette[i] = PALETTEENTRY{GetRValue(colour(i)), GetGValue(colour(i)), GetBValue(colour(i)), 0};

    // The typed index is held within the palette: 300 ends as 255 and -4 as 0, while 9 is valid
    // among 16 colours and stays.
    struct Case {
        int size;
        const char* typed;
        int expected;
    } cases[] = {{256, "300", 255}, {256, "-4", 0}, {16, "9", 9}};
    for (const Case& c : cases) {
        CTransColorDlg picker;
        // The picker is given a pointer to the array here, which has to last until DoModal
        // returns.
        picker.m_pPalette = palette;
        picker.m_nPaletteSize = c.size;
        qdtest::ModalAnswerer answers;
        answers.Answer([&](HWND box) {
            HWND bar = GetDlgItem(box, IDC_PICKER_SCROLL);
            EXPECT_EQ("0", TextOf(GetDlgItem(box, IDC_PICKER_INDEX)));
            EXPECT_EQ(colour(0), SwatchColour(box, 0));
            // All 16 colours fit at once, so the swatches after them and the scroll bar are
            // hidden.
            if (c.size == 16) {
                EXPECT_EQ(colour(15), SwatchColour(box, 15));
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(box, IDC_SWATCH_FIRST + 15)));
                EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, IDC_SWATCH_FIRST + 16)));
                EXPECT_FALSE(IsWindowVisible(bar));
            } else {
                EXPECT_EQ(colour(47), SwatchColour(box, 47));
                EXPECT_TRUE(IsWindowVisible(bar));
                SendMessageA(box, WM_VSCROLL, SB_LINEDOWN, LPARAM(bar));
                EXPECT_EQ(colour(1), SwatchColour(box, 0));
                EXPECT_EQ(colour(48), SwatchColour(box, 47));
                // More pages than the palette has. Scrolling stops at 256 - 48 = 208, where the 48
                // swatches show entries 208 to 255 and none is left blank.
                for (int i = 0; i < 30; ++i)
                    SendMessageA(box, WM_VSCROLL, SB_PAGEDOWN, LPARAM(bar));
                EXPECT_EQ(208, GetScrollPos(bar, SB_CTL));
                EXPECT_EQ(colour(208), SwatchColour(box, 0));
                EXPECT_EQ(colour(255), SwatchColour(box, 47));
                HWND swatch = GetDlgItem(box, IDC_SWATCH_FIRST + 5);
                // A click picks the entry shown, not the position: swatch 5 at scroll position 208
                // is entry 213.
                SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDC_SWATCH_FIRST + 5, BN_CLICKED), LPARAM(swatch));
                EXPECT_EQ("213", TextOf(GetDlgItem(box, IDC_PICKER_INDEX)));
            }
            SetDlgItemTextA(box, IDC_PICKER_INDEX, c.typed);
            qfix::Shot(box, "picker-" + std::to_string(c.size) + ".bmp");
            return IDOK;
        });
        EXPECT_EQ(IDOK, picker.DoModal());
        EXPECT_EQ(c.expected, picker.m_nIndex) << c.typed;
        EXPECT_EQ(1u, answers.shown().size());
    }
}

struct HelpCall {
    HWND wnd;
    UINT command;
    DWORD control, topic;
};
// Global because the help handler is a plain function without a parameter for the caller's own
// data.
std::vector<HelpCall> g_help;
BOOL RecordHelp(HWND wnd, LPCSTR, UINT command, ULONG_PTR data)
{
    // For these help commands the data is an array of control and topic pairs. The first pair is
    // copied out here, so nothing relies on the array after the call.
    const DWORD* pair = reinterpret_cast<const DWORD*>(data);
    g_help.push_back(HelpCall{wnd, command, pair ? pair[0] : 0, pair ? pair[1] : 0});
    return TRUE;
}

TEST_F(QuilletDialog, ContextHelpOfTheControls)
{
    qfix::MainDialog dlg;
    FwWinHelpFn old = AfxSetWinHelpHandler(RecordHelp);
    g_help.clear();
    HWND list = GetDlgItem(dlg.hwnd(), IDC_FILES), add = GetDlgItem(dlg.hwnd(), IDC_ADD_TO_LIST);
    // The context id in the structure is 0, so the topic checked below must come from the dialog's
    // own table of controls.
    HELPINFO info{sizeof info, HELPINFO_WINDOW, IDC_FILES, list, 0, {0, 0}};
    SendMessageA(dlg.hwnd(), WM_HELP, 0, LPARAM(&info));
    SendMessageA(dlg.hwnd(), WM_CONTEXTMENU, WPARAM(add), MAKELPARAM(10, 10));
    SendMessageA(dlg.hwnd(), WM_CONTEXTMENU, WPARAM(dlg.hwnd()), MAKELPARAM(10, 10));   // the dialog itself
    SendMessageA(dlg.hwnd(), WM_CONTEXTMENU, WPARAM(GetDlgItem(dlg.hwnd(), IDC_STATUS)), MAKELPARAM(10, 10));
    // Put back before the first ASSERT, which would leave the function on failure and keep the
    // recorder installed for later tests.
    AfxSetWinHelpHandler(old);
    // Four messages but two calls: the dialog's own surface and the status line have no help topic
    // and open nothing.
    ASSERT_EQ(2u, g_help.size());
    EXPECT_EQ(list, g_help[0].wnd);
    EXPECT_EQ(UINT(HELP_WM_HELP), g_help[0].command);
    EXPECT_EQ(DWORD(IDC_FILES), g_help[0].control);
    EXPECT_EQ(0x806603F7u, g_help[0].topic);
    EXPECT_EQ(add, g_help[1].wnd);
    EXPECT_EQ(UINT(HELP_CONTEXTMENU), g_help[1].command);
    EXPECT_EQ(0x806603EBu, g_help[1].topic);
}

TEST_F(QuilletDialog, TheAutomationObjectHoldsTheDialogWhileItLives)
{
    // The dialog has to exist first, since the automation object attaches itself to it when
    // created. The two then point at each other.
    qfix::MainDialog dlg;
    void* out = nullptr;
    ASSERT_EQ(S_OK, CQuilletDlgAutoProxy::factory.GetClassFactory()->CreateInstance(nullptr, IID_IDispatch, &out));
    IDispatch* dispatch = static_cast<IDispatch*>(out);
    ASSERT_NE(nullptr, dlg->m_pAutoProxy);
    EXPECT_EQ(&*dlg, dlg->m_pAutoProxy->m_pDialog);
    void* own = nullptr;
    ASSERT_EQ(S_OK, dispatch->QueryInterface(IID_IQuillet, &own));
    EXPECT_EQ(out, own);
    // Gives back the reference QueryInterface added. The one from CreateInstance is then the last,
    // and releasing it below destroys the object.
    static_cast<IUnknown*>(own)->Release();
    // The living object counts as one lock on the program; the count must be back at 0 once it is
    // released.
    EXPECT_EQ(1, AfxOleGetLockCount());
    dispatch->Release();
    // The dialog no longer refers to the object that went.
    EXPECT_EQ(nullptr, dlg->m_pAutoProxy);
    EXPECT_EQ(0, AfxOleGetLockCount());
}

}  // namespace
