// Effects/Buttonize: the selection (or the whole image) turned into a raised or pressed
// button by lightening and darkening a border band, previewed live in the document's image
// by its options dialog.
#pragma once

#include <windows.h>

#include "doc_edit.h"
#include "framework.h"
#include "helpdlg.h"

struct BUTTONIZEPARAMS {
    int size;           // border width in pixels
    int lightZ;         // 4096 / sqrt(3); not read by the bevels
    int lightX;         // light direction scaled to 4096
    int lightY;
    int type;           // 0 "Flat", 1 "Soft"
    int contrast;       // 0..100
    int angle;          // lighting direction in degrees
    BOOL pressed;
    BOOL colourBorder;  // paint the band from the paint colour (rectangles only)
    WA* mask;           // cached 8-bit mask of a shaped selection's rectangle
    HGLOBAL work;       // cached packed 8-bit bitmap of the rectangle's size, kept locked
};

// The command's initial values: size 30, light 2364 on all three axes, flat, contrast 50,
// angle 225, not pressed, colour border unless the selection is not a rectangle.
void InitButtonizeParams(BUTTONIZEPARAMS* params, CDocEdit& doc);
// Bevels the live image inside the selection's bounding rectangle and repaints the views.
void ApplyButtonize(CDocEdit& doc, BUTTONIZEPARAMS* params);
// Releases the cached mask and work buffer and clears both.
void ReleaseButtonizeBuffers(BUTTONIZEPARAMS* params);

// The border type list: item 0 shows the flat button picture, item 1 the soft one, each at
// its own size at the item's top left; the selected item gets a focus rectangle around it.
class CBorderTypeCombo : public CComboBox {
public:
    void DrawItem(LPDRAWITEMSTRUCT di) override;
};

class CButtonizeDlg : public CHelpDialog {
public:
    CButtonizeDlg(CDocEdit* doc, CWnd* parent = nullptr);
    ~CButtonizeDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    // The light direction from the angle and the pressed state.
    void ComputeLight();
    // The rectangle copied back from the backup.
    void RestoreRectangle();

    BUTTONIZEPARAMS* m_pParams = nullptr;
    CDocEdit* m_pDocument;
    int m_nLargestSize = 1;
    BOOL m_bInitialising = TRUE;
    RECT m_rect = {0, 0, 0, 0};   // left, top, right, bottom (rows bottom-up)
    BOOL m_bColourBorder = FALSE; // the ColBord setting
    WA* m_pBackup = nullptr;
    CBorderTypeCombo m_typeCombo;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    void OnSizeChange();
    void OnContrastChange();
    void OnAngleChange();
    void OnTypeChange();
    void OnPressed();
    void OnColourBorder();
    void Preview();
    void WriteSettings();
    DECLARE_MESSAGE_MAP()
};
