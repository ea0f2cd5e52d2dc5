// The Prepare GIF and Prepare PNG dialog.
#include "prepare_gif_dlg.h"

#include <cstdio>
#include <vector>

#include "dravel_res.h"
#include "image_helpers.h"
#include "gifreel.h"
#include "html_map_dlg.h"
#include "web_prep.h"
#include "web_save_box.h"

namespace {

// The image offered to the GIF library: one image of one part, rows bottom-up as stored.
class CGifSourceWA : public CGifImageSource {
public:
    // Takes its own reference on the image, so the pixels stay alive while the GIF library reads
    // rows. The palette is copied once here: a grey image stores none, so it gets a ramp in which
    // entry i is (i, i, i). A truecolor image leaves the palette zeroed.
    explicit CGifSourceWA(WA* image) : image_(win::ImageRef::Share(image))
    {
        if (image && pixel::IsPaletted(image->m_nKind))
            image->GetPaletteEntries(0, 256, palette_);
        else if (image && image->m_nKind == WA_KIND_GRAY)
            for (int i = 0; i < 256; ++i)
                palette_[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
    }
    // The return codes of this interface run 0 for success and 1 for failure, the reverse of the
    // bool helpers further down.
    int GetImageCount(int* count) override { *count = 1; return image_ ? 0 : 1; }
    int GetPartCount(int, int* count) override { *count = 1; return image_ ? 0 : 1; }
    int GetSize(int, int, int* w, int* h) override
    {
        if (!image_)
            return 1;
        *w = image_->GetW();
        *h = image_->GetH();
        return 0;
    }
    int GetKind(int, int, int* kind) override
    {
        if (!image_)
            return 1;
        *kind = image_->m_nKind;
        return 0;
    }
    int GetPalette(int, int, PALETTEENTRY* dest) override
    {
        if (!image_)
            return 1;
        // The shift turns bits per pixel into a byte count: an entry takes 4 bytes, so a 4-bit
        // image copies 4 << 4 = 64 bytes and an 8-bit one 4 << 8 = 1024. The destination must have
        // room for that many. Truecolor leaves it untouched and still succeeds.
        if (image_->m_nKind != WA_KIND_TRUE)
            memcpy(dest, palette_, sizeof(PALETTEENTRY) << WABitsOfKind(image_->m_nKind));
        return 0;
    }
    int GetResolution(int, int, int* x, int* y) override
    {
        if (!image_)
            return 1;
        *x = WADPIX(image_->GetDPI());
        *y = WADPIY(image_->GetDPI());
        return 0;
    }
    int CopyRow(int, int, int row, BYTE* dest) override
    {
        const BYTE* bits = image_ ? image_->RowBits(row) : nullptr;
        if (!bits)
            return 1;
        // Copies the full stored row, padding included, so the destination must hold
        // m_nBytesPerRow bytes and not just the pixels.
        memcpy(dest, bits, size_t(image_->m_nBytesPerRow));
        return 0;
    }

private:
    win::ImageRef image_;
    PALETTEENTRY palette_[256] = {};
};


void ToRgb(const PALETTEENTRY* p, pixel::Rgb* out)
{
    for (int i = 0; i < 256; ++i)
        out[i] = pixel::Rgb{p[i].peRed, p[i].peGreen, p[i].peBlue};
}

// A LOGPALETTE of up to 256 entries.
struct Palette256 {
    // The members repeat the layout of LOGPALETTE (version, count, entries) with room for 256
    // entries in place of its one. Their order and types must stay as they are, because get() only
    // reinterprets the address.
    WORD version = 0x300;
    WORD count = 0;
    PALETTEENTRY entries[256] = {};
    LOGPALETTE* get() { return reinterpret_cast<LOGPALETTE*>(this); }
};

// The static work area of the optimized palettes.
QDHISTWORK g_work;

// Frees the histogram on every way out of Dither. The table is obtained from the histogram and
// released through it, before the histogram itself, so it has no delete of its own.
struct HistogramHolder {
    QDHISTOGRAM* histogram = nullptr;
    QDHISTTABLE* table = nullptr;
    ~HistogramHolder()
    {
        if (histogram) {
            FreeHistogramTable(histogram);
            DeleteColorHistogram(histogram);
        }
    }
};

struct DithererHolder {
    QDDITHERER* d = nullptr;
    ~DithererHolder()
    {
        if (d)
            DeleteDitherer(d);
    }
};

// Feeds every row to the histogram as BGR, whatever the image's kind, so paletted and grey images
// are counted by their real colours and not by index. False when there is no table or a row is
// refused.
bool AddImageToHistogram(WA* image, QDHISTTABLE* table)
{
    if (!table)
        return false;
    pixel::Rgb pal[256];
    win::PaletteOf(image, pal);
    const pixel::ImageView v = win::ViewOf(image);
    std::vector<BYTE> row(size_t(v.width) * 3);
    for (int y = 0; y < v.height; ++y) {
        pixel::RowToBgr(v.kind, v.Row(y), 0, v.width, pal, row.data());
        if (!AddRowToHistogram(row.data(), v.width, table))
            return false;
    }
    return true;
}

// An optimized palette of at most `colours` entries for the image.
int BuildOptimizedPalette(WA* image, int colours, Palette256& pal, QDHISTTABLE* table)
{
    // The three steps build on each other: count the colours, reduce them to n groups in g_work,
    // then read the groups out as palette entries. 0 means failure at any step. The work area is
    // shared, so two palettes must not be built at the same time.
    if (!AddImageToHistogram(image, table))
        return 0;
    int n = ReduceHistogram(table, &g_work, colours);
    if (n <= 0)
        return 0;
    pal.count = WORD(n);
    return BuildHistogramPalette(table, pal.get(), &g_work, n);
}

// Sink for the PNG size estimate: user is the vector that collects the bytes. A failed allocation
// comes back as false, so no exception passes through the PNG writer.
bool AppendBytes(void* user, const uint8_t* bytes, size_t n)
{
    auto* v = static_cast<std::vector<uint8_t>*>(user);
    try {
        v->insert(v->end(), bytes, bytes + n);
        return true;
    } catch (...) {
        return false;
    }
}

bool ToFile(void* user, const uint8_t* bytes, size_t n) { return fwrite(bytes, 1, n, static_cast<FILE*>(user)) == n; }

void PngMessage(void*, const char* text, const char* caption)
{
    ::MessageBoxA(::GetDesktopWindow(), text, caption, MB_OK | MB_ICONEXCLAMATION);
}
void PngError(void* user, const char* text) { PngMessage(user, text, "PNG Error"); }
void PngWarning(void* user, const char* text) { PngMessage(user, text, "PNG Warning"); }
void* AllocGlobalBlock(void*, size_t size)
{
    // The block is zeroed and 64 bytes larger than asked for. Only the locked pointer is handed
    // out, which is why FreeGlobalBlock has to find the handle again.
    HGLOBAL h = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size + 64);
    return h ? ::GlobalLock(h) : nullptr;
}
void FreeGlobalBlock(void*, void* block)
{
    if (!block)
        return;
    // GlobalHandle recovers the handle from the locked pointer. The block has to be unlocked
    // before it is freed.
    HGLOBAL h = ::GlobalHandle(block);
    ::GlobalUnlock(h);
    ::GlobalFree(h);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPrepareGifDlg, CPreviewDialog)
    ON_BN_CLICKED(IDC_STD_PALETTE, OnRecomputeOption)
    ON_BN_CLICKED(IDC_OPT_PALETTE, OnRecomputeOption)
    ON_BN_CLICKED(IDC_DITHER, OnRecomputeOption)
    ON_CBN_SELCHANGE(IDC_DEPTH_LIST, OnDepthChange)
    ON_BN_CLICKED(IDC_USE_TRANS, OnUseTransChange)
    ON_BN_CLICKED(IDC_PICK_COLOR, OnPick)
    ON_BN_CLICKED(IDC_SEL_TRANS, OnSelTransChange)
    ON_BN_CLICKED(IDC_INTERLACE, OnInterlace)
    ON_BN_CLICKED(IDC_WEB_PREVIEW, OnPreviewBox)
    ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CPrepareGifDlg::CPrepareGifDlg(int templateId, int flatButtons, CWnd* parent)
    : CPreviewDialog(UINT(templateId), flatButtons, parent), m_nTemplate(templateId)
{
    m_nHelpContext = IsPng() ? 56 : 55;
}

bool CPrepareGifDlg::IsPng() const { return m_nTemplate == IDD_PREPARE_PNG; }

std::string CPrepareGifDlg::SettingsSection() const { return IsPng() ? "INTERNET_PNG" : "INTERNET_GIF"; }

CPrepareGifDlg::~CPrepareGifDlg()
{
    // The settings are stored when the dialog object goes away, so they persist after Cancel as
    // well as after a save. GIF and PNG use separate sections, and Interlace exists only in the
    // PNG one.
    if (CWinApp* app = AfxGetApp()) {
        const std::string s = SettingsSection();
        app->WriteProfileInt(s.c_str(), "StdPal", m_nStdPal);
        app->WriteProfileInt(s.c_str(), "Dither", m_bDither ? 1 : 0);
        app->WriteProfileInt(s.c_str(), "ColorDepth", m_nDepth);
        app->WriteProfileInt(s.c_str(), "UseTrans", m_bUseTrans ? 1 : 0);
        app->WriteProfileInt(s.c_str(), "ColorTrans", int(m_crTrans));
        app->WriteProfileInt(s.c_str(), "TransIndex", m_nTransIndex);
        if (IsPng())
            app->WriteProfileInt(s.c_str(), "Interlace", m_bInterlace ? 1 : 0);
    }
}

// Call before the dialog is shown: OnInitDialog fills the depth list and the panes from these
// copies. The caller's image is only read. m_source stays as given from here on, while m_after is
// replaced at each recompute, so every result starts from the full original and losses do not add
// up.
BOOL CPrepareGifDlg::SetImage(WA* image)
{
    if (!image)
        return FALSE;
    m_source = win::ImageRef(NewImageCopy(image));
    m_after = win::ImageRef(NewImageCopy(m_source.get()));
    memset(m_palette, 0, sizeof m_palette);
    // A truecolor image has no palette, so m_palette stays black until a dither fills it.
    if (m_source && image->m_nKind != WA_KIND_TRUE) {
        pixel::Rgb pal[256];
        win::PaletteOf(image, pal);
        for (int i = 0; i < 256; ++i)
            m_palette[i] = PALETTEENTRY{pal[i].r, pal[i].g, pal[i].b, 0};
    }
    return m_source && m_after;
}

void CPrepareGifDlg::DoDataExchange(CDataExchange* dx)
{
    CHelpDialog::DoDataExchange(dx);
    DDX_CBIndex(dx, IDC_DEPTH_LIST, m_nDepth);
    DDX_Check(dx, IDC_WEB_PREVIEW, m_bPreview);
    DDX_Check(dx, IDC_USE_TRANS, m_bUseTrans);
    DDX_Check(dx, IDC_DITHER, m_bDither);
    // The radio group starts at the standard palette button, so m_nStdPal is 0 for the standard
    // palette and 1 for the optimized one, despite its name.
    DDX_Radio(dx, IDC_STD_PALETTE, m_nStdPal);
    DDX_Check(dx, IDC_SEL_TRANS, m_bSelTrans);
    // The interlace box is exchanged for PNG only; DDX on a control the dialog does not have would
    // throw.
    if (IsPng())
        DDX_Check(dx, IDC_INTERLACE, m_bInterlace);
}

// Reads the list control itself and not m_nDepth, so it is right even before an UpdateData. The
// answer is the item data, not the position, because the entries offered depend on the format and
// the source kind. 0 when nothing is selected.
int CPrepareGifDlg::Target() const
{
    HWND list = ::GetDlgItem(m_hWnd, IDC_DEPTH_LIST);
    int i = int(::SendMessageA(list, CB_GETCURSEL, 0, 0));
    return i < 0 ? 0 : int(::SendMessageA(list, CB_GETITEMDATA, WPARAM(i), 0));
}

BOOL CPrepareGifDlg::OnInitDialog()
{
    m_hPickCursor = ::LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_PICK_CURSOR));
    if (CWinApp* app = AfxGetApp()) {
        const std::string s = SettingsSection();
        m_nStdPal = int(app->GetProfileInt(s.c_str(), "StdPal", 0)) ? 1 : 0;
        m_bDither = int(app->GetProfileInt(s.c_str(), "Dither", 1)) ? TRUE : FALSE;
        m_nDepth = int(app->GetProfileInt(s.c_str(), "ColorDepth", 0));
        m_bUseTrans = int(app->GetProfileInt(s.c_str(), "UseTrans", 1)) ? TRUE : FALSE;
        // The mask keeps the 24 colour bits of the stored number. The default 0x00FF0000 is blue,
        // since a COLORREF holds red in its lowest byte.
        m_crTrans = COLORREF(app->GetProfileInt(s.c_str(), "ColorTrans", 0x00FF0000)) & 0xFFFFFF;
        m_nTransIndex = int(app->GetProfileInt(s.c_str(), "TransIndex", -1));
        if (IsPng())
            m_bInterlace = int(app->GetProfileInt(s.c_str(), "Interlace", 0)) ? TRUE : FALSE;
    }
    // The list opens on its first entry whatever was stored.
    m_nDepth = 0;
    CString caption;
    caption.LoadString(IsPng() ? IDS_PREPARE_PNG : IDS_PREPARE_GIF);
    SetWindowText(caption);
    HWND list = ::GetDlgItem(m_hWnd, IDC_DEPTH_LIST);
    int targets[4];
    // DepthEntries writes up to four target depths and returns how many. With no source the list
    // stays empty and Target() gives 0.
    const int n = m_source ? web::DepthEntries(IsPng(), m_source->m_nKind, targets) : 0;
    for (int i = 0; i < n; ++i) {
        const UINT text = targets[i] == 24 ? IDS_DEPTH_24 : targets[i] == 8 ? IDS_DEPTH_8 : targets[i] == 4 ? IDS_DEPTH_4
                                                                                                          : IDS_DEPTH_1;
        CString s;
        s.LoadString(text);
        // The position comes from CB_ADDSTRING and not from i, so each depth stays attached to its
        // own text even if the list orders its strings.
        int at = int(::SendMessageA(list, CB_ADDSTRING, 0, LPARAM(s.GetString())));
        ::SendMessageA(list, CB_SETITEMDATA, WPARAM(at), LPARAM(targets[i]));
    }
    CPreviewDialog::OnInitDialog();
    m_nHelpContext = IsPng() ? 56 : 55;
    m_swatch.SubclassDlgItem(IDC_COLOR_SWATCH, this);
    m_swatch.SetColor(m_crTrans);
    HANDLE icon = ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_PICK_COLOR), IMAGE_ICON, 16, 16, 0);
    HWND pick = ::GetDlgItem(m_hWnd, IDC_PICK_COLOR);
    ::SendMessageA(pick, BM_SETIMAGE, IMAGE_ICON, LPARAM(icon));
    if (m_nFlatButtons)
        ::SetWindowLongA(pick, GWL_STYLE, ::GetWindowLongA(pick, GWL_STYLE) | BS_FLAT);
    // The panes come before the first recompute, since SetAfter passes the new image on only when
    // the after pane exists.
    CreatePanes(m_source.get(), m_after.get());
    if (m_bPreview)
        ApplyColorDepth();
    if (m_source) {
        // Both labels start with the uncompressed size of the source, stored bytes per row times
        // height. OnDepthChange then replaces the second one when the preview is on and a
        // recompute gets through.
        const std::string size = web::FormatByteSize((long long)m_source->m_nBytesPerRow * m_source->GetH());
        SetDlgItemText(IDC_SIZE_BEFORE, size.c_str());
        SetDlgItemText(IDC_SIZE_AFTER, size.c_str());
    }
    OnUseTransChange();
    OnDepthChange();
    // Until this is set, OnDepthChange and ApplyColorDepth skip their own UpdateData(TRUE), so the
    // set-up calls above do not depend on it. From here on each handler reads the controls back
    // first.
    m_bExchanged = TRUE;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SEL_TRANS), m_pSelection != nullptr);
    UpdateData(FALSE);
    return TRUE;
}

