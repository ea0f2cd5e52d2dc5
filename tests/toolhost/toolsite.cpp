// The test host's site: image views as documents of the paint program's site, and the
// progress box.
#include "toolsite.h"

#include <stdio.h>

#include <algorithm>

namespace toolhost {

// A view is its own document: an image and a selection, no undo ring, no file. A
// previous selection handed to it is not kept (it is deleted).
struct ToolSite::View : CSiteDocument {
    // FindView looks a view up by wnd, so it must never be null. The view holds one counted
    // reference on image, taken in OpenView and released in CloseView, and CloseView deletes
    // whatever selection is left.
    HWND wnd = nullptr;
    WA* image = nullptr;
    QNFRG selection = nullptr;
    int userData = 0;
    int paints = 0;
    char format[256] = {};

    WA* Image() override { return image; }
    WA* NewestUndoImage() override { return nullptr; }
    int ToolData() override { return userData; }
    void SetToolData(int value) override { userData = value; }
    // The host keeps no undo ring: nothing is taken.
    int PushUndo(WA*) override { return 0; }
    BOOL UndoStep() override { return FALSE; }
    QNFRG Selection() override { return selection; }
    QNFRG PreviousSelection() override { return nullptr; }
    // Stores the fragment without deleting the one it replaces; ToolSite::SetSelection is the way
    // in that deletes the old one.
    void SetSelection(QNFRG fragment) override { selection = fragment; }
    void SetPreviousSelection(QNFRG fragment) override
    {
        if (fragment)
            DeleteFragment(fragment);
    }
    std::string PathName() override { return std::string(); }
    std::string Title() override { return std::string(); }
    void SetPathName(const char*) override {}
    void SetTitle(const char*) override {}
    BOOL IsModified() override { return FALSE; }
    void SetModified(BOOL) override {}
    int LoadKind() override { return image ? image->m_nKind : 0; }
    char* FormatBlock() override { return format; }
    void CommitPendingPastes() override {}
    int ZoomPercent() override { return 100; }
};

namespace {

// The window procedures are plain functions without a site pointer, so they reach the site through
// this. It is null before the first site and after the current one is destroyed, so they test it
// before use.
ToolSite* g_current;
const char kViewClass[] = "QdToolHostView";
const char kProgressClass[] = "QdToolHostProgress";
const char kMainClass[] = "QdToolHostMain";
const char kAppTitle[] = "Tool host";

void DeleteSelection(QNFRG fragment)
{
    if (fragment)
        DeleteFragment(fragment);
}

// ---- windows
void PaintView(HWND wnd, WA* image)
{
    PAINTSTRUCT ps;
    // BeginPaint and EndPaint run even when nothing is drawn: they validate the update region, and
    // without them Windows would keep sending WM_PAINT.
    HDC dc = BeginPaint(wnd, &ps);
    // The test's painter goes first, and a true result skips the image. Without it only truecolor
    // images are drawn; other kinds leave the window as it is.
    if (g_current && g_current->paintView && g_current->paintView(wnd, dc)) {
        // painted by the test
    } else if (image && image->m_nKind == WA_KIND_TRUE) {
        // The image's rows are bottom-up like a DIB's; only the stride may differ.
        int w = image->m_nWidth, h = image->m_nHeight;
        // DIB rows are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes, and (15 + 3)
        // & ~3 makes 16.
        int stride = (w * 3 + 3) & ~3;
        std::vector<BYTE> bits(size_t(stride) * h);
        // Copies only the w * 3 pixel bytes of a row; the padding keeps the zeros the vector was
        // filled with.
        for (int y = 0; y < h; ++y)
            memcpy(&bits[size_t(y) * stride], image->RowBits(y), size_t(w) * 3);
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        // A positive height declares the DIB bottom-up, which matches the row order copied above;
        // a negative one would turn the picture upside down.
        bi.bmiHeader.biHeight = h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        SetDIBitsToDevice(dc, 0, 0, DWORD(w), DWORD(h), 0, 0, 0, UINT(h), bits.data(), &bi, DIB_RGB_COLORS);
    }
    EndPaint(wnd, &ps);
}

// Exceptions, for instance from a test's paintView, are stopped here because they must not unwind
// through the system code that calls a window procedure.
LRESULT CALLBACK ViewProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        if (message == WM_PAINT) {
            // Null while the window is still being created in OpenView or destroyed in CloseView,
            // since the view is not in the list then.
            ToolSite::View* v = g_current ? g_current->FindView(wnd) : nullptr;
            if (v)
                ++v->paints;
            PaintView(wnd, v ? v->image : nullptr);
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(wnd, message, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        if (message == WM_COMMAND && g_current && g_current->onCommand) {
            g_current->onCommand(wParam, lParam);
            return 0;
        }
        // The window is not destroyed on close: the quit message ends the message loop, and the
        // destructor destroys the window later.
        if (message == WM_CLOSE) {
            PostQuitMessage(0);
            return 0;
        }
    } catch (...) {
        return 0;
    }
    return DefWindowProcA(wnd, message, wParam, lParam);
}

void RegisterClasses()
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = ViewProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kViewClass;
    // Results are not checked: a second site in the same process registers the same names again,
    // which fails, but the classes from the first time still serve.
    RegisterClassA(&wc);
    wc.lpfnWndProc = MainProc;
    // Windows expects a system colour index plus one here, so that index 0 differs from a null
    // brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kMainClass;
    RegisterClassA(&wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kProgressClass;
    RegisterClassA(&wc);
}

}  // namespace

ToolSite::ToolSite(const std::string& iniPath) : record_(), ini_(iniPath)
{
    // Set before any window exists, because CreateWindowA already sends messages to MainProc. The
    // classes must be registered before the window that uses one.
    g_current = this;
    RegisterClasses();
    main_ = CreateWindowA(kMainClass, kAppTitle, WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                          GetModuleHandleA(nullptr), nullptr);
    FillSiteRecord(&record_);
}

ToolSite::~ToolSite()
{
    // Only a site that Init registered is freed, and this comes first, while its views and windows
    // still exist.
    if (registered_)
        FreeToolSite();
    // CloseView removes the view from the list, so the loop ends.
    while (!views_.empty())
        CloseView(views_.back()->wnd);
    ShowProgress(-2, 100);
    if (main_)
        DestroyWindow(main_);
    // A site constructed later may have taken over the pointer; it is then left alone.
    if (g_current == this)
        g_current = nullptr;
}

ToolSite* ToolSite::Current() { return g_current; }

int ToolSite::Init()
{
    int r = InitToolSite(&record_, this);
    registered_ = r != 0;
    return r;
}

HWND ToolSite::ActiveImageWindow()
{
    // The focus may be null or on another window, such as the main window; FindView turns both
    // into null.
    HWND focus = GetFocus();
    return FindView(focus) ? focus : nullptr;
}

std::string ToolSite::AppTitle() { return kAppTitle; }

CSiteDocument* ToolSite::DocumentOfView(HWND view) { return FindView(view); }

HWND ToolSite::OpenImageDocument(const char*, WA* image) { return image ? OpenView(image) : nullptr; }

// The image must not be null. The reference is added only once the window exists, so a failed call
// leaves the count unchanged; the caller keeps its own reference either way.
HWND ToolSite::OpenView(WA* image)
{
    HWND wnd = CreateWindowA(kViewClass, "", WS_CHILD | WS_VISIBLE, 0, 0, image->m_nWidth, image->m_nHeight,
                             main_, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!wnd)
        return nullptr;
    image->AddRef();
    View* view = new View;
    view->wnd = wnd;
    view->image = image;
    views_.push_back(view);
    return wnd;
}

void ToolSite::CloseView(HWND view)
{
    View* v = FindView(view);
    if (!v)
        return;
    // The view leaves the list before its window is destroyed, so messages sent during
    // DestroyWindow cannot find a view whose image is already released.
    views_.erase(std::find(views_.begin(), views_.end(), v));
    DeleteSelection(v->selection);
    v->image->Release();
    DestroyWindow(v->wnd);
    delete v;
}

ToolSite::View* ToolSite::FindView(HWND wnd) const
{
    // A null handle matches nothing, so callers may pass GetFocus's result unchecked.
    for (View* v : views_)
        if (v->wnd == wnd && wnd)
            return v;
    return nullptr;
}

WA* ToolSite::ImageOf(HWND view) const
{
    View* v = FindView(view);
    return v ? v->image : nullptr;
}

int ToolSite::PaintsOf(HWND view) const
{
    View* v = FindView(view);
    return v ? v->paints : 0;
}

QNFRG ToolSite::SelectionOf(HWND view) const
{
    View* v = FindView(view);
    return v ? v->selection : nullptr;
}

void ToolSite::SetSelection(HWND view, QNFRG fragment)
{
    View* v = FindView(view);
    if (!v) {
        // The fragment was handed over with the call, so it is deleted even when there is no such
        // view.
        DeleteSelection(fragment);
        return;
    }
    // Setting the fragment the view already holds must not delete it, or the view would keep a
    // dead handle.
    if (v->selection != fragment)
        DeleteSelection(v->selection);
    v->selection = fragment;
}

int ToolSite::ShowProgress(int position, int total)
{
    if (position == -1) {
        // Opens are counted even when progress is disabled; a second open keeps the existing box.
        ++progressOpened;
        if (progressEnabled && !progress_)
            progress_ = CreateWindowA(kProgressClass, progressText.c_str(), WS_POPUP | WS_CAPTION | WS_VISIBLE,
                                      100, 100, 300, 80, main_, nullptr, GetModuleHandleA(nullptr), nullptr);
        return 0;
    }
    if (position == -2) {
        if (progress_)
            DestroyWindow(progress_);
        progress_ = nullptr;
        return 1;
    }
    ++progressSteps;
    // A total of 0 or less would break the division, so the title stays unchanged then. The
    // product is 64-bit because position * 100 overflows an int from about 21.5 million; 1 of 3
    // shows 33%.
    if (progress_ && total > 0) {
        char title[300];
        snprintf(title, sizeof title, "%s %d%%", progressText.c_str(), int(position * 100LL / total));
        SetWindowTextA(progress_, title);
    }
    // Esc is checked on each step, with or without a box, so a run can be cancelled while progress
    // is disabled.
    return CheckEscapeKey() ? 1 : 0;
}

}  // namespace toolhost
