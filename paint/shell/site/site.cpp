// The tool-interface site: the record, the nine callback suites and the window test that
// guards every callback taking a window. No exception leaves a callback: each catches at
// its boundary and gives the entry's neutral result.
#include "site.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "win/guard.h"

namespace {

// The record and host in effect, set and cleared as a pair by InitToolSite and FreeToolSite.
// Neither is owned here, so both objects must outlive the site.
SiteRecord* g_record;
CSiteHost* g_host;

using V = LONG_PTR;

// Accepts just the address of the installed record's data. Before InitToolSite, after FreeToolSite
// or for a foreign pointer it gives null, which callers treat as having no service.
CSiteHost* Host(SitePrivateData* site)
{
    return g_record && site == &g_record->data ? g_host : nullptr;
}

// Every callback runs its body through the one guard and gives the entry's neutral result
// for any failure.
using win::Guard;
// The form for entries that return nothing: a failure simply ends the body early.
template <class F>
void GuardVoid(F&& fn)
{
    win::Catch(static_cast<F&&>(fn));
}

// Both null tests come before the virtual call, so callers may pass on the result of Host
// unchecked.
BOOL IsView(CSiteHost* host, HWND wnd)
{
    return host && wnd && host->IsImageView(wnd);
}

// The document is looked up afresh from the window on each call, and a window that is no image
// view gives null.
CSiteDocument* DocOfView(SitePrivateData* site, HWND wnd)
{
    CSiteHost* host = Host(site);
    return IsView(host, wnd) ? host->DocumentOfView(wnd) : nullptr;
}

// Entries without a service: they take their arguments and give a fixed value.
template <LONG_PTR R, class... A>
LONG_PTR WINAPI Fixed(SitePrivateData*, A...) { return R; }
// The argument types serve to fix the parameter count. On 32-bit Windows a WINAPI function removes
// its own arguments from the stack, so a count that differs from the caller's would unbalance it.
template <class... A>
void WINAPI Nothing(SitePrivateData*, A...) {}

// The cast drops the signature, so the compiler can no longer check a table entry against what its
// caller passes.
template <class F>
QNSiteCallback CB(F f) { return reinterpret_cast<QNSiteCallback>(f); }

// ---- suite 1: application
HINSTANCE WINAPI HostGetInstance(SitePrivateData* site)
{
    return Guard<HINSTANCE>(nullptr, [&] { CSiteHost* h = Host(site); return h ? h->Instance() : nullptr; });
}
HWND WINAPI HostGetMainWindow(SitePrivateData* site)
{
    return Guard<HWND>(nullptr, [&] { CSiteHost* h = Host(site); return h ? h->MainWindow() : nullptr; });
}
HWND WINAPI HostGetActiveWindow(SitePrivateData* site)
{
    return Guard<HWND>(nullptr, [&]() -> HWND {
        CSiteHost* h = Host(site);
        if (!h)
            return nullptr;
        // With no active window the main window answers, so null comes back only when that is
        // missing too, or on failure.
        HWND active = h->ActiveWindow();
        return active ? active : h->MainWindow();
    });
}
HWND WINAPI HostGetActiveImageWindow(SitePrivateData* site)
{
    return Guard<HWND>(nullptr, [&] { CSiteHost* h = Host(site); return h ? h->ActiveImageWindow() : nullptr; });
}
BOOL WINAPI HostIsViewWindow(SitePrivateData* site, HWND wnd)
{
    return Guard<BOOL>(FALSE, [&] { return IsView(Host(site), wnd); });
}
// The result 1 counts the terminator, as HostGetAppName does for an empty title.
int WINAPI HostEmptyText(SitePrivateData*, char* buffer, V)
{
    if (buffer)
        buffer[0] = 0;
    return 1;
}

// ---- suite 5: image windows
HWND WINAPI HostOpenImageWindow(SitePrivateData* site, WA* image, const char* path, V, V, V)
{
    return Guard<HWND>(nullptr, [&] {
        CSiteHost* h = Host(site);
        return h ? h->OpenImageDocument(path, image) : nullptr;
    });
}
int WINAPI HostUpdateWindow(SitePrivateData* site, HWND wnd, V)
{
    return Guard<int>(0, [&] {
        if (!IsView(Host(site), wnd))
            return 0;
        // UpdateWindow sends the paint message before it returns, so the view is redrawn by the
        // time the tool continues. FALSE leaves the background unerased.
        InvalidateRect(wnd, nullptr, FALSE);
        UpdateWindow(wnd);
        return 1;
    });
}
int WINAPI HostIsView(SitePrivateData* site, HWND wnd)
{
    // Needs no guard of its own, because HostIsViewWindow already runs inside one.
    return HostIsViewWindow(site, wnd) ? 1 : 0;
}
int WINAPI HostUpdateWindowOnly(SitePrivateData* site, HWND wnd)
{
    return Guard<int>(0, [&] {
        if (!IsView(Host(site), wnd))
            return 0;
        InvalidateRect(wnd, nullptr, FALSE);
        // Unlike HostUpdateWindow, this entry passes on the result of UpdateWindow itself.
        return int(UpdateWindow(wnd));
    });
}
void* WINAPI HostGetDrawContext(SitePrivateData* site, HWND wnd)
{
    return Guard<void*>(nullptr, [&]() -> void* {
        CSiteHost* h = Host(site);
        return IsView(h, wnd) ? h->DrawContextOfView(wnd) : nullptr;
    });
}
int WINAPI HostWindowTest(SitePrivateData* site, HWND wnd, V)
{
    HostIsViewWindow(site, wnd);
    return 0;
}
QNFRG WINAPI HostGetSelection(SitePrivateData* site, HWND wnd, V, V)
{
    return Guard<QNFRG>(nullptr, [&]() -> QNFRG {
        CSiteDocument* doc = DocOfView(site, wnd);
        return doc ? doc->Selection() : nullptr;
    });
}
int WINAPI HostInvalidateRect(SitePrivateData*, HWND wnd, const RECT* rect)
{
    return InvalidateRect(wnd, rect, FALSE);
}
int WINAPI HostInvalidateRgn(SitePrivateData*, HWND wnd, HRGN rgn)
{
    return InvalidateRgn(wnd, rgn, FALSE);
}

// ---- suite 6: documents; a document argument is what entry 1 returned
void* WINAPI HostGetDocument(SitePrivateData* site, HWND wnd)
{
    // The pointer is turned into void* from exactly CSiteDocument*. Doc casts back to that same
    // type, and a conversion from a derived class here could give a different address.
    return Guard<void*>(nullptr, [&] { return static_cast<void*>(DocOfView(site, wnd)); });
}
CSiteDocument* Doc(void* document) { return static_cast<CSiteDocument*>(document); }
WA* WINAPI HostGetDocImage(SitePrivateData* site, void* document, int which)
{
    return Guard<WA*>(nullptr, [&]() -> WA* {
        if (!Host(site) || !document)
            return nullptr;
        // 0 selects the current image and 1 the newest undo image; other numbers give null.
        if (which == 0)
            return Doc(document)->Image();
        if (which == 1)
            return Doc(document)->NewestUndoImage();
        return nullptr;
    });
}
int WINAPI HostGetDocUserData(SitePrivateData*, void* document)
{
    return Guard<int>(0, [&] { return document ? Doc(document)->ToolData() : 0; });
}
int WINAPI HostPushUndo(SitePrivateData* site, void* document, WA* image, int mode)
{
    return Guard<int>(0, [&] {
        // A mode other than 0 or 1 is answered with mode - 1 before site and document are looked
        // at, so mode 2 gives 1 and stores no undo step.
        if (mode != 0 && mode != 1)
            return mode - 1;
        if (!Host(site) || !document)
            return 0;
        return Doc(document)->PushUndo(image);
    });
}
void WINAPI HostSetDocUserData(SitePrivateData*, void* document, int value)
{
    GuardVoid([&] {
        if (document)
            Doc(document)->SetToolData(value);
    });
}
// The answer is 1 whether or not a step was undone, even when the body fails, so a caller cannot
// tell from it.
int WINAPI HostUndo(SitePrivateData* site, void* document)
{
    GuardVoid([&] {
        if (Host(site) && document)
            Doc(document)->UndoStep();
    });
    return 1;
}

// ---- suite 7: messages
int WINAPI HostMessageBox(SitePrivateData*, HWND owner, const char* text, const char* caption, V, V)
{
    // The last two arguments are not used: the box has just an OK button whatever the tool passes.
    return MessageBoxA(owner, text, caption, MB_OK);
}
void WINAPI HostClearTwo(SitePrivateData*, int* first, int* second)
{
    if (first)
        *first = 0;
    if (second)
        *second = 0;
}

// ---- suite 9: progress and settings
int WINAPI HostProgressStep(SitePrivateData* site, V, int position, int total)
{
    return Guard<int>(0, [&] {
        CSiteHost* h = Host(site);
        // Reduces the host's answer to 1 or 0, while HostProgressEnd returns it unchanged.
        return h && h->ShowProgress(position, total) ? 1 : 0;
    });
}
int WINAPI HostProgressEnd(SitePrivateData* site, V)
{
    return Guard<int>(0, [&] {
        CSiteHost* h = Host(site);
        // Position -2 marks the end of a run, the counterpart of the -1 that HostProgressStart
        // sends.
        return h ? h->ShowProgress(-2, 100) : 0;
    });
}
int WINAPI HostGetProfileInt(SitePrivateData* site, const char* section, const char* key, int def)
{
    // The caller's default also serves as the failure value, so a missing host looks like a
    // missing key.
    return Guard<int>(def, [&] {
        CSiteHost* h = Host(site);
        return h ? int(GetPrivateProfileIntA(section, key, def, h->IniPath().c_str())) : def;
    });
}
int WINAPI HostGetProfileString(SitePrivateData* site, const char* section, const char* key, const char* def,
                                char* buffer, int size)
{
    return Guard<int>(0, [&] {
        CSiteHost* h = Host(site);
        // The size is tested before its conversion to DWORD, which would turn a negative number
        // into a huge buffer length. In this case the buffer is left untouched.
        if (!h || !buffer || size < 1)
            return 0;
        return int(GetPrivateProfileStringA(section, key, def, buffer, DWORD(size), h->IniPath().c_str()));
    });
}

// A callback is found by its place in the table, so order is part of the interface. Entries
// without a service keep their slots, and one that gains a service must keep its argument count.
const QNSiteCallback kSuite1[] = {
    CB(HostGetAppName), CB(HostGetInstance), CB(HostGetMainWindow), CB(HostGetActiveWindow),
    CB(Fixed<0>), CB(HostGetActiveImageWindow), CB(HostIsViewWindow), CB(Fixed<1>),
    CB(HostEmptyText), CB(Fixed<0, V, V>),
};
const QNSiteCallback kSuite2[] = {
    CB(Fixed<0, V, V, V>), CB(Fixed<0>), CB(Fixed<0, V, V>), CB(Nothing<>),
    CB(Fixed<0, V>), CB(Fixed<0, V, V, V, V>), CB(Fixed<0, V>), CB(Nothing<V>),
    CB(Nothing<V, V, V>), CB(Nothing<V, V, V>), CB(Fixed<0>), CB(Fixed<0, V, V>),
    CB(Nothing<>), CB(Fixed<0>), CB(Nothing<>), CB(Fixed<0x00FFFFFF, V, V, V>),
};
const QNSiteCallback kSuite3[] = {
    CB(Fixed<0, V>), CB(Fixed<0, V, V, V>), CB(Fixed<0, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V, V>), CB(Fixed<0, V, V, V>), CB(Fixed<-1, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V>), CB(Fixed<0, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V, V, V>), CB(Fixed<0, V>), CB(Fixed<0, V>), CB(Fixed<0, V>),
    CB(Fixed<0, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V, V, V>),
    CB(Fixed<0, V, V, V>), CB(Fixed<0, V, V, V, V>), CB(Fixed<0, V, V>), CB(Fixed<0, V, V, V>),
    CB(Fixed<0, V>), CB(Nothing<V>), CB(Nothing<V>), CB(Nothing<>),
};
const QNSiteCallback kSuite4[] = {
    CB(Fixed<0, V, V, V>), CB(Nothing<V, V>), CB(Nothing<V, V>), CB(Nothing<V>), CB(Nothing<>),
};
// The selection entries in this table are defined after the unnamed namespace, together with the
// other callbacks that copy text or free fragments.
const QNSiteCallback kSuite5[] = {
    CB(HostOpenImageWindow), CB(HostUpdateWindow), CB(HostIsView), CB(HostUpdateWindowOnly),
    CB(HostGetDrawContext), CB(HostWindowTest), CB(HostGetSelection), CB(HostSetSelection),
    CB(HostDeleteSelection), CB(HostInvalidateRect), CB(HostInvalidateRgn), CB(Fixed<0, V, V, V>),
    CB(Fixed<0>),
};
// The first entry hands out the document pointer that the others take back as their document
// argument.
const QNSiteCallback kSuite6[] = {
    CB(HostGetDocument), CB(Fixed<1, V>), CB(Fixed<0, V>), CB(HostGetDocImage),
    CB(HostGetDocUserData), CB(HostPushUndo), CB(HostSetDocUserData), CB(Fixed<1, V>),
    CB(HostUndo), CB(Fixed<0, V>), CB(Nothing<V, V, V>), CB(HostGetDocPathName),
    CB(Fixed<0, V>), CB(Nothing<V, V>),
};
const QNSiteCallback kSuite7[] = {CB(HostMessageBox), CB(HostClearTwo)};
const QNSiteCallback kSuite8[] = {CB(Fixed<0>), CB(Fixed<0>), CB(Fixed<0>)};
const QNSiteCallback kSuite9[] = {
    CB(HostProgressStart), CB(HostProgressStep), CB(HostProgressEnd), CB(Nothing<V>),
    CB(HostGetProfileInt), CB(HostGetProfileString), CB(HostWriteProfileInt), CB(HostWriteProfileString),
};

// The count is deduced from the array, so it follows the table when entries are added. The
// descriptor keeps a pointer to the table, which therefore has to be static.
template <size_t N>
QNSiteSuite Suite(const QNSiteCallback (&table)[N]) { return QNSiteSuite{table, 1, WORD(N)}; }
template <size_t N>
QNSiteSuiteEx SuiteEx(const QNSiteCallback (&table)[N]) { return QNSiteSuiteEx{table, 1, WORD(N), 0}; }

}  // namespace

