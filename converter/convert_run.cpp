// The Convert run of the main dialog: the output folder, the run palette, and for every
// listed file reading it as truecolor, reducing its colours, asking the export options once
// and writing it into the output folder; the progress cursor and Esc.
#include "quillet_dlg.h"

#include <shlobj.h>

#include <memory>
#include <string>
#include <vector>

#include "export_options_dlgs.h"
#include "index_rows.h"
#include "naming.h"
#include "option_rules.h"
#include "overwrite_dlg.h"
#include "palettes.h"
#include "resource.h"
#include "win/guard.h"
#include "win/image_ref.h"

// ReduceColors hands plan.flags to CreateDitherer untranslated, so a value that differs between
// the two sides has to stop the build.
static_assert(uint32_t(quillet::kFlagUsePalette) == QDDTH_USEPALETTE && uint32_t(quillet::kFlagUseTable) == QDDTH_USETABLE &&
                  uint32_t(quillet::kFlagMapColours) == QDDTH_MAPCOLORS && uint32_t(quillet::kFlagDiffuse) == QDDTH_DIFFUSE,
              "the converter's ditherer flags are the colour library's");

// Set when Esc is released during a pass and by ConvertFile for a refusal or failure that must end
// the run. OnConvert reads it to tell such an end from a file that is merely skipped. A pass that
// opens with position -1 clears it, so it has to be tested before the next load or save begins.
int g_nQuilletCancel = 0;

namespace {

const char* const kSettings = "SETTINGS";

// The cursors of a run: nine of the twelve make the progress sequence.
const UINT kSequence[quillet::kProgressFrames] = {142, 132, 135, 136, 137, 138, 139, 140, 141};
// Null until ConvertProgress is called with position -1, so a pass has to open with that call
// before a frame can be shown.
HCURSOR g_cursors[IDC_CURSOR_LAST - IDC_CURSOR_FIRST + 1] = {};
HCURSOR g_cursorReplaced = nullptr;
int g_frameShown = 0;

HCURSOR RunCursor(UINT id) { return g_cursors[id - IDC_CURSOR_FIRST]; }

// TRUE when, among up to 17 pending messages taken off the queue (the others are
// dropped), one is the release of Esc. A paint message comes only when nothing else is
// pending, and taking it does not remove it: the search ends there instead of taking the
// same paint again and again.
BOOL CheckEscapeKey()
{
    MSG msg;
    // The null window handle takes posted messages for any window of this thread, so keys and
    // clicks made during a run are thrown away instead of being acted on afterwards.
    for (int taken = 0; taken < 17; ++taken) {
        if (!::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) || msg.message == WM_PAINT)
            return FALSE;
        if (msg.message == WM_KEYUP && msg.wParam == VK_ESCAPE)
            return TRUE;
    }
    return FALSE;
}

struct FreeDitherer {
    void operator()(QDDITHERER* d) const noexcept { DeleteDitherer(d); }
};
using DithererHolder = win::Owner<QDDITHERER*, FreeDitherer>;

// The shell gives the item list to its caller, who has to free it with the COM task allocator.
struct FreeItemList {
    void operator()(LPITEMIDLIST list) const noexcept { ::CoTaskMemFree(list); }
};
using ItemListHolder = win::Owner<LPITEMIDLIST, FreeItemList>;

// A LOGPALETTE with room for 256 entries, `count` of them in use.
struct RunLogPalette {
    WORD version = 0x300;
    WORD count = 0;
    // LOGPALETTE itself declares a single entry. This reserves all 256, and get() presents the
    // same memory under the Windows type, relying on the offset asserted below.
    PALETTEENTRY entries[256] = {};
    LOGPALETTE* get() { return reinterpret_cast<LOGPALETTE*>(this); }
};
static_assert(offsetof(RunLogPalette, entries) == offsetof(LOGPALETTE, palPalEntry), "laid out as a LOGPALETTE");

// The folder browser selects the current output folder when it opens.
int CALLBACK BrowseCallback(HWND wnd, UINT message, LPARAM, LPARAM data)
{
    // The shell is the caller here, and a C++ exception must not unwind through its frames.
    return win::Guard(0, [&] {
        // `data` is the lParam set in ChooseOutputFolder. TRUE tells the browser that it is a path
        // string and not an item list.
        if (message == BFFM_INITIALIZED && data)
            ::SendMessageA(wnd, BFFM_SETSELECTIONA, TRUE, data);
        return 0;
    });
}

