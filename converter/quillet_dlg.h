// CQuilletDlg: the batch converter's main dialog: the list of files, the target format,
// the palette settings, the hints, and the conversion run (convert_run.cpp).
#pragma once

#include "framework.h"

#include "help_dialog.h"
#include "option_rules.h"
#include "ioxfer32.h"
#include "qddth32.h"
#include "qdwa.h"
#include "win/global_block.h"
#include "win/owner.h"

class CQuilletDlgAutoProxy;

// The palette settings the main dialog lends the Palette options dialog as one block:
// colour count, dither, palette type and the run palette.
struct QuilletPaletteBlock {
    int nColorCount;             // PALNUMCOLORS: 1, 4, 8 or 24
    BOOL bDither;                // PALDITHER
    int nPaletteType;            // PALTYPE: 0 standard, 1 web, 2 optimized over all files
    PALETTEENTRY palette[256];   // the run palette
};
static_assert(sizeof(QuilletPaletteBlock) == 1036, "the palette block is 1036 bytes");

// The histogram of a run: its table freed, then the histogram deleted.
struct FreeHistogram {
    void operator()(QDHISTOGRAM* h) const noexcept
    {
        FreeHistogramTable(h);
        DeleteColorHistogram(h);
    }
};
using HistogramHolder = win::Owner<QDHISTOGRAM*, FreeHistogram>;

// The save call of a run (the image-file library's SaveImageFile; tests put their own).
typedef BOOL(WINAPI* QuilletSaveFn)(HWND owner, WA* image, const char* path, char* formatBlock,
                                    IOXPROGRESSPROC progress, HGLOBAL* keptOptions, BOOL askOptions);

class CQuilletDlg : public CQuilletHelpDialog {
    DECLARE_DYNAMIC(CQuilletDlg)
public:
    explicit CQuilletDlg(CWnd* parent = nullptr);
    ~CQuilletDlg() override;

    // The status line shows the hint for the list's state; Convert and Delete From List
    // follow the list (the hint timer's work).
    void UpdateHints();

    // ---- the conversion run (convert_run.cpp) ----
    // The run palette (and its histogram) for the stored settings; FALSE: no conversion.
    BOOL PreparePalette();
    // Converts one file into the output folder; FALSE when the file was not written.
    BOOL ConvertFile(const char* source, BOOL first);
    // Replaces a truecolor image by its reduced version (kept as it is when that fails).
    void ReduceColors(WA** image);
    // Counts a truecolor image into the run's histogram (made at first use).
    BOOL AddTruecolorImageToHistogram(WA* image);

    CListCtrl m_wndFiles;
    CComboBox m_wndTarget;
    CString m_strOutputPath;          // always ends with a backslash
    CStringArray m_arrExtensions;     // ".GIF" for each target entry
    CStringArray m_arrDescriptions;
    int m_nConvertTo = 0;
    QuilletPaletteBlock m_palette{};
    HistogramHolder m_histogram;
    QDHISTTABLE* m_pTable = nullptr;
    DWORD m_dwTableId = 0;
    BOOL m_bConverting = FALSE;
    BOOL m_bAskOverwrite = TRUE;
    win::GlobalBlock m_keptOptions;   // the export library's options of a run
    int m_nFilesLeft = 0;
    CQuilletDlgAutoProxy* m_pAutoProxy = nullptr;
    HICON m_hIcon = nullptr;
    HACCEL m_hAccel = nullptr;
    QuilletSaveFn m_pfnSave = &SaveImageFile;

    static constexpr UINT_PTR kHintTimer = 130960;

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;       // Convert
    void OnCancel() override;   // Close

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnClose();
    void OnAddToList();
    void OnDeleteFromList();
    void OnTargetChange();
    // What the chosen target format takes; a stored colour count it refuses is changed to
    // one it takes (and stored).
    quillet::FormatColours TargetColours() const;
    void FitColoursToTarget();
    void OnPaletteOptions();
    void OnTimer(UINT_PTR id);
    void OnSelectAll();

    // The run (convert_run.cpp).
    void OnConvert();
    BOOL ChooseOutputFolder();
    BOOL AskExportOptions(WA* image, BOOL gif);
    // Closing, unless an automation client holds the program: then the dialog only hides.
    void CloseOrHide();

    DECLARE_MESSAGE_MAP()
};

// The program-wide cancel flag of a run: set by Esc, by Cancel in the overwrite query and
// by failures that end the run.
extern int g_nQuilletCancel;

// The progress callback of a run's loads and saves: -1 starts the progress cursor, -2
// ends it, a position steps it; 0 (cancel) when Esc was released.
int CALLBACK ConvertProgress(int position, int total);
