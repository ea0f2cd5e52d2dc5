// Image files through ioxfer32: round trips over kinds and formats, the format block, kind
// conversion on load, progress and cancel, the safe replace on save and the messages the
// library shows.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "ioxfer32.h"
#include "qdtest.h"

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

using namespace fixtures;

namespace {

// The load half of the round trips below. It is quiet unless a test asks for messages, accepts the
// kinds in the mask, and passes a local frame count when the caller gives none, so the library
// gets a valid pointer either way. The returned pointer owns the image and is empty when the load
// fails or is cancelled.
WAPtr Load(const std::string& path, char* block = nullptr, int kinds = 0xffff, IOXPROGRESSPROC progress = nullptr,
           BOOL interactive = FALSE, int* frames = nullptr)
{
    int count = 0;
    return WAPtr(LoadImageFile(nullptr, path.c_str(), block, frames ? frames : &count, kinds, progress, nullptr, interactive));
}

// Gives bare names in the order the system lists them, without the two dot entries. A folder that
// cannot be listed gives the same empty result as one with no files, so the tests compare against
// counts above zero.
std::vector<std::string> FilesIn(const std::string& dir)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, ".."))
            names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    return names;
}

// Compares colours and not palette indices, so images of different kinds can match. The sizes are
// checked first because a's size drives the loops over both. A failed ASSERT leaves only this
// helper; the calling test goes on.
void ExpectSamePixels(WA* a, WA* b)
{
    ASSERT_EQ(a->m_nWidth, b->m_nWidth);
    ASSERT_EQ(a->m_nHeight, b->m_nHeight);
    for (int y = 0; y < a->m_nHeight; ++y)
        for (int x = 0; x < a->m_nWidth; ++x)
            ASSERT_EQ(ColorAt(a, x, y), ColorAt(b, x, y)) << "at " << x << "," << y;
}

// Peak signal-to-noise ratio over the three 8-bit channels of each pixel. An error of 8 on every
// channel gives a mean square of 64, and 10 * log10(65025 / 64) is about 30.1 dB, just above the
// limit the round trip sets. The loops follow a's size, so b must be at least as large.
double Psnr(WA* a, WA* b)
{
    double se = 0;
    long n = 0;
    for (int y = 0; y < a->m_nHeight; ++y)
        for (int x = 0; x < a->m_nWidth; ++x) {
            unsigned p = ColorAt(a, x, y), q = ColorAt(b, x, y);
            for (int s = 0; s < 24; s += 8) {
                double d = double((p >> s) & 255) - double((q >> s) & 255);
                se += d * d;
                ++n;
            }
        }
    // Identical images have no error to divide by, so they get a fixed high value instead.
    return se == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / (se / n));
}

// What a round trip keeps, per format and kind.
struct Trip {
    const char* ext;
    int kind;
    // Differs from kind only where the format cannot hold it: a PAL8 image saved as JPEG comes
    // back as truecolor.
    int loadedKind;   // kind read back
    bool exact;       // pixels identical (else PSNR of at least 30 dB)
    bool palette;     // palette identical
    bool dpi;         // resolution kept
};
// Each pair of extension and kind may occur only once, because the file name is built from the two
// and the test ends by counting one file per row. GIF has no truecolor row, since it holds at most
// 256 colors, and its rows do not expect the resolution back.
const Trip kTrips[] = {
    {"bmp", WA_KIND_BW, WA_KIND_BW, true, true, true},
    {"bmp", WA_KIND_PAL4, WA_KIND_PAL4, true, true, true},
    {"bmp", WA_KIND_PAL8, WA_KIND_PAL8, true, true, true},
    {"bmp", WA_KIND_GRAY, WA_KIND_GRAY, true, true, true},
    {"bmp", WA_KIND_TRUE, WA_KIND_TRUE, true, false, true},
    {"png", WA_KIND_BW, WA_KIND_BW, true, true, true},
    {"png", WA_KIND_PAL4, WA_KIND_PAL4, true, true, true},
    {"png", WA_KIND_PAL8, WA_KIND_PAL8, true, true, true},
    {"png", WA_KIND_GRAY, WA_KIND_GRAY, true, true, true},
    {"png", WA_KIND_TRUE, WA_KIND_TRUE, true, false, true},
    {"gif", WA_KIND_BW, WA_KIND_BW, true, true, false},
    {"gif", WA_KIND_PAL4, WA_KIND_PAL4, true, true, false},
    {"gif", WA_KIND_PAL8, WA_KIND_PAL8, true, true, false},
    {"gif", WA_KIND_GRAY, WA_KIND_GRAY, true, true, false},
    {"jpg", WA_KIND_GRAY, WA_KIND_GRAY, false, true, true},
    {"jpg", WA_KIND_TRUE, WA_KIND_TRUE, false, false, true},
    {"jpg", WA_KIND_PAL8, WA_KIND_TRUE, false, false, true},
};

}  // namespace

