// Clipboard commands of the document: Copy (the picture, the selection's mask and the
// marker of the kept fragment), Paste In Selection (the clipboard picture fitted into the
// selection through the insert tool) and Paste Selection (the kept fragment as the
// selection, added or subtracted with Shift or Ctrl); the smoothed mask image they share.
#include "clipboard.h"

#include <algorithm>

#include "command_services.h"
#include "doc_commands.h"
#include "dravel_res.h"
#include "framework.h"
#include "image_helpers.h"
#include "merge_rows.h"
#include "pictures.h"
#include "site.h"
#include "toolrun.h"
#include "win/fragment.h"
#include "win/global_block.h"

namespace {

// The clipboard opened for the main window, closed on every path.
class ClipboardScope {
public:
    explicit ClipboardScope(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    ~ClipboardScope()
    {
        if (open_)
            CloseClipboard();
    }
    ClipboardScope(const ClipboardScope&) = delete;
    ClipboardScope& operator=(const ClipboardScope&) = delete;
    bool open() const { return open_; }
    void Close()
    {
        if (open_)
            CloseClipboard();
        open_ = false;
    }

private:
    bool open_;
};

// The wait cursor for a scope.
class WaitCursor {
public:
    WaitCursor() : old_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(old_); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR old_;
};

RECT ToRect(const QNRect& r) { return RECT{r.x, r.y, r.x + r.width, r.y + r.height}; }

// A mask of `rect` holding the fragment's shape (its inversion is left to the caller).
LPFRG ShapeMask(LPFRG fragment, const QNRect& rect)
{
    win::Fragment mask(CreateEmptyMask(&rect));
    if (!mask || !PutFragmentToMask(mask.get(), fragment, FRGMASK_SHAPE))
        return nullptr;
    return mask.release();
}

}  // namespace

WA* MakeSmoothedMaskImage(LPFRG mask, int degree)
{
    WAPtr own(GetMaskWA(mask));
    if (!own || degree <= 0)
        return own.release();
    QNRect box{};
    GetFragmentBoundRect(mask, &box);
    const int w = own->m_nWidth, h = own->m_nHeight;
    WAPtr smooth(NewImageWithPalette(WA_KIND_GRAY, w, h, nullptr));
    if (!smooth)
        return own.release();
    HSMOOTHEDGE state = InitSmoothEdge(mask, degree);
    if (!state)
        return own.release();
    // The edge state reads 255 outside the shape and 0 deep inside; the mask image is the
    // other way round.
    for (int r = 0; r < h; ++r) {
        BYTE* row = smooth->RowBits(r);
        GetSmoothEdge(row, box.y + r, box.x, w, degree, state);
        InvertCoverage(row, w);
    }
    EndSmoothEdge(state);
    return smooth.release();
}

void EditCopy(CDocEdit& doc)
{
    doc.CommitPendingPastes();
    CCommandServices* services = CommandServices();
    WA* image = doc.Image();
    if (!image)
        return;
    ClipboardScope clip(services->MainWindow());
    if (!clip.open())
        return;
    const int W = image->m_nWidth, H = image->m_nHeight;
    QNFRG selection = doc.Selection();
    QNRect rect{0, 0, W, H};
    win::Fragment keep;   // the fragment kept with the copy
    WAPtr maskImage;
    if (selection) {
        QNRect bound{};
        GetFragmentBoundRect(selection, &bound);
        if (QNGetOutRect(ToolSite(), selection, image, &rect, 1) != 0) {
            // Without the tool interface: the bounding rectangle cut to the image (the whole
            // image for an inverted selection).
            rect = QNRect{0, 0, W, H};
            if (!IsFrgInverted(selection)) {
                const int x0 = std::clamp(bound.x, 0, W), y0 = std::clamp(bound.y, 0, H);
                const int x1 = std::clamp(bound.x + bound.width, 0, W), y1 = std::clamp(bound.y + bound.height, 0, H);
                rect = QNRect{x0, y0, x1 - x0, y1 - y0};
            }
        }
        if (IsFrgInverted(selection)) {
            // The same pixels inside the rectangle, as a shape: the rectangle less the
            // selection's own shape.
            win::Fragment box(CreateRectFrg(&rect, FALSE));
            FRGITEM item{FRGOP_ADD, box.get()};
            keep.reset(box ? CreateComplexFrg(1, &item) : nullptr);
            SetFrgInversion(selection, FALSE);
            const BOOL added = keep && AddToComplexFrg(keep.get(), selection, FRGOP_SUBTRACT);
            SetFrgInversion(selection, TRUE);
            if (!added)
                keep.reset();
        } else {
            keep.reset(CreateFragmentIndirect(selection));
        }
        win::Fragment mask(keep && rect.width > 0 && rect.height > 0 ? ShapeMask(keep.get(), rect) : nullptr);
        if (mask)
            maskImage.reset(MakeSmoothedMaskImage(mask.get(), services->EdgeHidingDegree()));
        if (!maskImage) {
            clip.Close();
            CMsgBox(IDS_NO_MEMORY, 1);
            return;
        }
    }
    // The picture starts exactly at the rectangle's left column, as mask and fragment do.
    const RECT area = ToRect(rect);
    win::GlobalBlock picture(ImageToPackedDIBExact(image, &area));
    win::GlobalBlock maskDib;
    if (picture && maskImage) {
        const RECT whole = {0, 0, maskImage->m_nWidth, maskImage->m_nHeight};
        maskDib.reset(ImageToPackedDIB(maskImage.get(), &whole));
    }
    maskImage.reset();
    if (!picture || (selection && !maskDib)) {
        clip.Close();
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    EmptyClipboard();
    if (SetClipboardData(CF_DIB, picture.get()))
        picture.release();
    if (maskDib && services->MaskFormat() && SetClipboardData(services->MaskFormat(), maskDib.get()))
        maskDib.release();
    clip.Close();
    services->KeepClipboardFragment(keep.release());
    if (services->ClipboardFragment())
        services->PutFragmentMarker();
}

void PasteInSelection(CDocEdit& doc)
{
    CCommandServices* services = CommandServices();
    WA* image = doc.Image();
    if (!image)
        return;
    ClipboardScope clip(services->MainWindow());
    if (!clip.open())
        return;
    HGLOBAL block = GetClipboardData(CF_DIB);
    WAPtr picture(block ? ImageFromDIBHandle(block, FALSE) : nullptr);
    if (!picture) {
        clip.Close();
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    QNFRG selection = doc.Selection();
    if (!selection)
        return;
    WAPtr copy(NewImageCopy(image));
    const int cw = picture->m_nWidth, ch = picture->m_nHeight;
    const QNRect full{0, 0, cw, ch};
    win::Fragment fullFrg(CreateRectFrg(&full, FALSE));
    win::Fragment fullMask(fullFrg ? ShapeMask(fullFrg.get(), full) : nullptr);
    WAPtr pictureMask(fullMask ? GetMaskWA(fullMask.get()) : nullptr);
    if (!copy || !pictureMask) {
        clip.Close();
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    const BOOL inverted = IsFrgInverted(selection);
    QNRect target{0, 0, image->m_nWidth, image->m_nHeight};
    if (!inverted)
        GetFragmentBoundRect(selection, &target);
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    QNRect place = target;
    if (shift)
        place = QNRect{target.x + (target.width - cw) / 2, target.y + (target.height - ch) / 2, cw, ch};
    win::Fragment placement(CreateRectFrg(&place, FALSE));
    const int status = placement ? InsertFragmentByTool(ToolSite(), copy.get(), placement.get(), picture.get(),
                                                        pictureMask.get())
                                 : TOOLRUN_NO_MEMORY;
    if (status != TOOLRUN_OK) {
        clip.Close();
        // Without the insert tool nothing can be pasted: said as such, not as short memory.
        const bool missing = status == TOOLRUN_NO_INSERT_TOOL || status == TOOLRUN_NO_TOOL;
        CMsgBox(missing ? IDS_CONVERT_FAILED : IDS_NO_MEMORY, 1);
        return;
    }
    if (inverted || GetFragmentType(selection) != FRG_RECT || shift) {
        // The result is kept to the selection: outside it the old pixels come back, along
        // a smoothed edge blended (grey and truecolor) or taken whole (paletted kinds).
        WaitCursor wait;
        const int degree = services->EdgeHidingDegree();
        win::Fragment mask(degree > 0 ? ShapeMask(selection, place) : CreateMaskIndirect(selection, &place));
        WAPtr weights(mask ? (degree > 0 ? MakeSmoothedMaskImage(mask.get(), degree) : GetMaskWA(mask.get()))
                           : nullptr);
        MergeRowFn merge = MergeRowForKind(copy->m_nKind);
        if (!weights || !merge) {
            clip.Close();
            CMsgBox(IDS_NO_MEMORY, 1);
            return;
        }
        // The mask holds the selection's shape: for an inverted selection the shape is
        // what stays, otherwise what does not.
        const MergeMode mode = inverted ? MergeMode::A : MergeMode::B;
        const int x0 = std::max(place.x, 0), x1 = std::min(place.x + place.width, copy->m_nWidth);
        const int y0 = std::max(place.y, 0), y1 = std::min(place.y + place.height, copy->m_nHeight);
        for (int j = y0; j < y1 && x0 < x1; ++j) {
            const BYTE* m = weights->RowBits(j - place.y) + (x0 - place.x);
            merge(copy->RowBits(j), image->RowBits(j), m, x0, x1 - x0, mode);
        }
    }
    doc.InstallToolResult(copy.release(), FALSE);
}

void UpdatePasteInSelection(CDocEdit& doc, CCmdUI* ui)
{
    ui->Enable(doc.Selection() != nullptr && IsClipboardFormatAvailable(CF_DIB));
}

void PasteSelection(CDocEdit& doc)
{
    CCommandServices* services = CommandServices();
    if (!ClipboardFragmentIsOurs())
        return;
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
    const int mode = ctrl ? 2 : shift ? 1 : 0;
    win::Fragment pasted(CreateFragmentIndirect(services->ClipboardFragment()));
    if (!pasted) {
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    QNFRG current = doc.Selection();
    if (!current || mode == 0) {
        if (current) {
            // The pasted fragment replaces the selection, which becomes the previous one.
            if (QNFRG previous = doc.PreviousSelection())
                DeleteFragment(previous);
            doc.SetPreviousSelection(current);
        }
        doc.SetSelection(pasted.release());
        doc.ShowSelectionChange();
        return;
    }
    LPFRG work;
    LPFRG previous;
    if (GetFragmentType(current) == FRG_COMPLEX) {
        // A combination is worked on in place; a copy of it is what Undo brings back.
        previous = CreateFragmentIndirect(current);
        work = current;
    } else {
        FRGITEM item{FRGOP_ADD, current};
        work = CreateComplexFrg(1, &item);
        previous = current;
    }
    if (!work || !previous || !AddToComplexFrg(work, pasted.get(), mode == 1 ? FRGOP_ADD : FRGOP_SUBTRACT)) {
        if (work && work != current)
            DeleteFragment(work);
        if (previous && previous != current)
            DeleteFragment(previous);
        CMsgBox(IDS_NO_MEMORY, 1);
        return;
    }
    if (QNFRG old = doc.PreviousSelection())
        DeleteFragment(old);
    doc.SetPreviousSelection(previous);
    doc.SetSelection(work);
    doc.ShowSelectionChange();
}

void UpdatePasteSelection(CDocEdit&, CCmdUI* ui) { ui->Enable(ClipboardFragmentIsOurs()); }
