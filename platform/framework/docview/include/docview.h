// The document/view layer of the application framework: include this one header.
#pragma once

#include "framework.h"

#include "dvids.h"
#include "dvdoc.h"
#include "dvview.h"
#include "dvframe.h"
#include "dvbars.h"
#include "dvsheet.h"
#include "dvapp.h"
#include "dvprint.h"
