// The tool interface (Qdapi.dll): the paint program's site with its nine callback suites,
// the calls a host makes to run tools by registered name, and the services the tool
// libraries call back (registration, per-instance data, parameters, profile access,
// processed-row hand-back, progress, panes, selections and errors).
//
// Every call takes the site handle (the host program's SitePrivateData) or the host
// handle given to a tool's entry points first; calls marked "site or host" take either.
// Results are the codes of tooldesc.h (0 success) unless said otherwise.
#pragma once

#include <windows.h>

#include "qdwa.h"
#include "tooldesc.h"

#ifdef QDAPI_BUILD
#define QDAPI_API
#else
#define QDAPI_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// ---- the site -----------------------------------------------------------------------------

// Every site callback is a WINAPI function whose first argument is the site handle; a
// suite's table holds them in the order the suite fixes.
typedef void (WINAPI* QNSiteCallback)(void);

typedef struct QNSiteSuite {
    const QNSiteCallback* table;
    WORD version;            // 1
    WORD count;              // entries in the table
} QNSiteSuite;

// Suites 2 and 3 carry one reserved word more.
typedef struct QNSiteSuiteEx {
    const QNSiteCallback* table;
    WORD version;
    WORD count;
    DWORD reserved;
} QNSiteSuiteEx;

enum { QN_SITE_SUITES = 9 };

typedef struct SitePrivateData {
    WORD version;            // 1
    WORD zero;
    char name[128];
    const QNSiteSuite* suites[QN_SITE_SUITES];
    BYTE zero2[96];
} SitePrivateData;

// Entries the interface calls back, by suite (1-based as the suites number them).
typedef int (WINAPI* QNHostGetAppNameProc)(SitePrivateData*, char* buffer, int size);   // 1.1
typedef HWND (WINAPI* QNHostGetWindowProc)(SitePrivateData*);                           // 1.3, 1.4, 1.6
typedef BOOL (WINAPI* QNHostIsViewWindowProc)(SitePrivateData*, HWND);                  // 1.7
typedef QNFRG (WINAPI* QNHostGetSelectionProc)(SitePrivateData*, HWND, int, int);        // 5.7
typedef void (WINAPI* QNHostSetSelectionProc)(SitePrivateData*, HWND, QNFRG, int);       // 5.8
typedef void (WINAPI* QNHostDeleteSelectionProc)(SitePrivateData*, HWND, int, int);      // 5.9
typedef int (WINAPI* QNHostUpdateWindowProc)(SitePrivateData*, HWND, int);               // 5.2
typedef void* (WINAPI* QNHostGetDrawContextProc)(SitePrivateData*, HWND);               // 5.5
typedef void* (WINAPI* QNHostGetDocumentProc)(SitePrivateData*, HWND);                  // 6.1
typedef WA* (WINAPI* QNHostGetDocImageProc)(SitePrivateData*, void* document, int which); // 6.4
typedef int (WINAPI* QNHostMessageBoxProc)(SitePrivateData*, HWND, const char* text,
                                          const char* caption, int, int);              // 7.1
typedef int (WINAPI* QNHostProgressStartProc)(SitePrivateData*, const char* text);       // 9.1
typedef int (WINAPI* QNHostProgressStepProc)(SitePrivateData*, int, int position, int total); // 9.2
typedef int (WINAPI* QNHostProgressEndProc)(SitePrivateData*, int);                     // 9.3
typedef int (WINAPI* QNHostGetProfileIntProc)(SitePrivateData*, const char* section,
                                             const char* key, int defaultValue);      // 9.5
typedef int (WINAPI* QNHostWriteProfileIntProc)(SitePrivateData*, const char* section,
                                               const char* key, int value);           // 9.7

// Registers the site: its record is checked and kept, and the tool libraries of the
// program's folder are loaded and registered. Nonzero on success (the only call whose
// success is not 0). A library that fails is skipped and its error kept.
QDAPI_API int WINAPI QNInitSitePrivateData(SitePrivateData* site);
// Deletes every tool instance left, unloads the libraries and forgets the site.
QDAPI_API int WINAPI QNFreeSitePrivateData(SitePrivateData* site);
// Loads one more tool library by path (a library outside the program's own set) and
// registers its tools.
QDAPI_API int WINAPI QNAddToolLibrary(SitePrivateData* site, const char* path);

