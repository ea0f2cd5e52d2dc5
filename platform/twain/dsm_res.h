// Resource numbers of the source manager.
#pragma once

#define IDD_DSM_SELECT 100
#define IDC_DSM_SOURCES 101
