// GDI wrappers: objects that delete what they created, and device contexts that put back
// whatever they had selected before they are released.
#pragma once

#include "fwgeom.h"
#include "fwobject.h"
#include "fwstring.h"

// Wraps GDI handles in objects that pair the raw handle with an ownership flag, and wraps device
// contexts in CDC, which passes drawing calls to Win32. The Create and Load methods shown here
// hand the new handle to Attach, while FromHandle goes through FwTempGdiObject to reuse or make a
// borrowed wrapper. Selecting a pen, brush, font or bitmap goes through CDC::Select with a slot
// number, and the object it displaces is kept in original_ until the selections are restored. The
// paint, client and window DCs keep their window's handle, because ending the paint or releasing
// the DC needs it again.
class CWnd;
class CGdiObject;

// Temporary wrappers handed out for handles the caller does not own (deleted in idle time).
CGdiObject* FwFindTempGdi(HGDIOBJ obj);
// FwTempGdiObject calls this after it has marked the wrapper as borrowed, so destroying the
// wrapper later does not take the handle with it.
void FwAddTempGdi(HGDIOBJ obj, CGdiObject* wrapper);
template <class T>
T* FwTempGdiObject(HGDIOBJ obj);

// The derived classes here add no data and no destructor of their own, only typed creation and
// access, so the handle and flag in this base are their entire state.
class CGdiObject : public CObject {
    DECLARE_DYNAMIC(CGdiObject)
public:
    CGdiObject() = default;
    // Being virtual, it also runs when a derived wrapper is deleted through a CGdiObject pointer.
    // GDI refuses to delete a pen, brush, font or bitmap that is still selected into a DC, so a DC
    // using the object must let go of it first.
    ~CGdiObject() override { DeleteObject(); }
    // A copy would hold the same handle with the same ownership flag, and both destructors would
    // then try to delete it.
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ m_hObject = nullptr;
    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }

    // The Create methods pass the raw GDI result straight in, so a null from a failed creation
    // arrives here as the argument.
    BOOL Attach(HGDIOBJ obj);
    HGDIOBJ Detach();
    BOOL DeleteObject();   // deletes an owned object (stock objects are never deleted)
    // Returns the number of bytes GDI wrote to `out`, or 0 on failure. The structure expected
    // there depends on the kind of object: LOGFONT for a font, BITMAP for a bitmap, a single WORD
    // for a palette.
    int GetObject(int size, void* out) const { return ::GetObjectA(m_hObject, size, out); }
    BOOL CreateStockObject(int index);
    // A temporary wrapper that does not own `obj`.
    static CGdiObject* FromHandle(HGDIOBJ obj);

    // Public because the free function FwTempGdiObject has to clear the protected flag on wrappers
    // it makes.
    void SetBorrowed() { owned_ = false; }

protected:
    bool owned_ = true;
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    // A constructor cannot return the BOOL that CreatePen gives, so a caller who cares about
    // failure has to check the handle afterwards.
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    BOOL CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
    BOOL CreatePenIndirect(const LOGPEN* lp) { return Attach(::CreatePenIndirect(lp)); }
    operator HPEN() const { return HPEN(m_hObject); }
    static CPen* FromHandle(HPEN pen) { return FwTempGdiObject<CPen>(pen); }
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    CBrush(int hatch, COLORREF color) { CreateHatchBrush(hatch, color); }
    BOOL CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
    BOOL CreateHatchBrush(int hatch, COLORREF color) { return Attach(::CreateHatchBrush(hatch, color)); }
    // Naming the parameter type as class CBitmap declares it on the spot, since its definition
    // comes further down.
    BOOL CreatePatternBrush(class CBitmap* bitmap);
    // The system owns these brushes and they must not be deleted, so the flag is cleared and the
    // handle stored directly instead of going through Attach.
    BOOL CreateSysColorBrush(int index) { owned_ = false; m_hObject = ::GetSysColorBrush(index); return m_hObject != nullptr; }
    BOOL CreateBrushIndirect(const LOGBRUSH* lb) { return Attach(::CreateBrushIndirect(lb)); }
    operator HBRUSH() const { return HBRUSH(m_hObject); }
    static CBrush* FromHandle(HBRUSH brush) { return FwTempGdiObject<CBrush>(brush); }
};

