// zyjpeg40.dll: JPEG streams over libjpeg-turbo through the caller's stream objects.
//
// libjpeg reports errors through an error manager that longjmps back into the function
// that called it. Those functions (the *C helpers below) hold no object with a destructor;
// their callers turn a failure into a C++ exception. The stream callbacks catch whatever a
// caller's stream throws, so no exception crosses libjpeg's C frames.
#include "zyjpeg40.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Writes and reads JPEG images one row at a time, with libjpeg pulling and pushing bytes through
// the buffer of a caller's stream. A compressor writes the settings in its constructor, takes
// exactly image-height rows and is then closed by Finish; a decompressor reads the header in its
// constructor and then gives rows until the image ends. Each keeps its libjpeg object, error
// manager and stream link in one heap state. An error jumps back to the running *C helper, which
// returns false, and the method above it throws with the stored message.
constexpr int kStreamBuffer = 16384;

// pub must stay the first member: cinfo->err points at it and ErrorExit casts that pointer back to
// the whole struct. The jump target is valid only while the helper that called setjmp is still
// running, so each helper sets it anew.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr cinfo)
{
    // The text is formatted before the jump, because the callers build their exception from it.
    // libjpeg requires that this function does not return.
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings are damaged data: refuse the stream rather than invent pixels.
void EmitMessage(j_common_ptr cinfo, int level)
{
    // Levels of 0 and above are trace messages; warnings come as -1.
    if (level >= 0)
        return;
    int code = cinfo->err->msg_code;
    // These three concern stray bytes before a marker, the JFIF version and the Adobe transform
    // code, and reading goes on after them.
    if (code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM)
        return;
    ErrorExit(cinfo);
}

// The library's default would print to stderr.
void OutputMessage(j_common_ptr) {}

void InitErrors(ErrorManager& err)
{
    // jpeg_std_error fills every handler, so the replacements must come after it. The empty
    // message lets callers copy the text even when nothing failed.
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
    err.message[0] = 0;
}

}  // namespace

// ---- allocator and exceptions --------------------------------------------------------

extern "C" void* ZyOperatorNew(unsigned int size)
{
    // The limit keeps the added 8 bytes from wrapping where size_t has 32 bits. Failure is
    // returned as null, and NewStreamBuffer turns it into std::bad_alloc.
    if (size > 0x7FFFFFF0u)
        return nullptr;
    unsigned char* p = static_cast<unsigned char*>(std::malloc(size_t(size) + 8));
    if (!p)
        return nullptr;
    // The size sits in bytes 4 to 7 of an 8-byte prefix: a request for 100 allocates 108 and
    // returns the address at offset 8.
    std::memcpy(p + 4, &size, 4);
    return p + 8;
}

extern "C" void ZyOperatorDelete(void* block)
{
    // Accepts only null or a pointer from ZyOperatorNew, since it steps back over the prefix to
    // reach the address malloc gave.
    if (block)
        std::free(static_cast<unsigned char*>(block) - 8);
}

extern "C" void zy_standard_new_handler(void)
{
    throw std::bad_alloc();
}

ZyRangeExcept::ZyRangeExcept(const char* what) : std::out_of_range(what) {}
ZyJExcept::ZyJExcept(const char* what) : std::runtime_error(what) {}

namespace {
BYTE* NewStreamBuffer()
{
    void* p = ZyOperatorNew(kStreamBuffer);
    if (!p)
        zy_standard_new_handler();
    return static_cast<BYTE*>(p);
}
}  // namespace

ZyJOStream::ZyJOStream() : m_pBuffer(NewStreamBuffer()), m_nBufferSize(kStreamBuffer) {}
ZyJOStream::~ZyJOStream() { ZyOperatorDelete(m_pBuffer); }
ZyJIStream::ZyJIStream() : m_pBuffer(NewStreamBuffer()), m_nBufferSize(kStreamBuffer) {}
// A copy gets a fresh buffer without the contents; sharing one would make both destructors free
// it.
ZyJIStream::ZyJIStream(const ZyJIStream&) : m_pBuffer(NewStreamBuffer()), m_nBufferSize(kStreamBuffer) {}
ZyJIStream::~ZyJIStream() { ZyOperatorDelete(m_pBuffer); }

// ---- compression ----------------------------------------------------------------------

