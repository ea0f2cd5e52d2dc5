// olvex.exe started as a process and used as a user would: its dialog read back through
// window messages, Start pressed, the hot key typed and the mouse dragged through the
// system's input queue (the capture program's low-level hooks see them), and the files,
// movies and pictures it produces read back with readers of our own and the system's AVI
// interfaces.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <vfw.h>

#include <string>
#include <vector>

#include "capture_fixtures.h"
#include "qdtest.h"

namespace {

// Drives the capture program from outside its process and checks what it shows and writes.
// Settings go into the registry before the program starts, and the Olvex fixture then holds the
// process, its dialog and a temporary output folder. A capture runs in a fixed order: Start, then
// Arm or ArmMovie, then HotKey, then a Click or Drag when the source has to be picked. Results
// arrive in their own time, so the helpers poll while pumping messages, and the outcome is read
// from the status line, a bitmap file or a Movie.
const char kTitle[] = "QN Rovuvaze v.1.0";
const char kKey[] = "Software\\Quend Software\\QN Rovuvaze\\SETTINGS";
const char kPaintTitle[] = "Corvane Collection: Vazuduv v.2.0";

// Deletes the parent of the SETTINGS key with everything below it. The fixture calls it before and
// after each test, so a test sees the program's defaults plus only what it stored itself.
void ClearSettings() { RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Quend Software\\QN Rovuvaze"); }

// Creates the key when it is missing, so it works straight after ClearSettings. A failed assertion
// leaves only this function: the calling test goes on, with the failure recorded.
void SetInt(const char* name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

void SetText(const char* name, const std::string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    // The size counts the terminating null, which REG_SZ data is expected to include.
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), DWORD(value.size() + 1));
    RegCloseKey(key);
}

std::string GetText(const char* name)
{
    char value[MAX_PATH] = "";
    DWORD size = sizeof value;
    if (RegGetValueA(HKEY_CURRENT_USER, kKey, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return "<none>";
    return value;
}

// A window's text through WM_GETTEXT (GetWindowText does not ask another process's
// controls).
std::string Text(HWND wnd)
{
    char text[512] = "";
    // The system carries the text of WM_GETTEXT across the process boundary, so a local buffer can
    // be passed. The size includes room for the null, and a longer text is cut.
    SendMessageA(wnd, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    return text;
}

std::string ItemText(HWND dlg, int id) { return Text(GetDlgItem(dlg, id)); }
int ComboSel(HWND dlg, int id) { return int(SendDlgItemMessageA(dlg, id, CB_GETCURSEL, 0, 0)); }
int ComboCount(HWND dlg, int id) { return int(SendDlgItemMessageA(dlg, id, CB_GETCOUNT, 0, 0)); }
int Checked(HWND dlg, int id) { return int(SendDlgItemMessageA(dlg, id, BM_GETCHECK, 0, 0)); }
// A missing control has a null handle and reads as disabled, so only an expected true also proves
// that the control exists.
bool Enabled(HWND dlg, int id) { return IsWindowEnabled(GetDlgItem(dlg, id)) != FALSE; }

// GetTempPath ends its result with a backslash, so the comparison with the dialog's default folder
// expects one there too.
std::string TempFolder()
{
    char folder[MAX_PATH] = "";
    GetTempPathA(sizeof folder, folder);
    return folder;
}

// A visible dialog of the process other than `except` (a box or the compressor dialog).
struct DialogSearch {
    DWORD pid;
    HWND except;
    HWND found;
};

// Called by EnumWindows for each top-level window; returning FALSE stops the walk at the first
// match. "#32770" is the system's window class for dialogs, which message boxes share, so one
// search serves both.
BOOL CALLBACK FindOtherDialog(HWND w, LPARAM lp)
{
    auto* s = reinterpret_cast<DialogSearch*>(lp);
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    char cls[32] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (owner == s->pid && w != s->except && IsWindowVisible(w) && std::string(cls) == "#32770") {
        s->found = w;
        return FALSE;
    }
    return TRUE;
}

// Walks the top-level windows afresh on each poll, because the dialog may appear at any moment
// before the timeout. Returns null when none turned up, which callers have to check.
HWND OtherDialog(DWORD pid, HWND except, DWORD timeoutMs = 10000)
{
    DialogSearch s{pid, except, nullptr};
    qdtest::PumpUntil(
        [&] {
            s.found = nullptr;
            EnumWindows(FindOtherDialog, reinterpret_cast<LPARAM>(&s));
            return s.found != nullptr;
        },
        timeoutMs);
    return s.found;
}

// The test compressor, installed in the prefix for the capture program's movies.
void RegisterTestCodec()
{
    // Drivers32 maps a "vidc." name with a four-character code to the driver's DLL, and the code
    // here must match the handler the test compressor reports. The key is machine-wide, so the
    // test needs write access to it. TearDown clears only the program's settings and leaves this
    // entry in place.
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\Drivers32",
                                            0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr));
    const std::string dll = qdtest::BinDir() + "\\qdtestcodec.dll";
    RegSetValueExA(key, "vidc.qdtc", 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()), DWORD(dll.size() + 1));
    RegCloseKey(key);
}

// Picks the test compressor in the system's compressor dialog and presses OK.
void ChooseTestCodec(HWND box)
{
    // Takes the first combo box among the dialog's children for the compressor list. The
    // assertions here leave only this function, so ArmMovie still goes on to wait for the dialog
    // to be minimised.
    HWND combo = nullptr;
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32] = "";
        GetClassNameA(c, cls, sizeof cls);
        if (_stricmp(cls, "ComboBox") == 0) {
            combo = c;
            break;
        }
    }
    ASSERT_NE(nullptr, combo) << "no compressor list";
    // The list is a Unicode control: its texts are read in wide characters.
    int chosen = -1;
    std::string seen;
    const int count = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = L"";
        // The reported length leaves out the null, so 255 characters are the longest text that
        // fits the 256 of the buffer. A longer one is not fetched and appears as "[]" in the
        // failure message.
        if (SendMessageW(combo, CB_GETLBTEXTLEN, i, 0) < LRESULT(sizeof text / sizeof text[0]))
            SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        std::string narrow;
        // Characters outside ASCII become question marks, which is enough for the search and keeps
        // the failure message printable.
        for (const wchar_t* p = text; *p; ++p)
            narrow += char(*p < 128 ? *p : '?');
        seen += "[" + narrow + "]";
        // Matches part of the entry, using the description that the test compressor gives in its
        // ICM_GETINFO reply. The two texts have to change together.
        if (narrow.find("Suite test codec") != std::string::npos)
            chosen = i;
    }
    ASSERT_GE(chosen, 0) << "the test compressor is not offered: " << seen;
    SendMessageA(combo, CB_SETCURSEL, chosen, 0);
    // CB_SETCURSEL does not notify the parent, so the selection change is reported by hand;
    // without it the dialog would not learn of the new choice.
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    // Posted rather than sent, so the test does not wait inside the call while the dialog closes
    // and the program carries on.
    PostMessageA(box, WM_COMMAND, IDOK, 0);
}

