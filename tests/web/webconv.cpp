// Writes the web export's files for the ImageMagick cross-check (webcodecs_check.sh):
// GIFs through Gifreel, JPEGs through zyjpeg40, PNGs through the PNG writer, each beside a
// PPM of the pixels it should hold.
//   webconv <folder>
#include <cstdio>
#include <string>
#include <vector>

#include "codec_fixtures.h"
#include "web_prep.h"
#include "zyjpeg40.h"

using namespace webtest;

namespace {

// Set once by main before any writer runs. The writers join file names to it with a backslash, and
// fopen creates no folders, so it must already exist.
std::string g_dir;

// The header comes from w and h but the body from the vector's own size, so callers must pass
// exactly w * h * 3 bytes.
bool WritePpm(const std::string& name, int w, int h, const std::vector<uint8_t>& rgbTopDown)
{
    // Binary mode matters: text mode on Windows would put a 13 before every pixel byte of value
    // 10.
    FILE* f = std::fopen((g_dir + "\\" + name).c_str(), "wb");
    if (!f)
        return false;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::fwrite(rgbTopDown.data(), 1, rgbTopDown.size(), f);
    return std::fclose(f) == 0;
}

std::vector<uint8_t> RgbOf(Picture& p)
{
    pixel::Rgb pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = pixel::Rgb{p.palette[i].peRed, p.palette[i].peGreen, p.palette[i].peBlue};
    std::vector<uint8_t> out(size_t(p.width) * p.height * 3);
    pixel::ImageView v = p.View();
    // Output rows are packed without padding: at width 45, row 2 starts at byte 270.
    for (int y = 0; y < p.height; ++y)
        pixel::RowToRgb(p.kind, v.TopRow(y), 0, p.width, pal, reinterpret_cast<pixel::Rgb*>(&out[size_t(y) * p.width * 3]));
    return out;
}

bool Gif(const std::string& name, Picture& p, bool interlace)
{
    std::string path = g_dir + "\\" + name + ".gif";
    HGIFRW h = initReadWrite();
    MemorySource src(p);
    BOOL ok = WriteFileHeader(path.c_str(), &src, 0, GIFREEL_PAL_GIVEN, p.palette, 0, h) &&
              WriteAnimGIFframe(path.c_str(), &src, 1, 0, 0, 0, -1, GIFREEL_PAL_GIVEN, p.palette, interlace, h);
    // endReadWrite stands first so that it runs even after a failed header or frame.
    ok = endReadWrite(h) && ok;
    return ok && WritePpm(name + ".ppm", p.width, p.height, RgbOf(p));
}

// user is the FILE* that Png puts in the sink; a short write returns false, which makes WritePng
// fail.
bool ToFile(void* user, const uint8_t* b, size_t n)
{
    return std::fwrite(b, 1, n, static_cast<FILE*>(user)) == n;
}

// A transparent value of -1 means no transparent index. The PPM has no alpha, so transparent
// pixels keep their palette colour there.
bool Png(const std::string& name, Picture& p, int transparent, bool interlace)
{
    pixel::Rgb pal[256];
    for (int i = 0; i < 256; ++i)
        pal[i] = pixel::Rgb{p.palette[i].peRed, p.palette[i].peGreen, p.palette[i].peBlue};
    FILE* f = std::fopen((g_dir + "\\" + name + ".png").c_str(), "wb");
    if (!f)
        return false;
    web::PngSink sink;
    sink.user = f;
    sink.write = ToFile;
    web::PngOptions o;
    o.transparentIndex = transparent;
    o.interlace = interlace;
    bool ok = web::WritePng(p.View(), pal, o, sink);
    ok = std::fclose(f) == 0 && ok;
    return ok && WritePpm(name + ".ppm", p.width, p.height, RgbOf(p));
}

// Borrows the FILE*; Jpeg opens and closes it.
class FileOut : public ZyJOStream {
public:
    explicit FileOut(FILE* f) : f_(f) {}
    int Write(const void* b, int n) override { return int(std::fwrite(b, 1, size_t(n), f_)); }
private:
    FILE* f_;
};

// Rows from the top, as the dialog's Save As feeds them.
bool Jpeg(const std::string& name, const std::vector<uint8_t>& rgb, int w, int h, int comps, int mode)
{
    // The first component is sampled twice as densely as the others in both directions; grey
    // passes no table.
    static const ZyJSampling sampling[4] = {{2, 2}, {1, 1}, {1, 1}, {1, 1}};
    FILE* f = std::fopen((g_dir + "\\" + name + ".jpg").c_str(), "wb");
    if (!f)
        return false;
    bool ok = true;
    // The compressor and its stream are destroyed at the end of this block, before the fclose
    // below, and an exception still reaches that fclose.
    try {
        FileOut out(f);
        ZyJOutParams p{8, w, h, comps, comps == 3 ? ZYJ_CS_RGB : ZYJ_CS_GREY, mode, 1, 1, 0,
                       comps == 3 ? sampling : nullptr, 0};
        ZyJCompressor c(out, p, 92, ZYJ_RES_INCH, 72, 72, nullptr, 1);
        std::vector<uint8_t> row(size_t(w) * comps);
        for (int y = 0; y < h; ++y) {
            // Grey takes the green sample of each RGB pixel: at width 96, x 2, y 1 reads rgb[295].
            for (int x = 0; x < w; ++x)
                for (int k = 0; k < comps; ++k)
                    row[size_t(x) * comps + k] = rgb[(size_t(y) * w + x) * 3 + (comps == 3 ? k : 1)];
            c.PutNextImageRow(row.data());
        }
        c.Finish();
    } catch (...) {
        ok = false;
    }
    ok = std::fclose(f) == 0 && ok;
    // The grey reference repeats that same green sample in all three channels, matching what was
    // encoded.
    if (comps == 1) {
        std::vector<uint8_t> grey(rgb.size());
        for (size_t i = 0; i < grey.size(); i += 3)
            grey[i] = grey[i + 1] = grey[i + 2] = rgb[i + 1];
        return ok && WritePpm(name + ".ppm", w, h, grey);
    }
    return ok && WritePpm(name + ".ppm", w, h, rgb);
}

// A smooth picture (JPEG's kind of content), red left to right, green top to bottom.
std::vector<uint8_t> Smooth(int w, int h)
{
    std::vector<uint8_t> px(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &px[(size_t(y) * w + x) * 3];
            // Dividing by w - 1 makes the last column exactly 255, so w and h must be at least 2.
            p[0] = uint8_t(x * 255 / (w - 1));
            p[1] = uint8_t(y * 255 / (h - 1));
            // Falls by one every two columns, from 200 to 153 at x 95; past x 401 it would wrap
            // round.
            p[2] = uint8_t(200 - x / 2);
        }
    return px;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    g_dir = argv[1];
    // A width of 45 leaves the last byte of 1-bit and 4-bit rows partly used.
    Picture bw = IndexPicture(pixel::kBW, 45, 31), p4 = IndexPicture(pixel::kPal4, 45, 31),
            p8 = IndexPicture(pixel::kPal8, 45, 31);
    std::vector<uint8_t> smooth = Smooth(96, 64);
    // The chain stops at the first failure, so later files are then not written and the exit code
    // is 1.
    bool ok = Gif("bw", bw, false) && Gif("pal4", p4, false) && Gif("pal8", p8, true) &&
              Png("png_bw", bw, -1, false) && Png("png_pal4", p4, 3, true) && Png("png_pal8", p8, -1, false) &&
              Jpeg("colour", smooth, 96, 64, 3, ZYJ_MODE_SEQUENTIAL) &&
              Jpeg("progressive", smooth, 96, 64, 3, ZYJ_MODE_PROGRESSIVE) &&
              Jpeg("grey", smooth, 96, 64, 1, ZYJ_MODE_SEQUENTIAL);
    return ok ? 0 : 1;
}