TEST(Ioxfer32, RoundTripOverKindsAndFormats)
{
    qdtest::TempDir dir;
    for (const Trip& t : kTrips) {
        SCOPED_TRACE(std::string(t.ext) + " " + KindName(t.kind));
        // The lossy rows get their resolution here. The exact rows rely on MakePattern to bring
        // the same 300 x 150, which the check below expects of each row that keeps it.
        WAPtr src = t.exact ? MakePattern(t.kind) : MakeSmooth(t.kind, 64, 48);
        if (!t.exact)
            src->SetDPI(WAPackDPI(300, 150));
        std::string path = dir.file(std::string("trip_") + KindName(t.kind) + "." + t.ext);
        ASSERT_TRUE(SaveImageFile(nullptr, src.get(), path.c_str(), nullptr, nullptr, nullptr, FALSE));
        char block[256];
        // Filled with a non-zero pattern, so the fields checked below hold the right values only
        // if the load wrote them.
        memset(block, 0x5A, sizeof block);
        WAPtr back = Load(path, block);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_nKind, t.loadedKind);
        if (t.exact)
            ExpectSamePixels(src.get(), back.get());
        else
            EXPECT_GE(Psnr(src.get(), back.get()), 30.0);
        if (t.palette) {
            ASSERT_EQ(back->m_nPaletteEntries, src->m_nPaletteEntries);
            // Compares whole PALETTEENTRY records, so the flags byte must survive along with red,
            // green and blue.
            EXPECT_EQ(memcmp(back->Palette(), src->Palette(), sizeof(PALETTEENTRY) * size_t(src->m_nPaletteEntries)), 0);
        }
        if (t.dpi) {
            EXPECT_EQ(back->GetDPI(), WAPackDPI(300, 150));
        }
        const IOXFORMAT* b = reinterpret_cast<const IOXFORMAT*>(block);
        EXPECT_EQ(b->magic, IOX_FORMAT_MAGIC);
        // After a load the options part of the block belongs to the same format as the file.
        EXPECT_EQ(b->format, b->optionsFormat);
        EXPECT_EQ(b->frames, 1);
    }
    // Nothing but the written files in the folder: no temporary file left behind.
    EXPECT_EQ(FilesIn(dir.path()).size(), sizeof kTrips / sizeof kTrips[0]);
}

TEST(Ioxfer32, FormatBlockNamesTheFormatAndSaveFollowsIt)
{
    qdtest::TempDir dir;
    WAPtr src = MakePattern(WA_KIND_PAL8);
    // The magic is the start of the file as written. None of these signatures contains a zero
    // byte, so strlen gives the full length to compare.
    struct Case {
        const char* ext;
        int format;
        const char* magic;
    } cases[] = {{"bmp", IOX_FORMAT_BMP, "BM"}, {"png", IOX_FORMAT_PNG, "\x89PNG"},
                 {"jpg", IOX_FORMAT_JPEG, "\xFF\xD8\xFF"}, {"gif", IOX_FORMAT_GIF, "GIF8"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ext);
        std::string path = dir.file(std::string("f.") + c.ext);
        // An all-zero block names no format, so the extension decides, and the save writes its
        // choice back into the first byte.
        char block[256] = {};
        ASSERT_TRUE(SaveImageFile(nullptr, src.get(), path.c_str(), block, nullptr, nullptr, FALSE));
        EXPECT_EQ(block[0], c.format);
        WAPtr back = Load(path, block);
        ASSERT_TRUE(back);
        EXPECT_EQ(block[0], c.format);
        // A block that names a format wins over the extension.
        std::string other = dir.file(std::string("other_") + c.ext + ".dat");
        // The name ends in .dat, which is not among the extensions that can be written, so this
        // save succeeds only because the block filled by the load names the format.
        ASSERT_TRUE(SaveImageFile(nullptr, back.get(), other.c_str(), block, nullptr, nullptr, FALSE));
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(other);
        ASSERT_GE(bytes.size(), strlen(c.magic));
        EXPECT_EQ(memcmp(bytes.data(), c.magic, strlen(c.magic)), 0);
    }
}