// A movie opened through the system's AVI interfaces, its video stream and its header.
class Movie {
public:
    // Opens the file, then its first video stream, then reads the header; a failure at one step
    // skips the later ones and leaves ok() false. Check ok() before using info() or stream().
    explicit Movie(const std::string& path)
    {
        AVIFileInit();
        if (AVIFileOpenA(&file_, path.c_str(), OF_READ, nullptr) == 0 &&
            AVIFileGetStream(file_, &stream_, streamtypeVIDEO, 0) == 0)
            ok_ = AVIStreamInfoA(stream_, &info_, sizeof info_) == 0;
    }
    // Undoes the constructor in reverse order: the stream before its file, and the library last.
    // The null checks cover a movie that opened only in part.
    ~Movie()
    {
        if (stream_)
            AVIStreamRelease(stream_);
        if (file_)
            AVIFileRelease(file_);
        AVIFileExit();
    }
    // A copy would hold the same interface pointers and release them a second time.
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;
    bool ok() const { return ok_; }
    const AVISTREAMINFOA& info() const { return info_; }
    PAVISTREAM stream() const { return stream_; }

private:
    PAVIFILE file_ = nullptr;
    PAVISTREAM stream_ = nullptr;
    AVISTREAMINFOA info_{};
    bool ok_ = false;
};

