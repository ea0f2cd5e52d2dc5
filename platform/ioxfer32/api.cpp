// The exports of ioxfer32.dll: load, save, save as, the open dialog and the list of
// writable formats. Every export catches everything: failures become FALSE or null.
#define IOXFER32_BUILD
#include "ioxfer32.h"

#include "internal.h"
#include "resource.h"

#include <commdlg.h>

#include <memory>

#include "win/global_block.h"
#include "win/image_ref.h"

using namespace iox;

namespace {

// The image a decoder fills: a new WA, released unless taken.
class WaSink : public ImageSink {
public:
    // Throws when the image cannot be held and returns quietly otherwise. Create runs it too, so
    // an image cannot be allocated without passing these tests.
    void Check(const ImageDesc& d) override
    {
        if (!WASizeAllowed(d.kind, d.width, d.height))
            throw IoError(Failure::TooLarge, "image too large");
        // Refused before anything is allocated when the process has neither the address
        // space nor the memory left for it.
        MEMORYSTATUSEX memory{};
        memory.dwLength = sizeof memory;
        // The row size is multiplied as a 64-bit number so that a huge image does not wrap to a
        // small one in a 32-bit process. If the memory query itself fails, the test is skipped and
        // the allocation in Create decides.
        const unsigned long long bytes = WABytesPerRow(d.kind, d.width) * (unsigned long long)d.height;
        if (GlobalMemoryStatusEx(&memory) && (bytes > memory.ullAvailVirtual || bytes > memory.ullAvailPageFile))
            throw IoError(Failure::NoMemory, "no memory for the image");
    }
    RasterView Create(const ImageDesc& d) override
    {
        // One sink holds one image. Replacing wa_ here would free the pixels behind the view the
        // decoder already has.
        if (wa_)
            throw IoError(Failure::Corrupt, "second image");
        Check(d);
        PALETTEENTRY pal[256];
        for (int i = 0; i < 256; ++i)
            pal[i] = PALETTEENTRY{d.palette[i].r, d.palette[i].g, d.palette[i].b, 0};
        try {
            wa_.reset(new WA(d.kind, d.width, d.height, pal));
        } catch (...) {
            throw IoError(Failure::NoMemory, "no memory for the image");
        }
        if (d.dpiX > 0 || d.dpiY > 0)
            wa_->SetDPI(WAPackDPI(d.dpiX, d.dpiY));
        return win::ViewOf(wa_.get());
    }
    WA* Take() { return wa_.release(); }
    WA* get() const { return wa_.get(); }
private:
    win::ImageRef wa_;
};

// Opens and closes the caller's progress display around one load or save.
class ProgressScope {
public:
    explicit ProgressScope(IOXPROGRESSPROC fn) : fn_(fn)
    {
        if (fn_)
            fn_(-1, 0);
    }
    // Being a destructor, this also runs when a codec throws, so a display opened with -1 is
    // closed with -2 on every way out.
    ~ProgressScope()
    {
        if (fn_)
            fn_(-2, 0);
    }
    // Progress takes a plain function and a context pointer, so the caller's procedure travels as
    // the context and Call casts it back. With no procedure both are null.
    Progress rows() { return Progress(fn_ ? &Call : nullptr, reinterpret_cast<void*>(fn_)); }
private:
    static int Call(void* ctx, int pos, int total) { return reinterpret_cast<IOXPROGRESSPROC>(ctx)(pos, total); }
    IOXPROGRESSPROC fn_;
};

IOXFORMAT* Block(char* formatBlock) { return reinterpret_cast<IOXFORMAT*>(formatBlock); }

// Writes sizeof(IOXFORMAT) bytes, starting from zeroed fields. The format is stored twice on
// purpose: callers may change the first byte to pick another format, while optionsFormat still
// tells which format the options belong to.
void FillBlock(char* formatBlock, int format, const FileOptions& opt)
{
    if (!formatBlock)
        return;
    IOXFORMAT b{};
    b.format = char(format);
    b.magic = IOX_FORMAT_MAGIC;
    b.optionsFormat = format;
    b.fileKind = opt.fileKind;
    b.frames = opt.frames;
    b.transparency = opt.transparency;
    b.transIndex = opt.transIndex;
    b.transRed = opt.transRgb.r;
    b.transGreen = opt.transRgb.g;
    b.transBlue = opt.transRgb.b;
    b.transGrey = opt.transGrey;
    b.interlaced = opt.interlaced;
    b.pngFilter = opt.pngFilter;
    b.gif89a = opt.gif89a;
    b.jpegQuality = opt.jpegQuality;
    b.jpegProgressive = opt.jpegProgressive;
    b.bmpCompression = opt.bmpCompression;
    memcpy(formatBlock, &b, sizeof b);
}

// Takes back only the settings a save may reuse. The kind, frame count, BMP compression and
// progressive flag keep the values FileOptions starts with. A filter outside 0 to 5 becomes 0, and
// a quality outside 1 to 100 leaves the one already in opt.
void OptionsFromBlock(const IOXFORMAT& b, FileOptions& opt)
{
    opt.transparency = b.transparency;
    opt.transIndex = b.transIndex;
    opt.transRgb = Rgb{b.transRed, b.transGreen, b.transBlue};
    opt.transGrey = b.transGrey;
    opt.interlaced = b.interlaced != 0;
    opt.pngFilter = b.pngFilter >= 0 && b.pngFilter <= 5 ? b.pngFilter : 0;
    opt.gif89a = b.gif89a != 0;
    if (b.jpegQuality >= 1 && b.jpegQuality <= 100)
        opt.jpegQuality = b.jpegQuality;
}

// The image kind nearest to `kind` among the accepted ones: truecolor first (it holds
// every picture), then the paletted kinds from the largest, then grey.
int AcceptedKind(int kind, int kinds)
{
    // Unknown bits are dropped first, so a mask made only of them counts as 0, which accepts every
    // kind. Otherwise a kind already in the mask stays, and any other is replaced in the fixed
    // order below: a PAL8 image with only GRAY and BW accepted becomes GRAY.
    kinds &= WA_KIND_ALL;
    if (kinds == 0 || (kinds & kind))
        return kind;
    static const int kOrder[] = {WA_KIND_TRUE, WA_KIND_PAL8, WA_KIND_PAL4, WA_KIND_GRAY, WA_KIND_BW};
    for (int k : kOrder)
        if (kinds & k)
            return k;
    return kind;
}

// Returns a new image the caller owns and leaves the source alone. The ImageRef frees the new one
// if the copy fails, and the cast on the null pointer selects the constructor overload.
WA* ConvertKind(WA* source, int kind)
{
    win::ImageRef dest(new WA(kind, source->m_nWidth, source->m_nHeight, static_cast<const BYTE*>(nullptr)));
    dest->SetDPI(source->GetDPI());
    if (!WA::Copy(dest.get(), POINT{0, 0}, source, POINT{0, 0}, source->m_nWidth, source->m_nHeight, 0))
        throw IoError(Failure::NoMemory);
    return dest.release();
}

// Picks the decoder by the file's content, never by its extension, and reports the choice through
// format. The file is read before the progress display opens, so an unreadable path shows none.
// The returned image belongs to the caller.
WA* Load(const char* path, int kinds, IOXPROGRESSPROC progressFn, FileOptions& opt, int& format)
{
    std::vector<uint8_t> data = ReadWholeFile(path);
    ByteSpan in{data.data(), data.size()};
    WaSink sink;
    ProgressScope scope(progressFn);
    Progress progress = scope.rows();
    if (IsBmp(in)) {
        format = kBmp;
        ReadBmp(in, sink, opt, progress);
    } else if (IsPng(in)) {
        format = kPng;
        ReadPng(in, sink, opt, progress);
    } else if (IsJpeg(in)) {
        format = kJpeg;
        ReadJpeg(in, sink, opt, progress);
    } else if (IsGif(in)) {
        format = kGif;
        ReadGif(in, sink, opt, progress);
    } else {
        throw IoError(Failure::Unsupported);
    }
    if (!sink.get())
        throw IoError(Failure::Corrupt);
    int kind = AcceptedKind(sink.get()->m_nKind, kinds);
    if (kind != sink.get()->m_nKind) {
        // Ownership moves out of the sink so that the decoded image is freed once its converted
        // copy exists, or if the conversion throws.
        win::ImageRef original(sink.Take());
        return ConvertKind(original.get(), kind);
    }
    return sink.Take();
}

// The question before a truecolor image is saved as a file of at most 256 colours:
// IDYES, IDNO or IDCANCEL.
int AskPalettedCopy(HWND owner, const char* path)
{
    std::string file = LoadText(IDS_SAVE_PALETTED_FILE);
    const size_t at = file.find("%s");
    // Replaced by hand rather than with printf, so a percent sign elsewhere in the text or in the
    // path stays as it is.
    if (at != std::string::npos)
        file.replace(at, 2, path);
    const std::string text = file + LoadText(IDS_SAVE_PALETTED_SCREEN);
    return MessageBoxA(owner, text.c_str(), LoadText(IDS_SAVE_PALETTED_CAPTION).c_str(),
                       MB_YESNOCANCEL | MB_ICONQUESTION | MB_TASKMODAL);
}

// The palette is known only after PalettedCopy has gone through the picture, so the copy is
// created without one and given its 256 entries at the end.
WA* PalettedCopyOf(WA* image)
{
    win::ImageRef copy;
    try {
        copy.reset(new WA(WA_KIND_PAL8, image->m_nWidth, image->m_nHeight, static_cast<const BYTE*>(nullptr)));
    } catch (...) {
        throw IoError(Failure::NoMemory, "no memory for the copy");
    }
    copy->SetDPI(image->GetDPI());
    Rgb palette[256] = {};
    PalettedCopy(win::ViewOf(image), win::ViewOf(copy.get()), palette);
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] = PALETTEENTRY{palette[i].r, palette[i].g, palette[i].b, 0};
    copy->SetPaletteEntries(0, 256, entries);
    return copy.release();
}

