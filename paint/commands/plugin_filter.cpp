// Effects: a filter plug-in chosen from the menu runs on the image inside the selection;
// its result replaces the image as one undo step.
#include "plugin_filter.h"

#include <vector>

#include "command_services.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "framework.h"
#include "image_helpers.h"
#include "masked_merge.h"
#include "pictures.h"
#include "qdapi.h"
#include "qdwablt.h"
#include "qdxform.h"
#include "site.h"
#include "tooladapters.h"
#include "toolrequest.h"
#include "win/fragment.h"
#include "win/gdi.h"
#include "win/guard.h"

namespace {

void Warn(UINT text) { CMsgBox(text, 1); }

// The receiver set up as an exact copy of `image`: description, palette and every row.
bool PrepareReceiver(CHostReadWA& receiver, WA* image)
{
    // Size, kind, palette and resolution are described before the first PutRow. A failure leaves
    // the receiver partly filled, so the caller must give up the run.
    receiver.SetImageCount(1);
    receiver.SetPartCount(1, 1);
    receiver.SetSize(1, 1, image->m_nWidth, image->m_nHeight);
    receiver.SetKind(1, 1, image->m_nKind);
    if (image->m_nKind != WA_KIND_TRUE) {
        // One entry for each value a pixel can hold, at most 256 for these kinds, which is what
        // both arrays have room for.
        const int count = 1 << WABitsOfKind(image->m_nKind);
        PALETTEENTRY entries[256] = {};
        image->GetPaletteEntries(0, count, entries);
        RGBQUAD quads[256] = {};
        for (int i = 0; i < count; ++i)
            quads[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
        receiver.SetPalette(1, 1, quads, count);
    }
    const DWORD dpi = image->GetDPI();
    receiver.SetResolution(1, 1, WADPIX(dpi), WADPIY(dpi));
    win::PixelAccess read(image, 0);
    if (!read)
        return false;
    for (int row = 0; row < image->m_nHeight; ++row) {
        const BYTE* bytes = SafeGetRow(row, read.get());
        if (!bytes || receiver.PutRow(1, 1, row, bytes) != 0)
            return false;
    }
    return true;
}

// The coverage of an inverted selection is the outside of its shape.
void ComplementMask(WA* mask)
{
    const pixel::ImageView view = win::ViewOf(mask);
    for (int y = 0; y < view.height; ++y)
        InvertCoverage(view.Row(y), view.width);
}

}  // namespace

// 0 means there is nothing to tell the user, which covers a cancelled run as well as a finished
// one. Codes not listed count as an internal error.
UINT PluginResultMessage(int result)
{
    switch (result) {
    case PI_RUN_DONE:
    case PI_RUN_CANCELLED: return 0;
    case PI_RUN_UNSUPPORTED: return IDS_PLUGIN_MODE;
    case PI_RUN_NOMEMORY: return IDS_NO_MEMORY;
    default: return IDS_PLUGIN_INTERNAL;
    }
}

// Called back by the plug-in during PIExecutePlugin: kind 0 sets the text and opens the progress
// display, 1 reports a position, 2 ends it. Only kind 1 can return something other than 0.
int PluginProgress(int kind, long position, long total)
{
    return win::Guard(win::Codes<int>::Same(0), [&] {
        CSiteHost* host = ToolSiteHost();
        if (!host)
            return 0;
        switch (kind) {
        case 0: {
            // Starts empty so that a failed load still leaves a terminated string to show.
            char text[128] = "";
            LoadStringA(AfxGetResourceHandle(), IDS_PROCESSING, text, sizeof text);
            host->SetProgressText(text);
            host->ShowProgress(-1, 0);
            return 0;
        }
        case 1:
            return host->ShowProgress(int(position), int(total)) ? 1 : 0;
        case 2:
            host->ShowProgress(-2, 0);
            return 0;
        default:
            return 0;
        }
    });
}

// Draws a preview the plug-in hands over, by copying it into a temporary image and painting that
// at destColumn, destRow without scaling. A map of another mode, without pixels or with an empty
// rectangle is ignored.
void PluginDisplay(const tagPIPIXELMAP* map)
{
    win::Catch([&] {
        if (!map || (map->mode != 8 && map->mode != 16) || !map->baseAddr)
            return;
        const int width = map->right - map->left, height = map->bottom - map->top;
        if (width <= 0 || height <= 0)
            return;
        const int kind = map->mode == 8 ? WA_KIND_GRAY : WA_KIND_TRUE;
        WAPtr image(NewImageWithPalette(kind, width, height, nullptr));
        if (!image)
            return;
        {
            // The inner scope ends the write access before the image is drawn.
            PixelAccessPtr access(image.get(), 1);
            if (!access)
                return;
            const BYTE* base = static_cast<const BYTE*>(map->baseAddr);
            for (int r = 0; r < height; ++r) {
                // The map runs from the top down while the image keeps its bottom row first, so
                // map row 0 goes to row height - 1.
                BYTE* row = SafeGetRow(height - 1 - r, access.get());
                if (!row)
                    return;
                const BYTE* from = base + ptrdiff_t(r) * map->rowBytes;
                if (kind == WA_KIND_GRAY) {
                    for (int x = 0; x < width; ++x)
                        row[x] = from[ptrdiff_t(x) * map->columnBytes];
                } else {
                    // The steps come from the map, so interleaved and planar pixels both work:
                    // interleaved RGB has columnBytes 3 and planeBytes 1, separate planes have
                    // columnBytes 1 and a whole plane as planeBytes. The image stores blue first,
                    // hence the reversed order.
                    for (int x = 0; x < width; ++x) {
                        const BYTE* p = from + ptrdiff_t(x) * map->columnBytes;
                        row[3 * x] = p[2 * ptrdiff_t(map->planeBytes)];
                        row[3 * x + 1] = p[map->planeBytes];
                        row[3 * x + 2] = p[0];
                    }
                }
            }
        }
        QdDrawContextPtr dc(WACreateDrawContext(image.get(), nullptr));
        if (!dc)
            return;
        // The vertical image range runs from height to 0 because row 0 is the bottom one; the
        // other way round the preview would stand on its head.
        const QDXFORM xform(XFFACT(map->destColumn, map->destColumn + width, 0, width),
                            XFFACT(map->destRow, map->destRow + height, height, 0));
        dc->SetTransform(xform, 1);
        win::GdiObject<HRGN> region(CreateRectRgn(map->destColumn, map->destRow, map->destColumn + width,
                                         map->destRow + height));
        dc->Paint(static_cast<HDC>(map->platformContext), region.get(), nullptr, 1, 0, 0);
    });
}

// Runs the plug-in on copies: `copy` supplies the source pixels, the receiver starts equal to it
// and takes the output, and a mask carries the selection. On success the result is merged into
// `copy` through the selection, or taken whole, and handed to the document. Each earlier return
// leaves the document's image in place.
void RunPluginFilter(CDocEdit& doc, UINT id)
{
    CCommandServices* services = CommandServices();
    // Pending pastes and text are settled before the image and selection are fetched, so the run
    // starts from the finished picture.
    doc.CommitPendingPastes();
    services->FinishText();
    HWND main = services->MainWindow();
    if (!main || !id)
        return;
    const int pluginId = PIGetPluginIDByMenuID(id);
    WA* image = doc.Image();
    if (pluginId == -1 || !image)
        return;

    CHostReadWA receiver;
    CHostWriteWA source, maskSupplier;
    QNFRG fragment = doc.Selection();
    win::Fragment created;
    if (fragment) {
        WriteDeformationBG(0);
    } else {
        // Without a selection the whole image is selected, so the mask and merge below need no
        // separate path. `created` owns this fragment, and `fragment` only borrows it.
        const QNRect whole{0, 0, image->m_nWidth, image->m_nHeight};
        created.reset(CreateRectFrg(&whole, FALSE));
        if (!created)
            return Warn(IDS_NO_MEMORY);
        fragment = created.get();
    }

    // The filter works on a copy; the document's image is not touched by the run.
    WAPtr copy(NewImageCopy(image));
    if (!copy || !PrepareReceiver(receiver, copy.get()))
        return Warn(IDS_NO_MEMORY);
    source.SetImage(copy.get());

    // The mask covers just this rectangle, so its x and y go to the plug-in to place the mask on
    // the image.
    QNRect out{0, 0, 0, 0};
    if (QNGetOutRect(ToolSite(), fragment, copy.get(), &out, 1) != 0)
        return Warn(IDS_UNKNOWN_ERROR);
    win::Fragment mask(CreateEmptyMask(&out));
    if (!mask)
        return Warn(IDS_NO_MEMORY);
    PutFragmentToMask(mask.get(), fragment, FRGMASK_SHAPE);
    {
        WAPtr maskImage(GetMaskWA(mask.get()));
        if (!maskImage)
            return Warn(IDS_NO_MEMORY);
        // Needed for the plug-in's mask only: CMaskedMerge draws its own from the fragment and
        // handles the inversion through its merge mode.
        if (IsFrgInverted(fragment))
            ComplementMask(maskImage.get());
        maskSupplier.SetImage(maskImage.get());
    }

    // Black and white stand in case GetColors leaves them unset. PIExecutePlugin takes paper
    // before paint.
    COLORREF paint = 0, paper = 0xFFFFFF;
    services->GetColors(&paint, &paper);
    // Starts at 1, so a plug-in run that does not change it has its result limited to the
    // selection.
    int keptToSelection = 1;
    const int result = PIExecutePlugin(main, pluginId, 2, paper, paint, &receiver, &source, out.x, out.y,
                                       &maskSupplier, PluginProgress, PluginDisplay, &keptToSelection);
    if (result != PI_RUN_DONE) {
        if (UINT text = PluginResultMessage(result))
            Warn(text);
        return;
    }
    WA* filtered = receiver.image();
    if (!filtered)
        return Warn(IDS_PLUGIN_INTERNAL);

    // The image is replaced only once the result is complete: a failed merge leaves the
    // image, the undo ring and the modified flag as they were.
    if (keptToSelection == 1) {
        CMaskedMerge merge;
        // The base is the unfiltered copy, so pixels outside the selection keep their old values.
        // A result whose kind or size differs from the copy's is refused here too and ends with
        // the same message.
        if (!merge.Merge(copy.get(), filtered, fragment))
            return Warn(IDS_NO_MEMORY);
        doc.InstallToolResult(copy.release(), FALSE);
    } else {
        // The receiver keeps its own reference to the image, so one more is taken to give away,
        // just as release() gives away the copy's.
        filtered->AddRef();
        doc.InstallToolResult(filtered, FALSE);
    }
    WriteDeformationBG(1);
}

// The command is greyed out without an image and for black-and-white or paletted ones.
void UpdateGreyOrTruecolor(CDocEdit& doc, CCmdUI* ui)
{
    WA* image = doc.Image();
    ui->Enable(image && (image->m_nKind == WA_KIND_GRAY || image->m_nKind == WA_KIND_TRUE));
}