class Olvex : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSettings();
        // Ends in a backslash so tests can append a file name directly; the same text is stored as
        // the program's output folder.
        out_ = dir_.path() + "\\";
    }
    void TearDown() override
    {
        // A wait of zero milliseconds only asks for the state: WAIT_TIMEOUT means the program is
        // still running, as after a failed assertion. It is killed before the settings are
        // cleared, so it cannot write them again afterwards.
        if (proc_.handle() && WaitForSingleObject(proc_.handle(), 0) == WAIT_TIMEOUT)
            proc_.Kill();
        ClearSettings();
    }
    // Starts olvex.exe and waits for its dialog.
    HWND Start()
    {
        // Gives null when the process does not start, and tests assert on the result before they
        // touch dlg_. The short pump afterwards gives the new dialog time to settle.
        if (!proc_.Start(qdtest::BinDir() + "\\olvex.exe"))
            return nullptr;
        dlg_ = qdtest::WaitForProcessWindow(proc_.id(), kTitle, 20000);
        qdtest::PumpFor(200);
        return dlg_;
    }
    // Presses Start and waits until the dialog is minimised (capture armed).
    bool Arm()
    {
        // Posting returns at once, so this thread can go on pumping its own windows' messages
        // while the program minimises.
        PostMessageA(dlg_, WM_COMMAND, IDOK, 0);
        return Armed();
    }
    // Once the dialog is minimised, the windows it covered repaint (this program's too).
    bool Armed()
    {
        bool iconic = qdtest::PumpUntil([&] { return IsIconic(dlg_) != FALSE; }, 10000);
        // The target windows belong to this process and repaint only while it handles messages.
        // Without this pause a capture could show stale pixels where the dialog had been.
        qdtest::PumpFor(500);
        return iconic;
    }
    // Start with the movie output: the compressor dialog comes first.
    bool ArmMovie()
    {
        PostMessageA(dlg_, WM_COMMAND, IDOK, 0);
        // Searches with dlg_ excluded, since the main dialog has the dialog class too and would
        // otherwise be found first or instead.
        HWND box = OtherDialog(proc_.id(), dlg_);
        if (!box)
            return false;
        ChooseTestCodec(box);
        return Armed();
    }
    // The capture program started for a movie of `source`, the test compressor chosen.
    bool StartMovie(int source)
    {
        // The compressor and the settings have to be in place before Start. SAVEAS 1 selects the
        // movie output, which is why ArmMovie follows and not Arm.
        RegisterTestCodec();
        SetText("DEFPATH", out_);
        SetInt("WHAT", DWORD(source));
        SetInt("SAVEAS", 1);
        return Start() && ArmMovie();
    }
    void HotKey()
    {
        // Ctrl+F11 is the program's default hot key, so tests that call this must leave the stored
        // hot key settings alone.
        capfix::CtrlKey(VK_F11);
        qdtest::PumpFor(400);   // the capture program installs its mouse hook on it
    }
    // Pumps after each step so that the hooks see separate events and this process's windows keep
    // responding. When both points are equal, as from Click, the moves change nothing and it comes
    // down to a press and release on the spot.
    void Drag(POINT from, POINT to)
    {
        capfix::MoveTo(from);
        qdtest::PumpFor(80);
        capfix::Press();
        qdtest::PumpFor(80);
        // A stop halfway makes the drag arrive as movement and not one jump: from x 50 to x 150 it
        // passes through 100.
        capfix::MoveTo(POINT{(from.x + to.x) / 2, (from.y + to.y) / 2});
        qdtest::PumpFor(80);
        capfix::MoveTo(to);
        qdtest::PumpFor(80);
        capfix::Release();
        qdtest::PumpFor(80);
    }
    void Click(POINT at) { Drag(at, at); }
    std::string Status() const { return ItemText(dlg_, 1018); }
    // Compares the whole text, count and file name included. On a timeout it returns false, and
    // callers print Status() to show what stood there instead.
    bool WaitStatus(const std::string& text, DWORD ms = 10000)
    {
        return qdtest::PumpUntil([&] { return Status() == text; }, ms);
    }
    // Asks the dialog to cancel and waits up to 20 seconds for the process to end. Tests treat -1
    // as a program that did not end properly.
    int Close()
    {
        PostMessageA(dlg_, WM_COMMAND, IDCANCEL, 0);
        return proc_.Wait(20000);
    }
    static capfix::Bmp WaitBmp(const std::string& path)
    {
        capfix::Bmp b;
        // Reads the file again on each poll until its real length equals the length in its header,
        // so a bitmap still being written is not accepted. After the timeout the last attempt is
        // returned as it is, so callers check ok.
        qdtest::PumpUntil(
            [&] {
                b = capfix::ReadBmp(path);
                return b.ok && b.actualSize == b.fileSize;
            },
            10000);
        return b;
    }

    // Declared before proc_, and members are destroyed in reverse order, so the folder object
    // outlives the process object.
    qdtest::TempDir dir_;
    std::string out_;
    qdtest::Process proc_;
    HWND dlg_ = nullptr;
};

