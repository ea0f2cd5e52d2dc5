// The multi-select open dialog of ioxfer32.dll for programs built on the framework: the
// framework's file dialog with the image files' title and filter. Set m_ofn.lpstrFile and
// m_ofn.nMaxFile to a large buffer before DoModal for many files; walk the choice with
// GetStartPosition / GetNextPathName.
#pragma once

#include "framework.h"

#ifdef IOXFER32_BUILD
#define IOX_CLASS
#else
#define IOX_CLASS __declspec(dllimport)
#endif

class IOX_CLASS CQDFileOpenDlg : public CFileDialog {
public:
    // `filter` null: the image formats the library opens, then all files.
    explicit CQDFileOpenDlg(BOOL openFileDialog, LPCSTR defExt = nullptr, LPCSTR fileName = nullptr,
                            DWORD flags = OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT, LPCSTR filter = nullptr,
                            CWnd* parent = nullptr);
    ~CQDFileOpenDlg() override;
    INT_PTR DoModal() override;

private:
    std::string imageFilter_;
    std::string title_;
};
