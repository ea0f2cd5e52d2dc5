// The adjustments' preview processor: saved copy and mask at SetSource, row passes with
// the write-back in the same loop, restore and repaint.
#include "adjust_processor.h"

#include <algorithm>

#include "adjust_rows.h"
#include "win/fragment.h"

namespace {

// Keeps a copy of the area an adjustment may change and hands the caller pairs of saved and live
// rows to recompute. SetSource fixes the region, mask, copy and palette; BeginRows and NextRow
// then walk the rows, and Update tells the views or puts the copy back. A row is written back in
// the NextRow call that follows it, so a pass has to run until NextRow returns null. Rectangles
// and row numbers are in image coordinates, while the copy and the mask have origins of their own.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT{0, 0, 0, 0};
    return r;
}

bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Byte offset of column x in a row of `bits` per pixel.
size_t ColumnOffset(int x, int bits) { return size_t(x) * size_t(bits) / 8; }

}  // namespace

CAdjustProcessor::CAdjustProcessor() { ZeroMemory(m_savedPalette, sizeof m_savedPalette); }

CAdjustProcessor::~CAdjustProcessor() { Release(); }

void CAdjustProcessor::FreeAccessors()
{
    m_sourceAccess.reset();
    m_backupAccess.reset();
    m_maskAccess.reset();
}

// The notification callback is left alone, so it outlives a new SetSource.
void CAdjustProcessor::Release()
{
    // Accessors are dropped before the images they were opened on.
    FreeAccessors();
    m_source.reset();
    m_backup.reset();
    m_mask.reset();
    m_nCurrentRow = -1;
    m_pLiveRow = m_pBackupRow = m_pMaskRow = nullptr;
    m_pfnWriteBack = nullptr;
    m_bInverted = FALSE;
    m_bWriteBack = TRUE;
    m_bLimited = FALSE;
    m_region = RECT{0, 0, 0, 0};
    m_nRowWidth = 0;
}

