// The site record and its callbacks as the tool interface calls them: through the suite
// tables of the registered record.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "site_harness.h"

using namespace sitetest;

namespace {

// Calls the site's callbacks the way a tool does, by taking them from the suite tables of the
// registered record and casting them to a signature; some tests call the Host functions directly.
// Tests that need a window add a view for a local TestDoc, act through the site and then look at
// the document's fields. The view has to be removed before the document goes out of scope, since
// the shared host keeps a plain pointer to it. Changes to that host also carry over to later
// tests.
template <class F>
F Entry(int suite, int entry)
{
    // Suites and entries are numbered from 1, so Entry(6, 4) reads suites[5] and table[3].
    const QNSiteSuite* s = Site()->suites[suite - 1];
    // Nothing checks the cast: F must match the callback's real parameters and its WINAPI
    // convention, or the call corrupts the stack or its arguments.
    return reinterpret_cast<F>(s->table[entry - 1]);
}

}  // namespace

TEST(SiteRecord, LayoutAndSuites)
{
    SiteRecord record;
    // Filled with a non-zero pattern so that a field FillSiteRecord leaves out cannot pass for a
    // zero.
    memset(&record, 0xCD, sizeof record);
    FillSiteRecord(&record);
    const SitePrivateData& d = record.data;
    EXPECT_EQ(d.version, 1);
    EXPECT_EQ(d.zero, 0);
    for (char c : d.name)
        EXPECT_EQ(c, 0);
    for (BYTE b : d.zero2)
        EXPECT_EQ(b, 0);
    const WORD counts[QN_SITE_SUITES] = {10, 16, 28, 5, 13, 14, 2, 3, 8};
    for (int i = 0; i < QN_SITE_SUITES; ++i) {
        // Stops here on a null suite, because the next lines read through the pointer.
        ASSERT_NE(d.suites[i], nullptr) << "suite " << i + 1;
        EXPECT_EQ(d.suites[i]->version, 1) << "suite " << i + 1;
        EXPECT_EQ(d.suites[i]->count, counts[i]) << "suite " << i + 1;
        for (int e = 0; e < counts[i]; ++e)
            EXPECT_NE(d.suites[i]->table[e], nullptr) << "suite " << i + 1 << " entry " << e + 1;
    }
    // The second and third suites are read through the longer header, which has a reserved field
    // that must be zero.
    EXPECT_EQ(reinterpret_cast<const QNSiteSuiteEx*>(d.suites[1])->reserved, 0u);
    EXPECT_EQ(reinterpret_cast<const QNSiteSuiteEx*>(d.suites[2])->reserved, 0u);
}

TEST(SiteRecord, FixedEntriesGiveTheirValues)
{
    using F0 = LONG_PTR(WINAPI*)(SitePrivateData*);
    using F1 = LONG_PTR(WINAPI*)(SitePrivateData*, LONG_PTR);
    using F3 = LONG_PTR(WINAPI*)(SitePrivateData*, LONG_PTR, LONG_PTR, LONG_PTR);
    EXPECT_EQ(Entry<F0>(1, 8)(Site()), 1);
    EXPECT_EQ(Entry<F3>(2, 16)(Site(), 1, 2, 3), 0x00FFFFFF);
    EXPECT_EQ(Entry<F1>(3, 7)(Site(), 5), -1);
    EXPECT_EQ(Entry<F1>(6, 2)(Site(), 5), 1);
    EXPECT_EQ(Entry<F0>(8, 1)(Site()), 0);
    char text[8] = "xyz";
    EXPECT_EQ(Entry<LONG_PTR(WINAPI*)(SitePrivateData*, char*, LONG_PTR)>(1, 9)(Site(), text, 0), 1);
    // The callback reports 1 yet empties the caller's text.
    EXPECT_STREQ(text, "");
    // Non-zero starting values show that the callback writes its outputs; left untouched they
    // would add up to 11.
    int a = 5, b = 6;
    Entry<void(WINAPI*)(SitePrivateData*, int*, int*)>(7, 2)(Site(), &a, &b);
    EXPECT_EQ(a + b, 0);
}

