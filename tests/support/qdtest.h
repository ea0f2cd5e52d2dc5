// Helpers every test of the suite can link: message pumping, input sent as real window
// messages, answering modal boxes, pixel read-back and paths of the test run.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace qdtest {

// ---- paths --------------------------------------------------------------------------

// Folder of the running test program (the suite's output folder).
std::string BinDir();
// A fresh empty folder for one test, removed by the destructor.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "\\" + name; }
private:
    std::string path_;
};
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Copies a program of the output folder into `folder` (so that it keeps its settings file
// beside itself there) and puts the output folder on PATH so that it still finds the
// suite's DLLs. Returns the copy's path, "" when the copy failed.
std::string CopyProgramTo(const std::string& program, const TempDir& folder);
std::vector<uint8_t> ReadFileBytes(const std::string& path);
bool FileExists(const std::string& path);

// ---- message pumping ----------------------------------------------------------------

// Time limits of waits for something to happen (PumpUntil, the process waits below) are
// multiplied by QD_TIMEOUT_FACTOR, for builds that run on an emulated processor; fixed
// pauses (PumpFor) are not.
DWORD ScaledTimeout(DWORD ms);

// Dispatches every queued message until the queue stays empty (sent and posted alike).
void PumpUntilIdle();
// Pumps for at least `ms` milliseconds.
void PumpFor(DWORD ms);
// Pumps until `done` is true or `timeoutMs` passes; returns the last value of `done`.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// ---- input as real messages ---------------------------------------------------------

void SendCommand(HWND wnd, UINT id, UINT code = 0, HWND control = nullptr);
void PostCommand(HWND wnd, UINT id, UINT code = 0, HWND control = nullptr);
void MouseDown(HWND wnd, int x, int y, WPARAM keys = MK_LBUTTON, bool right = false);
void MouseMove(HWND wnd, int x, int y, WPARAM keys = MK_LBUTTON);
void MouseUp(HWND wnd, int x, int y, WPARAM keys = 0, bool right = false);
// Press at `from`, move through `path`, release at the last point.
void Drag(HWND wnd, POINT from, const std::vector<POINT>& path);
void KeyDown(HWND wnd, UINT vk);
void KeyUp(HWND wnd, UINT vk);
void KeyPress(HWND wnd, UINT vk);
void TypeText(HWND wnd, const std::string& text);
// Input through the system's keyboard queue (SendInput), as a user types it: the window
// owning the focus gets the key presses and the characters they make; Shift is pressed
// around the characters that need it. Pumps until the input has been handled.
void FocusControl(HWND control);
void TypeKeys(const std::string& text);
void PressKeys(std::initializer_list<WORD> keys);
// ClickOnScreen (below), then pumps until the click has been handled.
void ClickScreen(POINT at);

// ---- modal boxes --------------------------------------------------------------------

// What a modal box showed when it was answered.
struct ShownBox {
    std::string caption;
    std::string text;       // message text of a message box, else every static's text
    std::string className;
    HWND wnd = nullptr;
};

// Answers the modal boxes (message boxes and dialogs) that calls on this thread open.
// Each box takes the next answer in order; a box beyond the answers is closed with
// IDCANCEL (and counted, so a test can tell an unexpected box). An answer is either a
// button id or a function that works on the box and returns the id to end it with
// (0: the function ended or will end the box itself). A progress box (a progress bar and
// no button) is left alone.
class ModalAnswerer {
public:
    using Handler = std::function<int(HWND box)>;
    ModalAnswerer();
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer&) = delete;
    ModalAnswerer& operator=(const ModalAnswerer&) = delete;

    ModalAnswerer& Answer(int buttonId);
    ModalAnswerer& Answer(Handler handler);

    const std::vector<ShownBox>& shown() const { return shown_; }
    int unexpected() const { return unexpected_; }
    // Text of the i-th box shown, "" when there was none.
    std::string TextOf(size_t i) const { return i < shown_.size() ? shown_[i].text : std::string(); }

private:
    friend struct AnswererAccess;
    void OnActivate(HWND box);
    void Service();
    std::vector<Handler> answers_;
    size_t next_ = 0;
    std::vector<ShownBox> shown_;
    std::vector<HWND> pending_;
    int unexpected_ = 0;
    HWND timerWnd_ = nullptr;
};

