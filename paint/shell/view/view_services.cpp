// The view's services in effect.
#include "view_services.h"

#include "services_slot.h"

CViewServices* ViewServices() { return ServicesSlot<CViewServices>::Get(); }
void SetViewServices(CViewServices* services) { ServicesSlot<CViewServices>::Set(services); }
