// The tool switch's table: every tool command with its toolbar and the maker of its tool.
#include "tool_table.h"

#include "dravel_res.h"
#include "paint_brush_tool.h"
#include "airbrush_tool.h"
#include "eraser_tool.h"

namespace {
CSelect* MakePaintBrush() { return new CPaintBrushTool("PAINTBRUSH", ID_TOOL_BRUSH, 10); }
CSelect* MakeAirbrush() { return new CAirbrushTool; }
CSelect* MakeEraser() { return new CEraserTool; }

const ToolCommand kTools[] = {
    {ID_FREE_ZOOM, kToolBarNone, FALSE, nullptr},
    {ID_SELECT_RECT, kToolBarSelector, TRUE, nullptr},
    {ID_SELECT_ELLIPSE, kToolBarSelector, TRUE, nullptr},
    {ID_SELECT_LASSO, kToolBarSelector, TRUE, nullptr},
    {ID_SELECT_SMART, kToolBarSelector, TRUE, nullptr},
    {ID_SELECT_WAND, kToolBarSelector, TRUE, nullptr},
    {ID_MOVE_FRAGMENT, kToolBarSelector, FALSE, nullptr},
    {ID_TOOL_BRUSH, kToolBarTools, TRUE, MakePaintBrush},
    {ID_TOOL_LINE, kToolBarTools, TRUE, nullptr},      // ("PAINTBRUSH", ID_TOOL_LINE, 5)
    {ID_TOOL_CURVE, kToolBarTools, TRUE, nullptr},     // ("PAINTBRUSH", ID_TOOL_CURVE, 5)
    {ID_TOOL_RECT, kToolBarTools, TRUE, nullptr},      // ("RECT", ID_TOOL_RECT, 5)
    {ID_TOOL_ELLIPSE, kToolBarTools, TRUE, nullptr},   // ("RECT", ID_TOOL_ELLIPSE, 5)
    {ID_TOOL_POLYGON, kToolBarTools, TRUE, nullptr},   // ("RECT", ID_TOOL_POLYGON, 5)
    {ID_TOOL_CLONE, kToolBarTools, TRUE, nullptr},     // ("CLONE", ID_TOOL_CLONE, 5)
    {ID_TOOL_AIR, kToolBarTools, TRUE, MakeAirbrush},
    {ID_TOOL_ERASER, kToolBarTools, TRUE, MakeEraser},
    {ID_TOOL_WATER, kToolBarTools, TRUE, nullptr},
    {ID_TOOL_SHARPEN, kToolBarTools, TRUE, nullptr},
    {ID_TOOL_SMOOTH, kToolBarTools, TRUE, nullptr},
    {ID_TOOL_PEN, kToolBarTools, TRUE, nullptr},
    {ID_TOOL_PICKER, kToolBarTools, TRUE, nullptr},
    {ID_TOOL_FILL, kToolBarTools, TRUE, nullptr},
    {ID_TOOL_TEXT, kToolBarTools, TRUE, nullptr},
};
}  // namespace

const ToolCommand* FindToolCommand(UINT id)
{
    for (const ToolCommand& t : kTools)
        if (t.id == id)
            return &t;
    return nullptr;
}