// Text of a message box (its static 0xFFFF) or, for other dialogs, every static's text.
ShownBox DescribeBox(HWND box);
// Presses a button of a dialog the way a click does (BN_CLICKED to the dialog).
void PressButton(HWND box, int id);
// An answer for a standard open/save file dialog: puts `path` into the file-name field and
// ends the box with its default button; Cancel (and a note on stderr) when the box has no
// file-name field.
ModalAnswerer::Handler FileDialogAnswer(const std::string& path);

// Boxes of another process: waits for a visible top-level dialog (class #32770) of the
// process and returns it, nullptr after the timeout.
HWND WaitForProcessDialog(DWORD processId, DWORD timeoutMs = 10000);
// Waits for a visible top-level window of the process whose caption starts with `prefix`.
HWND WaitForProcessWindow(DWORD processId, const std::string& prefix, DWORD timeoutMs = 10000);
// Child windows at any depth (of this or another process) whose text starts with
// `textPrefix` and whose class is `className` (either empty: any), in enumeration order.
std::vector<HWND> ChildWindows(HWND parent, const std::string& textPrefix, const std::string& className = "");
// The first of them, null when there is none.
HWND ChildWindow(HWND parent, const std::string& textPrefix, const std::string& className = "");

// ---- processes ----------------------------------------------------------------------

class Process {
public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    // Starts `exe` (full path) with `args`; false when it cannot start.
    bool Start(const std::string& exe, const std::string& args = "", const std::string& cwd = "");
    // Waits for the end; returns the exit code, or -1 on time-out.
    int Wait(DWORD timeoutMs = 30000);
    void Kill();
    DWORD id() const { return pi_.dwProcessId; }
    HANDLE handle() const { return pi_.hProcess; }
private:
    PROCESS_INFORMATION pi_{};
};

// ---- pixels -------------------------------------------------------------------------

// 32-bit pixels read back from a window or DC, top-down, 0x00RRGGBB.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> rgb;
    uint32_t at(int x, int y) const { return rgb[size_t(y) * width + x]; }
    bool empty() const { return rgb.empty(); }
};
// Client area of a window as it is on screen now (the window is updated first).
Pixels CaptureClient(HWND wnd);
// Client area of a window of another process as the screen shows it, once that process has
// had time to repaint it.
Pixels CaptureOnScreen(HWND wnd);
// A rectangle of a device context.
Pixels CaptureDC(HDC dc, int x, int y, int width, int height);
// Saves pixels as a 24-bit BMP (for looking at a failure).
bool SaveBmp(const Pixels& px, const std::string& path);
// The window as it is on the screen (frame and caption included) as a 24-bit BMP, for
// looking at what a test showed; false when nothing could be read.
bool SaveWindowPicture(HWND wnd, const std::string& path);

// A plain top-level test window with a window procedure given as a function.
class TestWindow {
public:
    using Proc = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM, bool& handled)>;
    explicit TestWindow(Proc proc = nullptr, int clientW = 300, int clientH = 200,
                        DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND hwnd() const { return wnd_; }
private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    HWND wnd_ = nullptr;
    Proc proc_;
};

// ---- input through the system's queue -----------------------------------------------

// A left click where the screen point is, as the mouse makes it (SendInput: the pointer
// moves there, the button goes down and up), whichever window or process lies under it.
void ClickOnScreen(POINT screen);

// ---- how texts show -----------------------------------------------------------------

// True when the whole text of a control of this process shows in it: the text measured in
// the control's own font (wrapped at words when the control wraps) against its client area.
// `why` gets the sizes when it does not fit.
bool TextFitsControl(HWND control, std::string* why = nullptr);

// ---- the host system ----------------------------------------------------------------

// The host system's path of a Windows path (under Wine, the Unix path), "" when none.
std::string HostPath(const std::string& windowsPath);
// Runs a shell command line of the host system (under Wine, /bin/sh on the Unix side: the
// independent tools such as ImageMagick), waits for its end and returns what it wrote on
// its standard output and error; `ok` tells whether it ran and ended with status 0 in time.
std::string RunHostCommand(const std::string& command, bool* ok = nullptr, DWORD timeoutMs = 30000);

}  // namespace qdtest