// A string of the program's table in one language.
std::wstring ProgramString(HMODULE program, UINT id, LANGID language)
{
    // String resources are stored in blocks of 16, numbered from 1. Id 108 is in block 108 / 16 +
    // 1 = 7, at position 108 % 16 = 12.
    HRSRC block = FindResourceExW(program, reinterpret_cast<LPCWSTR>(RT_STRING), MAKEINTRESOURCEW(id / 16 + 1),
                                  language);
    const WCHAR* p = block ? static_cast<const WCHAR*>(LockResource(LoadResource(program, block))) : nullptr;
    if (!p)
        return L"";
    // Each entry is a length word followed by that many characters with no null, so skipping one
    // means stepping over 1 + length words. An unused id has length 0 and gives an empty string.
    for (UINT i = 0; i < id % 16; ++i)
        p += 1 + *p;
    return std::wstring(p + 1, *p);
}

// Handles nothing, so the dialog shows its template with none of the program's own logic behind
// it.
INT_PTR CALLBACK PlainDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Every hint the status line shows fits it whole, in each language of the program: the
// capture dialog made from the program's own template, the hints from its string table.
TEST_F(Olvex, EveryHintFitsTheStatusLine)
{
    const UINT kSelectSource = 102, kFirstHint = 108, kLastHint = 115, kDialog = 102, kStatus = 1018;
    // Dialog creation fails when the class of a control is not registered, so the common controls
    // are set up before the template is used.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // Mapped as data only: the resources can be read, but none of the program's code runs, and no
    // process is started.
    HMODULE program = LoadLibraryExA((qdtest::BinDir() + "\\olvex.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(nullptr, program);
    for (LANGID language : {MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL), MAKELANGID(LANG_RUSSIAN, SUBLANG_NEUTRAL)}) {
        SCOPED_TRACE(language);
        HRSRC resource = FindResourceExA(program, RT_DIALOG, MAKEINTRESOURCEA(kDialog), language);
        ASSERT_NE(nullptr, resource);
        auto* dialogTemplate = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(program, resource)));
        HWND dlg = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate, nullptr, PlainDialog, 0);
        ASSERT_NE(nullptr, dlg);
        HWND status = GetDlgItem(dlg, int(kStatus));
        RECT line{}, client{};
        GetWindowRect(status, &line);
        // GetWindowRect gives screen coordinates; they are converted to the dialog's own so that
        // they can be compared with its client area.
        MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&line), 2);
        GetClientRect(dlg, &client);
        EXPECT_LE(line.bottom, client.bottom) << "the status line reaches past the dialog";
        // Nine texts for each language: 102, then 108 to 115.
        std::vector<UINT> hints{kSelectSource};
        for (UINT id = kFirstHint; id <= kLastHint; ++id)
            hints.push_back(id);
        for (UINT id : hints) {
            const std::wstring hint = ProgramString(program, id, language);
            // An empty text would fit any control, so a missing string has to stop the test here.
            ASSERT_FALSE(hint.empty()) << id;
            SetWindowTextW(status, hint.c_str());
            std::string why;
            EXPECT_TRUE(qdtest::TextFitsControl(status, &why)) << id << ": " << why;
        }
        SetWindowTextW(status, ProgramString(program, kLastHint - 3, language).c_str());
        qdtest::PumpFor(200);
        // The picture is written only where this folder already exists and has no influence on the
        // result.
        if (GetFileAttributesA("Z:\\tmp\\capture-shots") != INVALID_FILE_ATTRIBUTES)
            qdtest::SaveWindowPicture(dlg, "Z:\\tmp\\capture-shots\\status-" + std::to_string(language) + ".bmp");
        DestroyWindow(dlg);
    }
    FreeLibrary(program);
}

