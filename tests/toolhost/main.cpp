// The test host program: plays the paint program's site so that a tool library can be
// tried before the paint program runs it. It shows a truecolor test image, the named
// tool's option pane beside it and a Run button that runs the tool on the image.
//   qdtoolhost [-l library.dll]... [registered tool name]
#include "toolsite.h"

#include "qdctl.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const int kRunButton = 1;

// The control library's class for the life of the program (outlives the site and its panes).
struct ControlLibrary {
    bool ok = InitControlLibrary() != FALSE;
    ~ControlLibrary()
    {
        if (ok)
            TermControlLibrary();
    }
};

WA* TestImage()
{
    WA* image = new WA(WA_KIND_TRUE, 256, 160, static_cast<const PALETTEENTRY*>(nullptr));
    for (int y = 0; y < image->GetH(); ++y) {
        BYTE* row = image->RowBits(y);
        for (int x = 0; x < image->GetW(); ++x) {
            row[3 * x] = BYTE(y * 255 / 159);
            row[3 * x + 1] = BYTE(x);
            row[3 * x + 2] = BYTE(255 - x);
        }
    }
    return image;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int show)
{
    // Panes use the bitmap-button class; the paint program registers it at start-up too.
    ControlLibrary controls;
    if (!controls.ok) {
        MessageBoxA(nullptr, "The control library did not start.", "Tool host", MB_OK | MB_ICONERROR);
        return 1;
    }
    std::string folder(MAX_PATH, '\0');
    folder.resize(GetModuleFileNameA(nullptr, &folder[0], MAX_PATH));
    toolhost::ToolSite site(folder.substr(0, folder.find_last_of('\\') + 1) + "qdtoolhost.INI");
    if (!site.Init()) {
        MessageBoxA(nullptr, "The tool interface refused the site.", "Tool host", MB_OK | MB_ICONERROR);
        return 1;
    }
    std::string toolName;
    for (int i = 1; i < __argc; ++i) {
        if (strcmp(__argv[i], "-l") == 0 && i + 1 < __argc) {
            if (QNAddToolLibrary(site.site(), __argv[++i]) != QN_OK) {
                char why[300];
                QNGetError(site.site(), why, sizeof why);
                MessageBoxA(nullptr, why, "Tool host", MB_OK | MB_ICONWARNING);
            }
        } else {
            toolName = __argv[i];
        }
    }
    HWND main = site.mainWindow();
    WA* image = TestImage();
    HWND view = site.OpenView(image);
    image->Release();
    // Below the image only: a pane taller than the image stands beside it.
    HWND status = CreateWindowA("STATIC", "", WS_CHILD | WS_VISIBLE, 4, 200, 260, 80, main, nullptr, nullptr, nullptr);
    CreateWindowA("BUTTON", "&Run", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 168, 80, 24, main,
                  reinterpret_cast<HMENU>(kRunButton), nullptr, nullptr);
    QNINST tool = toolName.empty() ? nullptr : QNCreateTool(site.site(), toolName.c_str());
    if (tool) {
        WA* current = site.ImageOf(view);
        QNSetParameter(site.site(), tool, QN_PARAM_INIMAGE, 0, &current);
        // The option pane is the first pane element, or the second after a hook.
        HWND pane = QNShowToolPane(site.site(), tool, 0, main);
        if (!pane)
            pane = QNShowToolPane(site.site(), tool, 1, main);
        if (pane) {
            SetWindowPos(pane, nullptr, 270, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        } else {
            char text[400], why[300] = "";
            QNGetError(site.site(), why, sizeof why);
            snprintf(text, sizeof text, "No pane: %s", why);
            SetWindowTextA(status, text);
        }
    } else {
        SetWindowTextA(status, toolName.empty() ? "No tool named." : "No tool of that name is registered.");
    }
    site.onCommand = [&](WPARAM wParam, LPARAM) {
        if (LOWORD(wParam) != kRunButton || !tool)
            return;
        WA* current = site.ImageOf(view);
        WA* none = nullptr;
        int inPlace = 1;
        // As the paint program does: the view's selection, else the whole image.
        QNRect whole{0, 0, current->GetW(), current->GetH()};
        QNFRG selection = site.SelectionOf(view) ? CreateFragmentIndirect(site.SelectionOf(view))
                                                 : CreateRectFrg(&whole, FALSE);
        QNSetParameter(site.site(), tool, QN_PARAM_INIMAGE, 0, &current);
        QNSetParameter(site.site(), tool, QN_PARAM_MODE, 0, &inPlace);
        QNSetParameter(site.site(), tool, QN_PARAM_FRAGMENT, 0, &selection);
        QNSetParameter(site.site(), tool, QN_PARAM_OUTIMAGE, 0, &none);
        if (selection)
            DeleteFragment(selection);
        int r = QNToolExecute(site.site(), tool, 1, 2);
        WA* result = nullptr;
        if (r == QN_OK && QNGetParameter(site.site(), tool, QN_PARAM_OUTIMAGE, 0, &result) == QN_OK && result) {
            QNSetParameter(site.site(), tool, QN_PARAM_OUTIMAGE, 0, &none);
            site.CloseView(view);
            view = site.OpenView(result);
            result->Release();
        }
        char text[400], why[300] = "";
        QNGetError(site.site(), why, sizeof why);
        snprintf(text, sizeof text, "Result %d %s", r, r ? why : "");
        SetWindowTextA(status, text);
        InvalidateRect(view, nullptr, FALSE);
    };
    ShowWindow(main, show);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (tool)
        QNDeleteTool(site.site(), tool);
    return 0;
}
