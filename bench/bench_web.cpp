// The web export: PNG writing of a 4000 x 3000 truecolor picture at libpng's default level
// beside vips' PNG save of the same picture (bench/web_peer.sh: web-bench/peer.txt), and
// one step of the JPEG dialog's size estimate (compress and decompress a 1000 x 800 image
// through zyjpeg40) at quality 70.
#include "bench.h"
#include "cases.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "web_prep.h"
#include "zyjpeg40.h"

namespace {

// A binary PPM as a truecolor view's rows (blue, green, red, bottom-up).
bool ReadPpm(const char* path, int& w, int& h, std::vector<uint8_t>& bits)
{
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    // Only 8-bit binary files pass. A comment line in the header also fails, because the number
    // extraction stops at it.
    if (!(f >> magic >> w >> h >> maxval) || magic != "P6" || maxval != 255 || w <= 0 || h <= 0)
        return false;
    // Extraction leaves the single whitespace byte after the maximum value unread. Without this
    // call every sample would be shifted by one byte.
    f.get();
    const size_t stride = pixel::RowBytes(pixel::kTrue, w);
    bits.assign(stride * size_t(h), 0);
    std::vector<char> row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        // A file that ends early fails here with bits partly filled, so the caller must not use
        // them after a false return.
        if (!f.read(row.data(), std::streamsize(row.size())))
            return false;
        // The first row of the file goes to the last row of the buffer, and red and blue change
        // places. Padding bytes at a row's end stay zero from the assign.
        uint8_t* dst = &bits[stride * size_t(h - 1 - y)];
        for (int x = 0; x < w; ++x) {
            dst[x * 3] = uint8_t(row[size_t(x) * 3 + 2]);
            dst[x * 3 + 1] = uint8_t(row[size_t(x) * 3 + 1]);
            dst[x * 3 + 2] = uint8_t(row[size_t(x) * 3]);
        }
    }
    return true;
}

// Sink callback of the PNG writer: user must point to the byte vector that collects the file, and
// each block is added at its end.
bool Append(void* user, const uint8_t* b, size_t n)
{
    static_cast<std::vector<uint8_t>*>(user)->insert(static_cast<std::vector<uint8_t>*>(user)->end(), b, b + n);
    return true;
}

// Gathers the compressed JPEG in memory, where MemIn then reads it without touching the disk.
class MemOut : public ZyJOStream {
public:
    int Write(const void* b, int n) override
    {
        data.insert(data.end(), static_cast<const BYTE*>(b), static_cast<const BYTE*>(b) + n);
        return n;
    }
    std::vector<BYTE> data;
};

// Reads from a vector it refers to but does not own, so that vector must outlive the reader and
// its clones and stay unchanged meanwhile. A clone starts at the current position and then
// advances on its own. At the end of the data Read returns 0.
class MemIn : public ZyJIStream {
public:
    MemIn(const std::vector<BYTE>& d, size_t at) : d_(d), at_(at) {}
    int Read(void* dest, int n) override
    {
        size_t k = std::min(size_t(n), d_.size() - at_);
        memcpy(dest, d_.data() + at_, k);
        at_ += k;
        return int(k);
    }
    ZyJIStream* Clone() const override { return new MemIn(d_, at_); }

private:
    const std::vector<BYTE>& d_;
    size_t at_;
};

void BenchPng()
{
    int w = 0, h = 0;
    std::vector<uint8_t> bits;
    if (!ReadPpm("web-bench\\photo.ppm", w, h, bits)) {
        qdbench::Report("web-png", "no web-bench\\photo.ppm: run bench/web_peer.sh first");
        return;
    }
    const pixel::ImageView v = pixel::PackedView(bits.data(), pixel::kTrue, w, h);
    std::vector<uint8_t> file;
    web::PngSink sink;
    sink.user = &file;
    sink.write = Append;
    // Room for the raw picture size is reserved before the timing, and clear keeps it, so the
    // vector need not grow during a run unless the PNG exceeds that size.
    file.reserve(size_t(w) * h * 3);
    qdbench::Result ours = qdbench::Run("web-png 4000x3000 truecolor, level 6", int64_t(w) * h, [&] {
        file.clear();
        web::WritePng(v, nullptr, web::PngOptions{}, sink);
    }, 3);
    std::ifstream peer("web-bench\\peer.txt");
    std::string tag;
    double ms = 0, cpu = 0, size = 0;
    // The fields must come in this order. If the file is absent, incomplete or gives no positive
    // time, the comparison line is left out and our own figure still stands.
    if (peer >> tag >> ms >> cpu >> size && ms > 0) {
        char text[256];
        // Pixels divided by 1000 and by milliseconds give megapixels per second: 12,000,000 pixels
        // in 600 ms are 20 MP/s.
        std::snprintf(text, sizeof text, "vips pngsave %.0f ms wall (%.0f ms cpu) %.1f MP/s, %.0f bytes; ours/peer time %.2f, size %.4f",
                      ms, cpu, double(w) * h / 1000.0 / ms, size, ours.medianMs / ms, double(file.size()) / size);
        qdbench::Report("web-png peer", text);
    }
}

void BenchJpegStep()
{
    const int w = 1000, h = 800;
    std::vector<uint8_t> rgb(size_t(w) * 3);
    std::vector<uint8_t> img(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &img[(size_t(y) * w + x) * 3];
            p[0] = uint8_t(x * 255 / w);
            p[1] = uint8_t(y * 255 / h);
            p[2] = uint8_t((x ^ y) & 255);
        }
    static const ZyJSampling sampling[4] = {{2, 2}, {1, 1}, {1, 1}, {1, 1}};
    qdbench::Run("web-jpeg estimate step 1000x800 q70", int64_t(w) * h, [&] {
        MemOut out;
        {
            // The compressor lives in its own block, so it is finished and destroyed before
            // out.data is read. It takes exactly h rows, top row first, before Finish.
            ZyJCompressor c(out, ZyJOutParams{8, w, h, 3, ZYJ_CS_RGB, 0, 1, 0, 0, sampling, 0}, 70, ZYJ_RES_ASPECT, 0, 0,
                            nullptr, 1);
            for (int y = 0; y < h; ++y)
                c.PutNextImageRow(&img[size_t(y) * w * 3]);
            c.Finish();
        }
        MemIn in(out.data, 0);
        ZyJDInfoHeader header;
        // The header has to be filled from the stream before the decompressor is built, since the
        // constructor takes both.
        header.OverrideFromStream(in, 1);
        ZyJInParams params{1, ZYJ_CS_RGB, {}};
        ZyJDecompressor d(in, params, header, 0, nullptr);
        // Each decoded row overwrites the same one-row buffer: the step pays for decoding and
        // copying but keeps no picture.
        for (int y = 0; y < h; ++y)
            memcpy(rgb.data(), d.GetNextImageRow(), rgb.size());
    }, 5, "target: under 50 ms");
}

}  // namespace

void BenchWeb()
{
    // The two cases are independent: a missing photo ends only the PNG one, and the JPEG step
    // makes its own picture.
    BenchPng();
    BenchJpegStep();
}
