// The module's exports: one entry point of the filter interface per filter, and the
// displacement generators.
#include "core/generators.h"
#include "module.h"

// Gives each filter a C function with an unmangled name that hands the call to the one module
// object. The filter expression is evaluated on every call, so the filter object is built the
// first time its entry point is used. The data pointer is not passed on.
#define RUBBER_ENTRY(name, filter)                                                            \
    extern "C" void PI_CDECL name(int16_t selector, void* record, intptr_t* data, int16_t* result) \
    {                                                                                         \
        (void)data;                                                                           \
        rubber::Module().Entry(filter, selector, record, result);                             \
    }

// The number in the name ties a host's call to its filter, so the pairs must not be reordered.
RUBBER_ENTRY(ENTRYPOINT1, rubber::DirudaFilter())
RUBBER_ENTRY(ENTRYPOINT2, rubber::WarpFilter())
RUBBER_ENTRY(ENTRYPOINT3, rubber::PinchFilter())
RUBBER_ENTRY(ENTRYPOINT4, rubber::PunchFilter())
RUBBER_ENTRY(ENTRYPOINT5, rubber::PageCurlFilter())
RUBBER_ENTRY(ENTRYPOINT6, rubber::RandomDeformationsFilter())
RUBBER_ENTRY(ENTRYPOINT7, rubber::GravityFilter())
RUBBER_ENTRY(ENTRYPOINT8, rubber::WindFilter())
RUBBER_ENTRY(ENTRYPOINT9, rubber::StormFilter())
RUBBER_ENTRY(ENTRYPOINT10, rubber::WhirlFilter())
RUBBER_ENTRY(ENTRYPOINT11, rubber::WaveFilter())
RUBBER_ENTRY(ENTRYPOINT12, rubber::ExplosionsFilter())
RUBBER_ENTRY(ENTRYPOINT13, rubber::CollapsesFilter())
RUBBER_ENTRY(ENTRYPOINT14, rubber::PerspectiveFilter())

using qdf::RandomGeneratorState;

extern "C" {

// These wrappers give the generators plain C names. The qdf:: prefix inside each one matters: it
// selects the generator instead of the wrapper of the same name.
int PI_CDECL InitRandomGenerator(RandomGeneratorState* s, int n, int amplitude, int lengthH, int lengthV)
{
    return qdf::InitRandomGenerator(s, n, amplitude, lengthH, lengthV);
}
// The row pointers are passed by address, and the wrapper hands them on unchanged.
void PI_CDECL PrepareRandomShifts(RandomGeneratorState* s, int16_t** x, int16_t** y, int n)
{
    qdf::PrepareRandomShifts(s, x, y, n);
}
int PI_CDECL ShutupRandomGenerator(RandomGeneratorState* s)
{
    return qdf::ShutupRandomGenerator(s);
}
int PI_CDECL InitSmoothGenerator(RandomGeneratorState* s, int n, int amplitude, int stepX, int stepY)
{
    return qdf::InitSmoothGenerator(s, n, amplitude, stepX, stepY);
}
// Unlike the other row functions here, this one also takes the row number.
void PI_CDECL PrepareSmooth(RandomGeneratorState* s, int16_t** x, int16_t** y, int n, int row)
{
    qdf::PrepareSmooth(s, x, y, n, row);
}
int PI_CDECL InitErosion(RandomGeneratorState* s, int n, int amplitude, int degree)
{
    return qdf::InitErosion(s, n, amplitude, degree);
}
// The generator's return value goes back to the caller, whereas the other row functions return
// nothing.
int PI_CDECL PrepareErosion(RandomGeneratorState* s, int16_t** x, int16_t** y, int n)
{
    return qdf::PrepareErosion(s, x, y, n);
}
// Needs no generator state, so it can be called before InitErosion.
int PI_CDECL GetMaxErosionDegree()
{
    return qdf::GetMaxErosionDegree();
}
int PI_CDECL InitFluc(RandomGeneratorState* s, int n, int amplitude, int lengthH, int lengthV)
{
    return qdf::InitFluc(s, n, amplitude, lengthH, lengthV);
}
// Takes three row arrays where the others take two.
void PI_CDECL PrepareFluc(RandomGeneratorState* s, int16_t** a, int16_t** b, int16_t** c, int n)
{
    qdf::PrepareFluc(s, a, b, c, n);
}

}  // extern "C"
