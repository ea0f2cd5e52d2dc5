// The font name list, the font size list and the size list with samples.
#include "font_combos.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "text_rules.h"
#include "win/gdi.h"
#include "win/guard.h"

namespace {

// Fills and draws the combo boxes for font names, font sizes and sizes with samples. For names,
// GDI calls OnFontFamily, which gathers entries in m_fill; only when the enumeration is over are
// they labelled, added to the list and moved to m_entries, which owns what the item data points
// to. For sizes, OnFaceSize writes straight into the list, either a bitmap font's own sizes or the
// standard ones. The sample list takes its face from the name list it is linked to, and reads each
// size back from the item's text.
constexpr BYTE kMacCharSet = 77;
constexpr int kSampleCell = 32;
const char kSample[] = "Ab";
const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The length reported by the control leaves out the terminator, so the buffer is one longer and is
// then cut to what was copied. A bad index gives an empty string.
std::string ItemText(const CComboBox* combo, int index)
{
    const int n = combo->GetLBTextLen(index);
    if (n < 0)
        return std::string();
    std::string s(size_t(n) + 1, '\0');
    const int got = combo->GetLBText(index, &s[0]);
    s.resize(size_t(got > 0 ? got : 0));
    return s;
}

// Background and text colours of an owner-drawn item; the context's state is saved for
// the caller to restore.
void PrepareItem(const DRAWITEMSTRUCT* di)
{
    const bool selected = (di->itemState & ODS_SELECTED) != 0;
    // An item that is not selected keeps the background and text colours already set in the
    // context.
    COLORREF back = selected ? ::GetSysColor(COLOR_HIGHLIGHT) : ::GetBkColor(di->hDC);
    win::GdiObject<HBRUSH> brush(::CreateSolidBrush(back));
    ::FillRect(di->hDC, &di->rcItem, brush);
    if (selected)
        ::SetTextColor(di->hDC, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkMode(di->hDC, TRANSPARENT);
}

HFONT SampleFont(int height, const char* face)
{
    LOGFONTA lf{};
    // A positive height asks GDI for a cell height, a negative one for a character height without
    // internal leading; callers use both. The zeroed structure keeps the face name terminated, as
    // the copy stops one short of its end.
    lf.lfHeight = height;
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face ? face : "", LF_FACESIZE - 1);
    return ::CreateFontIndirectA(&lf);
}

int DisplayLogPixelsY()
{
    // A null window stands for the whole screen. 96 is used when there is no context or no usable
    // answer.
    win::WindowDC screen(nullptr);
    const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSY) : 96;
    return dpi > 0 ? dpi : 96;
}

// "Ab" and then the item text 4 pixels after it, the text centred by the context's font.
void DrawSampleAndText(HDC dc, const RECT& r, HFONT sample, const std::string& text, bool centreSample)
{
    SIZE ab{};
    {
        win::SelectScope font(dc, sample);
        ::GetTextExtentPoint32A(dc, kSample, 2, &ab);
        const int y = centreSample ? (r.top + r.bottom - ab.cy) / 2 : r.top;
        ::TextOutA(dc, r.left, y, kSample, 2);
    }
    // The sample font has left the context by now, so this measures the font the item text is
    // drawn in.
    TEXTMETRICA tm{};
    ::GetTextMetricsA(dc, &tm);
    ::TextOutA(dc, r.left + ab.cx + 4, (r.top + r.bottom - tm.tmHeight) / 2, text.c_str(), int(text.size()));
}

struct FillState {
    CFontNameCombo* combo;
    bool dbcs;
};

