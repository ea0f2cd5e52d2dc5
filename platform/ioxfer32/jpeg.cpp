// JPEG files through libjpeg-turbo: baseline and progressive, grey, colour and CMYK read
// (the scans of a progressive file with progress and cancel); grey or colour written at
// the quality of the options. Damaged data ends the read with a failure instead of a
// grey-filled picture.
//
// libjpeg reports errors through our error manager, which longjmps: the functions that
// call setjmp hold no object with a destructor.
#include "codec.h"

#include <algorithm>
#include <chrono>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace iox {

namespace {

struct JpegErr {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool writeFailed = false;
    Failure failure = Failure::Corrupt;  // why a read ended early
};

void JpegErrorExit(j_common_ptr cinfo)
{
    JpegErr* err = reinterpret_cast<JpegErr*>(cinfo->err);
    switch (cinfo->err->msg_code) {
    // Valid files of variants this decoder does not read: lossless and hierarchical
    // frames, 12-bit samples, unusual component counts or colour spaces.
    case JERR_SOF_UNSUPPORTED:
    case JERR_BAD_PRECISION:
    case JERR_ARITH_NOTIMPL:
    case JERR_NOT_COMPILED:
    case JERR_CONVERSION_NOTIMPL:
    case JERR_COMPONENT_COUNT:
        err->failure = Failure::Unsupported;
        break;
    case JERR_OUT_OF_MEMORY:
        err->failure = Failure::NoMemory;
        break;
    default:
        break;
    }
    longjmp(err->jump, 1);
}

// Warnings mean damaged data (a cut-off file, a bad marker, a corrupt entropy segment):
// refuse the file rather than show a partly invented picture. A few harmless ones pass.
void JpegEmit(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    int code = cinfo->err->msg_code;
    if (code == JWRN_EXTRANEOUS_DATA || code == JWRN_ADOBE_XFORM || code == JWRN_JFIF_MAJOR)
        return;
    longjmp(reinterpret_cast<JpegErr*>(cinfo->err)->jump, 1);
}

void JpegOutput(j_common_ptr) {}

void InitErr(JpegErr& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = JpegErrorExit;
    err.pub.emit_message = JpegEmit;
    err.pub.output_message = JpegOutput;
}

// More scans than any encoder writes: such a file only makes the decoder redo its
// coefficients over and over.
constexpr int kMaxScans = 1000;

// The decoder's progress hook while it takes in the scans of a progressive file (all of
// them are read before the first row comes out): reports how much of the file is read,
// honours a cancel and refuses an absurd number of scans.
struct ScanMonitor {
    jpeg_progress_mgr pub;
    JpegErr* err;
    Progress* progress;
    size_t fileSize;
    std::chrono::steady_clock::time_point nextReport;
    bool reported = false;
};

void MonitorScans(j_common_ptr common)
{
    j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
    ScanMonitor* m = reinterpret_cast<ScanMonitor*>(cinfo->progress);
    if (cinfo->input_scan_number > kMaxScans) {
        m->err->failure = Failure::Corrupt;
        longjmp(m->err->jump, 1);
    }
    // The caller's function takes messages off the queue: a few calls a second suffice.
    const auto now = std::chrono::steady_clock::now();
    if (m->reported && now < m->nextReport)
        return;
    m->reported = true;
    m->nextReport = now + std::chrono::milliseconds(50);
    const size_t read = m->fileSize - (cinfo->src ? cinfo->src->bytes_in_buffer : 0);
    if (!m->progress->Report(int(read), int(m->fileSize))) {
        m->err->failure = Failure::Cancelled;
        longjmp(m->err->jump, 1);
    }
}

struct DecompressHolder {
    jpeg_decompress_struct cinfo;
    bool created = false;
    ~DecompressHolder() { if (created) jpeg_destroy_decompress(&cinfo); }
};

struct Destination {
    jpeg_destination_mgr pub;
    ByteStream* out;
    JpegErr* err;
    JOCTET buffer[65536];
};

void DestInit(j_compress_ptr cinfo)
{
    Destination* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
}

boolean DestEmpty(j_compress_ptr cinfo)
{
    Destination* d = reinterpret_cast<Destination*>(cinfo->dest);
    if (!d->out->Write(d->buffer, sizeof d->buffer)) {
        d->err->writeFailed = true;
        longjmp(d->err->jump, 1);
    }
    d->pub.next_output_byte = d->buffer;
    d->pub.free_in_buffer = sizeof d->buffer;
    return TRUE;
}

void DestTerm(j_compress_ptr cinfo)
{
    Destination* d = reinterpret_cast<Destination*>(cinfo->dest);
    size_t n = sizeof d->buffer - d->pub.free_in_buffer;
    if (n && !d->out->Write(d->buffer, n)) {
        d->err->writeFailed = true;
        longjmp(d->err->jump, 1);
    }
}

struct CompressHolder {
    jpeg_compress_struct cinfo;
    bool created = false;
    ~CompressHolder() { if (created) jpeg_destroy_compress(&cinfo); }
};

bool Decode(jpeg_decompress_struct* cinfo, JpegErr* err, ScanMonitor* monitor, ByteSpan in, ImageSink& sink,
            FileOptions& opt, Progress& progress, std::vector<uint8_t>& cmyk)
{
    if (setjmp(err->jump))
        return false;
    jpeg_mem_src(cinfo, in.data, (unsigned long)in.size);
    jpeg_read_header(cinfo, TRUE);
    cinfo->progress = &monitor->pub;
    ImageDesc desc;
    desc.width = int(cinfo->image_width);
    desc.height = int(cinfo->image_height);
    bool isCmyk = false;
    if (cinfo->num_components == 1) {
        cinfo->out_color_space = JCS_GRAYSCALE;
        desc.kind = kGrey;
        GreyPalette(desc.palette, 256);
        desc.paletteEntries = 256;
    } else if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK) {
        cinfo->out_color_space = JCS_CMYK;
        desc.kind = kTrue;
        isCmyk = true;
    } else {
        cinfo->out_color_space = JCS_EXT_BGR;
        desc.kind = kTrue;
    }
    if (cinfo->saw_JFIF_marker && cinfo->X_density && cinfo->Y_density) {
        if (cinfo->density_unit == 1) {
            desc.dpiX = cinfo->X_density;
            desc.dpiY = cinfo->Y_density;
        } else if (cinfo->density_unit == 2) {
            desc.dpiX = int(cinfo->X_density * 254 / 100.0 + 0.5);
            desc.dpiY = int(cinfo->Y_density * 254 / 100.0 + 0.5);
        }
    }
    opt.fileKind = desc.kind;
    opt.jpegProgressive = cinfo->progressive_mode != 0;
    RasterView img = sink.Create(desc);
    jpeg_start_decompress(cinfo);
    // From here on rows report progress.
    cinfo->progress = nullptr;
    if (int(cinfo->output_width) != img.width || int(cinfo->output_height) != img.height)
        return false;
    if (isCmyk)
        cmyk.resize(size_t(img.width) * 4);
    bool inverted = cinfo->saw_Adobe_marker != 0;
    while (cinfo->output_scanline < cinfo->output_height) {
        int y = int(cinfo->output_scanline);
        if (!isCmyk) {
            // Sixteen rows at a time, decoded straight into the image's rows (a call hands
            // back the rows of one band of the library's, often fewer than asked for).
            constexpr int kRowsPerStep = 16;
            JSAMPROW rows[kRowsPerStep];
            const int want = std::min(kRowsPerStep, img.height - y);
            for (int i = 0; i < want; ++i)
                rows[i] = img.TopRow(y + i);
            for (int done = 0; done < want;) {
                const JDIMENSION got = jpeg_read_scanlines(cinfo, rows + done, JDIMENSION(want - done));
                if (got == 0)
                    return false;
                done += int(got);
            }
            progress.CheckStep(y, img.height);
            continue;
        }
        JSAMPROW row = cmyk.data();
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1)
            return false;
        {
            // Adobe writes CMYK inverted (0 = full ink); plain CMYK the other way round.
            uint8_t* dst = img.TopRow(y);
            const uint8_t* s = cmyk.data();
            for (int x = 0; x < img.width; ++x, s += 4, dst += 3) {
                int c = s[0], m = s[1], yl = s[2], k = s[3];
                if (!inverted)
                    c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
                dst[0] = uint8_t(yl * k / 255);
                dst[1] = uint8_t(m * k / 255);
                dst[2] = uint8_t(c * k / 255);
            }
        }
        progress.CheckStep(y, img.height);
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

bool Encode(jpeg_compress_struct* cinfo, JpegErr* err, Destination* dest, const ImageDesc& desc,
            const RasterView& image, const FileOptions& opt, Progress& progress, std::vector<uint8_t>& bgr)
{
    if (setjmp(err->jump))
        return false;
    cinfo->dest = &dest->pub;
    cinfo->image_width = JDIMENSION(desc.width);
    cinfo->image_height = JDIMENSION(desc.height);
    bool grey = desc.kind == kGrey;
    cinfo->input_components = grey ? 1 : 3;
    cinfo->in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    jpeg_set_defaults(cinfo);
    int q = opt.jpegQuality < 1 ? 1 : opt.jpegQuality > 100 ? 100 : opt.jpegQuality;
    jpeg_set_quality(cinfo, q, TRUE);
    if (desc.dpiX > 0 && desc.dpiY > 0 && desc.dpiX <= 65535 && desc.dpiY <= 65535) {
        cinfo->density_unit = 1;
        cinfo->X_density = UINT16(desc.dpiX);
        cinfo->Y_density = UINT16(desc.dpiY);
    }
    jpeg_start_compress(cinfo, TRUE);
    bool convert = desc.kind != kTrue && !grey;
    if (convert)
        bgr.resize(size_t(desc.width) * 3);
    for (int y = 0; y < desc.height; ++y) {
        JSAMPROW row = image.TopRow(y);
        if (convert) {
            pixel::RowToBgr(desc.kind, row, 0, desc.width, desc.palette, bgr.data());
            row = bgr.data();
        }
        jpeg_write_scanlines(cinfo, &row, 1);
        progress.CheckStep(y, desc.height);
    }
    jpeg_finish_compress(cinfo);
    return true;
}

}  // namespace

