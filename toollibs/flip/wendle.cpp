// wendle.dll: the flip tool "Flip" of the tool interface. It mirrors the selection's
// rectangle (or the image) horizontally, vertically or both, in place through the
// selection's shape (mode 2) or on the selection lifted out (mode 4); places outside the
// shape get the background of section DEFORMATIONBG, or keep what is there.
#include "fliptool.h"

#include <string.h>

#include <algorithm>
#include <string>

#include "flipmap.h"
#include "win/fragment.h"
#include "win/image_ref.h"
#include "win/pixel_access.h"
#include "pixelrows.h"
#include "qdlang.h"
#include "toolentry.h"

namespace wendle {

// Mirrors a fragment row by row, with the instance block carrying the state between the entries.
// FlipInit loads the two directions, and FlipSetParameter or the pane changes them.
// FlipProcessBegin then has SetUpRows fill the block's RowSetup with the source image, its reader,
// an optional mask and the column tables. FlipPreprocessRow needs that set-up for each row it
// builds and hands back. FlipProcessEnd releases it, and FlipProcessBegin calls it too when the
// set-up fails half way.
HMODULE g_module;

namespace {

#define P(id, type, flags, field) QD_TOOL_PARAM(FlipBlock, id, type, flags, field)

const ToolParamDescriptor kHorizontal = P(0, QN_PT_INT, 2, horizontal);
const ToolParamDescriptor kVertical = P(1, QN_PT_INT, 2, vertical);
// This descriptor and kFragment name the same field, so there is one stored fragment.
// FlipGetParameter works out the output fragment from it on request.
const ToolParamDescriptor kOutFragment = P(QN_PARAM_OUTFRAGMENT, QN_PT_FRAGMENT, 28, fragment);
const ToolParamDescriptor kFragment = P(QN_PARAM_FRAGMENT, QN_PT_FRAGMENT, 24, fragment);
const ToolParamDescriptor kInput = P(QN_PARAM_INIMAGE, QN_PT_IMAGE, 0, input);
const ToolParamDescriptor kMode = P(QN_PARAM_MODE, QN_PT_INT_B, 2, mode);
const ToolParamDescriptor kEdge = P(QN_PARAM_EDGE, QN_PT_VALUE, 2, edge);
const ToolParamDescriptor kKeepBackground = P(QN_PARAM_KEEPBG, QN_PT_INT, 0, keepBackground);
#undef P
// The closing nullptr ends the list, so a new parameter goes before it.
const ToolParamDescriptor* const kParams[] = {&kHorizontal, &kVertical, &kOutFragment, &kFragment,
                                               &kInput, &kMode, &kEdge, &kKeepBackground, nullptr};
const ToolUIDescriptor kPane = {0, 0, QN_PANE_DIALOG, IDS_TOOL_PANE_PROC, IDD_TOOL_PANE, 0};
const ToolUIDescriptor* const kPanes[] = {&kPane, nullptr};
const DWORD kFirst[6] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0};
const DWORD kSecond[6] = {6, 6, 6, 6, 6, 0};
const DWORD kThird[6] = {0x10, 0x10, 0x10, 0x10, 0x10, 0};

const ToolDescriptor kTool = {0x210, IDS_TOOL_NAME, IDS_TOOL_IMAGE_KEY, IDS_TOOL_ENTRY_NAMES,
                              QN_SIZE_AND_KINDS(sizeof(FlipBlock), 0x1F),
                              kFirst, kSecond, kThird, kParams, kPanes};

constexpr int kModeInPlace = 2;
constexpr int kModeLifted = 4;

// The settings section: the section string of the interface language.
std::string Section()
{
    char text[64] = {};
    // Without a section string the settings still get a usable name. FlipInit and FlipTerminate
    // both come through here, so they read and write the same section.
    if (LoadLangString(g_module, IDS_FLIP_SECTION, text, sizeof text) <= 0)
        return "Flip";
    return text;
}

DWORD Background(QNHOST host)
{
    // All bits set stands for no chosen colour. A chosen one cannot equal it, because its top byte
    // stays 0.
    if (!QNGetProfileInt(host, "DEFORMATIONBG", "USEDEFORMATIONBG", 0))
        return 0xFFFFFFFFu;
    DWORD r = DWORD(QNGetProfileInt(host, "DEFORMATIONBG", "BGRED", 0)) & 0xFF;
    DWORD g = DWORD(QNGetProfileInt(host, "DEFORMATIONBG", "BGGREEN", 0)) & 0xFF;
    DWORD b = DWORD(QNGetProfileInt(host, "DEFORMATIONBG", "BGBLUE", 0)) & 0xFF;
    // Red goes in the lowest byte: 1, 2, 3 for red, green and blue give 0x030201.
    return r | g << 8 | b << 16;
}

// A copy of the working rectangle of `image` as an image of its own (mode 4).
WA* LiftWorkingRect(WA* image, const QNRect& r)
{
    // The wait cursor appears only when a side is longer than 11, and old stays null for smaller
    // rectangles, so their cursor is left alone.
    HCURSOR old = nullptr;
    if (r.width > 11 || r.height > 11)
        old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    WA* copy = win::Guard(static_cast<WA*>(nullptr), [&]() -> WA* {
        win::ImageRef made(new WA(image->m_nKind, r.width, r.height, static_cast<const PALETTEENTRY*>(nullptr)));
        // On success release() passes the image to the caller, which keeps it in s.source until
        // EndRun. A failed copy gives null, which SetUpRows reports as QN_ERR_MEMORY.
        return WA::Copy(made.get(), POINT{0, 0}, image, POINT{r.x, r.y}, r.width, r.height, 12) ? made.release()
                                                                                                 : nullptr;
    });
    if (old)
        SetCursor(old);
    return copy;
}

// Gathers the fields for flipmap. SetUpRows uses the result once for the column tables, while
// FlipPreprocessRow builds it again for each row. The horizontal flag is thus fixed in the tables
// at set-up, and the vertical one is read row by row.
FlipGeometry GeometryOf(const FlipBlock* b)
{
    const RowSetup& s = b->setup;
    FlipGeometry g{};
    g.fragLeft = s.fragment.x;
    g.fragTop = s.fragment.y;
    g.fragWidth = s.fragment.width;
    g.fragHeight = s.fragment.height;
    g.columnOffset = b->columnOffset;
    g.rowOffset = b->rowOffset;
    g.boundLeft = s.bounds.left;
    g.boundTop = s.bounds.top;
    g.boundRight = s.bounds.right;
    g.boundBottom = s.bounds.bottom;
    g.workX = s.working.x;
    g.workY = s.working.y;
    g.workWidth = s.working.width;
    g.workHeight = s.working.height;
    g.leftOffset = s.leftOffset;
    g.topOffset = s.topOffset;
    g.horizontal = b->horizontal != 0;
    g.vertical = b->vertical != 0;
    return g;
}

// The tables lie behind the row values in one block. With rowLength 100, the read columns start at
// element 100 and the image columns at 200, so rowLength must not change once the tables are
// built.
int32_t* ReadColumns(RowSetup& s) { return reinterpret_cast<int32_t*>(s.rowBuffer + s.rowLength); }
int32_t* ImageColumns(RowSetup& s) { return ReadColumns(s) + s.rowLength; }

void EndRun(QNHOST host, QNINST instance, FlipBlock* b)
{
    // Each field is cleared once released, so a second call, such as FlipProcessEnd after a failed
    // FlipProcessBegin, does not release anything twice. The reader goes before the image it was
    // made from.
    RowSetup& s = b->setup;
    if (s.rowBuffer)
        GlobalFree(s.rowBuffer);
    s.rowBuffer = nullptr;
    win::FreePixelAccess(s.reader);
    s.reader = nullptr;
    if (s.source)
        s.source->Release();
    s.source = nullptr;
    if (s.mask)
        DeleteFragment(s.mask);
    s.mask = nullptr;
    if (s.fragmentCopy)
        DeleteFragment(s.fragmentCopy);
    s.fragmentCopy = nullptr;
    if (s.rows)
        QNEndInsertProcessedRow(host, instance, s.rows);
    s.rows = nullptr;
}

int SetUpRows(QNHOST host, QNINST instance, FlipBlock* b)
{
    // What is obtained goes straight into s, so any early return can leave the release to EndRun.
    // The output image and output fragment are needed only in here and have local owners instead.
    RowSetup& s = b->setup;
    s.host = host;
    s.instance = instance;
    s.mode = b->mode;
    s.background = Background(host);
    int length = 0;
    s.rows = QNInitInsertProcessedRow(host, instance, &length);
    if (!s.rows)
        return QN_ERR_NOIMAGE;
    s.rowLength = length;

    if (int r = QNGetParameter(host, instance, QN_PARAM_SRCIMAGE, 0, &s.source))
        return r;
    if (!s.source || !s.source->GetInfo(&s.info))
        return QN_ERR_NOIMAGE;

    WA* output = nullptr;
    const int gotOutput = QNGetOutWA(host, instance, &output);
    // The owner takes the pointer before the result code is tested, so every return below is
    // covered.
    win::ImageRef outputRef(output);
    if (gotOutput)
        return gotOutput;
    if (!output)
        return QN_ERR_NOIMAGE;

    if (int r = QNGetParameter(host, instance, QN_PARAM_FRAGMENT, 0, &s.fragmentCopy))
        return r;
    if (!s.fragmentCopy)
        return QN_ERR_NOIMAGE;
    s.fragmentKind = GetFragmentType(s.fragmentCopy);
    // The selected area lies outside an inverted rectangle. Left as FRG_RECT it would get no mask
    // in mode 2, and the pixels inside would be treated as selected.
    if (s.fragmentKind == FRG_RECT && IsFrgInverted(s.fragmentCopy))
        s.fragmentKind = FRG_COMPLEX;

    QNFRG outFragment = nullptr;
    const int gotFragment = QNGetOutFrg(host, instance, &outFragment);
    win::Fragment outFragmentRef(outFragment);
    if (gotFragment)
        return gotFragment;
    if (!outFragment)
        return QN_ERR_NOIMAGE;

    // Two rectangles of the same fragment are needed to find the cut. With output.x = -5 and cut.x
    // = 0 the columnOffset is 5, so hand-back column 0 stands for fragment column 5.
    QNRect cut{};
    if (int r = QNGetOutRect(host, outFragment, output, &s.output, 0))
        return r;
    if (int r = QNGetOutRect(host, outFragment, output, &cut, 1))
        return r;
    if (int r = QNGetOutRect(host, s.fragmentCopy, s.source, &s.fragment, 0))
        return r;

    // The output columns the row hand-back cut off at the image's left edge.
    b->columnOffset = cut.x - s.output.x;
    b->rowOffset = s.output.y - s.fragment.y;
    s.leftOffset = std::min(s.fragment.x, 0);
    s.topOffset = std::min(s.fragment.y, 0);

    // The working rectangle is the part of the fragment inside the image. A fragment at x = 120 in
    // an image 100 wide gives right - left = -20, which becomes width 0, and then every column
    // gets the background.
    int left = std::max(s.fragment.x, 0), top = std::max(s.fragment.y, 0);
    int right = std::min(s.fragment.x + s.fragment.width, s.info.nWidth);
    int bottom = std::min(s.fragment.y + s.fragment.height, s.info.nHeight);
    s.working = QNRect{left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
    // Bounds must be taken before working.x and working.y are reset below. They stay in source
    // image places even when the rows are read from a copy.
    s.bounds = RECT{left, top, left + s.working.width, top + s.working.height};

    // In place the rows are written into the image they are read from: a vertical flip
    // would read rows already written, so the rows come from a copy as in mode 4.
    bool sameImage = s.source == output;
    if ((s.mode == kModeLifted || sameImage) && s.working.width > 0 && s.working.height > 0) {
        WA* copy = LiftWorkingRect(output, s.working);
        if (!copy)
            return QN_ERR_MEMORY;
        // The old image is released only once the copy exists. If lifting fails, s.source still
        // holds it for EndRun.
        s.source->Release();
        s.source = copy;
        // The copy starts at its own corner. With the working rectangle at x = 30, source column
        // 30 is now read from column 0.
        s.working.x = s.working.y = 0;
    }

    // This has to follow the exchange above, or the rows would come from the image being
    // overwritten.
    s.reader = win::NewPixelAccess(s.source, 0);
    if (!s.reader)
        return QN_ERR_MEMORY;

    // Rectangles need no mask, as the bounds already describe them. A null mask makes
    // FlipPreprocessRow skip the shape test.
    if (s.mode == kModeInPlace && s.fragmentKind != FRG_RECT && s.fragmentKind != FRG_EMPTY) {
        s.mask = CreateMaskIndirect(s.fragmentCopy, nullptr);
        if (!s.mask)
            return QN_ERR_MEMORY;
    }

    // Row values, then the read and image column of every value.
    int n = std::max({s.fragment.width, s.rowLength, s.output.width, 1});
    s.rowLength = length;
    // The row part has n values, and n is at least length, so the tables that start at rowLength
    // fit within the block. The 1 in both maxima keeps the size above zero.
    s.rowBuffer = static_cast<DWORD*>(GlobalAlloc(GPTR, sizeof(DWORD) * (size_t(n) + 2 * size_t(std::max(length, 1)))));
    if (!s.rowBuffer)
        return QN_ERR_NOIMAGE;
    FlipGeometry g = GeometryOf(b);
    // The tables come last because they depend on the offsets, the bounds and the final working
    // rectangle.
    BuildColumns(g, length, ReadColumns(s), ImageColumns(s));
    return QN_OK;
}

}  // namespace

}  // namespace wendle

