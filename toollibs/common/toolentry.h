// What the size, flip and clip tools share at their entry points: the results of the one
// guard that keeps exceptions inside an exported function, control-help through "QNcnt.HLP" beside the
// main program, and numbers read from and written to the controls of an option pane.
#pragma once

#include <windows.h>

#include <stddef.h>

#include <string>

#include "qdapi.h"
#include "win/guard.h"

namespace toolentry {

// An entry's result for an exception (none may cross the export): out of memory, an image
// that could not be made or read, and anything else.
constexpr win::Codes<int> kEntryCodes{QN_ERR_MEMORY, QN_ERR_NOIMAGE, QN_ERR_CREATE};

// A registration record's parameter of one value at its place in the instance block.
#define QD_TOOL_PARAM(Block, id, type, flags, field) \
    { id, 0, type, 1, flags, int32_t(offsetof(Block, field)) }

// The instance block of a tool, null for a handle the tool interface does not know.
template <typename Block>
Block* BlockOf(QNHOST host, QNINST instance)
{
    return static_cast<Block*>(QNGetDataAddress(host, instance));
}

// An entry's body on the instance block: QN_ERR_NOTREGISTERED for a handle the tool
// interface does not know, kEntryCodes for an exception.
template <typename Block, typename F>
int WithBlock(QNHOST host, QNINST instance, F&& body) noexcept
{
    return win::Guard(kEntryCodes, [&] {
        Block* b = BlockOf<Block>(host, instance);
        return b ? int(body(b)) : int(QN_ERR_NOTREGISTERED);
    });
}

// A pane procedure's body on the instance block: 0 (not handled) without a block or for
// an exception.
template <typename Block, typename F>
LRESULT PaneWithBlock(QNHOST host, QNINST instance, F&& body) noexcept
{
    return win::Guard(LRESULT(0), [&]() -> LRESULT {
        Block* b = BlockOf<Block>(host, instance);
        return b ? LRESULT(body(b)) : LRESULT(0);
    });
}

// ToolEntryPoint of a library of one tool: registers its record.
inline int RegisterOneTool(QNHOST host, const ToolDescriptor& tool) noexcept
{
    return win::Guard(kEntryCodes, [&] { return QNRegisterTool(host, &tool); });
}

// The folder of the main program (with its trailing backslash), found through the
// module of the host's main window; the process's own program when there is none.
std::string MainProgramFolder(QNHOST host);

// Control help of a pane: WinHelp of "QNcnt.HLP" with HELP_WM_HELP and the pairs of
// template id and help context (ended by 0, 0); ids are template ids, shift the pane's.
bool ShowControlHelp(QNHOST host, const HELPINFO* info, int shift, const DWORD* pairs);

// A tool's Help entry for a tool that keeps its own messages: code 10 shows the message
// of the error state (string firstString - 1 + state, up to textSize characters) in an
// error box with the caption and forgets it, 11 forgets it, any other code shows the
// help context held in string helpString.
int KeptMessageHelp(QNHOST host, HMODULE module, int code, int* error, UINT firstString, int textSize,
                    const char* caption, UINT helpString);

// KeptMessageHelp for the error state kept in the instance block's `error`.
template <typename Block>
int KeptBlockHelp(QNHOST host, HMODULE module, int code, QNINST instance, UINT firstString, int textSize,
                  const char* caption, UINT helpString) noexcept
{
    return win::Guard(int(QN_OK), [&] {
        Block* b = BlockOf<Block>(host, instance);
        return KeptMessageHelp(host, module, code, b ? &b->error : nullptr, firstString, textSize, caption, helpString);
    });
}

// The text of a control as a string.
std::string ControlText(HWND control);
void SetControlInt(HWND control, int value);

}  // namespace toolentry
