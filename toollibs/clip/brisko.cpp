// brisko.dll: the clip tool "Clip_image" of the tool interface. It crops the image to a
// rectangle into a new image; while its pane is shown the rectangle follows the image
// window's selection, which the user may draw anew or take back.
#include "cliptool.h"

#include <string.h>

#include "win/fragment.h"
#include "win/pixel_access.h"
#include "pixelrows.h"
#include "qdlang.h"
#include "toolentry.h"

namespace brisko {

// Copies a rectangle of the source image row by row into the host's new image and ties that
// rectangle to the selection in the input image's window. ClipInit loads a starting rectangle, and
// ClipSetParameter changes it or the selection. A run then goes through ClipProcessBegin,
// ClipPreprocessRow for the rows and ClipProcessEnd, in that order. What an instance knows is kept
// in its ClipBlock, where Begin fills the fields of a run and FreeRun clears them. The window's
// own state word, reached through ImageWindow, tells whether its selection is new, old or absent.
HMODULE g_module;

namespace {

#define P(id, type, flags, field) QD_TOOL_PARAM(ClipBlock, id, type, flags, field)

const ToolParamDescriptor kSource = P(QN_PARAM_SRCIMAGE, QN_PT_IMAGE, 0, source);
const ToolParamDescriptor kInput = P(QN_PARAM_INIMAGE, QN_PT_IMAGE, 2, input);
const ToolParamDescriptor kOutput = P(QN_PARAM_OUTIMAGE, QN_PT_IMAGE, 0, output);
const ToolParamDescriptor kResultSize = P(QN_PARAM_RESULTSIZE, QN_PT_POINT, 2, resultSize);
#undef P
// The selection and the rectangle are tied to no field of the block, unlike the parameters above;
// ClipGetParameter and ClipSetParameter work them out themselves.
const ToolParamDescriptor kSelection = {QN_PARAM_SELECTION, 0, QN_PT_FRAGMENT, 1, 6, 0};
const ToolParamDescriptor kRect = {0, 0, QN_PT_RECT, 1, 6, 0};
const ToolParamDescriptor* const kParams[] = {&kSource, &kInput, &kOutput, &kResultSize, &kSelection, &kRect, nullptr};
const ToolUIDescriptor kPane = {0, 0, QN_PANE_DIALOG, IDS_TOOL_PANE_PROC, IDD_TOOL_PANE, 0};
const ToolUIDescriptor* const kPanes[] = {&kPane, nullptr};
const DWORD kFirst[6] = {2, 0, 0, 0, 0, 0};
const DWORD kZeros[6] = {0, 0, 0, 0, 0, 0};
const DWORD kNewImage[6] = {1, 1, 1, 1, 1, 0};

const ToolDescriptor kTool = {0x300, IDS_TOOL_NAME, IDS_TOOL_IMAGE_KEY, IDS_TOOL_ENTRY_NAMES,
                              QN_SIZE_AND_KINDS(sizeof(ClipBlock), 0x1F),
                              kFirst, kZeros, kNewImage, kParams, kPanes};

// Whoever returns QN_ERR_MESSAGE first leaves one of these in the block's error field to say what
// went wrong.
enum Error { kNone = 0, kEmpty = 1, kNoImage = 2, kNotRectangle = 3 };

// Converts count pixels, starting at the rectangle's left edge, to 32 bits each. The count must
// fit both the rectangle and rowBuffer, which the caller ensures.
void CropRow(ClipBlock* b, const BYTE* source, int count)
{
    toolrows::ConvertRow(b->sourceKind, source, b->rect.x, count, reinterpret_cast<uint32_t*>(b->rowBuffer));
}

// Serves the normal end of a run and also a Begin that got only part of what it needs. Clearing
// the fields keeps a second call from releasing anything twice, and the null routine makes
// ClipPreprocessRow refuse further rows.
void FreeRun(QNHOST host, QNINST instance, ClipBlock* b)
{
    if (b->rowBuffer)
        GlobalFree(b->rowBuffer);
    b->rowBuffer = nullptr;
    if (b->rows)
        QNEndInsertProcessedRow(host, instance, b->rows);
    b->rows = nullptr;
    win::FreePixelAccess(b->reader);
    b->reader = nullptr;
    b->routine = nullptr;
}

int Begin(QNHOST host, QNINST instance, ClipBlock* b)
{
    WAINFO info{};
    if (!b->source || !b->source->GetInfo(&info)) {
        b->error = kNoImage;
        return QN_ERR_MESSAGE;
    }
    ClipRect cut = CutToImage(ClipRect{b->rect.x, b->rect.y, b->rect.width, b->rect.height}, info.nWidth, info.nHeight);
    // The cut rectangle replaces the one in the block, because the row code takes its offsets and
    // width from there.
    b->rect = QNRect{cut.x, cut.y, cut.cx, cut.cy};
    if (cut.cx <= 0 || cut.cy <= 0) {
        b->error = kEmpty;
        return QN_ERR_MESSAGE;
    }
    int length = 0;
    b->rows = QNInitInsertProcessedRow(host, instance, &length);
    if (!b->rows)
        return QN_ERR_NOIMAGE;
    b->rowLength = length;
    // GPTR zeroes the buffer, so pixels beyond the rectangle's width stay 0 if the host's row is
    // longer. A length of 0 still gets room for one pixel.
    b->rowBuffer = static_cast<DWORD*>(GlobalAlloc(GPTR, sizeof(DWORD) * size_t(length > 0 ? length : 1)));
    b->reader = win::NewPixelAccess(b->source, 0);
    if (!b->rowBuffer || !b->reader) {
        // The row insertion is already open here, so a failure has to go through FreeRun to close
        // it.
        FreeRun(host, instance, b);
        return QN_ERR_MEMORY;
    }
    b->sourceKind = info.nKind;
    // Set last, since a non-null routine is the sign that a run is ready for rows.
    b->routine = CropRow;
    return QN_OK;
}

// Parameter -22 while the pane is shown: the fragment becomes the window's new selection.
int SetSelection(QNHOST host, QNINST instance, ClipBlock* b, QNFRG fragment)
{
    HWND window;
    int* state;
    // With no window, an inactive pane or a terminated tool the request is dropped and still
    // reported as a success.
    if (!ImageWindow(host, b, &window, &state) || !b->paneActive || b->terminated)
        return QN_OK;
    // A null fragment is allowed and takes the selection back. The type is checked before anything
    // is freed, so a refused fragment leaves the old selection in place.
    if (fragment && GetFragmentType(fragment) != FRG_RECT) {
        b->error = kNotRectangle;
        return QN_ERR_MESSAGE;
    }
    QNFreeImageFrg(host, window, 0, 1);
    if (fragment) {
        // The window is given a duplicate, not the caller's own handle.
        if (win::Fragment copy{CreateFragmentIndirect(fragment)})
            QNSetImageFrg(host, window, copy.get(), 0);
        state[0] = kNewSelection;
    } else {
        state[0] = kNoSelection;
    }
    Refresh(host, instance, b, true);
    return QN_OK;
}

}  // namespace

// One status bar source is shared by the instances: ClipInit acquires it and ClipTerminate
// releases it, so the two calls have to stay paired.
SharedSource& StatusSource()
{
    static SharedSource source;
    return source;
}

// The rectangle is stored as given and only the result size is cut to the input image. That lets
// the same rectangle be measured again when another image arrives. Without an input the size is 0
// x 0.
void SetRect(ClipBlock* b, const QNRect& r)
{
    b->rect = r;
    if (b->input) {
        ClipRect cut = CutToImage(ClipRect{r.x, r.y, r.width, r.height}, b->input->GetW(), b->input->GetH());
        b->resultSize[0] = cut.cx;
        b->resultSize[1] = cut.cy;
    } else {
        b->resultSize[0] = b->resultSize[1] = 0;
    }
}

// Both outputs are written even when the answer is false, and one or both are then null; use them
// only after true.
bool ImageWindow(QNHOST host, ClipBlock* b, HWND* window, int** state)
{
    *window = b->input ? QNSearchWAImageWnd(host, b->input, 0, 0) : nullptr;
    *state = *window ? QNGetImageFragPaintStruct(host, *window, 1) : nullptr;
    return *window && *state;
}

// The caller owns the returned fragment and has to free it, which the callers here do with
// win::Fragment. Null means no window, no selection or a failed copy.
QNFRG CurrentSelection(QNHOST host, ClipBlock* b)
{
    HWND window;
    int* state;
    if (!ImageWindow(host, b, &window, &state))
        return nullptr;
    QNFRG fragment = nullptr;
    if (state[0] == kOldSelection) {
        fragment = QNGetImageFrg(host, window, 1, 1);
        // A window whose selection no tool has changed keeps it as its current one.
        if (!fragment)
            fragment = QNGetImageFrg(host, window, 0, 1);
    } else if (state[0] == kNewSelection) {
        fragment = QNGetImageFrg(host, window, 0, 1);
    }
    if (fragment && IsFrgInverted(fragment)) {
        // The wrapper takes over the inverted fragment and frees it at the end of the block, while
        // a copy with the inversion switched off is returned: the plain shape is what gets
        // cropped.
        win::Fragment inverted(fragment);
        fragment = CreateFragmentIndirect(inverted.get());
        if (fragment)
            SetFrgInversion(fragment, FALSE);
    }
    return fragment;
}

}  // namespace brisko

