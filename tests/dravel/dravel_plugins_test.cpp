// Filter plug-ins run from dravel.exe's Effects menu, as a user meets them: the program is
// started from a folder of its own with the distortion and art modules in its plug-in
// folder, a filter's command is sent to its main window, the filter's dialog is driven
// from here (a drag on the distortion preview, OK, Cancel, Esc while the progress box
// shows), and the image is read back through Save As. Screenshots of the dialogs and of
// the results are kept when Z:\tmp\plugin-shots exists.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../zenbor/photo.h"
#include "qdtest.h"

namespace {

const char kTitle[] = "Corvane Collection: Vazuduv v.2.0";
const UINT kSaveAs = 57604, kUndo = 57643, kFirstPluginCommand = 4000;
const char kShots[] = "Z:\\tmp\\plugin-shots";

// The filters of a registry file in record order (the order of their command ids): their
// category and name.
struct Registered {
    std::string category, name;
};
std::vector<Registered> RegisteredFilters(const std::string& path)
{
    std::vector<Registered> filters;
    const std::vector<uint8_t> f = qdtest::ReadFileBytes(path);
    if (f.size() < 24 || memcmp(&f[2], "BDIP", 4) != 0)
        return filters;
    uint32_t table = 0, count = 0;
    memcpy(&table, &f[16], 4);
    if (size_t(table) + 4 > f.size())
        return filters;
    memcpy(&count, &f[table], 4);
    auto text = [&](size_t at, size_t n) {
        const char* p = reinterpret_cast<const char*>(&f[at]);
        return std::string(p, strnlen(p, n));
    };
    for (uint32_t i = 0; i < count; ++i) {
        const size_t rec = table + 4 + size_t(i) * 1206;
        if (rec + 1206 > f.size())
            break;
        filters.push_back({text(rec + 268, 128), text(rec + 396, 256)});
    }
    return filters;
}

std::vector<std::string> RegisteredNames(const std::string& path)
{
    std::vector<std::string> names;
    for (const Registered& r : RegisteredFilters(path))
        names.push_back(r.name);
    return names;
}

void Shot(const std::string& name)
{
    if (GetFileAttributesA(kShots) == INVALID_FILE_ATTRIBUTES)
        return;
    qdtest::PumpFor(400);
    HDC screen = GetDC(nullptr);
    const qdtest::Pixels px =
        qdtest::CaptureDC(screen, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    ReleaseDC(nullptr, screen);
    qdtest::SaveBmp(px, std::string(kShots) + "\\" + name);
}

class DravelPlugins : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new qdtest::TempDir;
        exe_ = qdtest::CopyProgramTo("dravel.exe", *dir_);
        const std::string plugins = dir_->file("plugins");
        CreateDirectoryA(plugins.c_str(), nullptr);
        for (const char* m : {"DIRUDA.8bf", "ZENBOR.8bf"})
            CopyFileA((qdtest::BinDir() + "\\" + m).c_str(), (plugins + "\\" + m).c_str(), FALSE);
        const std::string ini = dir_->file("dravel.INI");
        WritePrivateProfileStringA("PLUGIN_DIR", "dir", plugins.c_str(), ini.c_str());
        WritePrivateProfileStringA("INTERFACE", "INTERFACE", "2", ini.c_str());
        WritePrivateProfileStringA("MAINWNDPOS", "MAXIMIZED", "1", ini.c_str());
        // A first run registers the modules; the registry it leaves gives the command ids.
        qdtest::Process first;
        if (!exe_.empty() && first.Start(exe_, "", dir_->path())) {
            if (HWND main = qdtest::WaitForProcessWindow(first.id(), kTitle, 30000)) {
                PostMessageA(main, WM_CLOSE, 0, 0);
                first.Wait(30000);
            } else {
                first.Kill();
            }
        }
        names_ = RegisteredNames(dir_->file("Plugindb.dat"));
    }
    static void TearDownTestSuite() { delete dir_; }

