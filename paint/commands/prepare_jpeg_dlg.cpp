// The Prepare JPEG dialog.
#include "prepare_jpeg_dlg.h"

#include <commctrl.h>

#include <vector>

#include "dravel_res.h"
#include "web_save_box.h"
#include "image_helpers.h"
#include "web_prep.h"
#include "zyjpeg40.h"

namespace {

const char kSection[] = "INTERNET";
// The first component is kept at full resolution and the others at half in both directions: for
// each 16 by 16 pixels, 256 samples of the first and 64 of each other one. Grey images pass no
// table, having one component.
const ZyJSampling kColourSampling[4] = {{2, 2}, {1, 1}, {1, 1}, {1, 1}};

// The codec's output into memory.
class JpegMemOutStream : public ZyJOStream {
public:
    int Write(const void* bytes, int count) override
    {
        // Running out of memory is reported as 0 bytes taken, so no exception leaves through the
        // codec's call.
        try {
            data.insert(data.end(), static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + count);
            return count;
        } catch (...) {
            return 0;
        }
    }
    std::vector<BYTE> data;
};

// The codec's input from memory, shared by its clones.
class JpegMemInStream : public ZyJIStream {
public:
    JpegMemInStream(std::shared_ptr<const std::vector<BYTE>> bytes, size_t at) : data_(std::move(bytes)), at_(at) {}
    int Read(void* dest, int count) override
    {
        // at_ never passes the end, so the subtraction cannot wrap. With 100 bytes held and 90
        // read, a request for 64 returns 10, and the next one returns 0.
        size_t n = std::min(size_t(count), data_->size() - at_);
        memcpy(dest, data_->data() + at_, n);
        at_ += n;
        return int(n);
    }
    // The clone shares the bytes but has a read position of its own, starting where this one
    // stands. The caller owns it.
    ZyJIStream* Clone() const override { return new JpegMemInStream(data_, at_); }

private:
    std::shared_ptr<const std::vector<BYTE>> data_;
    size_t at_;
};

// The codec's output into a file; a refused write is reported as fewer bytes taken.
class JpegFileOutStream : public ZyJOStream {
public:
    explicit JpegFileOutStream(CFile& file) : file_(file) {}
    int Write(const void* bytes, int count) override
    {
        try {
            file_.Write(bytes, UINT(count));
            return count;
        } catch (CException* e) {
            e->Delete();
            return 0;
        }
    }
    void Flush() override
    {
        try {
            file_.Flush();
        } catch (CException* e) {
            e->Delete();
        }
    }

private:
    CFile& file_;
};

// The component count, colour space and sampling table must agree with each other and with the
// rows ToCodecRow produces. Anything but truecolor is described as one grey component, so the
// image must already have been through JpegCopy.
ZyJOutParams OutParams(const WA* image, int progressive, int optimize)
{
    const bool colour = image->m_nKind == WA_KIND_TRUE;
    return ZyJOutParams{8, image->GetW(), image->GetH(), colour ? 3 : 1, colour ? ZYJ_CS_RGB : ZYJ_CS_GREY,
                        progressive ? ZYJ_MODE_PROGRESSIVE : ZYJ_MODE_SEQUENTIAL, 1, optimize ? 1 : 0, 0,
                        colour ? kColourSampling : nullptr, 0};
}

// Truecolor rows go to the codec as red, green, blue; grey rows as they are.
void ToCodecRow(const pixel::ImageView& v, int row, std::vector<BYTE>& buffer)
{
    // Stored pixels are blue, green, red, so the outer two bytes change places: 10, 20, 30 goes
    // out as 30, 20, 10. The buffer must hold three bytes per pixel for truecolor and one for
    // grey.
    const BYTE* src = v.Row(row);
    if (v.kind == pixel::kTrue) {
        for (int x = 0; x < v.width; ++x) {
            buffer[size_t(x) * 3] = src[x * 3 + 2];
            buffer[size_t(x) * 3 + 1] = src[x * 3 + 1];
            buffer[size_t(x) * 3 + 2] = src[x * 3];
        }
    } else {
        memcpy(buffer.data(), src, size_t(v.width));
    }
}


// A copy of the image in a form a JPEG holds: truecolor and grey as they are, paletted
// images expanded to truecolor (or grey when their palette is grey).
WA* JpegCopy(WA* image)
{
    pixel::Rgb palette[256];
    win::PaletteOf(image, palette);
    // JpegKindFor looks at the palette as well as the kind, and an image whose kind already fits
    // is simply copied. The result is a new image the caller owns, or null when it cannot be
    // allocated.
    const int target = web::JpegKindFor(image->m_nKind, palette);
    if (target == image->m_nKind)
        return NewImageCopy(image);
    WA* copy = nullptr;
    try {
        copy = new WA(target, image->GetW(), image->GetH(), static_cast<const BYTE*>(nullptr));
    } catch (...) {
        return nullptr;
    }
    // The new image starts without the source's resolution, so it is carried over by hand.
    copy->SetDPI(image->GetDPI());
    const pixel::ImageView from = win::ViewOf(image), to = win::ViewOf(copy);
    for (int y = 0; y < from.height; ++y) {
        if (target == pixel::kTrue)
            pixel::RowToBgr(from.kind, from.Row(y), 0, from.width, palette, to.Row(y));
        else
            web::JpegRow(from.kind, from.Row(y), from.width, palette, target, to.Row(y));
    }
    return copy;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPrepareJpegDlg, CPreviewDialog)
    ON_WM_HSCROLL()
    ON_EN_CHANGE(IDC_JPEG_QUALITY, OnQualityChange)
    ON_BN_CLICKED(IDC_JPEG_OPTIMIZE, OnOption)
    ON_BN_CLICKED(IDC_JPEG_PROGRESSIVE, OnOption)
    ON_BN_CLICKED(IDC_WEB_PREVIEW, OnPreviewBox)
END_MESSAGE_MAP()

CPrepareJpegDlg::CPrepareJpegDlg(int flatButtons, CWnd* parent)
    : CPreviewDialog(IDD_PREPARE_JPEG, flatButtons, parent)
{
    m_nHelpContext = 54;
    if (CWinApp* app = AfxGetApp()) {
        m_nQuality = int(app->GetProfileInt(kSection, "JPGQUALITY", 70));
        m_bProgressive = int(app->GetProfileInt(kSection, "PROGRESS", 0)) ? TRUE : FALSE;
        m_bOptimize = int(app->GetProfileInt(kSection, "OPTIMIZE", 0)) ? TRUE : FALSE;
    }
    // A stored quality outside 0 to 100 falls back to 70, which keeps the first data exchange
    // within the range checked in DoDataExchange.
    if (m_nQuality < 0 || m_nQuality > 100)
        m_nQuality = 70;
}

CPrepareJpegDlg::~CPrepareJpegDlg() = default;

BOOL CPrepareJpegDlg::SetImage(WA* image)
{
    if (!image)
        return FALSE;
    // m_source is already in JPEG form, truecolor or grey, and m_after is a copy of it with the
    // same size and kind. Preview relies on that when it decodes straight into the rows of
    // m_after.
    m_source = win::ImageRef(JpegCopy(image));
    m_after = win::ImageRef(m_source ? NewImageCopy(m_source.get()) : nullptr);
    return m_source && m_after;
}

void CPrepareJpegDlg::DoDataExchange(CDataExchange* dx)
{
    CHelpDialog::DoDataExchange(dx);
    DDX_Check(dx, IDC_JPEG_PROGRESSIVE, m_bProgressive);
    DDX_Check(dx, IDC_JPEG_OPTIMIZE, m_bOptimize);
    DDX_Check(dx, IDC_WEB_PREVIEW, m_bPreview);
    // Filling the edit box sends EN_CHANGE at once, while DDX_Text is still running. The flag
    // makes OnQualityChange ignore that change, which would otherwise start another exchange and
    // preview from inside this one.
    m_bSettingQuality = !dx->m_bSaveAndValidate;
    DDX_Text(dx, IDC_JPEG_QUALITY, m_nQuality);
    m_bSettingQuality = false;
    DDV_MinMaxInt(dx, m_nQuality, 0, 100);
    m_bExchanged = TRUE;
}

BOOL CPrepareJpegDlg::OnInitDialog()
{
    CPreviewDialog::OnInitDialog();
    m_nHelpContext = 54;
    CString caption;
    caption.LoadString(IDS_PREPARE_JPEG);
    SetWindowText(caption);
    ::SendDlgItemMessageA(m_hWnd, IDC_JPEG_SPIN, UDM_SETRANGE, 0, MAKELPARAM(100, 0));
    // The two range messages pack their limits in opposite order: the spin control takes the upper
    // limit in the low word, the slider the lower one. Both ranges come out as 0 to 100.
    HWND slider = ::GetDlgItem(m_hWnd, IDC_JPEG_SLIDER);
    ::SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 100));
    ::SendMessageA(slider, TBM_SETLINESIZE, 0, 1);
    ::SendMessageA(slider, TBM_SETPAGESIZE, 0, 10);
    ::SendMessageA(slider, TBM_SETPOS, TRUE, m_nQuality);
    CreatePanes(m_source.get(), m_after.get());
    if (m_bPreview)
        Preview();
    if (m_source) {
        const long long bytes = (long long)m_source->m_nBytesPerRow * m_source->GetH();
        SetDlgItemText(IDC_SIZE_BEFORE, web::FormatByteSize(bytes, true).c_str());
    }
    return TRUE;
}

