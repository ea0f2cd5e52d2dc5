// What a capture does: the screen rectangle of the source, the grab into a packed bitmap
// with the display's depth, and the three outputs: numbered bitmap files, frames of a movie
// compressed through Video for Windows, and the hand-over to the paint program through the
// clipboard.
#include "capture_dlg.h"

#include <cstring>
#include <string>

#include "resource.h"
#include "win/gdi.h"
#include "win/global_block.h"

namespace {

struct DeleteDisplayDC {
    void operator()(HDC dc) const noexcept { DeleteDC(dc); }
};
using DisplayDC = win::Owner<HDC, DeleteDisplayDC>;

HDC OpenDisplay() { return CreateDCA("DISPLAY", nullptr, nullptr, nullptr); }

struct CloseFile {
    void operator()(HANDLE h) const noexcept { CloseHandle(h); }
};
using FileHandle = win::Owner<HANDLE, CloseFile>;

std::string NameOnly(const std::string& path)
{
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(HANDLE file, const void* data, DWORD bytes)
{
    DWORD written = 0;
    return WriteFile(file, data, bytes, &written, nullptr) && written == bytes;
}

}  // namespace

void CCaptureDlg::CaptureNow()
{
    DisplayDC screen(OpenDisplay());
    if (!screen)
        return;
    const RECT whole{0, 0, GetDeviceCaps(screen.get(), HORZRES), GetDeviceCaps(screen.get(), VERTRES)};
    RECT area = whole;
    if (m_nSource == 1) {
        if (!::IsWindow(m_hPickedWnd)) {
            Fail(IDS_WINDOW_GONE);
            return;
        }
        RECT frame{};
        ::GetWindowRect(m_hPickedWnd, &frame);
        if (!::IntersectRect(&area, &frame, &whole)) {
            Fail(IDS_AREA_EMPTY);
            return;
        }
    } else if (m_nSource == 2) {
        area = RECT{m_picked.left, m_picked.top, m_picked.right, m_picked.bottom};
    }
    Output(area);
}

void CCaptureDlg::Output(const RECT& area)
{
    DisplayDC screen(OpenDisplay());
    if (!screen)
        return;
    const int width = area.right - area.left, height = area.bottom - area.top;
    olvex::CaptureLayout layout;
    const int displayBits = GetDeviceCaps(screen.get(), BITSPIXEL) * GetDeviceCaps(screen.get(), PLANES);
    if (!olvex::MakeCaptureLayout(width, height, displayBits, &layout))
        return;

    // 1. The screen into a bitmap, with the standard arrow where the cursor is.
    win::MemoryDC memory(screen.get());
    win::GdiObject<HBITMAP> picture(CreateCompatibleBitmap(screen.get(), width, height));
    if (!memory || !picture)
        return;
    {
        win::SelectScope select(memory, picture);
        BitBlt(memory, 0, 0, width, height, screen.get(), area.left, area.top, SRCCOPY);
        if (m_bIncludeCursor) {
            POINT at{};
            GetCursorPos(&at);
            HCURSOR arrow = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512) /* IDC_ARROW */);
            ICONINFO info{};
            int hotX = 0, hotY = 0;
            if (GetIconInfo(arrow, &info)) {
                hotX = int(info.xHotspot);
                hotY = int(info.yHotspot);
                win::GdiObject<HBITMAP> mask(info.hbmMask), colour(info.hbmColor);
            }
            DrawIcon(memory, at.x - area.left - hotX, at.y - area.top - hotY, arrow);
        }
    }

    // 2. The capture block: header, colour table, rows.
    win::GlobalBlock block(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, layout.blockSize);
    if (!block)
        return;
    {
        win::GlobalLockScope lock(block.get());
        auto* info = lock.as<BITMAPINFO>();
        if (!info)
            return;
        BITMAPINFOHEADER& h = info->bmiHeader;
        auto fill = [&] {
            h.biSize = sizeof(BITMAPINFOHEADER);
            h.biWidth = width;
            h.biHeight = height;
            h.biPlanes = 1;
            h.biBitCount = WORD(layout.depth);
            h.biCompression = BI_RGB;
            h.biSizeImage = layout.imageSize;
            h.biXPelsPerMeter = olvex::PixelsPerMetre(GetDeviceCaps(screen.get(), HORZRES), GetDeviceCaps(screen.get(), HORZSIZE));
            h.biYPelsPerMeter = olvex::PixelsPerMetre(GetDeviceCaps(screen.get(), VERTRES), GetDeviceCaps(screen.get(), VERTSIZE));
            h.biClrUsed = 0;
            h.biClrImportant = 0;
        };
        fill();
        BYTE* rows = reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER) + layout.tableSize;
        if (!GetDIBits(screen.get(), picture.get(), 0, UINT(height), rows, info, DIB_RGB_COLORS))
            return;
        fill();   // the read may have rewritten some fields

        if (m_nSaveAs == 1) {
            // 3. A frame of the movie; the first capture of a run opens it.
            if (m_bNewMovie) {
                const BOOL timer = m_bTimerRunning;
                if (timer)
                    KillTimer(kTimerId);
                if (!OpenMovie(&h, sizeof(BITMAPINFOHEADER) + layout.tableSize)) {
                    m_bTimerRunning = FALSE;
                    Fail(IDS_WRITE_ERROR);
                    return;
                }
                if (timer)
                    SetTimer(kTimerId, UINT(m_nPeriod) * 1000u, nullptr);
                m_bNewMovie = FALSE;
                m_nCaptureCount = 0;
            }
            if (!AddFrame(&h, rows))
                return;
            CString status;
            status.Format(IDS_CAPTURED_FRAMES, m_nCaptureCount, NameOnly(static_cast<const char*>(m_strMoviePath)).c_str());
            SetStatusText(status);
            return;
        }
        if (m_nSaveAs == 0) {
            // 4. The next numbered bitmap file.
            WriteBitmapFile(info, layout);
            return;
        }
    }
    // 5. The paint program takes the block through the clipboard.
    if (m_nSaveAs == 2)
        HandToPaintProgram(block.release());
}

