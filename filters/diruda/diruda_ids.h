// Resource ids of the distortion module (templates, controls, strings); the frame's own
// are in frame/frame_ids.h.
#pragma once

#define IDD_PERSPECTIVE 177
#define IDC_PERSP_VSLIDER 1017
#define IDC_PERSP_HSLIDER 1018
#define IDC_PERSP_VEDIT 1019
#define IDC_PERSP_HEDIT 1020

#define IDS_ABOUT_TEXT 100