// Compresses m_source in memory with the current settings, then decodes the result over m_after,
// so the pane shows the real losses and the label the real size. Each run starts from the
// untouched source, so losses do not build up.
void CPrepareJpegDlg::Preview()
{
    if (!m_source || !m_after)
        return;
    CWaitCursor wait;
    // Stops when the quality typed is not a number from 0 to 100; the last preview then stays.
    if (!UpdateData(TRUE))
        return;
    auto bytes = std::make_shared<std::vector<BYTE>>();
    try {
        // Rows from the bottom up, read back in the same order.
        JpegMemOutStream out;
        {
            // The inner block ends the compressor's life before the bytes are moved out, because
            // it holds a reference to the output stream.
            ZyJCompressor compressor(out, OutParams(m_source.get(), m_bProgressive, m_bOptimize), m_nQuality,
                                     ZYJ_RES_ASPECT, 0, 0, nullptr, 1);
            const pixel::ImageView src = win::ViewOf(m_source.get());
            std::vector<BYTE> row(size_t(src.width) * 3);
            for (int y = 0; y < src.height; ++y) {
                ToCodecRow(src, y, row);
                compressor.PutNextImageRow(row.data());
            }
            compressor.Finish();
        }
        *bytes = std::move(out.data);
    } catch (...) {
        return;  // nothing to show: the after pane keeps what it showed
    }
    m_nCompressed = (long long)bytes->size();
    JpegMemInStream in(bytes, 0);
    const pixel::ImageView after = win::ViewOf(m_after.get());
    try {
        ZyJDInfoHeader header;
        header.OverrideFromStream(in, 1);
        ZyJInParams params{};
        // A colour file that holds YCC is converted back to RGB while decoding; a grey one needs
        // no conversion.
        if (header.colorSpace == ZYJ_CS_YCC) {
            params.convert = 1;
            params.outColorSpace = ZYJ_CS_RGB;
        }
        ZyJDecompressor decompressor(in, params, header, 0, nullptr);
        const int need = after.width * (after.kind == pixel::kTrue ? 3 : 1);
        // Rows are decoded only when the codec's row length matches the after image: at 100 pixels
        // wide, 300 bytes for truecolor or 100 for grey. Otherwise the copying below would read
        // the wrong bytes or past the row.
        if (decompressor.RowBytes() == need) {
            for (int y = 0; y < after.height; ++y) {
                const BYTE* row = decompressor.GetNextImageRow();
                BYTE* dst = after.Row(y);
                if (after.kind == pixel::kTrue) {
                    for (int x = 0; x < after.width; ++x) {
                        // Turns the codec's red, green, blue back into the stored blue, green,
                        // red, the reverse of ToCodecRow.
                        dst[x * 3] = row[x * 3 + 2];
                        dst[x * 3 + 1] = row[x * 3 + 1];
                        dst[x * 3 + 2] = row[x * 3];
                    }
                } else {
                    memcpy(dst, row, size_t(after.width));
                }
            }
        }
    } catch (...) {
        // the rows decoded so far stay
    }
    if (m_pAfter)
        m_pAfter->Refresh();
    SetDlgItemText(IDC_SIZE_AFTER, web::FormatByteSize(m_nCompressed, true).c_str());
}

