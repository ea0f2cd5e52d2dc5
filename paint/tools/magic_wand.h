// The magic wand: a click selects the connected region of pixels similar to the clicked
// one (or adds it to or subtracts it from the selection), and the similar-colour mask
// that the wand and the fill tool build.
#pragma once

#include "qdfrg.h"
#include "select_rows.h"
#include "select_tools.h"

class WA;

// connected, tolerance, use HSV, channels (four 32-bit integers).
using SimilarColorParams = selrows::SimilarParams;
static_assert(sizeof(SimilarColorParams) == 16, "SimilarColorParams is four 32-bit integers");

// A mask fragment of the image's size: 255 on the pixels similar to the seed (image
// coordinates, rows from the bottom) and, with `connected`, reachable from it; 0
// elsewhere. Null when the seed lies beside the image or memory is short. The caller owns it.
LPFRG BuildSimilarColorMask(const WA* image, int reserved, const SimilarColorParams* params, int x, int y);

class CMagicWandTool : public CSelect {
public:
    CMagicWandTool();
    ~CMagicWandTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT flags, int x, int y, int* scratch, CZenborView* view) override;

    int m_nMode = 0;         // MODE: 0 RGB values, 1 Color, 2 Hue, 3 Value, 4 Saturation
    int m_nTolerance = 10;   // TOLERANCE: 1..100
    SimilarColorParams m_params = {1, 10, 0, 7};
};

class CMagicWandPane : public CFragmentLogicPane {
public:
    CMagicWandPane() : CFragmentLogicPane(IDD_MAGIC_WAND) {}
    BOOL OnInitDialog() override;

    CMagicWandTool* m_pWand = nullptr;   // null until the pane is initialised

protected:
    void OnMatchChange();
    void OnToleranceChange();
    DECLARE_MESSAGE_MAP()
};
