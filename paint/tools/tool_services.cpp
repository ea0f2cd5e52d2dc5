// Default answers of the tools' services.
#include "tool_services.h"

#include "framework.h"
#include "qdwa.h"

int CToolServices::GetProfileInt(const char* section, const char* key, int defaultValue)
{
    CWinApp* app = AfxGetApp();
    return app ? int(app->GetProfileInt(section, key, defaultValue)) : defaultValue;
}

void CToolServices::WriteProfileInt(const char* section, const char* key, int value)
{
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileInt(section, key, value);
}

int CToolServices::PushUndo(CZenborView*, WA* image)
{
    // No document to take it.
    if (image)
        image->Release();
    return 0;
}

namespace {
CToolServices g_defaults;
CToolServices* g_services = &g_defaults;
}  // namespace

CToolServices* ToolServices()
{
    return g_services;
}

void SetToolServices(CToolServices* services)
{
    g_services = services ? services : &g_defaults;
}