using namespace brisko;

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = module;
    return TRUE;
}

int WINAPI ToolEntryPoint(QNHOST host)
{
    return toolentry::RegisterOneTool(host, kTool);
}

int WINAPI ClipInit(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<ClipBlock>(host, instance, [&](ClipBlock* b) {
        StatusSource().Acquire([&] { return QNRegisterSBSource(host, 2, 100, 1); });
        QNRect r{QNGetProfileInt(host, "Clip", "X", 0), QNGetProfileInt(host, "Clip", "Y", 0),
                 QNGetProfileInt(host, "Clip", "CX", 0), QNGetProfileInt(host, "Clip", "CY", 0)};
        // Negative stored sizes become 0, but x and y may stay negative, since the rectangle is
        // cut to the image later.
        if (r.width < 0)
            r.width = 0;
        if (r.height < 0)
            r.height = 0;
        SetRect(b, r);
        return int(QN_OK);
    });
}

int WINAPI ClipTerminate(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<ClipBlock>(host, instance, [&](ClipBlock* b) {
        StatusSource().Release([&](int id) { QNUnregisterSBSource(host, id); });
        // From here on SetSelection leaves the image window alone.
        b->terminated = 1;
        return int(QN_OK);
    });
}

int WINAPI ClipGetParameter(QNHOST host, QNINST instance, int id, int, void* destination)
{
    return toolentry::WithBlock<ClipBlock>(host, instance, [&](ClipBlock* b) {
        if (!destination)
            return int(QN_ERR_PARAMVALUE);
        if (id == QN_PARAM_SELECTION) {
            win::Fragment fragment(CurrentSelection(host, b));
            QNFRG given = fragment.get();
            // The fragment belongs to the wrapper, so the host has to copy it before this scope
            // ends.
            return QNCopyParameter(host, destination, &given, QN_PT_FRAGMENT, 0);
        }
        if (id != 0)
            return int(QN_ERR_PARAMID);
        QNRect r = b->rect;
        // While the pane has a window, the selection on screen counts and not the stored
        // rectangle; with nothing selected the answer is all zeros.
        if (b->paneWindow) {
            r = QNRect{0, 0, 0, 0};
            if (win::Fragment fragment{CurrentSelection(host, b)})
                GetFragmentBoundRect(fragment.get(), &r);
        }
        memcpy(destination, &r, sizeof r);
        return int(QN_OK);
    });
}

