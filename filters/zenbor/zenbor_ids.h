// Resource ids of the art module (the frame's own are in frame/frame_ids.h).
#pragma once

// Filter dialogs.
#define IDD_MOSAIC3D 144
#define IDD_BRUSH 145
#define IDD_EMBOSS 146
#define IDD_ENGRAVE 147
#define IDD_FGLASS 148
#define IDD_GRPEN 149
#define IDD_NOTEP 150
#define IDD_RELIEF 151
#define IDD_STROKES 152
#define IDD_SCATTER 153
#define IDD_BUTTONIZE 154

// Strings.
#define IDS_OILPAINT_TITLE 1

// Controls: the sliders and their value labels (bound by the dialog base to Param1..Param5).
#define IDC_SLIDER1 1001
#define IDC_SLIDER2 1002
#define IDC_SLIDER3 1004
#define IDC_SLIDER4 1006
#define IDC_SLIDER5 1008
#define IDC_VALUE1 1010
#define IDC_VALUE2 1012
#define IDC_VALUE3 1013
#define IDC_VALUE4 1015
#define IDC_VALUE5 1018
// Captions of the sliders (the brush dialog moves the aspect and angle groups).
#define IDC_CAPTION1 1023
#define IDC_CAPTION2 1024
#define IDC_CAPTION3 1025
#define IDC_CAPTION4 1026
#define IDC_CAPTION5 1027
#define IDC_RANGE3 1028
// The angle pickers of Emboss and Graphic pen.
#define IDC_ANGLE_PICKER 1022
// The brush dialog: the brush picture, its caption, the aspect, edge and angle captions, the
// automatic angle check box.
#define IDC_BRUSH_PICKER 1007
#define IDC_BRUSH_CAPTION 1020
#define IDC_ASPECT_CAPTION 1008
#define IDC_EDGE_CAPTION 1009
#define IDC_ANGLE_CAPTION 1011
#define IDC_SIZE_CAPTION 1021
#define IDC_AUTO_ANGLE 1032
// Buttonize: pressed.
#define IDC_PRESSED 1012