bool CCaptureDlg::WriteBitmapFile(const void* block, const olvex::CaptureLayout& layout)
{
    const std::string folder = static_cast<const char*>(m_strFolder);
    FileHandle file;
    std::string name;
    // Numbers were found free at Start; a file that appeared since (a gap in the numbering)
    // is passed over, never replaced.
    for (;;) {
        if (m_nFileNumber >= olvex::kNumberEnd) {
            Fail(IDS_TOO_MANY_FILES);
            return false;
        }
        name = olvex::CaptureFileName(folder, m_nFileNumber, ".BMP");
        HANDLE h = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            file.reset(h);
            break;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            Fail(IDS_WRITE_ERROR);
            return false;
        }
        ++m_nFileNumber;
    }
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;   // "BM"
    header.bfSize = layout.FileSize();
    header.bfOffBits = layout.BitsOffset();
    if (!WriteAll(file.get(), &header, sizeof header) || !WriteAll(file.get(), block, layout.blockSize)) {
        file.reset();
        DeleteFileA(name.c_str());   // no half-written picture is left behind
        Fail(IDS_WRITE_ERROR);
        return false;
    }
    ++m_nCaptureCount;
    ++m_nFileNumber;
    CString status;
    status.Format(IDS_CAPTURED_IMAGES, m_nCaptureCount, NameOnly(name).c_str());
    SetStatusText(status);
    return true;
}

void CCaptureDlg::HandToPaintProgram(HGLOBAL handed)
{
    win::GlobalBlock block(handed);
    // The dialog owns the clipboard while it fills it: a clipboard emptied without an owner
    // refuses new data on some systems.
    if (!::OpenClipboard(m_hWnd))
        return;   // the block is freed with its holder
    ::EmptyClipboard();
    const bool placed = ::SetClipboardData(CF_DIB, block.get()) != nullptr;
    if (placed)
        block.release();   // the clipboard owns it now
    ::CloseClipboard();
    if (!placed)
        return;
    if (FindPaintWindow())
        ::SendMessageA(m_hPaintWnd, WM_COMMAND, 57637 /* the framework's Paste */, 0);
    else
        AfxMessageBox(IDS_NO_PAINT_TASK);
}

// ---- the movie -------------------------------------------------------------------------

