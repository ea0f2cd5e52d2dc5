// The commands' services in effect.
#include "command_services.h"

namespace {
CCommandServices g_defaults;
CCommandServices* g_services = &g_defaults;
}  // namespace

CCommandServices* CommandServices() { return g_services; }
void SetCommandServices(CCommandServices* services) { g_services = services ? services : &g_defaults; }
