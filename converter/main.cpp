// quillet.exe: the one application object; the framework's WinMain starts it.
#include "app.h"

CConverterApp theApp;
