// CDialog: modal and modeless dialogs from templates, data exchange entry points and the
// dialog-initialisation resource.
#include "framework.h"

#include <cstring>

namespace {
// The dialog manager calls this for every message; the framework's window procedure has
// handled what it maps already, so the dialog manager does its defaults.
INT_PTR CALLBACK FwDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

LPCDLGTEMPLATEA FindTemplate(LPCSTR name, HINSTANCE* from)
{
    HINSTANCE inst = AfxGetResourceHandle();
    HRSRC res = FindResourceA(inst, name, MAKEINTRESOURCEA(5));   // RT_DIALOG
    if (!res) {
        inst = AfxGetInstanceHandle();
        res = FindResourceA(inst, name, MAKEINTRESOURCEA(5));
    }
    if (!res)
        return nullptr;
    *from = inst;
    return static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(inst, res)));
}

const LPCSTR kDialogClass = MAKEINTRESOURCEA(0x8002);   // "#32770"
}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_lpszTemplateName(MAKEINTRESOURCEA(templateId)), m_nIDHelp(templateId), m_pParentWnd(parent)
{
}

CDialog::CDialog(LPCSTR templateName, CWnd* parent) : m_lpszTemplateName(templateName), m_pParentWnd(parent)
{
    if (IS_INTRESOURCE(templateName))
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(templateName));
}

CDialog::~CDialog()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
        m_bInCreate = true;
        ::DestroyWindow(m_hWnd);
    }
}

HWND CDialog::ParentForModal() const
{
    HWND parent = FwHwnd(m_pParentWnd);
    if (!parent) {
        parent = ::GetActiveWindow();
        CWnd* main = AfxGetMainWnd();
        if (!parent && main)
            parent = main->m_hWnd;
    }
    // A modal dialog is owned by a top-level window.
    while (parent && (GetWindowLongPtrA(parent, GWL_STYLE) & WS_CHILD))
        parent = ::GetParent(parent);
    return parent;
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE inst = AfxGetResourceHandle();
    LPCDLGTEMPLATEA templ = m_lpDialogTemplate;
    if (!templ && m_lpszTemplateName)
        templ = FindTemplate(m_lpszTemplateName, &inst);
    if (!templ)
        return -1;
    modal_ = true;
    m_bInCreate = true;
    AfxHookWindowCreate(this, kDialogClass);
    // The system's modal loop reports each message to the framework's message filter,
    // which hands it to PreTranslateMessage.
    INT_PTR result = DialogBoxIndirectParamA(inst, templ, ParentForModal(), FwDlgProc, 0);
    AfxUnhookWindowCreate(this);
    m_bInCreate = false;
    modal_ = false;
    if (m_hWnd)   // ended without being destroyed (creation failed midway)
        Detach();
    return result;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) { return Create(MAKEINTRESOURCEA(templateId), parent); }

BOOL CDialog::Create(LPCSTR templateName, CWnd* parent)
{
    m_lpszTemplateName = templateName;
    if (IS_INTRESOURCE(templateName) && m_nIDHelp == 0)
        m_nIDHelp = LOWORD(reinterpret_cast<ULONG_PTR>(templateName));
    HINSTANCE inst = AfxGetResourceHandle();
    LPCDLGTEMPLATEA templ = FindTemplate(templateName, &inst);
    if (!templ)
        return FALSE;
    if (parent)
        m_pParentWnd = parent;
    return CreateFromTemplate(inst, templ);
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA templ, CWnd* parent)
{
    if (parent)
        m_pParentWnd = parent;
    return CreateFromTemplate(AfxGetInstanceHandle(), templ);
}

BOOL CDialog::CreateFromTemplate(HINSTANCE inst, LPCDLGTEMPLATEA templ)
{
    // A dialog that fails inside its creation still belongs to the caller.
    m_bInCreate = true;
    AfxHookWindowCreate(this, kDialogClass);
    HWND wnd = CreateDialogIndirectParamA(inst, templ, FwHwnd(m_pParentWnd), FwDlgProc, 0);
    AfxUnhookWindowCreate(this);
    m_bInCreate = false;
    if (!wnd && m_hWnd)
        Detach();
    return wnd != nullptr;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA templ, CWnd* parent)
{
    m_lpDialogTemplate = templ;
    if (parent)
        m_pParentWnd = parent;
    return templ != nullptr;
}

void CDialog::EndDialog(int result)
{
    if (modal_)
        ::EndDialog(m_hWnd, result);
    else
        ::ShowWindow(m_hWnd, SW_HIDE);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    CRect placed;
    GetWindowRect(&placed);
    const LRESULT result = OnInitDialog();
    // A modal box that did not place itself opens centred on its owner (on the screen when
    // the owner is hidden), not where the template's origin put it.
    if (modal_ && m_hWnd && !(GetStyle() & (WS_CHILD | DS_CENTER))) {
        CRect now;
        GetWindowRect(&now);
        if (now.left == placed.left && now.top == placed.top)
            CenterWindow();
    }
    return result;
}

BOOL CDialog::OnInitDialog()
{
    if (m_lpszTemplateName)
        ExecuteDlgInit(m_lpszTemplateName);
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;   // the user was told; the dialog stays open
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    try {
        DoDataExchange(&dx);
        return TRUE;
    } catch (CUserException* e) {
        e->Delete();
        return FALSE;
    }
}

BOOL CDialog::ExecuteDlgInit(LPCSTR templateName)
{
    if (AfxExecuteDlgInit(m_hWnd, AfxGetResourceHandle(), templateName))
        return TRUE;
    return FALSE;
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // A modal dialog's keys are handled by the system's dialog loop after the filter;
    // a modeless one needs the dialog keys (Tab, Enter, Esc, mnemonics) here.
    if (modal_ || !m_hWnd)
        return FALSE;
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST)
        return FALSE;
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    return ::IsDialogMessageA(m_hWnd, msg);
}

BOOL AfxExecuteDlgInit(HWND dlg, HINSTANCE module, LPCSTR templateName)
{
    HRSRC res = FindResourceA(module, templateName, FW_RT_DLGINIT);
    if (!res)
        return TRUE;   // nothing to fill
    const BYTE* p = static_cast<const BYTE*>(LockResource(LoadResource(module, res)));
    DWORD size = SizeofResource(module, res);
    if (!p)
        return FALSE;
    const BYTE* end = p + size;
    while (end - p >= 2) {
        WORD id, kind;
        memcpy(&id, p, 2);
        p += 2;
        if (id == 0)
            return TRUE;
        if (end - p < 2)
            return FALSE;
        memcpy(&kind, p, 2);
        p += 2;
        const BYTE* text = p;
        while (p < end && *p)
            ++p;
        if (p == end)
            return FALSE;   // text without its end: refuse the rest
        ++p;
        UINT msg = kind == FW_DLGINIT_COMBO ? CB_ADDSTRING : kind == FW_DLGINIT_LIST ? LB_ADDSTRING : 0;
        if (!msg)
            return FALSE;
        SendDlgItemMessageA(dlg, id, msg, 0, reinterpret_cast<LPARAM>(text));
    }
    return FALSE;   // no terminating 0
}
