// CZenborApp: dravel's one application object: start-up and exit, the settings the whole program
// shares (colours, interface level, edge hiding, rulers, New image defaults), the
// progress box and the ways images become documents.
#pragma once

#include "docview.h"
#include "qdfrg.h"
#include "qdwintab.h"
#include "site.h"

#include <string>

class CMyMenu;
class CZenborDoc;
class WA;

class CZenborApp : public CDocApp {
public:
    CZenborApp();
    ~CZenborApp() override;

    BOOL InitInstance() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    int ExitInstance() override;
    CDocument* OpenDocumentFile(LPCSTR path) override;
    virtual CDocument* OpenImageDocument(LPCSTR path, WA* image, const char* format);

    CDocument* NewDocumentFromImage(WA* image, const char* format);
    CDocument* CheckAlreadyOpen(LPCSTR path);
    void SetupLoadedDocument(CDocument* doc, WA* image, const char* format);
    BOOL ConvertOnOpenPrompt(int kind);
    void SetProgressText(UINT stringId);
    void SetEdgeHidingDegree(int degree);
    BOOL IsEdgeHidingMenu(CMenu* menu) const;
    void PutFragmentMarker();
    // The image file named with this program's folder (QUILLET.EXE, OLVEX.EXE ...).
    std::string ProgramFile(const char* name) const;

    // ---- commands ----
    void OnFileNew();
    void OnFileOpen();
    void OnAcquire();
    void OnUpdateAcquire(CCmdUI* ui);
    void OnSelectSource();
    void OnTwainNative();
    void OnUpdateTwainNative(CCmdUI* ui);
    void OnTwainMemory();
    void OnUpdateTwainMemory(CCmdUI* ui);
    void OnBatchConverter();
    void OnUpdateBatchConverter(CCmdUI* ui);
    void OnSmallIcons();
    void OnUpdateSmallIcons(CCmdUI* ui);
    void OnPluginFolders();
    void OnUpdatePluginFolders(CCmdUI* ui);
    void OnRulerUnits();
    void OnUpdateRulerUnits(CCmdUI*) {}
    void OnRulers();
    void OnUpdateRulers(CCmdUI* ui);
    void OnMinimizeOnStart();
    void OnUpdateMinimizeOnStart(CCmdUI* ui);
    void OnCaptureScreen();
    void OnUpdateCaptureScreen(CCmdUI* ui);
    void OnHelpTopics();
    void OnAbout();
    void OnHomePage();
    void OnTipOfTheDay();
    void OnEdgeHidingMenu();
    void OnPrintSetup();

    // ---- the tablet pen (tablet.cpp)
    // 0..255 for the dab being painted; 255 without a tablet.
    int GetPenPressure();
    // Reads a packet for the mouse event the view is about to handle; TRUE when the pen was
    // turned to or from its eraser end and the tool was switched (the event is then only
    // given default processing).
    BOOL PollTabletCursor();
    // The pressure ranges of the range cursor, read again (also on a device change).
    void ReadPressureRange();
    int PressureFromPacket(const DRAVELPACKET& packet);
    HCTX OpenTabletContext(HWND window);

    // ---- members ----
    int m_nEdgeDegree = 0;
    BOOL m_bPluginsReady = FALSE;
    CMyMenu* m_pEdgeMenu = nullptr;
    int m_nEdgeImages[4] = {0, 0, 0, 0};
    SiteRecord m_site{};
    char m_szIniPath[256] = {};
    BOOL m_bProgressEnabled = FALSE;
    char m_szProgressText[256] = {};
    BOOL m_bTwainNative = TRUE;
    int m_nNewWidth = 0;
    int m_nNewHeight = 0;
    int m_nNewResolution = 300;
    int m_nNewKind = 16;
    BYTE m_rgbNewFill[3] = {255, 255, 255};
    int m_nBarKind = 16;
    int m_nBarPaletteCount = -1;
    PALETTEENTRY m_barPalette[256] = {};
    int m_nPaintIndex = -1;
    int m_nPaperIndex = -1;
    int m_nPaintR = 0, m_nPaintG = 0, m_nPaintB = 0;
    int m_nPaperR = 255, m_nPaperG = 255, m_nPaperB = 255;
    LPCSTR m_pszFullScreenClass = nullptr;
    BOOL m_bLargeButtons = TRUE;
    int m_nInterfaceLevel = -1;
    BOOL m_bTabletPacket = FALSE;
    LPFRG m_pClipFragment = nullptr;
    UINT m_cfFragment = 0;
    UINT m_cfMask = 0;
    BOOL m_bMaximized = TRUE;
    int m_rcMainWnd[4] = {0, 0, 0, 0};
    BOOL m_bMinimizeOnCapture = TRUE;
    int m_nRulerUnit = 0;
    BOOL m_bShowRulers = FALSE;
    BOOL m_bTabletUsable = FALSE;
    HINSTANCE m_hWintab = nullptr;

    CMultiDocTemplate* m_pDocTemplate = nullptr;

    // Loads an image file with the progress box ("Reading file...") and the library's
    // messages; null on failure.
    WA* LoadImageWithProgress(LPCSTR path, char* format);

protected:
    // A document for the path (null: untitled and modified) holding the image; the image's
    // reference passes to it (released when no document is made).
    CDocument* MakeDocument(LPCSTR path, WA* image, const char* format);
    void ReadStartSettings();
    void WriteExitSettings();
    void StartPluginSupport();
    void OpenTablet();
    void CloseTablet();
    void MakeFirstTool();
    DECLARE_MESSAGE_MAP()
};

// The application object (null before it exists, e.g. in class tests).
CZenborApp* TheApp();

// The progress display: position -1 opens the box, -2 closes it, otherwise position of
// total; 0 when the user pressed Esc (the caller cancels).
int WINAPI ShowProgress(CZenborApp* app, int position, int total);
int CALLBACK FileProgress(int position, int total);
