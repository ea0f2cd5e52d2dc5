// Printing the image of a view: the print dialog of a job, the page setup dialog with the
// image in its page picture, and the page itself (margins, fitting, bands) drawn from a
// packed bitmap of the whole image.
#pragma once

#include "docview.h"
#include "win/global_block.h"

class CZenborView;

// The print dialog of a print job: all pages, copies from the device mode, no page
// numbers, no selection, no print-to-file.
class CPrintImageDlg : public CPrintDialog {
public:
    CPrintImageDlg();
};

// Page Setup for a view: margins in hundredths of a millimetre, and the image drawn into
// the page picture's text area.
class CPageSetupDlg : public CPageSetupDialog {
public:
    explicit CPageSetupDlg(CZenborView* view);
    UINT OnDrawPage(CDC* dc, UINT message, LPRECT rect) override;

    CZenborView* m_pView;
    win::GlobalBlock m_hDIB;   // the whole image, null without one
};

// What printing needs of the printer: its pixels per inch and the printable page.
struct PrintPageMetrics {
    int dpiX = 0, dpiY = 0;
    int pageWidth = 0, pageHeight = 0;   // HORZRES, VERTRES
};

// Stretches the packed bitmap `dib` onto `target` (whole, or in bands when its pixel data
// are large); FALSE when the bitmap cannot be read.
BOOL StretchPackedDIB(HDC dc, HGLOBAL dib, const RECT& target);