int CALLBACK OnFontFamily(const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM param)
{
    return win::Guard<int>(0, [&] {
        auto* state = reinterpret_cast<FillState*>(param);
        // EnumFontFamiliesExA passes the larger structure behind the LOGFONT pointer, which is
        // where the script name comes from.
        const auto* ex = reinterpret_cast<const ENUMLOGFONTEXA*>(lf);
        // GDI stops enumerating at a return of 0, so fonts that are passed over return 1 too.
        if (type & RASTER_FONTTYPE)
            return 1;
        if (lf->lfCharSet == kMacCharSet)
            return 1;
        // A leading @ marks the variant of a face meant for vertical writing.
        if (state->dbcs && lf->lfFaceName[0] == '@')
            return 1;
        FontEntry e;
        e.face = lf->lfFaceName;
        e.script = reinterpret_cast<const char*>(ex->elfScript);
        e.charSet = lf->lfCharSet;
        e.pitchAndFamily = lf->lfPitchAndFamily;
        state->combo->m_fill.push_back(std::move(e));
        return 1;
    });
}

struct SizeState {
    CFontSizeCombo* combo;
    int dpi;
};

int CALLBACK OnFaceSize(const LOGFONTA*, const TEXTMETRICA* tm, DWORD type, LPARAM param)
{
    return win::Guard<int>(0, [&] {
        auto* state = reinterpret_cast<SizeState*>(param);
        if ((type & RASTER_FONTTYPE) && !(type & TRUETYPE_FONTTYPE)) {
            // Pixels become twips, 1440 to the inch: height 16 less leading 3 is 13 pixels, which
            // at 96 dpi is 195 twips or 9.75 points.
            state->combo->AddSize(::MulDiv(tm->tmHeight - tm->tmInternalLeading, 1440, state->dpi));
            return 1;
        }
        // A scalable face has no sizes of its own, so the standard list replaces whatever was
        // gathered, and the 0 returned below ends the enumeration. These items get no size as item
        // data; GetSize works from the text.
        if (state->combo->GetCount() > 0)
            state->combo->ResetContent();
        for (int points : kStandardSizes) {
            char s[16];
            std::snprintf(s, sizeof s, "%d", points);
            state->combo->AddString(s);
        }
        return 0;
    });
}

}  // namespace

// ---- shared -----------------------------------------------------------------------------

CString CFontComboBase::GetCurrentText() const
{
    // With an edit field what it shows is current: typing there may leave an item selected.
    const bool editable = (GetStyle() & 3) == CBS_DROPDOWN;
    const int sel = editable ? -1 : GetCurSel();
    if (sel >= 0)
        return CString(ItemText(this, sel).c_str());
    CString text;
    GetWindowText(text);
    return text;
}

void CFontComboBase::SelectText(const char* text, BOOL exact)
{
    // Both searches ignore case, and starting at -1 covers the list from its first item.
    const int found = exact ? FindStringExact(-1, text) : FindString(-1, text);
    if (found >= 0)
        SetCurSel(found);
    else
        SetWindowText(text);
}

// ---- font names -------------------------------------------------------------------------

void CFontNameCombo::FreeEntries()
{
    // The items point into m_entries, so their data is cleared before the entries are freed. This
    // needs the window to exist still.
    if (m_hWnd)
        for (int i = GetCount() - 1; i >= 0; --i)
            SetItemDataPtr(i, nullptr);
    m_entries.clear();
}

const FontEntry* CFontNameCombo::EntryAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    const LRESULT data = SendMessage(CB_GETITEMDATA, WPARAM(index));
    // The message is sent directly so that CB_ERR can be told apart and is not returned as a
    // pointer.
    if (data == CB_ERR)
        return nullptr;
    return reinterpret_cast<const FontEntry*>(data);
}

