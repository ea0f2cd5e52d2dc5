// GDI objects and device contexts.
#include "framework.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace {
// Wraps GDI handles in objects that know whether they must free them, and device contexts that
// undo their own selections. Pens, brushes, fonts, bitmaps and palettes have slots 0 to 4 in a
// context, each remembering the first object displaced; it is put back before the context is
// detached or deleted. Displaced handles are returned as wrappers, and temporary ones stay in one
// shared table until FwDeleteTempGdi clears it, so such pointers must not be kept past that call.
struct TempGdi {
    std::unordered_map<HGDIOBJ, CGdiObject*> byHandle;
    std::vector<std::unique_ptr<CGdiObject>> all;
    std::unordered_map<HDC, CDC*> dcs;
};
TempGdi& Temps()
{
    static TempGdi t;
    return t;
}

// The results index original_ in CDC, so they must agree with the cases in Select. Other kinds,
// such as regions, and a null handle give -1.
int SlotOf(HGDIOBJ obj)
{
    switch (GetObjectType(obj)) {
    case OBJ_PEN:
    case OBJ_EXTPEN: return 0;
    case OBJ_BRUSH: return 1;
    case OBJ_FONT: return 2;
    case OBJ_BITMAP: return 3;
    default: return -1;
    }
}
}  // namespace

CGdiObject* FwFindTempGdi(HGDIOBJ obj)
{
    auto it = Temps().byHandle.find(obj);
    return it == Temps().byHandle.end() ? nullptr : it->second;
}

void FwAddTempGdi(HGDIOBJ obj, CGdiObject* wrapper)
{
    Temps().all.emplace_back(wrapper);
    Temps().byHandle[obj] = wrapper;
}

void FwDeleteTempGdi()
{
    TempGdi& t = Temps();
    for (auto& w : t.all)
        w->m_hObject = nullptr;   // borrowed: never deleted here
    t.all.clear();
    t.byHandle.clear();
    for (auto& dc : t.dcs) {
        dc.second->m_hDC = nullptr;   // the DC may be gone: nothing to put back
        delete dc.second;
    }
    t.dcs.clear();
}

// ---- objects ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CGdiObject, CObject)

BOOL CGdiObject::Attach(HGDIOBJ obj)
{
    // A null handle, such as a failed creation call returns, leaves the object already held
    // untouched.
    if (!obj)
        return FALSE;
    DeleteObject();
    m_hObject = obj;
    owned_ = true;
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ obj = m_hObject;
    m_hObject = nullptr;
    return obj;
}

BOOL CGdiObject::DeleteObject()
{
    if (!m_hObject)
        return FALSE;
    BOOL ok = owned_ ? ::DeleteObject(m_hObject) : TRUE;
    m_hObject = nullptr;
    owned_ = true;
    return ok;
}

BOOL CGdiObject::CreateStockObject(int index)
{
    DeleteObject();
    m_hObject = ::GetStockObject(index);
    // Stock objects belong to the system, so DeleteObject will only let go of this handle.
    owned_ = false;
    return m_hObject != nullptr;
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ obj) { return FwTempGdiObject<CGdiObject>(obj); }

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) { return Attach(::CreatePatternBrush(HBITMAP(bitmap->m_hObject))); }

BOOL CFont::CreatePointFont(int pointTenths, LPCSTR face, CDC* dc)
{
    HDC h = dc ? dc->m_hDC : ::GetDC(nullptr);
    LOGFONTA lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    // 720 is 72 points per inch times ten. At 96 dots per inch, 120 tenths give -16; the negative
    // sign asks for character height rather than cell height.
    lf.lfHeight = -MulDiv(pointTenths, ::GetDeviceCaps(h, LOGPIXELSY), 720);
    lstrcpynA(lf.lfFaceName, face ? face : "", LF_FACESIZE);
    if (!dc)
        ::ReleaseDC(nullptr, h);
    return CreateFontIndirect(&lf);
}

BOOL CBitmap::LoadBitmap(UINT id) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id))); }
BOOL CBitmap::LoadBitmap(LPCSTR name) { return Attach(::LoadBitmapA(AfxGetResourceHandle(), name)); }
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int w, int h) { return Attach(::CreateCompatibleBitmap(dc->m_hDC, w, h)); }

// ---- device contexts -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDC, CObject)

CDC::~CDC()
{
    if (m_hDC) {
        // The displaced objects go back first, since GDI does not properly delete an object that
        // is still selected into a context.
        RestoreSelections();
        if (owned_)
            ::DeleteDC(m_hDC);
    }
}

CDC* CDC::FromHandle(HDC dc)
{
    if (!dc)
        return nullptr;
    CDC*& temp = Temps().dcs[dc];
    if (!temp)
        temp = new CDC;
    if (!temp->m_hDC)   // released before and handed out again
        temp->Attach(dc);
    return temp;
}

