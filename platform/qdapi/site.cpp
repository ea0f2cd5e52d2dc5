// Services answered through the registered site: profile access, progress, the program's
// windows, image windows and their selections, messages, help and the kept error.
#include "fragments.h"
#include "state.h"

#include "qdlang.h"

#include <string.h>

#include <map>
#include <vector>

namespace qdapi {

// Answers tool calls by passing them to callbacks of the registered site, found by suite and entry
// number. SiteEntry returns null for what the site lacks, and the exported functions turn that
// into a default, a null or an error code. Besides passing calls on, the code keeps one record per
// image view, with the selection it had at first sight and a paint record that tools write to
// directly. CallEntry leads to RepaintChangedSelections after a tool's outermost call, which
// compares those records and updates the windows that differ; ForgetWindows frees them.
QNSiteCallback SiteEntry(int suite, int entry)
{
    SitePrivateData* site = Global().site;
    // Suites and entries count from 1, so suite 5, entry 7 is suites[4]->table[6]. Both are
    // range-checked before they index anything.
    if (!site || suite < 1 || suite > QN_SITE_SUITES)
        return nullptr;
    const QNSiteSuite* s = site->suites[suite - 1];
    if (!s || !s->table || entry < 1 || entry > s->count)
        return nullptr;
    return s->table[entry - 1];
}

namespace {

// What the interface keeps per image window for the tools: the selection paint record and
// the selection the window had before a tool changed it.
struct WindowSelection {
    // Handed to tools by address through QNGetImageFragPaintStruct, so it changes without any call
    // here. Just the first two values are compared for a repaint.
    int paint[4] = {0, 0, 0, 0};
    int shown[2] = {0, 0};       // the paint record's first two values at the last repaint
    // A copy owned by this record; null also stands for a window that had no selection.
    QNFRG old = nullptr;
    // Kept apart from `old`, because a null `old` is a valid result and must not cause a second
    // fetch.
    bool oldTaken = false;
};

std::map<HWND, WindowSelection>& Windows()
{
    // A map keeps its elements in place when others are added, so a paint record's address stays
    // good until ForgetWindows clears the map.
    static std::map<HWND, WindowSelection> windows;
    return windows;
}

bool IsView(HWND wnd)
{
    auto isView = SiteProc<QNHostIsViewWindowProc>(1, 7);
    return wnd && isView && isView(Global().site, wnd);
}

// The record of an image view, its old selection taken from the document at first sight.
WindowSelection* ViewRecord(HWND wnd)
{
    if (!IsView(wnd))
        return nullptr;
    WindowSelection& w = Windows()[wnd];
    if (!w.oldTaken) {
        // Set before the fetch, so there is one attempt per window even when the site lacks the
        // entry or the copy fails.
        w.oldTaken = true;
        if (auto get = SiteProc<QNHostGetSelectionProc>(5, 7))
            w.old = CopyFrg(get(Global().site, wnd, 0, 0));
    }
    return &w;
}

struct ImageSearch {
    WA* image;
    HWND found;
};

// Looks for the view whose document holds the wanted image. Returning TRUE goes on to the next
// window, FALSE ends the enumeration once a match is stored.
BOOL CALLBACK OnChild(HWND wnd, LPARAM param)
{
    ImageSearch* search = reinterpret_cast<ImageSearch*>(param);
    if (!IsView(wnd))
        return TRUE;
    auto getDoc = SiteProc<QNHostGetDocumentProc>(6, 1);
    auto getImage = SiteProc<QNHostGetDocImageProc>(6, 4);
    void* doc = getDoc ? getDoc(Global().site, wnd) : nullptr;
    if (doc && getImage && getImage(Global().site, doc, 0) == search->image) {
        search->found = wnd;
        return FALSE;
    }
    return TRUE;
}

HWND SiteWindow(int entry)
{
    auto get = SiteProc<QNHostGetWindowProc>(1, entry);
    return get ? get(Global().site) : nullptr;
}

// What a progress handle points to. `open` tells whether the site really started an indicator; the
// handle exists either way, so the tool can step and close it without checking.
struct Progress {
    bool open;
};

}  // namespace

void RepaintChangedSelections()
{
    // Collected first: a repaint runs window procedures that may come back here.
    std::vector<HWND> changed;
    for (auto& w : Windows()) {
        WindowSelection& s = w.second;
        if (s.paint[0] != s.shown[0] || s.paint[1] != s.shown[1]) {
            // Marked as shown before any update runs: a repaint that leads back here then finds no
            // difference and does not start over.
            s.shown[0] = s.paint[0];
            s.shown[1] = s.paint[1];
            changed.push_back(w.first);
        }
    }
    auto update = SiteProc<QNHostUpdateWindowProc>(5, 2);
    // An earlier update in this loop may have closed a later window, so each one is tested just
    // before its turn.
    for (HWND wnd : changed)
        if (update && IsWindow(wnd))
            update(Global().site, wnd, 0);
}

// Frees the kept selections and drops the records. Paint record addresses given to tools end here.
void ForgetWindows()
{
    for (auto& w : Windows())
        DeleteFrg(w.second.old);
    Windows().clear();
}

}  // namespace qdapi