using namespace wendle;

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

int WINAPI FlipInit(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<FlipBlock>(host, instance, [&](FlipBlock* b) {
        std::string section = Section();
        // Any value above 0 counts as on: 7 gives 1, and -1 gives 0. With nothing stored the tool
        // starts with horizontal on and vertical off.
        b->horizontal = QNGetProfileInt(host, section.c_str(), "Horizontal", 1) > 0 ? 1 : 0;
        b->vertical = QNGetProfileInt(host, section.c_str(), "Vertical", 0) > 0 ? 1 : 0;
        return int(QN_OK);
    });
}

int WINAPI FlipTerminate(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<FlipBlock>(host, instance, [&](FlipBlock* b) {
        std::string section = Section();
        QNWriteProfileInt(host, section.c_str(), "Horizontal", b->horizontal);
        QNWriteProfileInt(host, section.c_str(), "Vertical", b->vertical);
        return int(QN_OK);
    });
}

int WINAPI FlipSetParameter(QNHOST host, QNINST instance, int id, int index, void* value)
{
    return toolentry::WithBlock<FlipBlock>(host, instance, [&](FlipBlock* b) {
        if (!value)
            return int(QN_ERR_PARAMVALUE);
        if (index != 0)
            return int(QN_ERR_PARAMINDEX);
        if (id == 0 || id == 1) {
            int v = *static_cast<const int*>(value);
            // With the pane open the change goes through its window procedure, which sets the
            // field, updates the buttons and turns the other direction on when this one goes off.
            // SendMessageA returns after that is done. Without a pane the value is stored as
            // given.
            if (b->pane)
                SendMessageA(b->pane, id == 0 ? kSetHorizontal : kSetVertical, WPARAM(v != 0), 0);
            else if (id == 0)
                b->horizontal = v;
            else
                b->vertical = v;
            return int(QN_OK);
        }
        int r = QNDefSetParameter(host, instance, id, index, value);
        // Either mode or edge may just have changed, so the flag is worked out again after each
        // call. Mode 2 with edge 5 gives 0, while edge 0 or mode 4 gives 1.
        b->keepBackground = (b->mode == kModeInPlace && b->edge != 0) ? 0 : 1;
        return r;
    });
}

