/*
 * Plays the host for a filter module: it fills a filter record, calls the module's entry point
 * with one selector after another and collects the picture the module writes. Pixels travel in
 * tiles. The module sets rectangles in the record, Exchange cuts matching tiles from the source
 * and the output, and WriteBack puts a finished output tile back once another is asked for or the
 * run succeeds. The callbacks reach the active host through a global pointer that Call sets around
 * each entry. ModuleCopy supplies the entry points from a private copy of the module with its own
 * settings file.
 */
#include "testhost.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "qdtest.h"

namespace filtertest {

namespace {

// The callbacks get no argument that names their host, so they find it here. Outside a call it may
// be null, and those that use it check for that.
TestHost* g_host = nullptr;

// Right and bottom are exclusive, so equal edges are empty, and so are reversed ones.
bool Empty(const pub::Rect16& r) { return r.right <= r.left || r.bottom <= r.top; }
bool Same(const pub::Rect16& a, const pub::Rect16& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Fills a tile of rectangle r, planes lo..hi, from `img` (zero outside the image).
std::vector<uint8_t> Tile(const Image& img, const pub::Rect16& r, int lo, int hi, int32_t* rowBytes)
{
    // Both plane bounds are included: lo 0 and hi 2 give 3 bytes per pixel.
    const int n = hi - lo + 1, cols = r.right - r.left, rows = r.bottom - r.top;
    *rowBytes = cols * n;
    // The extra byte keeps data() from being null for a tile without pixels, and the clamps keep a
    // negative size from turning into a huge one.
    std::vector<uint8_t> t(size_t(std::max(rows, 0)) * std::max(*rowBytes, 0) + 1, 0);
    for (int y = 0; y < rows; ++y) {
        const int iy = r.top + y;
        if (iy < 0 || iy >= img.height)
            continue;
        for (int x = 0; x < cols; ++x) {
            // A tile may hang over the image: with left at -2, tile columns 0 and 1 stay zero and
            // column 2 holds image column 0.
            const int ix = r.left + x;
            if (ix < 0 || ix >= img.width)
                continue;
            for (int p = 0; p < n && lo + p < img.planes; ++p)
                t[size_t(y) * *rowBytes + size_t(x) * n + p] = img.Px(ix, iy)[lo + p];
        }
    }
    return t;
}

pub::Handle* PUB_CDECL NewHandle(int32_t size)
{
    // GPTR gives fixed, zeroed memory. A size of zero or less still yields a block of one byte, so
    // the handle has an address to lock.
    void* data = GlobalAlloc(GPTR, SIZE_T(size > 0 ? size : 1));
    auto* h = static_cast<pub::Handle*>(GlobalAlloc(GPTR, sizeof(pub::Handle)));
    h->data = data;
    h->tag = 0x464F544F;
    return h;
}
void PUB_CDECL DisposeHandle(pub::Handle* h)
{
    if (!h)
        return;
    // The data block goes first, since its address is kept in the handle block freed after it.
    GlobalFree(GlobalHandle(h->data));
    GlobalFree(h);
}
int32_t PUB_CDECL HandleSize(pub::Handle* h)
{
    // GlobalSize reports the size really allocated, which can be more than was asked for.
    return h && h->data ? int32_t(GlobalSize(GlobalHandle(h->data))) : 0;
}
// Resizing is refused every time and the block stays as it was.
int16_t PUB_CDECL SetHandleSize(pub::Handle*, int32_t) { return -108; }
// The blocks are fixed and never move, so locking only hands out the address and unlocking has
// nothing to undo.
void* PUB_CDECL LockHandle(pub::Handle* h, uint8_t) { return h ? h->data : nullptr; }
void PUB_CDECL UnlockHandle(pub::Handle*) {}
void PUB_CDECL RecoverSpace(int32_t) {}

}  // namespace

// Repeatable test picture. For x 2, y 3, plane 1, seed 0 the sum is 14 + 39 + 71 + 0 + 6 = 130.
// The planes are offset by 71 so that swapped planes differ, and the product term breaks up the
// even slope.
Image Pattern(int w, int h, int planes, int seed)
{
    Image img(w, h, planes);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int p = 0; p < planes; ++p)
                img.Px(x, y)[p] = uint8_t((x * 7 + y * 13 + p * 71 + seed * 29 + (x * y) % 11) & 0xFF);
    return img;
}

// The output starts as a copy of the source, so pixels the module never writes compare equal to
// it. The record starts zeroed, and fields not set below stay 0 or null.
TestHost::TestHost(const Image& source, const HostOptions& options)
    : source_(source), output_(source), options_(options), record_(new pub::Record())
{
    pub::Record& r = *record_;
    r.abortProc = Abort;
    r.progressProc = Progress;
    r.imageSize = pub::Point16{int16_t(source.height), int16_t(source.width)};
    r.planes = int16_t(source.planes);
    // An empty rectangle in the options stands for the whole image.
    r.filterRect = Empty(options.filterRect) ? pub::Rect16{0, 0, int16_t(source.height), int16_t(source.width)}
                                              : options.filterRect;
    r.maxSpace = options.maxSpace;
    r.haveMask = options.floating ? 1 : 0;
    r.isFloating = options.floating ? 1 : 0;
    for (int i = 0; i < 3; ++i)
        r.backColor[i] = options.backColor[i];
    r.hostSig = options.hostSig;
    r.imageMode = source.planes == 3 ? 3 : 1;
    r.wholeSize = r.imageSize;
    platform_.hwnd = options.window;
    r.platformData = &platform_;
    // A callback or suite switched off in the options is offered as null, which lets a test see
    // how a module does without it.
    r.displayPixels = options.display ? Display : nullptr;
    handles_ = pub::HandleSuite{1, 7, NewHandle, DisposeHandle, HandleSize, SetHandleSize, LockHandle, UnlockHandle,
                                RecoverSpace};
    r.handleProcs = options.handleSuite ? &handles_ : nullptr;
    r.advanceState = options.advanceState ? AdvanceState : nullptr;
    r.filterCase = 2;
}

TestHost::~TestHost()
{
    delete record_;
}

// A negative limit never aborts. With a limit of 3 the answer turns true once the third progress
// report has come in, and with 0 it is true from the start.
uint8_t PUB_CDECL TestHost::Abort()
{
    return g_host && g_host->options_.abortAtProgress >= 0 &&
           g_host->progressReports >= g_host->options_.abortAtProgress;
}

void PUB_CDECL TestHost::Progress(int32_t, int32_t total)
{
    if (g_host) {
        ++g_host->progressReports;
        g_host->lastProgressTotal = total;
    }
}

// Lets a module trade tiles inside a single selector call, through the same Exchange that Run uses
// between calls.
int16_t PUB_CDECL TestHost::AdvanceState()
{
    if (!g_host)
        return -108;
    ++g_host->advances;
    return g_host->Exchange();
}

int16_t PUB_CDECL TestHost::Display(const pub::PixelMap* map, const pub::Rect32* rect, int32_t row, int32_t col,
                                     void* context)
{
    if (!g_host || !map || !rect)
        return -50;
    TestHost& h = *g_host;
    ++h.displays;
    // Only the map's fields are copied, and its pointers still lead into the module's memory. The
    // pixels are therefore copied out below, where a test can read them after the call.
    h.lastMap = *map;
    h.lastShown.clear();
    const uint8_t* base = static_cast<const uint8_t*>(map->baseAddr);
    for (int y = rect->top; y < rect->bottom; ++y)
        for (int x = rect->left; x < rect->right; ++x)
            for (int p = 0; p < map->colBytes; ++p)
                h.lastShown.push_back(base[intptr_t(y) * map->rowBytes + intptr_t(x) * map->colBytes + p]);
    // Shown as a host shows it: the pixels into the device context.
    const int w = rect->right - rect->left, rows = rect->bottom - rect->top;
    if (context && w > 0 && rows > 0) {
        // Four bytes per pixel make each row a multiple of four, as a DIB requires, without
        // padding.
        std::vector<uint8_t> bgr(size_t(w) * rows * 4);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* s = base + intptr_t(rect->top + y) * map->rowBytes + intptr_t(rect->left + x) * map->colBytes;
                uint8_t* d = &bgr[(size_t(y) * w + x) * 4];
                const bool grey = map->colBytes < 3;
                // A DIB stores blue first, so the first and third bytes change places. With fewer
                // than three bytes per pixel the first one is repeated as grey.
                d[0] = grey ? s[0] : s[2];
                d[1] = grey ? s[0] : s[1];
                d[2] = s[0];
                d[3] = 0;
            }
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        // A negative height marks the rows as running from top to bottom, the order they were
        // copied in.
        bi.bmiHeader.biHeight = -rows;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        SetDIBitsToDevice(static_cast<HDC>(context), col, row, DWORD(w), DWORD(rows), 0, 0, 0, UINT(rows), bgr.data(),
                          &bi, DIB_RGB_COLORS);
    }
    return 0;
}

