// The masked merge: the pixels of a processed image taken into a base image of the same
// kind and size wherever a selection fragment selects them, blended along a smoothed
// selection edge when edge hiding is on.
#pragma once

#include <windows.h>

#include "merge_rows.h"
#include "qdfrg.h"
#include "qdwa.h"

class CMaskedMerge {
public:
    // 1 when the merge ran (also with nothing to merge); 0 before any pixel changed for a
    // kind other than 1, 2, 4, 8, 16, images of different kinds or sizes, or no mask,
    // weight row or smoothing state. The fragment stays the caller's. The first form
    // reads the application's edge hiding degree.
    BOOL Merge(WA* base, WA* processed, LPFRG fragment);
    BOOL Merge(WA* base, WA* processed, LPFRG fragment, int edgeDegree);

    BYTE* m_pBaseRow = nullptr;
    const BYTE* m_pProcessedRow = nullptr;
    const BYTE* m_pWeightRow = nullptr;
    QNRect m_rect = {0, 0, 0, 0};
    MergeRowFn m_pfnRow = nullptr;

private:
    void RunRow(MergeMode mode);
};
