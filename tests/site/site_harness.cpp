// The test application behind the site tests.
#include <gtest/gtest.h>

#include "site_harness.h"

namespace sitetest {

// Plays the application and its documents for the site under test. Host() builds one TestHost on
// first use, registers it as the site and adds the fixture tools; it lives until the program ends,
// so tests share its fields and counters. AddView ties a child window to a document in views_, and
// through that map the site gets from a window handle to a TestDoc. A TestDoc owns its image, undo
// images and selection fragments and frees them when it goes.
TestDoc::TestDoc(WA* img) : image(img) {}

TestDoc::~TestDoc()
{
    if (image)
        image->Release();
    for (WA* w : undo)
        w->Release();
    if (selection)
        DeleteFragment(selection);
    // The same fragment may sit in both fields and must be deleted only once.
    if (previous && previous != selection)
        DeleteFragment(previous);
}

// Takes over the caller's reference; a null image is not stored and gives 0.
int TestDoc::PushUndo(WA* pushed)
{
    if (!pushed)
        return 0;
    undo.push_back(pushed);
    return 1;
}

void TestDoc::InstallToolResult(WA* result, BOOL newSize)
{
    // The old image's reference moves to the undo list, so this must come before the pointer is
    // overwritten.
    PushUndo(image);
    image = result;
    modified = TRUE;
    ++installs;
    installedNewSize = newSize;
}

void TestDoc::SetPathName(const char* p)
{
    path = p;
    // "C:\\x\\new.bmp" gives the title "new.bmp"; a path without a backslash is used whole.
    const char* name = strrchr(p, '\\');
    title = name ? name + 1 : p;
}

TestHost::TestHost() : main_(nullptr, 400, 300)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    // The process id keeps test programs running side by side out of each other's settings.
    ini = std::string(temp) + "qdsite_test_" + std::to_string(GetCurrentProcessId()) + ".ini";
    DeleteFileA(ini.c_str());
}

TestHost::~TestHost()
{
    for (auto& v : views_)
        DestroyWindow(v.first);
    DeleteFileA(ini.c_str());
}

CSiteDocument* TestHost::DocumentOfView(HWND view)
{
    auto it = views_.find(view);
    return it == views_.end() ? nullptr : it->second;
}

HWND TestHost::OpenImageDocument(const char* path, WA* image)
{
    if (!image)
        return nullptr;
    // The TestDoc takes over one reference, and the caller keeps its own.
    image->AddRef();
    opened.push_back(std::make_unique<TestDoc>(image));
    if (path)
        opened.back()->SetPathName(path);
    return AddView(opened.back().get());
}

// With progress disabled nothing is counted. Position -1 counts as an opening, 0 and above as a
// step, and cancelAtStep makes each step return 1.
int TestHost::ShowProgress(int position, int)
{
    if (!progressEnabled)
        return 0;
    if (position == -1)
        ++progressOpens;
    else if (position >= 0)
        ++progressSteps;
    if (position >= 0 && cancelAtStep)
        return 1;
    return position == -2 ? 1 : 0;
}

// The map keeps a plain pointer, so the document must outlive its view or the view must be removed
// first.
HWND TestHost::AddView(TestDoc* doc)
{
    HWND view = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 80, main_.hwnd(), nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    views_[view] = doc;
    return view;
}

void TestHost::RemoveView(HWND view)
{
    views_.erase(view);
    DestroyWindow(view);
}

namespace {

// The host is declared before the record and both outlive the destructor's body, so FreeToolSite
// still finds them. addResult stays -1 if registration fails.
struct Registered {
    TestHost host;
    SiteRecord record;
    int initResult = 0;
    int addResult = -1;
    Registered()
    {
        initResult = InitToolSite(&record, &host);
        if (initResult)
            addResult = QNAddToolLibrary(&record.data, (qdtest::BinDir() + "\\qdsitefix.dll").c_str());
    }
    ~Registered() { FreeToolSite(); }
};

Registered& Reg()
{
    static Registered reg;
    return reg;
}

}  // namespace

TestHost& Host()
{
    // Checked on each call, so every test that uses the host reports a failed setup.
    Registered& r = Reg();
    EXPECT_NE(r.initResult, 0) << "the site was not registered";
    EXPECT_EQ(r.addResult, 0) << "the fixture tool library was not added";
    return r.host;
}

SitePrivateData* Site()
{
    Host();
    return ToolSite();
}

// Truecolor bytes are stored from the high byte down: 0x4080C0 becomes 40, 80, C0. Other kinds get
// the low byte over the whole row.
WA* NewImage(int kind, int width, int height, DWORD fill)
{
    WA* image = new WA(kind, width, height, static_cast<const PALETTEENTRY*>(nullptr));
    for (int y = 0; y < height; ++y) {
        BYTE* row = image->RowBits(y);
        if (kind == WA_KIND_TRUE) {
            for (int x = 0; x < width; ++x) {
                row[x * 3] = BYTE(fill >> 16);
                row[x * 3 + 1] = BYTE(fill >> 8);
                row[x * 3 + 2] = BYTE(fill);
            }
        } else {
            memset(row, BYTE(fill), size_t(image->m_nBytesPerRow));
        }
    }
    return image;
}

DWORD PixelAt(const WA* image, int x, int row)
{
    const BYTE* p = image->RowBits(row);
    if (image->m_nKind == WA_KIND_TRUE)
        return DWORD(p[x * 3 + 2]) | (DWORD(p[x * 3 + 1]) << 8) | (DWORD(p[x * 3]) << 16);
    // One byte per pixel is assumed for every kind but truecolor.
    return p[x];
}

QNFRG Rect(int x, int y, int width, int height)
{
    QNRect r{x, y, width, height};
    return CreateRectFrg(&r, FALSE);
}

testing::AssertionResult BlockIs(const WA* image, const QNRect& in, DWORD expected, DWORD outside)
{
    for (int y = 0; y < image->GetH(); ++y)
        for (int x = 0; x < image->GetW(); ++x) {
            // The right and top limits are exclusive: x 1 with width 2 covers columns 1 and 2.
            bool inside = x >= in.x && x < in.x + in.width && y >= in.y && y < in.y + in.height;
            DWORD want = inside ? expected : outside;
            DWORD got = PixelAt(image, x, y);
            if (got != want)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex << got
                                                   << ", expected " << want;
        }
    return testing::AssertionSuccess();
}

}  // namespace sitetest
