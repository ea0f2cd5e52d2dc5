// The tool switch's table: each tool command, the toolbar whose button tells that its tool
// is current, and how its tool object is made.
#pragma once

#include <windows.h>

class CSelect;

enum ToolBarKind { kToolBarNone, kToolBarSelector, kToolBarTools };

struct ToolCommand {
    UINT id;
    ToolBarKind bar;
    BOOL commitPaste;           // the active view commits its pending paste first
    CSelect* (*make)();         // null: the command makes no tool and stays disabled
};

// The entry of `id`, null for a command that is not a tool command.
const ToolCommand* FindToolCommand(UINT id);

// A current Move Fragment tool (any other tool: nothing): its "Cut out" box enabled or
// disabled, and whether it is dragging a picture.
void EnableMoveFragmentCutOut(CSelect* tool, BOOL enable);
BOOL IsMoveFragmentDragging(CSelect* tool);
