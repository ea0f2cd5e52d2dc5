// lumbro against the installed source manager and scripted test sources, driven the way
// the paint program drives it: InitTWAIN with a window, AcquireTWAIN, every queued message
// passed through ProcessTWAINMessage, images arriving as sent messages, error boxes
// answered with their texts recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lumbro.h"
#include "qdtest.h"
#include "qdwa.h"
#include "twain_session.h"

using namespace twaintest;

namespace {

// Runs acquisitions through lumbro with scripted sources and checks what reaches the receiving
// window, which boxes appear and when the connection is open. A script sets the source's image or
// fault, AcquireTWAIN starts the session, and the images come only while the test pumps the queue
// through lumbro. The receiver records each delivery and owns its image or memory handle until it
// is destroyed. State that ending the session would change is read before TerminateTWAIN. A box
// needs a prepared answer and is checked by its text.
struct Delivery {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The window that receives the images; frees whatever arrived and was not taken.
class Receiver {
public:
    // The window callback keeps `this`, so a Receiver must stay at one address for as long as its
    // window exists.
    Receiver()
        : window_([this](HWND, UINT msg, WPARAM wp, LPARAM lp, bool& handled) -> LRESULT {
              // Other messages are left unhandled, and `handled` keeps the value it came with.
              if (msg != WM_TWAIN_DIB && msg != WM_TWAIN_IMAGE)
                  return 0;
              // Storing the delivery also takes ownership of what wParam refers to; the destructor
              // gives it back.
              got.push_back({msg, wp, lp});
              handled = true;
              return 1;
          })
    {
    }
    ~Receiver()
    {
        for (const Delivery& d : got) {
            // The two messages carry different things: a counted image to release, or a global
            // memory handle to free. A cancelled transfer arrives with wParam 0 and has nothing to
            // free.
            if (d.message == WM_TWAIN_IMAGE && d.wParam)
                reinterpret_cast<WA*>(d.wParam)->Release();
            if (d.message == WM_TWAIN_DIB && d.wParam)
                GlobalFree(reinterpret_cast<HGLOBAL>(d.wParam));
        }
    }
    HWND hwnd() const { return window_.hwnd(); }
    // Lends the image without adding a reference, so it is valid only while the Receiver lives.
    // Gives null for an index past the end and for a delivery that is not a WA image.
    WA* Image(size_t i) const
    {
        return i < got.size() && got[i].message == WM_TWAIN_IMAGE ? reinterpret_cast<WA*>(got[i].wParam)
                                                                 : nullptr;
    }
    // Declared before the window, so the list exists before the first message can arrive and
    // outlives the window.
    std::vector<Delivery> got;

private:
    qdtest::TestWindow window_;
};

// Every message of the queue through lumbro first, as the paint program's loops do.
void PumpThroughLumbro(HWND receiver, const std::function<bool()>& done, DWORD ms = 3000)
{
    // A message that lumbro consumed is reported as handled. `done` may be empty, in which case
    // the pump simply runs for `ms`.
    PumpFiltered([&](MSG& m) { return ProcessTWAINMessage(&m, receiver) != FALSE; }, done, ms);
}

// Pixels of an image top row first: 0xRRGGBB for kind 16, else the bit, index or level.
std::vector<uint32_t> PixelsOf(const WA* image)
{
    std::vector<uint32_t> out;
    // Row 0 is the bottom row of the image, so the last row is read first.
    for (int y = image->m_nHeight - 1; y >= 0; --y) {
        const BYTE* row = image->RowBits(y);
        for (int x = 0; x < image->m_nWidth; ++x) {
            switch (image->m_nKind) {
            // The leftmost pixel is the highest bit: x = 3 is shifted down by 4.
            case WA_KIND_BW: out.push_back((row[x / 8] >> (7 - x % 8)) & 1); break;
            // Even places sit in the high half of the byte and odd places in the low half.
            case WA_KIND_PAL4: out.push_back(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4); break;
            case WA_KIND_TRUE:
                // The bytes are stored as blue, green, red.
                out.push_back(uint32_t(row[x * 3 + 2]) << 16 | uint32_t(row[x * 3 + 1]) << 8 | row[x * 3]);
                break;
            default: out.push_back(row[x]); break;
            }
        }
    }
    return out;
}

std::vector<uint32_t> PaletteOf(const WA* image, size_t count)
{
    std::vector<uint32_t> out;
    // The caller must not ask for more entries than the image's palette has.
    for (size_t i = 0; i < count; ++i) {
        const PALETTEENTRY& e = image->Palette()[i];
        out.push_back(uint32_t(e.peRed) << 16 | uint32_t(e.peGreen) << 8 | e.peBlue);
    }
    return out;
}

// Builds the hex digits of a script palette. The lowest byte of each value comes first, so
// 0xEF0010 is written as "1000EF".
std::string Hex(int count, int (*value)(int))
{
    std::string s;
    // Six digits and the terminating zero fit.
    char b[8];
    for (int i = 0; i < count; ++i) {
        snprintf(b, sizeof b, "%02X%02X%02X", value(i) & 255, (value(i) >> 8) & 255, (value(i) >> 16) & 255);
        s += b;
    }
    return s;
}
// What one acquisition brought, and the state lumbro was in when the images had come.
struct Outcome {
    // On the heap, so that returning the Outcome doesn't move the Receiver that its window
    // callback points to.
    std::unique_ptr<Receiver> receiver;
    int acquired = 0;
    BOOL grayAfterImages = FALSE;
    bool sourceWindowAfterImages = false;
};

class LumbroTest : public ::testing::Test {
protected:
    // Starts each test with lumbro attached to the fixture's own window; AcquireOnce attaches it
    // to another one.
    void SetUp() override
    {
        ASSERT_TRUE(qdtest::FileExists(ManagerPath())) << "run the twain_install fixture first";
        SetDefaultSource('a');
        InitTWAIN(receiver.hwnd());
    }
    void TearDown() override
    {
        // Ends whatever session the test left open, also after a fatal assertion; the menu must be
        // free again afterwards.
        TerminateTWAIN();
        EXPECT_FALSE(IsTWAINMenuGray());
        SetDefaultSource('a');
    }