// ---- running tools by name (host side) -----------------------------------------------------

// 1-based number of the tool registered under the name, 0 when there is none.
QDAPI_API int WINAPI QNGetRegToolIDNumber(SitePrivateData* site, const char* name);
// A new instance (Init has run), 0 when the name is unknown or the tool cannot be made.
QDAPI_API QNINST WINAPI QNCreateTool(SitePrivateData* site, const char* name);
// Terminate, then the instance and everything its parameter places hold are freed.
QDAPI_API int WINAPI QNDeleteTool(SitePrivateData* site, QNINST tool);
// The capability word for a format index (QN_FORMAT_*); 0xFFFFFFFF for a bad handle or index.
QDAPI_API DWORD WINAPI QNGetCapsFlags(SitePrivateData* site, QNINST tool, int format);
// Number of 32-bit values of a registered parameter (0 when the tool has no such parameter).
QDAPI_API int WINAPI QNGetParamDimension(void* siteOrHost, QNINST tool, int id);
// One run: ProcessBegin, PreprocessRow for every output row, ProcessEnd. flags & 2 shows
// progress through the site (unless the quiet parameter -9 is set); a cancel gives 1.
QDAPI_API int WINAPI QNToolExecute(SitePrivateData* site, QNINST tool, int mode, int flags);
// The kept error: its code, and its text copied into the buffer (may be null).
QDAPI_API int WINAPI QNGetError(void* siteOrHost, char* text, int size);

// Option panes: creates the pane of the tool's pane element `index` as a child of parent
// (its template from the tool library in the interface language), renumbers its controls
// by the pane's id shift and sends the tool 1234. Null on failure.
QDAPI_API HWND WINAPI QNShowToolPane(SitePrivateData* site, QNINST tool, int index, HWND parent);
// Sends 1235 and destroys the pane.
QDAPI_API int WINAPI QNHideToolPane(SitePrivateData* site, QNINST tool);
// Sends 1239 (active flag) to the shown pane.
QDAPI_API int WINAPI QNSetToolPaneActive(SitePrivateData* site, QNINST tool, int active);
// Hands a message to the tool's hook procedure; its result, 0 without one.
QDAPI_API int WINAPI QNCallToolHook(SitePrivateData* site, QNINST tool, QNHOOKMSG* message,
                                    LRESULT* result);

// ---- parameters (tool side and host side) ---------------------------------------------------

// Registers a tool; ToolEntryPoint returns this result.
QDAPI_API int WINAPI QNRegisterTool(QNHOST host, const ToolDescriptor* descriptor);
// The instance block of the registered size (zero-filled at creation), null for a bad handle.
QDAPI_API void* WINAPI QNGetDataAddress(QNHOST host, QNINST instance);
// The default handler: stores / reads a registered parameter at its offset. Images are
// kept with a reference, fragments as copies; a read gives the caller its own reference
// or copy to release.
QDAPI_API int WINAPI QNDefSetParameter(QNHOST host, QNINST instance, int id, int index, void* value);
QDAPI_API int WINAPI QNDefGetParameter(QNHOST host, QNINST instance, int id, int index, void* dest);
// Through the tool's SetParameter / GetParameter entries (GetParameter only for parameters
// with access flag 4). Standard parameters a tool did not register: the output image -1 and
// the mask -15 are kept by the interface for the run (the mask gets 255 at every place the
// tool's rows write), -5 reads as the input image, the others are accepted and ignored.
QDAPI_API int WINAPI QNSetParameter(void* siteOrHost, QNINST tool, int id, int index, void* value);
QDAPI_API int WINAPI QNGetParameter(void* siteOrHost, QNINST tool, int id, int index, void* dest);
// Copies *value of a parameter type into dest for a GetParameter caller (images with a
// reference, fragments as copies).
QDAPI_API int WINAPI QNCopyParameter(QNHOST host, void* dest, const void* value, int type, int reserved);

// ---- output of a run ----------------------------------------------------------------------