// Runs with no stored settings, so the values checked are the program's own defaults. The second
// half shows that another start does not open a second dialog to work in but restores the first.
TEST_F(Olvex, FirstStartShowsTheDefaultsAndASecondStartRestoresTheFirst)
{
    ASSERT_NE(nullptr, Start());
    EXPECT_EQ(0, ComboSel(dlg_, 1001));    // Full Screen
    EXPECT_EQ(3, ComboCount(dlg_, 1001));
    EXPECT_EQ(0, Checked(dlg_, 1002));
    EXPECT_EQ(0, ComboSel(dlg_, 1007));    // Hot Key Initiated
    EXPECT_EQ(10, ComboSel(dlg_, 1003));   // F11
    EXPECT_EQ(0, Checked(dlg_, 1004));
    EXPECT_EQ(1, Checked(dlg_, 1006));     // with Ctrl
    EXPECT_EQ(0, Checked(dlg_, 1005));
    EXPECT_EQ(0, ComboSel(dlg_, 1014));
    EXPECT_EQ(2, ComboCount(dlg_, 1014));  // no paint program running
    EXPECT_EQ("1", ItemText(dlg_, 1010));
    EXPECT_EQ(TempFolder(), ItemText(dlg_, 1016));
    EXPECT_EQ("Select Capture Source first", Status());
    EXPECT_FALSE(Enabled(dlg_, 1010));     // period only for the periodical method
    EXPECT_FALSE(Enabled(dlg_, 1011));
    EXPECT_TRUE(Enabled(dlg_, 1001));
    EXPECT_EQ("Start", ItemText(dlg_, IDOK));

    // A second start brings the first back and ends.
    SendMessageA(dlg_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // Confirms the starting point: if the dialog were not minimised here, the later wait for it to
    // be restored would succeed without proving anything. The message was sent, not posted, so the
    // state can be read at once.
    ASSERT_TRUE(IsIconic(dlg_));
    qdtest::Process second;
    ASSERT_TRUE(second.Start(qdtest::BinDir() + "\\olvex.exe"));
    EXPECT_NE(-1, second.Wait(20000));
    EXPECT_TRUE(qdtest::PumpUntil([&] { return !IsIconic(dlg_); }, 5000));
    EXPECT_TRUE(IsWindow(dlg_));
    EXPECT_NE(-1, Close());
}

// Each setting differs from what the first-start test finds by default, so a value that was not
// read shows up. The paint output is the exception: it is stored as 2 and has to come back as 0.
TEST_F(Olvex, StoredSettingsAreShownAndAStoredPaintOutputFallsBackWithoutThePaintProgram)
{
    SetText("DEFPATH", out_);
    SetInt("HOW", 1);
    SetInt("INCCURSOR", 1);
    SetInt("MAINHOT", 3);
    SetInt("USEALT", 1);
    // Ctrl is ticked by default, so only a stored 0 can show that this setting is read.
    SetInt("USECNTRL", 0);
    SetInt("USESHIFT", 1);
    SetInt("SAVEAS", 2);
    SetInt("SPF", 30);
    SetInt("WHAT", 2);
    ASSERT_NE(nullptr, Start());
    EXPECT_EQ(2, ComboSel(dlg_, 1001));
    EXPECT_EQ(1, Checked(dlg_, 1002));
    EXPECT_EQ(1, ComboSel(dlg_, 1007));
    EXPECT_EQ(3, ComboSel(dlg_, 1003));
    EXPECT_EQ(1, Checked(dlg_, 1004));
    EXPECT_EQ(0, Checked(dlg_, 1006));
    EXPECT_EQ(1, Checked(dlg_, 1005));
    EXPECT_EQ(0, ComboSel(dlg_, 1014));   // "Send to" needs the paint program
    EXPECT_EQ("Bitmaps (CAP*****.BMP)", ItemText(dlg_, 1014));
    EXPECT_EQ("30", ItemText(dlg_, 1010));
    EXPECT_EQ(out_, ItemText(dlg_, 1016));
    EXPECT_TRUE(Enabled(dlg_, 1010));
    EXPECT_NE(-1, Close());
}

// Files 0 to 4 and 6 exist beforehand. The first capture therefore takes 5, and the second has to
// step over 6 and take 7 without touching the file in the gap.
TEST_F(Olvex, FullScreenCapturesGoToTheNextFreeNumbersAndPassOverAGap)
{
    for (int n = 0; n < 5; ++n)
        ASSERT_TRUE(qdtest::WriteFileBytes(out_ + "CAP0000" + std::to_string(n) + ".BMP", {'o', 'l', 'd'}));
    ASSERT_TRUE(qdtest::WriteFileBytes(out_ + "CAP00006.BMP", {'g', 'a', 'p'}));
    SetText("DEFPATH", out_);
    capfix::PaintedWindow target(100, 100, 200, 100);
    ASSERT_NE(nullptr, Start());
    ASSERT_TRUE(Arm());
    EXPECT_EQ("&Stop", ItemText(dlg_, IDOK));
    EXPECT_FALSE(Enabled(dlg_, 1001));
    EXPECT_EQ(out_, GetText("DEFPATH"));   // all settings written at Start

    HotKey();
    capfix::Bmp b = WaitBmp(out_ + "CAP00005.BMP");
    ASSERT_TRUE(b.ok) << Status();
    EXPECT_EQ(b.actualSize, b.fileSize);
    // 14 bytes of file header and 40 of bitmap header; a 24-bit picture has no colour table before
    // its pixels.
    EXPECT_EQ(54u, b.bitsOffset);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), b.width);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), b.height);
    EXPECT_EQ(1, b.planes);
    EXPECT_EQ(24, b.bits);
    EXPECT_EQ(0u, b.compression);
    // Each row is padded to a multiple of 4 bytes: a width of 1366 needs 4098 bytes and takes
    // 4100.
    EXPECT_EQ(uint32_t((b.width * 3 + 3) / 4 * 4 * b.height), b.imageSize);
    // The picture covers the whole screen, so screen coordinates serve directly as pixel
    // positions. The two points lie on either side of the target's colour change at x 100.
    POINT l = target.Screen(20, 50), r = target.Screen(180, 50);
    EXPECT_EQ(capfix::Rgb(capfix::kLeft), b.At(l.x, l.y));
    EXPECT_EQ(capfix::Rgb(capfix::kRight), b.At(r.x, r.y));
    EXPECT_EQ("Captured 1 images. Last captured file CAP00005.BMP", Status());

    HotKey();
    EXPECT_TRUE(WaitBmp(out_ + "CAP00007.BMP").ok);
    EXPECT_EQ((std::vector<uint8_t>{'g', 'a', 'p'}), qdtest::ReadFileBytes(out_ + "CAP00006.BMP"));
    // The count is of captures made since Start, not the number in the file name.
    EXPECT_EQ("Captured 2 images. Last captured file CAP00007.BMP", Status());

    // The button that started the capture also stops it, so the same command is posted.
    PostMessageA(dlg_, WM_COMMAND, IDOK, 0);   // Stop
    EXPECT_TRUE(qdtest::PumpUntil([&] { return ItemText(dlg_, IDOK) == "&Start"; }, 5000));
    EXPECT_TRUE(Enabled(dlg_, 1001));
    EXPECT_NE(-1, Close());
}

