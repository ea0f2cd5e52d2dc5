// The smart selection: clicks trace an outline along the strongest grey steps between
// the clicked points; a double click closes it into a polygon selection.
#pragma once

#include <vector>

#include "select_rows.h"
#include "select_tools.h"

class CSmartSelectTool : public CSelect {
public:
    CSmartSelectTool();
    ~CSmartSelectTool() override;

    void OnLButtonDown(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonUp(UINT, int, int, int*, CZenborView*) override {}
    void OnMouseMove(UINT flags, int x, int y, CZenborView* view) override;
    void OnLButtonDblClk(UINT flags, int x, int y, CZenborView* view) override;

    // Marks the absence of a point.
    static constexpr POINT kNoPoint = {-4321, -4321};

    POINT m_ptBand = kNoPoint;
    int m_bTracing = 0;
    int m_nAnchor = -1;
    CZenborView* m_pTraceView = nullptr;
    std::vector<selrows::Pt> m_outline;   // image coordinates
    int m_nStepThreshold = 20;
    int m_nWidth = 15;                    // WIDTH, the pane's "Deviation"

    // Ends an open tracing without a selection (the image is replaced or released).
    void EndTracing();

protected:
    selrows::Pt ImagePointOf(int x, int y, CZenborView* view) const;
    void DrawSearchBand(selrows::Pt target);
    void DrawTracedLine(int first);
};

class CSmartSelectPane : public CFragmentLogicPane {
public:
    CSmartSelectPane() : CFragmentLogicPane(IDD_SMART_SELECT) {}
    BOOL OnInitDialog() override;

    CSmartSelectTool* m_pSmart = nullptr;   // null until the pane is initialised

protected:
    void OnDeviationChange();
    DECLARE_MESSAGE_MAP()
};
