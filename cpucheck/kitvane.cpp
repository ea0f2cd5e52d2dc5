// kitvane: tells a caller whether the processor supports the MMX instruction set.
#include <windows.h>
#include <cpuid.h>

extern "C" __declspec(dllexport) int IsMMX(void)
{
    // __get_cpuid checks first that the identification instruction exists (on 32-bit x86
    // by toggling the ID flag) and that leaf 1 is offered; a processor without it counts
    // as one without MMX, with no fault to catch.
    unsigned int eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
        return 0;
    return (edx & bit_MMX) ? 1 : 0;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
