// The sharpening and smoothing brushes: every dab copies the square under the brush into
// a small image, runs a registered filter tool on it inside the inscribed circle and puts
// the result back through the selection. One filter tool instance per stroke.
#pragma once

#include "brush_tool.h"

// What tells the two brushes apart.
struct FilterBrushKind {
    int command;
    int cursor;
    const char* section;
    const char* tool;        // the registered filter tool
    const char* heavyTool;   // ... with "more" ticked
    const char* text;        // its parameter text
    const char* heavyText;
    bool fromLive;           // each dab filters the live image (else the image at the press)
    int sizePane, proPane;   // dialog templates
    int sizeHelp, proHelp;   // help contexts
};

class CFilterBrushTool : public CBrushTool {
public:
    explicit CFilterBrushTool(const FilterBrushKind& kind);
    ~CFilterBrushTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;
    BOOL PaintDab() override;
    void EndStroke(int x, int y) override;

    const FilterBrushKind& m_kind;
    int m_nSize = 20;              // BRUSHSIZE
    void* m_hFilterTool = nullptr;
    char m_szParamText[64] = "";
    char m_szParamFormat[64] = "";
    int m_bMore = 0;               // HEAVY
    WA* m_pDabImage = nullptr;

private:
    void DeleteFilterTool();
    void ReleaseDabImage();
};

class CSharpenTool : public CFilterBrushTool {
public:
    CSharpenTool();
};

class CSmoothTool : public CFilterBrushTool {
public:
    CSmoothTool();
};