int WINAPI FlipGetParameter(QNHOST host, QNINST instance, int id, int index, void* destination)
{
    return toolentry::WithBlock<FlipBlock>(host, instance, [&](FlipBlock* b) {
        if (!destination)
            return int(QN_ERR_PARAMVALUE);
        if (id != QN_PARAM_OUTFRAGMENT)
            return int(QN_ERR_PARAMID);
        if (index != 0)
            return int(QN_ERR_PARAMINDEX);
        // Outside mode 4 the flip fills the whole bounding rectangle, so that is reported instead
        // of the shape. An inverted fragment keeps the initial r, the full image.
        if (b->mode != kModeLifted && b->fragment && b->input) {
            QNRect r{0, 0, b->input->GetW(), b->input->GetH()};
            if (!IsFrgInverted(b->fragment))
                GetFragmentBoundRect(b->fragment, &r);
            win::Fragment bound(CreateRectFrg(&r, FALSE));
            if (!bound)
                return int(QN_ERR_MEMORY);
            QNFRG given = bound.get();
            return QNCopyParameter(host, destination, &given, QN_PT_FRAGMENT, 0);
        }
        return QNCopyParameter(host, destination, &b->fragment, QN_PT_FRAGMENT, 0);
    });
}

int WINAPI FlipProcessEnd(QNHOST host, QNINST instance);