TEST_F(Olvex, WindowAndAreaPicksCaptureWhatWasPicked)
{
    capfix::PaintedWindow target(100, 100, 200, 100);
    // Both rounds write to one folder, so the first takes number 0 and the second has to find
    // number 1.
    struct Case {
        int source;
        const char* file;
    } cases[] = {{1, "CAP00000.BMP"}, {2, "CAP00001.BMP"}};
    SetText("DEFPATH", out_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source == 1 ? "window" : "area");
        // Stored before each Start. The previous program was closed at the end of its round, so
        // the fixture's process and dialog can be used again.
        SetInt("WHAT", DWORD(c.source));
        ASSERT_NE(nullptr, Start());
        ASSERT_TRUE(Arm());
        HotKey();
        RECT frame;
        GetWindowRect(target.hwnd(), &frame);
        const POINT from = target.Screen(50, 20), to = target.Screen(150, 80);
        // A click anywhere inside the window picks all of it, whereas the area is exactly what the
        // drag spans.
        if (c.source == 1)
            Click(target.Screen(60, 50));
        else
            Drag(from, to);
        capfix::Bmp b = WaitBmp(out_ + c.file);
        ASSERT_TRUE(b.ok);
        if (c.source == 1) {
            EXPECT_EQ(frame.right - frame.left, b.width);
            EXPECT_EQ(frame.bottom - frame.top, b.height);
            POINT l = target.Screen(20, 50), r = target.Screen(180, 50);
            // The picture begins at the window's outer corner, frame included, so that corner is
            // subtracted from the screen position.
            EXPECT_EQ(capfix::Rgb(capfix::kLeft), b.At(l.x - frame.left, l.y - frame.top));
            EXPECT_EQ(capfix::Rgb(capfix::kRight), b.At(r.x - frame.left, r.y - frame.top));
        } else {
            // The drag runs from (50, 20) to (150, 80), which gives 150 - 50 = 100 by 80 - 20 =
            // 60: the end point itself is not counted.
            EXPECT_EQ(100, b.width);
            EXPECT_EQ(60, b.height);
            EXPECT_EQ(capfix::Rgb(capfix::kLeft), b.At(0, 0));
            // The target changes colour at its x 100, which is 100 - 50 = 50 in the picture.
            // Columns 49 and 50 therefore pin the area to the exact pixel.
            EXPECT_EQ(capfix::Rgb(capfix::kLeft), b.At(49, 59));
            EXPECT_EQ(capfix::Rgb(capfix::kRight), b.At(50, 0));
            EXPECT_EQ(capfix::Rgb(capfix::kRight), b.At(99, 59));
        }
        EXPECT_NE(-1, Close());
    }
}