// ---- callbacks with bounded copies and ownership rules, and the profile writers
int WINAPI HostWriteProfileString(SitePrivateData* site, const char* section, const char* key, const char* text)
{
    return Guard<int>(0, [&] {
        CSiteHost* h = Host(site);
        // A null text deletes the key and a null key the whole section, by the rules of the
        // Windows function.
        return h ? int(WritePrivateProfileStringA(section, key, text, h->IniPath().c_str())) : 0;
    });
}
int WINAPI HostWriteProfileInt(SitePrivateData* site, const char* section, const char* key, int value)
{
    // The longest int, -2147483648, needs 11 characters and a terminator, so 16 bytes are enough.
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    return HostWriteProfileString(site, section, key, text);
}

int WINAPI HostGetAppName(SitePrivateData* site, char* buffer, int size)
{
    return Guard<int>(0, [&] {
        CSiteHost* h = Host(site);
        if (size < 1 || !buffer || !h)
            return 0;
        std::string title = h->AppTitle();
        // A long title is cut to leave room for the terminator: 10 characters into a size of 8
        // copies 7 and returns 8.
        size_t n = title.size() < size_t(size - 1) ? title.size() : size_t(size - 1);
        memcpy(buffer, title.data(), n);
        buffer[n] = 0;
        return int(n) + 1;
    });
}

