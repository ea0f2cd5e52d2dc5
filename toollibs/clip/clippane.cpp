// The clip tool's option pane "Clipping To Rectangle": the rectangle's numbers (Y counted
// from the other edge of the image), "&Old" and "&New", and the interactive selection of
// the rectangle in the image window through the tool interface's selection handler.
#include "cliptool.h"

#include <stdlib.h>

#include "toolentry.h"
#include "win/fragment.h"

namespace brisko {

namespace {

// Keeps the pane's four edits and two buttons in step with the selection of the image window. User
// actions arrive through ClipDlgProc and OnCommand or through the two selection handler callbacks;
// they change the window's selection and its state value, then call Refresh. Refresh reads the
// selection back into the block's rectangle and UpdatePane writes the numbers out, so the window's
// selection decides what is shown. The pane's window must be stored and the handler created first,
// as Refresh does nothing without both.
enum Control {
    kXEdit = IDC_CLIP_X, kYEdit = IDC_CLIP_Y, kCXEdit = IDC_CLIP_CX, kCYEdit = IDC_CLIP_CY, kOldButton = IDC_CLIP_OLD,
    kNewButton = IDC_CLIP_NEW
};
// Each control with its help context.
const DWORD kHelpPairs[] = {IDC_CLIP_OLD, 102, IDC_CLIP_NEW, 103, IDC_CLIP_X, 104, IDC_CLIP_Y, 105, IDC_CLIP_CX, 106,
                            IDC_CLIP_CY, 107, 0, 0};

// Control ids in the live pane are the template ids plus this shift; Item adds it and ClipDlgProc
// takes it off again.
int Shift(QNHOST host, ClipBlock* b) { return QNGetPaneIDShift(host, b->pane); }
HWND Item(QNHOST host, ClipBlock* b, int id) { return GetDlgItem(b->paneWindow, id + Shift(host, b)); }

// The selection the window had before this tool changed it.
bool HasOldSelection(QNHOST host, HWND window)
{
    return bool(win::Fragment(QNGetImageFrg(host, window, 1, 1)));
}

bool HasCurrentSelection(QNHOST host, ClipBlock* b)
{
    return bool(win::Fragment(CurrentSelection(host, b)));
}

void UpdatePane(QNHOST host, ClipBlock* b)
{
    QNUpdateToolBar(host, 2);
    ClipRect shown{b->rect.x, b->rect.y, b->rect.width, b->rect.height};
    // Without an input there is no height to count Y from, so the stored numbers go out as they
    // are.
    if (b->input)
        shown = ShownNumbers(shown, b->input->GetW(), b->input->GetH());
    toolentry::SetControlInt(Item(host, b, kXEdit), shown.x);
    toolentry::SetControlInt(Item(host, b, kYEdit), shown.y);
    toolentry::SetControlInt(Item(host, b, kCXEdit), shown.cx);
    toolentry::SetControlInt(Item(host, b, kCYEdit), shown.cy);
    HWND window;
    int* state;
    bool live = ImageWindow(host, b, &window, &state);
    // The loop relies on the four edits having consecutive ids, 101 to 104.
    for (int id = kXEdit; id <= kCYEdit; ++id)
        EnableWindow(Item(host, b, id), live);
    bool hasOld = live && HasOldSelection(host, window);
    bool hasCurrent = live && HasCurrentSelection(host, b);
    // The state pointer can be relied on only when ImageWindow succeeded, so live must stay the
    // first operand here and below.
    EnableWindow(Item(host, b, kOldButton), live && (state[0] == kNewSelection || state[0] == kNoSelection) && hasOld);
    EnableWindow(Item(host, b, kNewButton), live && (state[0] == kNewSelection || (state[0] == kOldSelection && hasCurrent)));
}

// The handler reports a drag with preview 1 and its end with 0; the window's selection
// takes the rectangle at the end.
int WINAPI OnFragmentChanged(QNHOST host, QNINST instance, QNFRG fragment, int preview)
{
    return win::Guard(0, [&] {
        ClipBlock* b = Block(host, instance);
        HWND window;
        int* state;
        if (!b || preview || !ImageWindow(host, b, &window, &state))
            return 0;
        QNFreeImageFrg(host, window, 0, 1);
        if (fragment) {
            QNSetImageFrg(host, window, fragment, 0);
            state[0] = kNewSelection;
        } else {
            state[0] = kNoSelection;
        }
        // No binding here: the handler is making this report itself, and OnSelectionDone rebinds
        // it once the selection is finished.
        Refresh(host, instance, b, false);
        return 0;
    });
}

int WINAPI OnSelectionDone(QNHOST host, QNINST instance)
{
    return win::Guard(0, [&] {
        if (ClipBlock* b = Block(host, instance))
            Refresh(host, instance, b, true);
        return 0;
    });
}

void StartSelecting(QNHOST host, QNINST instance, ClipBlock* b)
{
    b->selectionHandler = QNCreateSelHandler(host, OnFragmentChanged, OnSelectionDone, instance);
    if (!b->selectionHandler)
        return;
    QNSetStatusBarSources(host, b->selectionHandler, 0, StatusSource().id());
    QNBeginSelectFrg(host, b->selectionHandler, 0, 0);
    QNSetDefFrgType(host, b->selectionHandler, FRG_RECT);
    QNSetDefFrgInversion(host, b->selectionHandler, 0);
}

// A number typed into one of the four edits.
void OnTyped(QNHOST host, QNINST instance, ClipBlock* b, int id, HWND window, int* state)
{
    int value = atoi(toolentry::ControlText(Item(host, b, id)).c_str());
    // Subtracting the first id yields the field number, so 102 becomes 1, kFieldY; the edit ids
    // and PaneField must keep the same order.
    ClipRect r = ApplyTyped(ClipRect{b->rect.x, b->rect.y, b->rect.width, b->rect.height},
                            PaneField(id - kXEdit), value, b->input ? b->input->GetH() : 0);
    QNRect q{r.x, r.y, r.cx, r.cy};
    SetRect(b, q);
    if (win::Fragment fragment{CreateRectFrg(&q, FALSE)})
        QNSetImageFrg(host, window, fragment.get(), 0);
    state[0] = kNewSelection;
    // Refresh reads the rectangle back from the window's selection, so the new fragment has to be
    // set before this call.
    Refresh(host, instance, b, true);
}

bool OnCommand(QNHOST host, QNINST instance, ClipBlock* b, int id, int code)
{
    HWND window;
    int* state;
    if (!ImageWindow(host, b, &window, &state))
        return false;
    switch (id) {
    case kXEdit:
    case kYEdit:
    case kCXEdit:
    case kCYEdit:
        // Numbers are taken when the edit loses the focus, not at each keystroke.
        if (code != EN_KILLFOCUS)
            return false;
        OnTyped(host, instance, b, id, window, state);
        return true;
    case kOldButton:
        if ((state[0] == kNewSelection || state[0] == kNoSelection) && HasOldSelection(host, window)) {
            // The old selection is fetched before the present one is freed, and its inversion is
            // kept in the second state value.
            win::Fragment old(QNGetImageFrg(host, window, 1, 1));
            QNFreeImageFrg(host, window, 0, 1);
            state[0] = kOldSelection;
            state[1] = old ? IsFrgInverted(old.get()) : 0;
            if (old)
                QNSetImageFrg(host, window, old.get(), 0);
            Refresh(host, instance, b, true);
        }
        return true;
    case kNewButton:
        if (state[0] == kNewSelection || (state[0] == kOldSelection && HasCurrentSelection(host, b))) {
            QNFreeImageFrg(host, window, 0, 1);
            state[0] = kNoSelection;
            Refresh(host, instance, b, true);
        }
        return true;
    default:
        return false;
    }
}

}  // namespace

void Refresh(QNHOST host, QNINST, ClipBlock* b, bool bind)
{
    if (!b->paneWindow || !b->selectionHandler)
        return;
    // The early return stands before the freeze, so that each freeze reaches its unfreeze at the
    // end.
    QNFreezeError(host);
    win::Fragment fragment(CurrentSelection(host, b));
    // The value for no selection is an empty rectangle at y = height, which the pane shows as Y 0:
    // for height 100, 100 - 0 - 100 = 0.
    QNRect r{0, b->input ? b->input->GetH() : 0, 0, 0};
    if (fragment)
        GetFragmentBoundRect(fragment.get(), &r);
    SetRect(b, r);
    // Callers bind after a selection was finished or was changed by the pane; without an input the
    // handler gets a null window.
    if (bind && b->selectionHandler) {
        HWND window = b->input ? QNSearchWAImageWnd(host, b->input, 0, 0) : nullptr;
        QNSetSelHandlerWnd(host, b->selectionHandler, window);
        QNSetSelHandlerFrg(host, b->selectionHandler, fragment.get(), 0);
    }
    UpdatePane(host, b);
    QNUnfreezeError(host);
}

}  // namespace brisko

