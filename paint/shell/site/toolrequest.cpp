// Running the document's tool request through the tool runners and installing the result.
#include "toolrequest.h"

#include "site.h"
#include "site_texts.h"
#include "toolrun.h"
#include "win/guard.h"

namespace {

const char kSection[] = "DEFORMATIONBG";
const char kKey[] = "USEDEFORMATIONBG";

// The document's setters delete nothing, so both handles are read first, then the document is
// cleared, and only then are the fragments freed. The document thus never holds a deleted handle.
void DeleteSelections(CSiteDocument* doc)
{
    QNFRG selection = doc->Selection();
    QNFRG previous = doc->PreviousSelection();
    doc->SetSelection(nullptr);
    doc->SetPreviousSelection(nullptr);
    if (selection)
        DeleteFragment(selection);
    // Both slots may hold the same fragment, which must be deleted once only.
    if (previous && previous != selection)
        DeleteFragment(previous);
}

}  // namespace

void WriteDeformationBG(int value)
{
    if (SitePrivateData* site = ToolSite())
        HostWriteProfileInt(site, kSection, kKey, value);
}

BOOL DocRunToolRequest(CSiteDocument* doc)
{
    WA* image = doc->Image();
    SitePrivateData* site = ToolSite();
    if (!image || !site)
        return FALSE;
    QNFRG selection = doc->Selection();
    if (selection)
        WriteDeformationBG(0);
    // In-place runs write into the image they are given, so the tool works on a copy and a failed
    // run leaves the document's image as it was.
    WA* copy = win::Guard<WA*>(nullptr, [&] { return new WA(*image); });
    if (!copy) {
        CSiteHost* host = ToolSiteHost();
        SiteWarning(host ? host->MainWindow() : nullptr, IDS_NO_MEMORY);
    }
    QNFRG whole = selection ? nullptr : CreateEmptyFrg(1);
    BOOL ok = FALSE;
    if (copy && (selection || whole))
        ok = RunToolOnImage(site, doc->ToolRequestName(), copy, doc->ToolRequestParams(), doc->ToolRequestFormat(),
                            selection ? selection : whole);
    if (whole)
        DeleteFragment(whole);
    // The copy's one reference either passes to the document or is released here.
    if (ok)
        doc->InstallToolResult(copy, FALSE);
    else if (copy)
        copy->Release();
    WriteDeformationBG(1);
    return ok;
}

BOOL DocRunToolRequestNewSize(CSiteDocument* doc)
{
    DeleteSelections(doc);
    WA* image = doc->Image();
    SitePrivateData* site = ToolSite();
    if (!image || !site)
        return FALSE;
    // The runner writes this only on success, so the failure return has nothing to release.
    WA* result = nullptr;
    if (!RunToolForNewImage(site, doc->ToolRequestName(), image, &result, doc->ToolRequestParams(),
                            doc->ToolRequestFormat()))
        return FALSE;
    doc->InstallToolResult(result, TRUE);
    return TRUE;
}