void CPrepareGifDlg::OnDepthChange()
{
    if (m_bExchanged)
        UpdateData(TRUE);
    if (m_source) {
        // Enables only the options that matter for the chosen depth, before the recompute, so the
        // controls match the picture about to be shown.
        const web::DepthControls c = web::ControlsFor(Target(), m_source->m_nKind);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_STD_PALETTE), c.palette);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_OPT_PALETTE), c.palette);
        ::EnableWindow(::GetDlgItem(m_hWnd, IDC_DITHER), c.dither);
    }
    if (m_bPreview)
        ApplyColorDepth();
}

void CPrepareGifDlg::OnRecomputeOption()
{
    UpdateData(TRUE);
    if (m_bPreview)
        ApplyColorDepth();
}

// Interlacing leaves the pixels alone but changes how the PNG compresses, so the size has to be
// worked out again.
void CPrepareGifDlg::OnInterlace()
{
    UpdateData(TRUE);
    ApplyColorDepth();
}

void CPrepareGifDlg::OnPreviewBox() { UpdateData(TRUE); }

// Takes ownership of the image. The pane is handed the new pointer right after m_after lets go of
// the old image, with nothing drawn in between, and m_after must keep the image alive as long as
// the pane shows it.
void CPrepareGifDlg::SetAfter(WA* image)
{
    m_after = win::ImageRef(image);
    if (m_pAfter)
        m_pAfter->SetImage(m_after.get(), FALSE);
}