int WINAPI FlipProcessBegin(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<FlipBlock>(host, instance, [&](FlipBlock* b) {
        int r = SetUpRows(host, instance, b);
        if (r)
            FlipProcessEnd(host, instance);
        return r;
    });
}

int WINAPI FlipPreprocessRow(QNHOST host, QNINST instance, int row)
{
    return win::Guard(toolentry::kEntryCodes, [&] {
        FlipBlock* b = Block(host, instance);
        // The row buffer is the last thing SetUpRows obtains, so a non-null pointer shows that the
        // set-up was completed.
        if (!b || !b->setup.rowBuffer)
            return int(QN_ERR_NOIMAGE);
        RowSetup& s = b->setup;
        const int n = s.rowLength;
        uint32_t* out = reinterpret_cast<uint32_t*>(s.rowBuffer);
        FlipGeometry g = GeometryOf(b);
        SourcePlace y = SourceRowOf(g, row);
        // A row outside the bounds, or one the reader cannot give, is filled with the background
        // as a whole.
        const BYTE* src = y.inside ? win::SafeGetRow(y.readPlace, s.reader) : nullptr;
        if (!src) {
            std::fill(out, out + n, uint32_t(s.background));
        } else {
            const int32_t* columns = ReadColumns(s);
            const int32_t* imageColumns = ImageColumns(s);
            const int kind = s.info.nKind;
            for (int j = 0; j < n; ++j) {
                int c = columns[j];
                // The column is tested first, so PixelAt does not get -1. The mask is in source
                // image places, hence the second table: a pixel read from column 0 of a lifted
                // copy may have to be tested at column 30.
                if (c < 0 || (s.mask && !PointInFragment(s.mask, POINT{imageColumns[j], y.imagePlace})))
                    out[j] = s.background;
                else
                    out[j] = toolrows::PixelAt(kind, src, c);
            }
        }
        return QNInsertProcessedRow(host, instance, row, s.rowBuffer, s.rows);
    });
}

int WINAPI FlipProcessEnd(QNHOST host, QNINST instance)
{
    return win::Guard(toolentry::kEntryCodes, [&] {
        if (FlipBlock* b = Block(host, instance))
            EndRun(host, instance, b);
        return int(QN_OK);
    });
}

int WINAPI FlipHelp(QNHOST host, int code, QNINST)
{
    return win::Guard(int(QN_OK), [&] {
        // Other codes open nothing and still return QN_OK.
        if (code == 0 || code == 2 || code == 4) {
            std::string file = toolentry::MainProgramFolder(host) + "TORV.HLP";
            WinHelpA(QNGetActiveOLEFrameWnd(host), file.c_str(), HELP_CONTEXT, 144);
        }
        return int(QN_OK);
    });
}

}  // extern "C"