// The output image (-1 when set, else the input -4), with a reference for the caller.
QDAPI_API int WINAPI QNGetOutWA(void* siteOrHost, QNINST instance, WA** out);
// The fragment the run covers (the tool's -8, else the selection -6, else the whole image),
// a copy the caller deletes.
QDAPI_API int WINAPI QNGetOutFrg(void* siteOrHost, QNINST instance, QNFRG* out);
// The fragment's bounding rectangle (the whole image for none, the whole-image fragment or
// an inverted one), clipped to the image when flag & 1.
QDAPI_API int WINAPI QNGetOutRect(void* siteOrHost, QNFRG fragment, WA* image, QNRect* out, int flag);

typedef struct QNRowsRec* QNROWS;
// Starts the row hand-back into the output (for a tool that returns a new image, the
// result is made now and stored as -1); width receives the row width. Null on failure.
QDAPI_API QNROWS WINAPI QNInitInsertProcessedRow(QNHOST host, QNINST instance, int* width);
// One output row (image row numbering). Pixels: 0x00BBGGRR a colour, 0x01000000 + an
// index or grey level, 0xFFFFFFFF leaves the place. Nonzero ends the run.
QDAPI_API int WINAPI QNInsertProcessedRow(QNHOST host, QNINST instance, int row,
                                          const DWORD* pixels, QNROWS handle);
QDAPI_API int WINAPI QNEndInsertProcessedRow(QNHOST host, QNINST instance, QNROWS handle);

// ---- progress, profile, windows -----------------------------------------------------------

typedef struct QNProgressRec* QNPROGRESS;
QDAPI_API QNPROGRESS WINAPI QNOpenProgressIndicator(QNHOST host, HINSTANCE module, UINT stringId);
// position and total count as 16-bit values; nonzero when the user cancelled.
QDAPI_API int WINAPI QNProcessAbortProc(QNHOST host, QNPROGRESS progress, int position, int total);
QDAPI_API int WINAPI QNCloseProgressIndicator(QNHOST host, QNPROGRESS progress);

QDAPI_API int WINAPI QNGetProfileInt(QNHOST host, const char* section, const char* key, int defaultValue);
QDAPI_API int WINAPI QNWriteProfileInt(QNHOST host, const char* section, const char* key, int value);

typedef struct QNPaneRec* QNPANE;
QDAPI_API int WINAPI QNGetPaneIDShift(QNHOST host, QNPANE pane);
QDAPI_API int WINAPI QNDefQNHookProc(QNHOST host, QNHOOKMSG* message, LRESULT* result);

QDAPI_API HWND WINAPI QNGetMainWnd(void* siteOrHost);
QDAPI_API HWND WINAPI QNGetActiveOLEFrameWnd(void* siteOrHost);
QDAPI_API int WINAPI QNUpdateToolBar(QNHOST host, int what);
// The image view that shows this very image (by identity), null when none.
QDAPI_API HWND WINAPI QNSearchWAImageWnd(QNHOST host, WA* image, int reserved1, int reserved2);
// A window's selections: which 0 the current one, 1 the one it had before a tool changed
// it; always copies for the caller to delete.
QDAPI_API QNFRG WINAPI QNGetImageFrg(QNHOST host, HWND window, int which, int copy);
// Sets a copy of the fragment as the window's selection (which 1: also as its old one).
QDAPI_API int WINAPI QNSetImageFrg(QNHOST host, HWND window, QNFRG fragment, int which);
QDAPI_API int WINAPI QNFreeImageFrg(QNHOST host, HWND window, int which, int flag);
// The window's selection paint record: four integers, the first asking for a repaint.
QDAPI_API int* WINAPI QNGetImageFragPaintStruct(QNHOST host, HWND window, int which);

// ---- drawing and selection in image windows (tool side) -----------------------------------

class QD_DRAWCONTEXT;
// The draw context of an image view (the site's), null for another window.
QDAPI_API QD_DRAWCONTEXT* WINAPI QNGetImageDrawContext(QNHOST host, HWND window);
// Monitor gamma of red, green and blue in hundredths (100: no correction).
QDAPI_API int WINAPI QNGetMonitorGamma(QNHOST host, int* red, int* green, int* blue);

