// Resource ids of the framework test program.
#pragma once

#define IDD_EXCHANGE 100
#define IDD_HOST 101
#define IDC_NUMBER 1001
#define IDC_NAME 1002
#define IDC_CHECK 1003
#define IDC_RADIO1 1004
#define IDC_RADIO2 1005
#define IDC_RADIO3 1006
#define IDC_SIZES 1007
#define IDC_LIST 1008
#define IDC_SLIDER 1009
#define IDC_ASK 1100
#define IDS_GREETING 200
#define IDS_FORMAT 201