int WINAPI HostGetDocPathName(SitePrivateData* site, void* document, char* buffer, LONG_PTR)
{
    return Guard<int>(0, [&] {
        if (!buffer)
            return 0;
        // Cleared before anything else can fail, so the caller finds an empty string after each
        // later failure, an exception included.
        buffer[0] = 0;
        if (!Host(site) || !document)
            return 0;
        std::string path = Doc(document)->PathName();
        // No size comes with the call, so the tool's buffer must hold kSitePathBuffer bytes; the
        // longest path accepted is one character shorter.
        if (path.size() >= size_t(kSitePathBuffer))
            return 0;   // a path that does not fit is not cut into another one
        memcpy(buffer, path.c_str(), path.size() + 1);
        // A document without a path gives 0 and an empty text, the same answer as a failure.
        return path.empty() ? 0 : 1;
    });
}

// The document keeps two fragments, current and previous. With B current and A previous, setting C
// deletes A, makes B the previous one and C the current one.
void WINAPI HostSetSelection(SitePrivateData* site, HWND wnd, QNFRG fragment, LONG_PTR)
{
    GuardVoid([&] {
        CSiteDocument* doc = DocOfView(site, wnd);
        if (!doc)
            return;
        QNFRG old = doc->Selection();
        // Setting the fragment that is already selected must not retire it, or it would become its
        // own predecessor and the real previous one would be lost.
        if (old != fragment) {
            // The replaced selection becomes the previous one; the older one goes.
            QNFRG previous = doc->PreviousSelection();
            // The previous fragment is freed only if nothing will still refer to it. It may be the
            // very one being selected again: with B current and A previous, setting A swaps the
            // two and deletes neither.
            if (previous && previous != old && previous != fragment)
                DeleteFragment(previous);
            doc->SetPreviousSelection(old);
        }
        doc->SetSelection(fragment);
    });
}