// Options go in through the block on save and must come out of the file on load. The second block
// starts out zeroed, so a value found there was read from the file and not carried over in memory.
TEST(Ioxfer32, TransparencyAndInterlaceKeptThroughTheBlock)
{
    qdtest::TempDir dir;
    // Palette images mark an index as transparent and truecolor images a colour. A grey image also
    // uses IOX_TRANS_RGB, but its value travels in transGrey.
    struct Case {
        const char* ext;
        int kind;
        int trans;
    } cases[] = {{"png", WA_KIND_PAL8, IOX_TRANS_INDEX}, {"png", WA_KIND_TRUE, IOX_TRANS_RGB},
                 {"png", WA_KIND_GRAY, IOX_TRANS_RGB}, {"gif", WA_KIND_PAL4, IOX_TRANS_INDEX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ext) + " " + KindName(c.kind));
        WAPtr src = MakePattern(c.kind);
        IOXFORMAT in{};
        in.format = char(c.ext[0] == 'p' ? IOX_FORMAT_PNG : IOX_FORMAT_GIF);
        // Set the way a load leaves them: the magic is present and optionsFormat equals format.
        in.magic = IOX_FORMAT_MAGIC;
        in.optionsFormat = in.format;
        in.transparency = c.trans;
        // The index and the colour values all differ, so a field stored in another's place shows
        // up. Index 5 also fits the 16 entries of a PAL4 palette.
        in.transIndex = 5;
        in.transRed = 10, in.transGreen = 20, in.transBlue = 30, in.transGrey = 40;
        in.interlaced = 1;
        // Transparency needs the GIF89a form; a GIF87a file would come back with none.
        in.gif89a = 1;
        std::string path = dir.file(std::string("t_") + KindName(c.kind) + "." + c.ext);
        ASSERT_TRUE(SaveImageFile(nullptr, src.get(), path.c_str(), reinterpret_cast<char*>(&in), nullptr, nullptr, FALSE));
        IOXFORMAT out{};
        WAPtr back = Load(path, reinterpret_cast<char*>(&out));
        ASSERT_TRUE(back);
        // Interlacing changes the order of the rows in the file, so this also shows that they are
        // put back in place.
        ExpectSamePixels(src.get(), back.get());
        EXPECT_EQ(out.transparency, c.trans);
        EXPECT_EQ(out.interlaced, 1);
        // Only the field that belongs to the kind of transparency is compared; the others have no
        // place in the file.
        if (c.trans == IOX_TRANS_INDEX)
            EXPECT_EQ(out.transIndex, 5);
        else if (c.kind == WA_KIND_TRUE)
            EXPECT_TRUE(out.transRed == 10 && out.transGreen == 20 && out.transBlue == 30);
        else
            EXPECT_EQ(out.transGrey, 40);
    }
}

// kinds is a mask of what the caller can take. An image whose kind is in the mask stays as it is,
// as PAL8 does with 0xffff; otherwise it is converted. A black and white image offered PAL8 or
// PAL4 becomes PAL8, although the smaller kind could hold it too.
TEST(Ioxfer32, AcceptedKindsConvertOnLoad)
{
    qdtest::TempDir dir;
    struct Case {
        int kind, kinds, expect;
    } cases[] = {
        {WA_KIND_PAL4, WA_KIND_TRUE, WA_KIND_TRUE}, {WA_KIND_BW, WA_KIND_TRUE, WA_KIND_TRUE},
        {WA_KIND_GRAY, WA_KIND_TRUE, WA_KIND_TRUE}, {WA_KIND_PAL8, 0xffff, WA_KIND_PAL8},
        {WA_KIND_BW, WA_KIND_PAL8 | WA_KIND_PAL4, WA_KIND_PAL8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + " kinds " + std::to_string(c.kinds));
        WAPtr src = MakePattern(c.kind);
        // The same name serves each case, so every save after the first replaces an existing file.
        std::string path = dir.file("k.png");
        ASSERT_TRUE(SaveImageFile(nullptr, src.get(), path.c_str(), nullptr, nullptr, nullptr, FALSE));
        WAPtr back = Load(path, nullptr, c.kinds);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->m_nKind, c.expect);
        EXPECT_EQ(back->GetDPI(), src->GetDPI());
        // Colours are compared for truecolor results and unchanged kinds. For the step from BW to
        // PAL8 only the kind and the resolution are checked.
        if (c.expect == WA_KIND_TRUE || c.expect == c.kind)
            ExpectSamePixels(src.get(), back.get());
    }
}