// A new image of the image library with the run palette; null on any failure.
WA* NewImage(int kind, int width, int height, const PALETTEENTRY* palette)
{
    return win::Guard(static_cast<WA*>(nullptr), [&] { return new WA(kind, width, height, palette); });
}

HWND MainWindow()
{
    CWnd* main = AfxGetMainWnd();
    return main ? main->m_hWnd : nullptr;
}

}  // namespace

// Progress callback for image loads and saves. Position -1 opens a pass, -2 closes it and puts the
// earlier cursor back, and other values are steps towards `total`. It returns 1 to go on, and 0
// with g_nQuilletCancel set once Esc has been released.
int CALLBACK ConvertProgress(int position, int total)
{
    return win::Guard(0, [&] {
        if (position == -1) {
            for (UINT id = IDC_CURSOR_FIRST; id <= IDC_CURSOR_LAST; ++id)
                g_cursors[id - IDC_CURSOR_FIRST] = AfxGetApp()->LoadCursor(id);
            // SetCursor returns the cursor it replaces, which is kept for the closing call. Frame
            // 0 is now on screen, so g_frameShown has to start at 0 to match.
            g_cursorReplaced = ::SetCursor(RunCursor(kSequence[0]));
            g_frameShown = 0;
            g_nQuilletCancel = 0;
            return 1;
        }
        if (position == -2) {
            ::SetCursor(g_cursorReplaced);
            return 1;
        }
        // A cursor is set when its frame changes: nine times in a pass, not at every step.
        const int frame = quillet::ProgressFrame(position, total);
        if (frame != g_frameShown) {
            ::SetCursor(RunCursor(kSequence[frame]));
            g_frameShown = frame;
        }
        if (CheckEscapeKey()) {
            g_nQuilletCancel = 1;
            return 0;
        }
        return 1;
    });
}

BOOL CQuilletDlg::ChooseOutputFolder()
{
    CString title;
    title.LoadString(IDS_SELECT_FOLDER);
    std::string current = m_strOutputPath.str();
    if (!current.empty())
        current.pop_back();
    BROWSEINFOA info{};
    info.hwndOwner = MainWindow();
    info.lpszTitle = title;
    info.lpfn = BrowseCallback;
    // The callback reads this pointer while the browser is open, so `current` must stay alive and
    // unchanged until SHBrowseForFolderA returns.
    info.lParam = reinterpret_cast<LPARAM>(current.c_str());
    ItemListHolder chosen(::SHBrowseForFolderA(&info));
    if (!chosen)
        return FALSE;
    char path[MAX_PATH] = {};
    // Virtual folders have no file system path. Choosing one counts as a cancel, and the previous
    // output folder stays in force.
    if (!::SHGetPathFromIDListA(chosen.get(), path) || !path[0])
        return FALSE;
    m_strOutputPath = quillet::WithBackslash(path);
    AfxGetApp()->WriteProfileString(kSettings, "OUTPUTPATH", m_strOutputPath);
    return TRUE;
}

void CQuilletDlg::OnConvert()
{
    // The modal dialogs of a run pump messages, so m_bConverting, once set, keeps a second run
    // from starting inside the first.
    if (m_bConverting || m_nConvertTo < 0 || m_nConvertTo >= m_arrExtensions.GetSize())
        return;
    if (!ChooseOutputFolder())
        return;
    m_bConverting = TRUE;
    // m_pTable was obtained from m_histogram, so the two are always cleared together, here and at
    // the end of the run.
    m_histogram.reset();
    m_pTable = nullptr;
    m_dwTableId = 0;
    m_keptOptions.reset();
    g_nQuilletCancel = 0;
    m_bAskOverwrite = TRUE;
    if (PreparePalette() && !g_nQuilletCancel) {
        const int count = m_wndFiles.GetItemCount();
        for (int i = 0; i < count; ++i) {
            // Counts the current file too: with five files the status shows 5 for the first and 1
            // for the last.
            m_nFilesLeft = count - i;
            const CString source = m_wndFiles.GetItemText(i, 0);
            // FALSE alone, as for an unreadable file, only skips that file. The run ends when the
            // cancel flag is set as well.
            if (!ConvertFile(source, i == 0) && g_nQuilletCancel)
                break;
        }
    }
    if (m_keptOptions) {
        ::GlobalUnlock(m_keptOptions.get());
        m_keptOptions.reset();
    }
    m_bConverting = FALSE;
    SetDlgItemText(IDC_STATUS, "");
    m_histogram.reset();
    m_pTable = nullptr;
    m_dwTableId = 0;
}