void CPrepareJpegDlg::OnHScroll(UINT code, UINT, CScrollBar* bar)
{
    HWND from = bar ? bar->m_hWnd : nullptr;
    // Accepts the slider's codes 0 to 4: line and page steps and the thumb's final position. The
    // tracking code 5 sent during a drag is dropped, so the image is not compressed again at each
    // movement.
    if (from != ::GetDlgItem(m_hWnd, IDC_JPEG_SLIDER) || code > SB_THUMBPOSITION)
        return;
    m_nQuality = int(::SendMessageA(from, TBM_GETPOS, 0, 0));
    UpdateData(FALSE);
    if (m_bPreview)
        Preview();
}

void CPrepareJpegDlg::OnQualityChange()
{
    // Ignores changes that arrive before the first complete exchange, and those the dialog makes
    // itself while filling the box. Only then is the value read, checked and passed on to the
    // slider.
    if (!m_bExchanged || m_bSettingQuality)
        return;
    if (!UpdateData(TRUE))
        return;
    ::SendDlgItemMessageA(m_hWnd, IDC_JPEG_SLIDER, TBM_SETPOS, TRUE, m_nQuality);
    if (m_bPreview)
        Preview();
}

void CPrepareJpegDlg::OnOption()
{
    if (!UpdateData(TRUE))
        return;
    if (m_bPreview)
        Preview();
}

