// The document's tool request run on its image: on a copy inside the selection, or into
// a new image of another size.
#pragma once

#include "site_host.h"

// The request on a copy of the image inside the selection (the whole image without one);
// the copy is installed on success. USEDEFORMATIONBG in section DEFORMATIONBG is 0 for a
// run with a selection and 1 afterwards in every case. TRUE on success.
BOOL DocRunToolRequest(CSiteDocument* doc);
// Drops the selection and the previous selection (even when the run then fails) and runs
// the request into a new image, installed on success. TRUE on success.
BOOL DocRunToolRequestNewSize(CSiteDocument* doc);
// USEDEFORMATIONBG in section DEFORMATIONBG through the registered site (nothing before
// the site is registered).
void WriteDeformationBG(int value);
