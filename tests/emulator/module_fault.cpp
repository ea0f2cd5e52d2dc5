// The module of module_fault_control: a write through a bad pointer that no frame of the
// module handles.
#include <windows.h>

extern "C" __declspec(dllexport) int FaultHere(volatile int* target)
{
    *target = 1;
    return *target;
}
