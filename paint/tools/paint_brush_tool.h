// The paint brush (and base of the line, curve, shape and clone tools): a square dab image
// built from the brush settings at each press, blended into the image in every kind with
// pen pressure, paper texture, colour variation and the logic modes.
#pragma once

#include "brush_tool.h"

class CPaintBrushTool : public CBrushTool {
public:
    CPaintBrushTool(const char* section, int command, int defaultSize);
    ~CPaintBrushTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    BOOL PaintDab() override;
    void EndStroke(int x, int y) override;
    virtual void UpdateDabAngle();                                      // slot 27

    // Builds the dab image from the current settings; FALSE when memory is short.
    BOOL PrepareDab();
    // Paints one dab into `image`, reading the image before the stroke from `before`.
    void RenderDab(const RECT& imageRect, const brush::ImageRows& before, const brush::ImageRows& image,
                   const RECT& dabRect, int kind, BYTE red, BYTE green, BYTE blue);
    void FreeDabBuffers();
    // The dab to paint now (dab, opacity, paper, logic, the colour varied) and the image
    // clipped to the image rectangle; false when this dab paints nothing.
    bool MakeDabJob(const RECT& imageRect, const brush::ImageRows& image, const RECT& dabRect, int kind, BYTE red,
                    BYTE green, BYTE blue, brush::DabJob* job, brush::RGB3* palette, brush::ImageRows* clipped);

    int m_bPressure = 1;
    int m_nCommand;
    int m_nDefaultSize;
    char m_szSection[64];
    BYTE* m_pRotatedDab = nullptr;
    int m_nBrushTypes = brush::kBrushTypes;
    brush::BrushValues m_brush;   // BRUSHSIZE, BRUSHTYPE, BRUSHPAPER, BRUSHEDGE and the custom values
    int m_nFixedCos = 4096;
    int m_nFixedSin = 0;
    brush::ByteView m_paper;      // the paper texture of the stroke, empty: none
    brush::TrigTables m_trig;
};

// Resource tables: the paper texture and shape bitmaps (0: none).
int PaperBitmapId(int paper);
int ShapeBitmapId(int type);
// An 8-bit bitmap resource of the program read in place; empty when missing or damaged.
brush::ByteView LoadBitmapBytes(int id);
// The fifteen custom-brush keys of a settings section (EDGETYPE .. LOGIC), read and
// written in their stored order.
void ReadCustomBrushKeys(const char* section, brush::BrushValues* v);
void WriteCustomBrushKeys(const char* section, const brush::BrushValues& v);
