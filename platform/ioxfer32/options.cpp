// Options of ioxfer32: formats by extension, the GIF and PNG options that CONVERT.INI
// beside the program carries, and the JPEG quality dialog.
#include "internal.h"

#include "resource.h"
#include <commdlg.h>

#include "win/guard.h"

#include <cstdlib>

namespace iox {

int FormatOfExtension(const char* path)
{
    const char* dot = strrchr(path, '.');
    // A dot counts only if no separator follows it: in "C:\pics.old\scan" the last dot starts
    // ".old\scan", which is part of a folder name, so the file has no extension.
    const char* slash = strpbrk(dot ? dot : "", "\\/");
    if (!dot || slash)
        return kNone;
    static const struct {
        const char* ext;
        int format;
    } kExt[] = {{".bmp", kBmp}, {".dib", kBmp}, {".png", kPng}, {".jpg", kJpeg}, {".jpeg", kJpeg},
                {".jpe", kJpeg}, {".jfif", kJpeg}, {".gif", kGif}};
    for (const auto& e : kExt)
        if (_stricmp(dot, e.ext) == 0)
            return e.format;
    return kNone;
}

namespace {

// A byte value of the file, held to 0..255 (the profile functions read any number).
uint8_t ByteKey(const char* section, const char* key, const char* ini)
{
    // The API returns UINT; the cast to int makes a written -5 negative again, so it is held to 0.
    // 300 gives 255, where a bare cast to uint8_t would give 44.
    const int v = int(GetPrivateProfileIntA(section, key, 0, ini));
    return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

// Returns true once the INI exists and the format is GIF or PNG, even if none of its keys are
// present. On false `opt` is untouched; on true the transparency fields keep the caller's values
// unless the INI switches transparency on.
bool ReadConvertIni(int format, int kind, FileOptions& opt)
{
    char ini[MAX_PATH + 16];
    DWORD n = GetModuleFileNameA(nullptr, ini, MAX_PATH);
    // A result of MAX_PATH means the path was cut off, so the folder can't be relied on.
    if (n == 0 || n >= MAX_PATH)
        return false;
    char* slash = strrchr(ini, '\\');
    strcpy(slash ? slash + 1 : ini, "CONVERT.INI");
    // The profile functions return their defaults for a missing file too, so only this test tells
    // "no INI" from "INI without keys".
    if (GetFileAttributesA(ini) == INVALID_FILE_ATTRIBUTES)
        return false;
    if (format == kGif) {
        opt.gif89a = GetPrivateProfileIntA("GIF Export Filter", "GIF89a", 1, ini) != 0;
        opt.interlaced = GetPrivateProfileIntA("GIF Export Filter", "Interlaced", 0, ini) != 0;
        if (GetPrivateProfileIntA("GIFINTER", "USETRANS", 0, ini) != 0) {
            opt.transparency = 1;
            opt.transIndex = int(GetPrivateProfileIntA("GIFINTER", "TRANSCOLOR", 0, ini));
        }
        return true;
    }
    if (format == kPng) {
        opt.interlaced = GetPrivateProfileIntA("PNG Options", "Interlace", 0, ini) != 0;
        opt.pngFilter = int(GetPrivateProfileIntA("PNG Options", "Filter", 0, ini));
        // EncodePng maps 1 to 5 to a single filter each; 0 leaves the choice to it, by image kind.
        if (opt.pngFilter < 0 || opt.pngFilter > 5)
            opt.pngFilter = 0;
        if (GetPrivateProfileIntA("PNG Options", "TransColor", 0, ini) != 0) {
            // EncodePng heeds mode 1 (an index) only for paletted images and mode 2 (a colour)
            // only for the others, so the mode has to follow the kind.
            bool paletted = kind == kBW || kind == kPal4 || kind == kPal8;
            opt.transparency = paletted ? 1 : 2;
            opt.transIndex = ByteKey("PNG Options", "PalTrans", ini);
            opt.transRgb = Rgb{ByteKey("PNG Options", "RTrans", ini), ByteKey("PNG Options", "GTrans", ini),
                               ByteKey("PNG Options", "BTrans", ini)};
            opt.transGrey = kind == kGrey ? uint8_t(opt.transIndex) : opt.transRgb.r;
        }
        return true;
    }
    return false;
}

void CentreOnOwner(HWND box)
{
    RECT mine;
    GetWindowRect(box, &mine);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoA(MonitorFromWindow(box, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT work = mi.rcWork;
    RECT area = work;
    HWND owner = GetWindow(box, GW_OWNER);
    // A minimised window reports a rectangle far off the screen; the work area stands in for it.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner))
        GetWindowRect(owner, &area);
    const int w = mine.right - mine.left, h = mine.bottom - mine.top;
    int x = (area.left + area.right) / 2 - w / 2;
    int y = (area.top + area.bottom) / 2 - h / 2;
    // Right and bottom are held first, left and top last, so an oversized box keeps its title bar
    // in reach: 1200 wide on a work area of 0..1000, x becomes -200, then 0.
    if (x + w > work.right) x = work.right - w;
    if (x < work.left) x = work.left;
    if (y + h > work.bottom) y = work.bottom - h;
    if (y < work.top) y = work.top;
    SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT_PTR CALLBACK CentringFileDialogHook(HWND child, UINT msg, WPARAM, LPARAM lp)
{
    return win::Guard(UINT_PTR(0), [&]() -> UINT_PTR {
        // The hook gets a child of the file dialog, hence GetParent. By CDN_INITDONE the controls
        // are laid out and the size to centre is final.
        if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(lp)->code == CDN_INITDONE)
            CentreOnOwner(GetParent(child));
        return 0;
    });
}

namespace {

INT_PTR CALLBACK QualityProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    return win::Guard(INT_PTR(FALSE), [&]() -> INT_PTR {
        switch (msg) {
        case WM_INITDIALOG:
            CentreOnOwner(dlg);
            // The pointer comes only with WM_INITDIALOG, so it is kept for the IDOK branch.
            SetWindowLongPtrA(dlg, DWLP_USER, lp);
            SetDlgItemInt(dlg, IDC_QUALITY, UINT(*reinterpret_cast<int*>(lp)), FALSE);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK) {
                BOOL ok = FALSE;
                UINT q = GetDlgItemInt(dlg, IDC_QUALITY, &ok, FALSE);
                // `ok` is FALSE for empty or non-numeric text. The dialog stays open and the
                // caller's number unchanged until a valid entry.
                if (!ok || q < 1 || q > 100) {
                    MessageBoxA(dlg, LoadText(IDS_QUALITY_RANGE).c_str(), LoadText(IDS_CAPTION).c_str(),
                                MB_OK | MB_ICONEXCLAMATION);
                    SetFocus(GetDlgItem(dlg, IDC_QUALITY));
                    return TRUE;
                }
                *reinterpret_cast<int*>(GetWindowLongPtrA(dlg, DWLP_USER)) = int(q);
                EndDialog(dlg, IDOK);
                return TRUE;
            }
            if (LOWORD(wp) == IDCANCEL) {
                EndDialog(dlg, IDCANCEL);
                return TRUE;
            }
            break;
        }
        return FALSE;
    });
}

}  // namespace

bool AskJpegQuality(HWND owner, int& quality)
{
    // The dialog edits a copy, so cancelling leaves `quality` as it was; a value outside 1..100
    // starts at 75.
    int q = quality < 1 || quality > 100 ? 75 : quality;
    INT_PTR r = DialogBoxParamA(Module(), MAKEINTRESOURCEA(IDD_JPEG_QUALITY), owner, QualityProc,
                                reinterpret_cast<LPARAM>(&q));
    // Covers a dialog that could not be created (0 or -1) as well as Cancel.
    if (r != IDOK)
        return false;
    quality = q;
    return true;
}

}  // namespace iox
