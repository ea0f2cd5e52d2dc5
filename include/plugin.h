// plugin.dll: the filter plug-in host. Image exchange interfaces a caller implements to hand
// it images, the display record and callbacks of a run, the exported class CPIInstance
// with its exceptions, and the library's C exports.
#pragma once

#include <windows.h>

#include "pifilter.h"

// The library's .def file pins its exports, so building it needs no export attribute.
#ifdef PLUGIN_BUILD
#define PLUGIN_API
#else
#define PLUGIN_API __declspec(dllimport)
#endif

// Result receiver. Images and parts are numbered from 1, rows bottom-up; every slot
// returns 0 for success.
class PLUGIN_API CPIReadWA {
public:
    CPIReadWA();
    CPIReadWA(const CPIReadWA&);
    CPIReadWA& operator=(const CPIReadWA&);
    virtual ~CPIReadWA();
    virtual int SetImageCount(int count) = 0;
    virtual int SetPartCount(int image, int count) = 0;
    virtual int SetSize(int image, int part, int width, int height) = 0;
    virtual int SetKind(int image, int part, int kind) = 0;
    virtual int SetPalette(int image, int part, const RGBQUAD* palette, int count) = 0;
    virtual int SetResolution(int image, int part, int dpiX, int dpiY) = 0;
    virtual int PutRow(int image, int part, int row, const BYTE* bytes) = 0;
};

// Image supplier (source image, selection mask).
class PLUGIN_API CPIWriteWA {
public:
    CPIWriteWA();
    CPIWriteWA(const CPIWriteWA&);
    CPIWriteWA& operator=(const CPIWriteWA&);
    virtual ~CPIWriteWA();
    virtual int GetImageCount(int* count) = 0;
    virtual int GetPartCount(int image, int* count) = 0;
    virtual int GetSize(int image, int part, int* width, int* height) = 0;
    virtual int GetKind(int image, int part, int* kind) = 0;
    virtual int GetPalette(int image, int part, RGBQUAD* palette) = 0;
    virtual int GetResolution(int image, int part, int* dpiX, int* dpiY) = 0;
    virtual int CopyRow(int image, int part, int row, BYTE* bytes) = 0;
};

// Receiver with direct row access. PutRowPart stores `count` pixels of a row from
// `firstPixel`; for 24-bit rows only channels first..last of each pixel are taken
// (channel c is byte 2 - c of a pixel).
class CAbstractReadWA_Ex : public CPIReadWA {
public:
    virtual int PutRowPart(int image, int part, int firstPixel, int row, const BYTE* bytes, int count,
                           short firstChannel, short lastChannel) = 0;
    virtual int GetRowPointer(int image, int part, int row, BYTE** rowBytes) = 0;
};

// Supplier with direct row access.
class CAbstractWriteWA_Ex : public CPIWriteWA {
public:
    virtual int GetRowPointer(int image, int part, int row, BYTE** rowBytes) = 0;
};

// What the display callback receives: the module's pixels to show.
struct tagPIPIXELMAP {
    short mode;  // 8 grey, 16 RGB, 0 nothing to show
    int left, top, right, bottom;
    int destRow;
    int destColumn;
    int rowBytes;
    int columnBytes;
    int planeBytes;
    void* baseAddr;       // first pixel of the rectangle
    void* platformContext;
};

// kind 0 opens the progress display (0, 100), 1 reports a of b (non-zero: cancel),
// 2 closes it (100, 100).
typedef int (*PIPROGRESSPROC)(int kind, long a, long b);
typedef void (*PIDISPLAYPROC)(const tagPIPIXELMAP* map);

struct tagPIINITDATA {
    const char* registryPath;  // full path of Plugindb.dat
    const char* pluginFolder;  // may be null
};

#if !defined(_WIN64)
// The 32-bit layout callers built apart rely on.
static_assert(sizeof(tagPIPIXELMAP) == 48 && offsetof(tagPIPIXELMAP, left) == 4 &&
                  offsetof(tagPIPIXELMAP, destRow) == 20 && offsetof(tagPIPIXELMAP, planeBytes) == 36 &&
                  offsetof(tagPIPIXELMAP, baseAddr) == 40 && offsetof(tagPIPIXELMAP, platformContext) == 44,
              "display pixel map");
