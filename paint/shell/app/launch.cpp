// dravel and the programs and windows around it.
#include "launch.h"

#include <cstring>

std::string ProgramFolder(HINSTANCE module)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(module, path, MAX_PATH);
    std::string s(path);
    size_t slash = s.find_last_of('\\');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
}

HGLOBAL MakeDropFiles(const char* path)
{
    if (!path || !*path)
        return nullptr;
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
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return FALSE;
    if (processId)
        *processId = pi.dwProcessId;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return TRUE;
}