struct ZyJCompressorState {
    // cinfo stores the addresses of err and dest, so the three live together and must not be moved
    // or copied once set up.
    jpeg_compress_struct cinfo;
    ErrorManager err;
    jpeg_destination_mgr dest;
    ZyJOStream* out = nullptr;
    int rows = 0;
    // Set once jpeg_create_compress has returned; before that there is nothing for
    // jpeg_destroy_compress to release.
    bool started = false;
    bool finished = false;
    // Stays set after an error, which bars further rows and keeps the destructor from finishing
    // the file.
    bool failed = false;
    int finishOnDestroy = 0;
};

namespace {

ZyJCompressorState* StateOf(j_compress_ptr cinfo)
{
    return static_cast<ZyJCompressorState*>(cinfo->client_data);
}

// Hands `count` bytes of the buffer to the caller's stream; false when it took fewer.
bool Deliver(ZyJOStream* out, int count)
{
    if (count <= 0)
        return true;
    // A throwing stream and a short write both come back as false, which the callers report as a
    // libjpeg write error.
    try {
        return out->Write(out->Buffer(), count) == count;
    } catch (...) {
        return false;
    }
}

void InitDestination(j_compress_ptr cinfo)
{
    ZyJOStream* out = StateOf(cinfo)->out;
    cinfo->dest->next_output_byte = out->Buffer();
    cinfo->dest->free_in_buffer = size_t(out->BufferSize());
}

boolean EmptyOutput(j_compress_ptr cinfo)
{
    ZyJOStream* out = StateOf(cinfo)->out;
    // libjpeg calls this when the buffer is full, so the whole buffer is written and
    // free_in_buffer is not consulted.
    if (!Deliver(out, out->BufferSize()))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    cinfo->dest->next_output_byte = out->Buffer();
    cinfo->dest->free_in_buffer = size_t(out->BufferSize());
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    ZyJOStream* out = StateOf(cinfo)->out;
    // Only the used part remains to be written: with 16384 bytes and 16000 free, that is 384. A
    // count of 0 writes nothing.
    int count = out->BufferSize() - int(cinfo->dest->free_in_buffer);
    if (!Deliver(out, count))
        ERREXIT(cinfo, JERR_FILE_WRITE);
    try {
        out->Flush();
    } catch (...) {
        ERREXIT(cinfo, JERR_FILE_WRITE);
    }
}

// The JFIF density unit for a resolution unit of the codec.
UINT8 DensityUnit(int unit)
{
    // Unit 0 means that the densities give only the pixel aspect ratio.
    return unit == ZYJ_RES_INCH ? 1 : unit == ZYJ_RES_CM ? 2 : 0;
}
UINT16 Density(int d)
{
    // The JFIF field is 16 bits wide and must not be 0. Clamping turns 70000 into 65535, where a
    // plain cast would give 4464.
    return UINT16(d < 1 ? 1 : d > 65535 ? 65535 : d);
}

bool StartC(ZyJCompressorState* s, const ZyJOutParams* p, int quality, int unit, int xd, int yd)
{
    if (setjmp(s->err.jump))
        return false;
    jpeg_create_compress(&s->cinfo);
    s->started = true;
    // Set after creation, because jpeg_create_compress clears the struct apart from err and
    // client_data.
    s->cinfo.dest = &s->dest;
    s->cinfo.image_width = JDIMENSION(p->width);
    s->cinfo.image_height = JDIMENSION(p->height);
    s->cinfo.input_components = p->components;
    s->cinfo.in_color_space = p->components == 3 ? JCS_RGB : JCS_GRAYSCALE;
    // The order matters from here: the defaults depend on in_color_space, and jpeg_set_colorspace
    // resets the sampling factors and the JFIF flag, so the caller's values for those must follow
    // it.
    jpeg_set_defaults(&s->cinfo);
    jpeg_set_colorspace(&s->cinfo, p->components == 3 ? JCS_YCbCr : JCS_GRAYSCALE);
    // TRUE limits the quantisation values to 255, as baseline JPEG needs.
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    if (p->sampling) {
        for (int c = 0; c < p->components; ++c) {
            s->cinfo.comp_info[c].h_samp_factor = p->sampling[c].h;
            s->cinfo.comp_info[c].v_samp_factor = p->sampling[c].v;
        }
    }
    if (p->mode == ZYJ_MODE_PROGRESSIVE)
        jpeg_simple_progression(&s->cinfo);
    s->cinfo.optimize_coding = p->optimize ? TRUE : FALSE;
    s->cinfo.write_JFIF_header = p->jfif ? TRUE : FALSE;
    s->cinfo.density_unit = DensityUnit(unit);
    s->cinfo.X_density = Density(xd);
    s->cinfo.Y_density = Density(yd);
    jpeg_start_compress(&s->cinfo, TRUE);
    return true;
}

bool PutRowC(ZyJCompressorState* s, const BYTE* row)
{
    if (setjmp(s->err.jump))
        return false;
    // libjpeg's row type is not const, though it only reads the row. A row must hold width times
    // components bytes: 300 for 100 RGB pixels.
    JSAMPROW rows[1] = {const_cast<JSAMPROW>(row)};
    // The returned count can be ignored because EmptyOutput never suspends, so the row is taken or
    // an error jumps out.
    jpeg_write_scanlines(&s->cinfo, rows, 1);
    return true;
}

bool FinishC(ZyJCompressorState* s)
{
    if (setjmp(s->err.jump))
        return false;
    // Progressive and optimised files are encoded mostly here, so a stream error may first appear
    // at this point even after every row was accepted.
    jpeg_finish_compress(&s->cinfo);
    return true;
}

}  // namespace