namespace {
// Shared by the tests that pass Record. It must be cleared before each load or save under test,
// because the cancel point is counted from its size.
std::vector<std::pair<int, int>> g_calls;
// A negative value means that Record does not cancel. A test that sets it must put it back to -1
// for those that follow.
int g_cancelAt = -1;
// Returning 0 asks the library to cancel. The opening call (-1) counts towards the size but cannot
// cancel, nor can the closing one (-2). With g_cancelAt at 2, the opening call makes the size 1,
// the first report makes it 2 and passes, and the second makes it 3 and cancels.
int CALLBACK Record(int pos, int total)
{
    g_calls.emplace_back(pos, total);
    if (g_cancelAt >= 0 && pos >= 0 && int(g_calls.size()) > g_cancelAt)
        return 0;
    return 1;
}
}  // namespace

TEST(Ioxfer32, ProgressOpensReportsAndCloses)
{
    qdtest::TempDir dir;
    WAPtr src = MakeSmooth(WA_KIND_TRUE, 50, 200);
    for (const char* ext : {"bmp", "png", "jpg", "gif"}) {
        SCOPED_TRACE(ext);
        WAPtr img = std::string(ext) == "gif" ? MakeSmooth(WA_KIND_PAL8, 50, 200) : MakeSmooth(WA_KIND_TRUE, 50, 200);
        std::string path = dir.file(std::string("p.") + ext);
        g_calls.clear();
        g_cancelAt = -1;
        ASSERT_TRUE(SaveImageFile(nullptr, img.get(), path.c_str(), nullptr, Record, nullptr, FALSE));
        // The first pass checks the calls recorded by the save, then clears them and loads the
        // file; the second checks the calls of that load by the same rules.
        for (int pass = 0; pass < 2; ++pass) {
            // At least the opening call, one report and the closing call.
            ASSERT_GE(g_calls.size(), 3u);
            EXPECT_EQ(g_calls.front().first, -1);
            EXPECT_EQ(g_calls.back().first, -2);
            // Leaves out the first and last entries, whose negative positions are signals and not
            // progress.
            for (size_t i = 1; i + 1 < g_calls.size(); ++i) {
                EXPECT_GE(g_calls[i].first, 0);
                // Positions count from 0, so even the last report stays below the total.
                EXPECT_LT(g_calls[i].first, g_calls[i].second);
                // The entry before the first report is the opening call, so comparing starts with
                // the second. Equal positions are allowed; going back is not.
                if (i > 1) {
                    EXPECT_GE(g_calls[i].first, g_calls[i - 1].first);
                }
            }
            g_calls.clear();
            if (pass == 0) {
                ASSERT_TRUE(Load(path, nullptr, 0xffff, Record));
            }
        }
    }
}

TEST(Ioxfer32, CancelLoadGivesNoImageAndCancelSaveKeepsTheOldFile)
{
    qdtest::TempDir dir;
    for (const char* ext : {"bmp", "png", "jpg", "gif"}) {
        SCOPED_TRACE(ext);
        WAPtr img = std::string(ext) == "gif" ? MakeSmooth(WA_KIND_PAL8, 40, 300) : MakeSmooth(WA_KIND_TRUE, 40, 300);
        std::string path = dir.file(std::string("c.") + ext);
        ASSERT_TRUE(SaveImageFile(nullptr, img.get(), path.c_str(), nullptr, nullptr, nullptr, FALSE));
        std::vector<uint8_t> before = qdtest::ReadFileBytes(path);
        // No answer is queued because no box is expected: a cancel must stay silent even in the
        // interactive load below.
        qdtest::ModalAnswerer answers;
        g_calls.clear();
        // Cancels at the second report, when the work has begun but is not finished.
        g_cancelAt = 2;
        EXPECT_FALSE(Load(path, nullptr, 0xffff, Record, TRUE));
        EXPECT_EQ(g_calls.back().first, -2);
        // A different picture of the same size, so that any part of it written over the old file
        // would change the bytes compared below.
        WAPtr other = std::string(ext) == "gif" ? MakePattern(WA_KIND_PAL8, 40, 300) : MakePattern(WA_KIND_TRUE, 40, 300);
        // Starts the count again, so the save is also cancelled at its own second report.
        g_calls.clear();
        EXPECT_FALSE(SaveImageFile(nullptr, other.get(), path.c_str(), nullptr, Record, nullptr, FALSE));
        EXPECT_EQ(g_calls.back().first, -2);
        g_cancelAt = -1;
        EXPECT_EQ(qdtest::ReadFileBytes(path), before);
        EXPECT_TRUE(answers.shown().empty()) << "a cancel shows no message: " << answers.TextOf(0);
    }
    // One file for each extension; a cancelled save must not leave its temporary file behind.
    EXPECT_EQ(FilesIn(dir.path()).size(), 4u);
}

