// Resource ids of the distortion module (templates, controls, strings); the frame's own
// are in frame/frame_ids.h.
#pragma once

#define IDD_PERSPECTIVE 177
#define IDC_PERSP_VSLIDER 1017
#define IDC_PERSP_HSLIDER 1018
#define IDC_PERSP_VEDIT 1019
#define IDC_PERSP_HEDIT 1020

#define IDS_ABOUT_TEXT 100

// Pinch, Punch, Wave and Whirl.
#define IDD_PINCH 163
#define IDD_WAVE 175
#define IDD_WHIRL 176
#define IDC_TYPE_COMBO 1017
#define IDC_STRENGTH_EDIT 1026
#define IDC_SECOND_EDIT 1027
#define IDC_PINCH_STRENGTH 1025
#define IDC_WAVE_STRENGTH 1053
#define IDC_WAVE_COUNT 1057
#define IDC_WHIRL_STRENGTH 1050
#define IDS_PINCH_SECTION 1
#define IDS_PUNCH_SECTION 2
#define IDS_PINCH_VERTICAL 20
#define IDS_PINCH_HORIZONTAL 1033
#define IDS_PINCH_RADIAL 19
#define IDS_WAVE_VERTICAL 1055
#define IDS_WAVE_HORIZONTAL 1056
#define IDS_WAVE_RADIAL 1034
#define IDS_CLOCKWISE 1035
#define IDS_COUNTERCLOCKWISE 1036

// Diruda and Warp.
#define IDD_DIRUDA 173
#define IDD_WARP 174
#define IDC_RESET 1021
#define IDC_WARP_HSLIDER 1023
#define IDC_WARP_VSLIDER 1024
#define IDC_WARP_HEDIT 1019
#define IDC_WARP_VEDIT 1020