void WINAPI HostDeleteSelection(SitePrivateData* site, HWND wnd, LONG_PTR, LONG_PTR)
{
    GuardVoid([&] {
        CSiteDocument* doc = DocOfView(site, wnd);
        if (!doc)
            return;
        QNFRG old = doc->Selection();
        // Detached before it is deleted, so the document does not point at a freed fragment while
        // DeleteFragment runs.
        doc->SetSelection(nullptr);
        // A fragment that is also the previous selection stays alive, because the document still
        // refers to it there.
        if (old && old != doc->PreviousSelection())
            DeleteFragment(old);
    });
}

int WINAPI HostProgressStart(SitePrivateData* site, const char* text)
{
    return Guard<int>(0, [&] {
        CSiteHost* h = Host(site);
        if (!h)
            return 0;
        char bounded[kSiteProgressText];
        // lstrcpynA cuts the text to the buffer and terminates it; a null text becomes an empty
        // one.
        lstrcpynA(bounded, text ? text : "", sizeof bounded);
        h->SetProgressText(bounded);
        // Position -1 opens the run. The text is set first, so it is in place when the display
        // starts.
        h->ShowProgress(-1, 100);
        return 1;
    });
}

// The record ends up holding pointers into itself, so it must stay at its address once filled: a
// copy would still point at the descriptors of the original.
void FillSiteRecord(SiteRecord* r)
{
    memset(&r->data, 0, sizeof r->data);
    r->data.version = 1;
    r->data.name[0] = 0;
    memset(r->suites, 0, sizeof r->suites);   // entries 2 and 3 use the longer descriptors below
    r->suites[0] = Suite(kSuite1);
    r->suite2 = SuiteEx(kSuite2);
    r->suite3 = SuiteEx(kSuite3);
    r->suites[3] = Suite(kSuite4);
    r->suites[4] = Suite(kSuite5);
    r->suites[5] = Suite(kSuite6);
    r->suites[6] = Suite(kSuite7);
    r->suites[7] = Suite(kSuite8);
    r->suites[8] = Suite(kSuite9);
    // Points all nine entries at the short descriptors first; the second and third are then
    // redirected, so those two assignments must follow the loop.
    for (int i = 0; i < QN_SITE_SUITES; ++i)
        r->data.suites[i] = &r->suites[i];
    // Suites 2 and 3 carry the reserved word: their descriptors are the longer form.
    r->data.suites[1] = reinterpret_cast<const QNSiteSuite*>(&r->suite2);
    // Reading a longer descriptor through this pointer type relies on both forms starting with the
    // same fields: table, version and count.
    r->data.suites[2] = reinterpret_cast<const QNSiteSuite*>(&r->suite3);
}