// Each failure has its own text, and the box appears although the saves pass FALSE for
// interactive. A failed load, in contrast, stays silent in that case.
TEST(Ioxfer32, FailedSaveLeavesTheTargetAndSaysWhy)
{
    qdtest::TempDir dir;
    WAPtr img = MakePattern(WA_KIND_TRUE);
    std::string path = dir.file("keep.png");
    ASSERT_TRUE(SaveImageFile(nullptr, img.get(), path.c_str(), nullptr, nullptr, nullptr, FALSE));
    std::vector<uint8_t> before = qdtest::ReadFileBytes(path);
    WAPtr other = MakePattern(WA_KIND_PAL4);

    // A read-only target cannot be replaced.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    {
        // The inner scope ends this answerer before the cases below create their own.
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        EXPECT_FALSE(SaveImageFile(nullptr, other.get(), path.c_str(), nullptr, nullptr, nullptr, FALSE));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "Image files");
        EXPECT_EQ(answers.TextOf(0), "Access to the file \"" + path + "\" was denied.");
    }
    // Windows does not delete a read-only file, so the attribute is taken off once the refusal has
    // been checked.
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(qdtest::ReadFileBytes(path), before);

    // Three reasons to refuse: an image with more colours than the format holds, an extension that
    // names no format, and a folder that does not exist.
    struct Case {
        std::string path;
        int kind;
        std::string text;
    } cases[] = {
        {dir.file("keep.gif"), WA_KIND_TRUE,
         "This image cannot be saved as \"" + dir.file("keep.gif") + "\": a GIF file holds at most 256 colors."},
        {dir.file("keep.xyz"), WA_KIND_TRUE,
         "The name \"" + dir.file("keep.xyz") +
             "\" does not end with the extension of a format that can be written (.BMP, .PNG, .JPG, .GIF)."},
        {dir.file("no such folder\\x.png"), WA_KIND_TRUE,
         "The file \"" + dir.file("no such folder\\x.png") +
             "\" could not be written. An earlier file of that name was left unchanged."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        WAPtr i = MakePattern(c.kind);
        EXPECT_FALSE(SaveImageFile(nullptr, i.get(), c.path.c_str(), nullptr, nullptr, nullptr, FALSE));
        EXPECT_EQ(answers.TextOf(0), c.text);
        EXPECT_EQ(answers.unexpected(), 0);
    }
    // Only keep.png remains, so the refused saves created neither their target nor a temporary
    // file.
    EXPECT_EQ(FilesIn(dir.path()).size(), 1u);
}

