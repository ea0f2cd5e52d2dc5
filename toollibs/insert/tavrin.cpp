// tavrin.dll: the insert tool "#Insert_Tool" of the tool interface. It writes a fragment
// image into the target image inside a placement rectangle: scaled to the rectangle,
// laid over the target's own pixels through an 8-bit mask, converted to the target's
// kind (dithered into 1-bit and paletted targets), and handed back row by row. The
// scaled mask becomes the selection of the window that shows the target.
#include "inserttool.h"

#include <algorithm>

#include "qdfrg.h"
#include "qdlang.h"
#include "qdtmb.h"
#include "win/fragment.h"
#include "win/image_ref.h"
#include "win/pixel_access.h"

namespace tavrin {

// Set when the DLL attaches. The string, progress and help calls need it to find this module's
// resources.
HMODULE g_module;

namespace {

// Ties a parameter id to a field of InsertBlock. The code reads parameters straight from those
// fields, so an id, its type and its field have to change together.
#define P(id, type, flags, field) QD_TOOL_PARAM(InsertBlock, id, type, flags, field)

// Ids 0 and 1, the fragment image and the mask, are the tool's own numbers, and InsertSetParameter
// tests for them literally. On 32-bit x86 the header also asserts the offsets of the last four
// fields, so those cannot be moved freely.
const ToolParamDescriptor kSource = P(QN_PARAM_SRCIMAGE, QN_PT_IMAGE, 0, source);
const ToolParamDescriptor kTarget = P(QN_PARAM_INIMAGE, QN_PT_IMAGE, 2, target);
const ToolParamDescriptor kFragmentImage = P(0, QN_PT_IMAGE, 2, fragmentImage);
const ToolParamDescriptor kMask = P(1, QN_PT_IMAGE, 2, mask);
const ToolParamDescriptor kFragment = P(QN_PARAM_FRAGMENT, QN_PT_FRAGMENT, 26, fragment);
const ToolParamDescriptor kPlaced = P(QN_PARAM_OUTFRAGMENT, QN_PT_FRAGMENT, 0, placed);
const ToolParamDescriptor kNoPreview = P(QN_PARAM_NOPREVIEW, QN_PT_INT, 2, noPreview);
const ToolParamDescriptor kQuiet = P(QN_PARAM_QUIET, QN_PT_INT, 0, quiet);
#undef P
// The null entry ends the list, so a new descriptor goes before it.
const ToolParamDescriptor* const kParams[] = {&kSource, &kTarget,  &kFragmentImage, &kMask,
                                              &kFragment, &kPlaced, &kNoPreview, &kQuiet, nullptr};
const ToolUIDescriptor kHook = {0, 0, QN_PANE_HOOK, IDS_INSERT_HOOK_PROC, 1, 0};
const ToolUIDescriptor kPane = {1, 0, QN_PANE_DIALOG, IDS_TOOL_PANE_PROC, IDD_TOOL_PANE, 0};
const ToolUIDescriptor* const kPanes[] = {&kHook, &kPane, nullptr};
const DWORD kFirst[6] = {2, 2, 2, 2, 2, 0};
const DWORD kSecond[6] = {5, 5, 5, 5, 5, 0};
const DWORD kThird[6] = {0x40, 0x40, 0x40, 0x40, 0x40, 0};

// Registers kBlockSize rather than the plain size of InsertBlock, so the block is at least 2264
// bytes even if the structure is smaller.
const ToolDescriptor kTool = {0x300, IDS_TOOL_NAME, IDS_TOOL_IMAGE_KEY, IDS_TOOL_ENTRY_NAMES,
                              QN_SIZE_AND_KINDS(kBlockSize, 0x1F), kFirst, kSecond, kThird, kParams, kPanes};

const char kSection[] = "Insert Tool";
// Highest valid dithering type, matching the 21 names (0 to 20) that the pane lists for 1-bit
// targets.
constexpr int kLastDithering = 20;

// Types are used as list positions and shifted into ditherer flags, so a stored value must be
// brought into range first: 35 becomes 20 and -1 becomes 0.
int ClampDithering(int v) { return std::min(std::max(v, 0), kLastDithering); }

// Returns zero-filled memory, or null on failure. The count is raised to at least 1, so an empty
// row still gets a block and null keeps meaning failure. Blocks from here must go back through
// FreeBlock, which uses the matching GlobalFree.
template <class T>
T* ZeroBlock(size_t count)
{
    return static_cast<T*>(GlobalAlloc(GPTR, std::max<size_t>(count, 1) * sizeof(T)));
}
template <class T>
void FreeBlock(T*& p)
{
    if (p)
        GlobalFree(p);
    p = nullptr;
}
void FreeAccess(WAPIX*& a)
{
    win::FreePixelAccess(a);
    a = nullptr;
}

// Releases whatever a run holds, however far Begin got. Every pointer is cleared after its
// release, because this runs before a run, after a failed Begin, at the end of a run and at
// termination, often with nothing left to free.
void FreeRun(QNHOST host, QNINST instance, InsertBlock* b)
{
    Run& r = b->run;
    if (b->placed)
        DeleteFragment(b->placed);
    b->placed = nullptr;
    FreeBlock(r.row32);
    if (r.rows)
        QNEndInsertProcessedRow(host, instance, r.rows);
    r.rows = nullptr;
    for (WAPIX** a : {&r.target, &r.fragment0, &r.mask0, &r.fragment1, &r.mask1})
        FreeAccess(*a);
    FreeBlock(r.ditherIn);
    FreeBlock(r.ditherOut);
    // The ditherer was created with the id of the histogram's table, so it is deleted before the
    // table and the histogram.
    if (r.ditherer)
        DeleteDitherer(r.ditherer);
    r.ditherer = nullptr;
    if (r.histogram) {
        if (r.table)
            FreeHistogramTable(r.histogram);
        DeleteColorHistogram(r.histogram);
    }
    r.histogram = nullptr;
    r.table = nullptr;
    FreeBlock(r.columns);
    FreeBlock(r.fractions);
    // InsertPreprocessRow refuses to work without a composer, so rows requested after this point
    // are turned away.
    b->composer = nullptr;
}

void PaletteOrNone(const WA* image, pixel::Rgb* out, bool wanted)
{
    // When nothing is wanted the array stays unfilled, which is why Begin passes BuildTables a
    // null pointer for images without a palette.
    if (wanted)
        win::PaletteOf(image, out);
}

// The mask scaled to the placement rectangle, as an 8-bit grey image of its own. Rows are
// picked as the composers pick them, so the placed mask covers what the rows show.
int ScaleMask(QNHOST host, InsertBlock* b, WA** out)
{
    // Relies on what Begin has set up by now: both sizes, the column map with its fractions, and
    // the mask accesses, the second one only when interpolating.
    const int W = b->targetRect.width, H = b->targetRect.height;
    const int w = b->fragmentWidth, h = b->fragmentHeight;
    win::ImageRef scaled(win::Guard(static_cast<WA*>(nullptr), [&] {
        return new WA(WA_KIND_GRAY, W, H, static_cast<const PALETTEENTRY*>(nullptr));
    }));
    if (!scaled)
        return QN_ERR_MEMORY;
    win::PixelAccess writer(scaled.get(), 1);
    if (!writer)
        return QN_ERR_MEMORY;
    // Stays null for a quiet run, and the calls below are skipped then.
    QNPROGRESS progress = b->quiet ? nullptr : QNOpenProgressIndicator(host, g_module, IDS_INSERT_SCALING);
    int result = QN_OK;
    for (int i = 0; i < H && result == QN_OK; ++i) {
        // The source height given here is the fragment's, not the mask's. With a fragment 80 rows
        // high and a mask of 100, the mask's last 20 rows are not used.
        const SourcePick pick = PickSource(i, h, H, b->interpolate != 0);
        const BYTE* m0 = win::SafeGetRow(pick.place, b->run.mask0);
        const BYTE* m1 = b->interpolate ? win::SafeGetRow(NextPlace(pick.place, h), b->run.mask1) : m0;
        BYTE* d = win::SafeGetRow(i, writer.get());
        if (!m0 || !m1 || !d) {
            result = QN_ERR_MEMORY;
            break;
        }
        ScaleMaskRow(m0, m1, pick.fraction, b->run.columns, b->run.fractions, w, W, b->interpolate != 0, d);
        // A nonzero answer means the user cancelled. The loop condition then stops the run, and
        // the unfinished image is released with `scaled`.
        if (progress && QNProcessAbortProc(host, progress, i, H))
            result = QN_CANCELLED;
    }
    if (progress)
        QNCloseProgressIndicator(host, progress);
    // `out` is written only on success. Ownership passes to the caller, who must release the
    // image.
    if (result == QN_OK)
        *out = scaled.release();
    return result;
}

// Chooses the ditherer's input form, colour count and flags from the target kind, then creates it
// with the target's palette and allocates its row buffers. Needs run.rowWidth to be set and
// positive. What was created before a failure stays in the run for FreeRun.
int SetUpDithering(InsertBlock* b, const WA* target, int targetKind)
{
    Run& r = b->run;
    int colours = 2, paletted = QDDTH_INPUT_GREY;
    DWORD flags = 0;
    if (targetKind == WA_KIND_BW) {
        // For 1-bit targets the list position goes directly into the pattern bits of the flags.
        flags = DWORD(std::min(b->ditheringType, kLastDithering)) << QDDTH_PATTERN_SHIFT;
    } else {
        colours = targetKind == WA_KIND_PAL4 ? 16 : 256;
        paletted = QDDTH_INPUT_BGR;
        // Paletted targets know no screens: every type but None diffuses the error.
        flags = b->ditheringType == 0 ? 7 : 15;
    }
    // Only a ditherer that maps colours through a table needs the histogram. Otherwise r.table
    // stays null and table id 0 is passed below.
    if ((flags & (QDDTH_USETABLE | QDDTH_MAPCOLORS)) == (QDDTH_USETABLE | QDDTH_MAPCOLORS)) {
        r.histogram = CreateColorHistogram();
        if (!r.histogram)
            return QN_ERR_MEMORY;
        r.table = GetHistogramTable(r.histogram);
        if (!r.table)
            return QN_ERR_MEMORY;
    }
    // Asks first whether this combination exists, so an unsupported one is reported as
    // QN_ERR_NOIMAGE and not as a lack of memory.
    if (!IsDitherSupported(paletted, colours, flags))
        return QN_ERR_NOIMAGE;
    // The target's palette as a palette record of up to 256 entries.
    struct {
        // Follows the layout of a Windows LOGPALETTE, version 0x300 and a count ahead of the
        // entries, but with room for 256 entries, which allows the cast below.
        WORD version, count;
        PALETTEENTRY entries[256];
    } palette{0x300, WORD(std::min(colours, 256)), {}};
    target->GetPaletteEntries(0, palette.count, palette.entries);
    r.ditherer = CreateDitherer(paletted, colours, flags, r.table ? r.table->dwTableId : 0,
                                reinterpret_cast<const LOGPALETTE*>(&palette), nullptr, nullptr, nullptr,
                                b->run.rowWidth - 1, nullptr);
    if (!r.ditherer)
        return QN_ERR_MEMORY;
    // The input row has one grey byte per pixel for 1-bit targets and three BGR bytes for paletted
    // ones, the forms announced to CreateDitherer. The output is one byte per pixel in both cases.
    r.ditherIn = ZeroBlock<uint8_t>(size_t(b->run.rowWidth) * (targetKind == WA_KIND_BW ? 1 : 3));
    r.ditherOut = ZeroBlock<uint8_t>(size_t(b->run.rowWidth));
    return r.ditherIn && r.ditherOut ? int(QN_OK) : int(QN_ERR_MEMORY);
}

// Prepares a run in dependent steps: inputs, column map, tables and composer, source accesses,
// placed mask, row insertion, output rectangle and last the ditherer. It returns at the first
// failure without cleaning up, since InsertProcessBegin calls FreeRun for any nonzero result.
int Begin(QNHOST host, QNINST instance, InsertBlock* b)
{
    Run& r = b->run;
    QNRect rect{};
    if (!InputsValid(b, false, &rect))
        return QN_ERR_NOIMAGE;
    b->targetRect = rect;
    const int W = rect.width, H = rect.height;
    b->fragmentWidth = b->fragmentImage->GetW();
    b->fragmentHeight = b->fragmentImage->GetH();
    const int w = b->fragmentWidth, h = b->fragmentHeight;

    // One entry for each column of the whole placement rectangle, even where part of it lies
    // outside the image. The composer starts reading at an offset instead.
    r.columns = ZeroBlock<int32_t>(size_t(W));
    r.fractions = ZeroBlock<uint8_t>(size_t(W));
    if (!r.columns || !r.fractions)
        return QN_ERR_MEMORY;

    WAINFO target{};
    {
        WA* out = nullptr;
        int got = QNGetOutWA(host, instance, &out);
        win::ImageRef outRef(out);
        if (got)
            return got;
        if (!out)
            return QN_ERR_NOIMAGE;
        r.target = win::NewPixelAccess(out, 0);
        if (!r.target || !out->GetInfo(&target))
            return QN_ERR_MEMORY;

        // Interpolation needs a change of scale: a 100 by 80 fragment placed in a 100 by 80
        // rectangle is taken pixel by pixel whatever the setting says.
        b->interpolate = b->interpolateSetting && (W != w || H != h);
        pixel::Rgb targetPalette[256], fragmentPalette[256];
        const int fragmentKind = b->fragmentImage->m_nKind;
        const bool targetPaletted = target.nKind == WA_KIND_PAL4 || target.nKind == WA_KIND_PAL8;
        const bool fragmentPaletted = fragmentKind == WA_KIND_PAL4 || fragmentKind == WA_KIND_PAL8;
        PaletteOrNone(out, targetPalette, targetPaletted);
        PaletteOrNone(b->fragmentImage, fragmentPalette, fragmentPaletted);
        BuildTables(targetPaletted ? targetPalette : nullptr, fragmentPaletted ? fragmentPalette : nullptr, &b->tables);
        b->dithered = IsDitheredKind(target.nKind) ? 1 : 0;
        // Has to run before ScaleMask, which walks the same column map.
        BuildColumns(w, W, b->interpolate != 0, r.columns, r.fractions);
        // Not every pair of target and fragment kinds need have a composer. A null one ends the
        // run here.
        b->composer = ComposerFor(target.nKind, fragmentKind);
        if (!b->composer)
            return QN_ERR_NOIMAGE;

        r.fragment0 = win::NewPixelAccess(b->fragmentImage, 0);
        r.mask0 = win::NewPixelAccess(b->mask, 0);
        if (!r.fragment0 || !r.mask0)
            return QN_ERR_MEMORY;
        // Blending works on two rows of the same image at once, so both the fragment image and the
        // mask get a second access.
        if (b->interpolate) {
            r.fragment1 = win::NewPixelAccess(b->fragmentImage, 0);
            r.mask1 = win::NewPixelAccess(b->mask, 0);
            if (!r.fragment1 || !r.mask1)
                return QN_ERR_MEMORY;
        }

        // The placed mask. A mask larger than the fragment image is cut to the fragment's
        // size through the scaling, so the placed mask never reaches past the rectangle.
        WA* placedImage = nullptr;
        // At equal sizes the mask itself can serve. The added reference balances the one that
        // placedRef gives up at the end of the block.
        if (W == w && H == h && b->mask->GetW() == w && b->mask->GetH() == h) {
            b->mask->AddRef();
            placedImage = b->mask;
        } else if (int s = ScaleMask(host, b, &placedImage)) {
            return s;
        }
        win::ImageRef placedRef(placedImage);
        // The mask image starts at its own 0,0 and is moved to the rectangle's corner here, so the
        // placed mask lies in target coordinates.
        b->placed = CreateMaskUsingWA(placedImage, rect.x, rect.y);
        if (!b->placed)
            return QN_ERR_MEMORY;

        // Reports how many pixels the host expects in each row, which may be fewer than the
        // rectangle is wide when part of it lies outside the image.
        r.rows = QNInitInsertProcessedRow(host, instance, &r.rowWidth);
        if (!r.rows)
            return QN_ERR_NOIMAGE;
        // A width of zero or less still gives a small block, since an empty run has to reach the
        // test for it further down.
        r.row32 = ZeroBlock<uint32_t>(size_t(std::max(r.rowWidth, 0)));
        if (!r.row32)
            return QN_ERR_MEMORY;
    }

    {
        QNFRG fragment = nullptr;
        int got = QNGetOutFrg(host, instance, &fragment);
        win::Fragment fragmentRef(fragment);
        if (got)
            return got;
        WA* out = nullptr;
        got = QNGetOutWA(host, instance, &out);
        win::ImageRef outRef(out);
        if (got)
            return got;
        // Finds the part of the output image the rows will cover. The composer needs its x
        // position to know where in the column map to begin.
        if (int g = QNGetOutRect(host, fragment, out, &b->outputRect, 1))
            return g;
    }
    // A placement wholly outside the image changes nothing.
    if (r.rowWidth <= 0 || b->outputRect.height <= 0)
        return QN_OK;
    // The rows cover only columns of the rectangle, or the column map would be read past
    // its end.
    if (b->outputRect.x < rect.x || b->outputRect.x + r.rowWidth > rect.x + W || r.rowWidth != b->outputRect.width)
        return QN_ERR_NOIMAGE;

    // Comes last because the ditherer needs the row width, which is known and checked to be
    // positive only now.
    if (b->dithered) {
        WA* out = nullptr;
        int got = QNGetOutWA(host, instance, &out);
        win::ImageRef outRef(out);
        if (got)
            return got;
        if (int s = SetUpDithering(b, out, target.nKind))
            return s;
    }
    return QN_OK;
}

}  // namespace

// Shared by the preview and the run, so both accept the same fragment, mask and rectangle. `rect`
// may be null and is written only when the result is true.
bool InputsValid(const InsertBlock* b, bool forPreview, QNRect* rect)
{
    if (forPreview && b->noPreview)
        return false;
    WAINFO fragment{}, mask{};
    if (!b->fragmentImage || !b->fragmentImage->GetInfo(&fragment) || fragment.nWidth <= 0 || fragment.nHeight <= 0)
        return false;
    // The mask may be larger than the fragment but not smaller, because rows and columns are
    // picked by the fragment's size: a 200 by 100 fragment accepts a 256 by 128 mask but not one
    // 199 wide.
    if (!b->mask || !b->mask->GetInfo(&mask) || mask.nKind != WA_KIND_GRAY || mask.nWidth < fragment.nWidth ||
        mask.nHeight < fragment.nHeight)
        return false;
    QNRect r{};
    if (!b->fragment || GetFragmentType(b->fragment) != FRG_RECT || !GetFragmentBoundRect(b->fragment, &r) ||
        r.width <= 0 || r.height <= 0)
        return false;
    if (rect)
        *rect = r;
    return true;
}

}  // namespace tavrin