// The JPEG quality remembered between saves, kept in a global memory block whose handle the caller
// holds. The magic tells such a block from other contents.
struct KeptOptions {
    DWORD magic;
    int jpegQuality;
};
constexpr DWORD kKeptMagic = 0x4F584F51;  // "QOXO"

// Returns false when the user has been told or has cancelled the paletted copy, and throws IoError
// for the rest, including a cancelled quality question. The order matters: the format decides
// which options apply, and all questions are answered before the output file is touched.
bool Save(HWND owner, WA* image, const char* path, char* formatBlock, IOXPROGRESSPROC progressFn,
          HGLOBAL* kept, BOOL ask)
{
    if (!image || !path || !*path)
        throw IoError(Failure::WriteFailed);
    // Fields of a WA are public: refuse one whose description does not match its storage.
    if (!WASizeAllowed(image->m_nKind, image->m_nWidth, image->m_nHeight) ||
        image->m_nBytesPerRow != int(WABytesPerRow(image->m_nKind, image->m_nWidth)) || !image->RowBits(0))
        throw IoError(Failure::WriteFailed, "inconsistent image");
    IOXFORMAT* block = formatBlock ? Block(formatBlock) : nullptr;
    // A valid format byte in the block wins over the extension. With no block, or a byte outside
    // kBmp to kGif, the extension of the path decides.
    int format = block && block->format >= kBmp && block->format <= kGif ? block->format : FormatOfExtension(path);
    if (format == kNone) {
        std::string fmt = LoadText(IDS_UNKNOWN_EXTENSION);
        std::vector<char> text(fmt.size() + strlen(path) + 16);
        snprintf(text.data(), text.size(), fmt.c_str(), path);
        MessageBoxA(owner, text.data(), LoadText(IDS_CAPTION).c_str(), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return false;
    }

    FileOptions opt;
    // Options count only if they were stored for the format being written. A block filled from a
    // PNG whose first byte was then set to kJpeg still has optionsFormat kPng, so the settings
    // come from ReadConvertIni instead.
    if (block && block->magic == IOX_FORMAT_MAGIC && block->optionsFormat == format)
        OptionsFromBlock(*block, opt);
    else
        ReadConvertIni(format, image->m_nKind, opt);
    // A truecolor image goes into a GIF file as a paletted copy when the caller asks
    // questions and the user agrees; the caller's image is left as it is.
    win::ImageRef copy;
    if (format == kGif && image->m_nKind == WA_KIND_TRUE) {
        if (!ask)
            throw IoError(Failure::KindNotSavable);
        const int answer = AskPalettedCopy(owner, path);
        if (answer == IDCANCEL)
            return false;
        if (answer != IDYES)
            throw IoError(Failure::KindNotSavable);
        // copy is declared outside this block because image points into it until the end of the
        // save. Only the local pointer changes, and the kind stored in the block at the end is
        // then that of the copy.
        copy.reset(PalettedCopyOf(image));
        image = copy.get();
    }

    bool haveKept = false;
    // A remembered quality overrides the one from the block or the settings and suppresses the
    // question below. A block with the wrong magic or a quality outside 1 to 100 is ignored.
    if (kept && *kept) {
        win::GlobalLockScope lock(*kept);
        if (const KeptOptions* k = lock.as<const KeptOptions>()) {
            if (k->magic == kKeptMagic && k->jpegQuality >= 1 && k->jpegQuality <= 100) {
                opt.jpegQuality = k->jpegQuality;
                haveKept = true;
            }
        }
    }
    if (!haveKept && ask && format != kGif && format != kPng) {
        if (format == kJpeg && !AskJpegQuality(owner, opt.jpegQuality))
            throw IoError(Failure::Cancelled);
        if (kept && !*kept) {
            win::GlobalBlock block(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(KeptOptions));
            bool filled = false;
            {
                // The inner scope unlocks the memory before its handle goes to the caller. If the
                // lock fails, filled stays false and *kept stays null.
                win::GlobalLockScope lock(block.get());
                if (KeptOptions* k = lock.as<KeptOptions>()) {
                    k->magic = kKeptMagic;
                    k->jpegQuality = opt.jpegQuality;
                    filled = true;
                }
            }
            if (filled)
                *kept = block.release();
        }
    }

    ImageDesc desc;
    desc.kind = image->m_nKind;
    desc.width = image->m_nWidth;
    desc.height = image->m_nHeight;
    desc.paletteEntries = image->m_nPaletteEntries;
    const PALETTEENTRY* pal = image->Palette();
    // All 256 entries are copied when there is a palette, while paletteEntries carries the image's
    // own count. An image without one leaves desc.palette as it was constructed.
    for (int i = 0; pal && i < 256; ++i)
        desc.palette[i] = Rgb{pal[i].peRed, pal[i].peGreen, pal[i].peBlue};
    desc.dpiX = WADPIX(image->GetDPI());
    desc.dpiY = WADPIY(image->GetDPI());
    RasterView view = win::ViewOf(image);

    SafeFileWriter out(path);
    {
        // This scope closes the progress display before Commit runs, and before an error reaches
        // the caller's message box.
        ProgressScope scope(progressFn);
        Progress progress = scope.rows();
        try {
            switch (format) {
            case kBmp: WriteBmp(desc, view, opt, out, progress); break;
            case kPng: WritePng(desc, view, opt, out, progress); break;
            case kJpeg: WriteJpeg(desc, view, opt, out, progress); break;
            default: WriteGif(desc, view, opt, out, progress); break;
            }
        } catch (const IoError& e) {
            // A general write failure is replaced by the cause the system gave, such as a full
            // disk, so that the message can name it. Other failures pass through unchanged.
            if (e.failure == Failure::WriteFailed && out.lastError())
                throw IoError(FailureOfError(out.lastError(), Failure::WriteFailed));
            throw;
        }
    }
    // Reached only when the writer returned without throwing, so a failed or interrupted encoding
    // is never committed.
    out.Commit();
    opt.fileKind = image->m_nKind;
    opt.frames = 1;
    // Stores the options really used, including a quality the user just chose, so the next save
    // with this block and format starts from them.
    FillBlock(formatBlock, format, opt);
    return true;
}

// Builds "description\0*.EXT\0...\0" for the writable formats.
std::string ExportList(int* pairs)
{
    // The order must match the format numbers 1 to 4: SaveImageFileAs uses the dialog's filter
    // index as the format. A new entry also needs the count below, kExt and the index limits there
    // changed.
    static const struct {
        UINT text;
        const char* pattern;
    } kFormats[] = {{IDS_FORMAT_BMP, "*.BMP"}, {IDS_FORMAT_PNG, "*.PNG"}, {IDS_FORMAT_JPEG, "*.JPG"}, {IDS_FORMAT_GIF, "*.GIF"}};
    std::string list;
    for (const auto& f : kFormats) {
        list += LoadText(f.text);
        // Appended as a single char, because the string literal "\0" would add nothing. The extra
        // one after the loop gives the double null that ends a dialog filter.
        list += '\0';
        list += f.pattern;
        list += '\0';
    }
    list += '\0';
    if (pairs)
        *pairs = 4;
    return list;
}

}  // namespace

