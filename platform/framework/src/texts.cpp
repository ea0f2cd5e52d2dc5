// Built-in texts of the framework's messages.
#include "framework.h"

#include <string>

// Holds the default wording of the framework's messages and finds a text by its FwText value.
// AfxFrameworkText prefers a string resource numbered kFwTextIdBase plus the index and falls back
// to this table. The value is the index, so the entries must stand in the order of the enum; the
// static_assert below compares only the number of entries. Texts with %1 or %2 still have to pass
// through AfxFormatStrings.
static const char* const kTexts[] = {
    "No error message is available.",
    "There is not enough memory.",
    "This operation is not supported.",
    "An internal error occurred: %1",
    "an unnamed file",
    "No error.",
    "An unexpected error occurred with the file %1.",
    "The file %1 cannot be found.",
    "The path of %1 is not valid.",
    "Too many files are open to open %1.",
    "Access to %1 is denied.",
    "The file handle of %1 is not valid.",
    "%1 is the current folder and cannot be removed.",
    "The folder is full: %1 cannot be created.",
    "Cannot move to that position in %1.",
    "The device reported an error while reading or writing %1.",
    "%1 is in use by another program.",
    "Part of %1 is locked by another program.",
    "The disk is full while writing %1.",
    "%1 ends unexpectedly.",
    "No error.",
    "The file %1 cannot be read or written.",
    "%1 was opened for reading and cannot be written.",
    "%1 is shorter than expected: its data are incomplete.",
    "%1 was opened for writing and cannot be read.",
    "%1 has an invalid format.",
    "%1 contains an object of an unexpected kind.",
    "%1 was written by a different version of the program.",
    "Enter a whole number.",
    "Enter a positive whole number.",
    "Enter a number.",
    "Enter a whole number from %1 to %2.",
    "Enter a positive whole number from %1 to %2.",
    "Enter a number from %1 to %2.",
    "Enter at most %1 characters.",
    "Could not start print job.",
    "No printer is installed. Install a printer and choose it in Print Setup.",
};
static_assert(sizeof kTexts / sizeof kTexts[0] == size_t(FwText::count), "one text per FwText");

const char* AfxFrameworkText(FwText t)
{
    // Replacements are loaded once per module and kept for the life of the process.
    static std::string loaded[size_t(FwText::count)];
    static bool tried[size_t(FwText::count)];
    size_t i = size_t(t);
    // A value outside the table gives an empty text, never null, so callers can use the result
    // directly.
    if (i >= size_t(FwText::count))
        return "";
    if (!tried[i]) {
        // Set before the attempt, so a missing resource is looked up only once.
        tried[i] = true;
        CString s;
        if (AfxGetResourceHandle() && s.LoadString(kFwTextIdBase + UINT(i)))
            loaded[i] = s.GetString();
    }
    // The returned pointer stays valid, because loaded[i] is not changed again after its one
    // attempt.
    return loaded[i].empty() ? kTexts[i] : loaded[i].c_str();
}