// Brings m_after in line with the chosen depth, then refreshes the compressed size. RecomputeFor
// compares the target with the source and current kinds and picks the cheapest step: nothing, a
// plain copy of the source, a dither, or the size alone. When a copy or dither fails it returns
// early, so the old picture and size stay on screen.
void CPrepareGifDlg::ApplyColorDepth()
{
    if (!m_source || !m_after)
        return;
    if (m_bExchanged)
        UpdateData(TRUE);
    const int target = Target();
    switch (web::RecomputeFor(target, m_source->m_nKind, m_after->m_nKind)) {
    case web::Recompute::Nothing:
        return;
    case web::Recompute::CopySource: {
        WA* copy = NewImageCopy(m_source.get());
        if (!copy)
            return;
        SetAfter(copy);
        // m_palette must always describe m_after, because the writers and the colour picker look
        // colours up there. A truecolor copy has none to fetch.
        if (pixel::IsPaletted(copy->m_nKind) || copy->m_nKind == WA_KIND_GRAY)
            copy->GetPaletteEntries(0, 256, m_palette);
        break;
    }
    case web::Recompute::Dither: {
        CWaitCursor wait;
        if (!Dither(target))
            return;
        break;
    }
    case web::Recompute::EstimateOnly:
        break;
    }
    SetDlgItemText(IDC_SIZE_AFTER, web::FormatByteSize(EstimateSize()).c_str());
}