    // One acquisition from source 'a' running `script`, into a window of its own: pumps
    // until `messages` images (and, with `boxes`, a first box) have arrived, then ends
    // the session as the paint program does at exit.
    Outcome AcquireOnce(const std::string& script, BOOL native, BOOL force, size_t messages,
                        const qdtest::ModalAnswerer* boxes = nullptr)
    {
        Outcome o;
        o.receiver = std::make_unique<Receiver>();
        Receiver& r = *o.receiver;
        // Called again so that lumbro works with this acquisition's window instead of the
        // fixture's.
        InitTWAIN(r.hwnd());
        // Stays in force until the function returns, so it still covers the later images and the
        // end of the session.
        SourceScript source('a', script);
        EXPECT_TRUE(source.ok()) << script;
        o.acquired = AcquireTWAIN(r.hwnd(), native, force);
        PumpThroughLumbro(r.hwnd(), [&] {
            // With `messages` 0 and no `boxes` this holds from the start, and only the short pump
            // below runs.
            return r.got.size() >= messages && (!boxes || !boxes->shown().empty());
        });
        // Another 50 ms for anything that should not come, such as a second image or box, so that
        // the callers' exact counts mean something.
        PumpThroughLumbro(r.hwnd(), nullptr, 50);
        // Both states are read before TerminateTWAIN, which would close the source and hide
        // whether it had closed by itself.
        o.grayAfterImages = IsTWAINMenuGray();
        o.sourceWindowAfterImages = FindWindowA("QdTestSourceUI", nullptr) != nullptr;
        TerminateTWAIN();
        return o;
    }