namespace {

// Shows a run's step in the status line at once (the run dispatches no messages).
void ShowStatus(CWnd* dlg, UINT format, const char* path, int filesLeft)
{
    // The resource string has to take a string and then an int, in that order, since Format cannot
    // check its arguments.
    CString text;
    text.Format(format, path, filesLeft);
    dlg->SetDlgItemText(IDC_STATUS, text);
    ::UpdateWindow(::GetDlgItem(dlg->m_hWnd, IDC_STATUS));
}

}  // namespace

// Adds the pixels of one truecolor image to the run's histogram. The histogram is made on the
// first call and kept, so the counts build up over all files. PreparePalette ignores the result
// and looks at m_pTable instead.
BOOL CQuilletDlg::AddTruecolorImageToHistogram(WA* image)
{
    return win::Guard(FALSE, [&]() -> BOOL {
        if (!m_histogram) {
            m_histogram.reset(::CreateColorHistogram());
            if (!m_histogram)
                return FALSE;
            m_pTable = ::GetHistogramTable(m_histogram.get());
            if (!m_pTable) {
                // A histogram without its table is of no use here, and dropping it lets the next
                // image try again.
                m_histogram.reset();
                return FALSE;
            }
        }
        const pixel::ImageView view = win::ViewOf(image);
        if (view.empty() || view.kind != pixel::kTrue)
            return FALSE;
        pixel::ForEachRow(view, pixel::WholeRect(view),
                          [&](uint8_t* row, int, int, int n) { ::AddRowToHistogram(row, n, m_pTable); });
        return TRUE;
    });
}