TEST(Ioxfer32, LoadFailuresShowTheirMessageOnlyWhenInteractive)
{
    qdtest::TempDir dir;
    std::string missing = dir.file("missing.png");
    std::string text = dir.file("notes.txt");
    qdtest::WriteFileBytes(text, {'h', 'e', 'l', 'l', 'o', '\n'});
    std::string cut = dir.file("cut.png");
    {
        WAPtr img = MakePattern(WA_KIND_TRUE);
        ASSERT_TRUE(SaveImageFile(nullptr, img.get(), cut.c_str(), nullptr, nullptr, nullptr, FALSE));
        std::vector<uint8_t> b = qdtest::ReadFileBytes(cut);
        // Half of the file still starts with the PNG signature, so it is recognised as PNG and
        // reported as damaged, not as an unknown format.
        b.resize(b.size() / 2);
        qdtest::WriteFileBytes(cut, b);
    }
    std::string huge = dir.file("huge.bmp");
    {
        // A valid header for 60000 x 60000 truecolor pixels (10 GB) with no pixels.
        std::vector<uint8_t> b(54, 0);
        // The pixel data starts at 54, after a 14-byte file header and a 40-byte info header.
        // Width and height follow at 18 and 22, the plane count at 26 and the 24 bits per pixel at
        // 28.
        b[0] = 'B', b[1] = 'M', b[10] = 54, b[14] = 40;
        uint32_t side = 60000;
        memcpy(&b[18], &side, 4);
        memcpy(&b[22], &side, 4);
        b[26] = 1, b[28] = 24;
        qdtest::WriteFileBytes(huge, b);
    }
    struct Case {
        std::string path, text;
    } cases[] = {
        {missing, "The file \"" + missing + "\" was not found."},
        {text, "The file \"" + text + "\" is not in an image format that can be opened (BMP, PNG, JPEG, GIF)."},
        {cut, "The file \"" + cut + "\" is damaged or incomplete and cannot be opened."},
        {huge, "The file \"" + huge + "\" is damaged or incomplete and cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        {
            qdtest::ModalAnswerer answers;
            answers.Answer(IDOK);
            char block[256];
            // Non-zero before the call, so the zero checked below shows that a failed load clears
            // the format byte and leaves no format for a later save to follow.
            memset(block, 1, sizeof block);
            EXPECT_FALSE(Load(c.path, block, 0xffff, nullptr, TRUE));
            EXPECT_EQ(block[0], 0);
            ASSERT_EQ(answers.shown().size(), 1u);
            EXPECT_EQ(answers.TextOf(0), c.text);
        }
        {
            // The same file loaded quietly: there is still no image, but no box either, so no
            // answer is queued.
            qdtest::ModalAnswerer answers;
            EXPECT_FALSE(Load(c.path, nullptr, 0xffff, nullptr, FALSE));
            EXPECT_TRUE(answers.shown().empty());
        }
    }
}

TEST(Ioxfer32, JpegQualityIsAskedKeptAndReused)
{
    qdtest::TempDir dir;
    WAPtr img = MakeSmooth(WA_KIND_TRUE, 128, 96);
    std::string low = dir.file("low.jpg"), high = dir.file("high.jpg"), again = dir.file("again.jpg");
    // The save fills this handle with the answer, and the caller owns it. It must start as null,
    // be passed to each save of the run and be freed after the last.
    HGLOBAL kept = nullptr;
    {
        qdtest::ModalAnswerer answers;
        answers.Answer([](HWND box) {
            SetDlgItemTextA(box, 1001, "5");
            return IDOK;
        });
        ASSERT_TRUE(SaveImageFile(nullptr, img.get(), low.c_str(), nullptr, nullptr, &kept, TRUE));
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_EQ(answers.shown()[0].caption, "JPEG options");
        ASSERT_NE(kept, nullptr);
    }
    {
        // Later files of a run reuse the kept answer without asking.
        qdtest::ModalAnswerer answers;
        // Not interactive, so the quality can come only from the kept answer. The same bytes as
        // the first file show that the 5 typed there was used again.
        ASSERT_TRUE(SaveImageFile(nullptr, img.get(), again.c_str(), nullptr, nullptr, &kept, FALSE));
        EXPECT_TRUE(answers.shown().empty());
        EXPECT_EQ(qdtest::ReadFileBytes(again), qdtest::ReadFileBytes(low));
    }
    // Both saves that use the handle are done; the ones below ask afresh or pass none.
    GlobalFree(kept);
    {
        // An answer out of range is refused with a message and asked again.
        qdtest::ModalAnswerer answers;
        answers
            .Answer([](HWND box) {
                // OK with 0 opens the refusal (answered next), then the dialog stays.
                SetDlgItemTextA(box, 1001, "0");
                // SendMessage returns only after the dialog has handled OK. The refusal box
                // therefore opens and is closed by the second queued answer inside this call, and
                // the next line can check that the dialog is still there.
                SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
                EXPECT_TRUE(IsWindow(box));
                SetDlgItemTextA(box, 1001, "98");
                return IDOK;
            })
            .Answer(IDOK);
        char block[256] = {};
        ASSERT_TRUE(SaveImageFile(nullptr, img.get(), high.c_str(), block, nullptr, nullptr, TRUE));
        // Boxes are kept in the order they opened: 0 is the options dialog, 1 the refusal raised
        // from within it.
        EXPECT_EQ(answers.TextOf(1), "Please enter a quality from 1 to 100.");
        EXPECT_EQ(reinterpret_cast<IOXFORMAT*>(block)->jpegQuality, 98);
    }
    // The same picture at quality 98 against 5: the size shows that the number reaches the encoder
    // and is not merely stored in the block.
    EXPECT_GT(qdtest::ReadFileBytes(high).size(), 2 * qdtest::ReadFileBytes(low).size());
    {
        qdtest::ModalAnswerer answers;
        // Cancelling the options dialog cancels the whole save, so no file may appear.
        answers.Answer(IDCANCEL);
        std::string cancelled = dir.file("cancelled.jpg");
        EXPECT_FALSE(SaveImageFile(nullptr, img.get(), cancelled.c_str(), nullptr, nullptr, nullptr, TRUE));
        EXPECT_EQ(answers.shown().size(), 1u);
        EXPECT_FALSE(qdtest::FileExists(cancelled));
    }
}