using namespace qdapi;

extern "C" {

// A missing argument, an unknown host or a site without the entry gives the caller's default, the
// same as an exception does.
int WINAPI QNGetProfileInt(QNHOST host, const char* section, const char* key, int defaultValue)
{
    return QdapiGuard(defaultValue, [&] {
        auto get = SiteProc<QNHostGetProfileIntProc>(9, 5);
        if (!KnownHandle(host) || !section || !key || !get)
            return defaultValue;
        return get(Global().site, section, key, defaultValue);
    });
}

int WINAPI QNWriteProfileInt(QNHOST host, const char* section, const char* key, int value)
{
    return QdapiGuard(0, [&] {
        auto write = SiteProc<QNHostWriteProfileIntProc>(9, 7);
        if (!KnownHandle(host) || !section || !key || !write)
            return 0;
        return write(Global().site, section, key, value);
    });
}

QNPROGRESS WINAPI QNOpenProgressIndicator(QNHOST host, HINSTANCE module, UINT stringId)
{
    return QdapiGuard(QNPROGRESS(nullptr), [&]() -> QNPROGRESS {
        if (!KnownHandle(host)) {
            Fail(QN_ERR_NOTREGISTERED, "QNOpenProgressIndicator: unknown handle");
            return nullptr;
        }
        // Starts as an empty string, which is what the site receives when no module is given.
        char text[256] = {};
        if (module)
            LoadLangString(module, stringId, text, sizeof text);
        auto start = SiteProc<QNHostProgressStartProc>(9, 1);
        // The record is made even when the site declines or lacks the entry; `open` is then false,
        // and later steps return 0.
        Progress* p = new Progress{start && start(Global().site, text) != 0};
        return reinterpret_cast<QNPROGRESS>(p);
    });
}

int WINAPI QNProcessAbortProc(QNHOST host, QNPROGRESS progress, int position, int total)
{
    return QdapiGuard(0, [&] {
        Progress* p = reinterpret_cast<Progress*>(progress);
        auto step = SiteProc<QNHostProgressStepProc>(9, 2);
        if (!KnownHandle(host) || !p || !p->open || !step)
            return 0;
        return step(Global().site, 0, position & 0xFFFF, total & 0xFFFF) ? 1 : 0;
    });
}

int WINAPI QNCloseProgressIndicator(QNHOST host, QNPROGRESS progress)
{
    return QdapiGuard([&] {
        Progress* p = reinterpret_cast<Progress*>(progress);
        if (!KnownHandle(host) || !p)
            return Fail(QN_ERR_NOTREGISTERED, "QNCloseProgressIndicator: unknown handle");
        // The site's end callback runs just for an indicator that was started; the record is
        // deleted in both cases.
        if (p->open)
            if (auto end = SiteProc<QNHostProgressEndProc>(9, 3))
                end(Global().site, 0);
        delete p;
        return int(QN_OK);
    });
}

HWND WINAPI QNGetMainWnd(void* siteOrHost)
{
    return QdapiGuard(HWND(nullptr), [&] { return KnownHandle(siteOrHost) ? SiteWindow(3) : nullptr; });
}

HWND WINAPI QNGetActiveOLEFrameWnd(void* siteOrHost)
{
    return QdapiGuard(HWND(nullptr), [&] { return KnownHandle(siteOrHost) ? SiteWindow(4) : nullptr; });
}

int WINAPI QNUpdateToolBar(QNHOST host, int)
{
    return KnownHandle(host) ? int(QN_OK) : int(QN_ERR_NOTREGISTERED);
}

HWND WINAPI QNSearchWAImageWnd(QNHOST host, WA* image, int, int)
{
    return QdapiGuard(HWND(nullptr), [&]() -> HWND {
        HWND main = SiteWindow(3);
        if (!KnownHandle(host) || !image || !main)
            return nullptr;
        ImageSearch search{image, nullptr};
        // The enumeration goes through nested child windows as well, so views inside frame windows
        // are found.
        EnumChildWindows(main, OnChild, reinterpret_cast<LPARAM>(&search));
        return search.found;
    });
}

// Returns a copy that belongs to the caller: of the kept old selection when `which` is 1, and of
// the document's present selection for other values.
QNFRG WINAPI QNGetImageFrg(QNHOST host, HWND window, int which, int)
{
    return QdapiGuard(QNFRG(nullptr), [&]() -> QNFRG {
        WindowSelection* w = KnownHandle(host) ? ViewRecord(window) : nullptr;
        if (!w)
            return nullptr;
        if (which == 1)
            return CopyFrg(w->old);
        auto get = SiteProc<QNHostGetSelectionProc>(5, 7);
        return get ? CopyFrg(get(Global().site, window, 0, 0)) : nullptr;
    });
}

int WINAPI QNSetImageFrg(QNHOST host, HWND window, QNFRG fragment, int which)
{
    return QdapiGuard([&] {
        // Reading the record first matters: at first sight it copies the present selection, which
        // the call below is about to replace.
        WindowSelection* w = KnownHandle(host) ? ViewRecord(window) : nullptr;
        if (!w)
            return Fail(QN_ERR_NOTREGISTERED, "QNSetImageFrg: not an image window");
        auto set = SiteProc<QNHostSetSelectionProc>(5, 8);
        if (!set)
            return Fail(QN_ERR_NOTREGISTERED, "QNSetImageFrg: the site sets no selections");
        // The document takes over what it is given: it gets a copy of its own.
        QNFRG copy = CopyFrg(fragment);
        // A null fragment is allowed and passes null to the site; a null copy of a real fragment
        // means the copy failed, and nothing has been changed yet.
        if (fragment && !copy)
            return Fail(QN_ERR_MEMORY, "QNSetImageFrg: no copy of the fragment");
        set(Global().site, window, copy, 0);
        // With `which` 1 the new fragment also becomes the kept old selection. It needs a second
        // copy, since the first now belongs to the document.
        if (which == 1) {
            DeleteFrg(w->old);
            w->old = CopyFrg(fragment);
        }
        return int(QN_OK);
    });
}

int WINAPI QNFreeImageFrg(QNHOST host, HWND window, int which, int)
{
    return QdapiGuard([&] {
        WindowSelection* w = KnownHandle(host) ? ViewRecord(window) : nullptr;
        if (!w)
            return Fail(QN_ERR_NOTREGISTERED, "QNFreeImageFrg: not an image window");
        if (which == 1) {
            DeleteFrg(w->old);
            // The record stays marked as taken, so the old selection is not fetched from the
            // document again.
            w->old = nullptr;
        } else if (auto del = SiteProc<QNHostDeleteSelectionProc>(5, 9)) {
            del(Global().site, window, 0, 0);
        }
        return int(QN_OK);
    });
}

// Gives out the live record, not a copy. What the tool writes there is noticed when its outermost
// entry call returns.
int* WINAPI QNGetImageFragPaintStruct(QNHOST host, HWND window, int)
{
    return QdapiGuard(static_cast<int*>(nullptr), [&]() -> int* {
        WindowSelection* w = KnownHandle(host) ? ViewRecord(window) : nullptr;
        return w ? w->paint : nullptr;
    });
}

// Clears the code and text but leaves the freeze count, so an error frozen before stays frozen.
int WINAPI QNResetError(void* siteOrHost)
{
    if (!KnownHandle(siteOrHost))
        return QN_ERR_NOTREGISTERED;
    ErrorState& e = Global().error;
    e.code = 0;
    e.text.clear();
    return QN_OK;
}

int WINAPI QNFreezeError(void* siteOrHost)
{
    if (!KnownHandle(siteOrHost))
        return QN_ERR_NOTREGISTERED;
    // A count, not a flag: two freezes need two unfreezes before errors are kept again.
    ++Global().error.frozen;
    return QN_OK;
}

int WINAPI QNUnfreezeError(void* siteOrHost)
{
    if (!KnownHandle(siteOrHost))
        return QN_ERR_NOTREGISTERED;
    ErrorState& e = Global().error;
    // An unfreeze without a freeze is ignored, so the count cannot go below zero.
    if (e.frozen > 0)
        --e.frozen;
    return QN_OK;
}

int WINAPI QNSetErrorString(void* siteOrHost, int, const char* text)
{
    return QdapiGuard([&] {
        if (!KnownHandle(siteOrHost))
            return int(QN_ERR_NOTREGISTERED);
        ErrorState& e = Global().error;
        // Replaces just the text, and only while nothing is frozen; the kept code stays as it was.
        // A null text becomes an empty one.
        if (e.frozen == 0)
            e.text = text ? text : "";
        return int(QN_OK);
    });
}

int WINAPI QNGetError(void* siteOrHost, char* text, int size)
{
    return QdapiGuard([&] {
        if (!KnownHandle(siteOrHost))
            return int(QN_ERR_NOTREGISTERED);
        const ErrorState& e = Global().error;
        if (text && size > 0) {
            // Leaves one byte for the terminator: with a size of 5 the text "unknown" is cut to
            // "unkn". A null buffer or a size of 0 or less skips the copy, and the code is
            // returned all the same.
            size_t n = std::min(e.text.size(), size_t(size - 1));
            memcpy(text, e.text.data(), n);
            text[n] = 0;
        }
        return e.code;
    });
}

int WINAPI QNErrorMessageBox(QNHOST host, HWND owner, const char* text, const char* caption, int, UINT style)
{
    return QdapiGuard(0, [&] {
        if (!KnownHandle(host))
            return 0;
        // Without an owner the box belongs to the window of site entry 4, which it then blocks
        // while open.
        if (!owner)
            owner = SiteWindow(4);
        // A style of 0 selects the error box. MB_OK is itself 0, so a caller asking for plain
        // MB_OK gets the error icon too.
        return MessageBoxA(owner, text ? text : "", caption ? caption : "", style ? style : MB_OK | MB_ICONERROR);
    });
}

int WINAPI QNCallStandardHelp(QNHOST host, HINSTANCE module, UINT stringId)
{
    return QdapiGuard([&] {
        if (!KnownHandle(host) || !module)
            return Fail(QN_ERR_NOTREGISTERED, "QNCallStandardHelp: unknown handle");
        char number[32] = {};
        // The string resource holds the help context as decimal text, for example "120" for
        // context 120. A missing or empty string is refused before the help is opened.
        if (LoadLangString(module, stringId, number, sizeof number) <= 0)
            return Fail(QN_ERR_PARAMID, "QNCallStandardHelp: no help context in string " + std::to_string(stringId));
        std::string file = ProgramFolder() + "QNcnt.HLP";
        WinHelpA(SiteWindow(4), file.c_str(), HELP_CONTEXT, ULONG_PTR(atoi(number)));
        return int(QN_OK);
    });
}

}  // extern "C"
