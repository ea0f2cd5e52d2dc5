// CQDFileOpenDlg: the framework's file dialog for image files, several at a time.
#define IOXFER32_BUILD
#include "ioxfer32dlg.h"

#include "internal.h"
#include "resource.h"

CQDFileOpenDlg::CQDFileOpenDlg(BOOL openFileDialog, LPCSTR defExt, LPCSTR fileName, DWORD flags, LPCSTR filter,
                               CWnd* parent)
    : CFileDialog(openFileDialog, defExt, fileName, flags, filter, parent)
{
    if (!filter) {
        imageFilter_ = iox::OpenFilter();
        m_ofn.lpstrFilter = imageFilter_.c_str();
        m_ofn.nFilterIndex = 1;
    }
    title_ = iox::LoadText(openFileDialog ? IDS_OPEN_TITLE : IDS_SAVE_TITLE);
    m_ofn.lpstrTitle = title_.c_str();
}

CQDFileOpenDlg::~CQDFileOpenDlg() = default;

INT_PTR CQDFileOpenDlg::DoModal()
{
    // The caller may have given its own buffer; the framework walks whatever m_ofn holds.
    try {
        return CFileDialog::DoModal();
    } catch (...) {
        return IDCANCEL;
    }
}
