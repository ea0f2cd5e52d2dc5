// The filter tool tests' shared set-up.
#include "filtertool_fixture.h"

#include <cstring>

#include "qdctl.h"

namespace filtertest {

namespace {

// Writes the low byte first, whatever the machine's own order: 0x0050 becomes 50 00. Bits above
// the sixteenth are dropped, and the vector must already reach past at + 1.
void PutU16(std::vector<uint8_t>& f, size_t at, unsigned v)
{
    f[at] = uint8_t(v);
    f[at + 1] = uint8_t(v >> 8);
}

void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        f[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// Writes no terminating zero; the text ends because the vector was filled with zeros. The caller
// keeps the text shorter than its field, as the length is not checked.
void PutText(std::vector<uint8_t>& f, size_t at, const std::string& text)
{
    memcpy(&f[at], text.data(), text.size());
}

// A file that cannot be read gives a time of zero, since the structure is cleared first and the
// result is not looked at.
FILETIME WrittenAt(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The order matters: the files are copied first, because the registry records carry the copies'
// write times, and loaded last, because a loaded module cannot be overwritten. A failed step is
// not reported here; it leaves a null procedure pointer, which SetUp checks for the two script
// setters.
Modules MakeModules()
{
    Modules m;
    const std::string bin = qdtest::BinDir();
    m.folder = bin + "\\filtertool-plugins";
    // The folder may be there from an earlier run, so a failure is ignored; the copies below
    // overwrite older ones for the same reason.
    CreateDirectoryA(m.folder.c_str(), nullptr);
    const std::string filter = m.folder + "\\plugin_testfilter.8bf";
    const std::string rgb = m.folder + "\\filtertool_rgbonly.8bf";
    CopyFileA((bin + "\\plugin_testfilter.8bf").c_str(), filter.c_str(), FALSE);
    CopyFileA((bin + "\\filtertool_rgbonly.8bf").c_str(), rgb.c_str(), FALSE);
    // The registry file the tool reads: beside the program of its host's main window.
    const std::vector<FileRecord> records = {
        {filter, WrittenAt(filter), "Test", "Test Filter", "TestFilter", 0x50},
        {rgb, WrittenAt(rgb), "Test", "RGB Only", "TestFilter", 0x10},
    };
    qdtest::WriteFileBytes(bin + "\\Plugindb.dat", RegistryFile(m.folder, records));
    m.testFilter = LoadLibraryA(filter.c_str());
    m.rgbOnly = LoadLibraryA(rgb.c_str());
    if (m.testFilter) {
        m.setScript = reinterpret_cast<TFSetScriptProc>(GetProcAddress(m.testFilter, "TFSetScript"));
        m.getLog = reinterpret_cast<TFGetLogProc>(GetProcAddress(m.testFilter, "TFGetLog"));
    }
    if (m.rgbOnly)
        m.setRgbScript = reinterpret_cast<TFSetScriptProc>(GetProcAddress(m.rgbOnly, "TFSetScript"));
    return m;
}

// The registry file is the test program's to remove when it ends.
class RegistryFileCleanup : public ::testing::Environment {
public:
    // Google Test calls this once after all tests and owns the registered object, so nothing here
    // deletes it.
    void TearDown() override { DeleteFileA((qdtest::BinDir() + "\\Plugindb.dat").c_str()); }
};
::testing::Environment* const g_cleanup = ::testing::AddGlobalTestEnvironment(new RegistryFileCleanup);

}  // namespace

// Builds the file in memory: a header, the folder's text at 22, then the record table at 282 with
// a count and records of 1206 bytes each. Two records make 282 + 4 + 2412 = 2698 bytes, the second
// one starting at 286 + 1206 = 1492.
std::vector<uint8_t> RegistryFile(const std::string& folder, const std::vector<FileRecord>& records)
{
    const size_t recordTable = 22 + 260;
    // The zero fill ends every text and supplies the fields that are not written below, such as
    // the last 28 bytes of each record.
    std::vector<uint8_t> f(recordTable + 4 + 1206 * records.size(), 0);
    PutU16(f, 0, 1);
    PutText(f, 2, "BDIP");
    PutU16(f, 6, 1);
    PutU32(f, 8, 20);
    // The record count stands in the header and again at the start of the table; both come from
    // records.size() and must agree.
    PutU32(f, 12, uint32_t(records.size()));
    PutU32(f, 16, uint32_t(recordTable));
    PutU16(f, 20, 1);
    PutText(f, 22, folder);
    PutU32(f, recordTable, uint32_t(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const FileRecord& r = records[i];
        const size_t at = recordTable + 4 + 1206 * i;
        PutText(f, at, r.module);
        // Low half first, so the eight bytes read as one little-endian 64-bit time.
        PutU32(f, at + 260, r.written.dwLowDateTime);
        PutU32(f, at + 264, r.written.dwHighDateTime);
        PutText(f, at + 268, r.category);
        PutText(f, at + 396, r.name);
        PutU16(f, at + 652, r.modes);
        PutText(f, at + 654, r.entry);
        // The entry name goes in twice, into two neighbouring fields of 260 bytes.
        PutText(f, at + 914, r.entry);
        PutU32(f, at + 1174, uint32_t(i + 1));
    }
    return f;
}

// A failed count is negative, so the loop does not run and the list is empty. Neither text message
// takes a buffer size, so the entries must be shorter than 256 characters.
std::vector<std::string> ListItems(HWND control, bool combo)
{
    std::vector<std::string> items;
    const LRESULT n = SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, WPARAM(i), reinterpret_cast<LPARAM>(text));
        char ansi[256] = {};
        WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
        items.push_back(ansi);
    }
    return items;
}

// The local static runs MakeModules at the first call; later calls get the same object, so the
// modules are copied and loaded just once.
const Modules& TestModules()
{
    static const Modules modules = MakeModules();
    return modules;
}

// Values wrap at 256, which keeps neighbours apart because the steps are small. Pixel x = 2 of row
// 1 has blue 25, green 57 and red 11, which PixelOf gives as 0x0B3919; in a grey image it is 10 +
// 9 + 1 = 20.
ImageRef Fixture(int kind, int width, int height)
{
    ImageRef image(new WA(kind, width, height, static_cast<const PALETTEENTRY*>(nullptr)));
    for (int y = 0; y < height; ++y) {
        BYTE* row = image->RowBits(y);
        for (int x = 0; x < width; ++x) {
            if (kind == WA_KIND_TRUE) {
                row[3 * x] = BYTE(x * 11 + 3);          // blue
                row[3 * x + 1] = BYTE(y * 7 + 50);      // green
                row[3 * x + 2] = BYTE(x * 3 + y * 5);   // red
            } else {
                row[x] = BYTE(x * 5 + y * 9 + 1);
            }
        }
    }
    return image;
}

uint32_t PixelOf(const WA* image, int x, int row)
{
    const BYTE* p = image->RowBits(row);
    if (image->m_nKind == WA_KIND_TRUE)
        return uint32_t(p[3 * x + 2]) << 16 | uint32_t(p[3 * x + 1]) << 8 | p[3 * x];
    return p[x];
}

void ToolTest::SetUp()
{
    // These checks end SetUp before a null procedure pointer could be called.
    ASSERT_NE(TestModules().setScript, nullptr) << "the test filter module in " << TestModules().folder;
    ASSERT_NE(TestModules().setRgbScript, nullptr) << "the RGB-only module in " << TestModules().folder;
    // The modules stay loaded from test to test, so a script set by an earlier test would
    // otherwise still be in force.
    SetScript(TFScript());
    TestModules().setRgbScript(nullptr);
    StartSite();
}

void ToolTest::StartSite()
{
    // Kept in a member because TearDown also runs after a failed SetUp and must end the library
    // only if it was started.
    controls_ = InitControlLibrary() != FALSE;
    ASSERT_TRUE(controls_);
    ini_ = temp_.file("host.ini");
    host_ = std::make_unique<toolhost::ToolSite>(ini_);
    host_->progressEnabled = false;
    ASSERT_NE(host_->Init(), 0);
    // Clears what Init may have left, so that ErrorText speaks of the test's own calls.
    QNResetError(site());
}

// Takes things down in reverse: the tools need the living site, and the control library goes after
// both. If SetUp stopped early, the list is empty and host_ is null, so site() is not called.
void ToolTest::TearDown()
{
    for (QNINST t : tools_)
        QNDeleteTool(site(), t);
    tools_.clear();
    host_.reset();
    if (controls_)
        TermControlLibrary();
}

QNINST ToolTest::Create()
{
    QNINST t = QNCreateTool(site(), kToolName);
    EXPECT_NE(t, nullptr) << ErrorText();
    if (t)
        tools_.push_back(t);
    return t;
}

// The tool leaves the list first, as TearDown would otherwise delete it a second time.
void ToolTest::Delete(QNINST tool)
{
    for (size_t i = 0; i < tools_.size(); ++i)
        if (tools_[i] == tool)
            tools_.erase(tools_.begin() + long(i));
    QNDeleteTool(site(), tool);
}

std::string ToolTest::ErrorText()
{
    char text[512] = {};
    QNGetError(site(), text, sizeof text);
    return text;
}

HWND ToolTest::ShowPane(QNINST tool)
{
    HWND pane = QNShowToolPane(site(), tool, 0, host_->mainWindow());
    EXPECT_NE(pane, nullptr) << ErrorText();
    // Lets messages posted while the pane was made run before a test looks at its controls.
    qdtest::PumpUntilIdle();
    return pane;
}

HWND ToolTest::Control(HWND pane, int id)
{
    // Looks at direct children only. Id 3102 matches 102, since 3102 % 1000 is 102, while a plain
    // 102 is passed over by the lower limit of 1000.
    for (HWND c = GetWindow(pane, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (GetDlgCtrlID(c) % 1000 == id && GetDlgCtrlID(c) >= 1000)
            return c;
    return nullptr;
}

void ToolTest::Choose(HWND pane, const char* category, const char* filter)
{
    HWND categories = Control(pane, kCategories);
    ASSERT_NE(categories, nullptr);
    const LRESULT c = SendMessageA(categories, CB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(category));
    ASSERT_NE(c, CB_ERR) << "category " << category;
    SendMessageA(categories, CB_SETCURSEL, WPARAM(c), 0);
    // Setting a selection by message sends no notification, so the pane is told by hand.
    // SendMessage returns after the pane has handled it, so the filter list is searched only then.
    SendMessageA(pane, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(categories), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(categories));
    HWND filters = Control(pane, kFilters);
    const LRESULT f = SendMessageA(filters, LB_FINDSTRINGEXACT, WPARAM(-1), reinterpret_cast<LPARAM>(filter));
    ASSERT_NE(f, LB_ERR) << "filter " << filter;
    SendMessageA(filters, LB_SETCURSEL, WPARAM(f), 0);
    SendMessageA(pane, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(filters), LBN_SELCHANGE), reinterpret_cast<LPARAM>(filters));
}

void ToolTest::Click(HWND pane, int id)
{
    HWND c = Control(pane, id);
    ASSERT_NE(c, nullptr) << "control " << id;
    SendMessageA(c, BM_CLICK, 0, 0);
    qdtest::PumpUntilIdle();
}

// The tool gets the address of each value, the image pointer included. All four parameters are set
// on every run, so a selection or quiet flag of an earlier run does not carry over.
int ToolTest::Run(QNINST tool, WA* image, QNFRG selection, int quiet)
{
    EXPECT_EQ(QNSetParameter(site(), tool, QN_PARAM_INIMAGE, 0, &image), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), tool, QN_PARAM_SRCIMAGE, 0, &image), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), tool, QN_PARAM_FRAGMENT, 0, &selection), QN_OK);
    EXPECT_EQ(QNSetParameter(site(), tool, QN_PARAM_QUIET, 0, &quiet), QN_OK);
    return QNToolExecute(site(), tool, 1, 2);
}

void ToolTest::WriteSetting(const char* key, const char* value)
{
    WritePrivateProfileStringA("FILTERS", key, value, ini_.c_str());
}

int ToolTest::ReadSetting(const char* key, int fallback)
{
    // The cast brings a negative fallback back: -1 passes through the unsigned result and returns
    // as -1.
    return int(GetPrivateProfileIntA("FILTERS", key, fallback, ini_.c_str()));
}

}  // namespace filtertest