using namespace tavrin;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = module;
        // The result becomes DllMain's own, so the DLL does not load if the thumbnail library
        // cannot start.
        return InitThumbnailLibrary();
    }
    // At process end the other libraries may be gone already, and the class goes with the
    // process: only an unload hands the thumbnail library back.
    if (reason == DLL_PROCESS_DETACH && !reserved)
        TermThumbnailLibrary();
    return TRUE;
}

int WINAPI ToolEntryPoint(QNHOST host)
{
    return toolentry::RegisterOneTool(host, kTool);
}

int WINAPI InsertInit(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<InsertBlock>(host, instance, [&](InsertBlock* b) {
        b->preview.check = 1;
        // Without stored settings the tool starts with interpolation on and dithering type 1.
        b->interpolateSetting = QNGetProfileInt(host, kSection, "Interpolate", 1);
        b->ditheringType = ClampDithering(QNGetProfileInt(host, kSection, "DitheringType", 1));
        return int(QN_OK);
    });
}

int WINAPI InsertTerminate(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<InsertBlock>(host, instance, [&](InsertBlock* b) {
        // Covers a run that was begun but never ended. The preview is released separately, as it
        // outlives single runs.
        FreeRun(host, instance, b);
        ReleasePreview(host, b);
        QNWriteProfileInt(host, kSection, "DitheringType", b->ditheringType);
        QNWriteProfileInt(host, kSection, "Interpolate", b->interpolateSetting);
        return int(QN_OK);
    });
}