class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* lf) { return Attach(::CreateFontIndirectA(lf)); }
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face)
    {
        return Attach(::CreateFontA(height, width, escapement, orientation, weight, italic, underline,
                                    strikeOut, charSet, outPrecision, clipPrecision, quality,
                                    pitchAndFamily, face));
    }
    // Height in tenths of a point on the screen (or `dc`).
    BOOL CreatePointFont(int pointTenths, LPCSTR face, class CDC* dc = nullptr);
    int GetLogFont(LOGFONTA* lf) const { return GetObject(sizeof *lf, lf); }
    operator HFONT() const { return HFONT(m_hObject); }
    static CFont* FromHandle(HFONT font) { return FwTempGdiObject<CFont>(font); }
};

class CBitmap : public CGdiObject {
public:
    // From the module's resources (the resource handle).
    BOOL LoadBitmap(UINT id);
    BOOL LoadBitmap(LPCSTR name);
    // A null module makes Windows look among its own predefined bitmaps, and MAKEINTRESOURCEA
    // carries the numeric id in the pointer argument.
    BOOL LoadOEMBitmap(UINT id) { return Attach(::LoadBitmapA(nullptr, MAKEINTRESOURCEA(id))); }
    BOOL CreateBitmap(int w, int h, UINT planes, UINT bpp, const void* bits)
    {
        return Attach(::CreateBitmap(w, h, planes, bpp, bits));
    }
    BOOL CreateCompatibleBitmap(class CDC* dc, int w, int h);
    int GetBitmap(BITMAP* bm) const { return GetObject(sizeof *bm, bm); }
    // The structure is zeroed first, so when GetBitmap fails, for example on an empty wrapper, the
    // result is 0 by 0 and not stack garbage.
    CSize GetSize() const { BITMAP bm{}; GetBitmap(&bm); return CSize(bm.bmWidth, bm.bmHeight); }
    operator HBITMAP() const { return HBITMAP(m_hObject); }
    static CBitmap* FromHandle(HBITMAP bmp) { return FwTempGdiObject<CBitmap>(bmp); }
};

class CRgn : public CGdiObject {
public:
    // The right and bottom edges lie outside the region: (0, 0, 10, 10) covers x and y from 0 to
    // 9.
    BOOL CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgn(int l, int t, int r, int b) { return Attach(::CreateEllipticRgn(l, t, r, b)); }
    BOOL CreateEllipticRgnIndirect(LPCRECT r) { return Attach(::CreateEllipticRgnIndirect(r)); }
    BOOL CreatePolygonRgn(const POINT* pts, int n, int mode) { return Attach(::CreatePolygonRgn(pts, n, mode)); }
    BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) { return Attach(::CreateRoundRectRgn(l, t, r, b, w, h)); }
    // The result replaces the contents of this region, so this wrapper must already hold a valid
    // region, even a dummy one. `a` must not be null; `b` may be null for RGN_COPY, which ignores
    // it. The return value is the kind of region produced, or ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode) { return ::CombineRgn(HRGN(m_hObject), HRGN(a->m_hObject), b ? HRGN(b->m_hObject) : nullptr, mode); }
    int CopyRgn(const CRgn* src) { return ::CombineRgn(HRGN(m_hObject), HRGN(src->m_hObject), nullptr, RGN_COPY); }
    // Changes the existing region in place, keeping its handle, so it needs a region created
    // earlier.
    void SetRectRgn(int l, int t, int r, int b) { ::SetRectRgn(HRGN(m_hObject), l, t, r, b); }
    void SetRectRgn(LPCRECT r) { SetRectRgn(r->left, r->top, r->right, r->bottom); }
    int OffsetRgn(int dx, int dy) { return ::OffsetRgn(HRGN(m_hObject), dx, dy); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(HRGN(m_hObject), x, y); }
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(LPCRECT r) const { return ::RectInRegion(HRGN(m_hObject), r); }
    int GetRgnBox(LPRECT r) const { return ::GetRgnBox(HRGN(m_hObject), r); }
    BOOL EqualRgn(const CRgn* o) const { return ::EqualRgn(HRGN(m_hObject), HRGN(o->m_hObject)); }
    operator HRGN() const { return HRGN(m_hObject); }
    static CRgn* FromHandle(HRGN rgn) { return FwTempGdiObject<CRgn>(rgn); }
};

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const LOGPALETTE* lp) { return Attach(::CreatePalette(lp)); }
    // For a palette, GetObject writes a 16-bit entry count. Starting from 0 makes a failed call
    // read as an empty palette.
    UINT GetEntryCount() const { WORD n = 0; GetObject(sizeof n, &n); return n; }
    UINT GetPaletteEntries(UINT start, UINT n, LPPALETTEENTRY out) const { return ::GetPaletteEntries(HPALETTE(m_hObject), start, n, out); }
    UINT SetPaletteEntries(UINT start, UINT n, const PALETTEENTRY* in) { return ::SetPaletteEntries(HPALETTE(m_hObject), start, n, in); }
    operator HPALETTE() const { return HPALETTE(m_hObject); }
    static CPalette* FromHandle(HPALETTE pal) { return FwTempGdiObject<CPalette>(pal); }
};

