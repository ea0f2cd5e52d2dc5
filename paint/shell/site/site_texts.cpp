// Built-in texts of the site area and the warning box.
#include "site_texts.h"

namespace {

struct Text {
    UINT id;
    const char* text;
};

// The kind must be a string literal, because the compiler joins it to its neighbours. With "8-bit
// halftone type (256 halftones)" the text starts "The image on the screen has 8-bit halftone type
// (256 halftones)." and goes on with the question.
#define SCREEN_KIND(kind)                                                              \
    "The image on the screen has " kind ".\nConvert image to the initial file format " \
    "before saving?\n(Note! If you select Yes, colors in the saved image may by differ " \
    "from colors in the image on screen!)"

// Texts with %s or %1 are handed out unfilled, so the caller has to insert the file name or title.
const Text kTexts[] = {
    {IDS_APP_TITLE, "Corvane Collection: Vazuduv v.2.0"},
    {IDS_SAVING_FILE, "Saving file..."},
    {IDS_CONVERT_FAILED, "Internal application ERROR! May be some filesare corrupted!"},
    {IDS_SAVE_IMAGE, "Save image"},
    {IDS_SAVE_KIND_FILE_BW, "The image in the file %s initially had 1-bit black&white type (2 colors only).\n"},
    {IDS_SAVE_KIND_FILE_PAL4, "The image in the file %s initially had 4-bit paletted type (16 colors only).\n"},
    {IDS_SAVE_KIND_FILE_PAL8, "The image in the file %s initially had 8-bit paletted type (256 colors only).\n"},
    {IDS_SAVE_KIND_FILE_GRAY, "The image in the file %s initially had 8-bit halftone type (256 halftones).\n"},
    {IDS_SAVE_KIND_SCREEN_PAL4, SCREEN_KIND("4-bit paletted type (16 colors)")},
    {IDS_SAVE_KIND_SCREEN_PAL8, SCREEN_KIND("8-bit paletted type (256 colors)")},
    {IDS_SAVE_KIND_SCREEN_GRAY, SCREEN_KIND("8-bit halftone type (256 halftones)")},
    {IDS_SAVE_KIND_SCREEN_TRUE, SCREEN_KIND("24-bit truecolor type (16 millions colors)")},
    {IDS_UNTITLED, "Untitled"},
    {IDS_SAVE_CHANGES, "Save changes to %1?"},
};

}  // namespace

std::string SiteText(UINT id)
{
    char buffer[1024];
    // The result counts the characters copied, without the terminator, and is 0 when the string is
    // missing. A text longer than 1023 characters is cut to the buffer.
    int n = LoadStringA(GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
    if (n > 0)
        return std::string(buffer, size_t(n));
    for (const Text& t : kTexts)
        if (t.id == id)
            return t.text;
    return "Unknown ERROR!";
}

void SiteWarning(HWND owner, UINT id)
{
    // The temporary string lives until the box is closed, so its c_str() stays valid throughout.
    MessageBoxA(owner, SiteText(id).c_str(), "QN Vazuduv v.2.0: Warning", MB_OK | MB_ICONEXCLAMATION);
}