ZyJCompressor::ZyJCompressor(ZyJOStream& out, const ZyJOutParams& p, int quality, int resolutionUnit, int xDensity,
                             int yDensity, void* /*progress*/, int finishOnDestroy)
    : m_state(nullptr)
{
    // These checks run before the state exists, so throwing leaves nothing to free. Three
    // components must come with ZYJ_CS_RGB, and one component must not.
    if (p.precision != 8 || p.width <= 0 || p.height <= 0 || p.width > JPEG_MAX_DIMENSION ||
        p.height > JPEG_MAX_DIMENSION || !(p.components == 1 || p.components == 3) ||
        (p.components == 3) != (p.colorSpace == ZYJ_CS_RGB))
        throw ZyJExcept("unsupported JPEG output parameters");
    if (p.sampling) {
        for (int c = 0; c < p.components; ++c)
            if (p.sampling[c].h < 1 || p.sampling[c].h > 4 || p.sampling[c].v < 1 || p.sampling[c].v > 4)
                throw ZyJExcept("bad sampling factors");
    }
    m_state = new ZyJCompressorState;
    m_state->out = &out;
    m_state->finishOnDestroy = finishOnDestroy;
    InitErrors(m_state->err);
    m_state->cinfo.err = &m_state->err.pub;
    // Lets the destination callbacks find their state through StateOf; it must be set before the
    // first libjpeg call that can use them.
    m_state->cinfo.client_data = m_state;
    m_state->dest.init_destination = InitDestination;
    m_state->dest.empty_output_buffer = EmptyOutput;
    m_state->dest.term_destination = TermDestination;
    if (quality < 0)
        quality = 0;
    if (quality > 100)
        quality = 100;
    if (!StartC(m_state, &p, quality, resolutionUnit, xDensity, yDensity)) {
        // The exception copies the text first, since the message lies in the state deleted below.
        // The destructor does not run when a constructor throws, so the clean-up is done here.
        ZyJExcept e(m_state->err.message);
        if (m_state->started)
            jpeg_destroy_compress(&m_state->cinfo);
        delete m_state;
        m_state = nullptr;
        throw e;
    }
}

void ZyJCompressor::PutNextImageRow(const BYTE* row)
{
    if (m_state->failed || m_state->finished)
        throw ZyJExcept("the compression has ended");
    if (!row)
        throw ZyJExcept("no row");
    // Checked before libjpeg is called, so an extra row is refused without marking the compression
    // failed, and Finish still works.
    if (m_state->rows >= int(m_state->cinfo.image_height))
        throw ZyRangeExcept("row past the last row of the image");
    if (!PutRowC(m_state, row)) {
        m_state->failed = true;
        throw ZyJExcept(m_state->err.message);
    }
    ++m_state->rows;
}

void ZyJCompressor::Finish()
{
    // A second call after success does nothing.
    if (m_state->finished)
        return;
    if (m_state->failed)
        throw ZyJExcept("the compression failed");
    if (m_state->rows != int(m_state->cinfo.image_height)) {
        // Calling too early is final: with 9 of 10 rows given, the tenth is refused afterwards.
        m_state->failed = true;
        throw ZyJExcept("rows are missing");
    }
    if (!FinishC(m_state)) {
        m_state->failed = true;
        throw ZyJExcept(m_state->err.message);
    }
    m_state->finished = true;
}

