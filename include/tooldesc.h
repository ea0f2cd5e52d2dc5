// The registration record of a tool library: the static ToolDescriptor that a library's
// ToolEntryPoint hands to QNRegisterTool, its parameter and pane descriptors, the
// standard parameter ids, parameter types, result codes and the entry-point signatures
// that the tool interface (Qdapi.dll) drives. Shared by Qdapi, plugin and every tool library.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "qdfrg.h"

#ifdef __cplusplus
extern "C" {
#endif

// ---- handles ----------------------------------------------------------------------------

// The tool side's handle of the interface: one per loaded tool library.
typedef struct QNHostRec* QNHOST;
// One tool instance (what QNCreateTool returns and every entry point receives).
typedef struct QNToolRec* QNINST;
typedef QNINST QNTOOL;
// A selection fragment of the fragment library; rectangles are its QNRect.
typedef LPFRG QNFRG;


// ---- result codes -----------------------------------------------------------------------

enum {
    QN_OK = 0,
    QN_CANCELLED = 1,          // the user cancelled (progress)
    QN_ERR_CREATE = 3,         // the tool cannot be created / no output fragment
    QN_ERR_MEMORY = 16,
    QN_ERR_NOTREGISTERED = 51, // no tool of that name, or a handle the interface does not know
    QN_ERR_PARAMID = 96,       // a parameter id the tool did not register
    QN_ERR_PARAMINDEX = 97,    // a value index the parameter does not have
    QN_ERR_NOIMAGE = 114,      // missing image, a kind the tool does not process, no result
    QN_ERR_PARAMVALUE = 256,   // no value, or a value of the wrong type
    QN_ERR_MESSAGE = 512,      // refused; the tool kept a message for its Help entry
};

// ---- standard parameter ids (negative: the interface's own) ------------------------------

enum {
    QN_PARAM_OUTIMAGE = -1,    // output image (WA*), in and out
    QN_PARAM_ORIGIN = -2,      // a pair of integers
    QN_PARAM_INIMAGE = -4,     // input image (WA*)
    QN_PARAM_SRCIMAGE = -5,    // source image (WA*); the interface sets it to the input before a run
    QN_PARAM_FRAGMENT = -6,    // selection fragment, in and out
    QN_PARAM_MODE = -7,        // 1 in place, 2 through the selection's shape, 4 lifted out
    QN_PARAM_OUTFRAGMENT = -8, // the fragment a tool produces
    QN_PARAM_QUIET = -9,       // nonzero: no progress display
    QN_PARAM_KEEPBG = -12,
    QN_PARAM_EDGE = -13,       // edge hiding degree
    QN_PARAM_RESERVED14 = -14,
    QN_PARAM_MASK = -15,       // mask, in and out
    QN_PARAM_NOPREVIEW = -16,
    QN_PARAM_RESULTSIZE = -17, // size of a class-1 result (point)
    QN_PARAM_RESULTDPI = -18,  // resolution of a class-1 result (x low 16 bits, y high)
    QN_PARAM_SELECTION = -22,
    QN_PARAM_PLACEMENT = -23,  // placement points of a fragment-producing tool
};

// ---- parameter types and access flags ---------------------------------------------------

enum {
    QN_PT_INT = 0,        // 32-bit integer
    QN_PT_VALUE = 1,      // 32-bit value
    QN_PT_INT_B = 2,      // 32-bit integer
    QN_PT_VALUE_B = 4,    // 32-bit value
    QN_PT_POINT = 8,      // two 32-bit integers (a point or size)
    QN_PT_RECT = 9,       // four 32-bit integers (a QNRect)
    QN_PT_FRAGMENT = 10,  // a selection fragment (QNFRG)
    QN_PT_IMAGE = 11,     // an image (WA*)
};

enum {
    QN_ACCESS_HOST = 2,     // the host sets it (from its parameter text)
    QN_ACCESS_TOOLGET = 4,  // read through the tool's GetParameter entry, not the default handler
    QN_ACCESS_OUT = 8,
    QN_ACCESS_SHARED = 16,
};

// ---- descriptors ------------------------------------------------------------------------

typedef struct ToolParamDescriptor {
    int32_t id;
    int32_t reserved;     // 0
    int32_t type;         // QN_PT_*
    int32_t count;        // 1
    int32_t flags;        // QN_ACCESS_*
    int32_t offset;       // byte offset in the per-instance block
} ToolParamDescriptor;

enum {
    QN_PANE_HOOK = 8,     // a hook procedure
    QN_PANE_DIALOG = 9,   // an option pane from a dialog template
};

typedef struct ToolUIDescriptor {
    int32_t index;
    int32_t reserved;     // 0
    int32_t kind;         // QN_PANE_*
    int32_t procNameId;   // string id of the procedure's export name
    int32_t templateId;   // dialog template (100) for a pane, 1 for a hook
    int32_t reserved2;    // 0
} ToolUIDescriptor;

// Indices of the five-entry per-format arrays (the same order QNGetCapsFlags takes).
enum {
    QN_FORMAT_BW = 0,
    QN_FORMAT_PAL4 = 1,
    QN_FORMAT_PAL8 = 2,
    QN_FORMAT_GRAY = 3,
    QN_FORMAT_TRUE = 4,
    QN_FORMAT_COUNT = 5,
};

// Capability word (third per-format array): class in the low three bits, output style in 0x38.
enum {
    QN_CAPS_CLASS_MASK = 0x7,
    QN_CAPS_STYLE_MASK = 0x38,
    QN_CLASS_INPLACE = 0,
    QN_CLASS_NEWIMAGE = 1,
};

typedef struct ToolDescriptor {
    DWORD flags;
    DWORD textBase;          // string id of the registered name; +1 group, +2 menu, +3 description, +4 progress
    DWORD imageKeyId;        // 10000
    DWORD entryNameBase;     // 200
    DWORD sizeAndKinds;      // low 16 bits: instance block size; high 16 bits: accepted kinds
    const DWORD* formats1;   // five values and a 0 word
    const DWORD* formats2;
    const DWORD* formats3;   // capability words
    const ToolParamDescriptor* const* params;  // null-terminated
    const ToolUIDescriptor* const* panes;     // null-terminated
} ToolDescriptor;

#define QN_SIZE_AND_KINDS(size, kinds) ((DWORD)(size) | ((DWORD)(kinds) << 16))

// Offsets of the entry-point names from entryNameBase.
enum {
    QN_ENTRY_HELP = 0,
    QN_ENTRY_INIT = 1,
    QN_ENTRY_TERMINATE = 2,
    QN_ENTRY_GETPARAM = 3,
    QN_ENTRY_SETPARAM = 4,
    QN_ENTRY_BEGIN = 5,
    QN_ENTRY_ROW = 6,
    QN_ENTRY_END = 8,
};

// Help codes.
enum {
    QN_HELP_SHOWMESSAGE = 10,  // show the kept message and forget it
    QN_HELP_FORGETMESSAGE = 11,
};

// Messages of an option-pane procedure and of a hook procedure.
enum {
    QN_PANE_SHOWN = 1234,      // lParam: the pane handle for QNGetPaneIDShift
    QN_PANE_HIDDEN = 1235,
    QN_PANE_ACTIVE = 1239,     // wParam: active flag
    QN_HOOK_TOOLACTIVE = 1224,
    QN_HOOK_TOOLINACTIVE = 1225,
};

// The message record a hook procedure receives.
typedef struct QNHOOKMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
} QNHOOKMSG;