TEST(SiteApplication, AppNameIsCutToTheBuffer)
{
    struct Case {
        int size;
        int result;
        const char* text;
    };
    // The result counts the closing null: size 5 holds "Corv" and gives 5, and the full title of
    // 33 characters gives 34. A size of zero or less returns 0 and must not touch the buffer.
    const Case cases[] = {{0, 0, "untouched"}, {-3, 0, "untouched"}, {1, 1, ""}, {5, 5, "Corv"},
                          {100, 34, "Corvane Collection: Vazuduv v.2.0"}};
    for (const Case& c : cases) {
        char buffer[100] = "untouched";
        EXPECT_EQ(HostGetAppName(Site(), buffer, c.size), c.result) << c.size;
        EXPECT_STREQ(buffer, c.text) << c.size;
    }
}

TEST(SiteApplication, WindowsOfTheApplication)
{
    TestHost& host = Host();
    using GetWnd = HWND(WINAPI*)(SitePrivateData*);
    EXPECT_EQ(Entry<GetWnd>(1, 3)(Site()), host.MainWindow());
    // With no active window the callback falls back to the main window.
    host.active = nullptr;
    EXPECT_EQ(Entry<GetWnd>(1, 4)(Site()), host.MainWindow());
    host.active = GetDesktopWindow();
    EXPECT_EQ(Entry<GetWnd>(1, 4)(Site()), GetDesktopWindow());
    // Put back because the host is shared with the other tests.
    host.active = nullptr;
    EXPECT_EQ(QNGetMainWnd(Site()), host.MainWindow());
}

// Every callback that takes a window does nothing for a window that is no image view.
TEST(SiteWindows, ForeignWindowsAreRefused)
{
    TestHost& host = Host();
    TestDoc doc(NewImage(WA_KIND_TRUE, 4, 4, 0));
    // Gives HostDeleteSelection something to destroy, so a call that wrongly accepts a foreign
    // window is noticed.
    doc.selection = Rect(0, 0, 2, 2);
    HWND view = host.AddView(&doc);
    // A null handle, the application's own window and a window outside it: the last two exist but
    // are not in the host's view map.
    for (HWND wnd : {HWND(nullptr), host.MainWindow(), GetDesktopWindow()}) {
        EXPECT_EQ(Entry<BOOL(WINAPI*)(SitePrivateData*, HWND)>(1, 7)(Site(), wnd), FALSE);
        EXPECT_EQ(Entry<int(WINAPI*)(SitePrivateData*, HWND, LONG_PTR)>(5, 2)(Site(), wnd, 0), 0);
        EXPECT_EQ(Entry<QNFRG(WINAPI*)(SitePrivateData*, HWND, LONG_PTR, LONG_PTR)>(5, 7)(Site(), wnd, 0, 0), nullptr);
        EXPECT_EQ(Entry<void*(WINAPI*)(SitePrivateData*, HWND)>(6, 1)(Site(), wnd), nullptr);
        HostDeleteSelection(Site(), wnd, 0, 0);
        EXPECT_NE(doc.selection, nullptr);
    }
    EXPECT_EQ(Entry<BOOL(WINAPI*)(SitePrivateData*, HWND)>(1, 7)(Site(), view), TRUE);
    EXPECT_EQ(Entry<QNFRG(WINAPI*)(SitePrivateData*, HWND, LONG_PTR, LONG_PTR)>(5, 7)(Site(), view, 0, 0),
              doc.selection);
    // The document travels as a void pointer, so it is compared as the CSiteDocument base that the
    // callback returns, not as a TestDoc address.
    EXPECT_EQ(Entry<void*(WINAPI*)(SitePrivateData*, HWND)>(6, 1)(Site(), view), static_cast<CSiteDocument*>(&doc));
    HostDeleteSelection(Site(), view, 0, 0);
    // The field must be cleared along with the deletion, or the document's destructor would delete
    // the fragment again.
    EXPECT_EQ(doc.selection, nullptr);
    host.RemoveView(view);
}