int WINAPI ClipSetParameter(QNHOST host, QNINST instance, int id, int index, void* value)
{
    return toolentry::WithBlock<ClipBlock>(host, instance, [&](ClipBlock* b) {
        switch (id) {
        case 0: {
            if (!value)
                return int(QN_ERR_PARAMVALUE);
            QNRect r;
            memcpy(&r, value, sizeof r);
            // With the pane open the rectangle becomes a fragment and is set through the host as
            // the selection parameter, so it meets the same checks and refresh as any selection.
            // The block's rectangle is not touched here.
            if (b->paneWindow) {
                win::Fragment fragment(CreateRectFrg(&r, FALSE));
                if (!fragment)
                    return int(QN_ERR_MEMORY);
                QNFRG given = fragment.get();
                return QNSetParameter(host, instance, QN_PARAM_SELECTION, 0, &given);
            }
            SetRect(b, r);
            return int(QN_OK);
        }
        case QN_PARAM_SELECTION:
            if (!value)
                return int(QN_ERR_PARAMVALUE);
            return SetSelection(host, instance, b, *static_cast<QNFRG*>(value));
        // The result size is derived in SetRect, so a value from outside is accepted and ignored.
        case QN_PARAM_RESULTSIZE:
            return int(QN_OK);
        case QN_PARAM_INIMAGE: {
            int r = QNDefSetParameter(host, instance, id, index, value);
            // The default handler has to store the new image first; setting the unchanged
            // rectangle again then works out the result size against it.
            SetRect(b, b->rect);
            Refresh(host, instance, b, true);
            return r;
        }
        default:
            return QNDefSetParameter(host, instance, id, index, value);
        }
    });
}

