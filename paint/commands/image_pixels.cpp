// Image commands that change pixels in the program itself (Lighter, Darker, the contrast
// steps, Negative Image), Free selections and Image Info.
#include "command_services.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "framework.h"
#include "image_dialogs.h"
#include "image_helpers.h"
#include "image_rules.h"

namespace {

enum class Rule { Brighter, Darker, MoreContrast, LessContrast, Complement };

void BuildTable(Rule rule, uint8_t table[256])
{
    switch (rule) {
    case Rule::Brighter: BrightnessTable(+1, table); break;
    case Rule::Darker: BrightnessTable(-1, table); break;
    case Rule::MoreContrast: ContrastTable(+1, table); break;
    case Rule::LessContrast: ContrastTable(-1, table); break;
    case Rule::Complement: ComplementTable(table); break;
    }
}

// The rule on the palette of a paletted image, the samples of grey and truecolor ones, and
// (the complement only) the bits of a 1-bit image.
void ApplyRule(WA* image, Rule rule)
{
    uint8_t table[256];
    BuildTable(rule, table);
    switch (image->m_nKind) {
    case WA_KIND_PAL4:
    case WA_KIND_PAL8: {
        const int count = image->m_nKind == WA_KIND_PAL4 ? 16 : 256;
        PALETTEENTRY entries[256] = {};
        image->GetPaletteEntries(0, count, entries);
        pixel::Rgb colours[256];
        for (int i = 0; i < count; ++i)
            colours[i] = pixel::Rgb{entries[i].peRed, entries[i].peGreen, entries[i].peBlue};
        ApplyValueTableToColours(colours, count, table);
        for (int i = 0; i < count; ++i) {
            entries[i].peRed = colours[i].r;
            entries[i].peGreen = colours[i].g;
            entries[i].peBlue = colours[i].b;
        }
        image->SetPaletteEntries(0, count, entries);
        break;
    }
    case WA_KIND_GRAY:
    case WA_KIND_TRUE: {
        CWaitCursor wait;
        ApplyValueTable(win::ViewOf(image), table);
        break;
    }
    case WA_KIND_BW:
        if (rule == Rule::Complement) {
            CWaitCursor wait;
            FlipBits(win::ViewOf(image));
        }
        break;
    default:
        break;
    }
}

// One undo step holding the image as it was; the image object itself changes.
void RunValueCommand(CDocEdit& doc, Rule rule)
{
    doc.CommitPendingPastes();
    CommandServices()->FinishText();
    WA* image = doc.Image();
    if (!image)
        return;
    WA* before = NewImageCopy(image);
    if (!before) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    doc.PushUndo(before);
    ApplyRule(image, rule);
    doc.SetModified(TRUE);
    doc.ShowImageChanged();
}

CWnd* MainWnd() { return CWnd::FromHandle(CommandServices()->MainWindow()); }

}  // namespace

void ImageLighter(CDocEdit& doc) { RunValueCommand(doc, Rule::Brighter); }
void ImageDarker(CDocEdit& doc) { RunValueCommand(doc, Rule::Darker); }
void ImageMoreContrast(CDocEdit& doc) { RunValueCommand(doc, Rule::MoreContrast); }
void ImageLessContrast(CDocEdit& doc) { RunValueCommand(doc, Rule::LessContrast); }
void ImageNegative(CDocEdit& doc) { RunValueCommand(doc, Rule::Complement); }

void UpdateNotBlackAndWhite(CDocEdit& doc, CCmdUI* ui)
{
    WA* image = doc.Image();
    ui->Enable(image && image->m_nKind != WA_KIND_BW);
}

void FreeSelections(CDocEdit& doc)
{
    QNFRG selection = doc.Selection();
    if (!selection)
        return;
    // The freed selection stays as the previous one, for Undo Selection Changes.
    QNFRG previous = doc.PreviousSelection();
    doc.SetPreviousSelection(selection);
    if (previous && previous != selection)
        DeleteFragment(previous);
    doc.SetSelection(nullptr);
    doc.ShowSelectionChange();
}

void UpdateFreeSelections(CDocEdit& doc, CCmdUI* ui) { ui->Enable(doc.Selection() != nullptr); }

void ShowImageInfo(CDocEdit& doc)
{
    CImageInfoDlg dlg(MainWnd());
    dlg.m_pDocument = &doc;
    dlg.DoModal();
}
