// The document's services in effect.
#include "doc_services.h"

#include "services_slot.h"

CDocServices* DocServices() { return ServicesSlot<CDocServices>::Get(); }
void SetDocServices(CDocServices* services) { ServicesSlot<CDocServices>::Set(services); }
