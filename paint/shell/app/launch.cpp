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

namespace {
// Wine hands WM_DROPFILES' wParam to another process unchanged; Windows copies the block.
bool SystemCopiesDropBlocks()
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return !(ntdll && GetProcAddress(ntdll, "wine_get_version"));
}

// The block written into the receiving process: a fixed block there (its address is its
// handle), released by the sender once the send has returned. The receiver's DragFinish
// finds no block of its own heap at that address and leaves it.
BOOL SendBlockIntoProcess(HWND running, DWORD processId, HGLOBAL drop)
{
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, processId);
    if (!process)
        return FALSE;
    const SIZE_T size = GlobalSize(drop);
    BOOL sent = FALSE;
    if (void* remote = VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
        const void* local = GlobalLock(drop);
        SIZE_T written = 0;
        if (local && WriteProcessMemory(process, remote, local, size, &written) && written == size) {
            ::SendMessageA(running, WM_DROPFILES, WPARAM(remote), 0);
            sent = TRUE;
        }
        if (local)
            GlobalUnlock(drop);
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return sent;
}
}  // namespace

BOOL HandOverFile(HWND running, const char* path)
{
    if (!running)
        return FALSE;
    HGLOBAL drop = MakeDropFiles(path);
    if (!drop)
        return FALSE;
    DWORD processId = 0;
    GetWindowThreadProcessId(running, &processId);
    if (!processId) {
        ::GlobalFree(drop);
        return FALSE;
    }
    if (processId == GetCurrentProcessId() || SystemCopiesDropBlocks()) {
        // A receiver that handles the drop answers 0 and frees the block itself.
        if (::SendMessageA(running, WM_DROPFILES, WPARAM(drop), 0) != 0)
            ::GlobalFree(drop);
        return TRUE;
    }
    const BOOL sent = SendBlockIntoProcess(running, processId, drop);
    ::GlobalFree(drop);
    return sent;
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
