// The tool switch's table: every tool command with its toolbar and the maker of its tool.
#include "tool_table.h"

#include "dravel_res.h"
#include "airbrush_tool.h"
#include "clone_tool.h"
#include "eraser_tool.h"
#include "fill_tool.h"
#include "filter_brush_tool.h"
#include "magic_wand.h"
#include "move_fragment.h"
#include "paint_brush_tool.h"
#include "pen_tool.h"
#include "select_tools.h"
#include "shape_tools.h"
#include "smart_select.h"
#include "text_tool.h"
#include "water_tool.h"
#include "zoom_tool.h"

namespace {
// A command id is turned into a tool object in two steps: FindToolCommand looks up the row, and
// the caller then runs the row's maker. Each run of a maker allocates a new tool that belongs to
// the caller; nothing here keeps or deletes one. The row also says which toolbar shows the tool
// and whether a pending paste is committed before the switch.
CSelect* MakePaintBrush() { return new CPaintBrushTool("PAINTBRUSH", ID_TOOL_BRUSH, 10); }
// The makers return the base pointer CSelect* because the table holds one function pointer type,
// and a function returning a derived pointer would not convert to it.
CSelect* MakeFreeZoom() { return new CZoomTool; }
CSelect* MakeMoveFragment() { return new CSelectFloat; }
CSelect* MakeLine() { return new CLineTool; }
CSelect* MakeCurve() { return new CCurveTool; }
CSelect* MakeRectangle() { return new CRectangleTool; }
CSelect* MakeEllipse() { return new CEllipseTool; }
CSelect* MakePolygon() { return new CPolygonTool; }
CSelect* MakePen() { return new CPenTool; }
CSelect* MakePicker() { return new CColorPickerTool; }
CSelect* MakeRectSelect() { return new CRectSelectTool(); }
CSelect* MakeEllipseSelect() { return new CEllipseSelectTool(); }
CSelect* MakeLassoSelect() { return new CLassoSelectTool(); }
CSelect* MakeSmartSelect() { return new CSmartSelectTool(); }
CSelect* MakeMagicWand() { return new CMagicWandTool(); }
CSelect* MakeFill() { return new CFillTool(); }
CSelect* MakeText() { return new CText; }
CSelect* MakeWater() { return new CWaterBrushTool; }
CSelect* MakeSharpen() { return new CSharpenTool; }
CSelect* MakeSmooth() { return new CSmoothTool; }
CSelect* MakeClone() { return new CCloneTool; }
CSelect* MakeAirbrush() { return new CAirbrushTool; }
CSelect* MakeEraser() { return new CEraserTool; }

// A new tool needs a maker above and one row here. Ids should stay unique, since the search stops
// at the first match; otherwise the order of rows has no effect. Free zoom and Move Fragment carry
// FALSE, so a pending paste is not committed on the way to them.
const ToolCommand kTools[] = {
    {ID_FREE_ZOOM, kToolBarNone, FALSE, MakeFreeZoom},
    {ID_SELECT_RECT, kToolBarSelector, TRUE, MakeRectSelect},
    {ID_SELECT_ELLIPSE, kToolBarSelector, TRUE, MakeEllipseSelect},
    {ID_SELECT_LASSO, kToolBarSelector, TRUE, MakeLassoSelect},
    {ID_SELECT_SMART, kToolBarSelector, TRUE, MakeSmartSelect},
    {ID_SELECT_WAND, kToolBarSelector, TRUE, MakeMagicWand},
    {ID_MOVE_FRAGMENT, kToolBarSelector, FALSE, MakeMoveFragment},
    {ID_TOOL_BRUSH, kToolBarTools, TRUE, MakePaintBrush},
    {ID_TOOL_LINE, kToolBarTools, TRUE, MakeLine},
    {ID_TOOL_CURVE, kToolBarTools, TRUE, MakeCurve},
    {ID_TOOL_RECT, kToolBarTools, TRUE, MakeRectangle},
    {ID_TOOL_ELLIPSE, kToolBarTools, TRUE, MakeEllipse},
    {ID_TOOL_POLYGON, kToolBarTools, TRUE, MakePolygon},
    {ID_TOOL_CLONE, kToolBarTools, TRUE, MakeClone},
    {ID_TOOL_AIR, kToolBarTools, TRUE, MakeAirbrush},
    {ID_TOOL_ERASER, kToolBarTools, TRUE, MakeEraser},
    {ID_TOOL_WATER, kToolBarTools, TRUE, MakeWater},
    {ID_TOOL_SHARPEN, kToolBarTools, TRUE, MakeSharpen},
    {ID_TOOL_SMOOTH, kToolBarTools, TRUE, MakeSmooth},
    {ID_TOOL_PEN, kToolBarTools, TRUE, MakePen},
    {ID_TOOL_PICKER, kToolBarTools, TRUE, MakePicker},
    {ID_TOOL_FILL, kToolBarTools, TRUE, MakeFill},
    {ID_TOOL_TEXT, kToolBarTools, TRUE, MakeText},
};
}  // namespace

// The result points into a constant table that lives as long as the program, so it may be kept and
// must not be freed.
const ToolCommand* FindToolCommand(UINT id)
{
    for (const ToolCommand& t : kTools)
        if (t.id == id)
            return &t;
    return nullptr;
}
