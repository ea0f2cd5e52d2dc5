// The one application object of dravel.exe.
#include "app.h"

static CZenborApp theApp;
