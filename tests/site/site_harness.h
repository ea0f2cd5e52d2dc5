// The site tests play the paint program: a test application (main window, settings
// file, progress record, edge degree) and test documents shown in plain child windows,
// registered once per test program as the tool-interface site with the fixture tools.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qdtest.h"
#include "site.h"
#include "win/fragment.h"
#include "win/image_ref.h"

namespace sitetest {

class TestDoc : public CSiteDocument {
public:
    explicit TestDoc(WA* image = nullptr);   // takes over the reference
    ~TestDoc() override;

    WA* Image() override { return image; }
    WA* NewestUndoImage() override { return undo.empty() ? nullptr : undo.back(); }
    int ToolData() override { return toolData; }
    void SetToolData(int value) override { toolData = value; }
    int PushUndo(WA* pushed) override;
    BOOL UndoStep() override
    {
        ++undoSteps;
        return TRUE;
    }
    QNFRG Selection() override { return selection; }
    QNFRG PreviousSelection() override { return previous; }
    void SetSelection(QNFRG fragment) override { selection = fragment; }
    void SetPreviousSelection(QNFRG fragment) override { previous = fragment; }
    std::string PathName() override { return path; }
    std::string Title() override { return title; }
    void SetPathName(const char* p) override;
    void SetTitle(const char* t) override { title = t; }
    BOOL IsModified() override { return modified; }
    void SetModified(BOOL m) override { modified = m; }
    int LoadKind() override { return loadKind; }
    char* FormatBlock() override { return format; }
    void CommitPendingPastes() override { ++commits; }
    int ZoomPercent() override { return zoom; }
    const char* ToolRequestName() override { return toolName.c_str(); }
    const char* ToolRequestParams() override { return toolParams.c_str(); }
    const char* ToolRequestFormat() override { return toolFormat.c_str(); }
    void InstallToolResult(WA* result, BOOL newSize) override;

    WA* image = nullptr;
    std::vector<WA*> undo;
    int toolData = 0;
    int undoSteps = 0;
    QNFRG selection = nullptr;
    QNFRG previous = nullptr;
    std::string path;
    std::string title;
    BOOL modified = FALSE;
    int loadKind = WA_KIND_TRUE;
    char format[256] = {};
    int commits = 0;
    int zoom = 100;
    std::string toolName, toolParams, toolFormat;
    int installs = 0;
    BOOL installedNewSize = FALSE;
};

class TestHost : public CSiteHost {
public:
    TestHost();
    ~TestHost() override;

    HINSTANCE Instance() override { return GetModuleHandleA(nullptr); }
    HWND MainWindow() override { return main_.hwnd(); }
    HWND ActiveWindow() override { return active; }
    HWND ActiveImageWindow() override { return activeImage; }
    std::string AppTitle() override { return "Corvane Collection: Vazuduv v.2.0"; }
    std::string IniPath() override { return ini; }
    BOOL IsImageView(HWND window) override { return views_.count(window) != 0; }
    CSiteDocument* DocumentOfView(HWND view) override;
    HWND OpenImageDocument(const char* path, WA* image) override;
    void* DrawContextOfView(HWND) override { return nullptr; }
    int ShowProgress(int position, int total) override;
    void SetProgressText(const char* text) override { progressText = text; }
    BOOL ProgressEnabled() override { return progressEnabled; }
    void SetProgressEnabled(BOOL enabled) override { progressEnabled = enabled; }
    IOXPROGRESSPROC FileProgress() override { return nullptr; }
    int EdgeHidingDegree() override { return edge; }
    void SetEdgeHidingDegree(int degree) override { edge = degree; ++edgeChanges; }

    // A view window showing the document (the test keeps the document).
    HWND AddView(TestDoc* doc);
    void RemoveView(HWND view);

    std::string ini;
    HWND active = nullptr;
    HWND activeImage = nullptr;
    std::string progressText;
    int progressOpens = 0;
    int progressSteps = 0;
    bool cancelAtStep = false;   // the user releases Esc at the first step
    BOOL progressEnabled = TRUE;
    int edge = 0;
    int edgeChanges = 0;
    std::vector<std::unique_ptr<TestDoc>> opened;   // documents the site opened

private:
    qdtest::TestWindow main_;
    std::map<HWND, TestDoc*> views_;
};

// The host registered as the site of this test program (registered at first use, with
// the fixture tool library added).
TestHost& Host();
SitePrivateData* Site();

// Images for the tests.
WA* NewImage(int kind, int width, int height, DWORD fill);   // fill: 0x00BBGGRR or a level
DWORD PixelAt(const WA* image, int x, int row);                 // 0x00BBGGRR or the level
// Every pixel of the image equals `expected` inside the rectangle and `outside` elsewhere.
testing::AssertionResult BlockIs(const WA* image, const QNRect& inside, DWORD expected, DWORD outside);

// A rectangle fragment (x, y from the bottom-left), and one deleted at the end of a scope.
QNFRG Rect(int x, int y, int width, int height);
using Frg = win::Fragment;

// Releases one reference at the end of a scope.
using WARef = win::ImageRef;

}  // namespace sitetest
