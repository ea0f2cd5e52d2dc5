// Default behaviour of every tool: gesture tracking with mouse capture, the pointer
// position in the status bar and the image context menu.
#include "select.h"

#include "dravel_res.h"
#include "open_gesture.h"
#include "tool_services.h"

// Tracks a left-button drag and gives the other events neutral handlers that a tool can override.
// A press captures the mouse and records the start; moves with the button held go to OnDrag, other
// moves to the status bar, and the release erases a drawn tracker through DrawTracker. A gesture
// lasting over several messages is registered under the tool's address, which is how the abort
// callback finds the tool and how CloseGesture ends it.
IMPLEMENT_DYNAMIC(CSelect, CObject)

CSelect::CSelect() = default;
CSelect::~CSelect()
{
    // The registration holds this object's address, so it has to end before the object does.
    CloseGesture();
}

void CSelect::AbortOpenGesture(const void* image)
{
    ::AbortOpenGesture(image);
}

void CSelect::OpenGesture(const void* image, void (*abort)(CSelect* tool))
{
    // Stored before registering: the lambda captures nothing and reaches the callback only through
    // the tool passed as owner.
    m_pfnAbortGesture = abort;
    ::OpenGesture(this, image, [](void* owner) {
        auto* tool = static_cast<CSelect*>(owner);
        if (tool->m_pfnAbortGesture)
            tool->m_pfnAbortGesture(tool);
    });
}

void CSelect::CloseGesture()
{
    ::CloseGesture(this);
}

bool CSelect::IsGestureOpen() const
{
    return ::IsGestureOpen(this);
}

BOOL CSelect::AllowsOutsidePoints()
{
    return FALSE;
}

void CSelect::OnLButtonDown(UINT, int x, int y, CZenborView* view)
{
    m_ptStart = POINT{x, y};
    m_bTracking = 1;
    m_bTrackerDrawn = 0;
    if (HWND window = ToolServices()->ViewWindow(view))
        ::SetCapture(window);
}

void CSelect::OnLButtonUp(UINT, int, int, int*, CZenborView* view)
{
    if (m_bTracking) {
        m_bTracking = 0;
        if (m_bTrackerDrawn) {
            // The base never writes m_ptCurrent. An OnDrag that sets m_bTrackerDrawn must leave
            // the last drawn corner there, or this erase misses the drawn shape.
            RECT r = {m_ptStart.x, m_ptStart.y, m_ptCurrent.x, m_ptCurrent.y};
            DrawTracker(&r, view);
            m_bTrackerDrawn = 0;
        }
    }
    ::ReleaseCapture();
}

void CSelect::OnRButtonUp(UINT, int, int, int*, CZenborView*) {}

void CSelect::OnMouseMove(UINT flags, int x, int y, CZenborView* view)
{
    // A button held down without a tracked press counts as a plain move.
    if ((flags & MK_LBUTTON) && m_bTracking == 1)
        OnDrag(x, y, view);
    else if (view)
        ToolServices()->ShowPointerPosition(view, POINT{x, y});
}

void CSelect::OnDrag(int, int, CZenborView*) {}
void CSelect::DrawTracker(const RECT*, CZenborView*) {}
void CSelect::OnLButtonDblClk(UINT, int, int, CZenborView*) {}

void CSelect::OnContextMenu(CWnd*, int x, int y, CZenborView* view)
{
    CToolServices* services = ToolServices();
    if (!view || !services->Image(view))
        return;
    HMENU menu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDR_IMAGE_POPUP));
    if (!menu)
        return;
    HWND owner = services->MainWindow();
    // The menu needs an owner window to receive its command, so the view's window stands in when
    // there is no main window.
    if (!owner)
        owner = services->ViewWindow(view);
    ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_RIGHTBUTTON, x, y, 0, owner, nullptr);
    ::DestroyMenu(menu);
}

void CSelect::OnKeyDown(UINT, UINT, UINT, CZenborView*) {}
void CSelect::OnKeyUp(UINT, UINT, UINT, CZenborView*) {}

BOOL CSelect::OnSetCursor(CWnd*, UINT, UINT)
{
    if (!m_hCursor)
        return FALSE;
    ::SetCursor(m_hCursor);
    return TRUE;
}

void CSelect::OnActivateView(BOOL, CView*, CView*, CZenborView*) {}
void CSelect::OnSetFocus(CWnd*, CZenborView*) {}
void CSelect::OnKillFocus(CWnd*, CZenborView*) {}
void CSelect::OnColorChanged() {}
