// The tool interface's base behaviour for builds without the painting tools: nothing
// happens, so only what a test tool overrides is seen.
#include "select.h"

IMPLEMENT_DYNAMIC(CSelect, CObject)
CSelect::CSelect() = default;
CSelect::~CSelect() = default;
BOOL CSelect::AllowsOutsidePoints() { return FALSE; }
void CSelect::OnLButtonDown(UINT, int, int, CZenborView*) {}
void CSelect::OnLButtonUp(UINT, int, int, int*, CZenborView*) {}
void CSelect::OnRButtonUp(UINT, int, int, int*, CZenborView*) {}
void CSelect::OnMouseMove(UINT, int, int, CZenborView*) {}
void CSelect::OnDrag(int, int, CZenborView*) {}
void CSelect::DrawTracker(const RECT*, CZenborView*) {}
void CSelect::OnLButtonDblClk(UINT, int, int, CZenborView*) {}
void CSelect::OnContextMenu(CWnd*, int, int, CZenborView*) {}
void CSelect::OnKeyDown(UINT, UINT, UINT, CZenborView*) {}
void CSelect::OnKeyUp(UINT, UINT, UINT, CZenborView*) {}
BOOL CSelect::OnSetCursor(CWnd*, UINT, UINT) { return FALSE; }
void CSelect::OnActivateView(BOOL, CView*, CView*, CZenborView*) {}
void CSelect::OnSetFocus(CWnd*, CZenborView*) {}
void CSelect::OnKillFocus(CWnd*, CZenborView*) {}
void CSelect::OnColorChanged() {}

