// The batch converter's main dialog inside the test program, settings, pictures and
// read-back (see quillet_fixtures.h).
#include "quillet_fixtures.h"

#include <cstdio>
#include <fstream>

#include "export_options_dlgs.h"
#include "fwole.h"
#include "ioxfer32.h"
#include "qdctl.h"
#include "qdtest.h"
#include "qdwa.h"
#include "resource.h"

namespace qfix {

namespace {

CConverterApp g_app;
// Read and written directly under HKEY_CURRENT_USER. It has to agree with the key App() passes to
// SetRegistryKey, or the tests would set values the dialog never reads.
const char* const kKey = "Software\\Quend Soft\\QNBatchConverter\\QN Batch Converter\\SETTINGS";

}  // namespace

CConverterApp& App()
{
    // Start-up runs on the first call only; later calls just return the same object.
    static bool started = false;
    if (!started) {
        started = true;
        g_app.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
        AfxOleInit();
        g_app.SetRegistryKey("Quend Soft\\QNBatchConverter");
        InitControlLibrary();
        // AddReadbackCheck only appends, so a list from an earlier run would otherwise grow. Lines
        // added before the first App() call are lost here.
        DeleteFileA("C:\\quillet-checks.txt");   // each run lists its own files
    }
    return g_app;
}

// Removes the key with everything below it. Afterwards Setting returns its fallback and
// SettingText returns "(none)".
void ClearSettings() { RegDeleteTreeA(HKEY_CURRENT_USER, kKey); }

void SetSetting(const char* key, DWORD value)
{
    // Creates the key if it is absent, so this also works straight after ClearSettings.
    RegSetKeyValueA(HKEY_CURRENT_USER, kKey, key, REG_DWORD, &value, sizeof value);
}

void SetSetting(const char* key, const std::string& value)
{
    // REG_SZ data includes the terminating null: "abc" is stored as 4 bytes.
    RegSetKeyValueA(HKEY_CURRENT_USER, kKey, key, REG_SZ, value.c_str(), DWORD(value.size() + 1));
}

DWORD Setting(const char* key, DWORD fallback)
{
    DWORD value = 0, size = sizeof value;
    // A missing value and one of another type both give the fallback.
    if (RegGetValueA(HKEY_CURRENT_USER, kKey, key, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return fallback;
    return value;
}

std::string SettingText(const char* key)
{
    char value[1024] = {};
    DWORD size = sizeof value;
    // An empty text comes back as "", which tells it apart from a missing value. Text that does
    // not fit the buffer also reads as "(none)".
    if (RegGetValueA(HKEY_CURRENT_USER, kKey, key, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return "(none)";
    return value;
}

MainDialog::MainDialog()
{
    // The module, settings key and control library must be ready before the dialog is created.
    App();
    dlg_.Create(IDD_QUILLET);
    g_app.m_pMainWnd = &dlg_;
    qdtest::PumpUntilIdle();
}

MainDialog::~MainDialog()
{
    // Cleared only while it still points at this dialog, so a main window set by someone else is
    // kept.
    if (g_app.m_pMainWnd == &dlg_)
        g_app.m_pMainWnd = nullptr;
    // A test may already have closed the dialog.
    if (dlg_.m_hWnd)
        dlg_.DestroyWindow();
    qdtest::PumpUntilIdle();
}

void MainDialog::List(const std::vector<std::string>& paths)
{
    // Inserting at the current count appends, so the list keeps the order of the paths.
    for (const std::string& p : paths)
        dlg_.m_wndFiles.InsertItem(dlg_.m_wndFiles.GetItemCount(), p.c_str());
}

std::vector<std::string> MainDialog::Listed() const
{
    std::vector<std::string> out;
    for (int i = 0, n = dlg_.m_wndFiles.GetItemCount(); i < n; ++i)
        out.push_back(dlg_.m_wndFiles.GetItemText(i, 0).str());
    return out;
}

void MainDialog::Target(const char* extension)
{
    // Case is ignored, so ".gif" finds ".GIF". An unknown extension leaves the selection as it
    // was.
    for (int i = 0; i < dlg_.m_arrExtensions.GetSize(); ++i) {
        if (_stricmp(dlg_.m_arrExtensions[i], extension) != 0)
            continue;
        HWND list = GetDlgItem(dlg_.m_hWnd, IDC_TARGET);
        SendMessageA(list, CB_SETCURSEL, WPARAM(i), 0);
        // CB_SETCURSEL does not notify the parent, so the dialog is told of the change by hand, as
        // if the user had picked the entry.
        SendMessageA(dlg_.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_TARGET, CBN_SELCHANGE), LPARAM(list));
        return;
    }
}

void MainDialog::Palette(int count, int type, bool dither)
{
    dlg_.m_palette.nColorCount = count;
    dlg_.m_palette.nPaletteType = type;
    dlg_.m_palette.bDither = dither;
}

std::string MainDialog::Status() const
{
    char text[512] = {};
    GetDlgItemTextA(dlg_.m_hWnd, IDC_STATUS, text, sizeof text);
    return text;
}

bool WriteBmp24(const std::string& path, const Picture& pic)
{
    // BMP rows are padded to a multiple of 4 bytes: a width of 3 gives 9 bytes, rounded up to 12.
    const int stride = (pic.width * 3 + 3) & ~3;
    const uint32_t bits = uint32_t(stride) * pic.height;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. The zero fill covers
    // the row padding and the header fields not set below.
    std::vector<uint8_t> f(54 + bits, 0);
    auto u32 = [&](size_t at, uint32_t v) { memcpy(&f[at], &v, 4); };
    auto u16 = [&](size_t at, uint16_t v) { memcpy(&f[at], &v, 2); };
    f[0] = 'B';
    f[1] = 'M';
    u32(2, uint32_t(f.size()));
    u32(10, 54);
    u32(14, 40);
    u32(18, uint32_t(pic.width));
    // A positive height means the rows are stored from the bottom up.
    u32(22, uint32_t(pic.height));
    u16(26, 1);
    u16(28, 24);
    u32(34, bits);
    for (int y = 0; y < pic.height; ++y) {
        // With a height of 2, the top row y = 0 goes to stored row 1, after the bottom row.
        uint8_t* row = &f[54 + size_t(pic.height - 1 - y) * stride];
        for (int x = 0; x < pic.width; ++x) {
            Colour c = pic.at(x, y);
            row[x * 3] = c.b;
            row[x * 3 + 1] = c.g;
            row[x * 3 + 2] = c.r;
        }
    }
    return qdtest::WriteFileBytes(path, f);
}

bool WritePpm(const std::string& path, const Picture& pic)
{
    std::string head = "P6\n" + std::to_string(pic.width) + " " + std::to_string(pic.height) + "\n255\n";
    std::vector<uint8_t> f(head.begin(), head.end());
    // PPM stores rows from the top as red, green, blue without padding, so the pixels go out in
    // the order they are held.
    for (const Colour& c : pic.px) {
        f.push_back(c.r);
        f.push_back(c.g);
        f.push_back(c.b);
    }
    return qdtest::WriteFileBytes(path, f);
}

ReadBack Read(const std::string& path)
{
    ReadBack r;
    WA* wa = LoadImageFile(nullptr, path.c_str(), nullptr, nullptr, 0xffff, nullptr, nullptr, FALSE);
    // A file that cannot be loaded returns ok = false with an empty picture.
    if (!wa)
        return r;
    r.ok = true;
    r.kind = wa->m_nKind;
    r.width = wa->m_nWidth;
    r.height = wa->m_nHeight;
    PALETTEENTRY pal[256] = {};
    // True-colour images leave the palette empty.
    if (r.kind != WA_KIND_TRUE) {
        wa->GetPaletteEntries(0, 256, pal);
        for (const PALETTEENTRY& e : pal)
            r.palette.push_back(Colour{e.peRed, e.peGreen, e.peBlue});
    }
    r.picture.width = r.width;
    r.picture.height = r.height;
    {
        // The inner block ends the pixel accessor before the image it works on is released.
        WAPIX px(wa, 0);
        for (int y = 0; y < r.height; ++y)
            for (int x = 0; x < r.width; ++x) {
                BYTE a = 0, b = 0, c = 0;
                // GetPixel counts rows from the bottom: with a height of 10, y = 0 reads row 9.
                // For true colour the three values are red, green and blue; otherwise only the
                // first counts, as a grey level or a palette index.
                px.GetPixel(x, r.height - 1 - y, &a, &b, &c);
                r.picture.px.push_back(r.kind == WA_KIND_TRUE ? Colour{a, b, c}
                                       : r.kind == WA_KIND_GRAY ? Colour{a, a, a}
                                                                : Colour{pal[a].peRed, pal[a].peGreen, pal[a].peBlue});
            }
    }
    wa->Release();
    return r;
}

void Shot(HWND wnd, const std::string& name)
{
    if (GetFileAttributesA("Z:\\tmp\\quillet-shots") == INVALID_FILE_ATTRIBUTES)
        return;
    // Gives the window time to paint before it is captured.
    qdtest::PumpFor(300);
    qdtest::SaveWindowPicture(wnd, "Z:\\tmp\\quillet-shots\\" + name);
}

std::string ConvertIni(const char* section, const char* key)
{
    char value[64] = {};
    GetPrivateProfileStringA(section, key, "(none)", value, sizeof value, ConvertIniPath().c_str());
    return value;
}

std::string ReadbackDir()
{
    // On drive C: of the Wine prefix, where the check script finds it.
    std::string dir = "C:\\quillet-readback";
    // Fails harmlessly when the folder exists; files already in it stay.
    CreateDirectoryA(dir.c_str(), nullptr);
    return dir;
}

void AddReadbackCheck(const std::string& line)
{
    // Opened and closed for each line, so every check is in the file once the call returns.
    std::ofstream f("C:\\quillet-checks.txt", std::ios::app);
    f << line << "\n";
}

}  // namespace qfix
