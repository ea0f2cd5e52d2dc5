// Four threads at once, each checking that what it reads of its own thread block is its
// own (thread id, stack bounds, a TLS slot) while it makes calls to the Wine server (events)
// and takes processor faults and raised exceptions, each handled by a vectored handler on
// the thread that caused it with the fault's details. Exit code 0: every check held.
#include <windows.h>

#include <cstdio>
#include <cstdint>

// Work runs the same rounds on each thread, and OnException books the two exceptions of a round in
// that thread's PerThread, found through the TLS slot g_slot. main must create the slot, the start
// event and the handler before the threads, then release them together and compare the counts with
// kRounds once they end. Checks that fail are counted by Wrong and do not stop a thread.
extern "C" int control_fault_read(const volatile int* p);
extern "C" char control_fault_at[];

// A read whose instruction (two bytes) is known: the handler steps over it.
#ifdef _WIN64
asm(".text\n.globl control_fault_read\n.globl control_fault_at\n"
    "control_fault_read:\n"
    "control_fault_at:\n  movl (%rcx), %eax\n  ret\n");
#else
// The argument comes on the stack here, so it is loaded first; the label marks only the
// instruction that faults. C names carry a leading underscore on 32-bit Windows.
asm(".text\n.globl _control_fault_read\n.globl _control_fault_at\n"
    "_control_fault_read:\n  movl 4(%esp), %ecx\n"
    "_control_fault_at:\n  movl (%ecx), %eax\n  ret\n");
#endif

namespace {

// The thread block as the thread's segment register finds it.
NT_TIB* ThreadBlock()
{
    NT_TIB* tib;
#ifdef _WIN64
    // On x64 this slot of the thread block holds the block's own linear address, the same value as
    // tib->Self.
    asm volatile("movq %%gs:0x30, %0" : "=r"(tib));
#else
    // The 32-bit place of the same self pointer.
    asm volatile("movl %%fs:0x18, %0" : "=r"(tib));
#endif
    return tib;
}

constexpr int kThreads = 4;
constexpr int kRounds = 300;
constexpr DWORD kRaised = 0xE0C0FFEEu;
// Lies in the lowest pages, which Windows keeps unmapped, so a read there faults.
const uintptr_t kBadAddress = 0x40;

// Written by its own thread, in Work or in the handler running on that thread; main reads the
// counts after the wait.
struct PerThread {
    volatile DWORD id = 0;
    volatile LONG faults = 0;
    volatile LONG raised = 0;
    volatile LONG wrong = 0;
};

DWORD g_slot = TLS_OUT_OF_INDEXES;
PerThread g_threads[kThreads];

void Wrong(PerThread& t, const char* what)
{
    // The increment returns the new count, so a thread prints its first three failures only, while
    // all of them are counted.
    if (InterlockedIncrement(&t.wrong) <= 3)
        std::printf("thread %lu: %s\n", GetCurrentThreadId(), what);
}

LONG CALLBACK OnException(EXCEPTION_POINTERS* ep)
{
    // Null on a thread that never set the slot, such as main's; its exceptions are passed on.
    PerThread* t = static_cast<PerThread*>(TlsGetValue(g_slot));
    if (!t)
        return EXCEPTION_CONTINUE_SEARCH;
    const EXCEPTION_RECORD* r = ep->ExceptionRecord;
    if (t->id != GetCurrentThreadId())
        Wrong(*t, "the handler reads another thread's TLS slot");
    // Matched by address, not by code, so a fault reported with the wrong code is still counted
    // and stepped over, and the thread goes on. A correct one carries 0 for a read, then the
    // address read.
    if (r->ExceptionAddress == control_fault_at) {
        if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
            Wrong(*t, "the fault came as another exception than an access violation");
        else if (r->NumberParameters < 2 || r->ExceptionInformation[0] != 0 || r->ExceptionInformation[1] != kBadAddress)
            Wrong(*t, "the fault came without its access kind and address");
        InterlockedIncrement(&t->faults);
#ifdef _WIN64
        // Without this step the same read would run and fault again endlessly. Execution goes on
        // at the ret, with whatever eax held.
        ep->ContextRecord->Rip += 2;
#else
        ep->ContextRecord->Eip += 2;
#endif
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    if (r->ExceptionCode == kRaised) {
        if (r->NumberParameters != 1 || r->ExceptionInformation[0] != t->id)
            Wrong(*t, "a raised exception arrived with another thread's argument");
        InterlockedIncrement(&t->raised);
        // Resumes after the RaiseException call, which is allowed because Work raises with flags
        // 0, a continuable exception.
        return EXCEPTION_CONTINUE_EXECUTION;
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

HANDLE g_start;

DWORD WINAPI Work(void* arg)
{
    PerThread& t = *static_cast<PerThread*>(arg);
    // The id and slot are set before the wait, since the handler relies on both from the first
    // fault on.
    t.id = GetCurrentThreadId();
    TlsSetValue(g_slot, &t);
    WaitForSingleObject(g_start, INFINITE);
    NT_TIB* const tib = ThreadBlock();
    for (int i = 0; i < kRounds; ++i) {
        int local = i;
        if (ThreadBlock() != tib || tib->Self != tib)
            Wrong(t, "the thread block moved or its self pointer is not the block");
        // The stack grows downwards: StackBase is the end just above it and StackLimit the lowest
        // address in use, so a local lies at or above the limit and below the base.
        if (reinterpret_cast<char*>(&local) >= static_cast<char*>(tib->StackBase) ||
            reinterpret_cast<char*>(&local) < static_cast<char*>(tib->StackLimit))
            Wrong(t, "a local variable lies outside the stack the thread block names");
        if (TlsGetValue(g_slot) != &t)
            Wrong(t, "the TLS slot holds another thread's value");
        if (GetCurrentThreadId() != t.id)
            Wrong(t, "the thread id changed");
        HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // A manual-reset event just set must satisfy a wait of zero milliseconds at once.
        if (!e || !SetEvent(e) || WaitForSingleObject(e, 0) != WAIT_OBJECT_0)
            Wrong(t, "an event of the thread did not work");
        if (e)
            CloseHandle(e);
        control_fault_read(reinterpret_cast<const volatile int*>(kBadAddress));
        const ULONG_PTR arg = t.id;
        RaiseException(kRaised, 0, 1, &arg);
    }
    return 0;
}

}  // namespace

int main()
{
    g_slot = TlsAlloc();
    g_start = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PVOID handler = AddVectoredExceptionHandler(1, OnException);
    HANDLE threads[kThreads];
    for (int i = 0; i < kThreads; ++i)
        threads[i] = CreateThread(nullptr, 0, Work, &g_threads[i], 0, nullptr);
    // The event is manual-reset, so one call frees all the threads, including one that reaches its
    // wait later.
    SetEvent(g_start);
    const DWORD waited = WaitForMultipleObjects(kThreads, threads, TRUE, 60000);
    RemoveVectoredExceptionHandler(handler);
    int bad = waited == WAIT_OBJECT_0 ? 0 : 1;
    if (bad)
        std::printf("the threads did not end\n");
    for (int i = 0; i < kThreads; ++i) {
        const PerThread& t = g_threads[i];
        std::printf("thread %d: %ld faults and %ld raised exceptions handled of %d, %ld wrong\n", i, t.faults,
                    t.raised, kRounds, t.wrong);
        if (t.faults != kRounds || t.raised != kRounds || t.wrong)
            bad = 1;
    }
    std::printf("threads control: %s\n", bad ? "failed" : "all checks held");
    return bad;
}