bool CCaptureDlg::OpenMovie(const BITMAPINFOHEADER* format, size_t formatBytes)
{
    CWaitCursor wait;
    m_strMoviePath = olvex::CaptureFileName(static_cast<const char*>(m_strFolder), m_nFileNumber, ".AVI").c_str();
    PAVIFILE file = nullptr;
    const bool opened = AVIFileOpenA(&file, m_strMoviePath, OF_CREATE | OF_WRITE, nullptr) == AVIERR_OK;
    m_movieFile.reset(file);
    if (!opened || !file) {
        Restore();
        AfxMessageBox(IDS_CANT_OPEN_FILE);
        return false;
    }
    memset(&m_movieFormat, 0, sizeof m_movieFormat);
    memcpy(&m_movieFormat, format, formatBytes < sizeof m_movieFormat ? formatBytes : sizeof m_movieFormat);
    Minimize();

    const DWORD handler = m_compVars.fccHandler;
    const LONG quality = m_compVars.lQ;
    ICCompressorFree(&m_compVars);

    AVISTREAMINFOA stream{};
    stream.fccType = streamtypeVIDEO;
    stream.fccHandler = 0;
    stream.dwScale = 1;
    stream.dwRate = 15;
    stream.dwLength = 1;
    stream.dwQuality = DWORD(quality);
    SetRect(&stream.rcFrame, 0, 0, m_movieFormat.header.biWidth, m_movieFormat.header.biHeight);
    PAVISTREAM created = nullptr;
    const bool made = AVIFileCreateStreamA(m_movieFile.get(), &created, &stream) == AVIERR_OK;
    m_movieStream.reset(created);
    if (!made || !created)
        return false;

    m_compressor.reset(ICOpen(ICTYPE_VIDEO, handler, ICMODE_COMPRESS));
    if (!m_compressor)
        return false;
    // The compressor's output format must fit the buffer kept for it.
    const LRESULT needed = ICCompressGetFormatSize(m_compressor.get(), &m_movieFormat);
    if (needed <= 0 || size_t(needed) > sizeof m_compressedFormat)
        return false;
    memset(m_compressedFormat, 0, sizeof m_compressedFormat);
    if (ICCompressGetFormat(m_compressor.get(), &m_movieFormat, m_compressedFormat) != ICERR_OK)
        return false;
    if (AVIStreamSetFormat(m_movieStream.get(), 0, m_compressedFormat, sizeof m_compressedFormat) != AVIERR_OK)
        return false;
    m_compVars.hic = m_compressor.get();
    m_compVars.fccType = ICTYPE_VIDEO;
    m_compVars.fccHandler = handler;
    m_compVars.lQ = quality;
    m_compVars.lpbiOut = reinterpret_cast<BITMAPINFO*>(m_compressedFormat);
    m_compVars.dwFlags |= ICMF_COMPVARS_VALID;
    m_bSequenceStarted = ICSeqCompressFrameStart(&m_compVars, reinterpret_cast<BITMAPINFO*>(&m_movieFormat));
    return m_bSequenceStarted != FALSE;
}

bool CCaptureDlg::AddFrame(const BITMAPINFOHEADER* frame, const void* bits)
{
    if (!m_movieStream || !m_bSequenceStarted)
        return false;
    // The size is compared before anything is compressed: the compressor reads a whole
    // frame of the movie's size.
    if (!olvex::FrameFitsMovie(m_movieFormat.header.biWidth, m_movieFormat.header.biHeight, frame->biWidth,
                               frame->biHeight)) {
        Fail(IDS_WINDOW_RESIZED);
        return false;
    }
    BOOL key = FALSE;
    LONG size = LONG(frame->biSizeImage);
    void* compressed = ICSeqCompressFrame(&m_compVars, 0, const_cast<void*>(bits), &key, &size);
    if (!compressed)
        return true;   // dropped without a word
    if (AVIStreamWrite(m_movieStream.get(), m_nCaptureCount, 1, compressed, size, key ? AVIIF_KEYFRAME : 0, nullptr,
                       nullptr) != AVIERR_OK) {
        Fail(IDS_WRITE_ERROR);
        return false;
    }
    ++m_nCaptureCount;
    return true;
}

void CCaptureDlg::CloseMovie()
{
    if (m_bSequenceStarted) {
        ICSeqCompressFrameEnd(&m_compVars);
        m_bSequenceStarted = FALSE;
    }
    if (m_compressor) {
        // The state names the compressor this dialog opened: it is closed here, once.
        if (m_compVars.hic == m_compressor.get())
            m_compVars.hic = nullptr;
        m_compressor.reset();
    }
    // The output format is this dialog's own buffer; what the compressor dialog left is
    // given back.
    if (m_compVars.lpbiOut == reinterpret_cast<BITMAPINFO*>(m_compressedFormat))
        m_compVars.lpbiOut = nullptr;
    ICCompressorFree(&m_compVars);
    m_movieStream.reset();
    m_movieFile.reset();
}