// Reduces the source to target bits in three stages: choose the palette, create the ditherer for
// it, then convert row by row into a new image. m_after is replaced only after the last row has
// succeeded, so a failure midway leaves the shown picture as it was.
bool CPrepareGifDlg::Dither(int target)
{
    HistogramHolder h;
    h.histogram = CreateColorHistogram();
    h.table = h.histogram ? GetHistogramTable(h.histogram) : nullptr;
    // The histogram is required even for the standard palettes, because the ditherer is given the
    // table's id in every case.
    if (!h.histogram || !h.table)
        return false;
    WA* source = m_source.get();
    const int W = source->GetW(), H = source->GetH();
    Palette256 pal;
    pixel::Rgb rgb[256];
    DWORD flags = m_bDither ? QDDTH_DIFFUSE : 0;
    int colours = 0, kind = 0;
    // One bit uses the fixed black and white pair, so the choice between standard and optimized
    // palette has no effect here.
    if (target == 1) {
        web::BlackWhitePalette(rgb);
        colours = 2;
        kind = WA_KIND_BW;
    } else {
        const bool optimized = m_nStdPal == 1;
        flags |= QDDTH_USEPALETTE | (optimized ? (QDDTH_USETABLE | QDDTH_MAPCOLORS) : QDDTH_MAPCOLORS);
        if (optimized) {
            // An 8-bit result asks for at most 255 colours, so at least one of the 256 entries is
            // left over. A 4-bit result may use all 16. Entries past the returned count are set to
            // black below.
            colours = BuildOptimizedPalette(source, target == 8 ? 255 : 16, pal, h.table);
            if (colours <= 0)
                return false;
            for (int i = 0; i < 256; ++i)
                rgb[i] = i < colours ? pixel::Rgb{pal.entries[i].peRed, pal.entries[i].peGreen, pal.entries[i].peBlue}
                                     : pixel::Rgb{0, 0, 0};
        } else if (target == 8) {
            web::StandardPalette216(rgb);
            colours = 216;
        } else {
            web::StandardPalette16(rgb);
            colours = 16;
        }
        kind = target == 8 ? WA_KIND_PAL8 : WA_KIND_PAL4;
    }
    for (int i = 0; i < 256; ++i)
        m_palette[i] = PALETTEENTRY{rgb[i].r, rgb[i].g, rgb[i].b, 0};
    // The ditherer gets the same colours as m_palette, but count limits it to those in use. For
    // the standard 8-bit palette that is 216, so indices 216 to 255 do not come from the dither.
    pal.count = WORD(colours);
    memcpy(pal.entries, m_palette, sizeof m_palette);
    // Going to black and white, a paletted or grey source is dithered on grey values; truecolor
    // goes in as BGR. The input type given to the ditherer and the row conversion in the loop must
    // follow the same flag.
    const bool grey = target == 1 && source->m_nKind != WA_KIND_TRUE;
    DithererHolder d;
    d.d = CreateDitherer(grey ? QDDTH_INPUT_GREY : QDDTH_INPUT_BGR, colours, flags, h.table->dwTableId, pal.get(),
                         nullptr, nullptr, nullptr, W - 1, nullptr);
    if (!d.d)
        return false;
    WA* out = nullptr;
    try {
        out = new WA(kind, W, H, m_palette);
    } catch (...) {
        return false;
    }
    // Owns the new image from here on, so the early return in the loop frees it. release() hands
    // it to SetAfter at the end.
    win::ImageRef result(out);
    pixel::Rgb srcPal[256];
    win::PaletteOf(source, srcPal);
    const pixel::ImageView from = win::ViewOf(source), to = win::ViewOf(out);
    // The input buffer is sized for three bytes a pixel, which also covers the grey case. The
    // ditherer returns one index byte per pixel, and PackIndexRow then packs these to the bit
    // depth of the result.
    std::vector<BYTE> input(size_t(W) * 3), index(static_cast<size_t>(W));
    for (int y = 0; y < H; ++y) {
        if (grey)
            web::GreyDitherRow(from.kind, from.Row(y), W, srcPal, input.data());
        else
            pixel::RowToBgr(from.kind, from.Row(y), 0, W, srcPal, input.data());
        if (!DitherRow(input.data(), index.data(), d.d))
            return false;
        web::PackIndexRow(kind, index.data(), W, to.Row(y));
    }
    out->SetPaletteEntries(0, 256, m_palette);
    SetAfter(result.release());
    return true;
}