// A tool's new selection: the replaced one becomes the previous selection, the older
// previous selection is deleted (no leak, no double ownership).
TEST(SiteWindows, SetSelectionKeepsTheReplacedOneAsPrevious)
{
    TestHost& host = Host();
    TestDoc doc(NewImage(WA_KIND_TRUE, 8, 8, 0));
    HWND view = host.AddView(&doc);
    // The document comes to own all three fragments. Those not deleted by the callback on the way
    // are freed by its destructor.
    QNFRG first = Rect(0, 0, 2, 2), second = Rect(1, 1, 2, 2), third = Rect(2, 2, 2, 2);
    doc.selection = first;
    HostSetSelection(Site(), view, second, 0);
    EXPECT_EQ(doc.selection, second);
    EXPECT_EQ(doc.previous, first);
    HostSetSelection(Site(), view, third, 0);   // deletes `first`
    EXPECT_EQ(doc.selection, third);
    EXPECT_EQ(doc.previous, second);
    // If this counted as a change, `third` would become its own previous selection and `second`
    // would be deleted while the document should still keep it.
    HostSetSelection(Site(), view, third, 0);   // the same fragment again changes nothing
    EXPECT_EQ(doc.selection, third);
    EXPECT_EQ(doc.previous, second);
    // Clearing the selection counts as a replacement too, so `third` moves to previous.
    HostSetSelection(Site(), view, nullptr, 0);   // deletes `second`
    EXPECT_EQ(doc.selection, nullptr);
    EXPECT_EQ(doc.previous, third);
    host.RemoveView(view);
}

TEST(SiteDocuments, ImagesUndoAndToolData)
{
    TestHost& host = Host();
    TestDoc doc(NewImage(WA_KIND_TRUE, 4, 4, 0));
    HWND view = host.AddView(&doc);
    void* d = Entry<void*(WINAPI*)(SitePrivateData*, HWND)>(6, 1)(Site(), view);
    auto getImage = Entry<WA*(WINAPI*)(SitePrivateData*, void*, int)>(6, 4);
    auto push = Entry<int(WINAPI*)(SitePrivateData*, void*, WA*, int)>(6, 6);
    // Index 0 is the current image and 1 the newest undo image, which is null while the undo list
    // is empty; other indexes give null.
    EXPECT_EQ(getImage(Site(), d, 0), doc.image);
    EXPECT_EQ(getImage(Site(), d, 1), nullptr);
    EXPECT_EQ(getImage(Site(), d, 7), nullptr);
    WA* copy = new WA(*doc.image);
    // The refused push does not take the image, so the test still owns `copy` and can hand it over
    // in the next push.
    EXPECT_EQ(push(Site(), d, copy, 5), 4);   // other modes only answer mode - 1
    EXPECT_TRUE(doc.undo.empty());
    // Mode 1 moves the reference to the undo list, and the document's destructor releases it.
    EXPECT_EQ(push(Site(), d, copy, 1), 1);
    ASSERT_EQ(doc.undo.size(), 1u);
    EXPECT_EQ(getImage(Site(), d, 1), copy);
    Entry<void(WINAPI*)(SitePrivateData*, void*, int)>(6, 7)(Site(), d, 42);
    EXPECT_EQ(Entry<int(WINAPI*)(SitePrivateData*, void*)>(6, 5)(Site(), d), 42);
    // This entry passes on the TRUE from UndoStep; the counter below proves that it was called
    // exactly once.
    EXPECT_EQ(Entry<int(WINAPI*)(SitePrivateData*, void*)>(6, 9)(Site(), d), 1);
    EXPECT_EQ(doc.undoSteps, 1);
    host.RemoveView(view);
}

TEST(SiteDocuments, PathNameStaysInsideTheBuffer)
{
    TestDoc doc;
    struct Case {
        std::string path;
        int result;
        std::string copied;
    };
    // Three characters of drive plus kSitePathBuffer - 4 letters make kSitePathBuffer - 1, so the
    // closing null takes the last byte. One more letter no longer fits, and the path is then
    // refused with an empty result, not cut.
    const std::string longest = "C:\\" + std::string(kSitePathBuffer - 4, 'a');
    const Case cases[] = {{"", 0, ""},
                          {"C:\\pic.bmp", 1, "C:\\pic.bmp"},
                          {longest, 1, longest},
                          {longest + "b", 0, ""},
                          {"C:\\" + std::string(2000, 'z'), 0, ""}};
    for (const Case& c : cases) {
        doc.path = c.path;
        char buffer[kSitePathBuffer + 16];
        // The 16 extra bytes act as a guard zone: they must still hold 'S' after the call,
        // whatever the path's length.
        memset(buffer, 'S', sizeof buffer);
        EXPECT_EQ(HostGetDocPathName(Site(), &doc, buffer, 0), c.result) << c.path.size();
        EXPECT_EQ(std::string(buffer), c.copied) << c.path.size();
        for (size_t i = kSitePathBuffer; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 'S') << "written past the buffer at " << i;
    }
}