// ---- entry points -----------------------------------------------------------------------

typedef int (WINAPI* QNToolEntryProc)(QNHOST host);
typedef int (WINAPI* QNInitProc)(QNHOST host, QNINST instance);           // Init, Terminate, ProcessBegin, ProcessEnd
typedef int (WINAPI* QNParamProc)(QNHOST host, QNINST instance, int id, int index, void* value);
typedef int (WINAPI* QNRowProc)(QNHOST host, QNINST instance, int row);
typedef int (WINAPI* QNHelpProc)(QNHOST host, int code, QNINST instance);
// Option pane: nonzero when handled.
typedef LRESULT (WINAPI* QNPaneProc)(QNHOST host, HWND pane, QNINST instance, UINT message,
                                     WPARAM wParam, LPARAM lParam);
// Hook: 1 when handled, otherwise the result of QNDefQNHookProc.
typedef int (WINAPI* QNHookProc)(QNHOST host, QNHOOKMSG* message, QNINST instance, LRESULT* result);

#ifdef __cplusplus
}  // extern "C"
#endif

#if defined(__i386__)
#include <stddef.h>
static_assert(sizeof(ToolDescriptor) == 40, "ToolDescriptor is ten 32-bit words");
static_assert(offsetof(ToolDescriptor, flags) == 0, "flags");
static_assert(offsetof(ToolDescriptor, textBase) == 4, "tool text base");
static_assert(offsetof(ToolDescriptor, imageKeyId) == 8, "image key id");
static_assert(offsetof(ToolDescriptor, entryNameBase) == 12, "entry name base");
static_assert(offsetof(ToolDescriptor, sizeAndKinds) == 16, "size and kinds");
static_assert(offsetof(ToolDescriptor, formats1) == 20, "first per-format array");
static_assert(offsetof(ToolDescriptor, formats2) == 24, "second per-format array");
static_assert(offsetof(ToolDescriptor, formats3) == 28, "third per-format array");
static_assert(offsetof(ToolDescriptor, params) == 32, "parameter list");
static_assert(offsetof(ToolDescriptor, panes) == 36, "pane list");
static_assert(sizeof(ToolParamDescriptor) == 24, "ToolParamDescriptor is six 32-bit words");
static_assert(offsetof(ToolParamDescriptor, type) == 8, "parameter type");
static_assert(offsetof(ToolParamDescriptor, flags) == 16, "access flags");
static_assert(offsetof(ToolParamDescriptor, offset) == 20, "parameter offset");
static_assert(sizeof(ToolUIDescriptor) == 24, "ToolUIDescriptor is six 32-bit words");
static_assert(offsetof(ToolUIDescriptor, procNameId) == 12, "procedure name id");
static_assert(offsetof(ToolUIDescriptor, templateId) == 16, "dialog template id");
static_assert(sizeof(QNHOOKMSG) == 16, "hook message record");
#endif