void CPrepareJpegDlg::OnPreviewBox() { UpdateData(TRUE); }

bool CPrepareJpegDlg::WriteJpeg(const char* path)
{
    if (!m_source)
        return false;
    bool ok = false;
    {
        CFile file;
        CFileException error;
        // A file that cannot be opened leaves here, ahead of the clean-up at the end, so one that
        // already exists under that name is not deleted.
        if (!file.Open(path, CFile::modeCreate | CFile::modeWrite, &error)) {
            error.ReportError();
            return false;
        }
        try {
            // The file holds the image's own pixels, rows from the top; the after pane is
            // left as the preview made it.
            JpegFileOutStream out(file);
            ZyJCompressor compressor(out, OutParams(m_source.get(), m_bProgressive, m_bOptimize), m_nQuality,
                                     ZYJ_RES_INCH, 72, 72, nullptr, 1);
            const pixel::ImageView src = win::ViewOf(m_source.get());
            std::vector<BYTE> row(size_t(src.width) * 3);
            for (int i = 0; i < src.height; ++i) {
                // The stored rows run bottom-up, so the loop reads them backwards: with a height
                // of 100, i = 0 takes row 99, the top of the picture.
                ToCodecRow(src, src.height - 1 - i, row);
                compressor.PutNextImageRow(row.data());
            }
            compressor.Finish();
            // Closed inside the try block, so an error on closing still counts as a failed write;
            // ok is set only afterwards.
            file.Close();
            ok = true;
        } catch (CException* e) {
            e->Delete();
        } catch (...) {
        }
        // Closes the file if an exception left it open, without throwing, and does nothing after a
        // successful Close. The file must be closed before the deletion below can work.
        file.Abort();
    }
    if (!ok) {
        // No half-written file is left behind as if it were the picture.
        ::DeleteFileA(path);
        AfxMessageBox(IDS_FILE_WRITE_ERROR, MB_OK | MB_ICONEXCLAMATION);
    }
    return ok;
}

void CPrepareJpegDlg::OnOK()
{
    // An invalid quality ends the save here. The settings are stored before the file box opens, so
    // they are kept even when the user cancels it. The base OnOK is not called, and the dialog
    // stays open.
    if (!UpdateData(TRUE))
        return;
    if (CWinApp* app = AfxGetApp()) {
        app->WriteProfileInt(kSection, "JPGQUALITY", m_nQuality);
        app->WriteProfileInt(kSection, "PROGRESS", m_bProgressive ? 1 : 0);
        app->WriteProfileInt(kSection, "OPTIMIZE", m_bOptimize ? 1 : 0);
    }
    CString filter;
    filter.LoadString(IDS_JPEG_FILTER);
    CWebSaveBox dlg(m_strPicturePath, "JPG", filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    WriteJpeg(dlg.GetPathName());
}
