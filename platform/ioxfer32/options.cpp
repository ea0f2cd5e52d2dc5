// Options of ioxfer32: formats by extension, the GIF and PNG options that CONVERT.INI
// beside the program carries, and the JPEG quality dialog.
#include "internal.h"

#include "resource.h"
#include "win/guard.h"

#include <cstdlib>

namespace iox {

int FormatOfExtension(const char* path)
{
    const char* dot = strrchr(path, '.');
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

bool ReadConvertIni(int format, int kind, FileOptions& opt)
{
    char ini[MAX_PATH + 16];
    DWORD n = GetModuleFileNameA(nullptr, ini, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return false;
    char* slash = strrchr(ini, '\\');
    strcpy(slash ? slash + 1 : ini, "CONVERT.INI");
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
        if (opt.pngFilter < 0 || opt.pngFilter > 5)
            opt.pngFilter = 0;
        if (GetPrivateProfileIntA("PNG Options", "TransColor", 0, ini) != 0) {
            bool paletted = kind == kBW || kind == kPal4 || kind == kPal8;
            opt.transparency = paletted ? 1 : 2;
            opt.transIndex = int(GetPrivateProfileIntA("PNG Options", "PalTrans", 0, ini));
            opt.transRgb = Rgb{uint8_t(GetPrivateProfileIntA("PNG Options", "RTrans", 0, ini)),
                               uint8_t(GetPrivateProfileIntA("PNG Options", "GTrans", 0, ini)),
                               uint8_t(GetPrivateProfileIntA("PNG Options", "BTrans", 0, ini))};
            opt.transGrey = kind == kGrey ? uint8_t(opt.transIndex) : opt.transRgb.r;
        }
        return true;
    }
    return false;
}

namespace {

INT_PTR CALLBACK QualityProc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    return win::Guard(INT_PTR(FALSE), [&]() -> INT_PTR {
        switch (msg) {
        case WM_INITDIALOG:
            SetWindowLongPtrA(dlg, DWLP_USER, lp);
            SetDlgItemInt(dlg, IDC_QUALITY, UINT(*reinterpret_cast<int*>(lp)), FALSE);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wp) == IDOK) {
                BOOL ok = FALSE;
                UINT q = GetDlgItemInt(dlg, IDC_QUALITY, &ok, FALSE);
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
    int q = quality < 1 || quality > 100 ? 75 : quality;
    INT_PTR r = DialogBoxParamA(Module(), MAKEINTRESOURCEA(IDD_JPEG_QUALITY), owner, QualityProc,
                                reinterpret_cast<LPARAM>(&q));
    if (r != IDOK)
        return false;
    quality = q;
    return true;
}

}  // namespace iox
