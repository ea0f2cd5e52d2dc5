// The tablet interface as the paint program speaks it: the information categories and
// indexes, the context record, axis and packet layouts, and the seven entry points it
// loads from WINTAB32.DLL at run time. Declared here because the system headers of the
// cross compiler carry none.
#pragma once

#include <windows.h>

typedef DWORD WTPKT;
typedef DWORD FIX32;
DECLARE_HANDLE(HCTX);

// ---- information categories (WTInfoA's first argument) and their indexes ----
enum : UINT {
    WTI_INTERFACE = 1,
    WTI_STATUS = 2,
    WTI_DEFCONTEXT = 3,
    WTI_DEFSYSCTX = 4,
    WTI_DEVICES = 100,
    WTI_CURSORS = 200,
};

// Cursor information (WTI_CURSORS + cursor number).
enum : UINT {
    CSR_NAME = 1,
    CSR_ACTIVE = 2,
    CSR_PKTDATA = 3,
    CSR_BUTTONS = 4,
    CSR_BUTTONBITS = 5,
    CSR_BTNNAMES = 6,
    CSR_BUTTONMAP = 7,
    CSR_SYSBTNMAP = 8,
    CSR_NPBUTTON = 9,
    CSR_NPBTNMARKS = 10,
};

// Device information (WTI_DEVICES + device number).
enum : UINT {
    DVC_NAME = 1,
    DVC_X = 12,
    DVC_Y = 13,
    DVC_Z = 14,
    DVC_NPRESSURE = 15,
};

// Packet fields; a packet holds the fields of its context's data mask in bit order.
enum : WTPKT {
    PK_CONTEXT = 0x0001,
    PK_STATUS = 0x0002,
    PK_TIME = 0x0004,
    PK_CHANGED = 0x0008,
    PK_SERIAL_NUMBER = 0x0010,
    PK_CURSOR = 0x0020,
    PK_BUTTONS = 0x0040,
    PK_X = 0x0080,
    PK_Y = 0x0100,
    PK_Z = 0x0200,
    PK_NORMAL_PRESSURE = 0x0400,
};

// Context options.
enum : UINT { CXO_SYSTEM = 0x0001, CXO_PEN = 0x0002, CXO_MESSAGES = 0x0004 };

// Messages of a context's owner window.
enum : UINT {
    WT_DEFBASE = 0x7FF0,
    WT_PACKET = WT_DEFBASE + 0,
    WT_INFOCHANGE = WT_DEFBASE + 6,
};

enum { LCNAMELEN = 40 };

struct AXIS {
    LONG axMin;
    LONG axMax;
    UINT axUnits;
    FIX32 axResolution;
};

struct LOGCONTEXTA {
    char lcName[LCNAMELEN];
    UINT lcOptions;
    UINT lcStatus;
    UINT lcLocks;
    UINT lcMsgBase;
    UINT lcDevice;
    UINT lcPktRate;
    WTPKT lcPktData;
    WTPKT lcPktMode;
    WTPKT lcMoveMask;
    DWORD lcBtnDnMask;
    DWORD lcBtnUpMask;
    LONG lcInOrgX, lcInOrgY, lcInOrgZ;
    LONG lcInExtX, lcInExtY, lcInExtZ;
    LONG lcOutOrgX, lcOutOrgY, lcOutOrgZ;
    LONG lcOutExtX, lcOutExtY, lcOutExtZ;
    FIX32 lcSensX, lcSensY, lcSensZ;
    BOOL lcSysMode;
    int lcSysOrgX, lcSysOrgY;
    int lcSysExtX, lcSysExtY;
    FIX32 lcSysSensX, lcSysSensY;
};

// The packet of the paint program's context: cursor, buttons, x, y, normal pressure.
constexpr WTPKT kDravelPacketData = PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE;
struct DRAVELPACKET {
    UINT pkCursor;
    DWORD pkButtons;
    LONG pkX;
    LONG pkY;
    UINT pkNormalPressure;
};

static_assert(sizeof(AXIS) == 16, "axis record");
static_assert(sizeof(LOGCONTEXTA) == 172, "context record");
static_assert(sizeof(DRAVELPACKET) == 20, "packet of five 32-bit fields");

// The entry points, resolved by name.
typedef UINT(WINAPI* WTInfoAFn)(UINT category, UINT index, LPVOID output);
typedef HCTX(WINAPI* WTOpenAFn)(HWND owner, LOGCONTEXTA* context, BOOL enable);
typedef BOOL(WINAPI* WTQueueSizeSetFn)(HCTX context, int size);
typedef BOOL(WINAPI* WTGetAFn)(HCTX context, LOGCONTEXTA* out);
typedef BOOL(WINAPI* WTOverlapFn)(HCTX context, BOOL toTop);
typedef int(WINAPI* WTPacketsGetFn)(HCTX context, int maxPackets, LPVOID packets);
typedef BOOL(WINAPI* WTCloseFn)(HCTX context);