TEST(Ioxfer32, ExportFormatListAsTheConverterReadsIt)
{
    // A null buffer asks for the size needed. A buffer one byte too small gives 0, and one that is
    // large enough gives the number of formats.
    int size = GetExportFormatList(nullptr, 0);
    ASSERT_GT(size, 0);
    // Filled with a non-zero character and longer than needed, so the closing zero found at the
    // end of the walk must have been written by the call.
    std::vector<char> buf(size_t(size) + 8, 'x');
    EXPECT_EQ(GetExportFormatList(buf.data(), size - 1), 0);
    ASSERT_EQ(GetExportFormatList(buf.data(), size), 4);
    std::vector<std::string> exts;
    const char* p = buf.data();
    // Each format is a description and a pattern, both zero-terminated; an empty description ends
    // the list.
    for (int i = 0; i < 4 && *p; ++i) {
        std::string desc = p;
        p += desc.size() + 1;
        std::string pattern = p;
        p += pattern.size() + 1;
        EXPECT_FALSE(desc.empty());
        ASSERT_EQ(pattern[0], '*');
        // Takes the four characters after the star, so \"*.BMP\" gives \".BMP\"; anything further
        // in the pattern is ignored.
        exts.push_back(pattern.substr(1, 4));
    }
    EXPECT_EQ(*p, 0);
    // The size includes the extra zero that closes the list, hence the 1.
    EXPECT_EQ(p - buf.data() + 1, size);
    EXPECT_EQ(exts, (std::vector<std::string>{".BMP", ".PNG", ".JPG", ".GIF"}));
}

namespace {

struct IniKey {
    const char* section;
    const char* key;
    const char* value;
};

// CONVERT.INI beside this program, holding only the given keys.
std::string FreshConvertIni(std::initializer_list<IniKey> keys)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string ini = exe;
    // Cuts the program's path just after the last backslash, which stays as the separator.
    ini = ini.substr(0, ini.find_last_of('\\') + 1) + "CONVERT.INI";
    // Writing a key leaves the other keys of an existing file alone, so an older file has to go
    // first.
    DeleteFileA(ini.c_str());
    for (const IniKey& k : keys)
        WritePrivateProfileStringA(k.section, k.key, k.value, ini.c_str());
    return ini;
}

}  // namespace

// The saves pass no block, so their options come from the INI file. The loads then read the values
// back out of the images.
TEST(Ioxfer32, ConvertIniCarriesGifAndPngOptions)
{
    const std::string ini = FreshConvertIni({
        {"GIF Export Filter", "GIF89a", "1"},
        {"GIF Export Filter", "Interlaced", "1"},
        {"GIFINTER", "USETRANS", "1"},
        {"GIFINTER", "TRANSCOLOR", "3"},
        {"PNG Options", "TransColor", "1"},
        {"PNG Options", "PalTrans", "0"},
        {"PNG Options", "RTrans", "1"},
        {"PNG Options", "GTrans", "2"},
        {"PNG Options", "BTrans", "3"},
        {"PNG Options", "Interlace", "1"},
        {"PNG Options", "Filter", "5"}
    });
    qdtest::TempDir dir;
    WAPtr pal = MakePattern(WA_KIND_PAL4), tc = MakePattern(WA_KIND_TRUE);
    std::string gif = dir.file("ini.gif"), png = dir.file("ini.png");
    ASSERT_TRUE(SaveImageFile(nullptr, pal.get(), gif.c_str(), nullptr, nullptr, nullptr, FALSE));
    ASSERT_TRUE(SaveImageFile(nullptr, tc.get(), png.c_str(), nullptr, nullptr, nullptr, FALSE));
    // Deleted as soon as the saves are done, so the options do not reach the saves of later tests.
    DeleteFileA(ini.c_str());
    IOXFORMAT b{};
    ASSERT_TRUE(Load(gif, reinterpret_cast<char*>(&b)));
    EXPECT_EQ(b.interlaced, 1);
    EXPECT_EQ(b.gif89a, 1);
    EXPECT_EQ(b.transparency, IOX_TRANS_INDEX);
    EXPECT_EQ(b.transIndex, 3);
    ASSERT_TRUE(Load(png, reinterpret_cast<char*>(&b)));
    EXPECT_EQ(b.interlaced, 1);
    EXPECT_EQ(b.transparency, IOX_TRANS_RGB);
    EXPECT_TRUE(b.transRed == 1 && b.transGreen == 2 && b.transBlue == 3);
}

