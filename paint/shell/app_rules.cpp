// Start-up rules of dravel that need no window.
#include "app_rules.h"

#include <sys/stat.h>

#include <cstring>
#include <ctime>

// Makes the decisions dravel needs around start-up: where the main window goes, which settings
// values are accepted, which paths are used and how a file reaches a running copy. The functions
// share no state of their own; ReadNextTip relies on the position of the caller's open file, which
// carries over from one call to the next. A failed system call comes back as an empty string, null
// or FALSE, so callers have to test the result.
BOOL StartMaximized(BOOL maximized, int x, int y, int width, int height, int screenWidth, int screenHeight)
{
    if (width <= 0 || height <= 0)
        return TRUE;
    // The right and bottom edges are exclusive: on a screen 1920 wide the last column is 1919, so
    // a saved x of 1920 is already outside.
    if (x >= screenWidth || y >= screenHeight)
        return TRUE;
    return maximized;
}

namespace {
// One axis: a window [from, from + length) that misses [lo, hi) entirely starts at the
// nearest place inside it (at lo when it is longer than the screen).
long long OntoAxis(long long from, long long length, long long lo, long long hi)
{
    if (from + length > lo && from < hi)
        return from;
    // On a screen from 0 to 1920, an 800 wide window saved at 2000 goes to 1120, flush with the
    // right edge, and one saved at -900 goes to 0. For a 2500 wide window hi - length is -580, so
    // lo is taken and its left edge stays in view.
    const long long last = hi - length > lo ? hi - length : lo;
    return from < lo ? lo : last;
}
}  // namespace

void PlaceOnScreen(int* x, int* y, int width, int height, const RECT& screen)
{
    // 64-bit sums: saved values can be anything an int holds.
    const long long w = width > 0 ? width : 0, h = height > 0 ? height : 0;
    // Touching an edge does not count as visible: x = -800 with a width of 800 sums to 0, which is
    // not greater than a left edge of 0.
    const bool seenX = *x + w > screen.left && *x < screen.right;
    const bool seenY = *y + h > screen.top && *y < screen.bottom;
    if (seenX && seenY)
        return;
    *x = int(OntoAxis(*x, w, screen.left, screen.right));
    *y = int(OntoAxis(*y, h, screen.top, screen.bottom));
}

// Falls back to 0 instead of clamping to the nearest limit as the next two functions do: 4 gives
// 0, not 3.
int ValidRulerUnit(int unit) { return unit >= 0 && unit <= 3 ? unit : 0; }

int ValidColourChannel(int value) { return value < 0 ? 0 : value > 255 ? 255 : value; }

int ValidInterfaceLevel(int level) { return level < -1 ? -1 : level > 2 ? 2 : level; }

BOOL ValidFlag(int value) { return value != 0 ? TRUE : FALSE; }

std::string PluginFolder(const std::string& programFolder, const std::string& setting)
{
    if (setting.empty())
        return std::string();
    if (setting.size() >= 2 && setting[1] == ':')
        return setting;
    return programFolder + setting;
}

