/* Linked into every 32-bit module that carries its own copy of the GCC runtime (filter
 * modules and other modules loaded by foreign programs). Such a module's start-up code
 * registers the module's unwind tables with the shared runtime DLL when the process has
 * loaded one (as the suite's own programs do), so the module's own unwinder would know
 * none of them, and any exception thrown inside the module, even one caught there, would
 * end the process. The tables are therefore registered with the module's own unwinder as
 * well whenever the shared runtime is present. */
#include <windows.h>
#include <string.h>

void __register_frame_info(const void* begin, void* object);
void* __deregister_frame_info(const void* begin);

static const void* g_frames;
static void* g_object[16];   /* the unwinder's record of the tables (6 words used) */

static const void* OwnFrames(HMODULE self)
{
    const BYTE* base = (const BYTE*)self;
    const IMAGE_DOS_HEADER* dos = (const IMAGE_DOS_HEADER*)base;
    const IMAGE_NT_HEADERS* nt = (const IMAGE_NT_HEADERS*)(base + dos->e_lfanew);
    const IMAGE_SECTION_HEADER* s = IMAGE_FIRST_SECTION(nt);
    for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++s)
        if (memcmp(s->Name, ".eh_fram", 8) == 0)
            return base + s->VirtualAddress;
    return NULL;
}

static void __attribute__((constructor)) RegisterOwnFrames(void)
{
    HMODULE self = NULL;
    if (!GetModuleHandleA("libgcc_s_dw2-1.dll"))
        return;   /* the start-up code registered them with this module's unwinder */
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            (LPCSTR)&RegisterOwnFrames, &self))
        return;
    g_frames = OwnFrames(self);
    if (g_frames)
        __register_frame_info(g_frames, g_object);
}

static void __attribute__((destructor)) DeregisterOwnFrames(void)
{
    if (g_frames)
        __deregister_frame_info(g_frames);
    g_frames = NULL;
}