int WINAPI InsertSetParameter(QNHOST host, QNINST instance, int id, int index, void* value)
{
    return toolentry::WithBlock<InsertBlock>(host, instance, [&](InsertBlock* b) {
        // The default handling comes first so that the code below sees the new value in the block.
        // Its result is returned unchanged, and the pane and preview are refreshed even when it
        // reports an error.
        const int r = QNDefSetParameter(host, instance, id, index, value);
        if (id == QN_PARAM_FRAGMENT) {
            // A fragment set as the placement has its inversion switched off. The field can also
            // be null here, when the fragment was taken away.
            if (b->fragment)
                SetFrgInversion(b->fragment, FALSE);
            if (b->pane)
                ShowPreviewCheck(b);
        }
        UpdatePreview(host, b);
        if (id == 0 || id == 1)
            RefreshThumbnail(host, b);
        if ((id == 0 || id == 1 || id == QN_PARAM_INIMAGE) && b->pane) {
            const int hasTarget = b->target ? 1 : 0;
            const int kind = b->target ? b->target->m_nKind : 0;
            // Refills only when the presence or the kind of the target differs from the last fill,
            // so changing one 8-bit paletted target for another leaves the list alone.
            if (!b->list.filled || b->list.hadTarget != hasTarget || b->list.targetKind != kind)
                FillDitheringList(b);
        }
        return r;
    });
}