void CFontNameCombo::Fill(HDC dc, BYTE charSet)
{
    // Read first, because ResetContent clears the edit text along with the items.
    const CString previous = GetCurrentText();
    FreeEntries();
    ResetContent();
    m_fill.clear();

    LOGFONTA lf{};
    lf.lfCharSet = charSet;
    FillState state{this, ::GetSystemMetrics(SM_DBCSENABLED) != 0};
    if (dc) {
        ::EnumFontFamiliesExA(dc, &lf, FONTENUMPROCA(OnFontFamily), LPARAM(&state), 0);
    } else {
        win::WindowDC screen(nullptr);
        if (screen)
            ::EnumFontFamiliesExA(screen, &lf, FONTENUMPROCA(OnFontFamily), LPARAM(&state), 0);
    }

    // A face can be reported once for each script. If Arial comes as Western and as Greek, the
    // items read "Arial (Western)" and "Arial (Greek)"; a face seen once keeps its bare name.
    std::map<std::string, int> counts;
    for (const FontEntry& e : m_fill)
        ++counts[e.face];
    for (FontEntry& e : m_fill) {
        std::string label = e.face;
        if (counts[e.face] > 1 && !e.script.empty())
            label += " (" + e.script + ")";
        // The label and the count are taken before this move, which leaves e without its strings.
        auto owned = std::make_unique<FontEntry>(std::move(e));
        const int at = AddString(label.c_str());
        if (at < 0)
            continue;
        SetItemDataPtr(at, owned.get());
        // The vector may move its pointers as it grows, but the entries stay where they are, so
        // the item data remains valid.
        m_entries.push_back(std::move(owned));
    }
    m_fill.clear();
    SelectText(previous.GetString(), FALSE);
}

void CFontNameCombo::DrawItem(LPDRAWITEMSTRUCT di)
{
    // The item number is -1 when there is no item to draw, as in an empty list.
    if (int(di->itemID) < 0)
        return;
    const int saved = ::SaveDC(di->hDC);
    PrepareItem(di);
    const std::string text = ItemText(this, int(di->itemID));
    const FontEntry* entry = EntryAt(int(di->itemID));
    // The entry's face is used because the label may have a script added, which would not name a
    // font.
    win::GdiObject<HFONT> sample(SampleFont(di->rcItem.bottom - di->rcItem.top,
                                            entry ? entry->face.c_str() : text.c_str()));
    DrawSampleAndText(di->hDC, di->rcItem, sample, text, false);
    ::RestoreDC(di->hDC, saved);
    // Drawn last so that the item's own drawing does not cover it.
    if (di->itemState & ODS_FOCUS)
        ::DrawFocusRect(di->hDC, &di->rcItem);
}

int CFontNameCombo::CompareItem(LPCOMPAREITEMSTRUCT ci)
{
    const auto label = [&](UINT id, ULONG_PTR data) {
        if (int(id) >= 0 && int(id) < GetCount())
            return ItemText(this, int(id));
        const auto* e = reinterpret_cast<const FontEntry*>(data);
        return e ? e->face : std::string();
    };
    const std::string a = label(ci->itemID1, ci->itemData1), b = label(ci->itemID2, ci->itemData2);
    // CompareStringA answers 1, 2 or 3 for less, equal or greater; taking away 2 gives the -1, 0
    // or 1 wanted here.
    return ::CompareStringA(LOCALE_USER_DEFAULT, 0, a.c_str(), -1, b.c_str(), -1) - 2;
}

LRESULT CFontNameCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Done before the base class handles the message, while the items can still be reached.
    if (message == WM_DESTROY)
        FreeEntries();
    return CFontComboBase::WindowProc(message, wParam, lParam);
}

// ---- font sizes -------------------------------------------------------------------------

LRESULT CFontSizeCombo::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CFontComboBase::WindowProc(message, wParam, lParam);
    // The font is set only after the base class has created the control successfully.
    if (message == WM_CREATE && result != -1)
        SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return result;
}

void CFontSizeCombo::Fill(HDC dc, const char* face)
{
    // The list is emptied even when no face is given, so sizes of the previous face do not stay.
    ResetContent();
    if (!face || !*face)
        return;
    win::WindowDC screen(nullptr);
    HDC on = dc ? dc : screen.get();
    if (!on)
        return;
    m_nLogPixelsY = ::GetDeviceCaps(on, LOGPIXELSY);
    if (m_nLogPixelsY <= 0)
        m_nLogPixelsY = 96;
    SizeState state{this, m_nLogPixelsY};
    ::EnumFontFamiliesA(on, face, FONTENUMPROCA(OnFaceSize), LPARAM(&state));
}