    void TearDown() override
    {
        if (app_ && WaitForSingleObject(app_->handle(), 0) == WAIT_TIMEOUT) {
            for (int i = 0; i < 5; ++i)
                if (HWND box = qdtest::WaitForProcessDialog(app_->id(), 200))
                    PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
            PostMessageA(main_, WM_CLOSE, 0, 0);
            qdtest::PumpUntil([&] {
                if (HWND box = qdtest::WaitForProcessDialog(app_->id(), 50))
                    PostMessageA(box, WM_COMMAND, IDNO, 0);
                return WaitForSingleObject(app_->handle(), 0) == WAIT_OBJECT_0;
            }, 10000);
            if (WaitForSingleObject(app_->handle(), 0) == WAIT_TIMEOUT)
                app_->Kill();
        }
    }

    // The command of a filter, 0 when the registry does not list it.
    static UINT CommandOf(const std::string& name)
    {
        for (size_t i = 0; i < names_.size(); ++i)
            if (names_[i] == name)
                return kFirstPluginCommand + UINT(i);
        return 0;
    }

    // A photo-like picture of w x h as a 24-bit BMP; true when written.
    bool WritePhoto(const std::string& path, int w, int h)
    {
        qdtest::Pixels photo;
        photo.width = w;
        photo.height = h;
        photo.rgb.reserve(size_t(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                photo.rgb.push_back(zenbortest::PhotoAt(x, y, w, h));
        return qdtest::SaveBmp(photo, path);
    }

    bool Start(const std::string& file)
    {
        app_ = std::make_unique<qdtest::Process>();
        if (!app_->Start(exe_, "\"" + file + "\"", dir_->path()))
            return false;
        main_ = qdtest::WaitForProcessWindow(app_->id(), kTitle, 30000);
        if (!main_)
            return false;
        HWND client = FindWindowExA(main_, nullptr, "MDIClient", nullptr);
        const bool shown = qdtest::PumpUntil([&] { return client && GetWindow(client, GW_CHILD) != nullptr; }, 15000);
        qdtest::PumpFor(500);
        // The frame lists the filters in its Effects menu when a menu is first opened.
        SendMessageA(main_, WM_INITMENU, WPARAM(GetMenu(main_)), 0);
        return shown;
    }

    static std::string Caption(HWND wnd)
    {
        char text[256] = "";
        GetWindowTextA(wnd, text, sizeof text);
        return text;
    }
    HWND Box(DWORD ms = 10000) { return qdtest::WaitForProcessDialog(app_->id(), ms); }
    bool Gone(HWND box, DWORD ms = 20000)
    {
        return qdtest::PumpUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, ms);
    }
    // No box of the program for `ms` (a run's progress box has closed).
    bool Quiet(DWORD ms = 60000)
    {
        return qdtest::PumpUntil([&] { return Box(100) == nullptr; }, ms);
    }

    // Runs a filter: its dialog is shown, handed to `drive`, then ended with `end`.
    bool RunFilter(const std::string& name, int end, const std::function<void(HWND)>& drive = nullptr,
                   const std::string& shot = "")
    {
        const UINT command = CommandOf(name);
        if (!command)
            return false;
        PostMessageA(main_, WM_COMMAND, command, 0);
        HWND dlg = Box();
        // The distortion module asks once which host it runs in: the choice it offers stays.
        if (dlg && Caption(dlg) == "Host application selection") {
            Shot("host-selection.bmp");
            PostMessageA(dlg, WM_COMMAND, IDOK, 0);
            if (!Gone(dlg))
                return false;
            dlg = Box();
        }
        if (!dlg)
            return false;
        qdtest::PumpFor(500);
        if (drive)
            drive(dlg);
        if (!shot.empty())
            Shot(shot);
        PostMessageA(dlg, WM_COMMAND, end, 0);
        return Gone(dlg);
    }

    // The image as File/Save As writes it, read back top-down (0xRRGGBB).
    qdtest::Pixels Saved(const std::string& name)
    {
        qdtest::Pixels px;
        const std::string path = dir_->file(name);
        PostMessageA(main_, WM_COMMAND, kSaveAs, 0);
        HWND dlg = Box();
        if (!dlg) {
            Shot("no-save-dialog-" + name);
            return px;
        }
        // The dialog puts the document's own name in its name field once it shows: the
        // path is typed over it until it stays.
        const int field = GetDlgItem(dlg, 0x47C) ? 0x47C : 0x480;
        auto typed = [&] {
            char text[MAX_PATH] = "";
            GetDlgItemTextA(dlg, field, text, sizeof text);
            return path == text;
        };
        for (int i = 0; i < 20 && !typed(); ++i) {
            SetDlgItemTextA(dlg, field, path.c_str());
            qdtest::PumpFor(250);
        }
        if (!typed()) {
            char caption[128] = "", text[MAX_PATH] = "";
            GetWindowTextA(dlg, caption, sizeof caption);
            GetDlgItemTextA(dlg, field, text, sizeof text);
            printf("Save As: the name stays \"%s\" in \"%s\" (field %x)\n", text, caption, field);
            return px;
        }
        PostMessageA(dlg, WM_COMMAND, IDOK, 0);
        if (!Gone(dlg) || !qdtest::PumpUntil([&] { return qdtest::FileExists(path); }, 15000))
            return px;
        qdtest::PumpFor(300);
        // A 24-bit bottom-up BMP as the program writes it.
        const std::vector<uint8_t> f = qdtest::ReadFileBytes(path);
        if (f.size() < 54 || f[0] != 'B' || f[1] != 'M' || f[28] != 24)
            return px;
        int32_t w = 0, h = 0;
        uint32_t offset = 0;
        memcpy(&offset, &f[10], 4);
        memcpy(&w, &f[18], 4);
        memcpy(&h, &f[22], 4);
        const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
        if (w <= 0 || h <= 0 || offset + stride * size_t(h) > f.size())
            return px;
        px.width = w;
        px.height = h;
        for (int y = 0; y < h; ++y) {
            const uint8_t* row = &f[offset + stride * size_t(h - 1 - y)];
            for (int x = 0; x < w; ++x)
                px.rgb.push_back(uint32_t(row[3 * x + 2]) << 16 | uint32_t(row[3 * x + 1]) << 8 | row[3 * x]);
        }
        return px;
    }

    static qdtest::TempDir* dir_;
    static std::string exe_;
    static std::vector<std::string> names_;
    std::unique_ptr<qdtest::Process> app_;
    HWND main_ = nullptr;
};
qdtest::TempDir* DravelPlugins::dir_ = nullptr;
std::string DravelPlugins::exe_;
std::vector<std::string> DravelPlugins::names_;

qdtest::Pixels Photo(int w, int h)
{
    qdtest::Pixels p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.rgb.push_back(zenbortest::PhotoAt(x, y, w, h));
    return p;
}

// A drag on the distortion preview pulls the picture: OK changes it as one undo step; Cancel
// changes nothing and records nothing. Three of the module's dialogs are pictured.
TEST_F(DravelPlugins, DistortionDialogDrivenByADragChangesPixelsAndUndoRestoresThem)
{
    ASSERT_FALSE(exe_.empty());
    ASSERT_NE(CommandOf("Diruda..."), 0u) << "the module was not registered";
    const std::string picture = dir_->file("photo.bmp");
    ASSERT_TRUE(WritePhoto(picture, 240, 180));
    ASSERT_TRUE(Start(picture));
    const qdtest::Pixels photo = Photo(240, 180);

    // Cancel: nothing changes, and there is nothing to undo afterwards.
    ASSERT_TRUE(RunFilter("Diruda...", IDCANCEL, nullptr, "diruda-dialog.bmp"));
    ASSERT_TRUE(Quiet());
    EXPECT_EQ(Saved("cancelled.bmp").rgb, photo.rgb);
    PostMessageA(main_, WM_COMMAND, kUndo, 0);
    EXPECT_EQ(Saved("cancelled-undo.bmp").rgb, photo.rgb);

    // A drag from the middle of the preview to the right and down, then OK.
    auto drag = [](HWND dlg) {
        HWND preview = GetDlgItem(dlg, 1006);
        RECT r{};
        GetClientRect(preview, &r);
        const int cx = r.right / 2, cy = r.bottom / 2;
        SendMessageA(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cx, cy));
        for (int i = 1; i <= 5; ++i)
            SendMessageA(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cx + 6 * i, cy + 4 * i));
        SendMessageA(preview, WM_LBUTTONUP, 0, MAKELPARAM(cx + 30, cy + 20));
        qdtest::PumpFor(500);
    };
    ASSERT_TRUE(RunFilter("Diruda...", IDOK, drag, "diruda-dragged.bmp"));
    ASSERT_TRUE(Quiet());
    Shot("diruda-result.bmp");
    const qdtest::Pixels pulled = Saved("pulled.bmp");
    ASSERT_EQ(pulled.width, 240);
    EXPECT_NE(pulled.rgb, photo.rgb) << "the drag changed nothing";
    PostMessageA(main_, WM_COMMAND, kUndo, 0);
    EXPECT_EQ(Saved("undone.bmp").rgb, photo.rgb);

    // Two more of the module's dialogs, with their previews.
    EXPECT_TRUE(RunFilter("Whirl...", IDCANCEL, nullptr, "whirl-dialog.bmp"));
    EXPECT_TRUE(RunFilter("Page curl...", IDCANCEL, nullptr, "pagecurl-dialog.bmp"));
    EXPECT_TRUE(Quiet());
}