TEST_F(Olvex, HandsTheCaptureToTheRunningPaintProgramAsANewImage)
{
    qdtest::TempDir paintDir;
    // The paint program runs from a copy in its own folder, so the settings file written beside it
    // affects no other run. That file has to exist before the start.
    std::string exe = qdtest::CopyProgramTo("dravel.exe", paintDir);
    ASSERT_FALSE(exe.empty());
    WritePrivateProfileStringA("INTERFACE", "INTERFACE", "2", paintDir.file("dravel.INI").c_str());
    qdtest::Process paint;
    ASSERT_TRUE(paint.Start(exe, "", paintDir.path()));
    HWND main = qdtest::WaitForProcessWindow(paint.id(), kPaintTitle, 30000);
    ASSERT_NE(nullptr, main);
    qdtest::PumpFor(1000);
    // Image windows open as children of this MDI client, so its first child later shows that the
    // capture has arrived.
    HWND client = FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_NE(nullptr, client);

    capfix::PaintedWindow target(700, 600, 200, 100);   // clear of the paint program's new window
    SetInt("WHAT", 2);
    // Stores the bitmap output on purpose: the checks below expect the hand-over to be selected
    // all the same while the paint program runs.
    SetInt("SAVEAS", 0);
    ASSERT_NE(nullptr, Start());
    // While the paint program runs, the hand-over is offered and chosen.
    EXPECT_EQ(3, ComboCount(dlg_, 1014));
    EXPECT_EQ(2, ComboSel(dlg_, 1014));
    EXPECT_EQ("Send to QN Vazuduv", ItemText(dlg_, 1014));
    ASSERT_TRUE(Arm());
    HotKey();
    Drag(target.Screen(50, 20), target.Screen(150, 80));
    HWND child = nullptr;
    ASSERT_TRUE(qdtest::PumpUntil([&] { return (child = GetWindow(client, GW_CHILD)) != nullptr; }, 15000));
    qdtest::PumpFor(800);
    // The new image shows the picked area: 50 x 60 pixels of each colour, read off the screen.
    RECT area;
    GetClientRect(child, &area);
    // Converts the child's client area to screen coordinates, since the pixels are read from the
    // screen's device context.
    MapWindowPoints(child, nullptr, reinterpret_cast<POINT*>(&area), 2);
    HDC screen = GetDC(nullptr);
    qdtest::Pixels px = qdtest::CaptureDC(screen, area.left, area.top, area.right - area.left, area.bottom - area.top);
    ReleaseDC(nullptr, screen);
    ASSERT_FALSE(px.empty());
    int left = 0, right = 0;
    // Exact counts catch scaling, shifting and covering alike: the area of 100 x 60 is split in
    // the middle, so each colour must fill 50 x 60 = 3000 pixels.
    for (uint32_t p : px.rgb) {
        left += p == capfix::Rgb(capfix::kLeft);
        right += p == capfix::Rgb(capfix::kRight);
    }
    EXPECT_EQ(50 * 60, left);
    EXPECT_EQ(50 * 60, right);
    EXPECT_NE(-1, Close());
    paint.Kill();
}