BOOL CDC::Attach(HDC dc)
{
    if (!dc || m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = dc;
    owned_ = false;
    return TRUE;
}

HDC CDC::Detach()
{
    HDC dc = m_hDC;
    if (dc)
        RestoreSelections();
    m_hDC = m_hAttribDC = nullptr;
    owned_ = false;
    return dc;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    if (m_hDC)
        return FALSE;
    m_hDC = m_hAttribDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
    owned_ = true;
    return m_hDC != nullptr;
}

BOOL CDC::DeleteDC()
{
    if (!m_hDC)
        return FALSE;
    RestoreSelections();
    // A borrowed context is not deleted and gives FALSE, though this object lets go of it all the
    // same.
    BOOL ok = owned_ ? ::DeleteDC(m_hDC) : FALSE;
    m_hDC = m_hAttribDC = nullptr;
    owned_ = false;
    return ok;
}

CWnd* CDC::GetWindow() const { return CWnd::FromHandle(::WindowFromDC(m_hDC)); }

CGdiObject* CDC::Select(HGDIOBJ obj, int slot)
{
    HGDIOBJ old = ::SelectObject(m_hDC, obj);
    if (!old || old == HGDI_ERROR)
        return nullptr;
    // Only the first displaced object is kept: after selecting pen A, then pen B, the slot still
    // holds the pen from before A.
    if (!original_[slot])
        original_[slot] = old;
    switch (slot) {
    case 0: return CPen::FromHandle(HPEN(old));
    case 1: return CBrush::FromHandle(HBRUSH(old));
    case 2: return CFont::FromHandle(HFONT(old));
    case 3: return CBitmap::FromHandle(HBITMAP(old));
    default: return CGdiObject::FromHandle(old);
    }
}

HGDIOBJ CDC::SelectObject(HGDIOBJ obj)
{
    int slot = SlotOf(obj);
    // Kinds without a slot go straight to GDI and are not restored later. For a region the result
    // is a complexity code, not a handle.
    if (slot < 0)
        return ::SelectObject(m_hDC, obj);
    CGdiObject* old = Select(obj, slot);
    return old ? old->m_hObject : nullptr;
}

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    int slot = SlotOf(obj->m_hObject);
    if (slot < 0) {
        // A region becomes the clip region, which GDI copies, so there is no old object to return
        // or restore.
        if (GetObjectType(obj->m_hObject) == OBJ_REGION)
            ::SelectClipRgn(m_hDC, HRGN(obj->m_hObject));
        return nullptr;
    }
    return Select(obj->m_hObject, slot);
}

CGdiObject* CDC::SelectStockObject(int index)
{
    HGDIOBJ obj = ::GetStockObject(index);
    int slot = SlotOf(obj);
    return slot < 0 ? nullptr : Select(obj, slot);
}

CPalette* CDC::SelectPalette(CPalette* pal, BOOL background)
{
    HPALETTE old = ::SelectPalette(m_hDC, HPALETTE(pal->m_hObject), background);
    if (old && !original_[4])
        original_[4] = old;
    return CPalette::FromHandle(old);
}

void CDC::RestoreSelections()
{
    for (int slot = 0; slot < 4; ++slot) {
        if (original_[slot])
            ::SelectObject(m_hDC, original_[slot]);
        original_[slot] = nullptr;
    }
    // SelectObject does not accept palettes, so this slot has its own call. Clearing the slots
    // makes a second restore do nothing.
    if (original_[4])
        ::SelectPalette(m_hDC, HPALETTE(original_[4]), FALSE);
    original_[4] = nullptr;
}

void CDC::FillSolidRect(LPCRECT r, COLORREF c)
{
    // Opaque text output with no characters fills the rectangle with the background colour, so no
    // brush is needed; the old colour is put back afterwards.
    COLORREF old = ::SetBkColor(m_hDC, c);
    ::ExtTextOutA(m_hDC, 0, 0, ETO_OPAQUE, r, nullptr, 0, nullptr);
    ::SetBkColor(m_hDC, old);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF c)
{
    RECT r = {x, y, x + w, y + h};
    FillSolidRect(&r, c);
}

void CDC::Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight)
{
    Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight)
{
    // The bottom-right colour takes the two shared corners. For 0, 0, 10, 5 the top covers x 0 to
    // 8 and the left side y 0 to 3; width -1 then runs back from x 10 to cover column 9.
    FillSolidRect(x, y, w - 1, 1, topLeft);
    FillSolidRect(x, y, 1, h - 1, topLeft);
    FillSolidRect(x + w, y, -1, h, bottomRight);
    FillSolidRect(x, y + h, w, -1, bottomRight);
}

CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd)
{
    Attach(::BeginPaint(m_hWnd, &m_ps));
}

CPaintDC::~CPaintDC()
{
    // Selections are undone while the context is still valid; EndPaint then needs the m_ps that
    // BeginPaint filled.
    Detach();
    ::EndPaint(m_hWnd, &m_ps);
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(FwHwnd(wnd))
{
    // A null window handle gives a context for the whole screen.
    Attach(::GetDC(m_hWnd));
}

CClientDC::~CClientDC()
{
    HDC dc = Detach();
    ::ReleaseDC(m_hWnd, dc);
}

CWindowDC::CWindowDC(CWnd* wnd) : m_hWnd(FwHwnd(wnd))
{
    Attach(::GetWindowDC(m_hWnd));
}

CWindowDC::~CWindowDC()
{
    HDC dc = Detach();
    ::ReleaseDC(m_hWnd, dc);
}