// Settles the palette that the whole run shares. A fixed palette is ready at once, and a
// lookup-table palette only needs a table id. Otherwise each listed file is loaded here to count
// its colours, and ConvertFile loads it again later to convert it. FALSE means there is no usable
// palette and nothing is converted.
BOOL CQuilletDlg::PreparePalette()
{
    CWaitCursor wait;
    pixel::Rgb planned[256];
    const quillet::PaletteNeed need = quillet::PlanRunPalette(m_palette.nColorCount, m_palette.nPaletteType, planned);
    for (int i = 0; i < 256; ++i)
        m_palette.palette[i] = PALETTEENTRY{planned[i].r, planned[i].g, planned[i].b, 0};

    if (need == quillet::PaletteNeed::Fixed)
        return TRUE;
    if (need == quillet::PaletteNeed::LookupTable) {
        // No image is counted in this case. The table is made for its dwTableId, which
        // ReduceColors later passes to CreateDitherer.
        m_histogram.reset(::CreateColorHistogram());
        m_pTable = m_histogram ? ::GetHistogramTable(m_histogram.get()) : nullptr;
        if (!m_pTable) {
            m_histogram.reset();
            return FALSE;
        }
        m_dwTableId = m_pTable->dwTableId;
        return TRUE;
    }

    const int colours = quillet::OptimizedColours(m_palette.nColorCount);
    RunLogPalette logPalette;
    logPalette.count = WORD(colours);
    const int items = m_wndFiles.GetItemCount();
    int loaded = 0;
    for (int i = 0; i < items; ++i) {
        const CString path = m_wndFiles.GetItemText(i, 0);
        int filled = 0;
        win::ImageRef image(::LoadImageFile(MainWindow(), path, nullptr, &filled, WA_KIND_TRUE, ConvertProgress,
                                            nullptr, FALSE));
        if (image) {
            ++loaded;
            ShowStatus(this, IDS_OPTIMIZING_FILE, path, items - i);
            AddTruecolorImageToHistogram(image.get());
        } else if (g_nQuilletCancel) {
            // An unreadable file is passed over, but Esc ends the loop. If earlier files already
            // made a table, a palette is still built and TRUE returned; OnConvert's own test of
            // g_nQuilletCancel then stops the run.
            break;
        }
    }
    if (!m_pTable) {
        // Nothing could be read: say so, unless the user stopped it.
        if (loaded == 0 && !g_nQuilletCancel)
            AfxMessageBox(IDS_NO_READABLE_FILE, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // Being static, this is one work area for all calls, so two runs must not overlap.
    // ReduceHistogram has to fill it before BuildHistogramPalette gets it.
    static QDHISTWORK s_work;
    const int found = ::ReduceHistogram(m_pTable, &s_work, colours);
    ::BuildHistogramPalette(m_pTable, logPalette.get(), &s_work, found);
    // Entries the builder leaves untouched are zero from RunLogPalette, so unused places are
    // black.
    for (int i = 0; i < 256; ++i)
        m_palette.palette[i] = logPalette.entries[i];
    m_dwTableId = m_pTable->dwTableId;
    SetDlgItemText(IDC_STATUS, "");
    return TRUE;
}

// Replaces *image with an indexed copy when the run palette calls for one. On every early return
// *image is still the truecolor original, so the caller owns exactly one image whatever happens,
// but it is not told which.
void CQuilletDlg::ReduceColors(WA** image)
{
    if (!image || !*image)
        return;
    const quillet::Reduction plan =
        quillet::PlanReduction(m_palette.nColorCount, m_palette.nPaletteType, m_palette.bDither != FALSE);
    if (!plan.reduce)
        return;
    WA* source = *image;
    const int width = source->GetW(), height = source->GetH();
    win::Catch([&] {
        RunLogPalette logPalette;
        logPalette.count = WORD(plan.colours);
        for (int i = 0; i < plan.colours; ++i)
            logPalette.entries[i] = m_palette.palette[i];
        DithererHolder ditherer(::CreateDitherer(QDDTH_INPUT_BGR, plan.colours, plan.flags, m_dwTableId,
                                                 logPalette.get(), nullptr, nullptr, nullptr, width - 1, nullptr));
        if (!ditherer)
            return;
        win::ImageRef reduced(NewImage(plan.kind, width, height, m_palette.palette));
        if (!reduced)
            return;
        reduced->SetDPI(source->GetDPI());
        // One buffer serves all rows; PackIndexRow reads just the first `width` bytes of it.
        std::vector<uint8_t> row(size_t(width) * 3);
        quillet::ReduceRows(win::ViewOf(source), win::ViewOf(reduced.get()), row.data(),
                            [&](const uint8_t* in, uint8_t* out) { ::DitherRow(in, out, ditherer.get()); });
        // The swap comes last, after everything that can fail. release() gives up the new image
        // without freeing it, and ownership passes to the caller.
        source->Release();
        *image = reduced.release();
    });
}

BOOL CQuilletDlg::AskExportOptions(WA*, BOOL gif)
{
    // The dialog of the format gets the run palette; its choice goes to CONVERT.INI.
    auto ask = [&](CExportOptionsDlg& dlg, auto entries) {
        dlg.m_pPalette = m_palette.palette;
        dlg.m_nTransIndex = 0;
        dlg.m_nPaletteSize = quillet::OptionsPaletteSize(m_palette.nColorCount, !gif);
        if (dlg.DoModal() != IDOK)
            return FALSE;
        // `entries` is a callable because the user's choice can be read only after DoModal has
        // returned IDOK.
        WriteConvertIni(entries());
        return TRUE;
    };
    if (gif) {
        CGifOptionsDlg dlg(this);
        return ask(dlg, [&] { return quillet::GifIniEntries(dlg.Choice()); });
    }
    CPngOptionsDlg dlg(this);
    return ask(dlg, [&] { return quillet::PngIniEntries(dlg.Choice()); });
}

// Converts one file. TRUE means it was written, or skipped because the user kept the existing one.
// FALSE with g_nQuilletCancel set ends the run; FALSE without it lets OnConvert go on to the next
// file.
BOOL CQuilletDlg::ConvertFile(const char* source, BOOL first)
{
    if (m_nConvertTo < 0 || m_nConvertTo >= m_arrExtensions.GetSize())
        return FALSE;
    const std::string extension = m_arrExtensions[m_nConvertTo].str();
    const std::string output = quillet::OutputPath(m_strOutputPath.str(), source, extension);

    // Asked before the source is loaded, so a file the user skips costs no reading.
    if (m_bAskOverwrite && ::GetFileAttributesA(output.c_str()) != INVALID_FILE_ATTRIBUTES) {
        COverwriteDlg query(this);
        query.m_strMessage.Format(IDS_FILE_EXISTS, output.c_str());
        const quillet::OverwriteStep step = quillet::OnOverwriteAnswer(int(query.DoModal()));
        if (step.cancelRun) {
            g_nQuilletCancel = 1;
            return FALSE;
        }
        if (!step.write)
            return TRUE;
        // Stays off for the rest of this run; OnConvert turns the question on again for the next.
        if (step.stopAsking)
            m_bAskOverwrite = FALSE;
    }

    ShowStatus(this, IDS_READING_FILE, source, m_nFilesLeft);
    int filled = 0;
    win::ImageRef image(
        ::LoadImageFile(MainWindow(), source, nullptr, &filled, WA_KIND_TRUE, ConvertProgress, nullptr, FALSE));
    if (!image)
        return FALSE;
    // The holder lets go first, because ReduceColors may release this image and put another in its
    // place. A holder still pointing at the old one would release it twice.
    WA* working = image.release();
    ReduceColors(&working);
    image.reset(working);
    ShowStatus(this, IDS_WRITING_FILE, output.c_str(), m_nFilesLeft);

    const bool gif = quillet::SameExtension(extension, ".GIF");
    const bool png = quillet::SameExtension(extension, ".PNG");
    bool optionsWritten = false;
    if ((gif || png) && first) {
        // A GIF palette holds at most 256 colours, so a truecolor run is refused at its first file
        // and the focus moves to the palette options.
        if (gif && m_palette.nColorCount == quillet::kTrueColour) {
            AfxMessageBox(IDS_GIF_TRUECOLOR, MB_ICONHAND);
            GotoDlgCtrl(GetDlgItem(IDC_PALETTE_OPTIONS));
            g_nQuilletCancel = 1;
            return FALSE;
        }
        if (!AskExportOptions(image.get(), gif)) {
            g_nQuilletCancel = 1;
            m_keptOptions.reset();
            return FALSE;
        }
        optionsWritten = true;
        // The save below now receives FALSE for `first`; optionsWritten remembers that the kept
        // options still have to be dropped.
        first = FALSE;
    } else if (quillet::SameExtension(extension, ".JPG") && m_palette.nColorCount != quillet::kTrueColour) {
        // JPEG has no palette form, so an indexed result is refused. The whole run is cancelled
        // only if this is the first file.
        AfxMessageBox(IDS_JPEG_NOT_TRUECOLOR, MB_ICONHAND);
        GotoDlgCtrl(GetDlgItem(IDC_PALETTE_OPTIONS));
        if (first)
            g_nQuilletCancel = 1;
        m_keptOptions.reset();
        return FALSE;
    }
    if (first || optionsWritten)
        m_keptOptions.reset();

    // A save that throws has written nothing the user can rely on: it fails like any other.
    HGLOBAL kept = m_keptOptions.release();
    BOOL saved = FALSE;
    const win::Failure failure = win::Catch([&] {
        saved = m_pfnSave(MainWindow(), image.get(), output.c_str(), nullptr, ConvertProgress, &kept, first);
    });
    // Taken back even after a failed or throwing save, so that whatever block is left in `kept`
    // has an owner again.
    m_keptOptions.reset(kept);
    if (failure != win::Failure::None) {
        CString text;
        text.Format(IDS_SAVE_FAILED, output.c_str());
        AfxMessageBox(text, MB_ICONHAND);
        saved = FALSE;
    }
    if (!saved) {
        // Unlike a failed read, a failed save ends the run.
        g_nQuilletCancel = 1;
        return FALSE;
    }
    return TRUE;
}