std::string ProgramFolder(HINSTANCE module)
{
    char path[MAX_PATH] = {};
    // The buffer starts zeroed, so a failed call leaves an empty path and the folder comes back
    // empty.
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string s(path);
    size_t slash = s.find_last_of('\\');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

std::string SettingsPathFor(const std::string& modulePath)
{
    // A dot before the last backslash belongs to a folder: C:\v1.2\paint has no extension to cut
    // and becomes C:\v1.2\paint.INI.
    size_t dot = modulePath.find_last_of('.');
    size_t slash = modulePath.find_last_of('\\');
    std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                           ? modulePath : modulePath.substr(0, dot);
    return base + ".INI";
}

HGLOBAL MakeDropFiles(const char* path)
{
    if (!path || !*path)
        return nullptr;
    // An 8 character path takes 20 + 8 + 2 = 30 bytes. Both closing zeros come from GMEM_ZEROINIT,
    // which is why the copy below leaves the terminator out.
    const size_t length = strlen(path);
    // Header, the path with its terminator, and the empty name that ends the list.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT | GMEM_SHARE, 20 + length + 2);
    if (!block)
        return nullptr;
    BYTE* p = static_cast<BYTE*>(GlobalLock(block));
    if (!p) {
        GlobalFree(block);
        return nullptr;
    }
    const DWORD header[5] = {20, 0, 0, 0, 0};
    memcpy(p, header, sizeof header);
    memcpy(p + 20, path, length);
    GlobalUnlock(block);
    // The block is handed over unlocked and belongs to the caller from here on.
    return block;
}

namespace {
struct InstanceSearch {
    const char* prefix;
    HWND found;
};

BOOL CALLBACK FindInstanceWindowProc(HWND wnd, LPARAM param)
{
    auto* search = reinterpret_cast<InstanceSearch*>(param);
    char title[257] = {};
    GetWindowTextA(wnd, title, 256);
    // A title shorter than the prefix fails at its terminator. Returning FALSE ends the
    // enumeration, so a later window cannot overwrite the match.
    if (strncmp(title, search->prefix, strlen(search->prefix)) == 0) {
        search->found = wnd;
        return FALSE;
    }
    search->found = nullptr;
    return TRUE;
}
}  // namespace

HWND FindInstanceWindow(const char* prefix)
{
    if (!prefix || !*prefix)
        return nullptr;
    InstanceSearch search{prefix, nullptr};
    EnumWindows(FindInstanceWindowProc, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

BOOL ReadNextTip(FILE* file, std::string& out, BOOL* rewindFailed)
{
    out.clear();
    if (rewindFailed)
        *rewindFailed = FALSE;
    if (!file)
        return FALSE;
    char line[1000];
    // A file without a tip must not keep the reader going round: after one rewind and a
    // full pass that found nothing, give up.
    int rewinds = 0;
    for (;;) {
        if (!fgets(line, sizeof line, file)) {
            if (fseek(file, 0, SEEK_SET) != 0) {
                if (rewindFailed)
                    *rewindFailed = TRUE;
                return FALSE;
            }
            // Reading may begin in the middle of the file, so the first end of file only leads
            // back to the top; the second one shows that a complete pass found nothing.
            if (++rewinds > 1)
                return FALSE;
            continue;
        }
        if (line[0] == ' ' || line[0] == '\t' || line[0] == '\n' || line[0] == '\r' || line[0] == ';' ||
            line[0] == '\0')
            continue;
        out = line;
        // A file opened in binary mode keeps its carriage returns: "Tip\r\n" becomes "Tip\n" here.
        // The newline itself stays in the result.
        if (out.size() >= 2 && out[out.size() - 2] == '\r')
            out.erase(out.size() - 2, 1);
        return TRUE;
    }
}

std::string FileTimeStamp(const char* path)
{
    struct _stat st {};
    if (_stat(path, &st) != 0)
        return std::string();
    time_t t = st.st_mtime;
    const char* text = ctime(&t);
    std::string s = text ? text : "";
    // ctime ends its text with a newline, which is cut off here.
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ' || s.back() == '\r' || s.back() == '\t'))
        s.pop_back();
    return s;
}

BOOL CheckEscapeKey()
{
    MSG msg;
    // Removed messages never reach their windows. The limit also ends the loop while a WM_PAINT is
    // pending, since PeekMessage does not take that message off the queue.
    for (int removed = 0; removed < 17; ++removed) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            return FALSE;
        if (msg.message == WM_KEYUP && msg.wParam == VK_ESCAPE)
            return TRUE;
    }
    return FALSE;
}

BOOL StartProgramFile(const std::string& exe, const std::string& args, DWORD* processId)
{
    std::string line = "\"" + exe + "\"";
    if (!args.empty())
        line += " " + args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    // CreateProcess takes the command line as a writable buffer, hence the pointer into the
    // string. The quoted exe at its start becomes the new program's first argument.
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return FALSE;
    if (processId)
        *processId = pi.dwProcessId;
    // Closing the handles does not end the new process; keeping them open would leak two handles
    // for each start.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return TRUE;
}
