// Guarded module calls. A fault inside a module that no frame of the module handles
// reaches the unhandled-exception filter; while a guarded call is under way the filter
// resumes the thread in a landing function that jumps back to the call site. Modules link
// their C++ runtime statically: on x86_64 an exception leaving a module unwinds through
// the host's frames and is caught there; on i686 the module's own unwinder cannot pass the
// host's frames and ends in abort(), which the C runtime both share turns into SIGABRT.
#include "guard.h"

#include <windows.h>

#include <csignal>

#include "win/guard.h"

namespace pi {
namespace {

struct Guard {
    void* jump[5];
    Guard* outer;
    DWORD code;
};
Guard* g_active = nullptr;

[[noreturn]] void Land()
{
    __builtin_longjmp(g_active->jump, 1);
}

bool IsFault(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
    case EXCEPTION_NONCONTINUABLE_EXCEPTION:
        return true;
    default:
        return false;
    }
}

LONG WINAPI OnUnhandled(EXCEPTION_POINTERS* ep)
{
    if (!g_active || !IsFault(ep->ExceptionRecord->ExceptionCode))
        return EXCEPTION_CONTINUE_SEARCH;
    g_active->code = ep->ExceptionRecord->ExceptionCode;
    CONTEXT* c = ep->ContextRecord;
    // The landing function starts below the faulting frame, aligned as after a call.
#ifdef _WIN64
    c->Rsp = ((c->Rsp - 512) & ~DWORD64(15)) - 8;
    c->Rip = DWORD64(&Land);
#else
    c->Esp = ((c->Esp - 512) & ~DWORD(15)) - 4;
    c->Eip = DWORD(&Land);
#endif
    return EXCEPTION_CONTINUE_EXECUTION;
}

void OnAbort(int)
{
    if (g_active) {
        g_active->code = 0xE0000001u;
        __builtin_longjmp(g_active->jump, 1);
    }
}

// The part of a guarded call that the jump returns to; kept out of line so that nothing
// of the caller's lives in registers across the jump.
__attribute__((noinline)) int Enter(Guard* g, PIEntryProc entry, int16_t selector, void* record, intptr_t* data,
                                    int16_t* result)
{
    if (__builtin_setjmp(g->jump))
        return 2;
    return win::Catch([&] { entry(selector, record, data, result); }) == win::Failure::None ? 0 : 1;
}

}  // namespace

CallOutcome CallModuleGuarded(PIEntryProc entry, int16_t selector, void* record, intptr_t* data, int16_t* result)
{
    Guard g{};
    g.outer = g_active;
    g_active = &g;
    LPTOP_LEVEL_EXCEPTION_FILTER before = SetUnhandledExceptionFilter(OnUnhandled);
    void (*abortBefore)(int) = signal(SIGABRT, OnAbort);
    int how = Enter(&g, entry, selector, record, data, result);
    signal(SIGABRT, abortBefore == SIG_ERR ? SIG_DFL : abortBefore);
    SetUnhandledExceptionFilter(before);
    g_active = g.outer;
    return how == 0 ? CallOutcome::Returned : how == 1 ? CallOutcome::Threw : CallOutcome::Faulted;
}

}  // namespace pi