win::ImageRef CPrepareGifDlg::MarkedAfter(int& transparent, bool forEstimate)
{
    // Without a selection to mark, the picked index alone is the transparent one, and the shared
    // after image goes out unchanged. Callers must not write to what they get back, since it may
    // be the image on screen.
    transparent = m_bUseTrans ? m_nTransIndex : -1;
    if (forEstimate || !m_bSelTrans || !m_pSelection)
        return win::ImageRef::Share(m_after.get());
    // The after image itself stays as the preview shows it: the selection is marked on a
    // copy for each write.
    win::ImageRef copy(NewImageCopy(m_after.get()));
    if (!copy)
        return copy;
    std::vector<uint8_t> mask;
    const int W = copy->GetW(), H = copy->GetH();
    // The mask covers the whole image, one byte per pixel and W bytes per row, which is why the
    // view below uses W as its stride. An inverted selection is passed on as such. An empty
    // reference returned from here makes the writers report failure.
    if (!SelectionMaskOver(m_pSelection, QNRect{0, 0, W, H}, IsFrgInverted(m_pSelection) != FALSE, mask))
        return win::ImageRef();
    pixel::Rgb pal[256];
    ToRgb(m_palette, pal);
    web::MarkOptions o;
    o.useTransparent = m_bUseTrans != FALSE;
    o.transparentIndex = m_nTransIndex;
    o.transparentColour = m_crTrans;
    pixel::ImageView maskView{mask.data(), ptrdiff_t(W), W, H, pixel::kGrey};
    // The index is decided while marking and replaces the one set at the top, so callers must use
    // this output and not m_nTransIndex.
    transparent = web::MarkSelectionTransparent(win::ViewOf(copy.get()), maskView, pal, o);
    return copy;
}

