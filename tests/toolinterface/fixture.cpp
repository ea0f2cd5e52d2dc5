// A tool library for the tests of the tool interface, written as a tool library of the
// suite is: a static registration record per tool, entry points exported under the names
// of its string table, every entry fetching its instance block first, a kept message for
// Help 10, a row hand-back, an option pane and a hook procedure. It logs the calls it sees.
// Built a second time with FIXTURE_BROKEN: a record the interface must refuse.
#include "fixture.h"

#include "qdlang.h"
#include "win/fragment.h"
#include "win/image_ref.h"

#include <stddef.h>
#include <stdlib.h>

#include <string>

namespace {

// This library's own module, kept so that FixHelp loads its strings from here and not from the
// program that loaded the library.
HMODULE g_module;
std::string g_log;

// Entries follow call order, each ended by a semicolon, as in "Init;Set(0);Begin;".
void Log(const std::string& what) { g_log += what + ";"; }

// The instance data is reached anew on each call and not cached. Null means there is no block,
// which the entries answer with QN_ERR_NOTREGISTERED and the pane procedure with 0.
FixtureBlock* Block(QNHOST host, QNINST inst)
{
    return static_cast<FixtureBlock*>(QNGetDataAddress(host, inst));
}

// Ties a parameter id to the byte offset of its field in FixtureBlock, so fields can be moved
// without touching the table. The type must match the field, since the macro does not check it.
#define P(id, type, flags, field) \
    { id, 0, type, 1, flags, int32_t(offsetof(FixtureBlock, field)) }

const ToolParamDescriptor kInput = P(QN_PARAM_INIMAGE, QN_PT_IMAGE, 2, input);
const ToolParamDescriptor kSource = P(QN_PARAM_SRCIMAGE, QN_PT_IMAGE, 0, source);
const ToolParamDescriptor kOutput = P(QN_PARAM_OUTIMAGE, QN_PT_IMAGE, 0, output);
const ToolParamDescriptor kSelection = P(QN_PARAM_FRAGMENT, QN_PT_FRAGMENT, 26, selection);
const ToolParamDescriptor kSize = P(QN_PARAM_RESULTSIZE, QN_PT_POINT, 2, size);
const ToolParamDescriptor kDpi = P(QN_PARAM_RESULTDPI, QN_PT_VALUE_B, 2, dpi);
const ToolParamDescriptor kAction = P(0, QN_PT_INT, 2, action);
const ToolParamDescriptor kValue1 = P(1, QN_PT_VALUE, 2, value1);
const ToolParamDescriptor kConvention = P(2, QN_PT_INT_B, 2, convention);
const ToolParamDescriptor kValue4 = P(3, QN_PT_VALUE_B, 2, value4);
const ToolParamDescriptor kPoint = P(4, QN_PT_POINT, 2, point);
const ToolParamDescriptor kRect = P(5, QN_PT_RECT, 2, rect);
const ToolParamDescriptor kFragment = P(6, QN_PT_FRAGMENT, 2, fragment);
const ToolParamDescriptor kImage = P(7, QN_PT_IMAGE, 2, image);
// Has no field of its own: offset 0 is really the place of input. FixSetParameter and
// FixGetParameter therefore handle id 8 themselves, before any default handling.
const ToolParamDescriptor kOwned = {8, 0, QN_PT_INT, 1, 6, 0};
const ToolParamDescriptor kQuiet = P(QN_PARAM_QUIET, QN_PT_INT, 0, quiet);
#ifdef FIXTURE_BROKEN
// Starts 4 bytes before the end of the block, where a rectangle cannot fit, so the record points
// outside its own instance data.
const ToolParamDescriptor kOutside = {9, 0, QN_PT_RECT, 1, 2, int32_t(sizeof(FixtureBlock) - 4)};
#endif

const ToolParamDescriptor* const kParams[] = {
    &kInput, &kSource, &kOutput, &kSelection, &kSize, &kDpi, &kAction, &kValue1, &kConvention,
    &kValue4, &kPoint, &kRect, &kFragment, &kImage, &kOwned, &kQuiet,
#ifdef FIXTURE_BROKEN
    &kOutside,
#endif
    nullptr};
// No output, selection or size places: this tool takes an image and an action only.
const ToolParamDescriptor* const kMinimalParams[] = {&kInput, &kAction, nullptr};
// A tool that produces a fragment, as the flip tool does: no places for -5, -1 and -15; its
// output fragment -8 (answered by its GetParameter) shares the place of the selection -6.
const ToolParamDescriptor kOutFragment = P(QN_PARAM_OUTFRAGMENT, QN_PT_FRAGMENT, 28, selection);
const ToolParamDescriptor kSelectionShared = P(QN_PARAM_FRAGMENT, QN_PT_FRAGMENT, 24, selection);
const ToolParamDescriptor* const kFragmentParams[] = {&kInput, &kOutFragment, &kSelectionShared, &kAction,
                                                      &kConvention, nullptr};

const ToolUIDescriptor kPane = {0, 0, QN_PANE_DIALOG, 250, 100, 0};
const ToolUIDescriptor kHook = {0, 0, QN_PANE_HOOK, 251, 1, 0};
// These lists end with a null pointer, so a tool without panes still needs kNoPanes.
const ToolUIDescriptor* const kPanes[] = {&kHook, &kPane, nullptr};
const ToolUIDescriptor* const kNoPanes[] = {nullptr};

const DWORD kZeros[6] = {0, 0, 0, 0, 0, 0};
const DWORD kInPlace[6] = {0, 0, 0, 0, 0, 0};
const DWORD kNewImage[6] = {1, 1, 1, 1, 1, 0};
const DWORD kFragmentStyle[6] = {0x10, 0x10, 0x10, 0x10, 0x10, 0};

// The size given must be that of FixtureBlock, because the offsets in kParams and the cast in
// Block both rely on it.
const ToolDescriptor kInPlaceTool = {
    0x300, 100, 10000, 200, QN_SIZE_AND_KINDS(sizeof(FixtureBlock), 0x1F),
    kZeros, kZeros, kInPlace, kParams, kPanes};
// Shares the parameters and entry points' behaviour with the in-place tool; the style array and
// the missing panes set it apart.
const ToolDescriptor kNewImageTool = {
    0x300, 110, 10000, 200, QN_SIZE_AND_KINDS(sizeof(FixtureBlock), 0x1F),
    kZeros, kZeros, kNewImage, kParams, kNoPanes};
const ToolDescriptor kFragmentTool = {
    0x210, 130, 10000, 200, QN_SIZE_AND_KINDS(sizeof(FixtureBlock), 0x1F),
    kZeros, kZeros, kFragmentStyle, kFragmentParams, kNoPanes};
// No Terminate, GetParameter or PreprocessRow; grey and truecolor images only.
const ToolDescriptor kMinimalTool = {
    0x300, 120, 10000, 230, QN_SIZE_AND_KINDS(sizeof(FixtureBlock), 0x18),
    kZeros, kZeros, kInPlace, kMinimalParams, kNoPanes};

// Ends a run from any state: after FixProcessEnd, after a failed FixProcessBegin or from
// FixTerminate. Both pointers are cleared, so a second call does nothing; the row hand-back is
// ended only if it was started.
void FreeRun(QNHOST host, QNINST inst, FixtureBlock* b)
{
    free(b->rowBuffer);
    b->rowBuffer = nullptr;
    if (b->rows)
        QNEndInsertProcessedRow(host, inst, b->rows);
    b->rows = nullptr;
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = module;
    return TRUE;
}

// The pointer belongs to g_log and holds only until the next logged call or FixtureClearLog; a
// caller that needs the text longer must copy it.
__declspec(dllexport) const char* FixtureLog() { return g_log.c_str(); }
__declspec(dllexport) void FixtureClearLog() { g_log.clear(); }

// Stops at the first tool refused and returns that result, so later tools are not registered. With
// FIXTURE_BROKEN the bad descriptor is in kParams, which the first tool already uses.
int WINAPI ToolEntryPoint(QNHOST host)
{
    int r = QNRegisterTool(host, &kInPlaceTool);
    if (r == QN_OK)
        r = QNRegisterTool(host, &kNewImageTool);
    if (r == QN_OK)
        r = QNRegisterTool(host, &kMinimalTool);
    if (r == QN_OK)
        r = QNRegisterTool(host, &kFragmentTool);
    return r;
}

int WINAPI FixInit(QNHOST host, QNINST inst)
{
    FixtureBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    // The count of finished runs survives the instance through the profile: with 4 stored and two
    // runs completed, FixTerminate writes 6.
    b->runs = QNGetProfileInt(host, "Fixture Tool", "Runs", 0);
    Log("Init");
    return QN_OK;
}

int WINAPI FixTerminate(QNHOST host, QNINST inst)
{
    FixtureBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    // Releases what a run left behind if it began but never reached FixProcessEnd.
    FreeRun(host, inst, b);
    QNWriteProfileInt(host, "Fixture Tool", "Runs", b->runs);
    Log("Term");
    return QN_OK;
}

int WINAPI FixSetParameter(QNHOST host, QNINST inst, int id, int index, void* value)
{
    FixtureBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    Log("Set(" + std::to_string(id) + ")");
    // Parameter 8 is stored by hand, with index ignored; the others go to the default handling,
    // which works from the descriptors.
    if (id == 8) {
        if (!value)
            return QN_ERR_PARAMVALUE;
        b->toolOwned = *static_cast<int*>(value);
        return QN_OK;
    }
    return QNDefSetParameter(host, inst, id, index, value);
}

int WINAPI FixGetParameter(QNHOST host, QNINST inst, int id, int index, void* dest)
{
    FixtureBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    Log("Get(" + std::to_string(id) + ")");
    if (id == QN_PARAM_OUTFRAGMENT) {
        // The rectangle around the selection, or the whole image without one.
        QNRect r{0, 0, b->input ? b->input->GetW() : 0, b->input ? b->input->GetH() : 0};
        // An inverted selection covers what lies outside its shape, so its bounding rectangle
        // would not describe it; the whole image stands in, as it does without a selection.
        if (b->selection && !IsFrgInverted(b->selection))
            GetFragmentBoundRect(b->selection, &r);
        QNFRG rect = CreateRectFrg(&r, FALSE);
        int result = rect ? QNCopyParameter(host, dest, &rect, QN_PT_FRAGMENT, 0) : int(QN_ERR_MEMORY);
        // The rectangle is this function's temporary and is deleted whether or not the copy
        // succeeded.
        if (rect)
            DeleteFragment(rect);
        return result;
    }
    if (id != 8)
        return QN_ERR_PARAMID;
    // The added 1000 lets a test tell that a read went through this entry: a value set as 5 reads
    // back as 1005.
    int value = b->toolOwned + 1000;
    return QNCopyParameter(host, dest, &value, QN_PT_INT, 0);
}

int WINAPI FixProcessBegin(QNHOST host, QNINST inst)
{
    FixtureBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    Log("Begin");
    // Refuses before anything is acquired, so there is nothing to free. The message number waits
    // in the block until FixHelp shows or forgets it.
    if (b->action == FIXTURE_REFUSE) {
        b->keptMessage = 300;
        return QN_ERR_MESSAGE;
    }
    if (!b->input)
        return QN_ERR_NOIMAGE;
    // Also fills in rowWidth, which sizes the buffer below. From here on a failure has to go
    // through FreeRun to end the hand-back.
    b->rows = QNInitInsertProcessedRow(host, inst, &b->rowWidth);
    if (!b->rows)
        return QN_ERR_NOIMAGE;
    // Where the rows go: the output fragment's rectangle in the output image.
    QNFRG fragment = nullptr;
    WA* out = nullptr;
    int r = QNGetOutFrg(host, inst, &fragment);
    win::Fragment fragmentRef(fragment);
    // Each step runs only if the one before succeeded, so r keeps the first error. Both handles
    // start as null so that the wrappers get a defined value even when a call was skipped.
    if (r == QN_OK)
        r = QNGetOutWA(host, inst, &out);
    win::ImageRef outRef(out);
    if (r == QN_OK)
        r = QNGetOutRect(host, fragment, out, &b->out, 1);
    if (r == QN_OK) {
        // Asks for at least one element, because calloc may return null for a size of zero and
        // that would be taken for lack of memory.
        b->rowBuffer = static_cast<DWORD*>(calloc(size_t(b->rowWidth > 0 ? b->rowWidth : 1), sizeof(DWORD)));
        if (!b->rowBuffer)
            r = QN_ERR_MEMORY;
    }
    if (r != QN_OK)
        FreeRun(host, inst, b);
    return r;
}

int WINAPI FixPreprocessRow(QNHOST host, QNINST inst, int row)
{
    FixtureBlock* b = Block(host, inst);
    // A null row buffer means no run is under way, so a row outside begin and end is refused.
    if (!b || !b->rowBuffer)
        return QN_ERR_NOTREGISTERED;
    Log("Row(" + std::to_string(row) + ")");
    // Compared with the top of the output rectangle, not with 0: with out.y at 10, row 10 passes
    // and row 11 fails.
    if (b->action == FIXTURE_ROW_FAILS && row > b->out.y)
        return QN_ERR_MEMORY;
    // Index i counts from the left of the output rectangle, while the pattern uses image columns.
    // With out.x at 4, i = 3 is column 7, so the colour convention gives red 51; in row 2 the
    // pixel is 0x00666633.
    for (int i = 0; i < b->rowWidth; ++i)
        b->rowBuffer[i] = FixturePixel(b->convention, b->out.x + i, row);
    return QNInsertProcessedRow(host, inst, row, b->rowBuffer, b->rows);
}

int WINAPI FixProcessEnd(QNHOST host, QNINST inst)
{
    FixtureBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    Log("End");
    FreeRun(host, inst, b);
    // Counted in memory only; FixTerminate writes it to the profile.
    ++b->runs;
    return QN_OK;
}

int WINAPI FixHelp(QNHOST host, int code, QNINST inst)
{
    FixtureBlock* b = Block(host, inst);
    if (!b)
        return QN_ERR_NOTREGISTERED;
    Log("Help(" + std::to_string(code) + ")");
    // The text appears only if FixProcessBegin kept a message. It is cleared below after showing
    // or forgetting, so a refusal is reported at most once.
    if (code == QN_HELP_SHOWMESSAGE && b->keptMessage) {
        char text[128], caption[64];
        LoadLangString(g_module, UINT(b->keptMessage), text, sizeof text);
        LoadLangString(g_module, 301, caption, sizeof caption);
        QNErrorMessageBox(host, nullptr, text, caption, 0, 0x2010);
    }
    if (code == QN_HELP_SHOWMESSAGE || code == QN_HELP_FORGETMESSAGE)
        b->keptMessage = 0;
    return QN_OK;
}

LRESULT WINAPI FixPaneProc(QNHOST host, HWND pane, QNINST inst, UINT message, WPARAM wParam, LPARAM lParam)
{
    FixtureBlock* b = Block(host, inst);
    if (!b)
        return 0;
    switch (message) {
    case QN_PANE_SHOWN:
        // The handle is kept because WM_COMMAND does not carry it, yet the id shift is needed
        // there to recognise the check box.
        b->pane = reinterpret_cast<QNPANE>(lParam);
        b->paneWindow = pane;
        // Controls get their template id plus the pane's shift: with a shift of 1000, box 101 is
        // found as 1101. The box is set from the block each time the pane is shown.
        CheckDlgButton(pane, 101 + QNGetPaneIDShift(host, b->pane), b->quiet ? BST_CHECKED : BST_UNCHECKED);
        Log("Pane(1234," + std::to_string(QNGetPaneIDShift(host, b->pane)) + ")");
        return 1;
    case QN_PANE_HIDDEN:
        b->pane = nullptr;
        b->paneWindow = nullptr;
        Log("Pane(1235)");
        return 1;
    case QN_PANE_ACTIVE:
        Log("Pane(1239," + std::to_string(wParam) + ")");
        return 0;
    case WM_COMMAND:
        // The low word is the control's id and the high word the notification, so other controls
        // and other notifications of this box fall through to 0.
        if (LOWORD(wParam) == 101 + QNGetPaneIDShift(host, b->pane) && HIWORD(wParam) == BN_CLICKED) {
            // Writes the field behind kQuiet, so the pane and the parameter share one value.
            b->quiet = IsDlgButtonChecked(pane, LOWORD(wParam)) == BST_CHECKED;
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

int WINAPI FixHookProc(QNHOST host, QNHOOKMSG* message, QNINST, LRESULT* result)
{
    // Returning 1 marks the message as handled, with 7 as a recognisable answer in result; other
    // messages get the default treatment.
    if (message->message == QN_HOOK_TOOLACTIVE) {
        Log("Hook(1224)");
        *result = 7;
        return 1;
    }
    return QNDefQNHookProc(host, message, result);
}

int WINAPI MinInit(QNHOST host, QNINST inst)
{
    // Logged before the block is checked, unlike in the Fix entries, so the call shows in the log
    // even when it fails.
    Log("MinInit");
    return Block(host, inst) ? QN_OK : QN_ERR_NOTREGISTERED;
}

int WINAPI MinSetParameter(QNHOST host, QNINST inst, int id, int index, void* value)
{
    Log("MinSet(" + std::to_string(id) + ")");
    return QNDefSetParameter(host, inst, id, index, value);
}

// Starts no row hand-back and allocates nothing, so MinProcessEnd has nothing to release.
int WINAPI MinProcessBegin(QNHOST host, QNINST inst)
{
    Log("MinBegin");
    return Block(host, inst) ? QN_OK : QN_ERR_NOTREGISTERED;
}

int WINAPI MinProcessEnd(QNHOST host, QNINST inst)
{
    Log("MinEnd");
    return Block(host, inst) ? QN_OK : QN_ERR_NOTREGISTERED;
}

// This tool keeps no message, so every help code is just logged and accepted.
int WINAPI MinHelp(QNHOST, int code, QNINST)
{
    Log("MinHelp(" + std::to_string(code) + ")");
    return QN_OK;
}

}  // extern "C"
