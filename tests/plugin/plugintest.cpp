// Shared set-up of the plug-in host tests.
#include "plugintest.h"

namespace plugintest {

// Global because the callback gets no pointer to the test that runs it.
ProgressLog g_progress;

int Progress(int kind, long a, long b)
{
    // Recorded before the decision, so the call that is answered with a cancel is in the log too.
    g_progress.calls.push_back({kind, a, b});
    // Only kind 1 reaches the counter. It is at least 1 when compared, so cancelAt 0 cancels
    // nothing; with 2, only the second report returns 1.
    if (kind == 1 && ++g_progress.reports == g_progress.cancelAt)
        return 1;
    return 0;
}

HMODULE HostTest::s_module = nullptr;
DWORD HostTest::s_id = 0;
TFSetScriptProc HostTest::s_setScript = nullptr;
TFGetLogProc HostTest::s_getLog = nullptr;

void HostTest::SetUpTestSuite()
{
    // GoogleTest calls this for every suite built on the fixture; the module stays loaded and
    // registered from the first.
    if (s_module)
        return;
    PICreateSupport();
    ASSERT_NE(PIHost(), nullptr);
    ASSERT_NE(PIRegistry(), nullptr);
    PIHost()->FillFixedFields();
    s_module = LoadLibraryA(ModulePath().c_str());
    ASSERT_NE(s_module, nullptr) << ModulePath();
    s_setScript = reinterpret_cast<TFSetScriptProc>(GetProcAddress(s_module, "TFSetScript"));
    s_getLog = reinterpret_cast<TFGetLogProc>(GetProcAddress(s_module, "TFGetLog"));
    ASSERT_TRUE(s_setScript && s_getLog);
    s_id = PIRegistry()->Add(Record("Test Filter..."));
}

void HostTest::SetUp()
{
    ASSERT_NE(s_module, nullptr);
    script = TFScript();
    // The log outlives a test, so without this, calls and cancelAt would carry over.
    g_progress = ProgressLog();
    owner = GetDesktopWindow();
    kept = -1;
}

int HostTest::RunWith(CAbstractWriteWA_Ex* source, CAbstractReadWA_Ex& result, CAbstractWriteWA_Ex* mask,
                      int originX, int originY, int mode, DWORD id, PIPROGRESSPROC progress)
{
    // Handed over before every run, so a test may change `script` between two runs.
    s_setScript(&script);
    // An id of 0 means the test filter. Execute takes the result before the source, the reverse of
    // RunWith.
    return PIHost()->Execute(owner, id ? id : s_id, mode, RGB(0, 0, 255), RGB(255, 0, 0), &result, source, originX,
                             originY, mask, progress, display, &kept);
}

TFLog HostTest::Log() const
{
    TFLog log{};
    s_getLog(&log);
    return log;
}

MemImage FullMask(int width, int height)
{
    MemImage m(8, width, height);
    for (int r = 0; r < height; ++r)
        memset(m.row(r), 255, size_t(width));
    return m;
}

GuardedRows::GuardedRows(const MemImage& image)
    : kind_(image.kind()), width_(image.width()), height_(image.height())
{
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const size_t page = si.dwPageSize;
    const size_t used = image.kind() == 16 ? size_t(width_) * 3 : image.kind() == 1 ? size_t(width_ + 7) / 8
                                                                                     : size_t(width_);
    // Rounded up to whole pages: 300 bytes take 4096 where a page is 4096.
    const size_t span = (used + page - 1) / page * page;
    for (int r = 0; r < height_; ++r) {
        BYTE* block = static_cast<BYTE*>(VirtualAlloc(nullptr, span + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
        DWORD old;
        VirtualProtect(block + span, page, PAGE_NOACCESS, &old);
        // Set against the end of the readable pages, so byte `used` is the first of the barred
        // page.
        BYTE* row = block + span - used;
        memcpy(row, image.row(r), used);
        blocks_.push_back(block);
        rows_.push_back(row);
    }
}

GuardedRows::~GuardedRows()
{
    // MEM_RELEASE needs the address VirtualAlloc returned and size 0, hence blocks_ beside rows_.
    for (void* b : blocks_)
        VirtualFree(b, 0, MEM_RELEASE);
}

}  // namespace plugintest