TEST(SiteDocuments, OpenImageWindowMakesADocument)
{
    TestHost& host = Host();
    // The test keeps its own reference through WARef and the new document adds one, which makes
    // the count of 2 below.
    WARef image(NewImage(WA_KIND_GRAY, 3, 3, 9));
    auto open = Entry<HWND(WINAPI*)(SitePrivateData*, WA*, const char*, LONG_PTR, LONG_PTR, LONG_PTR)>(5, 1);
    HWND view = open(Site(), image.get(), "C:\\x\\new.bmp", 0, 0, 0);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(host.IsImageView(view));
    EXPECT_EQ(host.DocumentOfView(view)->Image(), image.get());
    EXPECT_EQ(image->m_nRefCount, 2);
    // Without an image no window is made.
    EXPECT_EQ(open(Site(), nullptr, nullptr, 0, 0, 0), nullptr);
    // Only the window goes; the document stays in the host's `opened` list and keeps its reference
    // to the image.
    host.RemoveView(view);
}

TEST(SiteProgress, TextIsCutToItsBuffer)
{
    TestHost& host = Host();
    // The counter runs on through the whole program, so only the difference is tested.
    int opens = host.progressOpens;
    std::string text(600, 'p');
    EXPECT_EQ(HostProgressStart(Site(), text.c_str()), 1);
    // One byte of the buffer is kept for the closing null. The second start below must replace
    // this long text entirely.
    EXPECT_EQ(host.progressText, std::string(kSiteProgressText - 1, 'p'));
    EXPECT_EQ(host.progressOpens, opens + 1);
    EXPECT_EQ(HostProgressStart(Site(), "Working..."), 1);
    EXPECT_EQ(host.progressText, "Working...");
}

// Profile entries live in the program's INI file: what a tool writes through the site
// the application reads there, and the other way round.
TEST(SiteProfile, ReadsAndWritesTheProgramsIni)
{
    TestHost& host = Host();
    auto getInt = Entry<int(WINAPI*)(SitePrivateData*, const char*, const char*, int)>(9, 5);
    auto getString = Entry<int(WINAPI*)(SitePrivateData*, const char*, const char*, const char*, char*, int)>(9, 6);
    auto writeInt = Entry<int(WINAPI*)(SitePrivateData*, const char*, const char*, int)>(9, 7);
    auto writeString = Entry<int(WINAPI*)(SitePrivateData*, const char*, const char*, const char*)>(9, 8);

    // The host deletes its INI file when it is created, so the key is missing and the default 7
    // comes back. This holds only while no earlier test writes the same key.
    EXPECT_EQ(getInt(Site(), "DEFORMATIONBG", "USEDEFORMATIONBG", 7), 7);
    // Storing 0 with a default of 7 tells a stored zero from a missing key.
    EXPECT_NE(writeInt(Site(), "DEFORMATIONBG", "USEDEFORMATIONBG", 0), 0);
    char raw[32] = {};
    // Read with the Windows call on the host's own file, to prove that the value landed there and
    // not just in the site.
    GetPrivateProfileStringA("DEFORMATIONBG", "USEDEFORMATIONBG", "", raw, sizeof raw, host.ini.c_str());
    EXPECT_STREQ(raw, "0");
    EXPECT_EQ(getInt(Site(), "DEFORMATIONBG", "USEDEFORMATIONBG", 7), 0);
    EXPECT_NE(writeInt(Site(), "Rotate", "Angle", -90), 0);
    // The sign has to survive being stored as text.
    EXPECT_EQ(getInt(Site(), "Rotate", "Angle", 0), -90);

    WritePrivateProfileStringA("Flip", "Mode", "vertical", host.ini.c_str());
    char buffer[6];
    // Six bytes hold five characters and the null, and the result counts only the characters:
    // "vertical" gives "verti" and 5.
    EXPECT_EQ(getString(Site(), "Flip", "Mode", "", buffer, sizeof buffer), 5);
    EXPECT_STREQ(buffer, "verti");   // cut to the caller's buffer
    EXPECT_NE(writeString(Site(), "Flip", "Mode", "none"), 0);
    char back[32];
    GetPrivateProfileStringA("Flip", "Mode", "", back, sizeof back, host.ini.c_str());
    EXPECT_STREQ(back, "none");
    // For a missing key the default is copied and its length returned.
    EXPECT_EQ(getString(Site(), "Flip", "Missing", "dflt", back, sizeof back), 4);
    EXPECT_STREQ(back, "dflt");
}