int InitToolSite(SiteRecord* record, CSiteHost* host)
{
    FillSiteRecord(record);
    // Both globals are set before the library is initialised, so a callback it makes during that
    // call already finds its host.
    g_record = record;
    g_host = host;
    int result = QNInitSitePrivateData(&record->data);
    // On failure the globals are taken back, so ToolSite gives null and later callbacks are
    // answered neutrally.
    if (!result) {
        g_record = nullptr;
        g_host = nullptr;
    }
    return result;
}

void FreeToolSite()
{
    // The library is released while record and host are still set, so callbacks made during the
    // release still work. A repeated call finds no record and skips this.
    if (g_record)
        QNFreeSitePrivateData(&g_record->data);
    g_record = nullptr;
    g_host = nullptr;
}

// Lets a long operation notice Escape without running a message loop. Messages taken from the
// queue on the way are dropped, not dispatched.
BOOL CheckEscapeKey()
{
    MSG msg;
    // The bound keeps a steady stream of messages from holding up the caller: after 17 without
    // Escape the answer is FALSE.
    for (int removed = 0; removed < 17; ++removed) {
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            return FALSE;
        // Paint requests are handed out only when nothing removable is left, and stay
        // queued: taking the same one again would only spin.
        if (msg.message == WM_PAINT)
            return FALSE;
        // The release of the key counts, not the press, so a key still held down is not reported
        // yet.
        if (msg.message == WM_KEYUP && msg.wParam == VK_ESCAPE)
            return TRUE;
    }
    return FALSE;
}

