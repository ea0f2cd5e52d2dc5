// dravel's own window classes: the direction dial, the stroke-direction square, the
// colour swatch of the colour bar and the colour bar's palette thumbnail.
#pragma once

#include <windows.h>

class WA;

#define QD_ANGLE_CLASS "QdSfAngleClass"
#define QD_STRANGLE_CLASS "QdSfStrAngleClass"
#define QD_SWATCH_CLASS "QdSfScCtl"
#define QD_PALTHUMB_CLASS "QDPN_TMB_1"

BOOL RegisterAngleClass();
BOOL RegisterStrAngleClass();
BOOL RegisterColorSwatchClass();
BOOL RegisterPaletteThumbClass();
void UnregisterAngleClass();
void UnregisterStrAngleClass();
void UnregisterColorSwatchClass();
void UnregisterPaletteThumbClass();

// Shows `image` in a palette thumbnail (a reference is taken; null shows none).
void SetThumbImage(HWND thumb, WA* image);
// The point of the thumbnail's client area mapped to image column and bottom-up row
// through the fit the thumbnail uses (limited to the image).
POINT ThumbPointToImage(int clientW, int clientH, int imageW, int imageH, POINT client);