// The area is dragged once, after the first hot key, and the later hot keys reuse it. Each status
// is awaited before the next key, so every key press has to yield exactly one frame.
TEST_F(Olvex, ThreeHotKeysMakeAThreeFrameMovieAtFifteenFramesASecond)
{
    capfix::PaintedWindow target(100, 100, 200, 100);
    ASSERT_TRUE(StartMovie(2));
    HotKey();
    Drag(target.Screen(50, 20), target.Screen(150, 80));
    ASSERT_TRUE(WaitStatus("Captured 1 frames and saved in file CAP00000.AVI")) << Status();
    HotKey();   // the same area again, at once
    ASSERT_TRUE(WaitStatus("Captured 2 frames and saved in file CAP00000.AVI")) << Status();
    HotKey();
    ASSERT_TRUE(WaitStatus("Captured 3 frames and saved in file CAP00000.AVI")) << Status();
    PostMessageA(dlg_, WM_COMMAND, IDOK, 0);   // Stop ends the movie
    ASSERT_TRUE(qdtest::PumpUntil([&] { return ItemText(dlg_, IDOK) == "&Start"; }, 5000));

    Movie movie(out_ + "CAP00000.AVI");
    ASSERT_TRUE(movie.ok());
    const AVISTREAMINFOA& info = movie.info();
    PAVISTREAM stream = movie.stream();
    EXPECT_EQ(3u, info.dwLength);
    // The frame rate is rate divided by scale, here 15 / 1.
    EXPECT_EQ(15u, info.dwRate);
    EXPECT_EQ(1u, info.dwScale);
    EXPECT_EQ(100, info.rcFrame.right - info.rcFrame.left);
    EXPECT_EQ(60, info.rcFrame.bottom - info.rcFrame.top);
    // Room for a 40-byte header and 256 colour entries of 4 bytes, 1064 bytes in all. The size
    // variable passes the capacity in and brings the stored size back.
    struct {
        BITMAPINFOHEADER header;
        uint8_t rest[1024];
    } stored{};
    LONG formatSize = sizeof stored;
    ASSERT_EQ(0, AVIStreamReadFormat(stream, 0, &stored, &formatSize));
    // More than the codec asks for: with 24-bit input its own format is the header alone, 40
    // bytes.
    EXPECT_EQ(1064, formatSize);   // the compressed-format buffer as a whole
    const BITMAPINFOHEADER& format = stored.header;
    EXPECT_EQ(mmioFOURCC('q', 'd', 't', 'c'), format.biCompression);
    EXPECT_EQ(100, format.biWidth);
    EXPECT_EQ(60, format.biHeight);
    EXPECT_EQ(24, format.biBitCount);
    // The test compressor keeps the rows as they were: the last frame's pixels, bottom-up.
    std::vector<uint8_t> frame(300 * 60);
    LONG got = 0;
    // Samples count from 0, so position 2 is the third and last frame.
    ASSERT_EQ(0, AVIStreamRead(stream, 2, 1, frame.data(), LONG(frame.size()), &got, nullptr));
    EXPECT_EQ(LONG(frame.size()), got);
    auto at = [&](int x, int y) {
        // Row y from the top is stored as row 59 - y: pixel (10, 10) starts at 49 * 300 + 30 =
        // 14730. The bytes are blue, green, red and are put together as 0xRRGGBB.
        const uint8_t* p = frame.data() + size_t(59 - y) * 300 + size_t(x) * 3;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    };
    EXPECT_EQ(capfix::Rgb(capfix::kLeft), at(10, 10));
    EXPECT_EQ(capfix::Rgb(capfix::kRight), at(90, 50));
    EXPECT_NE(-1, Close());
}

TEST_F(Olvex, AWindowResizedDuringAMovieEndsItWithItsMessage)
{
    capfix::PaintedWindow target(100, 100, 200, 100);
    ASSERT_TRUE(StartMovie(1));
    HotKey();
    Click(target.Screen(60, 50));
    ASSERT_TRUE(WaitStatus("Captured 1 frames and saved in file CAP00000.AVI")) << Status();
    RECT frame;
    GetWindowRect(target.hwnd(), &frame);
    // SWP_NOMOVE makes the call ignore the zero position, so only the size changes, by 40 and 10
    // pixels.
    SetWindowPos(target.hwnd(), nullptr, 0, 0, frame.right - frame.left + 40, frame.bottom - frame.top + 10,
                 SWP_NOMOVE | SWP_NOZORDER);
    target.Refresh();
    // Sent without HotKey's pause, since no pick follows; the wait for the message box takes its
    // place.
    capfix::CtrlKey(VK_F11);
    HWND box = OtherDialog(proc_.id(), dlg_);
    ASSERT_NE(nullptr, box);
    // The box is read before it is dismissed, as its texts are gone afterwards.
    qdtest::ShownBox shown = qdtest::DescribeBox(box);
    EXPECT_EQ("Size of captured window has changed! Cannot continue capturing!", shown.text);
    EXPECT_EQ("QN Rovuvaze", shown.caption);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    // The dialog being restored and its button back at "&Start" show that capturing has ended, so
    // the movie can be opened.
    EXPECT_TRUE(qdtest::PumpUntil([&] { return !IsIconic(dlg_) && ItemText(dlg_, IDOK) == "&Start"; }, 5000));

    Movie movie(out_ + "CAP00000.AVI");
    ASSERT_TRUE(movie.ok());
    EXPECT_EQ(1u, movie.info().dwLength);   // the frame of the old size only
    EXPECT_NE(-1, Close());
}

}  // namespace