bool IsJpeg(ByteSpan in) { return in.size >= 3 && in.data[0] == 0xFF && in.data[1] == 0xD8 && in.data[2] == 0xFF; }

void ReadJpeg(ByteSpan in, ImageSink& sink, FileOptions& opt, Progress& progress)
{
    if (in.size > 0x7FFFFFFF)
        throw IoError(Failure::TooLarge);
    JpegErr err;
    InitErr(err);
    DecompressHolder h;
    h.cinfo.err = &err.pub;
    jpeg_create_decompress(&h.cinfo);
    h.created = true;
    ScanMonitor monitor{};
    monitor.pub.progress_monitor = MonitorScans;
    monitor.err = &err;
    monitor.progress = &progress;
    monitor.fileSize = in.size;
    std::vector<uint8_t> cmyk;
    if (!Decode(&h.cinfo, &err, &monitor, in, sink, opt, progress, cmyk))
        throw IoError(err.failure, "JPEG file not read");
}

void WriteJpeg(const ImageDesc& desc, const RasterView& image, const FileOptions& opt, ByteStream& out, Progress& progress)
{
    JpegErr err;
    InitErr(err);
    CompressHolder h;
    h.cinfo.err = &err.pub;
    jpeg_create_compress(&h.cinfo);
    h.created = true;
    std::unique_ptr<Destination> dest(new Destination);
    dest->pub.init_destination = DestInit;
    dest->pub.empty_output_buffer = DestEmpty;
    dest->pub.term_destination = DestTerm;
    dest->out = &out;
    dest->err = &err;
    std::vector<uint8_t> bgr;
    if (!Encode(&h.cinfo, &err, dest.get(), desc, image, opt, progress, bgr))
        throw IoError(err.writeFailed ? Failure::WriteFailed : Failure::NoMemory, "JPEG write failed");
}

}  // namespace iox