template <class T>
T* FwTempGdiObject(HGDIOBJ obj)
{
    // A null handle gives a null pointer, so callers can pass on the result of a Win32 call that
    // found nothing.
    if (!obj)
        return nullptr;
    // Reuses the registered wrapper when its type fits, so repeated lookups do not pile up
    // objects. A handle registered under another type, say a plain CGdiObject when a CPen is
    // wanted, fails the cast and gets a new wrapper below.
    if (CGdiObject* found = FwFindTempGdi(obj))
        if (T* typed = dynamic_cast<T*>(found))
            return typed;
    // The handle is stored directly and marked as borrowed before registration, so the wrapper
    // never counts as its owner. Callers should not keep the pointer beyond the current message,
    // as idle-time cleanup deletes it.
    T* wrapper = new T;
    wrapper->m_hObject = obj;
    wrapper->SetBorrowed();
    FwAddTempGdi(obj, wrapper);
    return wrapper;
}

// A device context. Objects selected through it are remembered: the first selection of
// each kind records what was selected before, and that is put back when the DC is
// released, deleted or detached, so owned objects can be deleted safely afterwards.
class CDC : public CObject {
    DECLARE_DYNAMIC(CDC)
public:
    CDC() = default;
    ~CDC() override;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC m_hDC = nullptr;
    // Among the methods defined here only GetDeviceCaps consults this; drawing, mapping and text
    // measurement use m_hDC.
    HDC m_hAttribDC = nullptr;
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }

    BOOL Attach(HDC dc);     // borrowed: not deleted by this object
    HDC Detach();            // restores the selections first
    BOOL CreateCompatibleDC(CDC* dc);   // owned
    BOOL DeleteDC();
    static CDC* FromHandle(HDC dc);
    CWnd* GetWindow() const;

    // ---- selection (each returns the object selected before, as a temporary wrapper) ----
    CPen* SelectObject(CPen* pen) { return static_cast<CPen*>(Select(pen->m_hObject, 0)); }
    // The slot number must match the pointer type, because Select returns a CGdiObject and the
    // static_cast is unchecked. Slot 1 therefore belongs with CBrush. The argument is dereferenced
    // and must not be null.
    CBrush* SelectObject(CBrush* brush) { return static_cast<CBrush*>(Select(brush->m_hObject, 1)); }
    CFont* SelectObject(CFont* font) { return static_cast<CFont*>(Select(font->m_hObject, 2)); }
    CBitmap* SelectObject(CBitmap* bmp) { return static_cast<CBitmap*>(Select(bmp->m_hObject, 3)); }
    // Clipping does not use the slots: GDI copies the region, so the caller may delete it straight
    // after the call. Null removes the clip region, and the result is a region kind, not a
    // previous object.
    int SelectObject(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(rgn->m_hObject) : nullptr); }
    CGdiObject* SelectObject(CGdiObject* obj);
    CGdiObject* SelectStockObject(int index);
    HGDIOBJ SelectObject(HGDIOBJ obj);
    CPalette* SelectPalette(CPalette* pal, BOOL background);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }
    int SelectClipRgn(CRgn* rgn) { return ::SelectClipRgn(m_hDC, rgn ? HRGN(rgn->m_hObject) : nullptr); }
    // Clipping can only shrink here; to widen it again, select another region or restore a saved
    // state.
    int IntersectClipRect(int l, int t, int r, int b) { return ::IntersectClipRect(m_hDC, l, t, r, b); }
    int IntersectClipRect(LPCRECT r) { return IntersectClipRect(r->left, r->top, r->right, r->bottom); }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    int ExcludeClipRect(LPCRECT r) { return ExcludeClipRect(r->left, r->top, r->right, r->bottom); }
    int GetClipBox(LPRECT r) const { return ::GetClipBox(m_hDC, r); }
    // The saved state includes the selected objects, but original_ is not saved with it. Pass the
    // returned number to RestoreDC, or -1 for the most recent save.
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }

    // ---- attributes ----
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int SetROP2(int rop) { return ::SetROP2(m_hDC, rop); }
    int GetROP2() const { return ::GetROP2(m_hDC); }
    int SetMapMode(int mode) { return ::SetMapMode(m_hDC, mode); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int SetPolyFillMode(int mode) { return ::SetPolyFillMode(m_hDC, mode); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    // The local point receives the previous origin, so the caller can restore it later. It starts
    // at (0, 0) and keeps that value if the call fails.
    CPoint SetViewportOrg(int x, int y) { CPoint p; ::SetViewportOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    CPoint GetViewportOrg() const { CPoint p; ::GetViewportOrgEx(m_hDC, &p); return p; }
    CPoint OffsetViewportOrg(int dx, int dy) { CPoint p; ::OffsetViewportOrgEx(m_hDC, dx, dy, &p); return p; }
    CPoint SetWindowOrg(int x, int y) { CPoint p; ::SetWindowOrgEx(m_hDC, x, y, &p); return p; }
    CPoint SetBrushOrg(int x, int y) { CPoint p; ::SetBrushOrgEx(m_hDC, x, y, &p); return p; }
    // Asked of the attribute DC when there is one (a print preview answers as its printer).
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hAttribDC ? m_hAttribDC : m_hDC, index); }
    void LPtoDP(LPPOINT p, int n = 1) const { ::LPtoDP(m_hDC, p, n); }
    // Treats the rectangle as two consecutive points, top left and bottom right. In a mapping mode
    // whose y axis points up, the converted top can end up greater than the bottom.
    void LPtoDP(LPRECT r) const { ::LPtoDP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
    void DPtoLP(LPPOINT p, int n = 1) const { ::DPtoLP(m_hDC, p, n); }
    void DPtoLP(LPRECT r) const { ::DPtoLP(m_hDC, reinterpret_cast<LPPOINT>(r), 2); }
    // A printer's DC, or a print preview's (whose attribute DC is the printer's).
    BOOL IsPrinting() const { return m_bPrinting; }
    BOOL m_bPrinting = FALSE;

    // ---- drawing ----
    CPoint MoveTo(int x, int y) { CPoint p; ::MoveToEx(m_hDC, x, y, &p); return p; }
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    // Draws from the current position up to but not including (x, y), then moves the position
    // there, so successive calls join up.
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    CPoint GetCurrentPosition() const { CPoint p; ::GetCurrentPositionEx(m_hDC, &p); return p; }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(LPCRECT r) { return Rectangle(r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int l, int t, int r, int b, int w, int h) { return ::RoundRect(m_hDC, l, t, r, b, w, h); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(LPCRECT r) { return Ellipse(r->left, r->top, r->right, r->bottom); }
    BOOL Arc(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Arc(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    BOOL Pie(int l, int t, int r, int b, int x1, int y1, int x2, int y2) { return ::Pie(m_hDC, l, t, r, b, x1, y1, x2, y2); }
    BOOL Polygon(const POINT* pts, int n) { return ::Polygon(m_hDC, pts, n); }
    BOOL Polyline(const POINT* pts, int n) { return ::Polyline(m_hDC, pts, n); }
    // Takes a start point and then three points per curve, so `n` is 4 for one curve and 7 for
    // two.
    BOOL PolyBezier(const POINT* pts, int n) { return ::PolyBezier(m_hDC, pts, DWORD(n)); }
    void FillRect(LPCRECT r, CBrush* brush) { ::FillRect(m_hDC, r, HBRUSH(brush->m_hObject)); }
    void FillSolidRect(LPCRECT r, COLORREF c);
    void FillSolidRect(int x, int y, int w, int h, COLORREF c);
    void FrameRect(LPCRECT r, CBrush* brush) { ::FrameRect(m_hDC, r, HBRUSH(brush->m_hObject)); }
    void InvertRect(LPCRECT r) { ::InvertRect(m_hDC, r); }
    void DrawFocusRect(LPCRECT r) { ::DrawFocusRect(m_hDC, r); }
    void Draw3dRect(LPCRECT r, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight);
    // With BF_ADJUST in `flags`, the rectangle is shrunk to the area inside the edge, which is why
    // it is not const.
    BOOL DrawEdge(LPRECT r, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, r, edge, flags); }
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, DWORD rop)
    {
        // A null source suits raster operations that read no source, such as PATCOPY or BLACKNESS.
        return ::BitBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, rop);
    }
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int sx, int sy, int sw, int sh, DWORD rop)
    {
        return ::StretchBlt(m_hDC, x, y, w, h, src ? src->m_hDC : nullptr, sx, sy, sw, sh, rop);
    }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    BOOL SetPixelV(int x, int y, COLORREF c) { return ::SetPixelV(m_hDC, x, y, c); }
    // Here `c` is the boundary colour at which filling stops; ExtFloodFill can instead spread over
    // an area of colour `c`, depending on its type.
    BOOL FloodFill(int x, int y, COLORREF c) { return ::FloodFill(m_hDC, x, y, c); }
    BOOL ExtFloodFill(int x, int y, COLORREF c, UINT type) { return ::ExtFloodFill(m_hDC, x, y, c, type); }

    // ---- text ----
    BOOL TextOut(int x, int y, LPCSTR s, int n) { return ::TextOutA(m_hDC, x, y, s, n); }
    BOOL TextOut(int x, int y, const CString& s) { return TextOut(x, y, s, s.GetLength()); }
    BOOL ExtTextOut(int x, int y, UINT options, LPCRECT r, LPCSTR s, UINT n, const INT* dx = nullptr)
    {
        return ::ExtTextOutA(m_hDC, x, y, options, r, s, n, dx);
    }
    // An `n` of -1 means the text is null-terminated. With DT_CALCRECT nothing is drawn and `r` is
    // changed to fit the text.
    int DrawText(LPCSTR s, int n, LPRECT r, UINT format) { return ::DrawTextA(m_hDC, s, n, r, format); }
    int DrawText(const CString& s, LPRECT r, UINT format) { return DrawText(s, s.GetLength(), r, format); }
    // Measures a single line with the currently selected font; line breaks do not add height. The
    // size stays 0 by 0 if the call fails.
    CSize GetTextExtent(LPCSTR s, int n) const { CSize sz; ::GetTextExtentPoint32A(m_hDC, s, n, &sz); return sz; }
    CSize GetTextExtent(const CString& s) const { return GetTextExtent(s, s.GetLength()); }
    BOOL GetTextMetrics(LPTEXTMETRICA tm) const { return ::GetTextMetricsA(m_hDC, tm); }

protected:
    // Selects `obj` of kind `slot` (0 pen, 1 brush, 2 font, 3 bitmap) and remembers the
    // original object of that kind.
    CGdiObject* Select(HGDIOBJ obj, int slot);
    void RestoreSelections();
    // Index 4 is apart from the slots of Select, as Win32 selects palettes through a call of their
    // own.
    HGDIOBJ original_[5] = {};   // pen, brush, font, bitmap, palette
    bool owned_ = false;
};

// Painting between BeginPaint and EndPaint.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    // The body of this destructor runs before ~CDC, so selections must be put back here, while the
    // DC is still valid.
    ~CPaintDC() override;
    PAINTSTRUCT m_ps{};
protected:
    // EndPaint needs both this window and the m_ps that BeginPaint filled, so neither may change
    // during painting.
    HWND m_hWnd;
};

// The client area of a window (GetDC / ReleaseDC).
class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC() override;
protected:
    // ReleaseDC must be given the same window the DC was obtained from.
    HWND m_hWnd;
};

// The whole window including its frame (GetWindowDC / ReleaseDC).
class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* wnd);
    ~CWindowDC() override;
protected:
    HWND m_hWnd;
};
