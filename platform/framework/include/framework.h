// The application framework of the suite: include this one header.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "fwgeom.h"
#include "fwstring.h"
#include "fwobject.h"
#include "fwtexts.h"
#include "fwcoll.h"
#include "fwfile.h"
#include "fwcmd.h"
#include "fwgdi.h"
#include "fwmenu.h"
#include "fwwnd.h"
#include "fwapp.h"
#include "fwdialog.h"
#include "fwctrls.h"
#include "fwcommdlg.h"
