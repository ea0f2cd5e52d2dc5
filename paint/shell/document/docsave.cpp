// Document saving through the image-file library, which writes to a temporary file and
// replaces the target only after a complete write: a failed save leaves the old file.
#include "docsave.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "site.h"
#include "site_texts.h"
#include "toolrun.h"

namespace {

// Takes a document's image through the questions and preparations of a save and on to
// SaveImageFile or SaveImageFileAs. DocSaveModified and DocOnSaveDocument choose between these two
// routes, and both routes clear the modified flag only after a successful write. The host from
// ToolSiteHost supplies the owner window, the application title and the progress display; without
// a host the window and progress function are null and progress texts are dropped. A converted
// copy from ConfirmSaveKind belongs to DocSaveImage, which releases it after the write.
HWND MainWindow()
{
    CSiteHost* host = ToolSiteHost();
    return host ? host->MainWindow() : nullptr;
}

void SetProgressText(const char* text)
{
    if (CSiteHost* host = ToolSiteHost())
        host->SetProgressText(text);
}

IOXPROGRESSPROC FileProgress()
{
    CSiteHost* host = ToolSiteHost();
    return host ? host->FileProgress() : nullptr;
}

// What every save does first: pending pastes go into the image, the format byte is
// emptied (the file's options stay for a save in its own format), the progress text.
void PrepareSave(CSiteDocument* doc)
{
    doc->CommitPendingPastes();
    doc->FormatBlock()[0] = 0;
    SetProgressText(SiteText(IDS_SAVING_FILE).c_str());
}

// Replaces the only "%s" of a text by the argument (the path is not a format).
std::string FillIn(const std::string& text, const char* marker, const std::string& value)
{
    // Only the first marker is replaced and the inserted value is not searched again, so a path
    // that itself contains the marker stays intact. A text without the marker comes back
    // unchanged.
    std::string out = text;
    size_t at = out.find(marker);
    if (at != std::string::npos)
        out.replace(at, strlen(marker), value);
    return out;
}

}  // namespace

BOOL SaveKindQuestion(int loadKind, int bits, int kind, UINT* fileText, UINT* screenText)
{
    // `first` is set when the image has more bits than the kind it was loaded as, `second` when
    // its present kind has a text; the question needs both. Loaded as WA_KIND_PAL4 and now
    // WA_KIND_TRUE at 24 bits, both are set; at 1 bit `first` is 0 and nothing is asked.
    UINT first = 0;
    switch (loadKind) {
    case WA_KIND_BW: first = bits != 1 ? IDS_SAVE_KIND_FILE_BW : 0; break;
    case WA_KIND_PAL4: first = bits > 4 ? IDS_SAVE_KIND_FILE_PAL4 : 0; break;
    case WA_KIND_PAL8: first = bits > 8 ? IDS_SAVE_KIND_FILE_PAL8 : 0; break;
    case WA_KIND_GRAY: first = bits > 8 ? IDS_SAVE_KIND_FILE_GRAY : 0; break;
    default: break;
    }
    UINT second = 0;
    switch (kind) {
    case WA_KIND_PAL4: second = IDS_SAVE_KIND_SCREEN_PAL4; break;
    case WA_KIND_PAL8: second = IDS_SAVE_KIND_SCREEN_PAL8; break;
    case WA_KIND_GRAY: second = IDS_SAVE_KIND_SCREEN_GRAY; break;
    case WA_KIND_TRUE: second = IDS_SAVE_KIND_SCREEN_TRUE; break;
    default: break;
    }
    if (!first || !second) {
        *fileText = *screenText = 0;
        return FALSE;
    }
    *fileText = first;
    *screenText = second;
    return TRUE;
}