ZyJCompressor::~ZyJCompressor()
{
    if (!m_state)
        return;
    // Finishing here needs the caller's flag and a complete image. FinishC's result is dropped,
    // because a destructor should not throw.
    if (m_state->finishOnDestroy && !m_state->finished && !m_state->failed &&
        m_state->rows == int(m_state->cinfo.image_height))
        FinishC(m_state);
    jpeg_destroy_compress(&m_state->cinfo);
    delete m_state;
}

// ---- decompression --------------------------------------------------------------------

namespace {

// pub must come first, as the callbacks cast cinfo->src back to Source.
struct Source {
    jpeg_source_mgr pub;
    ZyJIStream* in;
    bool ended;
};

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo)
{
    Source* src = reinterpret_cast<Source*>(cinfo->src);
    int n = 0;
    try {
        // The stream may return fewer bytes than asked for; any positive count is accepted. 0
        // means the end, and -1 marks a read that threw.
        n = src->in->Read(src->in->Buffer(), src->in->BufferSize());
    } catch (...) {
        n = -1;
    }
    if (n <= 0) {
        // A cut-off stream is damaged data, not a picture with a grey end.
        ERREXIT(cinfo, n < 0 ? JERR_FILE_READ : JERR_INPUT_EOF);
    }
    src->pub.next_input_byte = src->in->Buffer();
    src->pub.bytes_in_buffer = size_t(n);
    return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count)
{
    Source* src = reinterpret_cast<Source*>(cinfo->src);
    // To skip 5000 bytes with 2000 buffered, 3000 remain after the first round; if the refill
    // brings 16384, the pointer moves on 3000 and 13384 are left. FillInput brings at least one
    // byte or jumps out, so the loop ends.
    while (count > long(src->pub.bytes_in_buffer)) {
        count -= long(src->pub.bytes_in_buffer);
        FillInput(cinfo);
    }
    if (count > 0) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= size_t(count);
    }
}

void TermSource(j_decompress_ptr) {}

void InitSourceManager(Source& src, ZyJIStream* in)
{
    // Zeroing leaves bytes_in_buffer at 0, which makes libjpeg call FillInput for its first byte.
    // The stream is only pointed to and must outlive its use by libjpeg.
    std::memset(&src, 0, sizeof src);
    src.pub.init_source = InitSource;
    src.pub.fill_input_buffer = FillInput;
    src.pub.skip_input_data = SkipInput;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = TermSource;
    src.in = in;
}

int SpaceOf(J_COLOR_SPACE cs)
{
    switch (cs) {
    case JCS_GRAYSCALE: return ZYJ_CS_GREY;
    case JCS_RGB: return ZYJ_CS_RGB;
    case JCS_YCbCr: return ZYJ_CS_YCC;
    // Other spaces, such as CMYK, are reported as 0.
    default: return 0;
    }
}

struct HeaderReader {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Source src;
};

bool ReadHeaderC(HeaderReader* r, ZyJDInfoHeader* h)
{
    if (setjmp(r->err.jump))
        return false;
    // The fields below are written only once this call succeeds, so a failed read leaves the
    // header object unchanged.
    jpeg_read_header(&r->cinfo, TRUE);
    h->width = int(r->cinfo.image_width);
    h->height = int(r->cinfo.image_height);
    h->components = r->cinfo.num_components;
    // This is the space of the stored data, before any conversion for output.
    h->colorSpace = SpaceOf(r->cinfo.jpeg_color_space);
    h->progressive = r->cinfo.progressive_mode ? 1 : 0;
    h->densityUnit = r->cinfo.density_unit;
    h->xDensity = r->cinfo.X_density;
    h->yDensity = r->cinfo.Y_density;
    // Entries past the file's component count keep their earlier values.
    for (int c = 0; c < 4 && c < r->cinfo.num_components; ++c)
        h->sampling[c] = ZyJSampling{r->cinfo.comp_info[c].h_samp_factor, r->cinfo.comp_info[c].v_samp_factor};
    return true;
}

}  // namespace

ZyJDInfoHeader::ZyJDInfoHeader()
    : width(0), height(0), components(0), colorSpace(0), progressive(0), densityUnit(0), xDensity(0), yDensity(0),
      sampling{}
{
}