std::string iox::OpenFilter()
{
    std::string filter = LoadText(IDS_OPEN_ALL_IMAGES);
    filter += '\0';
    filter += "*.bmp;*.dib;*.png;*.jpg;*.jpeg;*.jpe;*.jfif;*.gif";
    filter += '\0';
    std::string formats = ExportList(nullptr);
    // The closing null of the list is left off. With it, the dialog would take the filter as ended
    // after GIF and never show the entry for all files.
    filter.append(formats.data(), formats.size() - 1);
    filter += LoadText(IDS_OPEN_ALL_FILES);
    filter += '\0';
    filter += "*.*";
    filter += '\0';
    filter += '\0';
    return filter;
}

extern "C" {

WA* WINAPI LoadImageFile(HWND owner, const char* path, char* formatBlock, int* frames, int kinds,
                         IOXPROGRESSPROC progress, HGLOBAL* /*keptOptions*/, BOOL interactive)
{
    // Cleared before anything can fail, so after a failure the caller finds format 0 and no
    // frames. The rest of the block is written only on success.
    if (formatBlock)
        formatBlock[0] = 0;
    if (frames)
        *frames = 0;
    if (!path)
        return nullptr;
    try {
        FileOptions opt;
        int format = kNone;
        WA* wa = Load(path, kinds, progress, opt, format);
        FillBlock(formatBlock, format, opt);
        if (frames)
            *frames = opt.frames;
        return wa;
    } catch (const IoError& e) {
        if (interactive)
            ShowFailure(owner, e.failure, path);
    } catch (const std::bad_alloc&) {
        if (interactive)
            ShowFailure(owner, Failure::NoMemory, path);
    } catch (...) {
        if (interactive)
            ShowFailure(owner, Failure::Corrupt, path);
    }
    return nullptr;
}

// Failures are always shown here, whatever askOptions says: that flag governs only the questions
// asked inside Save. A null path is shown as an empty name.
BOOL WINAPI SaveImageFile(HWND owner, WA* image, const char* path, char* formatBlock, IOXPROGRESSPROC progress,
                          HGLOBAL* keptOptions, BOOL askOptions)
{
    try {
        return Save(owner, image, path, formatBlock, progress, keptOptions, askOptions) ? TRUE : FALSE;
    } catch (const IoError& e) {
        ShowFailure(owner, e.failure, path ? path : "");
    } catch (const std::bad_alloc&) {
        ShowFailure(owner, Failure::NoMemory, path ? path : "");
    } catch (...) {
        ShowFailure(owner, Failure::WriteFailed, path ? path : "");
    }
    return FALSE;
}

BOOL WINAPI SaveImageFileAs(HWND owner, WA* image, char* path, char* formatBlock, IOXPROGRESSPROC progress,
                            HGLOBAL* keptOptions, BOOL askOptions)
{
    if (!image || !path)
        return FALSE;
    // A failure names the file being written once one is chosen.
    std::string target;
    try {
        target = path;
        std::string filter = ExportList(nullptr);
        char file[MAX_PATH] = {};
        lstrcpynA(file, path, MAX_PATH);
        int current = formatBlock && formatBlock[0] >= kBmp && formatBlock[0] <= kGif ? formatBlock[0]
                                                                                      : FormatOfExtension(file);
        // A truecolor image cannot go into a GIF directly, so the dialog starts at the first
        // filter, BMP, instead of proposing one. The user can still choose GIF and is then asked
        // about a paletted copy.
        if (current == kGif && image->m_nKind == WA_KIND_TRUE)
            current = kNone;
        std::string title = LoadText(IDS_SAVE_TITLE);
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = current == kNone ? 1 : DWORD(current);
        ofn.lpstrFile = file;
        ofn.nMaxFile = MAX_PATH;
        ofn.lpstrTitle = title.c_str();
        ofn.Flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER |
                    OFN_ENABLEHOOK;
        ofn.lpfnHook = CentringFileDialogHook;
        static const char* const kExt[] = {"bmp", "bmp", "png", "jpg", "gif"};
        ofn.lpstrDefExt = kExt[ofn.nFilterIndex <= 4 ? ofn.nFilterIndex : 1];
        if (!GetSaveFileNameA(&ofn))
            return FALSE;
        int chosen = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= 4 ? int(ofn.nFilterIndex) : kBmp;
        target = file;
        // A name whose extension names another format keeps it: the extension decides.
        int byName = FormatOfExtension(target.c_str());
        // With PNG chosen, "photo" becomes "photo.png". With JPEG chosen, "photo.png" stays and is
        // written as PNG, so name and content agree.
        if (byName == kNone) {
            target += '.';
            target += kExt[chosen];
        } else {
            chosen = byName;
        }
        // The finished name is copied back into path, so it may have at most MAX_PATH - 1
        // characters plus the null. The caller's buffer must hold MAX_PATH bytes.
        if (target.size() >= MAX_PATH) {
            ShowFailure(owner, Failure::WriteFailed, target.c_str());
            return FALSE;
        }
        // Save works on a copy, so a cancelled or failed save leaves the caller's block and path
        // untouched. A block passed in must have 256 bytes. Setting only the first byte makes Save
        // drop options that belong to another format.
        char block[256] = {};
        if (formatBlock)
            memcpy(block, formatBlock, 256);
        block[0] = char(chosen);
        if (!Save(owner, image, target.c_str(), block, progress, keptOptions, askOptions))
            return FALSE;
        if (formatBlock)
            memcpy(formatBlock, block, 256);
        strcpy(path, target.c_str());
        return TRUE;
    } catch (const IoError& e) {
        ShowFailure(owner, e.failure, target.c_str());
    } catch (const std::bad_alloc&) {
        ShowFailure(owner, Failure::NoMemory, target.c_str());
    } catch (...) {
        ShowFailure(owner, Failure::WriteFailed, target.c_str());
    }
    return FALSE;
}

BOOL WINAPI ChooseImageFileToOpen(HWND owner, char* path, char* formatBlock)
{
    if (!path)
        return FALSE;
    try {
        std::string filter = OpenFilter();
        // path supplies the starting name and receives the chosen one, so its buffer must hold 256
        // bytes, as must formatBlock. Neither changes when the dialog is cancelled.
        char file[256];
        lstrcpynA(file, path, sizeof file);
        std::string title = LoadText(IDS_OPEN_TITLE);
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = owner;
        ofn.lpstrFilter = filter.c_str();
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        ofn.nMaxFile = sizeof file;
        ofn.lpstrTitle = title.c_str();
        ofn.Flags = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_EXPLORER |
                    OFN_ENABLEHOOK;
        ofn.lpfnHook = CentringFileDialogHook;
        if (!GetOpenFileNameA(&ofn))
            return FALSE;
        strcpy(path, file);
        if (formatBlock) {
            memset(formatBlock, 0, 256);
            // Only a guess from the name, which may be kNone: LoadImageFile looks at the content
            // and stores the real format.
            formatBlock[0] = char(FormatOfExtension(file));
        }
        return TRUE;
    } catch (...) {
        return FALSE;
    }
}

// Call it first with a null buffer to get the size in bytes, final nulls included, then with a
// buffer to get the number of pairs, 4. A buffer that is too small is left unwritten and gives 0,
// as does an exception.
int WINAPI GetExportFormatList(char* buffer, int size)
{
    try {
        int pairs = 0;
        std::string list = ExportList(&pairs);
        if (!buffer)
            return int(list.size());
        if (size < int(list.size()))
            return 0;
        memcpy(buffer, list.data(), list.size());
        return pairs;
    } catch (...) {
        return 0;
    }
}

}  // extern "C"
