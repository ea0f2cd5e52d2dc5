// The commands' services in effect.
#include "command_services.h"

#include "services_slot.h"

CCommandServices* CommandServices() { return ServicesSlot<CCommandServices>::Get(); }
void SetCommandServices(CCommandServices* services) { ServicesSlot<CCommandServices>::Set(services); }