// Gives the very address that Host compares with, so tools must be handed this pointer and not a
// copy of the data.
SitePrivateData* ToolSite() { return g_record ? &g_record->data : nullptr; }
CSiteHost* ToolSiteHost() { return g_host; }

#if defined(__i386__)
#include <stddef.h>
// The tool library reads these structures by position, so a changed offset has to stop the build.
// The numbers hold for 4-byte pointers, hence the restriction to 32-bit x86.
static_assert(offsetof(SitePrivateData, version) == 0, "site version");
static_assert(offsetof(SitePrivateData, zero) == 2, "site zero word");
static_assert(offsetof(SitePrivateData, zero2) == 168, "site zero tail");
// Nine pointers of 4 bytes each make 36.
static_assert(sizeof(((SitePrivateData*)nullptr)->suites) == 36, "nine suite pointers");
// The table pointer fills bytes 0 to 3, followed by two 16-bit words at 4 and 6.
static_assert(offsetof(QNSiteSuite, version) == 4 && offsetof(QNSiteSuite, count) == 6, "suite descriptor");
// The extra word begins at 8, right behind the fields of the short form, which is what the
// descriptor casts in FillSiteRecord depend on.
static_assert(offsetof(QNSiteSuiteEx, reserved) == 8, "reserved word of suites 2 and 3");
#endif
