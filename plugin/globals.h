// The library's single registry and filter engine, made when the library is loaded and
// destroyed when it is unloaded (either may be absent when it could not be made).
#pragma once

#include <windows.h>

class CPIRegistry;
class CPIHost;

CPIRegistry* PIRegistry();
CPIHost* PIHost();
void PICreateSupport();
// `processEnding`: the process is ending, so the engine is left to the system (no module
// may be released from inside the loader's detach notification then).
void PIDestroySupport(bool processEnding = false);

// The module whose resources (dialogs, strings) the library shows: plugin.dll itself.
HINSTANCE PIModule();
void PISetModule(HINSTANCE module);
