// A processor fault raised inside a loaded module that has no handler of its own reaches
// this program's unhandled-exception filter, which resumes the thread in a landing function
// that jumps back to the call site (as a host guards calls into modules). Three calls, each
// recovered, then one that returns normally. Exit code 0: every fault was caught and the
// program went on.
#include <windows.h>

#include <cstdio>

namespace {

void* g_jump[5];
volatile DWORD g_code = 0;
volatile bool g_guarded = false;

[[noreturn]] void Land()
{
    __builtin_longjmp(g_jump, 1);
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* ep)
{
    if (!g_guarded)
        return EXCEPTION_CONTINUE_SEARCH;
    g_code = ep->ExceptionRecord->ExceptionCode;
    CONTEXT* c = ep->ContextRecord;
#ifdef _WIN64
    c->Rsp = ((c->Rsp - 512) & ~DWORD64(15)) - 8;
    c->Rip = DWORD64(&Land);
#else
    c->Esp = ((c->Esp - 512) & ~DWORD(15)) - 4;
    c->Eip = DWORD(&Land);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

using FaultProc = int (*)(volatile int*);

// Returns 0 when the call returned, 1 when it faulted and was recovered.
__attribute__((noinline)) int Guarded(FaultProc proc, volatile int* target)
{
    if (__builtin_setjmp(g_jump))
        return 1;
    proc(target);
    return 0;
}

}  // namespace

int main()
{
    HMODULE module = LoadLibraryW(L"emulator_module_fault.dll");
    FaultProc proc = module ? reinterpret_cast<FaultProc>(GetProcAddress(module, "FaultHere")) : nullptr;
    if (!proc) {
        std::printf("module fault control: the module did not load\n");
        return 1;
    }
    SetUnhandledExceptionFilter(OnUnhandled);
    int caught = 0;
    for (int i = 0; i < 3; ++i) {
        g_code = 0;
        g_guarded = true;
        const int how = Guarded(proc, reinterpret_cast<volatile int*>(0x40));
        g_guarded = false;
        std::printf("module fault control: call %d %s (code 0x%08lx)\n", i + 1, how ? "faulted and was caught" : "returned",
                    g_code);
        std::fflush(stdout);
        if (how == 1 && g_code == EXCEPTION_ACCESS_VIOLATION)
            ++caught;
    }
    volatile int fine = 0;
    const bool normal = proc(&fine) == 1;
    FreeLibrary(module);
    std::printf("module fault control: %d of 3 faults caught, %s\n", caught,
                normal ? "a good call returned" : "a good call failed");
    return caught == 3 && normal ? 0 : 1;
}