BOOL ConfirmSaveKind(CSiteDocument* doc, WA** toSave)
{
    WA* image = doc->Image();
    *toSave = image;
    UINT first, second;
    if (!image || !SaveKindQuestion(doc->LoadKind(), image->m_nBitsPerPixel, image->m_nKind, &first, &second))
        return TRUE;
    std::string text = FillIn(SiteText(first), "%s", doc->PathName()) + SiteText(second);
    int answer = MessageBoxA(MainWindow(), text.c_str(), SiteText(IDS_SAVE_IMAGE).c_str(),
                             MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return FALSE;
    // No still goes on with the save, using the document's own image; only Yes makes a copy.
    if (answer != IDYES)
        return TRUE;
    switch (doc->LoadKind()) {
    case WA_KIND_BW: ConvertImageTo1(image, toSave); break;
    case WA_KIND_PAL4: ConvertImageTo4p(image, toSave); break;
    case WA_KIND_PAL8: ConvertImageTo8p(image, toSave); break;
    case WA_KIND_GRAY: ConvertImageTo8g(image, toSave); break;
    default: ConvertImageTo24(image, toSave); break;
    }
    return TRUE;
}

BOOL DocSaveImage(CSiteDocument* doc)
{
    WA* image = doc->Image();
    if (!image)
        return FALSE;
    WA* toSave = image;
    if (image->m_nKind != doc->LoadKind() && !ConfirmSaveKind(doc, &toSave))
        return FALSE;
    PrepareSave(doc);
    std::string path = doc->PathName();
    BOOL saved = SaveImageFile(MainWindow(), toSave, path.c_str(), doc->FormatBlock(), FileProgress(), nullptr, TRUE);
    if (toSave != image)
        toSave->Release();
    if (saved) {
        doc->SetModified(FALSE);
        SetProgressText("");
    }
    return saved;
}

BOOL DocSaveImageAs(CSiteDocument* doc)
{
    WA* image = doc->Image();
    if (!image)
        return FALSE;
    PrepareSave(doc);
    char path[MAX_PATH];
    // Offers the current path as the starting name; lstrcpynA cuts it to MAX_PATH - 1 characters
    // and always ends it with a zero.
    lstrcpynA(path, doc->PathName().c_str(), sizeof path);
    // A FALSE result returns before the path, the title and the modified flag are touched.
    if (!SaveImageFileAs(MainWindow(), image, path, doc->FormatBlock(), FileProgress(), nullptr, TRUE))
        return FALSE;
    doc->SetModified(FALSE);
    doc->SetPathName(path);
    SetProgressText("");
    // A zoom of 50 adds " (50%)" to the title, which is read after the new path is set; a zoom of
    // 0 adds nothing.
    if (int zoom = doc->ZoomPercent()) {
        char suffix[32];
        snprintf(suffix, sizeof suffix, " (%d%%)", zoom);
        doc->SetTitle((doc->Title() + suffix).c_str());
    }
    return TRUE;
}

BOOL DocSaveModified(CSiteDocument* doc)
{
    if (!doc->IsModified())
        return TRUE;
    std::string name = doc->PathName();
    // The question names the document by its path, else its title, else the text for an untitled
    // one.
    if (name.empty())
        name = doc->Title();
    if (name.empty())
        name = SiteText(IDS_UNTITLED);
    std::string text = FillIn(SiteText(IDS_SAVE_CHANGES), "%1", name);
    CSiteHost* host = ToolSiteHost();
    std::string caption = host ? host->AppTitle() : SiteText(IDS_APP_TITLE);
    // As the framework shows a Yes/No/Cancel question: the question icon.
    int answer = MessageBoxA(MainWindow(), text.c_str(), caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return FALSE;
    // A document without a path needs Save As. The save's own result is returned, so a save that
    // did not succeed answers FALSE just as Cancel does.
    if (answer == IDYES)
        return doc->PathName().empty() ? DocSaveImageAs(doc) : DocSaveImage(doc);
    return TRUE;
}

BOOL DocOnSaveDocument(CSiteDocument* doc, const char* path)
{
    // The argument only decides which route is taken; DocSaveImage writes to the document's own
    // path.
    return !path || !*path ? DocSaveImageAs(doc) : DocSaveImage(doc);
}
