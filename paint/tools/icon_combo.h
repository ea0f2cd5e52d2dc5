// The option lists of the tools' panes that draw a picture in front of each item.
#pragma once

#include "framework.h"

class CIconCombo : public CComboBox {
public:
    // Bitmap id of item `index` (0: text only).
    virtual UINT BitmapOf(int index) const = 0;
    // Item height answered to the measure request (0: the control's own).
    virtual int ItemHeight() const { return 32; }
    void DrawItem(LPDRAWITEMSTRUCT di) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mi) override;
    // Takes over list `id` of `pane` (an owner-drawn list of the pane's template) and gives
    // its selection field and items this class's height: the list asks for its items'
    // height while the dialog is made, before it is taken over.
    bool AttachTo(CWnd* pane, int id);
};

// One list class per table; `N` items map through `ids`, the rest to `rest`.
template <const UINT* ids, int N, UINT rest, int height>
class CTableCombo : public CIconCombo {
public:
    UINT BitmapOf(int index) const override { return index >= 0 && index < N ? ids[index] : rest; }
    int ItemHeight() const override { return height; }
};

extern const UINT kSizeBitmaps[6], kBrushTypeBitmaps[16], kPaperBitmaps[15], kBrushPresetBitmaps[6],
    kPaperPresetBitmaps[8], kDensityBitmaps[3], kFillAreaBitmaps[2], kFillToleranceBitmaps[6],
    kTextPaneBitmaps[3], kWaterTypeBitmaps[1];
class CSizeCombo : public CTableCombo<kSizeBitmaps, 6, 0, 32> {};
class CBrushTypeCombo : public CTableCombo<kBrushTypeBitmaps, 16, 0, 0> {};
class CPaperCombo : public CTableCombo<kPaperBitmaps, 15, 0, 0> {};
class CBrushPresetCombo : public CTableCombo<kBrushPresetBitmaps, 6, 0, 32> {};
class CPaperPresetCombo : public CTableCombo<kPaperPresetBitmaps, 8, 0, 32> {};
class CCustomBrushCombo : public CTableCombo<kPaperBitmaps, 0, 317, 0> {};
class CDensityCombo : public CTableCombo<kDensityBitmaps, 3, 0, 32> {};
class CFillAreaCombo : public CTableCombo<kFillAreaBitmaps, 2, 0, 32> {};
class CFillToleranceCombo : public CTableCombo<kFillToleranceBitmaps, 6, 0, 32> {};
class CTextPaneCombo : public CTableCombo<kTextPaneBitmaps, 3, 0, 32> {};
class CWaterTypeCombo : public CTableCombo<kWaterTypeBitmaps, 1, 324, 32> {};