void TestHost::WriteBack()
{
    if (!haveOut_)
        return;
    // Works from the remembered rectangle, because by now the module may have put its next request
    // into the record.
    const pub::Rect16 r = lastOut_;
    const int n = lastOutHi_ - lastOutLo_ + 1, cols = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y) {
        if (y < 0 || y >= output_.height)
            continue;
        for (int x = r.left; x < r.right; ++x) {
            if (x < 0 || x >= output_.width)
                continue;
            // Tile positions are counted from the rectangle's own corner, so clipping does not
            // shift the picture: with left at -2, image column 0 comes from tile column 2.
            for (int p = 0; p < n && lastOutLo_ + p < output_.planes; ++p)
                output_.Px(x, y)[lastOutLo_ + p] = outTile_[size_t(y - r.top) * cols * n + size_t(x - r.left) * n + p];
        }
    }
    haveOut_ = false;
}

int16_t TestHost::Exchange()
{
    pub::Record& r = *record_;
    // Asking again for the same rectangle and planes keeps the current tile, its address and what
    // the module has written into it so far.
    const bool outChanged = !haveOut_ || !Same(r.outRect, lastOut_) || r.outLoPlane != lastOutLo_ ||
                            r.outHiPlane != lastOutHi_;
    // Has to come before the new output tile is cut, so that a tile overlapping the last one
    // starts with the pixels just written.
    if (outChanged)
        WriteBack();
    if (Empty(r.inRect)) {
        r.inData = nullptr;
        r.inRowBytes = 0;
    } else {
        // Input is cut from the untouched source each time, so a module never reads back its own
        // output here.
        inTile_ = Tile(source_, r.inRect, r.inLoPlane, r.inHiPlane, &r.inRowBytes);
        r.inData = inTile_.data();
    }
    if (Empty(r.outRect)) {
        r.outData = nullptr;
        r.outRowBytes = 0;
    } else if (outChanged) {
        outTile_ = Tile(output_, r.outRect, r.outLoPlane, r.outHiPlane, &r.outRowBytes);
        r.outData = outTile_.data();
        lastOut_ = r.outRect;
        lastOutLo_ = r.outLoPlane;
        lastOutHi_ = r.outHiPlane;
        haveOut_ = true;
    }
    if (Empty(r.maskRect) || !options_.floating) {
        r.maskData = nullptr;
        r.maskRowBytes = 0;
    } else {
        maskTile_ = Tile(options_.mask, r.maskRect, 0, 0, &r.maskRowBytes);
        r.maskData = maskTile_.data();
    }
    return 0;
}

