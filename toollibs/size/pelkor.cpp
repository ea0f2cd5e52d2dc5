// pelkor.dll: the size and resolution tool "Change_Size" of the tool interface. Its
// registration record, its entry points and the run that resamples the source into a new
// image of the requested size (bilinear enlarging of grey and truecolor images, nearest
// pixels otherwise), refusing with its own messages what cannot be done.
#include "sizetool.h"

#include <cpuid.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "win/pixel_access.h"
#include "printerentry.h"
#include "pixelrows.h"
#include "qdlang.h"
#include "resample.h"
#include "toolentry.h"

namespace pelkor {

// Stays unset when DllMain refuses to load. SizeHelp passes it on to find the help texts.
HMODULE g_module;

namespace {

// Binds a parameter id to a field of SizeBlock. SizeSetParameter switches on the literal ids 0 to
// 3, so renumbering them here means changing the cases there.
#define P(id, type, flags, field) QD_TOOL_PARAM(SizeBlock, id, type, flags, field)

const ToolParamDescriptor kSource = P(QN_PARAM_SRCIMAGE, QN_PT_IMAGE, 0, source);
const ToolParamDescriptor kInput = P(QN_PARAM_INIMAGE, QN_PT_IMAGE, 2, input);
const ToolParamDescriptor kOutput = P(QN_PARAM_OUTIMAGE, QN_PT_IMAGE, 0, output);
const ToolParamDescriptor kResultSize = P(QN_PARAM_RESULTSIZE, QN_PT_POINT, 2, resultSize);
const ToolParamDescriptor kResultDpi = P(QN_PARAM_RESULTDPI, QN_PT_VALUE_B, 2, resultDpi);
const ToolParamDescriptor kRequested = P(0, QN_PT_POINT, 2, requested);
const ToolParamDescriptor kKeep = P(1, QN_PT_INT, 2, keep);
const ToolParamDescriptor kHorz = P(2, QN_PT_INT_B, 2, horzDpi);
const ToolParamDescriptor kVert = P(3, QN_PT_INT_B, 2, vertDpi);
#undef P
// Ends with a null entry, so new parameters go in before it.
const ToolParamDescriptor* const kParams[] = {&kSource, &kInput, &kOutput, &kResultSize, &kResultDpi,
                                               &kRequested, &kKeep, &kHorz, &kVert, nullptr};
const ToolUIDescriptor kPane = {0, 0, QN_PANE_DIALOG, IDS_TOOL_PANE_PROC, IDD_TOOL_PANE, 0};
const ToolUIDescriptor* const kPanes[] = {&kPane, nullptr};
const DWORD kZeros[6] = {0, 0, 0, 0, 0, 0};
const DWORD kNewImage[6] = {1, 1, 1, 1, 1, 0};

const ToolDescriptor kTool = {0x300, IDS_TOOL_NAME, IDS_TOOL_IMAGE_KEY, IDS_TOOL_ENTRY_NAMES,
                              QN_SIZE_AND_KINDS(sizeof(SizeBlock), 0x1F),
                              kZeros, kZeros, kNewImage, kParams, kPanes};

// The packed value is 300 * 65536 + 300 = 19661100, one resolution in each half.
constexpr DWORD kDefaultPrinterDpi = 19661100;  // 300 by 300

// Begin stores one of these in b->error whenever it returns QN_ERR_MESSAGE.
enum Error { kNone = 0, kEmpty = 1, kBadResolution = 2, kNoImage = 3, kSameSize = 4 };

// CPUID leaf 1 reports MMX in bit 23 of EDX. A processor without that leaf counts as having no
// MMX.
bool HasMMX()
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    return __get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 23));
}

// Falls back to 96 by 96 when no screen context is available. TakeImageSize uses the result for
// images that carry no resolution of their own.
DWORD ScreenDpi()
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return WAPackDPI(96, 96);
    DWORD dpi = WAPackDPI(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(nullptr, dc);
    return dpi;
}

// Splits the default printer entry of the "windows" profile section into device, driver and port
// and asks that printer for its resolution. With no printer, an entry that cannot be split or a
// device that will not open, 300 by 300 is used.
DWORD PrinterDpi()
{
    char entry[512] = {};
    GetProfileStringA("windows", "device", "", entry, sizeof entry);
    std::string device, driver, port;
    if (!SplitPrinterEntry(entry, device, driver, port))
        return kDefaultPrinterDpi;
    HDC dc = CreateDCA(driver.c_str(), device.c_str(), port.c_str(), nullptr);
    if (!dc)
        return kDefaultPrinterDpi;
    int x = GetDeviceCaps(dc, LOGPIXELSX), y = GetDeviceCaps(dc, LOGPIXELSY);
    DeleteDC(dc);
    // A resolution of zero in either direction is treated like a missing printer.
    return x > 0 && y > 0 ? WAPackDPI(x, y) : kDefaultPrinterDpi;
}

