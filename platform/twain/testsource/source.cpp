// The scriptable test data source (qdtestsrc.ds): a TWAIN source with the states 3 to 7
// of the protocol, a small user interface (Scan, Close), native and buffered-memory
// transfers of the scripted image, and faults on demand. Its script comes from
// QdTestSourceScript (tests that share the process) or from the file named by the
// environment variable QDTESTSRC_SCRIPT (programs started by a test), read when it opens.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "script.h"
#include "twainproto.h"
#include "win/global_block.h"
#include "win/guard.h"

namespace qdts {
// DS_Entry passes each triplet to Entry, which hands it to Control or Image by data group, and
// g_state decides whether it is in order. Opening loads the script, enabling creates the window,
// and a kNotify message posted to that window returns through ProcessEvent to make images ready. A
// transfer moves on to kTransferring, and EndTransfer goes back to kReady for the next image or to
// kEnabled after the last. The state is kept in globals, so a second open is refused until the
// first is closed. Failures store g_condition, which a status query reads and clears.
HGLOBAL MakeNativeDib(const Script& s);
}

namespace {

// States of the protocol as this source sees them.
enum State { kClosed = 3, kOpen = 4, kEnabled = 5, kReady = 6, kTransferring = 7 };

// Posted rather than acted on, so that it passes through the application's message loop;
// dispatched without MSG_PROCESSEVENT it reaches UiProc, which does nothing with it.
const UINT kNotify = WM_APP + 0x51;  // wParam: the TWAIN message to report
const char kWindowClass[] = "QdTestSourceUI";
enum { kScanButton = 1, kCloseButton = 2 };

HINSTANCE g_instance = nullptr;
State g_state = kClosed;
qdts::Script g_script;
bool g_scriptGiven = false;       // set through QdTestSourceScript
// Kept apart from g_script, so a script set while the source is open takes effect at the next
// open.
qdts::Script g_givenScript;
TW_UINT16 g_condition = TWCC_SUCCESS;
HWND g_ui = nullptr;
int g_pending = 0;
int g_imageNumber = 0;            // 1-based number of the image being transferred
int g_nextRow = 0;                // next row of a memory transfer
// Filled by the first strip of an image and emptied by EndTransfer; empty means not yet built.
std::vector<uint8_t> g_rows;
TW_IDENTITY g_lastOrigin{};       // the application of the last open

// Naming the product after the module file lets copies of it under different file names be
// installed together, since the manager drops sources with equal names. A file qdtestsrc.ds gives
// QD Test Source (qdtestsrc); a longer name is cut to the field.
void ProductName(char* out, size_t size)
{
    char path[MAX_PATH] = {};
    GetModuleFileNameA(g_instance, path, MAX_PATH);
    std::string stem(path);
    size_t slash = stem.find_last_of("\\/");
    if (slash != std::string::npos)
        stem.erase(0, slash + 1);
    size_t dot = stem.find_last_of('.');
    if (dot != std::string::npos)
        stem.erase(dot);
    snprintf(out, size, "QD Test Source (%s)", stem.c_str());
}

void FillIdentity(TW_IDENTITY& id)
{
    char product[sizeof id.ProductName];
    ProductName(product, sizeof product);
    TwFillIdentity(id, "Test source 1.0", 9, "QD Test", "Test Sources", product);
}

// The second argument lets a scripted fault return another code while its condition is still
// stored.
TW_UINT16 Fail(TW_UINT16 condition, TW_UINT16 rc = TWRC_FAILURE)
{
    g_condition = condition;
    return rc;
}

bool LoadScript()
{
    if (g_scriptGiven) {
        g_script = g_givenScript;
        return true;
    }
    // Settings of an earlier open must not linger. Without the environment variable these defaults
    // are the script, and they give the gradient.
    g_script = qdts::Script{};
    char path[MAX_PATH] = {};
    if (!GetEnvironmentVariableA("QDTESTSRC_SCRIPT", path, MAX_PATH))
        return true;
    std::ifstream f(path);
    // A named file that cannot be opened fails the open instead of quietly using the defaults.
    if (!f)
        return false;
    std::stringstream text;
    text << f.rdbuf();
    int bad = 0;
    return qdts::ParseScript(text.str(), g_script, bad);
}

LRESULT CALLBACK UiProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMMAND && (LOWORD(wp) == kScanButton || LOWORD(wp) == kCloseButton)) {
        PostMessageA(wnd, kNotify, LOWORD(wp) == kScanButton ? MSG_XFERREADY : MSG_CLOSEDSREQ, 0);
        return 0;
    }
    // Swallowed because the default handling would destroy the window; the application is asked to
    // close the source and disables it itself.
    if (msg == WM_CLOSE) {
        PostMessageA(wnd, kNotify, MSG_CLOSEDSREQ, 0);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

// The user interface: a small window of its own class (not a dialog box, so that the
// application's message boxes are told apart from it) owned by the application's window.
HWND CreateUi(HWND parent, bool show)
{
    WNDCLASSA wc{};
    // The class outlives the window, so a second enable finds it registered.
    if (!GetClassInfoA(g_instance, kWindowClass, &wc)) {
        wc.lpfnWndProc = UiProc;
        wc.hInstance = g_instance;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kWindowClass;
        RegisterClassA(&wc);
    }
    char title[40];
    ProductName(title, sizeof title);
    HWND wnd = CreateWindowExA(0, kWindowClass, title, WS_POPUP | WS_CAPTION | WS_SYSMENU,
                               40, 40, 240, 90, parent, nullptr, g_instance, nullptr);
    if (!wnd)
        return nullptr;
    CreateWindowA("BUTTON", "Scan", WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 20, 15, 80, 26, wnd,
                  reinterpret_cast<HMENU>(INT_PTR(kScanButton)), g_instance, nullptr);
    CreateWindowA("BUTTON", "Close", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 120, 15, 80, 26, wnd,
                  reinterpret_cast<HMENU>(INT_PTR(kCloseButton)), g_instance, nullptr);
    // Even when hidden the window is needed, as the target of kNotify.
    if (show)
        ShowWindow(wnd, SW_SHOWNORMAL);
    return wnd;
}

void DestroyUi()
{
    if (g_ui)
        DestroyWindow(g_ui);
    g_ui = nullptr;
}

// The first matching line wins. The pointer goes into g_script and holds until the next script is
// loaded.
const qdts::Failure* ScriptedFailure(TW_UINT16 dat, TW_UINT16 msg)
{
    for (const qdts::Failure& f : g_script.failures)
        if (f.dat == dat && f.msg == msg)
            return &f;
    return nullptr;
}

// With cancel at 0 no image is cancelled; 2 cancels the second, as image numbers start at 1.
bool CancelsThisImage() { return g_script.cancel != 0 && g_script.cancel == g_imageNumber; }

void StartImage()
{
    ++g_imageNumber;
    g_nextRow = 0;
}

TW_UINT16 ImageInfo(TW_IMAGEINFO* info)
{
    const qdts::Script& s = g_script;
    *info = TW_IMAGEINFO{};
    info->XResolution.Whole = info->YResolution.Whole = TW_INT16(s.resolution);
    info->ImageWidth = s.width;
    info->ImageLength = s.length;
    info->SamplesPerPixel = TW_INT16(s.bits.size());
    for (size_t i = 0; i < s.bits.size() && i < 8; ++i)
        info->BitsPerSample[i] = TW_INT16(s.bits[i]);
    info->BitsPerPixel = TW_INT16(s.bpp);
    info->Planar = s.planar;
    info->PixelType = TW_INT16(s.pixelType);
    info->Compression = TW_UINT16(s.compression);
    return TWRC_SUCCESS;
}

TW_UINT16 Palette(TW_PALETTE8* pal)
{
    if (!g_script.hasPalette)
        return Fail(TWCC_BADPROTOCOL);
    *pal = TW_PALETTE8{};
    size_t n = std::min<size_t>(g_script.palette.size() / 3, 256);
    // The reported count may differ from the colours filled in, on purpose: palettecount 300 with
    // two triples reports 300 and fills two.
    pal->NumColors = TW_UINT16(g_script.paletteCount >= 0 ? g_script.paletteCount : int(n));
    pal->PaletteType = TW_UINT16(g_script.paletteType);
    for (size_t i = 0; i < n; ++i) {
        pal->Colors[i].Index = TW_UINT8(i);
        pal->Colors[i].Channel1 = g_script.palette[i * 3];
        pal->Colors[i].Channel2 = g_script.palette[i * 3 + 1];
        pal->Colors[i].Channel3 = g_script.palette[i * 3 + 2];
    }
    return TWRC_SUCCESS;
}

TW_UINT16 NativeTransfer(TW_HANDLE* out)
{
    if (g_state != kReady)
        return Fail(TWCC_SEQERROR);
    if (!out)
        return Fail(TWCC_BADVALUE);
    // Set before the cancel and memory checks, so a transfer that ends in either still has to be
    // finished with MSG_ENDXFER.
    g_state = kTransferring;
    *out = nullptr;
    if (CancelsThisImage())
        return TWRC_CANCEL;
    HGLOBAL dib = qdts::MakeNativeDib(g_script);
    if (!dib)
        return Fail(TWCC_LOWMEMORY);
    *out = dib;
    return TWRC_XFERDONE;
}

TW_UINT16 MemoryTransfer(TW_IMAGEMEMXFER* x)
{
    if (g_state != kReady && g_state != kTransferring)
        return Fail(TWCC_SEQERROR);
    if (!x)
        return Fail(TWCC_BADVALUE);
    const qdts::Script& s = g_script;
    const uint32_t rb = uint32_t(s.RowBytes());
    // The buffer must be owned by the application and hold at least one row, as strips consist of
    // whole rows.
    if (!x->Memory.TheMem || x->Memory.Length < rb || !(x->Memory.Flags & TWMF_APPOWNS))
        return Fail(TWCC_BADVALUE);
    g_state = kTransferring;
    if (CancelsThisImage())
        return TWRC_CANCEL;
    if (g_rows.empty())
        g_rows = s.Rows();

    // A 64-pixel RGB row takes 192 bytes, so a 4096-byte buffer holds 21 rows and a 48-row image
    // arrives as 21, 21 and 6.
    uint32_t rows = std::min<uint32_t>(x->Memory.Length / rb, uint32_t(s.length - g_nextRow));
    if (s.stripRows > 0)
        rows = std::min<uint32_t>(rows, uint32_t(s.stripRows));
    bool handle = (x->Memory.Flags & TWMF_HANDLE) != 0;
    {
        win::GlobalLockScope lock(handle ? static_cast<HGLOBAL>(x->Memory.TheMem) : nullptr);
        BYTE* mem = handle ? lock.as<BYTE>() : static_cast<BYTE*>(x->Memory.TheMem);
        if (!mem)
            return Fail(TWCC_BADVALUE);
        // A call after the last strip has no rows left; it copies nothing and reports
        // TWRC_XFERDONE again.
        if (rows > 0)
            memcpy(mem, &g_rows[size_t(g_nextRow) * rb], size_t(rows) * rb);
    }

    // Overrides change what is reported, not what was copied or how far g_nextRow moves, so a
    // strip can lie while the transfer still ends on time.
    auto pick = [](const qdts::StripOverride& o, uint32_t v) { return o.set ? o.value : v; };
    x->Compression = TW_UINT16(pick(s.stripCompression, uint32_t(s.compression)));
    x->BytesPerRow = pick(s.bytesPerRow, rb);
    x->Columns = pick(s.columns, uint32_t(s.width));
    x->Rows = pick(s.rows, rows);
    x->XOffset = pick(s.xOffset, 0);
    x->YOffset = pick(s.yOffset, uint32_t(g_nextRow));
    x->BytesWritten = pick(s.bytesWritten, rows * rb);
    g_nextRow += int(rows);
    return g_nextRow >= s.length ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 EndTransfer(TW_PENDINGXFERS* p)
{
    // Accepted in kReady too, which lets the application skip an image without transferring it.
    if (g_state != kReady && g_state != kTransferring)
        return Fail(TWCC_SEQERROR);
    g_pending = std::max(0, g_pending - 1);
    g_rows.clear();
    if (p)
        p->Count = TW_UINT16(g_pending);
    // With two images pending, the first end reports 1 and readies the next image; the second
    // reports 0 and returns to kEnabled.
    if (g_pending > 0) {
        g_state = kReady;
        StartImage();
    } else {
        g_state = kEnabled;
        if (g_script.closeAfter && g_ui)
            PostMessageA(g_ui, kNotify, MSG_CLOSEDSREQ, 0);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 ProcessEvent(TW_EVENT* ev)
{
    if (g_state < kEnabled)
        return Fail(TWCC_SEQERROR);
    if (!ev || !ev->pEvent)
        return Fail(TWCC_BADVALUE);
    MSG* m = static_cast<MSG*>(ev->pEvent);
    ev->TWMessage = MSG_NULL;
    if (!g_ui || (m->hwnd != g_ui && !IsChild(g_ui, m->hwnd)))
        return TWRC_NOTDSEVENT;
    if (m->message == kNotify) {
        if (m->wParam == MSG_XFERREADY) {
            if (g_state != kEnabled)
                return TWRC_DSEVENT;  // already transferring: the press is dropped
            g_state = kReady;
            // A batch has at least one image, even if the script says 0.
            g_pending = std::max(1, g_script.pending);
            g_imageNumber = 0;
            StartImage();
        }
        // The message number travels in wParam. A close request changes no state here: the
        // application has to act on it.
        ev->TWMessage = TW_UINT16(m->wParam);
        return TWRC_DSEVENT;
    }
    // TWRC_DSEVENT tells the application to leave the message alone, so it must be dispatched here
    // unless the dialog keyboard handling took it.
    if (!IsDialogMessageA(g_ui, m)) {
        TranslateMessage(m);
        DispatchMessageA(m);
    }
    return TWRC_DSEVENT;
}

TW_UINT16 Control(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    switch (dat) {
    case DAT_IDENTITY:
        // Answered in any state, since the manager's scan asks without opening the source.
        if (msg == MSG_GET) {
            FillIdentity(*static_cast<TW_IDENTITY*>(data));
            return TWRC_SUCCESS;
        }
        if (msg == MSG_OPENDS) {
            if (g_state != kClosed)
                return Fail(TWCC_SEQERROR);
            if (!LoadScript())
                return Fail(TWCC_BUMMER);
            // Looked up here, after loading, because Entry leaves identity triplets out and the
            // fault must come from the script just read. The state stays kClosed then.
            if (const qdts::Failure* f = ScriptedFailure(dat, msg))
                return Fail(TW_UINT16(f->condition), TW_UINT16(f->rc));
            g_state = kOpen;
            return TWRC_SUCCESS;
        }
        if (msg == MSG_CLOSEDS) {
            if (g_state != kOpen)
                return Fail(TWCC_SEQERROR);
            g_state = kClosed;
            return TWRC_SUCCESS;
        }
        break;
    case DAT_USERINTERFACE: {
        auto* ui = static_cast<TW_USERINTERFACE*>(data);
        if (msg == MSG_ENABLEDS) {
            if (g_state != kOpen)
                return Fail(TWCC_SEQERROR);
            g_ui = CreateUi(static_cast<HWND>(ui->hParent), ui->ShowUI != 0);
            if (!g_ui)
                return Fail(TWCC_LOWMEMORY);
            ui->ModalUI = g_script.modal;
            g_state = kEnabled;
            // Posted so that the enable call returns before the application sees the
            // transfer-ready.
            if (g_script.autoReady)
                PostMessageA(g_ui, kNotify, MSG_XFERREADY, 0);
            return TWRC_SUCCESS;
        }
        if (msg == MSG_DISABLEDS) {
            // Refused while images are pending; they must be ended or reset first.
            if (g_state != kEnabled)
                return Fail(TWCC_SEQERROR);
            DestroyUi();
            g_state = kOpen;
            return TWRC_SUCCESS;
        }
        break;
    }
    case DAT_EVENT:
        if (msg == MSG_PROCESSEVENT)
            return ProcessEvent(static_cast<TW_EVENT*>(data));
        break;
    case DAT_SETUPMEMXFER:
        if (msg == MSG_GET) {
            if (g_state < kOpen || g_state > kReady)
                return Fail(TWCC_SEQERROR);
            auto* m = static_cast<TW_SETUPMEMXFER*>(data);
            m->MinBufSize = g_script.memMin;
            m->MaxBufSize = g_script.memMax;
            m->Preferred = g_script.memPreferred;
            return TWRC_SUCCESS;
        }
        break;
    case DAT_PENDINGXFERS: {
        auto* p = static_cast<TW_PENDINGXFERS*>(data);
        if (msg == MSG_ENDXFER)
            return EndTransfer(p);
        if (msg == MSG_RESET) {
            if (g_state != kReady)
                return Fail(TWCC_SEQERROR);
            // Drops the whole batch at once. No rows need clearing, since none are held in kReady.
            g_pending = 0;
            if (p)
                p->Count = 0;
            g_state = kEnabled;
            return TWRC_SUCCESS;
        }
        if (msg == MSG_GET) {
            if (g_state < kOpen)
                return Fail(TWCC_SEQERROR);
            p->Count = TW_UINT16(g_state >= kReady ? g_pending : 0);
            return TWRC_SUCCESS;
        }
        break;
    }
    }
    return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 Image(TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    if (msg != MSG_GET)
        return Fail(TWCC_BADPROTOCOL);
    switch (dat) {
    case DAT_IMAGEINFO:
        if (g_state != kReady && g_state != kTransferring)
            return Fail(TWCC_SEQERROR);
        return ImageInfo(static_cast<TW_IMAGEINFO*>(data));
    case DAT_PALETTE8:
        if (g_state < kOpen)
            return Fail(TWCC_SEQERROR);
        return Palette(static_cast<TW_PALETTE8*>(data));
    case DAT_IMAGENATIVEXFER:
        return NativeTransfer(static_cast<TW_HANDLE*>(data));
    case DAT_IMAGEMEMXFER:
        return MemoryTransfer(static_cast<TW_IMAGEMEMXFER*>(data));
    }
    return Fail(TWCC_BADPROTOCOL);
}

TW_UINT16 Entry(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data)
{
    // Comes before the scripted faults and other checks, which would overwrite the code being
    // asked for.
    if (dat == DAT_STATUS && msg == MSG_GET) {
        auto* st = static_cast<TW_STATUS*>(data);
        st->ConditionCode = g_condition;
        st->Reserved = 0;
        g_condition = TWCC_SUCCESS;
        return TWRC_SUCCESS;
    }
    if (!data && !(dg == DG_CONTROL && dat == DAT_PENDINGXFERS))
        return Fail(TWCC_BADVALUE);
    // While closed, g_script is from an earlier open or still the default, so its faults do not
    // apply.
    if (g_state != kClosed && dat != DAT_IDENTITY)
        if (const qdts::Failure* f = ScriptedFailure(dat, msg))
            return Fail(TW_UINT16(f->condition), TW_UINT16(f->rc));
    if (dg == DG_CONTROL)
        return Control(dat, msg, data);
    if (dg == DG_IMAGE)
        return Image(dat, msg, data);
    return Fail(TWCC_BADPROTOCOL);
}

}  // namespace

extern "C" TW_UINT16 TW_CALLINGCONV DS_Entry(TW_IDENTITY* origin, TW_UINT32 dg, TW_UINT16 dat,
                                             TW_UINT16 msg, TW_MEMREF data)
{
    TW_UINT16 rc = TWRC_FAILURE;
    const win::Failure failure = win::Catch([&] {
        // Recorded before the open is tried, so a refused open also leaves its origin.
        if (origin && dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_OPENDS)
            g_lastOrigin = *origin;
        rc = Entry(dg, dat, msg, data);
    });
    return failure == win::Failure::None ? rc : Fail(TWCC_LOWMEMORY);
}

// Replaces the script used from the next open (null: back to the environment's file or
// the built-in gradient). Returns 0, or the number of the first bad line.
extern "C" int QdTestSourceScript(const char* text)
{
    return win::Guard(-1, [&] {
        if (!text) {
            g_scriptGiven = false;
            return 0;
        }
        int bad = 0;
        // Parsed aside so that bad text keeps the script given before.
        qdts::Script s;
        if (!qdts::ParseScript(text, s, bad))
            return bad;
        g_givenScript = std::move(s);
        g_scriptGiven = true;
        return 0;
    });
}

// The identity of the application that opened the source last (all zero before).
extern "C" void QdTestSourceLastOrigin(TW_IDENTITY* out)
{
    if (out)
        *out = g_lastOrigin;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_instance = instance;
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        // A class stays registered after its module is gone: the next load of this module
        // must not find one whose window procedure points into the old one.
        DestroyUi();
        // Follows DestroyUi because a class cannot be unregistered while one of its windows
        // exists.
        UnregisterClassA(kWindowClass, g_instance);
    }
    return TRUE;
}
