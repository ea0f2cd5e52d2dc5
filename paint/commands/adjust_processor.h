// The live preview of the colour adjustment dialogs. A dialog adjusts the document's
// image in place, one row at a time (saved row in, live row out), confined to the
// selection and softened along its edge; unselected pixels get their saved values back in
// the same row loop, and the saved pixels and palette can be put back at any time.
// Paletted images are adjusted through their palette instead of their rows.
#pragma once

#include <windows.h>

#include "image_helpers.h"
#include "qdfrg.h"
#include "qdwa.h"

class CDocEdit;

// Called after a preview or a restore: the image rectangle that changed (image
// coordinates, rows counted from the bottom, right and bottom exclusive) and whether the
// palette changed. The result is ignored.
typedef int (*ADJUSTNOTIFYPROC)(const RECT* imageRect, BOOL paletteChanged, int userData, CDocEdit* document);

// The write-back of one finished row: live, saved and mask bytes from the first column
// the mask covers, that many pixels.
typedef void (*AdjustWriteBackFn)(int bytesPerPixel, BYTE* live, const BYTE* backup, const BYTE* mask, int n);

class CAdjustProcessor {
public:
    CAdjustProcessor();
    ~CAdjustProcessor();
    CAdjustProcessor(const CAdjustProcessor&) = delete;
    CAdjustProcessor& operator=(const CAdjustProcessor&) = delete;

    // Starts over on `image` (one reference is taken) inside `fragment` (null: the whole
    // image, without a mask), with the edge smoothed `degree` pixels wide. FALSE when the
    // saved copy or the mask cannot be made; the processor then holds nothing and every
    // later call does nothing.
    BOOL SetSource(WA* image, LPFRG fragment, int degree);
    void SetNotify(ADJUSTNOTIFYPROC notify, int userData, CDocEdit* document);

    // A pass over the rows: the first live row (null when there is nothing to process or
    // an accessor cannot be made) with its saved row, the pixels per row, the bit offset of
    // the first pixel in its byte (0 for the kinds adjusted by rows) and the row's number.
    BYTE* BeginRows(BYTE** backupRow, int* width, int* bitPhase, int* firstRow);
    // Writes the finished row back (unless write-back is off) and gives the next pair;
    // null at the end of the pass.
    BYTE* NextRow(BYTE** backupRow, int* rowNumber);
    // With restore, the saved pixels (and with paletteChanged the saved palette) go back
    // into the image; then the views are told what changed.
    void Update(BOOL paletteChanged, BOOL restore);

    // The palette at SetSource (2^bits entries; a grey image gives its grey ramp); null
    // for truecolor or without a source.
    PALETTEENTRY* GetSavedPalette(int* count);
    // Palette entries of the image from `first`; the number set (0 for truecolor, without
    // a source or entries, or a first entry beyond the palette).
    int SetPalette(int first, int count, const PALETTEENTRY* entries);

    // Off around a pass that only reads rows.
    void EnableWriteBack(BOOL enabled) { m_bWriteBack = enabled; }
    // Limits the following passes (and what they report) to an image rectangle, such as
    // the part the views show while a slider is dragged; null: the whole region again.
    // A restore always covers the whole region.
    void SetPassLimit(const RECT* imageRect);

    WA* Source() const { return m_source.get(); }
    int Kind() const { return m_source ? m_source->m_nKind : 0; }
    // The region that previews change: the selection's rectangle, or the whole image
    // (also for an inverted selection).
    RECT ChangedRect() const;

    int m_nRowWidth = 0;
    BOOL m_bInverted = FALSE;
    BOOL m_bWriteBack = TRUE;
    PALETTEENTRY m_savedPalette[256];
    win::ImageRef m_source;   // the document's live image
    win::ImageRef m_backup;   // the processed area as it was at SetSource
    // The selection's rectangle (right and bottom exclusive, rows from the bottom), cut to
    // the image; the whole image without a selection.
    RECT m_region = {0, 0, 0, 0};
    win::ImageRef m_mask;     // 8-bit over m_region, 255 selected; none without a mask
    win::PixelAccess m_sourceAccess, m_backupAccess, m_maskAccess;
    ADJUSTNOTIFYPROC m_pfnNotify = nullptr;
    int m_nUserData = 0;
    CDocEdit* m_pDocument = nullptr;
    int m_nCurrentRow = -1;
    BYTE* m_pLiveRow = nullptr;
    BYTE* m_pBackupRow = nullptr;
    BYTE* m_pMaskRow = nullptr;
    AdjustWriteBackFn m_pfnWriteBack = nullptr;

private:
    void Release();
    void FreeAccessors();
    // The rectangle a pass covers: the processed area cut to the pass limit.
    RECT PassRect() const;
    BOOL FetchRows();

    BOOL m_bLimited = FALSE;
    RECT m_limit = {0, 0, 0, 0};
    RECT m_pass = {0, 0, 0, 0};
};

// The mask's edge smoothed `degree` pixels wide; the mask then reads 255 deep inside the
// shape (0 deep inside for an inverted selection, whose outside is what is selected).
// Nothing changes when the smoothing cannot be set up.
void FeatherMask(WA* mask, int degree, BOOL inverted, BOOL waitCursor);
// Every byte of the mask becomes 255 - byte.
void InvertMask(WA* mask);
// The image library's copy of an image, null for none or when it cannot be made.
inline WA* DuplicateImage(const WA* source) { return NewImageCopy(source); }
