// Test harness of the suite: see qdtest.h.
#include "qdtest.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace qdtest {

// ---- paths --------------------------------------------------------------------------

std::string BinDir()
{
    // A path like C:\out\suite.exe gives C:\out: the cut is at the last slash of either kind, and
    // the slash itself is dropped. Without a slash the result is ".", so callers can append "\\"
    // and a name either way.
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path);
    size_t slash = s.find_last_of("\\/");
    return slash == std::string::npos ? std::string(".") : s.substr(0, slash);
}

TempDir::TempDir()
{
    // The counter keeps names apart within one process even when two folders are made in the same
    // clock tick; the process id keeps test programs that run at once apart.
    static int counter = 0;
    char base[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, base);
    // Creating the folder is also the test for a free name, so no other process can take it in
    // between. A taken name moves on to the next counter value; another error ends the loop with
    // path_ left empty.
    for (;;) {
        char name[64];
        snprintf(name, sizeof name, "qdt%lu_%d_%lu", GetCurrentProcessId(), ++counter, GetTickCount());
        std::string p = std::string(base) + name;
        if (CreateDirectoryA(p.c_str(), nullptr)) {
            path_ = p;
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
}

TempDir::~TempDir()
{
    // An empty path_ means that no folder was made, so there is nothing to remove. The error_code
    // form of remove_all reports failure without throwing, which a destructor must not do; a file
    // still held open may stay behind.
    if (!path_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(path_), ec);
    }
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps a 0x0A byte from being written as two bytes. An existing file is replaced
    // whole, and an empty vector leaves a file of length 0.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return false;
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(f);
}

std::string CopyProgramTo(const std::string& program, const TempDir& folder)
{
    std::string copy = folder.file(program);
    if (!CopyFileA((BinDir() + "\\" + program).c_str(), copy.c_str(), FALSE))
        return std::string();
    char path[32768] = {};
    // PATH is changed for this process, and programs it starts later with an inherited
    // environment, as Process::Start does, see the change. The search for the folder first keeps
    // repeated calls from making PATH longer each time.
    GetEnvironmentVariableA("PATH", path, sizeof path);
    if (std::string(path).find(BinDir()) == std::string::npos)
        SetEnvironmentVariableA("PATH", (BinDir() + ";" + path).c_str());
    return copy;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    // A file that cannot be opened gives an empty vector, just as an empty file does. Use
    // FileExists where the difference matters.
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool FileExists(const std::string& path)
{
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// ---- message pumping ----------------------------------------------------------------

void PumpUntilIdle()
{
    MSG msg;
    // A few rounds: handlers often post follow-up messages while being dispatched. Timer
    // ticks are handled but are no work to wait for: on a busy machine three short waits
    // can outlast a fast timer's period (the answerer's is 15 ms), and a tick that counted
    // would keep the pump going for ever.
    for (int idleRounds = 0; idleRounds < 3;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A timer tick leaves the count as it is, while another message sets it back to 0:
            // empty, tick, empty, empty ends the pump, but empty, paint, empty, empty needs one
            // more empty round.
            if (msg.message != WM_TIMER)
                idleRounds = 0;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else {
            // The wait lasts 1 ms at most and returns early when input arrives, so a handler's
            // late follow-up message still gets in before the third empty round.
            ++idleRounds;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        }
    }
}

DWORD ScaledTimeout(DWORD ms)
{
    // Read once, at the first call; later changes of the variable have no effect. Text that is no
    // number reads as 0, and values below 2 count as 1, so a limit is never shortened.
    static const DWORD factor = [] {
        const char* text = getenv("QD_TIMEOUT_FACTOR");
        int f = text ? atoi(text) : 1;
        return DWORD(f > 1 ? f : 1);
    }();
    // INFINITE has to pass unchanged: as a 32-bit value, 0xFFFFFFFF times 4 wraps to 0xFFFFFFFC,
    // which is a finite time. An ordinary 5000 with factor 4 becomes 20000.
    return ms == INFINITE ? ms : ms * factor;
}

void PumpFor(DWORD ms)
{
    DWORD start = GetTickCount();
    MSG msg;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 0x20, so 32 ms. With ms 0 the loop is not entered and no message is dispatched.
    while (GetTickCount() - start < ms) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Waiting instead of spinning leaves the processor to others, and new input ends the wait
        // before its 5 ms are up, so handlers run promptly.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs)
{
    timeoutMs = ScaledTimeout(timeoutMs);
    DWORD start = GetTickCount();
    MSG msg;
    for (;;) {
        // The condition is tested before the clock, so a time limit of 0 still gives it a chance.
        // It can run many times, twice in the last round, and should therefore not depend on how
        // often it is called.
        if (done())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return done();
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

// ---- input --------------------------------------------------------------------------

void SendCommand(HWND wnd, UINT id, UINT code, HWND control)
{
    // SendMessage returns when the handler has finished. If the command opens a modal box, that is
    // after the box has closed, so a ModalAnswerer has to be set up before the call. PostCommand
    // returns at once and leaves the command to the next pump.
    SendMessageA(wnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

void PostCommand(HWND wnd, UINT id, UINT code, HWND control)
{
    PostMessageA(wnd, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

void MouseDown(HWND wnd, int x, int y, WPARAM keys, bool right)
{
    // A real pointer arrives with no button held, so windows that track hovering see a plain move
    // before the press. Just the two button bits are cleared: MK_LBUTTON | MK_SHIFT moves with
    // MK_SHIFT alone.
    SendMessageA(wnd, WM_MOUSEMOVE, keys & ~(MK_LBUTTON | MK_RBUTTON), MAKELPARAM(x, y));
    SendMessageA(wnd, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, keys, MAKELPARAM(x, y));
}

void MouseMove(HWND wnd, int x, int y, WPARAM keys)
{
    SendMessageA(wnd, WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
}

void MouseUp(HWND wnd, int x, int y, WPARAM keys, bool right)
{
    SendMessageA(wnd, right ? WM_RBUTTONUP : WM_LBUTTONUP, keys, MAKELPARAM(x, y));
}

void Drag(HWND wnd, POINT from, const std::vector<POINT>& path)
{
    MouseDown(wnd, from.x, from.y);
    // Starting with the press point makes an empty path a press and release on the same spot. The
    // messages go straight to the window procedure; the system's pointer stays where it is.
    POINT last = from;
    for (const POINT& p : path) {
        MouseMove(wnd, p.x, p.y);
        last = p;
    }
    MouseUp(wnd, last.x, last.y);
}

static LPARAM KeyLParam(UINT vk, bool up)
{
    UINT scan = MapVirtualKeyA(vk, 0);
    // Bit 0 is a repeat count of 1 and bits 16 to 23 hold the scan code. A release also sets bit
    // 30 (the key was down) and bit 31 (it goes up): scan code 0x1C gives 0x001C0001 for the press
    // and 0xC01C0001 for the release.
    LPARAM lp = 1 | (LPARAM(scan & 0xFF) << 16);
    if (up)
        lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
    return lp;
}

// Sent messages do not pass through TranslateMessage, so a key sent this way makes no WM_CHAR of
// its own. TypeText sends the characters instead, and TypeKeys takes the system's path, where both
// arise.
void KeyDown(HWND wnd, UINT vk) { SendMessageA(wnd, WM_KEYDOWN, vk, KeyLParam(vk, false)); }
void KeyUp(HWND wnd, UINT vk) { SendMessageA(wnd, WM_KEYUP, vk, KeyLParam(vk, true)); }

void KeyPress(HWND wnd, UINT vk)
{
    KeyDown(wnd, vk);
    KeyUp(wnd, vk);
}

void TypeText(HWND wnd, const std::string& text)
{
    // The unsigned type keeps codes above 127 positive: as a signed char, 0xE9 would be widened to
    // a WPARAM with its upper bits set.
    for (unsigned char c : text)
        SendMessageA(wnd, WM_CHAR, c, 1);
}

static void SendKeys(const std::vector<std::pair<WORD, bool>>& strokes)
{
    // The strokes are collected for one SendInput call, which keeps other input from slipping
    // between them, for instance between Shift and its letter.
    std::vector<INPUT> in;
    for (const auto& s : strokes) {
        INPUT i{};
        i.type = INPUT_KEYBOARD;
        i.ki.wVk = s.first;
        i.ki.wScan = WORD(MapVirtualKeyA(s.first, 0 /* MAPVK_VK_TO_VSC */));
        // The flag of a stroke is true for a press and false for a release.
        i.ki.dwFlags = s.second ? 0 : KEYEVENTF_KEYUP;
        in.push_back(i);
    }
    SendInput(UINT(in.size()), in.data(), sizeof(INPUT));
    // Handled before the next step: the input goes through the server's queue first.
    PumpFor(60);
    PumpUntilIdle();
}

void FocusControl(HWND control)
{
    // Activation concerns the top-level window, so it comes before the focus moves to the control
    // inside it. SetFocus and GetFocus work on the calling thread's input queue, so the control
    // must belong to this thread.
    HWND top = GetAncestor(control, GA_ROOT);
    SetForegroundWindow(top);
    SetActiveWindow(top);
    SetFocus(control);
    PumpUntil([&] { return GetFocus() == control; }, 2000);
}

void TypeKeys(const std::string& text)
{
    for (unsigned char c : text) {
        // The low byte is the virtual key and bit 0x100 asks for Shift, both by the current
        // keyboard layout: 'A' on a US layout gives 0x141, so key 0x41 with Shift. Each character
        // is a SendKeys call of its own and so takes at least 60 ms.
        const SHORT scan = VkKeyScanA(char(c));
        const WORD vk = WORD(scan & 0xFF);
        const bool shift = (scan & 0x100) != 0;
        std::vector<std::pair<WORD, bool>> strokes;
        if (shift)
            strokes.push_back({VK_SHIFT, true});
        strokes.push_back({vk, true});
        strokes.push_back({vk, false});
        if (shift)
            strokes.push_back({VK_SHIFT, false});
        SendKeys(strokes);
    }
}

void PressKeys(std::initializer_list<WORD> keys)
{
    std::vector<std::pair<WORD, bool>> strokes;
    for (WORD k : keys)
        strokes.push_back({k, true});
    // Keys are released in reverse order, so a modifier stays down around the key it changes:
    // {VK_CONTROL, 'S'} becomes Ctrl down, S down, S up, Ctrl up.
    for (auto it = keys.end(); it != keys.begin();)
        strokes.push_back({*--it, false});
    SendKeys(strokes);
}

void ClickScreen(POINT at)
{
    ClickOnScreen(at);
    PumpUntilIdle();
}

// ---- modal boxes --------------------------------------------------------------------

static std::string WindowText(HWND wnd)
{
    int n = GetWindowTextLengthA(wnd);
    // One place more than the reported length, for the terminator GetWindowTextA writes. The
    // reported length may be larger than the text, so the string is then cut to the number of
    // characters really copied.
    std::string s(size_t(n) + 1, '\0');
    n = GetWindowTextA(wnd, &s[0], n + 1);
    s.resize(size_t(std::max(n, 0)));
    return s;
}

static std::string ClassOf(HWND wnd)
{
    char cls[64] = {};
    GetClassNameA(wnd, cls, sizeof cls);
    return cls;
}

ShownBox DescribeBox(HWND box)
{
    ShownBox b;
    b.wnd = box;
    b.caption = WindowText(box);
    b.className = ClassOf(box);
    if (HWND textCtl = GetDlgItem(box, 0xFFFF)) {
        b.text = WindowText(textCtl);
        return b;
    }
    std::string all;
    // Direct children are visited in z-order and their texts joined with line breaks; statics
    // without text, such as icons, add no empty line. Window class names ignore case, hence the
    // comparison.
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        if (_stricmp(ClassOf(c).c_str(), "Static") != 0)
            continue;
        std::string t = WindowText(c);
        if (t.empty())
            continue;
        if (!all.empty())
            all += "\n";
        all += t;
    }
    b.text = all;
    return b;
}

void PressButton(HWND box, int id)
{
    // The message is posted, not sent, so a handler or timer call still working on the box can
    // return before the box ends. It goes out even when the box has no such button, with a null
    // control handle.
    HWND button = GetDlgItem(box, id);
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

ModalAnswerer::Handler FileDialogAnswer(const std::string& path)
{
    return [path](HWND box) {
        // The file-name field: a combo box (cmb13) in the explorer-style dialog, an edit
        // (edt1) in the old-style one.
        HWND field = GetDlgItem(box, 0x47c);
        if (!field)
            field = GetDlgItem(box, 0x480);
        if (!field) {
            std::fprintf(stderr, "qdtest: the file dialog has no file name field\n");
            return IDCANCEL;
        }
        SetWindowTextA(field, path.c_str());
        // The reply holds DC_HASDEFID in its high word and the button id in its low word:
        // 0x534B0001 gives 1, which is IDOK. A dialog that names no default button is ended with
        // IDOK as well.
        LRESULT def = SendMessageA(box, DM_GETDEFID, 0, 0);
        return HIWORD(def) == DC_HASDEFID && LOWORD(def) ? int(LOWORD(def)) : IDOK;
    };
}

// The system's callbacks for ModalAnswerer. Being its friend lets the window procedure call the
// private Service while the header stays free of these details.
struct AnswererAccess {
    static constexpr UINT_PTR kTimer = 0x51D7;
    static const char* ClassName() { return "QdTestAnswerer"; }

    static LRESULT CALLBACK Proc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        if (msg == WM_TIMER && wp == kTimer) {
            // The pointer is null while the window is being created and again once the destructor
            // has cleared it, so a tick at those times does nothing.
            auto* self = reinterpret_cast<ModalAnswerer*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
            if (self)
                self->Service();
            return 0;
        }
        return DefWindowProcA(wnd, msg, wp, lp);
    }

    static BOOL CALLBACK Collect(HWND wnd, LPARAM lp)
    {
        auto* out = reinterpret_cast<std::vector<HWND>*>(lp);
        // #32770 is the system's class for dialogs, message boxes included. Returning TRUE keeps
        // the enumeration going, so nested boxes are collected too.
        if (ClassOf(wnd) == "#32770")
            out->push_back(wnd);
        return TRUE;
    }

    // A progress box (a bar and no button) waits for its work, not for an answer: the work
    // passes messages on while it shows, this answerer's timer among them.
    static bool IsProgressBox(HWND box)
    {
        bool bar = false;
        for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            const std::string cls = ClassOf(c);
            // One button is enough to make the box wait for an answer, so a progress bar beside a
            // Cancel button does not count as a progress box. Group boxes and check boxes are of
            // class Button as well.
            if (_stricmp(cls.c_str(), "Button") == 0)
                return false;
            bar = bar || _stricmp(cls.c_str(), "msctls_progress32") == 0;
        }
        return bar;
    }
};

namespace {
// The answerers alive on this thread, the newest last: only the newest answers, so that an
// answerer left from earlier in a test does not take (and cancel) a box a later one waits
// for when both timers come due.
thread_local std::vector<ModalAnswerer*> t_answerers;
}  // namespace

// The answerer keeps a hidden window whose timer looks for new dialogs of this thread:
// its WM_TIMER is dispatched by whatever message loop runs, the modal loop of a message
// box or dialog included.
ModalAnswerer::ModalAnswerer()
{
    // The list, the timer and the window enumeration all go by thread, so an answerer must be
    // made, and destroyed, on the thread whose calls open the boxes.
    t_answerers.push_back(this);
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = AnswererAccess::Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = AnswererAccess::ClassName();
        RegisterClassA(&wc);
        registered = true;
    }
    // A message-only window is not shown, gets no broadcasts and is not listed among the thread's
    // top-level windows, yet its timer messages reach this thread's queue.
    HWND wnd = CreateWindowA(AnswererAccess::ClassName(), "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                             nullptr, GetModuleHandleA(nullptr), nullptr);
    SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Dialogs that exist already are not ours to answer.
    EnumThreadWindows(GetCurrentThreadId(), AnswererAccess::Collect, reinterpret_cast<LPARAM>(&pending_));
    timerWnd_ = wnd;
    SetTimer(wnd, AnswererAccess::kTimer, 15, nullptr);
}

ModalAnswerer::~ModalAnswerer()
{
    // Removed by value and not as the last entry, so answerers may end in any order. When the
    // newest goes, the one before it starts answering again.
    t_answerers.erase(std::remove(t_answerers.begin(), t_answerers.end(), this), t_answerers.end());
    if (timerWnd_) {
        KillTimer(timerWnd_, AnswererAccess::kTimer);
        // Cleared before the window is destroyed, so that messages sent during its destruction
        // cannot reach an object that is going away.
        SetWindowLongPtrA(timerWnd_, GWLP_USERDATA, 0);
        DestroyWindow(timerWnd_);
    }
}

ModalAnswerer& ModalAnswerer::Answer(int buttonId)
{
    // A button id is wrapped as a handler, so OnActivate deals with one kind of answer. Calls can
    // be chained, as in Answer(IDYES).Answer(IDNO), and must come before the box opens, or it is
    // cancelled as unexpected.
    answers_.push_back([buttonId](HWND) { return buttonId; });
    return *this;
}

ModalAnswerer& ModalAnswerer::Answer(Handler handler)
{
    answers_.push_back(std::move(handler));
    return *this;
}

void ModalAnswerer::OnActivate(HWND box)
{
    // Entered before the handler runs: a handler that pumps messages lets the timer call Service
    // again, which would otherwise take the same box a second time.
    pending_.push_back(box);  // remembered: answered once only
    // Described before the handler runs, since the handler may change the box's texts or end it.
    shown_.push_back(DescribeBox(box));
    int id = IDCANCEL;
    if (next_ < answers_.size()) {
        // The handler is copied and the index moved on before the call. The handler may add
        // answers, which can move the vector's storage, or pump while a nested box takes the
        // answer after it.
        Handler h = answers_[next_++];
        id = h(box);
    } else {
        ++unexpected_;
    }
    if (id != 0 && IsWindow(box))
        PressButton(box, id);
}

void ModalAnswerer::Service()
{
    if (t_answerers.empty() || t_answerers.back() != this)
        return;
    std::vector<HWND> boxes;
    // The boxes are listed first and answered afterwards, because an answer can open and close
    // windows, which should not happen during an enumeration.
    EnumThreadWindows(GetCurrentThreadId(), AnswererAccess::Collect, reinterpret_cast<LPARAM>(&boxes));
    // Forget boxes that are gone, so a new box that gets a recycled handle is answered.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [](HWND w) { return !IsWindow(w); }),
                   pending_.end());
    for (HWND box : boxes) {
        if (std::find(pending_.begin(), pending_.end(), box) != pending_.end())
            continue;
        // Only the box the user could act on now: shown and not disabled by a nested box.
        if (!IsWindowVisible(box) || !IsWindowEnabled(box) || AnswererAccess::IsProgressBox(box))
            continue;
        // A box passed over above is not put in pending_, so it is looked at again on the next
        // tick, for example once the box nested in it has closed and enabled it.
        OnActivate(box);
    }
}

// Finds the first visible top-level window of a process that passes both filters; an empty class
// name or prefix lets any window through. Enum returns FALSE on a match, which ends the
// enumeration with the result in found.
struct ProcessWindowSearch {
    DWORD pid;
    std::string className;
    std::string prefix;
    HWND found = nullptr;
    static BOOL CALLBACK Enum(HWND wnd, LPARAM lp)
    {
        auto* s = reinterpret_cast<ProcessWindowSearch*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(wnd, &pid);
        if (pid != s->pid || !IsWindowVisible(wnd))
            return TRUE;
        if (!s->className.empty() && ClassOf(wnd) != s->className)
            return TRUE;
        if (!s->prefix.empty() && WindowText(wnd).compare(0, s->prefix.size(), s->prefix) != 0)
            return TRUE;
        s->found = wnd;
        return FALSE;
    }
};

static HWND WaitForWindowOf(DWORD pid, const std::string& cls, const std::string& prefix, DWORD timeoutMs)
{
    timeoutMs = ScaledTimeout(timeoutMs);
    DWORD start = GetTickCount();
    for (;;) {
        // A new search for each round, since found must start as null. The windows are searched
        // before the clock is read, so even a limit of 0 looks once, and pumping between rounds
        // keeps this thread's own windows responsive.
        ProcessWindowSearch s{pid, cls, prefix};
        EnumWindows(ProcessWindowSearch::Enum, reinterpret_cast<LPARAM>(&s));
        if (s.found)
            return s.found;
        if (GetTickCount() - start >= timeoutMs)
            return nullptr;
        PumpFor(20);
    }
}

HWND WaitForProcessDialog(DWORD processId, DWORD timeoutMs)
{
    return WaitForWindowOf(processId, "#32770", "", timeoutMs);
}

HWND WaitForProcessWindow(DWORD processId, const std::string& prefix, DWORD timeoutMs)
{
    return WaitForWindowOf(processId, "", prefix, timeoutMs);
}

namespace {
struct ChildSearch {
    std::string text;
    std::string cls;
    std::vector<HWND> found;
    static BOOL CALLBACK Enum(HWND wnd, LPARAM param)
    {
        ChildSearch* s = reinterpret_cast<ChildSearch*>(param);
        // Texts are compared by their first 255 characters at most. Searching backwards from
        // position 0 can match at the start alone, which makes it a prefix test. The class name
        // must match in case too.
        char text[256] = {}, cls[64] = {};
        GetWindowTextA(wnd, text, sizeof text);
        GetClassNameA(wnd, cls, sizeof cls);
        if ((s->text.empty() || std::string(text).rfind(s->text, 0) == 0) && (s->cls.empty() || s->cls == cls))
            s->found.push_back(wnd);
        return TRUE;
    }
};
}  // namespace

std::vector<HWND> ChildWindows(HWND parent, const std::string& textPrefix, const std::string& className)
{
    ChildSearch s{textPrefix, className, {}};
    EnumChildWindows(parent, ChildSearch::Enum, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND ChildWindow(HWND parent, const std::string& textPrefix, const std::string& className)
{
    std::vector<HWND> all = ChildWindows(parent, textPrefix, className);
    return all.empty() ? nullptr : all[0];
}

// ---- processes ----------------------------------------------------------------------

Process::~Process()
{
    if (pi_.hProcess) {
        // Waiting 0 ms just asks whether the process still runs; one that has ended keeps its own
        // exit code. The handles are closed in both cases, so a copy taken from handle() must not
        // outlive this object.
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(pi_.hProcess, 1);
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
}

bool Process::Start(const std::string& exe, const std::string& args, const std::string& cwd)
{
    // The quotes keep a path with spaces together as the program's first argument. CreateProcessA
    // gets the line in a writable buffer of its own, with its terminator added by hand.
    std::string cmd = "\"" + exe + "\"";
    if (!args.empty())
        cmd += " " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::vector<char> buf(cmd.begin(), cmd.end());
    buf.push_back('\0');
    if (!CreateProcessA(exe.c_str(), buf.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        cwd.empty() ? nullptr : cwd.c_str(), &si, &pi_))
        return false;
    // Programs started by a test end with it, even when the test program itself dies: a
    // program left running would keep the test's output open and hold up the whole run.
    static HANDLE job = [] {
        // Made at the first start and shared by later ones. The handle is deliberately kept open:
        // the system closes it when the test program ends, however it ends, and closing the last
        // handle kills the processes in the job.
        HANDLE j = CreateJobObjectA(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (j)
            SetInformationJobObject(j, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        return j;
    }();
    if (job)
        AssignProcessToJobObject(job, pi_.hProcess);
    // The process was created suspended so that it joins the job before its first instruction;
    // programs it starts itself then normally belong to the job as well.
    ResumeThread(pi_.hThread);
    return true;
}

int Process::Wait(DWORD timeoutMs)
{
    if (!pi_.hProcess)
        return -1;
    // This blocks without pumping, so windows of this thread do not respond meanwhile. A time-out
    // leaves the process running, and -1 also stands for a process that was not started.
    if (WaitForSingleObject(pi_.hProcess, ScaledTimeout(timeoutMs)) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(pi_.hProcess, &code);
    return int(code);
}

void Process::Kill()
{
    // The handles stay open, so Wait can still follow to see the end, with exit code 1 when this
    // call ended the process.
    if (pi_.hProcess)
        TerminateProcess(pi_.hProcess, 1);
}

// ---- pixels -------------------------------------------------------------------------

Pixels CaptureDC(HDC dc, int x, int y, int width, int height)
{
    Pixels px;
    if (width <= 0 || height <= 0)
        return px;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    // A negative height puts the top row first, as Pixels::at expects. Rows of 32-bit pixels need
    // no padding, so the bitmap can be copied below as one run of width times height values.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bmp)
        return px;
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, width, height, dc, x, y, SRCCOPY);
    // GDI may hold drawing calls back in a batch; they must be carried out before the bitmap's
    // memory is read directly.
    GdiFlush();
    px.width = width;
    px.height = height;
    px.rgb.resize(size_t(width) * height);
    const uint32_t* src = static_cast<const uint32_t*>(bits);
    // The top byte carries no colour and may hold anything, so it is masked off to make pixels
    // comparable: 0xFF112233 becomes 0x112233. The copy must be done before the bitmap is deleted,
    // as the memory goes with it.
    for (size_t i = 0; i < px.rgb.size(); ++i)
        px.rgb[i] = src[i] & 0xFFFFFF;
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
    return px;
}

Pixels CaptureClient(HWND wnd)
{
    // RDW_UPDATENOW paints before the call returns, and the pump then lets messages posted by the
    // painting finish before pixels are read.
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpUntilIdle();
    RECT rc{};
    GetClientRect(wnd, &rc);
    HDC dc = GetDC(wnd);
    Pixels px = CaptureDC(dc, 0, 0, rc.right, rc.bottom);
    ReleaseDC(wnd, dc);
    return px;
}

Pixels CaptureOnScreen(HWND wnd)
{
    RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The other process paints in its own time, so this is a fixed pause. The pixels come from the
    // screen, so a window lying over this one is captured with it.
    PumpFor(300);
    RECT rc{};
    GetClientRect(wnd, &rc);
    POINT origin{0, 0};
    ClientToScreen(wnd, &origin);
    HDC screen = GetDC(nullptr);
    Pixels px = CaptureDC(screen, origin.x, origin.y, rc.right, rc.bottom);
    ReleaseDC(nullptr, screen);
    return px;
}

bool SaveBmp(const Pixels& px, const std::string& path)
{
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16, 4
    // pixels take 12 and stay at 12. The padding keeps the zeros the vector starts with.
    int stride = (px.width * 3 + 3) & ~3;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = px.width;
    ih.biHeight = px.height;
    ih.biPlanes = 1;
    ih.biBitCount = 24;
    ih.biSizeImage = DWORD(stride) * px.height;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    std::vector<uint8_t> out(fh.bfSize);
    memcpy(out.data(), &fh, sizeof fh);
    memcpy(out.data() + sizeof fh, &ih, sizeof ih);
    for (int y = 0; y < px.height; ++y) {
        // A positive height in the header means that the bottom row is stored first, so of 3 rows,
        // row 0 goes to place 2. Within a pixel blue comes first: 0x112233 is stored as 33 22 11.
        uint8_t* row = out.data() + fh.bfOffBits + size_t(px.height - 1 - y) * stride;
        for (int x = 0; x < px.width; ++x) {
            uint32_t c = px.at(x, y);
            row[x * 3 + 0] = uint8_t(c);
            row[x * 3 + 1] = uint8_t(c >> 8);
            row[x * 3 + 2] = uint8_t(c >> 16);
        }
    }
    return WriteFileBytes(path, out);
}

bool SaveWindowPicture(HWND wnd, const std::string& path)
{
    RECT r;
    if (!GetWindowRect(wnd, &r))
        return false;
    HDC screen = GetDC(nullptr);
    // Taken without a repaint or a pump, so the picture shows what is on the screen at this
    // moment, overlapping windows included.
    Pixels px = CaptureDC(screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    return !px.empty() && SaveBmp(px, path);
}

// ---- test window --------------------------------------------------------------------

TestWindow::TestWindow(Proc proc, int clientW, int clientH, DWORD style) : proc_(std::move(proc))
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "QdTestWindow";
        RegisterClassA(&wc);
        registered = true;
    }
    RECT rc{0, 0, clientW, clientH};
    // Grows the client size to the outer size for this style. The left and top edges can become
    // negative, so the width and height are taken as differences.
    AdjustWindowRect(&rc, style, FALSE);
    wnd_ = CreateWindowA("QdTestWindow", "Test window", style, 10, 10, rc.right - rc.left,
                         rc.bottom - rc.top, nullptr, nullptr, GetModuleHandleA(nullptr), this);
    PumpUntilIdle();
}

TestWindow::~TestWindow()
{
    if (wnd_ && IsWindow(wnd_)) {
        // Cut off first, so the test's function is not called with the messages of the
        // destruction, when objects it refers to may be gone already.
        SetWindowLongPtrA(wnd_, GWLP_USERDATA, 0);
        DestroyWindow(wnd_);
    }
}

LRESULT CALLBACK TestWindow::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    // The object arrives as the creation parameter and is stored here, so the test's function sees
    // creation messages from this one on. hwnd() is still null then; the function should use the
    // handle it is given. Earlier messages go to the default procedure.
    if (msg == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lp);
        SetWindowLongPtrA(wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    if (self && self->proc_) {
        // The function's result counts when it sets handled; otherwise it is dropped and the
        // default procedure deals with the message.
        bool handled = false;
        LRESULT r = self->proc_(wnd, msg, wp, lp, handled);
        if (handled)
            return r;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

// ---- input through the system's queue -----------------------------------------------

void ClickOnScreen(POINT screen)
{
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    INPUT in[3] = {};
    for (INPUT& i : in)
        i.type = INPUT_MOUSE;
    in[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    // Absolute positions run over 65536 steps for the screen's width. Rounding up keeps the point
    // on its pixel: x 100 of 1920 gives 3414, which maps back to 100, while 3413 would map back to
    // 99.
    in[0].mi.dx = LONG((int64_t(screen.x) * 65536 + w - 1) / w);
    in[0].mi.dy = LONG((int64_t(screen.y) * 65536 + h - 1) / h);
    in[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    in[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    // The move first on its own, so that the press lands on the window now under the pointer.
    SendInput(1, &in[0], sizeof(INPUT));
    // Pumping during the pauses lets windows of this thread handle the move, the press and the
    // release one after the other.
    PumpFor(100);
    SendInput(1, &in[1], sizeof(INPUT));
    PumpFor(50);
    SendInput(1, &in[2], sizeof(INPUT));
    PumpFor(100);
}

// ---- how texts show -----------------------------------------------------------------

bool TextFitsControl(HWND control, std::string* why)
{
    RECT client{};
    if (!IsWindow(control) || !GetClientRect(control, &client))
        return false;
    // Wide text: a text of another language than the system's measures as it shows.
    std::wstring text(size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(size_t(std::max(GetWindowTextW(control, &text[0], int(text.size())), 0)));
    const LONG style = GetWindowLongA(control, GWL_STYLE);
    const bool isStatic = _stricmp(ClassOf(control).c_str(), "Static") == 0;
    // These bits name a static's kind; in other controls they mean something else, so they are
    // used below for statics alone.
    const DWORD kind = DWORD(style) & SS_TYPEMASK;
    // Statics wrap at words unless they are one-line kinds; buttons with BS_MULTILINE.
    const bool wraps = isStatic ? (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT)
                                : (style & BS_MULTILINE) != 0;
    HDC dc = GetDC(control);
    // A control without a font of its own answers null; selecting null fails and leaves the DC's
    // default font in place.
    HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageA(control, WM_GETFONT, 0, 0)));
    UINT flags = DT_CALCRECT | DT_EXPANDTABS | (wraps ? DT_WORDBREAK : DT_SINGLELINE);
    // Without this flag an ampersand is taken as a shortcut mark and not measured: "&File" would
    // count as "File".
    if (isStatic && (style & SS_NOPREFIX))
        flags |= DT_NOPREFIX;
    // The client width is the limit for wrapped text, which then grows in height; a single line
    // grows in width instead. Measuring 320x13 against a client area of 300x13 fails on the width.
    RECT need{0, 0, client.right, 0};
    DrawTextW(dc, text.c_str(), int(text.size()), &need, flags);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    // A word wider than the control makes DrawText report a wider rectangle too.
    const bool fits = need.right <= client.right && need.bottom <= client.bottom;
    if (!fits && why) {
        char shown[1024] = {};
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, shown, sizeof shown - 1, nullptr, nullptr);
        *why = std::string("\"") + shown + "\" needs " + std::to_string(need.right) + "x" +
               std::to_string(need.bottom) + " pixels, the control has " + std::to_string(client.right) + "x" +
               std::to_string(client.bottom);
    }
    return fits;
}

// ---- the host system ----------------------------------------------------------------

std::string HostPath(const std::string& windowsPath)
{
    using UnixName = char*(CDECL*)(const WCHAR*);
    static const auto unixName =
        reinterpret_cast<UnixName>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name"));
    if (!unixName)
        return windowsPath;
    // The length -1 makes the count include the terminator, so the converted text is complete for
    // the call below. The buffer has at least one zero element even if the conversion fails.
    const int n = MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, nullptr, 0);
    std::vector<WCHAR> wide(size_t(n > 0 ? n : 1));
    MultiByteToWideChar(CP_ACP, 0, windowsPath.c_str(), -1, wide.data(), n);
    char* name = unixName(wide.data());
    if (!name)
        return "";
    std::string path(name);
    // The name comes from the process heap and belongs to the caller, so it is freed here after
    // being copied into the string.
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

std::string RunHostCommand(const std::string& command, bool* ok, DWORD timeoutMs)
{
    // Set first, so the early returns below report failure without further care.
    if (ok)
        *ok = false;
    // A Unix program started from Wine gives no process handle to wait on: the script
    // writes its status into a file of its own when it ends, and the wait is for that file.
    TempDir dir;
    const std::string script = dir.file("run.sh"), output = dir.file("output"), status = dir.file("status");
    // The line break before the closing brace ends the command even if it finishes with a comment.
    // The status is written under another name and then renamed, so the wait cannot see a file
    // that exists but is still empty.
    const std::string text = "{ " + command + "\n} > '" + HostPath(output) + "' 2>&1\necho $? > '" +
                             HostPath(dir.file("status.part")) + "'\nmv '" + HostPath(dir.file("status.part")) +
                             "' '" + HostPath(status) + "'\n";
    if (!WriteFileBytes(script, std::vector<uint8_t>(text.begin(), text.end())))
        return "";
    std::string line = "Z:\\bin\\sh \"" + HostPath(script) + "\"";
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "";
    if (pi.hProcess)
        CloseHandle(pi.hProcess);
    if (pi.hThread)
        CloseHandle(pi.hThread);
    // Waiting by pumping keeps this thread's windows alive, and the limit is scaled inside
    // PumpUntil.
    const bool ended = PumpUntil([&] { return FileExists(status); }, timeoutMs);
    const std::vector<uint8_t> out = ReadFileBytes(output), rc = ReadFileBytes(status);
    // An absent status file reads as empty text, which atoi also turns into 0, so ended has to be
    // checked as well. Both files are read before dir removes its folder on return.
    if (ok)
        *ok = ended && atoi(std::string(rc.begin(), rc.end()).c_str()) == 0;
    return std::string(out.begin(), out.end());
}

}  // namespace qdtest
