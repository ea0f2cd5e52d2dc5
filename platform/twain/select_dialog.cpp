// The source manager's "Select Source" dialog: a list of the installed sources' product
// names; Select (or a double click) takes the highlighted one, Cancel takes none.
#include "dsm.h"
#include "dsm_res.h"

namespace dsm {

namespace {

struct DialogData {
    const std::vector<Source>* sources;
    int initial;
    int chosen;
};

INT_PTR CALLBACK SelectProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    auto* data = reinterpret_cast<DialogData*>(GetWindowLongPtrA(dlg, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG: {
        SetWindowLongPtrA(dlg, DWLP_USER, lp);
        data = reinterpret_cast<DialogData*>(lp);
        HWND list = GetDlgItem(dlg, IDC_DSM_SOURCES);
        for (const Source& s : *data->sources)
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s.identity.ProductName));
        SendMessageA(list, LB_SETCURSEL, WPARAM(data->initial), 0);
        return TRUE;
    }
    case WM_COMMAND:
        if (!data)
            return FALSE;
        if (LOWORD(wp) == IDOK ||
            (LOWORD(wp) == IDC_DSM_SOURCES && HIWORD(wp) == LBN_DBLCLK)) {
            LRESULT sel = SendDlgItemMessageA(dlg, IDC_DSM_SOURCES, LB_GETCURSEL, 0, 0);
            if (sel == LB_ERR)
                return TRUE;  // nothing highlighted: Select waits for a choice
            data->chosen = int(sel);
            EndDialog(dlg, IDOK);
            return TRUE;
        }
        if (LOWORD(wp) == IDCANCEL) {
            EndDialog(dlg, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

}  // namespace

int RunSelectDialog(HMODULE self, HWND parent, const std::vector<Source>& sources, int initial)
{
    DialogData data{&sources, initial, -1};
    INT_PTR r = DialogBoxParamA(self, MAKEINTRESOURCEA(IDD_DSM_SELECT), parent, SelectProc,
                                reinterpret_cast<LPARAM>(&data));
    if (r == -1)
        return -2;
    return r == IDOK ? data.chosen : -1;
}

}  // namespace dsm
