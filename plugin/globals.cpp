// The registry and engine singletons of plugin.dll.
#include "globals.h"

#include <new>

#include "host.h"
#include "registry.h"

namespace {
// Keeps the module handle and the two shared objects, which PICreateSupport makes and
// PIDestroySupport removes; either getter may return null.
HINSTANCE g_module = nullptr;
CPIRegistry* g_registry = nullptr;
CPIHost* g_host = nullptr;
}  // namespace

CPIRegistry* PIRegistry()
{
    return g_registry;
}

CPIHost* PIHost()
{
    return g_host;
}

void PICreateSupport()
{
    // Repeated calls make only what is absent, and a failure leaves null instead of throwing.
    if (!g_registry)
        g_registry = new (std::nothrow) CPIRegistry;
    if (!g_host) {
        try {
            g_host = new CPIHost;
        } catch (...) {
            g_host = nullptr;
        }
    }
}

void PIDestroySupport(bool processEnding)
{
    delete g_registry;
    g_registry = nullptr;
    if (!processEnding)
        delete g_host;
    g_host = nullptr;
}

HINSTANCE PIModule()
{
    // Until PISetModule is called, this is the handle of the process's executable.
    return g_module ? g_module : GetModuleHandleA(nullptr);
}

void PISetModule(HINSTANCE module)
{
    g_module = module;
}
