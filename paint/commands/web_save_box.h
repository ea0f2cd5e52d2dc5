// The Save As box of the Web dialogs: it opens in the folder of the picture's own file (the
// current folder for a picture that has no file yet).
#pragma once

#include <string>

#include "framework.h"

class CWebSaveBox : public CFileDialog {
public:
    // picturePath: the document's file, "" for an untitled picture.
    CWebSaveBox(const std::string& picturePath, LPCSTR defExt, LPCSTR filter, CWnd* parent);

private:
    std::string m_strFolder;   // lives as long as the box shows it
};