using namespace brisko;

extern "C" LRESULT WINAPI ClipDlgProc(QNHOST host, HWND pane, QNINST instance, UINT message, WPARAM wParam,
                                      LPARAM lParam)
{
    return toolentry::PaneWithBlock<ClipBlock>(host, instance, [&](ClipBlock* b) -> LRESULT {
        switch (message) {
        case QN_PANE_SHOWN:
            b->pane = reinterpret_cast<QNPANE>(lParam);
            b->paneWindow = pane;
            // An all-zero rectangle starts at y = height, shown as Y 0. This value stands if no
            // handler could be created, since Refresh then returns early.
            if (!b->rect.x && !b->rect.y && !b->rect.width && !b->rect.height)
                b->rect.y = b->input ? b->input->GetH() : 0;
            StartSelecting(host, instance, b);
            Refresh(host, instance, b, true);
            return 1;
        case QN_PANE_HIDDEN:
            if (b->selectionHandler)
                QNDeleteSelHandler(host, b->selectionHandler);
            // With these fields null, later Refresh calls return at once and WM_COMMAND answers 0.
            b->selectionHandler = nullptr;
            b->pane = nullptr;
            b->paneWindow = nullptr;
            return 1;
        case QN_PANE_ACTIVE:
            b->paneActive = int(wParam);
            return 1;
        case WM_COMMAND:
            if (!b->paneWindow)
                return 0;
            // With a shift of 1000, control 1102 arrives in OnCommand as template id 102, the Y
            // edit.
            return OnCommand(host, instance, b, int(LOWORD(wParam)) - Shift(host, b), HIWORD(wParam)) ? 1 : 0;
        case WM_HELP:
            return toolentry::ShowControlHelp(host, reinterpret_cast<const HELPINFO*>(lParam),
                                              b->pane ? Shift(host, b) : 0, kHelpPairs) ? 1 : 0;
        default:
            return 0;
        }
    });
}
