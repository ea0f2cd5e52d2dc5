// The font lists of the text tool's panes: the installed fonts, each with an "Ab" sample
// in its face, and the sizes the selected face offers (in twentieths of a point), plain or
// each drawn as a sample.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework.h"

// One listed font; the list keeps it while the item that shows it exists.
struct FontEntry {
    std::string face;
    std::string script;
    BYTE charSet = 0;
    BYTE pitchAndFamily = 0;
};

// What the two lists share: the current text and finding a text.
class CFontComboBase : public CComboBox {
public:
    // The selected item's text, or the edit text when nothing is selected.
    CString GetCurrentText() const;
    // Selects the first item that is `text` (exact) or starts with it; without one the
    // control's text is set instead.
    void SelectText(const char* text, BOOL exact);
};

class CFontNameCombo : public CFontComboBase {
public:
    // (Re)fills the list with the fonts of `charSet` (DEFAULT_CHARSET: all) enumerated on
    // `dc` (null: the display), keeping the current text selected where it still is.
    void Fill(HDC dc, BYTE charSet);
    // The entry of item `index`, null for none.
    const FontEntry* EntryAt(int index) const;

    void DrawItem(LPDRAWITEMSTRUCT di) override;
    int CompareItem(LPCOMPAREITEMSTRUCT ci) override;

    // Used while filling.
    std::vector<FontEntry> m_fill;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FreeEntries();

private:
    std::vector<std::unique_ptr<FontEntry>> m_entries;   // the items' data
};

class CFontSizeCombo : public CFontComboBase {
public:
    // (Re)fills the list with the sizes of `face` on `dc`: a bitmap font's own sizes, or
    // the standard sizes of a scalable one.
    void Fill(HDC dc, const char* face);
    // The current size in twips, -1 when empty, -2 when not a number.
    int GetSize() const;
    // Inserts a size in order (the item data is the size), once per text.
    void AddSize(long twips);

    int m_nLogPixelsY = 96;
    CFontNameCombo* m_pNameCombo = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CFontSizeSampleCombo : public CFontSizeCombo {
public:
    void DrawItem(LPDRAWITEMSTRUCT di) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mi) override;

private:
    CString Face() const;
};