// ---- row routines ------------------------------------------------------------------

int CopyRow(SizeBlock* b, int row)
{
    const BYTE* src = win::SafeGetRow(row, b->readers[0]);
    if (!src)
        return QN_ERR_MEMORY;
    // Limited by both the image width and the row length the host asked for, so neither the source
    // row nor the row buffer is overrun.
    int n = b->info.nWidth < b->rowLength ? b->info.nWidth : b->rowLength;
    toolrows::ConvertRow(b->info.nKind, src, 0, n, reinterpret_cast<uint32_t*>(b->rowBuffer));
    return QN_OK;
}

int PalettedRow(SizeBlock* b, int row)
{
    // The qualified name calls the function that maps a result row to a source row. Unqualified,
    // the name would find this row routine itself.
    const BYTE* src = win::SafeGetRow(pelkor::PalettedRow(b->info.nHeight, b->resultSize[1], row), b->readers[0]);
    if (!src)
        return QN_ERR_MEMORY;
    int n = b->resultSize[0] < b->rowLength ? b->resultSize[0] : b->rowLength;
    ResamplePaletted(b->info.nKind, src, b->columns, n, reinterpret_cast<uint32_t*>(b->rowBuffer));
    return QN_OK;
}

// Truecolor enlarging keeps its cache of rows blended across behind the fractions.
size_t CacheOffset(int w) { return (size_t(w) + 15) / 16 * 16; }

// Makes a result row from two source rows and the fraction between them. The two readers are there
// so that both rows are at hand together.
int SmoothRow(SizeBlock* b, int row)
{
    RowPick pick = pelkor::SmoothRow(b->info.nHeight, b->resultSize[1], row);
    const BYTE* upper = win::SafeGetRow(pick.upper, b->readers[0]);
    const BYTE* lower = win::SafeGetRow(pick.lower, b->readers[1]);
    if (!upper || !lower)
        return QN_ERR_MEMORY;
    int n = b->resultSize[0] < b->rowLength ? b->resultSize[0] : b->rowLength;
    uint32_t* out = reinterpret_cast<uint32_t*>(b->rowBuffer);
    // Truecolor passes the row numbers along with the pixels, so the cache can tell whether it
    // already holds a row. When enlarging, neighbouring result rows often share source rows.
    if (b->info.nKind == WA_KIND_TRUE)
        ResampleTrueCached(b->fractions + CacheOffset(b->resultSize[0]), upper, pick.upper, lower, pick.lower,
                           b->info.nWidth, b->columns, b->fractions, pick.fraction, n, out);
    else
        ResampleGrey(upper, lower, b->info.nWidth, b->columns, b->fractions, pick.fraction, n, out);
    return QN_OK;
}

// Frees whatever part of a run exists and clears every pointer, so it serves both the failure
// exits of Begin and SizeProcessEnd. With `routine` null, SizePreprocessRow refuses further rows.
void FreeRun(QNHOST host, QNINST instance, SizeBlock* b)
{
    if (b->rowBuffer)
        GlobalFree(b->rowBuffer);
    b->rowBuffer = nullptr;
    if (b->rows)
        QNEndInsertProcessedRow(host, instance, b->rows);
    b->rows = nullptr;
    free(b->columns);
    free(b->fractions);
    b->columns = nullptr;
    b->fractions = nullptr;
    for (WAPIX*& r : b->readers) {
        win::FreePixelAccess(r);
        r = nullptr;
    }
    b->routine = nullptr;
}