BOOL CAdjustProcessor::SetSource(WA* image, LPFRG fragment, int degree)
{
    Release();
    if (!image)
        return FALSE;
    m_source = win::ImageRef::Share(image);
    const int width = image->m_nWidth, height = image->m_nHeight;
    const RECT whole = {0, 0, width, height};
    m_region = whole;

    RECT shape = whole;
    bool masked = false;
    if (fragment) {
        QNRect bound = {0, 0, 0, 0};
        if (!GetFragmentBoundRect(fragment, &bound))
            bound = QNRect{0, 0, 0, 0};
        // A shape reaching past the image is processed only where it covers the image:
        // rows and columns outside it do not exist.
        shape = Intersect(RECT{bound.x, bound.y, bound.x + bound.width, bound.y + bound.height}, whole);
        const BOOL inverted = IsFrgInverted(fragment);
        if (IsEmpty(shape)) {
            // An inverted empty shape selects the whole image; a plain one selects nothing.
            shape = inverted ? whole : RECT{0, 0, 0, 0};
        } else {
            // Set only for a shape that covers part of the image: the whole image selected by an
            // inverted empty shape is handled as a plain region without a mask.
            m_bInverted = inverted;
            // A plain rectangle with a hard edge needs no mask, as the region's bounds already
            // describe it.
            masked = !(GetFragmentType(fragment) == FRG_RECT && degree == 0 && !inverted);
        }
        m_region = shape;
    }

    if (masked) {
        QNRect rect = {shape.left, shape.top, shape.right - shape.left, shape.bottom - shape.top};
        win::Fragment maskFragment(CreateEmptyMask(&rect));
        if (!maskFragment) {
            Release();
            return FALSE;
        }
        PutFragmentToMask(maskFragment.get(), fragment, FRGMASK_SHAPE);
        // The mask fragment is ours alone, so its image is a private copy that the
        // smoothing below may change in place.
        m_mask = win::ImageRef(GetMaskWA(maskFragment.get()));
        if (!m_mask) {
            Release();
            return FALSE;
        }
        // For an inverted selection the mask must read 0 inside the shape. Pixels outside the
        // mask's rectangle have no mask at all and keep the full adjustment.
        if (degree != 0)
            FeatherMask(m_mask.get(), degree, m_bInverted, TRUE);
        else if (m_bInverted)
            InvertMask(m_mask.get());
    }

    // An inverted selection changes pixels outside the shape's rectangle, so the copy must be of
    // the whole image; otherwise the rectangle is enough. A 100 by 50 selection in an 800 by 600
    // image stores 100 by 50 pixels.
    if (!fragment || m_bInverted) {
        m_backup = win::ImageRef(DuplicateImage(image));
    } else if (!IsEmpty(m_region)) {
        const int w = m_region.right - m_region.left, h = m_region.bottom - m_region.top;
        m_backup = win::ImageRef(NewImageWithPalette(image->m_nKind, w, h, image->Palette()));
        if (m_backup)
            WA::Copy(m_backup.get(), POINT{0, 0}, image, POINT{m_region.left, m_region.top}, w, h, 12);
    }
    // An empty region has no copy and still succeeds; BeginRows then finds nothing to process.
    if (!m_backup && !IsEmpty(m_region)) {
        Release();
        return FALSE;
    }

    ZeroMemory(m_savedPalette, sizeof m_savedPalette);
    const int kind = image->m_nKind;
    if (kind == WA_KIND_GRAY) {
        for (int i = 0; i < 256; ++i)
            m_savedPalette[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
    } else if (kind != WA_KIND_TRUE) {
        image->GetPaletteEntries(0, 1 << WABitsOfKind(kind), m_savedPalette);
    }
    if (m_mask && (kind == WA_KIND_TRUE || kind == WA_KIND_GRAY)) {
        // Paletted images are adjusted through the palette, never by rows.
        m_pfnWriteBack = degree != 0 ? BlendWithBackup : RestoreUnselected;
    }
    m_nRowWidth = m_bInverted ? width : m_region.right - m_region.left;
    return TRUE;
}

void CAdjustProcessor::SetNotify(ADJUSTNOTIFYPROC notify, int userData, CDocEdit* document)
{
    m_pfnNotify = notify;
    m_nUserData = userData;
    m_pDocument = document;
}

// The corners are put in order, so a rectangle given upside down works as well. The limit holds
// until this is called with null or SetSource starts over.
void CAdjustProcessor::SetPassLimit(const RECT* imageRect)
{
    m_bLimited = imageRect != nullptr;
    if (imageRect) {
        m_limit = RECT{std::min(imageRect->left, imageRect->right), std::min(imageRect->top, imageRect->bottom),
                       std::max(imageRect->left, imageRect->right), std::max(imageRect->top, imageRect->bottom)};
    }
}

RECT CAdjustProcessor::ChangedRect() const
{
    if (!m_source)
        return RECT{0, 0, 0, 0};
    if (m_bInverted)
        return RECT{0, 0, m_source->m_nWidth, m_source->m_nHeight};
    return m_region;
}

RECT CAdjustProcessor::PassRect() const
{
    const RECT area = ChangedRect();
    return m_bLimited ? Intersect(area, m_limit) : area;
}

// Live rows are addressed by image row, saved rows from the copy's origin and mask rows from the
// top of the region. With a region at left 30 and top 20 and a pass from column 40, image row 25
// pairs with saved row 5 and mask row 5, and the saved pointer starts 10 pixels in. A missing live
// or saved row ends the pass.
BOOL CAdjustProcessor::FetchRows()
{
    const int y = m_nCurrentRow;
    const int bits = WABitsOfKind(m_source->m_nKind);
    m_pLiveRow = win::SafeGetRow(y, m_sourceAccess.get());
    const int originX = m_bInverted ? 0 : m_region.left, originY = m_bInverted ? 0 : m_region.top;
    m_pBackupRow = win::SafeGetRow(y - originY, m_backupAccess.get());
    m_pMaskRow = nullptr;
    // The mask pointer stays at the region's first column; NextRow adds the column offset itself.
    if (m_mask && y >= m_region.top && y < m_region.bottom)
        m_pMaskRow = win::SafeGetRow(y - m_region.top, m_maskAccess.get());
    if (!m_pLiveRow || !m_pBackupRow) {
        FreeAccessors();
        m_nCurrentRow = -1;
        m_pLiveRow = m_pBackupRow = m_pMaskRow = nullptr;
        return FALSE;
    }
    m_pLiveRow += ColumnOffset(m_pass.left, bits);
    m_pBackupRow += ColumnOffset(m_pass.left - originX, bits);
    return TRUE;
}

BYTE* CAdjustProcessor::BeginRows(BYTE** backupRow, int* width, int* bitPhase, int* firstRow)
{
    if (backupRow)
        *backupRow = nullptr;
    if (!m_source || !m_backup)
        return nullptr;
    m_pass = PassRect();
    if (IsEmpty(m_pass))
        return nullptr;
    // Accessors still open from a pass that was not run to its end are used again.
    if (!m_sourceAccess)
        m_sourceAccess = win::PixelAccess(m_source.get(), 1);
    if (!m_backupAccess)
        m_backupAccess = win::PixelAccess(m_backup.get(), 0);
    if (m_mask && !m_maskAccess)
        m_maskAccess = win::PixelAccess(m_mask.get(), 0);
    if (!m_sourceAccess || !m_backupAccess || (m_mask && !m_maskAccess)) {
        FreeAccessors();
        return nullptr;
    }
    m_nCurrentRow = m_pass.top;
    if (!FetchRows())
        return nullptr;
    if (backupRow)
        *backupRow = m_pBackupRow;
    if (width)
        *width = m_pass.right - m_pass.left;
    // At 4 bits per pixel, column 5 starts at bit 20, which is byte 2 with a phase of 4.
    if (bitPhase)
        *bitPhase = int((size_t(m_pass.left) * size_t(WABitsOfKind(m_source->m_nKind))) % 8);
    if (firstRow)
        *firstRow = m_nCurrentRow;
    return m_pLiveRow;
}

BYTE* CAdjustProcessor::NextRow(BYTE** backupRow, int* rowNumber)
{
    if (backupRow)
        *backupRow = nullptr;
    if (m_nCurrentRow < 0 || !m_pLiveRow)
        return nullptr;
    // Runs before the row number moves on, while the pointers still address the row the caller has
    // just filled. Rows above or below the mask have no mask row and keep the adjustment.
    if (m_bWriteBack && m_pfnWriteBack && m_pMaskRow) {
        // The columns of the pass that the mask covers.
        const int from = std::max(m_pass.left, m_region.left), to = std::min(m_pass.right, m_region.right);
        const int bpp = m_source->m_nKind == WA_KIND_TRUE ? 3 : 1;
        if (to > from)
            m_pfnWriteBack(bpp, m_pLiveRow + (from - m_pass.left) * bpp, m_pBackupRow + (from - m_pass.left) * bpp,
                           m_pMaskRow + (from - m_region.left), to - from);
    }
    if (++m_nCurrentRow >= m_pass.bottom) {
        FreeAccessors();
        m_nCurrentRow = -1;
        m_pLiveRow = m_pBackupRow = m_pMaskRow = nullptr;
        return nullptr;
    }
    if (!FetchRows())
        return nullptr;
    if (backupRow)
        *backupRow = m_pBackupRow;
    if (rowNumber)
        *rowNumber = m_nCurrentRow;
    return m_pLiveRow;
}

void CAdjustProcessor::Update(BOOL paletteChanged, BOOL restore)
{
    if (!m_source)
        return;
    const int kind = m_source->m_nKind;
    if (restore) {
        if (paletteChanged && kind != WA_KIND_TRUE)
            m_source->SetPaletteEntries(0, 1 << WABitsOfKind(kind), m_savedPalette);
        if (m_backup) {
            const POINT origin = m_bInverted ? POINT{0, 0} : POINT{m_region.left, m_region.top};
            WA::Copy(m_source.get(), origin, m_backup.get(), POINT{0, 0}, m_backup->m_nWidth, m_backup->m_nHeight,
                     12);
        }
    }
    // A palette reaches every pixel; otherwise only what the pass (or restore) touched.
    const BOOL palette = paletteChanged && kind != WA_KIND_TRUE;
    const RECT changed = restore || palette ? ChangedRect() : PassRect();
    // Nothing is reported for an empty rectangle, such as a pass limit that misses the selection.
    if (m_pfnNotify && !IsEmpty(changed))
        m_pfnNotify(&changed, palette, m_nUserData, m_pDocument);
}

// The returned array belongs to the processor, and a later SetSource may overwrite it.
PALETTEENTRY* CAdjustProcessor::GetSavedPalette(int* count)
{
    if (count)
        *count = 0;
    if (!m_source || m_source->m_nKind == WA_KIND_TRUE)
        return nullptr;
    if (count)
        *count = 1 << WABitsOfKind(m_source->m_nKind);
    return m_savedPalette;
}

int CAdjustProcessor::SetPalette(int first, int count, const PALETTEENTRY* entries)
{
    if (!m_source || !entries || m_source->m_nKind == WA_KIND_TRUE)
        return 0;
    const int size = 1 << WABitsOfKind(m_source->m_nKind);
    if (first < 0 || first >= size || count <= 0)
        return 0;
    // Cut at the palette's end: 20 entries from entry 10 of a 16-entry palette set 6.
    count = std::min(count, size - first);
    m_source->SetPaletteEntries(first, count, entries);
    return count;
}

void FeatherMask(WA* mask, int degree, BOOL inverted, BOOL waitCursor)
{
    if (!mask || degree <= 0 || mask->m_nKind != WA_KIND_GRAY)
        return;
    // The previous cursor is put back by the last step, so no path after this point may return
    // early.
    HCURSOR previous = waitCursor ? ::SetCursor(::LoadCursor(nullptr, IDC_WAIT)) : nullptr;
    // The smoothing reads a copy of the shape while the rows of the mask are overwritten.
    win::ImageRef copy(DuplicateImage(mask));
    win::Fragment shape(copy ? CreateMaskUsingWA(copy.get(), 0, 0) : nullptr);
    win::SmoothEdge state(shape ? InitSmoothEdge(shape.get(), degree) : nullptr);
    if (state) {
        const pixel::ImageView rows = win::ViewOf(mask);
        for (int i = 0; i < rows.height; ++i) {
            // 0 deep inside the shape, 255 outside: turned over so that the selected side
            // reads 255, unless the outside is what is selected.
            GetSmoothEdge(rows.Row(i), i, 0, rows.width, degree, state.get());
            if (!inverted)
                InvertBytes(rows.Row(i), size_t(rows.width));
        }
    }
    if (waitCursor)
        ::SetCursor(previous);
}

void InvertMask(WA* mask)
{
    const pixel::ImageView rows = win::ViewOf(mask);
    if (rows.empty() || rows.kind != WA_KIND_GRAY)
        return;
    for (int i = 0; i < rows.height; ++i)
        InvertBytes(rows.Row(i), size_t(rows.width));
}
