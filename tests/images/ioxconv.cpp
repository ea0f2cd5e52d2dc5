// A console helper for the ImageMagick cross-check script: loads a file through ioxfer32
// and writes its pixels as a plain PPM, or writes pattern images of every kind in every
// format beside PPM files of their exact pixels. The PPM writer here is independent of
// the library's encoders.
//   ioxconv load <image> <out.ppm>        prints "kind=K w=W h=H"
//   ioxconv pattern <folder>
#include "image_fixtures.h"
#include "ioxfer32.h"

#include <cstdio>
#include <string>
#include <vector>

using namespace fixtures;

static bool WritePpm(WA* wa, const std::string& path)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    fprintf(f, "P6\n%d %d\n255\n", wa->m_nWidth, wa->m_nHeight);
    std::vector<unsigned char> row(size_t(wa->m_nWidth) * 3);
    for (int y = wa->m_nHeight - 1; y >= 0; --y) {
        for (int x = 0; x < wa->m_nWidth; ++x) {
            unsigned c = ColorAt(wa, x, y);
            row[size_t(x) * 3] = (unsigned char)(c >> 16);
            row[size_t(x) * 3 + 1] = (unsigned char)(c >> 8);
            row[size_t(x) * 3 + 2] = (unsigned char)c;
        }
        fwrite(row.data(), 1, row.size(), f);
    }
    return fclose(f) == 0;
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "load") {
        int frames = 0;
        WA* wa = LoadImageFile(nullptr, argv[2], nullptr, &frames, 0xffff, nullptr, nullptr, FALSE);
        if (!wa) {
            printf("no image\n");
            return 1;
        }
        printf("kind=%d w=%d h=%d\n", wa->m_nKind, wa->m_nWidth, wa->m_nHeight);
        bool ok = WritePpm(wa, argv[3]);
        wa->Release();
        return ok ? 0 : 1;
    }
    if (argc == 3 && std::string(argv[1]) == "pattern") {
        std::string dir = argv[2];
        const int kinds[] = {WA_KIND_BW, WA_KIND_PAL4, WA_KIND_PAL8, WA_KIND_GRAY, WA_KIND_TRUE};
        const char* exts[] = {"bmp", "png", "gif", "jpg"};
        for (int kind : kinds) {
            WAPtr img = MakePattern(kind, 61, 37);
            std::string base = dir + "\\" + KindName(kind);
            if (!WritePpm(img.get(), base + ".ppm"))
                return 1;
            // Lossy JPEG gets a smooth picture: the pattern's single-pixel detail is what
            // the format gives up first.
            WAPtr smooth = MakeSmooth(kind, 61, 37);
            if (!WritePpm(smooth.get(), base + "_smooth.ppm"))
                return 1;
            for (const char* ext : exts) {
                if (kind == WA_KIND_TRUE && std::string(ext) == "gif")
                    continue;
                WA* source = ext[0] == 'j' ? smooth.get() : img.get();
                IOXFORMAT opt{};
                // The options of the web and converter dialogs: interlace on for PNG and GIF.
                opt.magic = IOX_FORMAT_MAGIC;
                opt.optionsFormat = ext[0] == 'p' ? IOX_FORMAT_PNG : ext[0] == 'g' ? IOX_FORMAT_GIF : IOX_FORMAT_NONE;
                opt.interlaced = 1;
                opt.gif89a = 1;
                opt.jpegQuality = 95;
                if (ext[0] == 'j')
                    opt.optionsFormat = IOX_FORMAT_JPEG;
                std::string path = base + "." + ext;
                if (!SaveImageFile(nullptr, source, path.c_str(), reinterpret_cast<char*>(&opt), nullptr, nullptr, FALSE))
                    return 1;
                std::string plain = base + "_plain." + ext;
                if (!SaveImageFile(nullptr, source, plain.c_str(), nullptr, nullptr, nullptr, FALSE))
                    return 1;
            }
        }
        return 0;
    }
    fprintf(stderr, "usage: ioxconv load <image> <out.ppm> | ioxconv pattern <folder>\n");
    return 2;
}
