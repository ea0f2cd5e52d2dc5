// The filter tool "PlugInFilters": plugin's filter engine offered to the tool interface.
// A run hands the engine the tool's image, the selection as a mask and the colours and
// parameter mode of the pane, then gives the filtered rows of the selection's rectangle
// back to the tool interface.
#include "filtertool.h"

#include <algorithm>
#include <new>
#include <vector>

#include "globals.h"
#include "plugin.h"
#include "qdlang.h"
#include "qdwablt.h"
#include "registry.h"
#include "tooladapters.h"
#include "toolentry.h"
#include "toolrows.h"
#include "waitcursor.h"
#include "win/fragment.h"
#include "win/gdi.h"
#include "win/image_ref.h"
#include "win/pixel_access.h"

namespace filtertool {

namespace {

#define P(id, type, field) QD_TOOL_PARAM(Block, id, type, 0, field)
const ToolParamDescriptor kTarget = P(QN_PARAM_INIMAGE, QN_PT_IMAGE, target);
const ToolParamDescriptor kSource = P(QN_PARAM_SRCIMAGE, QN_PT_IMAGE, source);
const ToolParamDescriptor kSelection = P(QN_PARAM_FRAGMENT, QN_PT_FRAGMENT, selection);
const ToolParamDescriptor kQuiet = P(QN_PARAM_QUIET, QN_PT_INT, quiet);
#undef P
const ToolParamDescriptor* const kParams[] = {&kTarget, &kSource, &kSelection, &kQuiet, nullptr};
const ToolUIDescriptor kPane = {0, 0, QN_PANE_DIALOG, IDS_FILTER_PANE_PROC, IDD_TOOL_PANE, 0};
const ToolUIDescriptor* const kPanes[] = {&kPane, nullptr};
// Grey and truecolor images only, worked on in place inside the selection.
const DWORD kFirst[6] = {0, 0, 0, 0xFFFF, 0xFFFF, 0};
const DWORD kSecond[6] = {0, 0, 0, 5, 5, 0};
const DWORD kThird[6] = {0, 0, 0, 0x100, 0x100, 0};
const ToolDescriptor kTool = {0x300, IDS_FILTER_TOOL_NAME, IDS_TOOL_IMAGE_KEY, IDS_TOOL_ENTRY_NAMES,
                              QN_SIZE_AND_KINDS(sizeof(Block), WA_KIND_GRAY | WA_KIND_TRUE),
                              kFirst, kSecond, kThird, kParams, kPanes};

const char kSection[] = "FILTERS";
const char* const kComponents[] = {"R", "G", "B"};

// The instance whose run is under way: the engine's progress and display callbacks carry
// no instance of their own.
Block* g_running = nullptr;

// A colour of the settings: three components, each kept to its low 8 bits.
COLORREF ReadColour(QNHOST host, const char* prefix, int fallback)
{
    COLORREF colour = 0;
    for (int c = 0; c < 3; ++c) {
        const std::string key = std::string(prefix) + kComponents[c];
        colour |= COLORREF(QNGetProfileInt(host, kSection, key.c_str(), fallback) & 0xFF) << (8 * c);
    }
    return colour;
}

void WriteColour(QNHOST host, const char* prefix, COLORREF colour)
{
    for (int c = 0; c < 3; ++c) {
        const std::string key = std::string(prefix) + kComponents[c];
        QNWriteProfileInt(host, kSection, key.c_str(), int((colour >> (8 * c)) & 0xFF));
    }
}

void CloseProgress(QNHOST host, Block* b)
{
    if (b->progress)
        QNCloseProgressIndicator(host, b->progress);
    b->progress = nullptr;
}

void DestroyAdapters(Block* b)
{
    delete b->sourceSupplier;
    delete b->receiver;
    delete b->maskSupplier;
    b->sourceSupplier = nullptr;
    b->receiver = nullptr;
    b->maskSupplier = nullptr;
}

// ---- the engine's callbacks -----------------------------------------------------------

int ToolProgress(int kind, long a, long total)
{
    return win::Guard(0, [&] {
        Block* b = g_running;
        if (!b || b->quiet)
            return 0;
        switch (kind) {
        case 0:
            CloseProgress(b->host, b);
            b->progress = QNOpenProgressIndicator(b->host, PIModule(), kFilteringText);
            return 0;
        case 1:
            return QNProcessAbortProc(b->host, b->progress, int(a & 0xFFFF), int(total & 0xFFFF)) ? 1 : 0;
        case 2:
            CloseProgress(b->host, b);
            return 0;
        default:
            return 0;
        }
    });
}

void ToolDisplay(const tagPIPIXELMAP* map)
{
    win::Catch([&] {
        if (!g_running || !map || !map->baseAddr || !map->platformContext)
            return;
        const int kind = map->mode == 16 ? WA_KIND_TRUE : map->mode == 8 ? WA_KIND_GRAY : 0;
        const int w = map->right - map->left, h = map->bottom - map->top;
        if (!kind || !WASizeAllowed(kind, w, h))
            return;
        win::ImageRef image(new WA(kind, w, h, static_cast<const PALETTEENTRY*>(nullptr)));
        pi::PreviewMap from;
        from.base = static_cast<const uint8_t*>(map->baseAddr);
        from.rowBytes = map->rowBytes;
        from.columnBytes = map->columnBytes;
        from.planeBytes = map->planeBytes;
        pi::MapToView(from, win::ViewOf(image.get()));
        QdDrawContextPtr context(WACreateDrawContext(image.get(), nullptr));
        if (!context)
            return;
        const int x = map->destColumn, y = map->destRow;
        // The map's top row is the image's top row (rows of the image count upwards).
        context->SetTransform(QDXFORM(XFFACT(x, x + w, 0, w), XFFACT(y, y + h, h, 0)), 1);
        win::GdiObject<HRGN> region(CreateRectRgn(x, y, x + w, y + h));
        context->Paint(static_cast<HDC>(map->platformContext), region, nullptr, 1, 0, 0);
    });
}

// ---- a run ----------------------------------------------------------------------------

// The receiver starts as a copy of the target: the engine reads every output tile's first
// pixels from it.
void PrepareReceiver(CHostReadWA* receiver, WA* target)
{
    const int w = target->GetW(), h = target->GetH();
    receiver->SetImageCount(1);
    receiver->SetPartCount(1, 1);
    receiver->SetSize(1, 1, w, h);
    receiver->SetKind(1, 1, target->m_nKind);
    receiver->SetResolution(1, 1, WADPIX(target->GetDPI()), WADPIY(target->GetDPI()));
    win::PixelAccess reader(target, 0);
    for (int row = 0; row < h; ++row)
        if (const BYTE* bytes = win::SafeGetRow(row, reader.get()))
            receiver->PutRow(1, 1, row, bytes);
}

// The selection over the output rectangle as an 8-bit mask (255 inside); null for a mask
// that cannot be made. No selection stands for the whole image.
win::ImageRef SelectionMask(QNFRG selection, const QNRect& rect)
{
    win::Fragment mask(CreateEmptyMask(&rect));
    if (!mask || (selection && !PutFragmentToMask(mask.get(), selection, FRGMASK_SHAPE)))
        return win::ImageRef();
    win::ImageRef image(GetMaskWA(mask.get()));
    // The shape is drawn as it stands: an inverted selection is everything outside it.
    if (image && (!selection || IsFrgInverted(selection)))
        pi::InvertMask(win::ViewOf(image.get()));
    return image;
}

int HandBack(QNHOST host, QNINST instance, Block* b, int kind)
{
    int width = 0;
    QNROWS rows = QNInitInsertProcessedRow(host, instance, &width);
    if (!rows)
        return QN_ERR_MEMORY;
    struct EndRows {
        QNHOST host;
        QNINST instance;
        QNROWS rows;
        ~EndRows() { QNEndInsertProcessedRow(host, instance, rows); }
    } end{host, instance, rows};

    const QNRect r = b->output;
    WA* result = b->receiver ? b->receiver->image() : nullptr;
    win::PixelAccess reader;
    if (result) {
        reader = win::PixelAccess(result, 0);
        if (!reader)
            return QN_ERR_MEMORY;
    }
    std::vector<uint32_t> line;
    try {
        line.assign(size_t(std::max({width, r.width, 1})), 0);
    } catch (const std::bad_alloc&) {
        return QN_ERR_MEMORY;
    }
    const pixel::ImageView mask = win::ViewOf(b->maskSupplier ? b->maskSupplier->image() : nullptr);
    for (int i = 0; i < r.height; ++i) {
        const BYTE* row = win::SafeGetRow(r.y + i, reader.get());
        if (!row)
            continue;
        const uint8_t* maskRow = i < mask.height ? mask.Row(i) : nullptr;
        pi::HandBackRow(kind, row, r.x, r.width, maskRow, line.data());
        if (int rc = QNInsertProcessedRow(host, instance, r.y + i, reinterpret_cast<const DWORD*>(line.data()), rows))
            return rc;
        if (b->progress && QNProcessAbortProc(host, b->progress, i, r.height))
            return QN_CANCELLED;
    }
    return QN_OK;
}

int HandBackGrey(QNHOST host, QNINST instance, Block* b)
{
    return HandBack(host, instance, b, WA_KIND_GRAY);
}

int HandBackTrue(QNHOST host, QNINST instance, Block* b)
{
    return HandBack(host, instance, b, WA_KIND_TRUE);
}

// The engine's result as the tool's, with the message it keeps for Help.
int ResultOfRun(int run, Block* b)
{
    switch (run) {
    case PI_RUN_DONE:
        b->resultReady = 1;
        return QN_OK;
    case PI_RUN_CANCELLED:
        b->message = 1;
        return QN_CANCELLED;
    case PI_RUN_NOPLUGIN:
        b->message = kCannotOpen;
        return QN_ERR_MESSAGE;
    case PI_RUN_UNSUPPORTED:
        b->message = kModeNotSupported;
        return QN_ERR_MESSAGE;
    case PI_RUN_NOMEMORY:
        b->message = kNoMemory;
        return QN_ERR_MESSAGE;
    default:
        b->message = kInternalError;
        return QN_ERR_MESSAGE;
    }
}

int Begin(QNHOST host, QNINST instance, Block* b)
{
    DestroyAdapters(b);
    b->message = 0;
    b->resultReady = 0;
    b->sourceSupplier = new (std::nothrow) CHostWriteWA;
    b->receiver = new (std::nothrow) CHostReadWA;
    b->maskSupplier = new (std::nothrow) CHostWriteWA;
    if (!b->sourceSupplier || !b->receiver || !b->maskSupplier)
        return QN_ERR_MEMORY;

    WA* target = b->target;
    if (!target || !b->source || (target->m_nKind != WA_KIND_GRAY && target->m_nKind != WA_KIND_TRUE))
        return QN_ERR_NOIMAGE;
    b->handBack = target->m_nKind == WA_KIND_GRAY ? HandBackGrey : HandBackTrue;
    PrepareReceiver(b->receiver, target);
    if (b->sourceSupplier->SetImage(b->source))
        return QN_ERR_NOIMAGE;

    QNRect rect{};
    if (QNGetOutRect(host, b->selection, target, &rect, 1) != QN_OK || rect.width <= 0 || rect.height <= 0)
        return QN_ERR_NOIMAGE;
    b->output = rect;
    win::ImageRef mask = SelectionMask(b->selection, rect);
    if (!mask || b->maskSupplier->SetImage(mask.get()))
        return QN_ERR_MEMORY;

    const int plugin = SelectedPlugin(b);
    int mode = b->parameterMode;
    // "Don't set" runs with the parameters kept from the plug-in's last successful run;
    // before there is one the module is asked for them, or it would run on none.
    CPIRegistry* registry = PIRegistry();
    if (mode == kDontSet && !(registry && registry->KeepsParameters(DWORD(plugin))))
        mode = kSetOnce;
    int kept = 0;
    int run = PI_RUN_FAILED;
    {
        struct Running {
            explicit Running(Block* b) { g_running = b; }
            ~Running() { g_running = nullptr; }
            Running(const Running&) = delete;
            Running& operator=(const Running&) = delete;
        } running(b);
        run = PIExecutePlugin(QNGetActiveOLEFrameWnd(host), plugin, mode, b->paper, b->paint,
                              b->receiver, b->sourceSupplier, rect.x, rect.y, b->maskSupplier, ToolProgress,
                              ToolDisplay, &kept);
    }
    // A display the module opened and did not close (a failed Parameters call) goes now.
    CloseProgress(host, b);
    const int result = ResultOfRun(run, b);
    if (run == PI_RUN_DONE) {
        // "Set one time": the module's dialog has been shown for this run.
        if (b->parameterMode == kSetOnce)
            b->parameterMode = kDontSet;
        // A module that wrote only inside the selection itself needs no merge.
        if (!kept) {
            delete b->maskSupplier;
            b->maskSupplier = nullptr;
        }
    }
    ShowParameterMode(b);
    return result;
}

int End(QNHOST host, QNINST instance, Block* b)
{
    int result = QN_OK;
    if (b->resultReady && b->handBack) {
        if (!b->quiet)
            b->progress = QNOpenProgressIndicator(host, PIModule(), kInsertingText);
        result = b->handBack(host, instance, b);
        CloseProgress(host, b);
    }
    b->resultReady = 0;
    DestroyAdapters(b);
    return result;
}

std::string LoadText(UINT id, int size)
{
    std::vector<char> text(size_t(size) + 1, 0);
    const int n = LoadLangString(PIModule(), id, text.data(), size);
    return std::string(text.data(), n > 0 ? size_t(n) : 0);
}

}  // namespace

bool BesideMainProgram(QNHOST host, const char* name, size_t limit, bool needModule, std::string* path)
{
    HWND main = QNGetMainWnd(host);
    HMODULE module = main ? reinterpret_cast<HMODULE>(GetWindowLongPtrA(main, GWLP_HINSTANCE)) : nullptr;
    if (needModule && !module)
        return false;
    char file[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(module, file, sizeof file);
    if (n == 0 || n > limit || n >= sizeof file - 1)
        return false;
    const std::string program(file, n);
    const size_t cut = program.find_last_of('\\');
    *path = (cut == std::string::npos ? std::string() : program.substr(0, cut + 1)) + name;
    return path->size() <= limit;
}

}  // namespace filtertool

using namespace filtertool;

extern "C" {

int WINAPI ToolEntryPoint(QNHOST host)
{
    return toolentry::RegisterOneTool(host, kTool);
}

int WINAPI PIInit(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<Block>(host, instance, [&](Block* b) {
        b->host = host;
        b->instance = instance;
        b->message = 0;
        b->progress = nullptr;
        b->colourWindow = nullptr;
        b->handBack = nullptr;
        std::string registry;
        if (!BesideMainProgram(host, "Plugindb.dat", 259, false, &registry))
            return int(QN_ERR_MESSAGE);
        b->paint = ReadColour(host, "Foreground", 0);
        b->paper = ReadColour(host, "Background", 255);
        b->parameterMode = kSetOnce;
        b->servesPaint = 1;
        pi::WaitCursor wait;
        // Plug-in support starts once per process: later instances share the registry the
        // first one (or the paint program) read.
        const tagPIINITDATA init = {registry.c_str(), nullptr};
        return PIInitPluginSupport(&init) ? int(QN_OK) : int(QN_ERR_MESSAGE);
    });
}

int WINAPI PITerminate(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<Block>(host, instance, [&](Block* b) {
        WriteColour(host, "Foreground", b->paint);
        WriteColour(host, "Background", b->paper);
        CloseProgress(host, b);
        DestroyAdapters(b);
        return int(QN_OK);
    });
}

int WINAPI PISetParameter(QNHOST host, QNINST instance, int id, int index, void* value)
{
    return win::Guard(toolentry::kEntryCodes, [&] { return QNDefSetParameter(host, instance, id, index, value); });
}

int WINAPI PIGetParameter(QNHOST host, QNINST instance, int id, int index, void* value)
{
    return win::Guard(toolentry::kEntryCodes, [&] { return QNDefGetParameter(host, instance, id, index, value); });
}

int WINAPI PIProcessBegin(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<Block>(host, instance, [&](Block* b) {
        const int result = Begin(host, instance, b);
        // The tool interface calls no ProcessEnd after a failed ProcessBegin: nothing of
        // this run may stay held.
        if (result != QN_OK)
            DestroyAdapters(b);
        return result;
    });
}

int WINAPI PIEndProcess(QNHOST host, QNINST instance)
{
    return toolentry::WithBlock<Block>(host, instance, [&](Block* b) { return End(host, instance, b); });
}

int WINAPI PIHelp(QNHOST host, int code, QNINST instance)
{
    return win::Guard(int(QN_OK), [&] {
        Block* b = toolentry::BlockOf<Block>(host, instance);
        if (code == QN_HELP_SHOWMESSAGE || code == QN_HELP_FORGETMESSAGE) {
            if (!b)
                return int(QN_OK);
            const int message = b->message;
            b->message = 0;
            // 1 (cancelled, or a module that reported its own error) has nothing to show.
            if (code == QN_HELP_SHOWMESSAGE && message > 1) {
                const std::string text = LoadText(UINT(message), 255);
                const std::string caption = LoadText(kErrorCaption, 63);
                QNErrorMessageBox(host, nullptr, text.c_str(), caption.c_str(), 0, 0x2010);
            }
            return int(QN_OK);
        }
        HWND frame = QNGetActiveOLEFrameWnd(host);
        std::string file;
        if (BesideMainProgram(host, "TORV.HLP", 128, true, &file))
            WinHelpA(frame, file.c_str(), HELP_CONTEXT, 304);
        else
            MessageBoxA(frame, "Sorry, but help on this dialog is not available now! Use '?'", "Corvane Help System",
                        MB_OK);
        return int(QN_OK);
    });
}

}  // extern "C"
