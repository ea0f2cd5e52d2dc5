// CDialog (modal and modeless) and dialog data exchange: DDX_ moves values between
// controls and members, DDV_ validates them with the framework's messages.
#pragma once

#include "fwwnd.h"

class CDialog;

class CDataExchange {
public:
    CDataExchange(CWnd* dlg, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dlg) {}
    HWND PrepareCtrl(int id);        // the control, remembered for a failure
    HWND PrepareEditCtrl(int id);    // the same, and a failure selects its text
    // Puts the focus back on the last control (text selected in an edit) and throws
    // CUserException: the user has been told already.
    [[noreturn]] void Fail();

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
};

// ---- exchange (the text of a control is written only when it differs, so that loading
// values does not raise change notifications for nothing) ----
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, long& value);
void DDX_Text(CDataExchange* dx, int id, DWORD& value);
void DDX_Text(CDataExchange* dx, int id, BYTE& value);
void DDX_Text(CDataExchange* dx, int id, short& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, float& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
// The group of radio buttons that starts at `id` (up to the next WS_GROUP): index of the
// checked one, -1 for none.
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, CString& value);
void DDX_CBStringExact(CDataExchange* dx, int id, CString& value);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBString(CDataExchange* dx, int id, CString& value);
void DDX_Slider(CDataExchange* dx, int id, int& value);
void DDX_Scroll(CDataExchange* dx, int id, int& value);

// ---- validation (on saving; DDV_MaxChars also limits the edit on loading) ----
void DDV_MinMaxInt(CDataExchange* dx, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* dx, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* dx, long value, long minVal, long maxVal);
void DDV_MinMaxDWord(CDataExchange* dx, DWORD value, DWORD minVal, DWORD maxVal);
void DDV_MinMaxByte(CDataExchange* dx, BYTE value, BYTE minVal, BYTE maxVal);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minVal, double maxVal);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int maxChars);

// Fills the controls of dialog `dlg` from its initialisation resource: type "QDDLGINIT",
// the dialog's template id, a list of records
//   WORD control id, WORD kind (1 combo box, 2 list box), NUL-terminated text
// ended by a WORD 0. Returns FALSE for a malformed resource (nothing after the fault added).
BOOL AfxExecuteDlgInit(HWND dlg, HINSTANCE module, LPCSTR templateName);
#define FW_RT_DLGINIT "QDDLGINIT"
#define FW_DLGINIT_COMBO 1
#define FW_DLGINIT_LIST 2

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal: runs until EndDialog and returns its result (-1 when it cannot be created).
    virtual INT_PTR DoModal();
    // Modeless.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    virtual BOOL Create(LPCSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATEA templ, CWnd* parent = nullptr);
    // A template in memory for the next DoModal.
    BOOL InitModalIndirect(LPCDLGTEMPLATEA templ, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // Moves data: TRUE from the controls to the members (with validation), FALSE back.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    BOOL ExecuteDlgInit(LPCSTR templateName);
    BOOL PreTranslateMessage(MSG* msg) override;
    void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
    void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
    void GotoDlgCtrl(CWnd* ctl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, WPARAM(FwHwnd(ctl)), 1); }
    void SetDefID(UINT id) { ::SendMessageA(m_hWnd, DM_SETDEFID, id, 0); }
    DWORD GetDefID() const { return DWORD(::SendMessageA(m_hWnd, DM_GETDEFID, 0, 0)); }
    void MapDialogRect(LPRECT r) const { ::MapDialogRect(m_hWnd, r); }
    BOOL IsModal() const { return modal_; }

    LPCSTR m_lpszTemplateName = nullptr;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

protected:
    virtual void DoDataExchange(CDataExchange* dx);
    LRESULT HandleInitDialog(WPARAM, LPARAM);
    HWND ParentForModal() const;
    BOOL CreateFromTemplate(HINSTANCE inst, LPCDLGTEMPLATEA templ);

    LPCDLGTEMPLATEA m_lpDialogTemplate = nullptr;
    bool modal_ = false;
    DECLARE_MESSAGE_MAP()
};