// Writes one frame: first the file header with the given palette, then the image with its
// transparent index, -1 for none. It reports failure only by its result and shows no message,
// which lets EstimateSize use it for a trial write.
bool CPrepareGifDlg::WriteGif(const char* path)
{
    int transparent = -1;
    win::ImageRef image = MarkedAfter(transparent, false);
    bool ok = false;
    if (image) {
        HGIFRW h = initReadWrite();
        if (h) {
            CGifSourceWA source(image.get());
            ok = WriteFileHeader(path, &source, 0, GIFREEL_PAL_GIVEN, m_palette, 0, h) &&
                 WriteAnimGIFframe(path, &source, 1, 0, 0, 0, transparent, GIFREEL_PAL_GIVEN, m_palette, FALSE, h);
            // endReadWrite stands first so that it runs even after a failed write; the other order
            // would skip it and leave the handle open.
            ok = endReadWrite(h) && ok;
        }
    }
    return ok;
}

bool CPrepareGifDlg::WritePng(const char* path)
{
    int transparent = -1;
    win::ImageRef image = MarkedAfter(transparent, false);
    bool ok = false;
    if (image) {
        FILE* f = fopen(path, "wb");
        if (f) {
            web::PngSink sink;
            sink.user = f;
            sink.write = ToFile;
            sink.error = PngError;
            sink.warning = PngWarning;
            sink.alloc = AllocGlobalBlock;
            sink.free = FreeGlobalBlock;
            web::PngOptions o;
            o.interlace = m_bInterlace != FALSE;
            const bool selTrans = m_bSelTrans && m_pSelection;
            // Truecolor has no index, so transparency is declared as one colour: the picked one,
            // or black when only the selection is made transparent. Paletted and grey images use
            // the index from MarkedAfter.
            if (image->m_nKind == WA_KIND_TRUE) {
                o.transparentColour = m_bUseTrans || selTrans;
                const COLORREF c = m_bUseTrans ? m_crTrans : 0;
                o.colour = pixel::Rgb{GetRValue(c), GetGValue(c), GetBValue(c)};
            } else {
                o.transparentIndex = transparent;
            }
            pixel::Rgb pal[256];
            ToRgb(m_palette, pal);
            ok = web::WritePng(win::ViewOf(image.get()), pal, o, sink);
            // fclose comes first so the file is closed whatever happened before. Its result counts
            // too, because buffered bytes may reach the disk only here and a full disk would show
            // up no earlier.
            ok = fclose(f) == 0 && ok;
        }
    }
    return ok;
}

