// Option lists with a picture before each item, and the pictures of each list.
#include "icon_combo.h"

#include <cstring>

#include "image_helpers.h"
#include "win/gdi.h"

// Draws owner-drawn combo items as a picture followed by text. Each table maps an item index to a
// bitmap resource id, and the CTableCombo classes hand that id to DrawItem through BitmapOf. An id
// of 0, as for the first paper, means text only. The order of a table must therefore match the
// order of its list's items.
const UINT kSizeBitmaps[6] = {283, 282, 284, 285, 286, 287};
const UINT kBrushTypeBitmaps[16] = {248, 249, 250, 251, 252, 253, 280, 281, 246, 242, 243, 245, 247, 244, 241, 322};
const UINT kPaperBitmaps[15] = {0, 254, 257, 261, 260, 255, 265, 256, 258, 259, 262, 266, 267, 263, 264};
const UINT kBrushPresetBitmaps[6] = {288, 289, 290, 291, 292, 293};
const UINT kPaperPresetBitmaps[8] = {316, 308, 309, 311, 312, 313, 310, 315};
const UINT kDensityBitmaps[3] = {294, 295, 296};
const UINT kFillAreaBitmaps[2] = {297, 298};
const UINT kFillToleranceBitmaps[6] = {304, 299, 300, 301, 302, 303};
const UINT kTextPaneBitmaps[3] = {305, 306, 307};
const UINT kWaterTypeBitmaps[1] = {323};

void CIconCombo::MeasureItem(LPMEASUREITEMSTRUCT mi)
{
    if (ItemHeight() > 0)
        mi->itemHeight = UINT(ItemHeight());
}

bool CIconCombo::AttachTo(CWnd* pane, int id)
{
    // A list that already has a window is not subclassed again; only its heights are set once
    // more.
    if (!m_hWnd && !SubclassDlgItem(UINT(id), pane))
        return false;
    if (ItemHeight() > 0) {
        SetItemHeight(-1, UINT(ItemHeight()));
        SetItemHeight(0, UINT(ItemHeight()));
    }
    return true;
}

void CIconCombo::DrawItem(LPDRAWITEMSTRUCT di)
{
    // A focus-only request is skipped, and so is itemID -1, which Windows sends for an empty list.
    if (!(di->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || int(di->itemID) < 0)
        return;
    const RECT& r = di->rcItem;
    SIZE bmp{0, 0};
    if (UINT id = BitmapOf(int(di->itemID))) {
        win::GdiObject<HBITMAP> bitmap(::LoadBitmapA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id)));
        if (bitmap) {
            BITMAP info{};
            ::GetObjectA(bitmap, sizeof info, &info);
            bmp = SIZE{info.bmWidth, info.bmHeight};
            DrawBitmap(di->hDC, r.left, r.top, bmp.cx, bmp.cy, bitmap);
        }
    }
    char text[248] = {};
    // Text of up to 247 characters fits with its terminator; anything longer is left empty rather
    // than cut.
    if (SendMessage(CB_GETLBTEXTLEN, di->itemID) < LRESULT(sizeof text))
        SendMessage(CB_GETLBTEXT, di->itemID, LPARAM(text));
    SIZE extent{};
    GetTextExtentPoint32A(di->hDC, text, int(strlen(text)), &extent);
    // With a 32 pixel picture at left 0 the text starts at 38.
    TextOutA(di->hDC, r.left + bmp.cx + 6, (r.top + r.bottom - extent.cy) / 2, text, int(strlen(text)));
    if (di->itemState & ODS_SELECTED) {
        RECT focus{r.left, r.top, r.left + bmp.cx, r.top + bmp.cy};
        DrawFocusRect(di->hDC, &focus);
    }
}
