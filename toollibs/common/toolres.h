// Resource ids every tool library's registration record refers to: the texts of the tool
// (its registered name and the four texts after it), the export names of its entry points
// and of its option pane's procedure, its image key and the pane's dialog template. Plain
// definitions, so that resource scripts can include them as well as code.
#pragma once

#define IDS_TOOL_NAME 100          // +1 group, +2 menu text, +3 description, +4 progress text
#define IDS_TOOL_ENTRY_NAMES 200   // +0 Help, +1 Init, +2 Terminate, +3 GetParameter,
                                   // +4 SetParameter, +5 ProcessBegin, +6 PreprocessRow, +8 ProcessEnd
#define IDS_TOOL_PANE_PROC 300
#define IDS_TOOL_IMAGE_KEY 10000
#define IDD_TOOL_PANE 100
