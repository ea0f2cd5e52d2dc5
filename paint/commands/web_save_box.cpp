// The Web dialogs' Save As box.
#include "web_save_box.h"

CWebSaveBox::CWebSaveBox(const std::string& picturePath, LPCSTR defExt, LPCSTR filter, CWnd* parent)
    : CFileDialog(FALSE, defExt, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, parent)
{
    const size_t slash = picturePath.find_last_of("\\/");
    if (slash == std::string::npos)
        return;
    // "C:\" keeps its backslash: "C:" alone names the drive's current folder.
    m_strFolder = picturePath.substr(0, slash == 2 && picturePath[1] == ':' ? slash + 1 : slash);
    m_ofn.lpstrInitialDir = m_strFolder.c_str();
}