    Receiver receiver;
};

struct ConversionCase {
    const char* name;
    std::string script;
    BOOL forceTruecolor;
    int kind;
    // Follows the source's pixel type and depth, not the kind of the finished image: an 8-bit
    // palette that turns out to be a grey ramp gives a grey image but still 4, and black and white
    // forced to truecolor still gives 1.
    LPARAM messageKind;
    std::vector<uint32_t> pixels;
    std::vector<uint32_t> palette;  // first entries, when checked
};

// Red, green and blue are equal to the index, so entry 16 is 0x101010; this is the palette that
// turns into a grey image.
int RampEntry(int i) { return i | i << 8 | i << 16; }
// Red rises while green falls, so entry 1 is 0x01FE00 and the palette can't pass for a grey ramp.
int WarmEntry(int i) { return i | (255 - i) << 8; }
int CmyEntry(int i) { return i == 0 ? 0 : 0xFFFFFF; }  // C, M, Y of white, then of black

TEST_F(LumbroTest, StripsOfEveryPixelTypeBecomeImages)
{
    // No answer is prepared, since none of these conversions may show a box; the list is checked
    // after the loop.
    qdtest::ModalAnswerer answers;
    // Entry 1 has red 0x10 and blue 0xEF, entry 15 has red 0xF0 and blue 0x0F, which gives the
    // expected 0x1000EF and 0xF0000F.
    const std::string pal16 = "palette 0 " + Hex(16, [](int i) { return i * 16 | (255 - i * 16) << 16; });
    // Some results by hand: 4-bit levels are multiplied by 17, so 8 becomes 136 and 0xA becomes
    // 170. In planar data the n-th sample of each plane makes pixel n: planes FF 10, 00 20 and 80
    // 30 give 0xFF0080 and 0x102030. In the strip with x offset 3, the seven bits 1011000 land in
    // columns 3 to 9 and the columns before them stay 0.
    const ConversionCase cases[] = {
        {"black and white", "size 10 2\ntype 0\nbits 1\ndata B040 FFC0\n", FALSE, WA_KIND_BW, 1,
         {1, 0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, {0x000000, 0xFFFFFF}},
        {"grey 4-bit stretched to 0..255", "size 4 1\ntype 1\nbits 4\ndata 0F8A\n", FALSE, WA_KIND_GRAY, 8,
         {0, 255, 136, 170}, {}},
        {"grey 8-bit", "size 3 2\ntype 1\nbits 8\ndata 0080FF 102030\n", FALSE, WA_KIND_GRAY, 8,
         {0, 128, 255, 16, 32, 48}, {}},
        {"grey 16-bit keeps the high byte", "size 2 1\ntype 1\nbits 16\ndata FFFF1234\n", FALSE,
         WA_KIND_GRAY, 8, {255, 0x12}, {}},
        {"grey 1-bit white is 255", "size 3 1\ntype 1\nbits 1\ndata A0\n", FALSE, WA_KIND_GRAY, 8,
         {255, 0, 255}, {}},
        {"RGB chunky 8-8-8", "size 2 2\ntype 2\nbits 8 8 8\ndata FF000000FF00 0000FF808080\n", FALSE,
         WA_KIND_TRUE, 16, {0xFF0000, 0x00FF00, 0x0000FF, 0x808080}, {}},
        {"RGB chunky 8-8-8, six wide", "size 6 1\ntype 2\nbits 8 8 8\ndata 010203 040506 070809 0A0B0C 0D0E0F 101112\n",
         FALSE, WA_KIND_TRUE, 16, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112}, {}},
        {"RGB chunky 5-6-5", "size 2 1\ntype 2\nbits 5 6 5\ndata FFFFF800\n", FALSE, WA_KIND_TRUE, 16,
         {0xFFFFFF, 0xFF0000}, {}},
        {"RGB planar 8-8-8",
         "size 2 1\ntype 2\nbits 8 8 8\nplanar 1\ndata FF100000 00200000 80300000\n", FALSE,
         WA_KIND_TRUE, 16, {0xFF0080, 0x102030}, {}},
        {"RGB planar 4-4-4", "size 2 1\ntype 2\nbits 4 4 4\nplanar 1\ndata F1000000 02000000 F3000000\n",
         FALSE, WA_KIND_TRUE, 16, {0xFF00FF, 0x112233}, {}},
        {"YUV chunky 8-8-8", "size 1 1\ntype 6\nbits 8 8 8\ndata 640A14\n", FALSE, WA_KIND_TRUE, 16,
         {0x6E5878}, {}},
        {"palette of 16 colours", "size 4 1\ntype 3\nbits 4\ndata 01F2\n" + pal16 + "\n", FALSE,
         WA_KIND_PAL4, 2, {0, 1, 15, 2}, {0x0000FF, 0x1000EF, 0x2000DF}},
        {"palette that is the grey ramp",
         "size 3 1\ntype 3\nbits 8\ndata 0010FF\npalette 0 " + Hex(256, RampEntry) + "\n", FALSE,
         WA_KIND_GRAY, 4, {0, 16, 255}, {}},
        {"palette of 256 colours",
         "size 3 1\ntype 3\nbits 8\ndata 0010FF\npalette 0 " + Hex(256, WarmEntry) + "\n", FALSE,
         WA_KIND_PAL8, 4, {0, 16, 255}, {0x00FF00, 0x01FE00}},
        {"CMY palette inverted", "size 2 1\ntype 3\nbits 8\ndata 0001\npalette 2 " + Hex(2, CmyEntry) + "\n",
         FALSE, WA_KIND_PAL4, 4, {0, 1}, {0xFFFFFF, 0x000000}},
        {"force truecolor: black and white", "size 3 1\ntype 0\nbits 1\ndata A0\n", TRUE, WA_KIND_TRUE, 1,
         {0xFFFFFF, 0x000000, 0xFFFFFF}, {}},
        {"force truecolor: palette looked up", "size 2 1\ntype 3\nbits 4\ndata 1F\n" + pal16 + "\n", TRUE,
         WA_KIND_TRUE, 2, {0x1000EF, 0xF0000F}, {}},
        {"strip placed by its x offset", "size 10 1\ntype 0\nbits 1\ndata B040\nstrip xoffset 3\nstrip columns 7\n",
         FALSE, WA_KIND_BW, 1, {0, 0, 0, 1, 0, 1, 1, 0, 0, 0}, {}},
        {"strips of one row", "size 2 3\ntype 1\nbits 8\nstriprows 1\ndata 0102 0304 0506\n", FALSE,
         WA_KIND_GRAY, 8, {1, 2, 3, 4, 5, 6}, {}},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Waits for one message; a second one arriving shortly after would still be counted below.
        Outcome o = AcquireOnce(c.script, FALSE, c.forceTruecolor, 1);
        ASSERT_NE(o.acquired, 0);
        const Receiver& r = *o.receiver;
        ASSERT_EQ(r.got.size(), 1u);
        EXPECT_EQ(r.got[0].message, UINT(WM_TWAIN_IMAGE));
        EXPECT_EQ(r.got[0].lParam, c.messageKind);
        const WA* image = r.Image(0);
        ASSERT_NE(image, nullptr);
        // The receiver holds the only reference, so lumbro kept none after the delivery.
        EXPECT_EQ(image->m_nRefCount, 1);
        EXPECT_EQ(image->m_nKind, c.kind);
        EXPECT_EQ(PixelsOf(image), c.pixels);
        // An empty list means that the palette is not compared in this case.
        if (!c.palette.empty()) {
            EXPECT_EQ(PaletteOf(image, c.palette.size()), c.palette);
        }
    }
    EXPECT_TRUE(answers.shown().empty()) << answers.TextOf(0);
}

TEST_F(LumbroTest, ImagesLumbroCannotMakeShowABoxAndSendNothing)
{
    // The faulty strips miss by known amounts. Four RGB columns need 12 bytes a row but 6 are
    // given. Eight columns at 4 bits need 4 bytes, but the stated 16 bits per pixel need 16. Three
    // plane rows of 4 need 12 bytes but 8 are given. The row offset 4294967291 is 2^32 - 5, so
    // adding the 1000 rows in 32 bits wraps round to 995, and a check on the sum alone would see a
    // small number.
    const struct {
        const char* name;
        std::string script;
        // The exact text, including the blanks at its end, because the comparison is exact.
        const char* box;
    } cases[] = {
        {"CMY pixels", "size 2 1\ntype 4\nbits 8 8 8\n", "Out of memory.   "},
        {"CMYK pixels", "size 2 1\ntype 5\nbits 8 8 8 8\n", "Out of memory.   "},
        {"image larger than the library makes", "size 70000 70000\ntype 1\nbits 8\n", "Out of memory.   "},
        {"compressed image", "size 2 1\ntype 1\nbits 8\ncompression 1\n", "Out of memory.   "},
        {"compressed strip", "size 2 1\ntype 1\nbits 8\nstrip compression 2\n", "Can't read compressed data.   "},
        {"palette the source cannot give", "size 2 1\ntype 3\nbits 8\n", "Out of memory.   "},
        // Faults of the source that must not reach past the strip.
        {"bytes per row 0", "size 4 2\ntype 1\nbits 8\nstrip bytesperrow 0\n", "Incompatible TWAIN Source.   "},
        {"bytes per row short of the columns", "size 4 2\ntype 2\nbits 8 8 8\nstrip bytesperrow 6\n",
         "Incompatible TWAIN Source.   "},
        {"bytes per row short of the bits per pixel", "size 8 1\ntype 1\nbits 4\nbpp 16\nstrip bytesperrow 4\n",
         "Incompatible TWAIN Source.   "},
        {"bytes per row short of three plane rows",
         "size 4 1\ntype 2\nbits 8 8 8\nplanar 1\nstrip bytesperrow 8\n", "Incompatible TWAIN Source.   "},
        {"row offset outside the strip",
         "size 4 4\ntype 1\nbits 8\nmemxfer 16 16 16\nstrip yoffset 4294967291\nstrip rows 1000\n"
         "strip byteswritten 4000\n",
         "Incompatible TWAIN Source.   "},
        {"more than 256 palette entries", "size 2 1\ntype 3\nbits 8\npalette 0 000000\npalettecount 300\n",
         "Incompatible TWAIN Source.   "},
        {"more than 16 bits per sample", "size 2 1\ntype 1\nbits 24\n", "Incompatible TWAIN Source.   "},
        {"no bits per sample", "size 2 1\ntype 2\nbits 8 0 8\nbpp 16\n", "Incompatible TWAIN Source.   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new answerer for each case, so the counts below belong to this case alone.
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        // No image is expected, so the wait ends with the first box.
        Outcome o = AcquireOnce(c.script, FALSE, FALSE, 0, &boxes);
        EXPECT_NE(o.acquired, 0);
        EXPECT_TRUE(o.grayAfterImages) << "the source stays enabled for another scan";
        EXPECT_TRUE(o.receiver->got.empty());
        // Fatal, because the next checks read the first entry.
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.shown()[0].caption, "TWAIN Error");
        EXPECT_EQ(boxes.TextOf(0), c.box);
        EXPECT_EQ(boxes.unexpected(), 0) << boxes.TextOf(1);
    }
}

// ---- transfers ----------------------------------------------------------------------

TEST_F(LumbroTest, PreferredSizeZeroForcesNativeTransfer)
{
    qdtest::ModalAnswerer answers;
    for (BOOL nativeAsked : {FALSE, TRUE}) {
        SCOPED_TRACE(nativeAsked);
        // Two ways lead to the same result: native transfer asked for although the source prefers
        // 4096 bytes, or memory transfer asked for while the preferred size is 0.
        const char* memxfer = nativeAsked ? "memxfer 64 4096 65536" : "memxfer 64 0 65536";
        Outcome o = AcquireOnce(std::string("size 3 2\ntype 2\nbits 8 8 8\n") + memxfer +
                                    "\ndata FF0000 00FF00 0000FF 010203 040506 070809\n",
                                nativeAsked, FALSE, 1);
        ASSERT_NE(o.acquired, 0);
        const Receiver& r = *o.receiver;
        ASSERT_EQ(r.got.size(), 1u);
        EXPECT_EQ(r.got[0].message, UINT(WM_TWAIN_DIB));
        EXPECT_EQ(r.got[0].lParam, 0);
        ASSERT_NE(r.got[0].wParam, 0u);
        // The handle still belongs to the receiver, which frees it, so here it is only locked and
        // unlocked.
        auto h = reinterpret_cast<HGLOBAL>(r.got[0].wParam);
        auto* bih = static_cast<const BITMAPINFOHEADER*>(GlobalLock(h));
        ASSERT_NE(bih, nullptr);
        EXPECT_EQ(bih->biWidth, 3);
        EXPECT_EQ(bih->biHeight, 2);
        EXPECT_EQ(bih->biBitCount, 24);
        // A 24-bit bitmap needs no colour table, so the pixels follow the header. Three pixels
        // take 9 bytes, padded to 12, and of the two rows the top one is stored second.
        const BYTE* top = reinterpret_cast<const BYTE*>(bih + 1) + 12;  // rows bottom-up, 12 bytes each
        // Blue comes first in each pixel, so red is at offset 2.
        EXPECT_EQ(top[2], 0xFF) << "red of the top-left pixel";
        EXPECT_EQ(top[0], 0x00);
        GlobalUnlock(h);
    }
    EXPECT_TRUE(answers.shown().empty()) << answers.TextOf(0);
}

TEST_F(LumbroTest, PendingImagesEachGiveAMessageAndACancelGivesZero)
{
    qdtest::ModalAnswerer answers;
    for (BOOL native : {FALSE, TRUE}) {
        SCOPED_TRACE(native);
        // The second image comes without another call to AcquireTWAIN: lumbro goes on until
        // nothing is pending.
        Outcome two = AcquireOnce("size 2 2\ntype 1\nbits 8\ndata 01020304\npending 2\n", native, FALSE, 2);
        const Receiver& r = *two.receiver;
        ASSERT_EQ(r.got.size(), 2u);
        for (const Delivery& d : r.got) {
            EXPECT_EQ(d.message, UINT(native ? WM_TWAIN_DIB : WM_TWAIN_IMAGE));
            EXPECT_NE(d.wParam, 0u);
        }
        // Only the memory transfer delivers WA images; for them, two different pointers show that
        // the second transfer did not reuse the first image.
        if (!native) {
            EXPECT_NE(r.Image(0), r.Image(1));
        }

        // "cancel 1" cancels one transfer while the other image is still pending, so the receiver
        // must get a message for both.
        Outcome cancelled = AcquireOnce("size 2 2\ntype 1\nbits 8\npending 2\ncancel 1\n", native, FALSE, 2);
        const Receiver& c = *cancelled.receiver;
        ASSERT_EQ(c.got.size(), 2u) << "the cancelled image, then the next one";
        EXPECT_EQ(c.got[0].wParam, 0u);
        EXPECT_EQ(c.got[0].lParam, 0);
        EXPECT_NE(c.got[1].wParam, 0u);
    }
    EXPECT_TRUE(answers.shown().empty()) << answers.TextOf(0);
}

// ---- the connection ----------------------------------------------------------------

TEST_F(LumbroTest, MenuIsGrayFromEnableUntilClose)
{
    qdtest::ModalAnswerer answers;
    EXPECT_FALSE(IsTWAINMenuGray());
    // With "auto 0" the source waits for its Scan button, so the state between enabling and the
    // first image can be checked at leisure.
    SourceScript source('a', "auto 0\n");
    ASSERT_NE(AcquireTWAIN(receiver.hwnd(), FALSE, FALSE), 0);
    EXPECT_TRUE(IsTWAINMenuGray());
    // The manager came from the Windows folder, not from the program's folder that holds
    // a copy of the same name.
    char loaded[MAX_PATH] = {};
    // Asks for the module already loaded in this process, so it tells which file lumbro really
    // took.
    GetModuleFileNameA(GetModuleHandleA("TWAIN_32.DLL"), loaded, MAX_PATH);
    // Ignores case, as Windows does in file names.
    EXPECT_EQ(_stricmp(loaded, ManagerPath().c_str()), 0) << loaded;
    HWND ui = FindWindowA("QdTestSourceUI", nullptr);
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(GetWindow(ui, GW_OWNER), receiver.hwnd()) << "the source's interface belongs to the parent";
    // Refused without a box, which the empty answer list at the end of the test confirms.
    EXPECT_EQ(AcquireTWAIN(receiver.hwnd(), FALSE, FALSE), 0) << "one acquisition at a time";

    // Scan, then Close, pressed on the source's own window.
    PostMessageA(ui, WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0);
    PumpThroughLumbro(receiver.hwnd(), [&] { return !receiver.got.empty(); });
    ASSERT_EQ(receiver.got.size(), 1u);
    EXPECT_TRUE(IsTWAINMenuGray()) << "a modeless source stays open after the image";
    PostMessageA(ui, WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0);
    // Closing brings no delivery, so the wait watches the menu state. Lumbro closes the source
    // itself when the request comes through the pump.
    PumpThroughLumbro(receiver.hwnd(), [&] { return !IsTWAINMenuGray(); });
    EXPECT_FALSE(IsTWAINMenuGray());
    EXPECT_FALSE(IsWindow(ui));
    // A harmless message of the receiver's window, used only to see what lumbro answers without a
    // connection.
    MSG m{receiver.hwnd(), WM_NULL, 0, 0};
    EXPECT_FALSE(ProcessTWAINMessage(&m, receiver.hwnd())) << "no connection: nothing is consumed";
    EXPECT_TRUE(answers.shown().empty()) << answers.TextOf(0);
}

TEST_F(LumbroTest, ApplicationIdentityReachesTheSource)
{
    SourceScript source('a', "auto 0\n");
    ASSERT_NE(AcquireTWAIN(receiver.hwnd(), FALSE, FALSE), 0);
    // The identity as the test source received it, so this covers what lumbro filled in as well as
    // what the manager passed on.
    TW_IDENTITY app = source.LastOrigin();
    EXPECT_NE(app.Id, 0u) << "the manager numbers the application";
    EXPECT_EQ(app.Version.MajorNum, 1);
    EXPECT_EQ(app.Version.MinorNum, 0);
    EXPECT_EQ(app.Version.Language, TWLG_USA);
    EXPECT_EQ(app.Version.Country, TWCY_USA);
    EXPECT_STREQ(app.Version.Info, "CORVANE 3.0");
    EXPECT_EQ(app.ProtocolMajor, 1);
    EXPECT_EQ(app.ProtocolMinor, 5);
    // Control and image groups only; the exact comparison would also catch an additional group.
    EXPECT_EQ(app.SupportedGroups, DG_CONTROL | DG_IMAGE);
    EXPECT_STREQ(app.Manufacturer, "Quend Software");
    EXPECT_STREQ(app.ProductFamily, "Corvane");
    EXPECT_STREQ(app.ProductName, "Corvane 3.0");
}

TEST_F(LumbroTest, ModalSourceClosesAfterItsImages)
{
    qdtest::ModalAnswerer answers;
    for (int round = 0; round < 2; ++round) {  // the second finds the manager closed again
        SCOPED_TRACE(round);
        Outcome o = AcquireOnce("size 1 1\ntype 1\nbits 8\nmodal 1\n", FALSE, FALSE, 1);
        ASSERT_NE(o.acquired, 0);
        EXPECT_EQ(o.receiver->got.size(), 1u);
        // Read before AcquireOnce ends the session, so the source was closed by its own behaviour
        // and not by TerminateTWAIN.
        EXPECT_FALSE(o.grayAfterImages);
        EXPECT_FALSE(o.sourceWindowAfterImages);
    }
    EXPECT_TRUE(answers.shown().empty()) << answers.TextOf(0);
}

TEST_F(LumbroTest, AcquireReturnsZeroWhenTheSourceIsNotOpenedAndEnabled)
{
    // DAT_IDENTITY/MSG_OPENDS (3/0x401) and DAT_USERINTERFACE/MSG_ENABLEDS (9/0x502).
    const struct {
        const char* name;
        // The three numbers of "fail" are the data type, the message and the condition code in
        // decimal: 1025 is 0x401 and 1282 is 0x502.
        const char* script;
        const char* box;
    } cases[] = {
        {"source refuses to open", "fail 3 1025 2\n", "Sorry, there is not enough memory to Acquire."},
        {"source refuses to enable", "fail 9 1282 1\n", "Error Enabling DS.  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        SourceScript source('a', c.script);
        // Nothing is pumped here: both failures happen inside the call, so the box has been
        // answered by the time it returns.
        EXPECT_EQ(AcquireTWAIN(receiver.hwnd(), FALSE, FALSE), 0);
        // The second case has already opened the source when enabling fails, so this also checks
        // that lumbro gives the connection up again.
        EXPECT_FALSE(IsTWAINMenuGray());
        EXPECT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.TextOf(0), c.box);
        EXPECT_EQ(boxes.unexpected(), 0);
    }
}

TEST_F(LumbroTest, SourceInUseIsNamedInTheBox)
{
    qdtest::ModalAnswerer answers;
    // Plays a second application in the same process, which opens the default source before lumbro
    // tries to.
    Manager dsm;
    TW_IDENTITY other = AppIdentity("Another application");
    HWND parent = receiver.hwnd();
    ASSERT_EQ(dsm(&other, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS);
    TW_IDENTITY src{};
    ASSERT_EQ(dsm(&other, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &src), TWRC_SUCCESS);

    // Prepared only now, so a box shown during the other application's opening would not be
    // answered by it.
    answers.Answer(IDOK);
    EXPECT_EQ(AcquireTWAIN(receiver.hwnd(), FALSE, FALSE), 0);
    EXPECT_FALSE(IsTWAINMenuGray());
    ASSERT_EQ(answers.shown().size(), 1u);
    // The name is known although the open failed, because the manager fills in the identity of the
    // busy source.
    EXPECT_EQ(answers.TextOf(0), "Sorry the TWAIN Source " + SourceName('a') + " is already in use.");

    // The other application still owns its connection and closes it in order, source before
    // manager; lumbro's failed attempt must not have disturbed it.
    EXPECT_EQ(dsm(&other, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &src), TWRC_SUCCESS);
    EXPECT_EQ(dsm(&other, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS);
}

TEST_F(LumbroTest, ConditionCodesOfAFailingSourceChooseTheText)
{
    // DAT_IMAGEINFO / MSG_GET (0x101 / 1) fails with each condition code. The manager takes
    // the code from the source when the triplet fails (which clears it there), so only the
    // manager's status, asked with no destination, still knows it.
    const struct {
        // 5 is TWCC_OPERATIONERROR, which in TWAIN means that the user has already been told, so
        // lumbro stays silent. 42 is no standard code and gets the text for unknown ones.
        int condition;
        const char* box;  // nullptr: no box
    } cases[] = {
        {0, "Source returned unknown error status."},
        {1, "Bummer, there is a TWAIN error!"},
        {2, "Sorry, there is not enough memory to Acquire."},
        {3, "Sorry, no TWAIN Source found in the TWAIN directory.  Refer to your TWAIN Source installation instructions."},
        {5, nullptr},
        {6, "Sorry, capability error has occurred."},
        {9, "Sorry, protocol error has occurred."},
        {10, "Sorry, bad value."},
        {11, "Sorry, DG DAT MSG is out of expected sequence."},
        {42, "Sorry, Unknown error code returned by DG_CONTROL, DAT_STATUS, MSG_GET."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        qdtest::ModalAnswerer boxes;
        // The silent case prepares no answer, so a box there would count as unexpected.
        if (c.box)
            boxes.Answer(IDOK);
        // 257 is 0x101. Without a box to wait for, AcquireOnce gets null and pumps only its short
        // final period.
        Outcome o = AcquireOnce("fail 257 1 " + std::to_string(c.condition) + "\n", FALSE, FALSE, 0,
                                c.box ? &boxes : nullptr);
        // The source was opened and enabled; the failure comes later, when the image information
        // is asked for during pumping.
        EXPECT_NE(o.acquired, 0);
        EXPECT_TRUE(o.receiver->got.empty());
        // The pending image was given up: the source closed without another box.
        ASSERT_EQ(boxes.shown().size(), c.box ? 1u : 0u) << boxes.TextOf(0) << " / " << boxes.TextOf(1);
        if (c.box) {
            EXPECT_EQ(boxes.TextOf(0), c.box);
        }
    }
}

TEST_F(LumbroTest, SelectedSourceBecomesTheOneAcquiredFrom)
{
    qdtest::ModalAnswerer answers;
    HWND owner = nullptr;
    answers.Answer([&](HWND box) {
        // Read while the dialog exists, since its handle is of no use after the call.
        owner = GetWindow(box, GW_OWNER);
        // Index 1 is source 'b', not the default that SetUp has set.
        SendDlgItemMessageA(box, 101, LB_SETCURSEL, 1, 0);
        return IDOK;
    });
    // Returns 1 for a choice and 0 for a cancel, as the second call below shows.
    EXPECT_EQ(SelectTWAINSource(), 1);
    ASSERT_EQ(answers.shown().size(), 1u);
    EXPECT_EQ(answers.shown()[0].caption, "Select Source");
    EXPECT_EQ(owner, receiver.hwnd()) << "the manager's dialog belongs to the InitTWAIN window";
    // Choosing a source leaves no connection open that would block an acquisition.
    EXPECT_FALSE(IsTWAINMenuGray());

    // Only 'b' gets a script with width 5, so the width of the image tells which source sent it.
    SourceScript b('b', "size 5 1\ntype 1\nbits 8\n");
    ASSERT_NE(AcquireTWAIN(receiver.hwnd(), FALSE, FALSE), 0);
    PumpThroughLumbro(receiver.hwnd(), [&] { return !receiver.got.empty(); });
    ASSERT_NE(receiver.Image(0), nullptr);
    EXPECT_EQ(receiver.Image(0)->m_nWidth, 5) << "the image came from the chosen source";
    // Ends the session with 'b' before the dialog is opened again.
    TerminateTWAIN();

    answers.Answer(IDCANCEL);
    EXPECT_EQ(SelectTWAINSource(), 0);
    // The same answerer serves both dialogs, so its list has grown to two.
    EXPECT_EQ(answers.shown().size(), 2u);
    EXPECT_EQ(answers.unexpected(), 0);
}

TEST_F(LumbroTest, ScriptFileNamedByTheEnvironmentServesOtherPrograms)
{
    // Programs started by a test (the paint program) get their source's script this way.
    qdtest::TempDir dir;
    const std::string file = dir.file("source.txt");
    ASSERT_TRUE(qdtest::WriteFileBytes(file, {'s', 'i', 'z', 'e', ' ', '7', ' ', '3', '\n'}));
    // No SourceScript is created in this test, so the variable is the only way the script can
    // reach the source.
    ASSERT_TRUE(SetEnvironmentVariableA("QDTESTSRC_SCRIPT", file.c_str()));
    ASSERT_NE(AcquireTWAIN(receiver.hwnd(), FALSE, FALSE), 0);
    PumpThroughLumbro(receiver.hwnd(), [&] { return !receiver.got.empty(); });
    // Removed before the fatal assertions below, so a failure can't leave the variable set for
    // later tests.
    SetEnvironmentVariableA("QDTESTSRC_SCRIPT", nullptr);
    ASSERT_NE(receiver.Image(0), nullptr);
    EXPECT_EQ(receiver.Image(0)->m_nWidth, 7);
    EXPECT_EQ(receiver.Image(0)->m_nHeight, 3);
    // The file gives only a size; truecolor is what the source sends when no type is given.
    EXPECT_EQ(receiver.Image(0)->m_nKind, WA_KIND_TRUE);
}

TEST_F(LumbroTest, MissingManagerIsReported)
{
    const std::string path = ManagerPath(), aside = path + ".aside";
    // The manager is moved away only after SetUp has checked that it is there. If the move fails,
    // the test stops before there is anything to restore.
    ASSERT_TRUE(MoveFileA(path.c_str(), aside.c_str()));
    struct Restore {
        std::string from, to;
        // Moves the manager back on every way out of the test, including a fatal assertion;
        // otherwise all later tests would find no manager. It also runs before TearDown.
        ~Restore() { MoveFileA(from.c_str(), to.c_str()); }
    } restore{aside, path};
    // The plus sign turns both lambdas into plain function pointers, which gives the list the
    // single element type it needs.
    for (int (*call)() : {+[] { return AcquireTWAIN(nullptr, FALSE, FALSE); }, +[] { return SelectTWAINSource(); }}) {
        // A new answerer for each call, since both entry points must show the box once on their
        // own.
        qdtest::ModalAnswerer boxes;
        boxes.Answer(IDOK);
        EXPECT_EQ(call(), 0);
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.TextOf(0),
                  "Sorry, could not find the TWAIN Source Manager (TWAIN.DLL).  Please copy the TWAIN "
                  "Source Manager from your Program Disk to your Windows directory.");
    }
    EXPECT_FALSE(IsTWAINMenuGray());
}

}  // namespace