// Checks the request, picks a row routine, builds the column tables, then opens the readers and
// the host's row insertion. After the checks a failure frees what was built so far, so a nonzero
// result leaves no run behind.
int Begin(QNHOST host, QNINST instance, SizeBlock* b)
{
    const int w = b->resultSize[0], h = b->resultSize[1];
    b->error = kNone;
    // The order decides which message appears: an empty size is reported before a bad resolution,
    // and that before a missing image. The last test also fills b->info, which everything below
    // reads.
    if (w <= 0 || h <= 0)
        b->error = kEmpty;
    else if (WADPIX(b->resultDpi) == 0 || WADPIY(b->resultDpi) == 0)
        b->error = kBadResolution;
    else if (!b->source || !b->source->GetInfo(&b->info))
        b->error = kNoImage;
    if (b->error)
        return QN_ERR_MESSAGE;
    const int W = b->info.nWidth, kind = b->info.nKind;
    const bool smooth = kind == WA_KIND_GRAY || kind == WA_KIND_TRUE;
    // Equal dimensions leave only the resolution to change. If that is equal too, the run is
    // refused because it would do nothing.
    if (W == w && b->info.nHeight == h) {
        if (b->source->GetDPI() == b->resultDpi) {
            b->error = kSameSize;
            return QN_ERR_MESSAGE;
        }
        b->routine = CopyRow;
    } else {
        b->routine = smooth ? SmoothRow : PalettedRow;
        b->columns = static_cast<int32_t*>(malloc(sizeof(int32_t) * size_t(w)));
        size_t extra = kind == WA_KIND_TRUE ? TrueCacheBytes(w) : 0;
        // One block holds the column fractions and, for truecolor, the row cache behind them. The
        // offset is rounded up to a multiple of 16: for w = 100 it is (100 + 15) / 16 * 16 = 112,
        // so the cache starts at byte 112.
        b->fractions = static_cast<uint8_t*>(calloc(CacheOffset(w) + extra, 1));
        if (!b->columns || !b->fractions) {
            FreeRun(host, instance, b);
            return QN_ERR_MEMORY;
        }
        if (smooth)
            SmoothColumns(W, w, b->columns, b->fractions);
        else
            PalettedColumns(W, w, b->columns);
        // Needed before the first row, since the cache is looked up by row number and must start
        // in a defined state.
        if (extra)
            InitTrueCache(b->fractions + CacheOffset(w), w);
    }
    b->readers[0] = win::NewPixelAccess(b->source, 0);
    b->readers[1] = win::NewPixelAccess(b->source, 0);
    if (!b->readers[0] || !b->readers[1]) {
        FreeRun(host, instance, b);
        return QN_ERR_NOIMAGE;
    }
    int length = 0;
    b->rows = QNInitInsertProcessedRow(host, instance, &length);
    if (!b->rows) {
        FreeRun(host, instance, b);
        return QN_ERR_NOIMAGE;
    }
    b->rowLength = length;
    // At least one DWORD is allocated even for an empty row, so a null buffer means a failed
    // allocation.
    b->rowBuffer = static_cast<DWORD*>(GlobalAlloc(GPTR, sizeof(DWORD) * size_t(length > 0 ? length : 1)));
    if (!b->rowBuffer) {
        FreeRun(host, instance, b);
        return QN_ERR_MEMORY;
    }
    return QN_OK;
}

}  // namespace

// Derives the result size from the working size the user asked for. Without an input image the
// result size is left alone. Without proportions, or with no usable ratio, the working size is
// taken as it is.
void ApplyProportions(SizeBlock* b, Keep keep)
{
    if (!b->input)
        return;
    if (!b->keepWork || b->ratio <= 0) {
        b->resultSize[0] = b->workWidth;
        b->resultSize[1] = b->workHeight;
        return;
    }
    // For kKeepSmaller the smaller side rules and a tie goes to the height. With a ratio of 1.5,
    // 300 by 400 gives 300 by 200, while 300 by 300 gives 450 by 300.
    bool widthRules = keep == kKeepWidth || (keep == kKeepSmaller && b->workWidth < b->workHeight);
    if (widthRules) {
        b->resultSize[0] = b->workWidth;
        // Adding 0.5 before the cut to int rounds to the nearest pixel. A very flat image can
        // still reach 0: width 1 at ratio 4 gives int(0.75) = 0, which Begin refuses as empty.
        b->resultSize[1] = int(b->workWidth / b->ratio + 0.5);
    } else {
        b->resultSize[1] = b->workHeight;
        b->resultSize[0] = int(b->workHeight * b->ratio + 0.5);
    }
}

// Starts all size and resolution fields from the input image, which must be present. If either
// half of its resolution is zero, the whole screen resolution is used instead.
void TakeImageSize(SizeBlock* b)
{
    DWORD dpi = b->input->GetDPI();
    b->resultDpi = (WADPIX(dpi) && WADPIY(dpi)) ? dpi : b->screenDpi;
    b->horzDpi = WADPIX(b->resultDpi);
    b->vertDpi = WADPIY(b->resultDpi);
    b->workWidth = b->requested[0] = b->input->GetW();
    b->workHeight = b->requested[1] = b->input->GetH();
}

// Writes the same two keys that SizeInit reads at the next start.
void WriteSettings(QNHOST host, SizeBlock* b)
{
    QNWriteProfileInt(host, "Size", "KeepProportions", b->keepWork);
    QNWriteProfileInt(host, "Size", "ResUnits", b->units);
}

}  // namespace pelkor

using namespace pelkor;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // Returning FALSE on attach makes the load fail, so none of the entry points can be called
        // on such a processor.
        if (!HasMMX()) {
            MessageBoxA(GetDesktopWindow(), "MMX processor is not detected!\nReinstall this software!",
                        "Quend Software MMX Support", MB_OK | MB_ICONERROR);
            return FALSE;
        }
        g_module = module;
    }
    return TRUE;
}

int WINAPI ToolEntryPoint(QNHOST host)
{
    toolentry::RegisterOneTool(host, kTool);
    return 0;
}