static_assert(sizeof(tagPIINITDATA) == 8 && offsetof(tagPIINITDATA, pluginFolder) == 4, "start-up record");
#endif

// Exceptions of CPIInstance (thrown by value).
struct piInst_error {};
struct piInst_err_nomemory : piInst_error {};
struct piInst_err_ID : piInst_error {};
struct piInst_err_loadDll : piInst_error {};
struct piInst_err_host : piInst_error {};
struct piInst_err_getproc : piInst_error {};
struct piInst_err_hostparams : piInst_error {};
struct piInst_err_params : piInst_error {};
struct piInst_err_execute : piInst_error {};
struct piInst_cancel {};

// One registered plug-in bound for repeated runs.
class PLUGIN_API CPIInstance {
public:
    explicit CPIInstance(unsigned long pluginId);
    CPIInstance(const CPIInstance& other);
    CPIInstance& operator=(const CPIInstance& other);
    virtual ~CPIInstance();

    const char* GetPluginName() const;
    void Execute(HWND owner, unsigned long background, unsigned long foreground, CAbstractReadWA_Ex* result,
                 CAbstractWriteWA_Ex* source, POINT origin, CAbstractWriteWA_Ex* mask, PIPROGRESSPROC progress,
                 PIDISPLAYPROC display, RECT* changedArea, int* keptToSelection);

private:
    PIHandle m_parameters;
    intptr_t m_data;
    int m_parameterMode;
    char m_modulePath[260];
    char m_entryName[260];
    char m_filterName[260];
    char m_displayName[260];
    WORD m_supportedModes;
    DWORD m_caseInfo[7];
};

// Results of PIExecutePlugin (and the filter engine).
enum : int {
    PI_RUN_DONE = 0,
    PI_RUN_CANCELLED = 1,      // or an error the module reported itself
    PI_RUN_FAILED = 2,
    PI_RUN_NOPLUGIN = 3,       // no such plug-in, module not loadable, entry point missing
    PI_RUN_UNSUPPORTED = 4,    // image kind or mode, or mask kind
    PI_RUN_NOMEMORY = 5,
    PI_RUN_NOIMAGE = 6,        // result receiver or source missing
    PI_RUN_NOENTRY = 7,
};

// Opaque enumeration positions (0 at the end).
typedef void* PIPOSITION;

extern "C" {
PLUGIN_API BOOL WINAPI PIInitPluginSupport(const tagPIINITDATA* init);
PLUGIN_API BOOL WINAPI PIAttachPluginMenu(HMENU menu, UINT firstId);
PLUGIN_API void WINAPI PIDettachPluginMenu(void);
PLUGIN_API int WINAPI PIGetPluginIDByMenuID(UINT commandId);
PLUGIN_API BOOL WINAPI PIOpenPluginDialog(HWND owner);
PLUGIN_API PIPOSITION WINAPI PIGetFirstPluginCatgPosition(void);
PLUGIN_API const char* WINAPI PIGetNextPluginCatg(PIPOSITION* pos, int* categoryIndex);
PLUGIN_API PIPOSITION WINAPI PIGetFirstPluginPosition(void);
PLUGIN_API const char* WINAPI PIGetNextPluginName(PIPOSITION* pos, int categoryIndex, int* pluginId);
PLUGIN_API int WINAPI PIExecutePlugin(HWND owner, int pluginId, int parameterMode, COLORREF background,
                                      COLORREF foreground, CAbstractReadWA_Ex* result,
                                      CAbstractWriteWA_Ex* source, int originX, int originY,
                                      CAbstractWriteWA_Ex* mask, PIPROGRESSPROC progress,
                                      PIDISPLAYPROC display, int* keptToSelection);
PLUGIN_API int WINAPI PIOpenPluginAboutDialog(HWND owner, int pluginId);
PLUGIN_API BOOL WINAPI PIGetPluginName(int pluginId, char* buffer, UINT* size);
}
