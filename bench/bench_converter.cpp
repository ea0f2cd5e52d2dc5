// The batch converter on 20 photo-like 2000 x 1500 JPEG files: 256 colours with an
// optimized palette and error diffusion, written as GIF and as PNG, in files per second
// and PSNR, beside ImageMagick (GIF) and pngquant (PNG) on the same files in the same run,
// all single-threaded. The converter's palette is optimized over the files of its list:
// once for a list of all 20, and per file for 20 lists of one. The floor is reading the 20
// JPEG files once, which every conversion has to do.
//
// The pictures are plasma fractals made by ImageMagick (seeds 1 to 20) the first time;
// the peers and the PSNR measurements (ImageMagick's compare, against ImageMagick's reading
// of each JPEG) run as programs of the host system from here.
#include "bench.h"
#include "cases.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app.h"
#include "export_options_dlgs.h"
#include "ioxfer32.h"
#include "option_rules.h"
#include "quillet_dlg.h"
#include "resource.h"

namespace {

CConverterApp g_converter;
constexpr int kFiles = 20;

std::string Folder()
{
    char here[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, here);
    return std::string(here) + "\\converter-bench";
}

// The host's path of a path on drive Z: (the build tree).
std::string HostPath(const std::string& windows)
{
    std::string s = windows.size() > 2 && (windows[0] == 'Z' || windows[0] == 'z') && windows[1] == ':'
                        ? windows.substr(2) : windows;
    for (char& c : s)
        if (c == '\\')
            c = '/';
    return s;
}

// Runs a command line of the host system through its shell and waits for its end; its exit
// code. The host's programs get Wine's environment, whose PATH names Windows folders, and
// Wine cannot wait for them: the end is the file the shell leaves.
int Host(const std::string& command)
{
    const std::string done = Folder() + "\\host-done.txt";
    DeleteFileA(done.c_str());
    std::string line = "Z:\\bin\\sh -c \"PATH=/usr/local/bin:/usr/bin:/bin; " + command + "; echo $? > " +
                       HostPath(done) + ".part && mv " + HostPath(done) + ".part " + HostPath(done) + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return -1;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    while (GetFileAttributesA(done.c_str()) == INVALID_FILE_ATTRIBUTES)
        Sleep(5);
    int code = -1;
    std::ifstream(done) >> code;
    return code;
}

std::string Name(int i, const char* extension)
{
    char name[32];
    snprintf(name, sizeof name, "photo%02d%s", i + 1, extension);
    return name;
}

double Seconds(const std::function<void()>& body)
{
    auto t0 = std::chrono::steady_clock::now();
    body();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Mean PSNR of the files out/photoNN.ext against the JPEG files, by ImageMagick.
double MeanPsnr(const std::string& out, const char* extension)
{
    const std::string dir = HostPath(Folder());
    const std::string list = dir + "/psnr.txt";
    Host("rm -f " + list + "; for i in $(seq -w 1 20); do compare-im6.q16 -metric PSNR " + dir + "/photo$i.jpg " +
         HostPath(out) + "/photo$i" + extension + " null: 2>> " + list + "; echo >> " + list + "; done");
    std::ifstream f(Folder() + "\\psnr.txt");
    double sum = 0, v = 0;
    int n = 0;
    while (f >> v) {
        sum += v;
        ++n;
    }
    return n == kFiles ? sum / n : 0;
}

// The converter's run without its folder browser and option dialogs (the options are in
// CONVERT.INI already): the palette, then every file of the list.
void ConvertList(CQuilletDlg& dlg, const std::vector<std::string>& files)
{
    dlg.m_wndFiles.DeleteAllItems();
    for (const std::string& f : files)
        dlg.m_wndFiles.InsertItem(dlg.m_wndFiles.GetItemCount(), f.c_str());
    dlg.m_histogram.reset();
    dlg.m_pTable = nullptr;
    dlg.m_dwTableId = 0;
    g_nQuilletCancel = 0;
    if (dlg.PreparePalette() && !g_nQuilletCancel)
        for (size_t i = 0; i < files.size(); ++i) {
            dlg.m_nFilesLeft = int(files.size() - i);
            if (!dlg.ConvertFile(files[i].c_str(), FALSE) && g_nQuilletCancel)
                break;
        }
    dlg.m_histogram.reset();
    dlg.m_pTable = nullptr;
    dlg.m_dwTableId = 0;
}

}  // namespace

void BenchConverter()
{
    const std::string dir = Folder();
    CreateDirectoryA(dir.c_str(), nullptr);
    const std::string host = HostPath(dir);
    if (GetFileAttributesA((dir + "\\" + Name(kFiles - 1, ".png")).c_str()) == INVALID_FILE_ATTRIBUTES) {
        for (int i = 0; i < kFiles; ++i) {
            const std::string jpg = host + "/" + Name(i, ".jpg"), png = host + "/" + Name(i, ".png");
            Host("convert-im6.q16 -seed " + std::to_string(i + 1) + " -size 2000x1500 plasma:fractal -quality 90 " + jpg +
                 " && convert-im6.q16 " + jpg + " -type TrueColor " + png);
        }
    }
    std::vector<std::string> jpegs;
    for (int i = 0; i < kFiles; ++i)
        jpegs.push_back(dir + "\\" + Name(i, ".jpg"));
    if (GetFileAttributesA(jpegs.back().c_str()) == INVALID_FILE_ATTRIBUTES) {
        qdbench::Report("converter", "no pictures: ImageMagick (convert-im6.q16) could not make them");
        return;
    }
    const int64_t pixels = int64_t(kFiles) * 2000 * 1500;
    auto perSecond = [](double seconds) { return kFiles / seconds; };

    // Floor: reading every file once.
    const double floor = qdbench::Run("converter/floor: reading the 20 files", pixels, [&] {
        for (const std::string& f : jpegs) {
            WA* image = LoadImageFile(nullptr, f.c_str(), nullptr, nullptr, WA_KIND_TRUE, nullptr, nullptr, FALSE);
            if (image)
                image->Release();
        }
    }, 3).medianMs / 1000.0;
    char text[256];
    snprintf(text, sizeof text, "%.2f files/s", perSecond(floor));
    qdbench::Report("converter/floor: reading the 20 files", text);

    // The converter: 256 colours, optimized palette, error diffusion.
    g_converter.InitModule(GetModuleHandleA(nullptr), const_cast<LPSTR>(""), SW_SHOWNORMAL);
    CQuilletDlg dlg;
    if (!dlg.Create(IDD_QUILLET)) {
        qdbench::Report("converter", "the converter's dialog could not be made (no X server?)");
        return;
    }
    g_converter.m_pMainWnd = &dlg;
    dlg.m_palette.nColorCount = 8;
    dlg.m_palette.nPaletteType = 2;
    dlg.m_palette.bDither = TRUE;
    dlg.m_bAskOverwrite = FALSE;
    WriteConvertIni(quillet::GifIniEntries(quillet::GifChoice{}));
    WriteConvertIni(quillet::PngIniEntries(quillet::PngChoice{}));
    struct Ours {
        const char* name;
        const char* extension;
        bool perFile;
        double seconds = 0, psnr = 0;
    } ours[] = {{"converter/gif, palette of the list", ".GIF", false},
                {"converter/gif, palette per file", ".GIF", true},
                {"converter/png, palette of the list", ".PNG", false},
                {"converter/png, palette per file", ".PNG", true}};
    for (Ours& o : ours) {
        const std::string out = dir + (o.perFile ? "\\per-file" : "\\list") + (o.extension[1] == 'G' ? "-gif" : "-png");
        CreateDirectoryA(out.c_str(), nullptr);
        for (int i = 0; i < kFiles; ++i)
            DeleteFileA((out + "\\" + Name(i, o.extension)).c_str());
        dlg.m_strOutputPath = (out + "\\").c_str();
        for (int i = 0; i < dlg.m_arrExtensions.GetSize(); ++i)
            if (strcmp(dlg.m_arrExtensions[i], o.extension) == 0)
                dlg.m_nConvertTo = i;
        o.seconds = qdbench::Run(o.name, pixels, [&] {
            if (!o.perFile)
                ConvertList(dlg, jpegs);
            else
                for (const std::string& f : jpegs)
                    ConvertList(dlg, {f});
        }, 3).medianMs / 1000.0;
        if (GetFileAttributesA((out + "\\" + Name(kFiles - 1, o.extension)).c_str()) == INVALID_FILE_ATTRIBUTES) {
            qdbench::Report(o.name, "the run wrote no files");
            dlg.DestroyWindow();
            g_converter.m_pMainWnd = nullptr;
            return;
        }
        o.psnr = MeanPsnr(out, o.extension);
    }
    dlg.DestroyWindow();
    g_converter.m_pMainWnd = nullptr;

    // The peers, single-threaded, on the same files.
    const double im = Seconds([&] {
        Host("mkdir -p " + host + "/im && for i in $(seq -w 1 20); do MAGICK_THREAD_LIMIT=1 convert-im6.q16 " + host +
             "/photo$i.jpg -colors 256 -dither FloydSteinberg " + host + "/im/photo$i.gif; done");
    });
    const double imPsnr = MeanPsnr(dir + "\\im", ".gif");
    const double pq = Seconds([&] {
        Host("mkdir -p " + host + "/pq && for i in $(seq -w 1 20); do OMP_NUM_THREADS=1 pngquant 256 --force --output " +
             host + "/pq/photo$i.png " + host + "/photo$i.png; done");
    });
    const double pqPsnr = MeanPsnr(dir + "\\pq", ".png");
    snprintf(text, sizeof text, "%.2f files/s, PSNR %.2f dB (convert-im6.q16 -colors 256 -dither FloydSteinberg)",
             perSecond(im), imPsnr);
    qdbench::Report("converter/peer ImageMagick gif", text);
    snprintf(text, sizeof text, "%.2f files/s, PSNR %.2f dB (pngquant 256, PNG in)", perSecond(pq), pqPsnr);
    qdbench::Report("converter/peer pngquant png", text);

    for (const Ours& o : ours) {
        const bool gif = o.extension[1] == 'G';
        const double peer = gif ? im : pq, peerPsnr = gif ? imPsnr : pqPsnr;
        snprintf(text, sizeof text, "%.2f files/s, PSNR %.2f dB; speed x%.2f of %s, PSNR %+.2f dB; "
                 "PSNR %+.2f dB against pngquant; time x%.2f of the floor",
                 perSecond(o.seconds), o.psnr, peer / o.seconds, gif ? "ImageMagick" : "pngquant", o.psnr - peerPsnr,
                 o.psnr - pqPsnr, o.seconds / floor);
        qdbench::Report(o.name, text);
    }
}