// Interactive selecting in an image view on a tool's behalf. While selecting, a drag with
// the left button makes a fragment of the default type (1 rectangle, 2 ellipse) and
// inversion: the changed procedure sees it with preview 1 while the button is down and
// with 0 when it is released (then the done procedure runs). The fragment stays the
// handler's; a tool that keeps it takes a copy.
typedef struct QNSelHandlerRec* QNSELHANDLER;
typedef int (WINAPI* QNSelChangedProc)(QNHOST host, QNINST instance, QNFRG fragment, int preview);
typedef int (WINAPI* QNSelDoneProc)(QNHOST host, QNINST instance);
QDAPI_API QNSELHANDLER WINAPI QNCreateSelHandler(QNHOST host, QNSelChangedProc changed, QNSelDoneProc done,
                                                 QNINST instance);
QDAPI_API int WINAPI QNDeleteSelHandler(QNHOST host, QNSELHANDLER handler);
QDAPI_API int WINAPI QNSetSelHandlerWnd(QNHOST host, QNSELHANDLER handler, HWND window);
// The handler's current fragment (a copy is kept), shown as where selecting starts from.
QDAPI_API int WINAPI QNSetSelHandlerFrg(QNHOST host, QNSELHANDLER handler, QNFRG fragment, int reserved);
QDAPI_API int WINAPI QNBeginSelectFrg(QNHOST host, QNSELHANDLER handler, int reserved1, int reserved2);
QDAPI_API int WINAPI QNSetDefFrgType(QNHOST host, QNSELHANDLER handler, int type);
QDAPI_API int WINAPI QNSetDefFrgInversion(QNHOST host, QNSELHANDLER handler, int inverted);
// Status-bar sources: numbers of a handler's selection for the host's status bar.
QDAPI_API int WINAPI QNRegisterSBSource(QNHOST host, int kind, int id, int flag);  // the source, 0 on failure
QDAPI_API int WINAPI QNUnregisterSBSource(QNHOST host, int source);
QDAPI_API int WINAPI QNSetStatusBarSources(QNHOST host, QNSELHANDLER handler, int reserved, int source);

// The colour window: a palette of colours over the frame window; a click sends the chosen
// colour (0x00BBGGRR) to the pane it serves as message 1464 in lParam. The pane's
// message 1466 (wParam: a pane window) makes it serve another pane, 1464 shows a colour.
enum {
    QN_COLOR_CHOSEN = 1464,
    QN_COLOR_SERVE = 1466,
};
QDAPI_API HWND WINAPI QNOpenSelColorWindow(QNHOST host, HWND frame, HWND pane, COLORREF colour);
QDAPI_API int WINAPI QNShowSelColorWindow(QNHOST host, HWND pane, COLORREF colour);
QDAPI_API BOOL WINAPI QNIsSelColorWindowOpened(QNHOST host);
QDAPI_API int WINAPI QNCloseSelColorWindow(QNHOST host, HWND window);

// ---- errors and help ----------------------------------------------------------------------

QDAPI_API int WINAPI QNResetError(void* siteOrHost);
// Between these two the kept error survives the calls made.
QDAPI_API int WINAPI QNFreezeError(void* siteOrHost);
QDAPI_API int WINAPI QNUnfreezeError(void* siteOrHost);
QDAPI_API int WINAPI QNSetErrorString(void* siteOrHost, int reserved, const char* text);
QDAPI_API int WINAPI QNErrorMessageBox(QNHOST host, HWND owner, const char* text,
                                       const char* caption, int reserved, UINT style);
// Help for the context number held (as decimal text) in the module's string.
QDAPI_API int WINAPI QNCallStandardHelp(QNHOST host, HINSTANCE module, UINT stringId);

#ifdef __cplusplus
}  // extern "C"
#endif

#if defined(__i386__)
#include <stddef.h>
static_assert(sizeof(SitePrivateData) == 264, "SitePrivateData is 264 bytes");
static_assert(offsetof(SitePrivateData, name) == 4, "site name");
static_assert(offsetof(SitePrivateData, suites) == 132, "suite pointers");
static_assert(sizeof(QNSiteSuite) == 8, "suite descriptor");
static_assert(sizeof(QNSiteSuiteEx) == 12, "suite descriptor of suites 2 and 3");
#endif