// Finds the size by really compressing the after image: a PNG into memory, a GIF into a temporary
// file. If that fails, the answer is the uncompressed size. The PNG trial does not mark the
// selection, so its figure is for the image without it.
long long CPrepareGifDlg::EstimateSize()
{
    if (!m_after)
        return 0;
    const long long plain = (long long)m_after->m_nBytesPerRow * m_after->GetH();
    if (IsPng()) {
        std::vector<uint8_t> bytes;
        web::PngSink sink;
        sink.user = &bytes;
        sink.write = AppendBytes;
        web::PngOptions o;
        o.interlace = m_bInterlace != FALSE;
        if (m_bUseTrans) {
            if (m_after->m_nKind == WA_KIND_TRUE) {
                o.transparentColour = true;
                o.colour = pixel::Rgb{GetRValue(m_crTrans), GetGValue(m_crTrans), GetBValue(m_crTrans)};
            } else {
                o.transparentIndex = m_nTransIndex;
            }
        }
        pixel::Rgb pal[256];
        ToRgb(m_palette, pal);
        return web::WritePng(win::ViewOf(m_after.get()), pal, o, sink) ? (long long)bytes.size() : plain;
    }
    // The GIF through a temporary file beside the program.
    CWaitCursor wait;
    // The extra 16 bytes leave room for the file name. The path takes at most 260 characters with
    // its end, so the last backslash is at index 258 or lower; the name's 12 bytes then end at
    // index 270, inside the 276.
    char path[MAX_PATH + 16] = {};
    DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    char* slash = strrchr(path, '\\');
    if (!n || !slash)
        return plain;
    strcpy(slash + 1, "prepGif.tmp");
    long long size = 0;
    if (WriteGif(path)) {
        WIN32_FILE_ATTRIBUTE_DATA a{};
        if (::GetFileAttributesExA(path, GetFileExInfoStandard, &a))
            size = (long long)a.nFileSizeLow;
    }
    ::DeleteFileA(path);
    return size > 0 ? size : plain;
}