int CFontSizeCombo::GetSize() const
{
    return text::ParseSize(GetCurrentText().GetString());
}

void CFontSizeCombo::AddSize(long twips)
{
    char s[32];
    text::FormatSize(twips, s, sizeof s);
    if (FindStringExact(-1, s) >= 0)
        return;
    int at = -1;
    for (int i = 0, n = GetCount(); i < n; ++i)
        if (long(GetItemData(i)) > twips) {
            at = i;
            break;
        }
    // InsertString does not sort, so the place is found above: 200 goes between 160 and 240. An
    // index of -1, left when no item is larger, appends.
    at = InsertString(at, s);
    if (at >= 0)
        SetItemData(at, DWORD_PTR(twips));
}

// ---- sizes with samples -----------------------------------------------------------------

CString CFontSizeSampleCombo::Face() const
{
    // Without a living name list the face is empty and GDI picks one for the sample.
    return m_pNameCombo && m_pNameCombo->m_hWnd ? m_pNameCombo->GetCurrentText() : CString();
}

void CFontSizeSampleCombo::DrawItem(LPDRAWITEMSTRUCT di)
{
    const int id = int(di->itemID);
    if (id < 0 || id > 16)
        return;
    const int saved = ::SaveDC(di->hDC);
    PrepareItem(di);
    const std::string text = ItemText(this, id);
    const int twips = text::ParseSize(text.c_str());
    // Text that is not a size within the limits gets the item background only.
    if (twips >= text::kMinTwips && twips <= text::kMaxTwips) {
        const bool field = (di->itemState & ODS_COMBOBOXEDIT) != 0;
        // The field uses a fixed cell of 32, whatever the size. A list item shows the real size:
        // 240 twips are 12 points, at 96 dpi a height of -16. Division by 20 drops part points, so
        // 195 twips are drawn as 9.
        const int height = field ? kSampleCell : -::MulDiv(twips / 20, DisplayLogPixelsY(), 72);
        const CString face = Face();
        win::GdiObject<HFONT> sample(SampleFont(height, face.GetString()));
        if (field) {
            win::SelectScope font(di->hDC, sample);
            SIZE ab{};
            ::GetTextExtentPoint32A(di->hDC, kSample, 2, &ab);
            const RECT& r = di->rcItem;
            ::TextOutA(di->hDC, r.left + (r.right - r.left - ab.cx) / 2, r.top + (r.bottom - r.top - ab.cy) / 2,
                       text.c_str(), int(text.size()));
        } else {
            DrawSampleAndText(di->hDC, di->rcItem, sample, text, true);
        }
    }
    ::RestoreDC(di->hDC, saved);
    if (di->itemState & ODS_FOCUS)
        ::DrawFocusRect(di->hDC, &di->rcItem);
}

void CFontSizeSampleCombo::MeasureItem(LPMEASUREITEMSTRUCT mi)
{
    if (int(mi->itemID) < 0)
        return;
    const int twips = text::ParseSize(ItemText(this, int(mi->itemID)).c_str());
    // For other sizes the item height stays as it came in.
    if (!text::IsListedSize(twips))
        return;
    const CString face = Face();
    win::GdiObject<HFONT> sample(SampleFont(-::MulDiv(twips / 20, DisplayLogPixelsY(), 72), face.GetString()));
    win::WindowDC screen(nullptr);
    win::SelectScope font(screen, sample);
    SIZE ab{};
    ::GetTextExtentPoint32A(screen, kSample, 2, &ab);
    // The height is at least 32, so small sizes still get a full row and large ones grow with
    // their sample.
    mi->itemHeight = UINT(ab.cy > kSampleCell ? ab.cy : kSampleCell);
}
