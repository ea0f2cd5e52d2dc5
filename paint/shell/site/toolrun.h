// Running tools of the tool interface by registered name on an image: in place, through a
// produced fragment, as a returned image copied back, into a new image, inside a brush
// dab, and the colour-depth conversions.
#pragma once

#include <windows.h>

#include "qdapi.h"
#include "toolparams.h"

// Status values of the runners (others come unchanged from the tool interface).
enum : int {
    TOOLRUN_OK = 0,
    TOOLRUN_NO_TOOL = 3,
    TOOLRUN_NO_MEMORY = 16,
    TOOLRUN_NO_INSERT_TOOL = 51,
    TOOLRUN_VALUE_TOO_LONG = 96,
    TOOLRUN_WRONG_CLASS = 114,
};

// The status of the latest step of any runner (0 success).
int LastToolStatus();

int ToolFormatIndex(const WA* image);
int GetToolImageClass(SitePrivateData* site, QNINST tool, const WA* image);
int GetToolImageStyle(SitePrivateData* site, QNINST tool, const WA* image);

// TRUE on success; the image is changed in place (callers pass a copy).
BOOL RunToolOnImage(SitePrivateData* site, const char* name, WA* image, const char* text, const char* format,
                    QNFRG fragment);
// TRUE on success; *result receives a new image with one reference for the caller.
BOOL RunToolForNewImage(SitePrivateData* site, const char* name, WA* image, WA** result, const char* text,
                        const char* format);
// For a tool created once for a whole stroke (on the registered site); the tool stays.
BOOL RunToolInEllipse(QNINST tool, WA* image, const char* text, const char* format, const RECT* dab, int edgeDegree);
// Writes the fragment image through the mask image into the image inside the placement
// rectangle with the registered insert tool; the status.
int InsertFragmentByTool(SitePrivateData* site, WA* image, QNFRG placement, WA* fragmentImage, WA* maskImage);

// *out receives the converted image (one reference, the caller's) or, when the tool is
// missing or gives nothing, the source itself (no new reference). A missing tool is told
// with message 1459. A null source leaves *out alone.
void ConvertImageByTool(WA* source, WA** out, const char* name);
void ConvertImageTo24(WA* source, WA** out);
void ConvertImageTo8g(WA* source, WA** out);
void ConvertImageTo8p(WA* source, WA** out);
void ConvertImageTo1(WA* source, WA** out);
void ConvertImageTo4p(WA* source, WA** out);