// The base OnOK is not called, so the dialog stays open and the picture can be saved again with
// other settings. The writers only report failure; deleting the file and telling the user happen
// here.
void CPrepareGifDlg::OnOK()
{
    UpdateData(TRUE);
    CString filter;
    filter.LoadString(IsPng() ? IDS_PNG_FILTER : IDS_GIF_FILTER);
    CWebSaveBox dlg(m_strPicturePath, IsPng() ? "PNG" : "GIF", filter, this);
    if (dlg.DoModal() != IDOK)
        return;
    CWaitCursor wait;
    const CString path = dlg.GetPathName();
    if (!(IsPng() ? WritePng(path) : WriteGif(path))) {
        // No half-written file is left behind as if it were the picture.
        ::DeleteFileA(path);
        AfxMessageBox(IDS_FILE_WRITE_ERROR, MB_OK | MB_ICONEXCLAMATION);
    }
}

void CPrepareGifDlg::SetOverlay()
{
    if (!m_pAfter)
        return;
    // Passes the pane what to show as transparent. An index or colour of -1 and a null selection
    // stand for a part that is switched off, so either kind of transparency can be shown without
    // the other.
    m_pAfter->SetTransparency(m_bSelTrans || m_bUseTrans, m_bUseTrans ? m_nTransIndex : -1,
                              m_bUseTrans ? m_crTrans : COLORREF(-1), m_bSelTrans ? m_pSelection : nullptr);
}

void CPrepareGifDlg::OnUseTransChange()
{
    UpdateData(TRUE);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_PICK_COLOR), m_bUseTrans);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_COLOR_SWATCH), m_bUseTrans);
    SetOverlay();
}

void CPrepareGifDlg::OnSelTransChange()
{
    UpdateData(TRUE);
    SetOverlay();
}

// Starts the picking mode that OnLButtonUp ends. The capture sends the next button release to the
// dialog even when the mouse is over the after pane. While it lasts Windows sends no WM_SETCURSOR,
// so the pick cursor stays.
void CPrepareGifDlg::OnPick()
{
    m_hPrevCapture = ::SetCapture(m_hWnd);
    m_bPicking = TRUE;
    m_hPrevCursor = ::SetCursor(m_hPickCursor ? m_hPickCursor : ::LoadCursor(nullptr, IDC_CROSS));
}

void CPrepareGifDlg::OnLButtonUp(UINT flags, CPoint pt)
{
    if (m_bPicking) {
        m_bPicking = FALSE;
        if (m_hPrevCapture)
            ::SetCapture(m_hPrevCapture);
        else
            ::ReleaseCapture();
        m_hPrevCapture = nullptr;
        ::SetCursor(m_hPrevCursor);
        // A release outside the after pane, or one where no colour can be read, ends the picking
        // with no index but keeps the previous colour.
        m_nTransIndex = -1;
        // The point arrives in the dialog's client coordinates, while WindowFromPoint and
        // PickColor take screen coordinates.
        POINT screen{pt.x, pt.y};
        ::ClientToScreen(m_hWnd, &screen);
        int value = 0;
        if (m_pAfter && ::WindowFromPoint(screen) == m_pAfter->m_hWnd && m_pAfter->PickColor(screen, &value)) {
            m_crTrans = COLORREF(value);
            // For a truecolor image the value is the colour itself; otherwise its low byte is a
            // palette index. A value of 5 where entry 5 is pure red gives index 5 and the colour
            // 0x0000FF.
            if (m_after && m_after->m_nKind != WA_KIND_TRUE) {
                m_nTransIndex = value & 0xFF;
                const PALETTEENTRY& e = m_palette[m_nTransIndex];
                m_crTrans = RGB(e.peRed, e.peGreen, e.peBlue);
            }
        }
        m_swatch.SetColor(m_crTrans);
        UpdateData(TRUE);
        SetOverlay();
    }
    CHelpDialog::OnLButtonUp(flags, pt);
}
