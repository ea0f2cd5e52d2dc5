// The shell services in effect.
#include "shell_services.h"

namespace {
CShellServices g_defaults;
CShellServices* g_services = &g_defaults;
}  // namespace

CShellServices* ShellServices() { return g_services; }
void SetShellServices(CShellServices* services) { g_services = services ? services : &g_defaults; }
