// COverwriteDlg: asks before a run writes over a file: Yes, Yes To All, No or Cancel,
// each ending the dialog with its own id.
#pragma once

#include "framework.h"

class COverwriteDlg : public CDialog {
public:
    explicit COverwriteDlg(CWnd* parent = nullptr);

    CString m_strMessage;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Yes: the text is the dialog's own, nothing to read back.
    void OnOK() override;
    void OnYesToAll();
    void OnNo();
    DECLARE_MESSAGE_MAP()
};
