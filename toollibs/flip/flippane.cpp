// The flip tool's option pane "Flipping Area": two bitmap check buttons, Horizontal and
// Vertical, of which one always stays checked.
#include "fliptool.h"

#include "qdlang.h"
#include "toolentry.h"

namespace wendle {

namespace {

constexpr int kHorizontalButton = IDC_FLIP_HORIZONTAL;
constexpr int kVerticalButton = IDC_FLIP_VERTICAL;
const DWORD kHelpPairs[] = {IDC_FLIP_HORIZONTAL, 204, IDC_FLIP_VERTICAL, 205, 0, 0};

// The pane's id shift (live id minus template id), kept with the pane window because the
// instance block has room for the window alone.
const char kShiftProperty[] = "QdPaneIdShift";

int Shift(HWND pane) { return int(reinterpret_cast<INT_PTR>(GetPropA(pane, kShiftProperty))); }

void Check(HWND pane, int id, bool on)
{
    SendMessageA(GetDlgItem(pane, id + Shift(pane)), BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
}

// One direction set; turning it off turns the other one on.
void SetDirection(FlipBlock* b, HWND pane, bool horizontal, bool on)
{
    int& mine = horizontal ? b->horizontal : b->vertical;
    int& other = horizontal ? b->vertical : b->horizontal;
    mine = on ? 1 : 0;
    Check(pane, horizontal ? kHorizontalButton : kVerticalButton, on);
    if (!on) {
        other = 1;
        Check(pane, horizontal ? kVerticalButton : kHorizontalButton, true);
    }
}

}  // namespace

}  // namespace wendle

using namespace wendle;

extern "C" LRESULT WINAPI ToolDlgProc(QNHOST host, HWND pane, QNINST instance, UINT message, WPARAM wParam,
                                      LPARAM lParam)
{
    return toolentry::PaneWithBlock<FlipBlock>(host, instance, [&](FlipBlock* b) -> LRESULT {
        switch (message) {
        case QN_PANE_SHOWN: {
            b->pane = pane;
            SetPropA(pane, kShiftProperty,
                     reinterpret_cast<HANDLE>(INT_PTR(QNGetPaneIDShift(host, reinterpret_cast<QNPANE>(lParam)))));
            char title[9] = {};
            LoadLangString(g_module, IDS_FLIP_SECTION, title, sizeof title);
            SetWindowTextA(pane, title);
            SendMessageA(pane, kSetHorizontal, WPARAM(b->horizontal != 0), 0);
            SendMessageA(pane, kSetVertical, WPARAM(b->vertical != 0), 0);
            return 1;
        }
        case QN_PANE_HIDDEN:
            RemovePropA(pane, kShiftProperty);
            b->pane = nullptr;
            return 1;
        case kSetHorizontal:
        case kSetVertical:
            SetDirection(b, pane, message == kSetHorizontal, wParam != 0);
            return 1;
        case WM_COMMAND: {
            int id = int(LOWORD(wParam)) - Shift(pane);
            if ((id != kHorizontalButton && id != kVerticalButton) || HIWORD(wParam) != BN_CLICKED)
                return 0;
            LRESULT state = SendMessageA(GetDlgItem(pane, id + Shift(pane)), BM_GETCHECK, 0, 0);
            SendMessageA(pane, id == kHorizontalButton ? kSetHorizontal : kSetVertical, WPARAM(state == BST_CHECKED), 0);
            return 1;
        }
        case WM_HELP:
            return toolentry::ShowControlHelp(host, reinterpret_cast<const HELPINFO*>(lParam), Shift(pane), kHelpPairs) ? 1 : 0;
        default:
            return 0;
        }
    });
}
