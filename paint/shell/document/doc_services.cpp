// The document's services in effect.
#include "doc_services.h"

namespace {
CDocServices g_defaults;
CDocServices* g_services = &g_defaults;
}  // namespace

CDocServices* DocServices() { return g_services; }
void SetDocServices(CDocServices* services) { g_services = services ? services : &g_defaults; }
