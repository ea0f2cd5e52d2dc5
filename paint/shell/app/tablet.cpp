// The tablet pen: the tablet library loaded at start-up when present, the program's
// context with a one-packet queue, the pressure of each dab from the newest packet, and
// the switch to the Eraser when the pen is turned to its eraser end (and back).
#include "app.h"

#include <cstdio>
#include <string>

#include "bars.h"
#include "dravel_res.h"
#include "launch.h"
#include "mainfrm.h"
#include "qdwintab.h"
#include "tablet_rules.h"

namespace {

// Reads pen pressure through the Wintab library, loaded at run time, and swaps tools when the pen
// is turned. OpenTablet fills the shared g_tablet with entry points and a context; until that
// succeeds GetPenPressure answers 255 and PollTabletCursor FALSE. PollTabletCursor takes a packet
// and marks it in m_bTabletPacket, so the GetPenPressure calls that follow use it instead of
// asking the queue again. The pressure range belongs to one cursor and is read anew when a packet
// names another. CloseTablet closes the context before it frees the library.
struct TabletEntries {
    WTInfoAFn info = nullptr;
    WTOpenAFn open = nullptr;
    WTQueueSizeSetFn queueSizeSet = nullptr;
    WTGetAFn get = nullptr;
    WTOverlapFn overlap = nullptr;   // required, never called
    WTPacketsGetFn packetsGet = nullptr;
    WTCloseFn close = nullptr;
};

// The tablet state of the program, beside the application's members.
struct TabletState {
    TabletEntries wt;
    HCTX context = nullptr;
    DRAVELPACKET last{};
    bool rangesRead = false;
    UINT rangeCursor = 0;
    tablet::PressureRange range;
    // Repeated by GetPenPressure when the queue has no new packet.
    int lastPressure = 0;
    // Command id of the brush button that was checked when the eraser end came down; 0 when there
    // is none to go back to.
    UINT rememberedTool = 0;
};

TabletState g_tablet;

template <class Fn>
bool Resolve(HMODULE module, const char* name, Fn& out)
{
    out = reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
    return out != nullptr;
}

}  // namespace