bool TestHost::Busy() const
{
    return !Empty(record_->inRect) || !Empty(record_->outRect) || !Empty(record_->maskRect);
}

int16_t TestHost::Call(pub::EntryFn entry, int16_t selector)
{
    // The previous host is put back after the call, so a call made from inside another one leaves
    // the outer host's callbacks working.
    TestHost* outer = g_host;
    g_host = this;
    selectors.push_back(selector);
    int16_t result = 0;
    // Starts at zero for each call, so state that a module carries from one selector to the next
    // has to travel by the record or its own memory.
    intptr_t data = 0;
    if (selector == 0) {
        pub::AboutRecord about{};
        about.platformData = &platform_;
        entry(selector, &about, &data, &result);
    } else {
        entry(selector, record_, &data, &result);
    }
    g_host = outer;
    return result;
}

// Order of selectors: 1 if parameters are wanted, 2, 3, then 4 for as long as a rectangle is
// requested, and 5 at the end. A failure in the first three returns at once without selector 5; a
// failure in 4 still gets it.
int16_t TestHost::Run(pub::EntryFn entry, bool parameters)
{
    pub::Record& r = *record_;
    // Requests left by an earlier run would otherwise keep the loop below busy.
    r.inRect = r.outRect = r.maskRect = pub::Rect16{};
    r.inData = r.outData = r.maskData = nullptr;
    haveOut_ = false;
    int16_t rc = 0;
    if (parameters && (rc = Call(entry, 1)) != 0)
        return rc;
    if ((rc = Call(entry, 2)) != 0)
        return rc;
    if ((rc = Call(entry, 3)) != 0)
        return rc;
    while (Busy()) {
        g_host = this;
        Exchange();
        g_host = nullptr;
        ++continues;
        if ((rc = Call(entry, 4)) != 0)
            break;
        // Ends a module that never empties its rectangles. The result can still be 0 then, and the
        // count of continues shows what happened.
        if (continues > 1000000)
            break;
    }
    // The last tile is still pending when the requests stop, as no further Exchange follows. After
    // a failure or a cancel it is dropped.
    if (rc == 0)
        WriteBack();
    Call(entry, 5);
    return rc;
}

ModuleCopy::ModuleCopy(const std::string& folder, const std::string& name, const std::string& ini,
                       const std::string& module)
{
    path_ = folder + "\\" + name;
    // The settings file sits beside the copy under the same base name: DIRUDA.8bf gets DIRUDA.INI.
    // The name needs an extension, or a dot in the folder would be taken for it.
    ini_ = path_.substr(0, path_.rfind('.')) + ".INI";
    if (!CopyFileA((qdtest::BinDir() + "\\" + module).c_str(), path_.c_str(), FALSE))
        return;
    if (!ini.empty())
        qdtest::WriteFileBytes(ini_, std::vector<uint8_t>(ini.begin(), ini.end()));
    // Loaded last, so that the settings are in place before any of the module's code runs.
    module_ = LoadLibraryA(path_.c_str());
}

// Pointers obtained through Proc or Entry must not be called after this, as the code behind them
// may be unloaded.
ModuleCopy::~ModuleCopy()
{
    if (module_)
        FreeLibrary(static_cast<HMODULE>(module_));
}

void* ModuleCopy::Proc(const char* name) const
{
    return module_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module_), name)) : nullptr;
}

pub::EntryFn ModuleCopy::Entry(const char* name) const
{
    return reinterpret_cast<pub::EntryFn>(Proc(name));
}

int ModuleCopy::IniInt(const char* section, const char* key, int def) const
{
    // The path includes the folder; given a bare file name, Windows would look in its own
    // directory.
    return int(GetPrivateProfileIntA(section, key, def, ini_.c_str()));
}

}  // namespace filtertest
