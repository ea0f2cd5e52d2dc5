// The distortion module's object, host table and application object.
#include "module.h"

namespace rubber {

namespace {

// Runs parallel to kHostSigs: the same index gives a host's name and signature, so entries must be
// added to both at the same place. The count of 8 in kTraits ends at the unknown host.
const char* const kHostNames[] = {
    "Adobe Photoshop v.3.05",
    "Adobe Photoshop v.4.0",
    "Corel PHOTO-PAINT v.6.0",
    "Corel PHOTO-PAINT v.7.0",
    "Fractal Design Vazuduv v.4.0",
    "JASC Paint Shop Pro 4.10",
    "Microgrfx Picture Publisher v.6.0",
    "Unknown host",
    "",
};
const uint32_t kHostSigs[] = {
    PIFourCC("8BIM"), PIFourCC("8BIM"), 0x018E6FDBu, PIFourCC("8BIM"),
    PIFourCC("3XSF"), PIFourCC("PSPI"), PIFourCC("PPUB"), 0xFFFFFFFFu,
};

const qdf::ModuleTraits kTraits = {
    qdf::ModuleKind::Distortion,
    {kHostNames, kHostSigs, 8},
    1,                   // a cancelled dialog
    kSharedBlockBytes,
    kSharedShowFlag,
    nullptr,             // a new shared block is all zeros
};

// Defined after kTraits and before theApp, because each is constructed from the one above it.
qdf::FilterModule g_module(kTraits);
qdf::CFilterModuleApp theApp(g_module);

}  // namespace

qdf::FilterModule& Module()
{
    return g_module;
}

HINSTANCE ModuleInstance()
{
    return theApp.m_hInstance;
}

// The bounds are inclusive, and low must not exceed high.
int Clamped(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

}  // namespace rubber

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    return AfxDllMain(module, reason);
}