int WINAPI ClipProcessBegin(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<ClipBlock>(host, instance, [&](ClipBlock* b) {
        return Begin(host, instance, b);
    });
}

int WINAPI ClipPreprocessRow(QNHOST host, QNINST instance, int row)
{
    return win::Guard(toolentry::kEntryCodes, [&] {
        ClipBlock* b = Block(host, instance);
        if (!b || !b->routine)
            return int(QN_ERR_NOIMAGE);
        // Rows are counted from the top of the result: with rect.y = 40, row 0 reads source row
        // 40.
        const BYTE* source = win::SafeGetRow(row + b->rect.y, b->reader);
        if (!source)
            return int(QN_ERR_MEMORY);
        // The smaller of the two widths keeps the reading inside the rectangle and the writing
        // inside the buffer.
        b->routine(b, source, b->rowLength < b->rect.width ? b->rowLength : b->rect.width);
        return QNInsertProcessedRow(host, instance, row, b->rowBuffer, b->rows);
    });
}

int WINAPI ClipProcessEnd(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<ClipBlock>(host, instance, [&](ClipBlock* b) {
        FreeRun(host, instance, b);
        HWND window;
        int* state;
        if (ImageWindow(host, b, &window, &state)) {
            // The selection is fetched before slot 0 is freed and before the state changes,
            // because CurrentSelection depends on both. It then moves to slot 1 as the old
            // selection, where a later call looks first.
            win::Fragment fragment(CurrentSelection(host, b));
            QNFreeImageFrg(host, window, 0, 1);
            QNSetImageFrg(host, window, fragment.get(), 1);
            state[0] = kOldSelection;
            Refresh(host, instance, b, true);
        }
        return int(QN_OK);
    });
}

int WINAPI ClipHelp(QNHOST host, int code, QNINST instance)
{
    return toolentry::KeptBlockHelp<ClipBlock>(host, g_module, code, instance, IDS_CLIP_ERROR_FIRST, 128, "Clip Tool",
                                                IDS_CLIP_HELP_TOPIC);
}

}  // extern "C"
