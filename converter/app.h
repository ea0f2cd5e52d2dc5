// CConverterApp: the batch converter's application object: OLE and the automation class,
// its settings in the registry, the control library, and the main dialog run modally.
#pragma once

#include "framework.h"

class CConverterApp : public CWinApp {
public:
    CConverterApp();
    BOOL InitInstance() override;
    int ExitInstance() override;
};
