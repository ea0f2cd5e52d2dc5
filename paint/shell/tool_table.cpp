// The tool switch's table. A tool class that joins the program gets its maker here.
#include "tool_table.h"

#include "paint_brush_tool.h"

namespace {
CSelect* MakePaintBrush() { return new CPaintBrushTool("PAINTBRUSH", 32876, 10); }

const ToolCommand kTools[] = {
    {32786, kToolBarNone, FALSE, nullptr},      // Free zoom
    {32790, kToolBarSelector, TRUE, nullptr},   // Select rectangle
    {32791, kToolBarSelector, TRUE, nullptr},   // Select ellipse
    {32792, kToolBarSelector, TRUE, nullptr},   // Lasso selection
    {32931, kToolBarSelector, TRUE, nullptr},   // Smart selection
    {32923, kToolBarSelector, TRUE, nullptr},   // Magic Wand selection
    {32930, kToolBarSelector, FALSE, nullptr},  // Move Fragment
    {32876, kToolBarTools, TRUE, MakePaintBrush},
    {32878, kToolBarTools, TRUE, nullptr},      // Line ("PAINTBRUSH", 32878, 5)
    {32880, kToolBarTools, TRUE, nullptr},      // Curve ("PAINTBRUSH", 32880, 5)
    {32882, kToolBarTools, TRUE, nullptr},      // Rectangle ("RECT", 32882, 5)
    {32883, kToolBarTools, TRUE, nullptr},      // Ellipse ("RECT", 32883, 5)
    {32886, kToolBarTools, TRUE, nullptr},      // Polygon ("RECT", 32886, 5)
    {32892, kToolBarTools, TRUE, nullptr},      // Clone ("CLONE", 32892, 5)
    {32877, kToolBarTools, TRUE, nullptr},      // Air brush
    {32884, kToolBarTools, TRUE, nullptr},      // Eraser
    {32906, kToolBarTools, TRUE, nullptr},      // Water color
    {32889, kToolBarTools, TRUE, nullptr},      // Sharpening
    {32890, kToolBarTools, TRUE, nullptr},      // Smoothing
    {32875, kToolBarTools, TRUE, nullptr},      // Pen
    {32894, kToolBarTools, TRUE, nullptr},      // Select color
    {32885, kToolBarTools, TRUE, nullptr},      // Fill image
    {32881, kToolBarTools, TRUE, nullptr},      // Text
};
}  // namespace

const ToolCommand* FindToolCommand(UINT id)
{
    for (const ToolCommand& t : kTools)
        if (t.id == id)
            return &t;
    return nullptr;
}