int WINAPI SizeInit(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<SizeBlock>(host, instance, [&](SizeBlock* b) {
        b->screenDpi = ScreenDpi();
        b->printerDpi = PrinterDpi();
        int units = QNGetProfileInt(host, "Size", "ResUnits", kPixels);
        // A stored unit outside the known range falls back to pixels.
        b->units = units >= kInches && units <= kPixels ? units : kPixels;
        // `keep` is the registered parameter and `keepWork` the value the calculations use. Both
        // start from the stored setting.
        b->keep = b->keepWork = QNGetProfileInt(host, "Size", "KeepProportions", 0);
        return int(QN_OK);
    });
}

int WINAPI SizeSetParameter(QNHOST host, QNINST instance, int id, int index, void* value)
{
    return toolentry::WithBlock<SizeBlock>(host, instance, [&](SizeBlock* b) {
        // The tool works out the result size and resolution itself, so a value from outside is
        // ignored and still reported as success.
        if (id == QN_PARAM_RESULTSIZE || id == QN_PARAM_RESULTDPI)
            return int(QN_OK);
        // Stores the value in the block first, as the cases below read the changed fields. If that
        // fails nothing is recalculated.
        int r = QNDefSetParameter(host, instance, id, index, value);
        if (r)
            return r;
        switch (id) {
        case 0:
            // The request is copied to the working size, and the result size follows from that.
            // `requested` itself keeps what was asked for even when the proportions change the
            // result.
            b->workWidth = b->requested[0];
            b->workHeight = b->requested[1];
            ApplyProportions(b, kKeepSmaller);
            RefreshPane(host, b, false);
            break;
        case 1:
            b->keepWork = b->keep;
            ApplyProportions(b, kKeepSmaller);
            RefreshPane(host, b, false);
            // Only a change made while the pane is open is saved as the user's setting.
            if (b->pane)
                QNWriteProfileInt(host, "Size", "KeepProportions", b->keepWork);
            break;
        case 2:
        case 3: {
            // Replaces one half of the resolution and keeps the other: setting id 2 to 150 on a
            // result of 300 by 300 gives 150 by 300.
            int x = id == 2 ? b->horzDpi : WADPIX(b->resultDpi);
            int y = id == 3 ? b->vertDpi : WADPIY(b->resultDpi);
            b->resultDpi = WAPackDPI(x, y);
            RefreshPane(host, b, false);
            break;
        }
        default: {
            // The interface sets the source (and output) again around every run: the size
            // the pane shows must not change under the user's hands then.
            if (b->initialised && id != QN_PARAM_INIMAGE)
                return int(QN_OK);
            bool first = false;
            if (b->input) {
                // Width over height of the input, so 600 by 400 gives 1.5. An image without height
                // gives 0, which ApplyProportions treats as having no ratio.
                b->ratio = b->input->GetH() > 0 ? double(b->input->GetW()) / b->input->GetH() : 0;
                // Only the first input sets the size fields. A later one changes just the ratio,
                // so the size the user entered is kept and only fitted to the new proportions.
                if (!b->initialised) {
                    TakeImageSize(b);
                    b->initialised = 1;
                    first = true;
                }
            }
            ApplyProportions(b, kKeepSmaller);
            RefreshPane(host, b, first);
            break;
        }
        }
        return int(QN_OK);
    });
}

int WINAPI SizeProcessBegin(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<SizeBlock>(host, instance, [&](SizeBlock* b) {
        return Begin(host, instance, b);
    });
}

int WINAPI SizePreprocessRow(QNHOST host, QNINST instance, int row)
{
    return win::Guard(toolentry::kEntryCodes, [&] {
        SizeBlock* b = Block(host, instance);
        // The routine and buffer exist only between a successful Begin and FreeRun. Outside that
        // span the row is refused.
        if (!b || !b->routine || !b->rowBuffer)
            return int(QN_ERR_NOIMAGE);
        // The routine fills b->rowBuffer, and only a row built without error is handed to the
        // host.
        if (int r = b->routine(b, row))
            return r;
        return QNInsertProcessedRow(host, instance, row, b->rowBuffer, b->rows);
    });
}

int WINAPI SizeProcessEnd(QNHOST host, QNINST instance)
{
    return win::Guard(toolentry::kEntryCodes, [&] {
        // A missing block is no error here, since there is then nothing to free.
        if (SizeBlock* b = Block(host, instance))
            FreeRun(host, instance, b);
        return int(QN_OK);
    });
}

int WINAPI SizeHelp(QNHOST host, int code, QNINST instance)
{
    return toolentry::KeptBlockHelp<SizeBlock>(host, g_module, code, instance, IDS_SIZE_ERROR_FIRST, 64, "Size Tool",
                                                IDS_SIZE_HELP_TOPIC);
}

}  // extern "C"