// Esc while Oil paint runs: the progress box closes and the image stays as it was (a
// cancelled run never installs a half-filtered image).
TEST_F(DravelPlugins, EscDuringOilPaintLeavesTheImageUnchanged)
{
    ASSERT_FALSE(exe_.empty());
    ASSERT_NE(CommandOf("Oil paint..."), 0u) << "the module was not registered";
    const int w = 1800, h = 1350;
    const std::string picture = dir_->file("large.bmp");
    ASSERT_TRUE(WritePhoto(picture, w, h));
    ASSERT_TRUE(Start(picture));

    ASSERT_TRUE(RunFilter("Oil paint...", IDOK));
    // The progress box of the run; Esc is pressed while it shows.
    HWND progress = Box(20000);
    ASSERT_NE(progress, nullptr) << "no progress box";
    PostMessageA(progress, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    PostMessageA(progress, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    ASSERT_TRUE(Gone(progress, 120000));
    EXPECT_TRUE(qdtest::PumpUntil([&] { return Box(200) == nullptr; }, 5000)) << "a message box followed the cancel";
    const qdtest::Pixels saved = Saved("after-esc.bmp");
    EXPECT_EQ(saved.rgb, Photo(w, h).rgb);
}

// Five of the art module's filters on a photo-like picture, each looked at and undone.
TEST_F(DravelPlugins, ArtFiltersOnAPhoto)
{
    ASSERT_FALSE(exe_.empty());
    const std::string picture = dir_->file("photo.bmp");
    ASSERT_TRUE(WritePhoto(picture, 320, 240));
    ASSERT_TRUE(Start(picture));
    const qdtest::Pixels photo = Photo(320, 240);
    int n = 0;
    for (const char* name : {"Emboss...", "Oil paint...", "Relief...", "Graphic pen...", "Strokes..."}) {
        SCOPED_TRACE(name);
        ASSERT_NE(CommandOf(name), 0u);
        ASSERT_TRUE(RunFilter(name, IDOK));
        ASSERT_TRUE(Quiet());
        Shot("zenbor-" + std::to_string(++n) + ".bmp");
        EXPECT_NE(Saved("art" + std::to_string(n) + ".bmp").rgb, photo.rgb);
        PostMessageA(main_, WM_COMMAND, kUndo, 0);
        EXPECT_EQ(Saved("art-undone" + std::to_string(n) + ".bmp").rgb, photo.rgb);
    }
}

// ---- the product folder as an installer lays it down ----

// Copies a folder and its folders; `leaveOut` names files not copied. False when anything
// could not be copied.
bool CopyFolder(const std::string& from, const std::string& to, const std::vector<std::string>& leaveOut)
{
    CreateDirectoryA(to.c_str(), nullptr);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((from + "\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool ok = true;
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        bool skip = false;
        for (const std::string& l : leaveOut)
            skip = skip || lstrcmpiA(l.c_str(), name.c_str()) == 0;
        if (skip)
            continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = CopyFolder(from + "\\" + name, to + "\\" + name, leaveOut) && ok;
        else
            ok = CopyFileA((from + "\\" + name).c_str(), (to + "\\" + name).c_str(), FALSE) && ok;
    } while (FindNextFileA(find, &found));
    FindClose(find);
    return ok;
}

void Keys(std::initializer_list<std::pair<WORD, bool>> keys)
{
    for (const auto& k : keys) {
        INPUT in = {};
        in.type = INPUT_KEYBOARD;
        in.ki.wVk = k.first;
        in.ki.dwFlags = k.second ? 0 : KEYEVENTF_KEYUP;
        SendInput(1, &in, sizeof in);
        qdtest::PumpFor(150);
    }
}

// The product folder as the build leaves it, copied to a folder of its own without a
// registry file (the modules not yet registered): the first start lists every filter of
// both modules under their categories, and their first runs ask nothing about the host.
TEST(DravelProduct, FirstStartListsEveryFilterWithoutAskingForTheHost)
{
    qdtest::TempDir dir;
    const std::string product = qdtest::BinDir() + "\\..\\product";
    ASSERT_TRUE(CopyFolder(product, dir.path(), {"Plugindb.dat"}));
    const std::string exe = dir.file("dravel.exe");
    ASSERT_TRUE(qdtest::FileExists(exe));
    // The questions of a start (the interface level at the first) are answered as they come,
    // until the main window shows and no question has come for two seconds.
    std::vector<std::string> asked;
    auto answerQuestions = [&](qdtest::Process& p, HWND* main) {
        DWORD quietSince = GetTickCount();
        return qdtest::PumpUntil([&] {
            if (HWND box = qdtest::WaitForProcessDialog(p.id(), 50)) {
                char caption[128] = {};
                GetWindowTextA(box, caption, sizeof caption);
                if (asked.empty() || asked.back() != caption)
                    asked.push_back(caption);
                PostMessageA(box, WM_COMMAND, IDOK, 0);
                qdtest::PumpFor(300);
                quietSince = GetTickCount();
                return false;
            }
            *main = qdtest::WaitForProcessWindow(p.id(), kTitle, 50);
            return *main != nullptr && GetTickCount() - quietSince > 2000;
        }, 60000);
    };
    {
        qdtest::Process first;
        ASSERT_TRUE(first.Start(exe, "", dir.path()));
        HWND main = nullptr;
        ASSERT_TRUE(answerQuestions(first, &main));
        qdtest::PumpFor(500);
        PostMessageA(main, WM_CLOSE, 0, 0);
        EXPECT_EQ(0, first.Wait(30000));
    }
    for (const std::string& a : asked)
        EXPECT_NE("Host application selection", a);

    // The registry the start wrote stands for the menu it built.
    const std::vector<Registered> filters = RegisteredFilters(dir.file("Plugindb.dat"));
    std::map<std::string, int> perCategory;
    for (const Registered& r : filters)
        ++perCategory[r.category];
    EXPECT_EQ(31u, filters.size());
    ASSERT_EQ(2u, perCategory.size());
    std::vector<int> counts;
    for (const auto& c : perCategory)
        counts.push_back(c.second);
    std::sort(counts.begin(), counts.end());
    EXPECT_EQ(14, counts[0]);
    EXPECT_EQ(17, counts[1]);

    // A second start with a picture: a filter of each module opens its own dialog.
    const std::string picture = dir.file("picture.bmp");
    qdtest::Pixels px;
    px.width = 64;
    px.height = 48;
    px.rgb.assign(size_t(64) * 48, 0x4080C0);
    ASSERT_TRUE(qdtest::SaveBmp(px, picture));
    qdtest::Process second;
    ASSERT_TRUE(second.Start(exe, "\"" + picture + "\"", dir.path()));
    HWND main = nullptr;
    ASSERT_TRUE(answerQuestions(second, &main));
    HWND client = FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_TRUE(qdtest::PumpUntil([&] { return client && GetWindow(client, GW_CHILD) != nullptr; }, 15000));
    qdtest::PumpFor(500);
    SendMessageA(main, WM_INITMENU, WPARAM(GetMenu(main)), 0);
    if (GetFileAttributesA(kShots) != INVALID_FILE_ATTRIBUTES) {
        // Effects (Alt+C), its last category opened.
        SetForegroundWindow(main);
        qdtest::PumpFor(300);
        Keys({{VK_MENU, true}, {'C', true}, {'C', false}, {VK_MENU, false}, {VK_END, true}, {VK_END, false},
              {VK_RIGHT, true}, {VK_RIGHT, false}});
        Shot("product-effects-menu.bmp");
        Keys({{VK_ESCAPE, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true}, {VK_ESCAPE, false}, {VK_ESCAPE, true},
              {VK_ESCAPE, false}});
    }
    std::map<std::string, bool> tried;
    for (size_t i = 0; i < filters.size(); ++i) {
        const Registered& f = filters[i];
        if (tried[f.category] || f.name.size() < 4 || f.name.compare(f.name.size() - 3, 3, "...") != 0)
            continue;
        tried[f.category] = true;
        SCOPED_TRACE(f.category + " / " + f.name);
        PostMessageA(main, WM_COMMAND, kFirstPluginCommand + UINT(i), 0);
        HWND box = qdtest::WaitForProcessDialog(second.id(), 30000);
        ASSERT_NE(nullptr, box);
        char caption[128] = {};
        GetWindowTextA(box, caption, sizeof caption);
        EXPECT_STRNE("Host application selection", caption);
        EXPECT_NE(nullptr, strstr(caption, f.name.substr(0, f.name.size() - 3).c_str())) << caption;
        PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
        ASSERT_TRUE(qdtest::PumpUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 10000));
        qdtest::PumpFor(500);
        // Whatever follows a cancelled dialog (nothing expected) is answered.
        if (HWND more = qdtest::WaitForProcessDialog(second.id(), 300)) {
            GetWindowTextA(more, caption, sizeof caption);
            ADD_FAILURE() << "then \"" << caption << "\"";
            PostMessageA(more, WM_COMMAND, IDCANCEL, 0);
        }
    }
    EXPECT_EQ(2u, tried.size());
    PostMessageA(main, WM_CLOSE, 0, 0);
    qdtest::PumpUntil([&] {
        if (HWND box = qdtest::WaitForProcessDialog(second.id(), 50))
            PostMessageA(box, WM_COMMAND, IDNO, 0);
        return WaitForSingleObject(second.handle(), 0) == WAIT_OBJECT_0;
    }, 30000);
    if (WaitForSingleObject(second.handle(), 0) == WAIT_TIMEOUT)
        second.Kill();
    EXPECT_EQ(0, second.Wait(100));
}

}  // namespace
