// Image and Effects commands that run a tool registered with the tool interface by name:
// the named filters in place, Flip in place, Resize, Rotate and Crop into a new image, and
// the colour-depth conversions.
#include <cstdio>

#include "command_services.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "framework.h"
#include "image_dialogs.h"
#include "qdfrg.h"
#include "toolrun.h"

namespace {

struct NamedFilter {
    UINT id;
    const char* tool;
    const char* params;
};

const NamedFilter kFilters[] = {
    {ID_SHARPEN, "sharp_filt", "3,3,0,0"},
    {ID_SHARPEN_MORE, "heavysharp_filt", "3,3,0,0"},
    {ID_SMOOTH, "smooth_simp", "3,3,0,0"},
    {ID_SMOOTH_MORE, "smooth_simp", "5,5,0,0"},
    {ID_EDGE_DETECTION, "outline_filt", "3,3,0,0"},
    {ID_EXPAND_DARK, "minimum_effect", "3,3,0,0"},
    {ID_EXPAND_LIGHT, "maximum_effect", "3,3,0,0"},
    {ID_CLEANING_BACKGROUND, "graham_filt", "3,3,0,0"},
    {ID_REMOVE_SCRATCHES, "median_filt", "3,3,0,0"},
};
// Every row's parameter text is read with this one format, so each must hold exactly four
// integers.
const char kFilterFormat[] = "%d,%d,%d,%d";

struct Conversion {
    UINT id;
    const char* tool;
    int kind;   // the kind it makes (the command is disabled on it)
};

// The kind only decides when the command is greyed; what is really made depends on the tool, so
// the two columns must agree.
const Conversion kConversions[] = {
    {ID_CONVERT_TO_1, "Convert_To_1", WA_KIND_BW},     {ID_CONVERT_TO_4, "Convert_To_4p", WA_KIND_PAL4},
    {ID_CONVERT_TO_8G, "Convert_To_8g", WA_KIND_GRAY}, {ID_CONVERT_TO_8P, "Convert_To_8p", WA_KIND_PAL8},
    {ID_CONVERT_TO_24, "Convert_To_24", WA_KIND_TRUE},
};

// Takes the array by reference so that its length is deduced. The result points into the static
// table and needs no freeing; null means the id is not in it.
template <class T, size_t N>
const T* FindById(const T (&table)[N], UINT id)
{
    for (const T& entry : table)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// What every command here does first.
void Prepare(CDocEdit& doc)
{
    doc.CommitPendingPastes();
    CommandServices()->FinishText();
}

CWnd* MainWnd() { return CWnd::FromHandle(CommandServices()->MainWindow()); }

}  // namespace

// The lookup comes before Prepare, so an unknown id leaves pending pastes and text untouched.
void RunNamedFilter(CDocEdit& doc, UINT id)
{
    const NamedFilter* filter = FindById(kFilters, id);
    if (!filter)
        return;
    Prepare(doc);
    if (doc.SetToolRequest(filter->tool, filter->params, kFilterFormat))
        doc.RunToolRequest();
}

// In paletted images a sample is an index and in 1-bit ones a single bit, not a brightness, so the
// filters are offered for grey and truecolor only.
void UpdateFilterKinds(CDocEdit& doc, CCmdUI* ui)
{
    WA* image = doc.Image();
    ui->Enable(image && (image->m_nKind == WA_KIND_GRAY || image->m_nKind == WA_KIND_TRUE));
}

void ImageFlip(CDocEdit& doc)
{
    Prepare(doc);
    CFlipDlg dlg(MainWnd());
    if (dlg.DoModal() != IDOK)
        return;
    char params[32];
    snprintf(params, sizeof params, "%d,%d", dlg.m_nHorizontal ? 1 : 0, dlg.m_nVertical ? 1 : 0);
    if (doc.SetToolRequest("Flip", params, "%d,%d"))
        doc.RunToolRequest();
}

void ImageResize(CDocEdit& doc)
{
    Prepare(doc);
    WA* image = doc.Image();
    if (!image)
        return;
    CResizeDlg dlg(MainWnd());
    dlg.m_nWidth = image->m_nWidth;
    dlg.m_nHeight = image->m_nHeight;
    dlg.m_nResolution = WADPIX(image->GetDPI());
    if (dlg.DoModal() != IDOK)
        return;
    // Messages are still handled while the dialog is open, so the image is fetched again instead
    // of relying on the earlier pointer.
    image = doc.Image();
    if (!image)
        return;
    if (dlg.m_nWidth == image->m_nWidth && dlg.m_nHeight == image->m_nHeight) {
        // Only the resolution: no tool and no undo step, but the document has changed.
        if (dlg.m_nResolution != WADPIX(image->GetDPI())) {
            // 65537 is 0x10001, so the product puts the value into both 16-bit halves: 300 gives
            // 0x012C012C. The dialog's limit of 65535 still fits, giving 0xFFFFFFFF.
            image->SetDPI(DWORD(dlg.m_nResolution) * 65537u);
            doc.SetModified(TRUE);
        }
        return;
    }
    char params[80];
    // For 640 by 480 at 300 this makes {640,480},0,300,300: the braces answer to %p and the three
    // numbers after them to %d.
    snprintf(params, sizeof params, "{%d,%d},0,%d,%d", dlg.m_nWidth, dlg.m_nHeight, dlg.m_nResolution,
             dlg.m_nResolution);
    if (doc.SetToolRequest("Change_Size", params, "%p,%d,%d,%d"))
        doc.RunToolRequestNewSize();
}

void ImageRotate(CDocEdit& doc)
{
    Prepare(doc);
    CRotateDlg dlg(MainWnd());
    if (dlg.DoModal() != IDOK)
        return;
    COLORREF paint = 0, paper = 0xFFFFFF;
    CommandServices()->GetColors(&paint, &paper);
    char params[80];
    // The angle goes over in hundredths of a degree, so 45 with a white paper colour gives
    // 4500,{255,255,255}.
    snprintf(params, sizeof params, "%d,{%d,%d,%d}", dlg.m_nAngle * 100, GetRValue(paper), GetGValue(paper),
             GetBValue(paper));
    if (doc.SetToolRequest("ImageRotate", params, "%d,%c"))
        doc.RunToolRequestNewSize();
}

void ImageCrop(CDocEdit& doc)
{
    Prepare(doc);
    QNFRG selection = doc.Selection();
    if (!selection)
        return;
    QNRect bound{0, 0, 0, 0};
    GetFragmentBoundRect(selection, &bound);
    char params[80];
    // The crop takes the selection's bounding rectangle, so an ellipse is cut to its box. The y is
    // passed on as GetFragmentBoundRect gives it, without the conversion Image Info makes for
    // display.
    snprintf(params, sizeof params, "{%d,%d,%d,%d}", bound.x, bound.y, bound.width, bound.height);
    if (doc.SetToolRequest("Clip_image", params, "%r"))
        doc.RunToolRequestNewSize();
}

void UpdateImageCrop(CDocEdit& doc, CCmdUI* ui) { ui->Enable(doc.Selection() != nullptr); }

void ConvertImageKind(CDocEdit& doc, UINT id)
{
    const Conversion* conversion = FindById(kConversions, id);
    if (!conversion)
        return;
    Prepare(doc);
    doc.CommitPendingPastes();
    WA* image = doc.Image();
    WA* converted = image;
    ConvertImageByTool(image, &converted, conversion->tool);
    // The source itself comes back when the tool is missing or made nothing.
    if (converted && converted != image)
        doc.InstallToolResult(converted, FALSE);
}

// Also greyed when the image already has the target kind, or when the menu id is not in the table.
void UpdateConvertImageKind(CDocEdit& doc, CCmdUI* ui)
{
    const Conversion* conversion = FindById(kConversions, ui->m_nID);
    WA* image = doc.Image();
    ui->Enable(conversion && image && image->m_nKind != conversion->kind);
}
