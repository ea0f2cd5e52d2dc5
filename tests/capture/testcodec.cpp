// A video compressor for the tests, installed under the handler "qdtc": it accepts 8- and
// 24-bit frames and "compresses" them by copying, so a test can read a movie's frames back
// byte for byte. Wine ships no compressor for 24-bit frames.
#include <windows.h>
#include <mmsystem.h>
#include <vfw.h>

#include <cstring>

namespace {

// Implements an installable video compressor whose output is its input. DriverProc answers all
// messages and keeps no state between calls, so instances need no data of their own. A caller
// first asks whether a format is accepted, then for the output format and the largest frame size,
// and then has frames compressed one by one. Accepts, FormatBytes and FrameBytes give those
// answers, and the compress step relies on the same frame size.
const DWORD kHandler = mmioFOURCC('q', 'd', 't', 'c');

bool Accepts(const BITMAPINFOHEADER* h)
{
    return h && h->biCompression == BI_RGB && (h->biBitCount == 24 || h->biBitCount == 8) && h->biWidth > 0 &&
           h->biHeight > 0;
}

// Header plus colour table: a 40-byte header gives 40 + 4 * 256 = 1064 for 8-bit frames and 40 for
// 24-bit ones.
DWORD FormatBytes(const BITMAPINFOHEADER* h) { return h->biSize + (h->biBitCount <= 8 ? 4u << h->biBitCount : 0u); }
// Rounds each row up to 4 bytes: 100 pixels of 24 bits give (2400 + 31) / 32 * 4 = 300, and 60
// rows make 18000.
DWORD FrameBytes(const BITMAPINFOHEADER* h) { return DWORD((h->biWidth * h->biBitCount + 31) / 32 * 4 * h->biHeight); }

}  // namespace

extern "C" LRESULT WINAPI DriverProc(DWORD_PTR id, HDRVR driver, UINT message, LPARAM p1, LPARAM p2)
{
    switch (message) {
    case DRV_LOAD:
    case DRV_FREE:
    case DRV_ENABLE:
    case DRV_DISABLE:
    case DRV_CLOSE:
        return 1;
    case DRV_OPEN: {
        auto* open = reinterpret_cast<ICOPEN*>(p2);
        if (open && open->fccType != ICTYPE_VIDEO)
            return 0;
        if (open)
            open->dwError = ICERR_OK;
        return 1;
    }
    case DRV_QUERYCONFIGURE:
        return 0;
    case ICM_GETINFO: {
        auto* info = reinterpret_cast<ICINFO*>(p1);
        if (!info || p2 < LPARAM(sizeof(ICINFO)))
            return 0;
        memset(info, 0, sizeof *info);
        info->dwSize = sizeof *info;
        info->fccType = ICTYPE_VIDEO;
        info->fccHandler = kHandler;
        info->dwFlags = VIDCF_QUALITY;
        info->dwVersionICM = ICVERSION;
        lstrcpyW(info->szName, L"QDTC");
        lstrcpyW(info->szDescription, L"Suite test codec");
        return sizeof *info;
    }
    case ICM_COMPRESS_QUERY:
        return Accepts(reinterpret_cast<BITMAPINFOHEADER*>(p1)) ? ICERR_OK : ICERR_BADFORMAT;
    case ICM_COMPRESS_GET_FORMAT: {
        auto* in = reinterpret_cast<BITMAPINFOHEADER*>(p1);
        if (!Accepts(in))
            return ICERR_BADFORMAT;
        // Without an output buffer the call only asks how large the format is.
        if (!p2)
            return FormatBytes(in);
        memcpy(reinterpret_cast<void*>(p2), in, FormatBytes(in));
        // The format is the input's except for this code, which tells a reader which handler the
        // frames belong to.
        reinterpret_cast<BITMAPINFOHEADER*>(p2)->biCompression = kHandler;
        return ICERR_OK;
    }
    case ICM_COMPRESS_GET_SIZE:
        return FrameBytes(reinterpret_cast<BITMAPINFOHEADER*>(p1));
    case ICM_COMPRESS_BEGIN:
    case ICM_COMPRESS_END:
        return ICERR_OK;
    case ICM_COMPRESS: {
        auto* c = reinterpret_cast<ICCOMPRESS*>(p1);
        const DWORD n = FrameBytes(c->lpbiInput);
        memcpy(c->lpOutput, c->lpInput, n);
        c->lpbiOutput->biSizeImage = n;
        // Each frame stands alone, so it is marked as a key frame.
        if (c->lpdwFlags)
            *c->lpdwFlags = AVIIF_KEYFRAME;
        return ICERR_OK;
    }
    case ICM_GETDEFAULTQUALITY:
        if (p1)
            *reinterpret_cast<DWORD*>(p1) = 10000;
        return ICERR_OK;
    default:
        break;
    }
    if (message >= DRV_USER)
        return ICERR_UNSUPPORTED;
    return DefDriverProc(id, driver, message, p1, p2);
}