void ZyJDInfoHeader::OverrideFromStream(ZyJIStream& in, int /*flag*/)
{
    // The bytes are read through the clone, which this method owns and deletes on each path that
    // follows.
    ZyJIStream* clone = in.Clone();
    if (!clone)
        throw ZyJExcept("the stream cannot be read");
    // The nothrow form gives null instead of throwing, so the clone can be freed before the
    // exception leaves.
    HeaderReader* r = new (std::nothrow) HeaderReader;
    if (!r) {
        delete clone;
        throw std::bad_alloc();
    }
    InitErrors(r->err);
    r->cinfo.err = &r->err.pub;
    jpeg_create_decompress(&r->cinfo);
    InitSourceManager(r->src, clone);
    r->cinfo.src = &r->src.pub;
    bool ok = ReadHeaderC(r, this);
    // Built before r is deleted, since the text lies inside it; after a good read it is just an
    // empty text that is not thrown.
    ZyJExcept failure(r->err.message);
    jpeg_destroy_decompress(&r->cinfo);
    delete r;
    delete clone;
    if (!ok)
        throw failure;
}

struct ZyJDecompressorState {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    Source src;
    // One buffer serves every row, so each read overwrites the one before.
    BYTE* row = nullptr;
    int rowBytes = 0;
    bool created = false;
    bool failed = false;
};

namespace {

bool StartDecompressC(ZyJDecompressorState* s, const ZyJInParams* p)
{
    if (setjmp(s->err.jump))
        return false;
    jpeg_create_decompress(&s->cinfo);
    s->created = true;
    // Must follow the creation call, which clears the struct.
    s->cinfo.src = &s->src.pub;
    jpeg_read_header(&s->cinfo, TRUE);
    // The output space can only be chosen between these two calls: reading the header sets the
    // default and starting fixes the output size. Without convert, libjpeg's default stands, which
    // is RGB for a YCbCr file.
    if (p->convert && p->outColorSpace == ZYJ_CS_RGB)
        s->cinfo.out_color_space = JCS_RGB;
    else if (p->convert && p->outColorSpace == ZYJ_CS_GREY)
        s->cinfo.out_color_space = JCS_GRAYSCALE;
    jpeg_start_decompress(&s->cinfo);
    return true;
}

bool ReadRowC(ZyJDecompressorState* s)
{
    if (setjmp(s->err.jump))
        return false;
    JSAMPROW rows[1] = {s->row};
    // FillInput never suspends, so this gives one full row or jumps out.
    jpeg_read_scanlines(&s->cinfo, rows, 1);
    return true;
}

}  // namespace

ZyJDecompressor::ZyJDecompressor(ZyJIStream& in, const ZyJInParams& p, const ZyJDInfoHeader& /*header*/,
                                 int /*reserved*/, void* /*size*/)
    : m_state(new ZyJDecompressorState)
{
    InitErrors(m_state->err);
    m_state->cinfo.err = &m_state->err.pub;
    // The header is read again from `in` itself, and later rows come from it too, so it must
    // outlive this object.
    InitSourceManager(m_state->src, &in);
    bool ok = StartDecompressC(m_state, &p);
    if (ok) {
        // Known only after the start call: 100 pixels with 3 output components need 300 bytes.
        m_state->rowBytes = int(m_state->cinfo.output_width) * m_state->cinfo.output_components;
        m_state->row = static_cast<BYTE*>(std::malloc(size_t(m_state->rowBytes)));
        ok = m_state->row != nullptr;
        if (!ok)
            std::strcpy(m_state->err.message, "no memory for a row");
    }
    // The row buffer is null on every path that gets here, so only the libjpeg object and the
    // state are released.
    if (!ok) {
        ZyJExcept e(m_state->err.message);
        if (m_state->created)
            jpeg_destroy_decompress(&m_state->cinfo);
        delete m_state;
        m_state = nullptr;
        throw e;
    }
}

ZyJDecompressor::~ZyJDecompressor()
{
    if (!m_state)
        return;
    // This works in the middle of an image too, so a caller may stop after the rows it needs.
    jpeg_destroy_decompress(&m_state->cinfo);
    std::free(m_state->row);
    delete m_state;
}

const BYTE* ZyJDecompressor::GetNextImageRow()
{
    // libjpeg advances output_scanline with each row read, so no separate counter is kept.
    if (m_state->cinfo.output_scanline >= m_state->cinfo.output_height)
        throw ZyRangeExcept("row past the last row of the image");
    if (m_state->failed)
        throw ZyJExcept("the decompression failed");
    if (!ReadRowC(m_state)) {
        m_state->failed = true;
        throw ZyJExcept(m_state->err.message);
    }
    // The pointer belongs to this object, and its contents last only until the next call.
    return m_state->row;
}

int ZyJDecompressor::RowBytes() const { return m_state->rowBytes; }
int ZyJDecompressor::OutputComponents() const { return m_state->cinfo.output_components; }