void CZenborApp::OpenTablet()
{
    g_tablet = TabletState{};
    m_bTabletUsable = FALSE;
    // Only the program's own folder and the system folder: a WINTAB32.DLL lying in the
    // current folder or on the PATH is not loaded.
    std::string path = ProgramFolder() + "WINTAB32.DLL";
    m_hWintab = ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The system copy is tried only when the program's folder has no such file; a copy that is
    // there but fails to load ends the search.
    if (!m_hWintab && ::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        char system[MAX_PATH];
        if (::GetSystemDirectoryA(system, MAX_PATH)) {
            std::string sys = std::string(system) + "\\WINTAB32.DLL";
            m_hWintab = ::LoadLibraryExA(sys.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
    if (!m_hWintab)
        return;
    TabletEntries wt;
    // The single & makes each lookup run even after a failed one. One missing entry leaves
    // g_tablet.wt empty, so the tablet stays unused.
    const bool all = Resolve(m_hWintab, "WTInfoA", wt.info) & Resolve(m_hWintab, "WTOpenA", wt.open) &
                     Resolve(m_hWintab, "WTQueueSizeSet", wt.queueSizeSet) & Resolve(m_hWintab, "WTGetA", wt.get) &
                     Resolve(m_hWintab, "WTOverlap", wt.overlap) &
                     Resolve(m_hWintab, "WTPacketsGet", wt.packetsGet) & Resolve(m_hWintab, "WTClose", wt.close);
    if (!all)
        return;
    g_tablet.wt = wt;
    // Wintab answers 0 here when no tablet service is running behind the library.
    if (!wt.info(0, 0, nullptr))
        return;
    g_tablet.context = OpenTabletContext(FwHwnd(m_pMainWnd));
    m_bTabletUsable = g_tablet.context != nullptr;
}

HCTX CZenborApp::OpenTabletContext(HWND window)
{
    TabletEntries& wt = g_tablet.wt;
    if (!wt.info || !wt.open)
        return nullptr;
    LOGCONTEXTA lc{};
    wt.info(WTI_DEFSYSCTX, 0, &lc);
    // The instance handle in hexadecimal ends the name: 0x400000 gives "Dravel 400000".
    snprintf(lc.lcName, sizeof lc.lcName, "Dravel %x", unsigned(reinterpret_cast<UINT_PTR>(m_hInstance)));
    lc.lcPktData = kDravelPacketData;
    lc.lcPktMode = 0;
    lc.lcMoveMask = kDravelPacketData;
    // Reports the release of the same buttons whose presses are reported.
    lc.lcBtnUpMask = lc.lcBtnDnMask;
    lc.lcOutOrgX = 0;
    lc.lcOutOrgY = 0;
    lc.lcOutExtX = ::GetSystemMetrics(SM_CXSCREEN);
    // Tablet y grows upwards and screen y downwards; the negative height turns it over, so packets
    // come in screen pixels.
    lc.lcOutExtY = -::GetSystemMetrics(SM_CYSCREEN);
    HCTX context = wt.open(window, &lc, TRUE);
    // With room for one packet, no backlog of old pen positions builds up.
    if (context && wt.queueSizeSet)
        wt.queueSizeSet(context, 1);
    return context;
}

void CZenborApp::ReadPressureRange()
{
    TabletEntries& wt = g_tablet.wt;
    tablet::PressureRange range;
    if (!wt.info || !g_tablet.context) {
        g_tablet.range = range;
        return;
    }
    const UINT cursor = WTI_CURSORS + g_tablet.rangeCursor;
    // 255 stays when the driver gives no answer. It then fails the test against the map size, and
    // tipButton keeps its default.
    BYTE physical = 255;
    wt.info(cursor, CSR_NPBUTTON, &physical);
    BYTE map[32] = {};
    const UINT mapBytes = wt.info(cursor, CSR_BUTTONMAP, map);
    if (physical < mapBytes && mapBytes <= sizeof map)
        range.tipButton = map[physical];

    LOGCONTEXTA lc{};
    AXIS axis{};
    if (wt.get && wt.get(g_tablet.context, &lc))
        wt.info(WTI_DEVICES + lc.lcDevice, DVC_NPRESSURE, &axis);
    // With an axis from 0 to 1023 and a press mark of 100, the full span is 1023 and the span
    // above the mark is 923. When the axis cannot be read both ends are 0.
    range.normalMin = axis.axMin;
    range.normalSpan = axis.axMax - axis.axMin;

    UINT marks[2] = {0, 0};
    wt.info(cursor, CSR_NPBTNMARKS, marks);
    range.pressMark = int(marks[1]);
    range.pressedSpan = axis.axMax - int(marks[1]);
    g_tablet.range = range;
}

int CZenborApp::PressureFromPacket(const DRAVELPACKET& packet)
{
    if (!g_tablet.rangesRead || packet.pkCursor != g_tablet.rangeCursor) {
        g_tablet.rangesRead = true;
        g_tablet.rangeCursor = packet.pkCursor;
        ReadPressureRange();
    }
    return tablet::PressureFromValues(g_tablet.range, packet.pkButtons, int(packet.pkNormalPressure));
}

int CZenborApp::GetPenPressure()
{
    // Without a tablet each dab gets 255.
    if (!m_bTabletUsable)
        return 255;
    if (!m_bTabletPacket) {
        DRAVELPACKET packet{};
        if (g_tablet.wt.packetsGet(g_tablet.context, 1, &packet) > 0) {
            g_tablet.last = packet;
            g_tablet.lastPressure = PressureFromPacket(packet);
        }
    } else {
        // Every dab of one mouse event uses the packet the view's poll read.
        g_tablet.lastPressure = PressureFromPacket(g_tablet.last);
    }
    return g_tablet.lastPressure;
}

BOOL CZenborApp::PollTabletCursor()
{
    if (!m_bTabletUsable)
        return FALSE;
    DRAVELPACKET packet{};
    if (g_tablet.wt.packetsGet(g_tablet.context, 1, &packet) <= 0) {
        m_bTabletPacket = FALSE;
        return FALSE;
    }
    m_bTabletPacket = TRUE;
    g_tablet.last = packet;
    // A packet from the cursor whose range is already held needs no new range and no tool switch.
    // The very first packet passes, as rangesRead is still false.
    if (g_tablet.rangesRead && packet.pkCursor == g_tablet.rangeCursor)
        return FALSE;

    g_tablet.rangesRead = true;
    g_tablet.rangeCursor = packet.pkCursor;
    ReadPressureRange();
    char name[257] = {};
    g_tablet.wt.info(WTI_CURSORS + packet.pkCursor, CSR_NAME, name);
    name[256] = '\0';
    HWND main = FwHwnd(m_pMainWnd);
    if (tablet::IsEraserCursorName(name)) {
        g_tablet.rememberedTool = 0;
        CMainFrame* frame = TheMainFrame();
        // Looks for the checked button on the Brush Bar. A tool that has no checked button there
        // leaves rememberedTool at 0, and turning the pen back then changes nothing.
        if (frame && frame->m_pTool) {
            CToolBarCtrl& bar = frame->m_wndBrushBar.GetToolBarCtrl();
            const int count = frame->m_wndBrushBar.m_hWnd ? bar.GetButtonCount() : 0;
            for (int i = 0; i < count; ++i) {
                TBBUTTON button{};
                if (bar.GetButton(i, &button) && !(button.fsStyle & TBSTYLE_SEP) && (button.fsState & TBSTATE_CHECKED)) {
                    g_tablet.rememberedTool = UINT(button.idCommand);
                    break;
                }
            }
        }
        ::SendMessageA(main, WM_COMMAND, ID_TOOL_ERASER, 0);
    } else if (g_tablet.rememberedTool) {
        // Copied and cleared before the command is sent, so the tool is put back once per turn of
        // the pen.
        const UINT id = g_tablet.rememberedTool;
        g_tablet.rememberedTool = 0;
        ::SendMessageA(main, WM_COMMAND, LOWORD(id), 0);
    }
    return TRUE;
}

void CZenborApp::CloseTablet()
{
    if (!m_hWintab)
        return;
    // The close function lives in the library, so this has to come before FreeLibrary.
    if (g_tablet.context && g_tablet.wt.close)
        g_tablet.wt.close(g_tablet.context);
    // Drops the entry points and the context, and with the flag below keeps later pressure calls
    // away from the freed library.
    g_tablet = TabletState{};
    m_bTabletUsable = FALSE;
    m_bTabletPacket = FALSE;
    ::FreeLibrary(m_hWintab);
    m_hWintab = nullptr;
}
