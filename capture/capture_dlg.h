// The capture program's one dialog: its settings, the hook library it loads, and what
// Start does: the hot key, the pick of a window or an area, the grab of the screen and the
// three outputs (numbered bitmaps, a movie, the paint program).
#pragma once

#include "framework.h"

#include <vfw.h>

#include "capture_core.h"
#include "win/module.h"
#include "win/owner.h"

// Holders of the system objects the dialog keeps between messages.
struct UnhookHook {
    void operator()(HHOOK hook) const noexcept { UnhookWindowsHookEx(hook); }
};
using HookHandle = win::Owner<HHOOK, UnhookHook>;
struct ReleaseAviStream {
    void operator()(PAVISTREAM stream) const noexcept { AVIStreamRelease(stream); }
};
using AviStream = win::Owner<PAVISTREAM, ReleaseAviStream>;
struct ReleaseAviFile {
    void operator()(PAVIFILE file) const noexcept { AVIFileRelease(file); }
};
using AviFile = win::Owner<PAVIFILE, ReleaseAviFile>;
struct CloseCompressor {
    void operator()(HIC compressor) const noexcept { ICClose(compressor); }
};
using Compressor = win::Owner<HIC, CloseCompressor>;

// The compressor state of the 32-bit product is the 64-byte record the compressor dialog fills.
static_assert(sizeof(void*) != 4 || sizeof(COMPVARS) == 64, "compressor state of the 32-bit build");

class CCaptureDlg : public CDialog {
public:
    explicit CCaptureDlg(CWnd* parent = nullptr);
    ~CCaptureDlg() override;

    // Control members and settings, bound to the controls by data exchange.
    CComboBox m_cbSaveAs;
    CSpinButtonCtrl m_spinPeriod;
    CString m_strFolder;
    int m_nMethod = 0;
    int m_bIncludeCursor = FALSE;
    int m_nHotKey = 10;
    int m_nSaveAs = 0;
    int m_nPeriod = 1;
    CString m_strStatus;
    int m_bUseAlt = FALSE;
    int m_bUseCtrl = TRUE;
    int m_bUseShift = FALSE;
    int m_nSource = -1;

    // Capture state.
    BOOL m_bRunning = FALSE;
    HookHandle m_keyboardHook;
    win::Module m_hookLibrary;
    HookHandle m_mouseHook;
    BOOL m_bTimerRunning = FALSE;
    BOOL m_bNT = TRUE;
    AviStream m_movieStream;
    AviFile m_movieFile;
    BOOL m_bNewMovie = FALSE;
    int m_nFileNumber = 0;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } m_movieFormat{};
    BYTE m_compressedFormat[1064]{};
    COMPVARS m_compVars{};
    Compressor m_compressor;
    BOOL m_bSequenceStarted = FALSE;
    int m_nCaptureCount = 0;
    CString m_strMoviePath;
    HWND m_hPickedWnd = nullptr;
    olvex::Area m_picked;
    HWND m_hPaintWnd = nullptr;
    HICON m_hIcon = nullptr;

    static constexpr UINT_PTR kTimerId = 0x1FF90;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;       // Start / Stop
    void OnCancel() override;   // Close

    void OnSysCommand(UINT id, LPARAM lp);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    LRESULT OnHookHotKey(WPARAM, LPARAM);
    LRESULT OnHookSelection(WPARAM wp, LPARAM lp);
    void OnMethodChanged();
    void OnSaveIn();
    void OnSaveAsDropDown();
    void OnHelpButton();
    void OnSourceCloseUp();
    void OnCursorClicked();
    void OnMethodCloseUp();
    void OnPeriodChanged();
    void OnHotKeyHint();
    void OnSaveAsCloseUp();
    DECLARE_MESSAGE_MAP()

private:
    // Start, stop and the steps between.
    bool ChooseCompressor();
    void StartCapture();
    void StopCapture();
    bool FindFreeFileNumber();
    void SelectSource();
    void CaptureNow();
    void Output(const RECT& area);
    bool WriteBitmapFile(const void* block, const olvex::CaptureLayout& layout);
    void HandToPaintProgram(HGLOBAL block);
    bool OpenMovie(const BITMAPINFOHEADER* format, size_t formatBytes);
    bool AddFrame(const BITMAPINFOHEADER* frame, const void* bits);
    void CloseMovie();
    // Stops, brings the dialog back and tells the user.
    void Fail(UINT stringId);
    void Restore() { SendMessage(WM_SYSCOMMAND, SC_RESTORE); }
    void Minimize() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE); }

    void ReadSettings();
    void WriteSettings();
    void EnableSettings(BOOL enable);
    void EnablePeriod();
    void SetStatus(UINT stringId);
    void SetStatusText(const CString& text);
    bool FindPaintWindow();
    bool OtherInstanceTakesOver();
    FARPROC HookExport(const char* name) const { return m_hookLibrary.Proc(name); }

    bool m_bReady = false;   // initialisation done: edits no longer come from data exchange
};