int WINAPI InsertProcessEnd(QNHOST host, QNINST instance);

int WINAPI InsertProcessBegin(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<InsertBlock>(host, instance, [&](InsertBlock* b) {
        // Clears what an earlier run may have left if it was not ended, since Begin overwrites the
        // pointers without releasing them.
        FreeRun(host, instance, b);
        // This inner guard turns an exception from Begin into a return code at this point, so the
        // cleanup below still runs for a half-built run.
        const int r = win::Guard(toolentry::kEntryCodes, [&] { return Begin(host, instance, b); });
        if (r)
            FreeRun(host, instance, b);
        return r;
    });
}

int WINAPI InsertPreprocessRow(QNHOST host, QNINST instance, int c)
{
    return toolentry::WithBlock<InsertBlock>(host, instance, [&](InsertBlock* b) {
        Run& r = b->run;
        // True before a successful Begin and after FreeRun, so a row cannot be composed from
        // released accesses.
        if (!r.rows || !b->composer)
            return int(QN_ERR_NOIMAGE);
        // The rectangle lies outside the image: there is nothing to compose, and the row is passed
        // on at once.
        if (r.rowWidth <= 0)
            return QNInsertProcessedRow(host, instance, c, reinterpret_cast<const DWORD*>(r.row32), r.rows);
        const int h = b->fragmentHeight;
        // Turns the image row into a position within the rectangle, so row 60 with a rectangle
        // starting at y = 50 is position 10. The 64-bit subtraction cannot overflow when y is
        // strongly negative.
        const SourcePick pick = PickSource(int64_t(c) - b->targetRect.y, h, b->targetRect.height, b->interpolate != 0);
        const int next = NextPlace(pick.place, h);
        ComposeRow row{};
        row.target = win::SafeGetRow(c, r.target);
        row.fragment0 = win::SafeGetRow(pick.place, r.fragment0);
        row.mask0 = win::SafeGetRow(pick.place, r.mask0);
        row.fragment1 = b->interpolate ? win::SafeGetRow(next, r.fragment1) : row.fragment0;
        row.mask1 = b->interpolate ? win::SafeGetRow(next, r.mask1) : row.mask0;
        if (!row.target || !row.fragment0 || !row.mask0 || !row.fragment1 || !row.mask1 || pick.place >= h)
            return int(QN_ERR_MEMORY);
        row.fy = pick.fraction;
        row.columns = r.columns;
        row.fractions = r.fractions;
        // Number of column map entries to skip on the left: a rectangle at x = -20 with output
        // from x = 0 starts at entry 20.
        row.first = b->outputRect.x - b->targetRect.x;
        row.outX = b->outputRect.x;
        row.count = r.rowWidth;
        row.fragmentWidth = b->fragmentWidth;
        row.interpolate = b->interpolate != 0;
        if (!b->dithered) {
            // The composer gets one output and a null for the other: finished DWORD pixels here,
            // or bytes for the ditherer in the branch below.
            b->composer(row, b->tables, r.row32, nullptr);
        } else {
            b->composer(row, b->tables, nullptr, r.ditherIn);
            if (!DitherRow(r.ditherIn, r.ditherOut, r.ditherer))
                return int(QN_ERR_MEMORY);
            // Widens each dithered byte to a DWORD with 1 in its top byte, so an output of 5
            // becomes 0x01000005.
            for (int i = 0; i < r.rowWidth; ++i)
                r.row32[i] = 0x01000000u + r.ditherOut[i];
        }
        return QNInsertProcessedRow(host, instance, c, reinterpret_cast<const DWORD*>(r.row32), r.rows);
    });
}

