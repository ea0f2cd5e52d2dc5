// Image files: load and save of a 4000 x 3000 truecolor picture in each format through
// ioxfer32, and the load of a PNG with alpha, beside the same work done by ImageMagick's
// convert (run as a Unix program from Wine, process start and the PPM source read
// included) when it is installed.
#include "bench.h"
#include "cases.h"

#include "ioxfer32.h"
#include "win/image_ref.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <cstdio>
#include <string>

namespace {

// One timed load: the image is read and let go.
void LoadOnce(const std::string& path)
{
    win::ImageRef wa(LoadImageFile(nullptr, path.c_str(), nullptr, nullptr, 0xffff, nullptr, nullptr, FALSE));
    if (!wa)
        fprintf(stderr, "load failed\n");
}

std::string TempFolder()
{
    char dir[MAX_PATH];
    // Under Wine a folder of the Unix side keeps the peer's paths plain (no drive letter).
    if (GetFileAttributesA("Z:\\tmp") != INVALID_FILE_ATTRIBUTES)
        strcpy(dir, "Z:\\tmp\\");
    else
        GetTempPathA(MAX_PATH, dir);
    std::string d = std::string(dir) + "qdbench_images";
    CreateDirectoryA(d.c_str(), nullptr);
    return d + "\\";
}

// The Unix name of a file, for a Unix program started from Wine ("" elsewhere).
std::string UnixPath(const std::string& path)
{
    std::wstring wide(path.begin(), path.end());
    typedef char*(CDECL * Fn)(const WCHAR*);
    Fn fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    char* unix = fn ? fn(wide.c_str()) : nullptr;
    if (!unix)
        return std::string();
    std::string result = unix;
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

// Runs a Unix shell command from Wine and times it to its end. Wine cannot wait for a
// Unix process, so the command leaves a marker file that is polled for. -1: no result.
double RunUnixTimed(const std::string& command, const std::string& markerWin)
{
    DeleteFileA(markerWin.c_str());
    std::string cmd = "Z:\\bin\\sh -c \"" + command + " && : > " + UnixPath(markerWin) + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    auto t0 = std::chrono::steady_clock::now();
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    for (;;) {
        if (GetFileAttributesA(markerWin.c_str()) != INVALID_FILE_ATTRIBUTES)
            break;
        if (std::chrono::steady_clock::now() - t0 > std::chrono::seconds(120))
            return -1;
        Sleep(1);
    }
    auto t1 = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Median of three runs of a peer command.
double PeerMs(const std::string& command, const std::string& marker)
{
    double t[3];
    for (double& v : t)
        if ((v = RunUnixTimed(command, marker)) < 0)
            return -1;
    std::sort(t, t + 3);
    return t[1];
}

// A photograph-like picture: smooth gradients with a little deterministic noise.
WA* NewPhotoImage(int w, int h)
{
    WA* img = new WA(WA_KIND_TRUE, w, h, static_cast<const BYTE*>(nullptr));
    uint32_t seed = 1;
    for (int y = 0; y < h; ++y) {
        BYTE* row = img->RowBits(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            int n = int(seed >> 29) - 4;
            row[x * 3] = BYTE(std::min(255, std::max(0, x * 255 / w + n)));
            row[x * 3 + 1] = BYTE(std::min(255, std::max(0, y * 255 / h + n)));
            row[x * 3 + 2] = BYTE(std::min(255, std::max(0, (x + y) * 255 / (w + h) + n)));
        }
    }
    img->SetDPI(WAPackDPI(300, 300));
    return img;
}

// The options block of a save in format `ext` (JPEG at quality 75, PNG at its defaults).
void SaveOptions(const char* ext, char* block)
{
    memset(block, 0, 256);
    IOXFORMAT* opt = reinterpret_cast<IOXFORMAT*>(block);
    opt->magic = IOX_FORMAT_MAGIC;
    opt->optionsFormat = std::string(ext) == "jpg" ? IOX_FORMAT_JPEG : IOX_FORMAT_NONE;
    opt->jpegQuality = 75;
}

}  // namespace

void BenchImages()
{
    const int w = 4000, h = 3000;
    const int64_t pixels = int64_t(w) * h;
    win::ImageRef img(NewPhotoImage(w, h));
    std::string dir = TempFolder();
    const char* convert = "/usr/bin/convert-im6.q16";
    bool havePeer = GetFileAttributesA("Z:\\usr\\bin\\convert-im6.q16") != INVALID_FILE_ATTRIBUTES &&
                    !UnixPath(dir).empty();
    std::string marker = dir + "peer.done";
    std::string ppm = dir + "source.ppm";
    if (havePeer) {
        // The peer's source: a plain PPM written from the same picture.
        FILE* f = fopen(ppm.c_str(), "wb");
        if (f) {
            fprintf(f, "P6\n%d %d\n255\n", w, h);
            std::string line(size_t(w) * 3, '\0');
            for (int y = h - 1; y >= 0; --y) {
                const BYTE* row = img->RowBits(y);
                for (int x = 0; x < w; ++x) {
                    line[size_t(x) * 3] = char(row[x * 3 + 2]);
                    line[size_t(x) * 3 + 1] = char(row[x * 3 + 1]);
                    line[size_t(x) * 3 + 2] = char(row[x * 3]);
                }
                fwrite(line.data(), 1, line.size(), f);
            }
            fclose(f);
        }
    }
    struct Fmt {
        const char* ext;
        const char* peerOptions;
    } formats[] = {{"bmp", "BMP3:"}, {"png", ""}, {"jpg", "-quality 75 "}, {"gif", ""}};
    for (const Fmt& f : formats) {
        std::string path = dir + "bench." + f.ext;
        win::ImageRef source;
        WA* toSave = img.get();
        if (std::string(f.ext) == "gif") {
            // GIF holds 256 colours: the same picture reduced to the default 8-bit palette.
            source.reset(new WA(WA_KIND_PAL8, w, h, static_cast<const BYTE*>(nullptr)));
            WA::Copy(source.get(), POINT{0, 0}, img.get(), POINT{0, 0}, w, h, 0);
            toSave = source.get();
        }
        char block[256];
        SaveOptions(f.ext, block);
        qdbench::Result save = qdbench::Run(std::string("ioxfer32 save 4000x3000 ") + f.ext, pixels, [&] {
            char b[256];
            memcpy(b, block, sizeof b);
            if (!SaveImageFile(nullptr, toSave, path.c_str(), b, nullptr, nullptr, FALSE))
                fprintf(stderr, "save failed\n");
        }, 3);
        qdbench::Result load =
            qdbench::Run(std::string("ioxfer32 load 4000x3000 ") + f.ext, pixels, [&] { LoadOnce(path); }, 3);
        if (!havePeer)
            continue;
        std::string peerOut = UnixPath(dir + "peer." + f.ext), peerBack = UnixPath(dir + "peer_back.ppm");
        std::string reduce = std::string(f.ext) == "gif" ? "-colors 256 " : "";
        double peerSave = PeerMs(std::string(convert) + " " + UnixPath(ppm) + " " + reduce + f.peerOptions + peerOut, marker);
        double peerLoad = PeerMs(std::string(convert) + " " + peerOut + " " + peerBack, marker);
        char text[256];
        if (peerSave > 0 && peerLoad > 0) {
            snprintf(text, sizeof text, "save %.0f ms (%.1f MP/s), load %.0f ms (%.1f MP/s); ioxfer32 is %.1fx / %.1fx",
                     peerSave, pixels / 1e3 / peerSave, peerLoad, pixels / 1e3 / peerLoad, peerSave / save.medianMs,
                     peerLoad / load.medianMs);
            qdbench::Report(std::string("ImageMagick convert ") + f.ext, text);
        } else {
            qdbench::Report(std::string("ImageMagick convert ") + f.ext, "did not run");
        }
    }

    // A PNG with alpha: its rows laid over white as they are read. The picture made by the
    // peer (alpha a gradient); the peer does the same work, ending in a PPM.
    if (!havePeer)
        return;
    std::string rgba = dir + "bench_rgba.png", rgbaBack = UnixPath(dir + "peer_rgba_back.ppm");
    std::string make = std::string(convert) + " " + UnixPath(ppm) + " \\( -size " + std::to_string(w) + "x" +
                       std::to_string(h) + " gradient: \\) -alpha off -compose copy_opacity -composite " +
                       "-define png:color-type=6 " + UnixPath(rgba);
    if (RunUnixTimed(make, marker) < 0) {
        qdbench::Report("ImageMagick convert rgba png", "did not run");
        return;
    }
    qdbench::Result rgbaLoad =
        qdbench::Run("ioxfer32 load 4000x3000 rgba png", pixels, [&] { LoadOnce(rgba); }, 3);
    double peerRgba = PeerMs(std::string(convert) + " " + UnixPath(rgba) + " -background white -alpha remove " +
                             rgbaBack, marker);
    char text[256];
    snprintf(text, sizeof text, "load over white %.0f ms (%.1f MP/s); ioxfer32 is %.1fx", peerRgba,
             pixels / 1e3 / peerRgba, peerRgba / rgbaLoad.medianMs);
    qdbench::Report("ImageMagick convert rgba png", peerRgba > 0 ? text : "did not run");
}

// Side by side with bench/peers/jpeg.c and png.c: the picture goes to the peers as plain
// RGB rows from the top and as our JPEG file; the JPEG peer decodes that file from memory,
// the PNG peer saves the rows at the same level and filters. The floor of each is copying
// the picture's bytes.
void BenchSideCodecs()
{
    const int w = 4000, h = 3000;
    const int64_t pixels = int64_t(w) * h;
    win::ImageRef img(NewPhotoImage(w, h));
    std::string rgb(size_t(w) * 3 * h, '\0');
    for (int y = 0; y < h; ++y) {
        const BYTE* row = img->RowBits(h - 1 - y);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(size_t(y) * w + x) * 3 + c] = char(row[x * 3 + 2 - c]);
    }
    qdbench::WritePeerFile("photo4000x3000.rgb", rgb.data(), rgb.size());
    const std::string dir = qdbench::PeerFolder();
    char block[256];
    SaveOptions("jpg", block);
    if (!SaveImageFile(nullptr, img.get(), (dir + "photo.jpg").c_str(), block, nullptr, nullptr, FALSE))
        fprintf(stderr, "save failed\n");
    qdbench::Run("side-jpegload ours", pixels, [&] { LoadOnce(dir + "photo.jpg"); });
    qdbench::Run("side-pngsave ours", pixels, [&] {
        SaveOptions("png", block);
        if (!SaveImageFile(nullptr, img.get(), (dir + "ours.png").c_str(), block, nullptr, nullptr, FALSE))
            fprintf(stderr, "save failed\n");
    });
    std::string copy(rgb.size(), '\0');
    qdbench::Run("side-codecs floor", pixels, [&] { memcpy(&copy[0], rgb.data(), rgb.size()); });
}
