// The batch converter's main dialog inside a test program that carries quillet's
// resources: the application object with the program's settings key, the settings read
// and written without the framework, picture files with known pixels, and reading a
// written file back.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app.h"
#include "quillet_dlg.h"

namespace qfix {

// The application object, started once (module, settings key, control library, OLE).
CConverterApp& App();

// quillet's settings (HKCU\Software\Quend Soft\QNBatchConverter\...\SETTINGS).
void ClearSettings();
void SetSetting(const char* key, DWORD value);
void SetSetting(const char* key, const std::string& value);
DWORD Setting(const char* key, DWORD fallback);
std::string SettingText(const char* key);

// The main dialog, modeless, as the program's main window; destroyed with the object.
class MainDialog {
public:
    MainDialog();
    ~MainDialog();
    MainDialog(const MainDialog&) = delete;
    MainDialog& operator=(const MainDialog&) = delete;
    CQuilletDlg& operator*() { return dlg_; }
    CQuilletDlg* operator->() { return &dlg_; }
    HWND hwnd() const { return dlg_.m_hWnd; }
    // Puts the paths into the file list as the Add dialog would.
    void List(const std::vector<std::string>& paths);
    std::vector<std::string> Listed() const;
    // Chooses the target format by its extension (".GIF"), as the user does in the list.
    void Target(const char* extension);
    // The palette settings a run uses.
    void Palette(int count, int type, bool dither);
    std::string Status() const;

private:
    CQuilletDlg dlg_;
};

struct Colour {
    uint8_t r, g, b;
    bool operator==(const Colour& o) const { return r == o.r && g == o.g && b == o.b; }
};
// A picture, rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<Colour> px;
    Colour at(int x, int y) const { return px[size_t(y) * width + x]; }
};
// Writes a 24-bit BMP file of the picture, byte by byte.
bool WriteBmp24(const std::string& path, const Picture& pic);
// Writes the picture as a binary PPM (references for ImageMagick).
bool WritePpm(const std::string& path, const Picture& pic);

// A file read back through the image-file library: its kind, palette and colours.
struct ReadBack {
    bool ok = false;
    int kind = 0;
    int width = 0, height = 0;
    std::vector<Colour> palette;   // 256 entries for the paletted kinds
    Picture picture;
};
ReadBack Read(const std::string& path);

// The window as it is on the screen, kept as a BMP in /tmp/quillet-shots for looking at
// (only when that folder exists).
void Shot(HWND wnd, const std::string& name);

// Text of a key of CONVERT.INI beside the test program ("(none)" when it is absent).
std::string ConvertIni(const char* section, const char* key);

// The folder kept after the tests for the ImageMagick check (C:\quillet-readback), and the
// list of checks (C:\quillet-checks.txt, beside it: the folder browser stumbles over a folder
// that changes while it opens): lines of file|reference|check|kind, paths relative to the folder.
std::string ReadbackDir();
void AddReadbackCheck(const std::string& line);

}  // namespace qfix
