// The view's services in effect.
#include "view_services.h"

namespace {
CViewServices g_defaults;
CViewServices* g_services = &g_defaults;
}  // namespace

CViewServices* ViewServices() { return g_services; }
void SetViewServices(CViewServices* services) { g_services = services ? services : &g_defaults; }