int WINAPI InsertProcessEnd(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<InsertBlock>(host, instance, [&](InsertBlock* b) {
        // A placed mask exists only if Begin got that far, so a failed or cancelled scaling leaves
        // the window's selection as it was.
        if (b->placed) {
            WA* out = nullptr;
            if (QNGetOutWA(host, instance, &out) != QN_OK) {
                if (out)
                    out->Release();
                // Failing to get the output image only means that no selection is set. The host's
                // error is cleared, as this function goes on to report success.
                QNResetError(host);
            } else {
                HWND window = out ? QNSearchWAImageWnd(host, out, 0, 0) : nullptr;
                if (out)
                    out->Release();
                if (window) {
                    // The placed mask is wrapped as the single item of a complex fragment. This
                    // has to happen before FreeRun below deletes b->placed.
                    FRGITEM item{FRGOP_ADD, b->placed};
                    win::Fragment combined(CreateComplexFrg(1, &item));
                    if (combined) {
                        QNSetImageFrg(host, window, combined.get(), 0);
                        if (int* paint = QNGetImageFragPaintStruct(host, window, 0))
                            paint[0] = 3;
                    }
                }
            }
        }
        FreeRun(host, instance, b);
        if (b->pane) {
            // With the pane open the preview switch is turned off after a run, and UpdatePreview
            // then removes the overlay, so it no longer lies over the written result.
            b->preview.check = 0;
            ShowPreviewCheck(b);
            UpdatePreview(host, b);
        }
        return int(QN_OK);
    });
}

int WINAPI InsertHelp(QNHOST host, int, QNINST)
{
    return win::Guard(int(QN_OK), [&] {
        QNCallStandardHelp(host, g_module, IDS_INSERT_HELP_TOPIC);
        return int(QN_OK);
    });
}

}  // extern "C"