// Values outside 0 to 255 are held at the nearer end: 300 and 256 become 255, and -5 becomes 0.
// Keeping only the low byte would give 44, 0 and 251 instead, which are quite different colours.
TEST(Ioxfer32, ConvertIniTransparencyBeyondAByteIsHeldAtItsEnds)
{
    const std::string ini = FreshConvertIni({
        {"PNG Options", "TransColor", "1"},
        {"PNG Options", "RTrans", "300"},
        {"PNG Options", "GTrans", "-5"},
        {"PNG Options", "BTrans", "256"},
        {"PNG Options", "PalTrans", "300"}
    });
    qdtest::TempDir dir;
    WAPtr tc = MakePattern(WA_KIND_TRUE), grey = MakePattern(WA_KIND_GRAY);
    const std::string colour = dir.file("colour.png"), greyPng = dir.file("grey.png");
    // The result is kept and not asserted at once, so that the INI file is deleted even when a
    // save fails.
    const bool saved = SaveImageFile(nullptr, tc.get(), colour.c_str(), nullptr, nullptr, nullptr, FALSE) &&
                       SaveImageFile(nullptr, grey.get(), greyPng.c_str(), nullptr, nullptr, nullptr, FALSE);
    DeleteFileA(ini.c_str());
    ASSERT_TRUE(saved);
    IOXFORMAT b{};
    ASSERT_TRUE(Load(colour, reinterpret_cast<char*>(&b)));
    EXPECT_EQ(b.transparency, IOX_TRANS_RGB);
    EXPECT_EQ(int(b.transRed), 255);
    EXPECT_EQ(int(b.transGreen), 0);
    EXPECT_EQ(int(b.transBlue), 255);
    // A grey image's transparent level is the palette index's value.
    ASSERT_TRUE(Load(greyPng, reinterpret_cast<char*>(&b)));
    EXPECT_EQ(b.transparency, IOX_TRANS_RGB);
    // PalTrans was 300, so the grey level is held at 255 in the same way.
    EXPECT_EQ(int(b.transGrey), 255);
}

// Both cases ask for transparent index 2. Only the GIF89a file can carry it; the GIF87a file loads
// with the same pixels and no transparency.
TEST(Ioxfer32, GifSignatureFollowsTheOption)
{
    qdtest::TempDir dir;
    WAPtr img = MakePattern(WA_KIND_PAL4);
    struct Case {
        int gif89a;
        const char* signature;
        int transparency;  // read back: GIF87a carries none
    } cases[] = {{1, "GIF89a", IOX_TRANS_INDEX}, {0, "GIF87a", IOX_TRANS_NONE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signature);
        IOXFORMAT opt{};
        opt.format = IOX_FORMAT_GIF;
        opt.magic = IOX_FORMAT_MAGIC;
        opt.optionsFormat = IOX_FORMAT_GIF;
        opt.gif89a = c.gif89a;
        opt.transparency = IOX_TRANS_INDEX;
        opt.transIndex = 2;
        std::string path = dir.file(std::string(c.signature) + ".gif");
        ASSERT_TRUE(SaveImageFile(nullptr, img.get(), path.c_str(), reinterpret_cast<char*>(&opt), nullptr, nullptr, FALSE));
        std::vector<uint8_t> bytes = qdtest::ReadFileBytes(path);
        ASSERT_GE(bytes.size(), 6u);
        // A GIF file starts with its six-character signature, which includes the version.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), c.signature);
        IOXFORMAT back{};
        WAPtr wa = Load(path, reinterpret_cast<char*>(&back));
        ASSERT_TRUE(wa);
        ExpectSamePixels(img.get(), wa.get());
        EXPECT_EQ(back.gif89a, c.gif89a);
        EXPECT_EQ(back.transparency, c.transparency);
    }
}
