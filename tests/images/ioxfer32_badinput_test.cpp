// Damaged, truncated and hostile image files: each is refused with a message and no image,
// never a crash. A corpus of hand-made faults per format, then valid files mutated byte by
// byte.
#include <gtest/gtest.h>

#include "image_fixtures.h"
#include "ioxfer32.h"
#include "qdtest.h"

#include <cstring>
#include <functional>
#include <vector>

using namespace fixtures;
using Bytes = std::vector<uint8_t>;

namespace {

// The bytes come from the library's own writer: a pattern image is saved under the given extension
// and the file is read back. A failed save gives an empty vector, which the tests take as a
// fixture that was not made.
Bytes ValidFile(const qdtest::TempDir& dir, int kind, const char* ext, int w = 16, int h = 8)
{
    WAPtr img = MakePattern(kind, w, h);
    std::string path = dir.file(std::string("valid_") + KindName(kind) + "." + ext);
    if (!SaveImageFile(nullptr, img.get(), path.c_str(), nullptr, nullptr, nullptr, FALSE))
        return {};
    return qdtest::ReadFileBytes(path);
}

// Overwrites four bytes in place, low byte first as BMP fields are stored, so at + 3 must lie
// inside b. 5000 is 0x1388 and becomes 88 13 00 00.
void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
// The same in the high-byte-first order of PNG: 900 is 0x384 and becomes 00 00 03 84.
void PutBE32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table. 0u - (c & 1) is all
// ones when the low bit is set and 0 otherwise, so the polynomial is mixed in without a branch.
uint32_t Crc32(const uint8_t* p, size_t n)
{
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// Offset of the first PNG chunk of a type (its length field), or 0.
size_t PngChunk(const Bytes& b, const char* type)
{
    // Chunks start after the 8-byte signature, so a result of 0 can't be a real chunk. Each takes
    // 12 bytes besides its data: length, type and CRC. An IHDR at 8 with 13 data bytes puts the
    // next chunk at 8 + 25 = 33.
    size_t pos = 8;
    while (pos + 12 <= b.size()) {
        uint32_t len = uint32_t(b[pos]) << 24 | b[pos + 1] << 16 | b[pos + 2] << 8 | b[pos + 3];
        if (memcmp(&b[pos + 4], type, 4) == 0)
            return pos;
        pos += 12 + len;
    }
    return 0;
}
// Call this after the other edits to a chunk: the place of the CRC follows from the length field
// as it stands now. The sum covers type and data but not the length. For an IHDR at 8 it runs over
// 17 bytes from 12 and is stored at 29. Without it a decoder could refuse the file for its
// checksum and not reach the fault under test.
void FixPngCrc(Bytes& b, size_t chunk)
{
    uint32_t len = uint32_t(b[chunk]) << 24 | b[chunk + 1] << 16 | b[chunk + 2] << 8 | b[chunk + 3];
    PutBE32(b, chunk + 8 + len, Crc32(&b[chunk + 4], len + 4));
}

// Offset of a JPEG marker (the 0xFF byte), or 0.
size_t JpegMarker(const Bytes& b, uint8_t marker)
{
    // The search starts behind the two-byte start marker and compares raw byte pairs; it does not
    // walk the segments by their lengths.
    for (size_t i = 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == marker)
            return i;
    return 0;
}

// A BMP of 8 x 2 pixels, 8 bits, with the given compression and pixel bytes.
Bytes Bmp8(uint32_t compression, const Bytes& pixels, int bpp = 8, int height = 2)
{
    int entries = 1 << bpp;
    // 54 is the 14-byte file header plus the 40-byte info header; four bytes per palette entry
    // follow, all left black.
    Bytes b(54 + entries * 4, 0);
    b[0] = 'B', b[1] = 'M';
    // The pixel offset is the size before the pixels are appended, 54 + 1024 = 1078 for 8 bits.
    // The file size at offset 2 has to wait until they are in.
    Put32(b, 10, uint32_t(b.size()));
    Put32(b, 14, 40);
    Put32(b, 18, 8);
    Put32(b, 22, uint32_t(height));
    b[26] = 1;
    b[28] = uint8_t(bpp);
    Put32(b, 30, compression);
    b.insert(b.end(), pixels.begin(), pixels.end());
    Put32(b, 2, uint32_t(b.size()));
    return b;
}

struct BadFile {
    std::string name;
    Bytes bytes;
    std::string says;  // a part of the message text
};

const char kDamaged[] = "is damaged or incomplete";
const char kTooLarge[] = "is too large";
const char kNotImage[] = "is not in an image format";

std::vector<BadFile> Corpus(const qdtest::TempDir& dir)
{
    std::vector<BadFile> c;
    auto add = [&](const std::string& name, const Bytes& b, const char* says) { c.push_back({name, b, says}); };
    // Takes the bytes by value, so every fault is made in a fresh copy and the valid file stays
    // intact for the next case.
    auto edit = [](Bytes b, const std::function<void(Bytes&)>& f) {
        f(b);
        return b;
    };

    Bytes bmp = ValidFile(dir, WA_KIND_PAL8, "bmp");
    add("bmp cut in the header", Bytes(bmp.begin(), bmp.begin() + 20), kDamaged);
    add("bmp cut in the pixels", Bytes(bmp.begin(), bmp.end() - 10), kDamaged);
    add("bmp header size past the end", edit(bmp, [](Bytes& b) { Put32(b, 14, 5000); }), kDamaged);
    add("bmp width 0", edit(bmp, [](Bytes& b) { Put32(b, 18, 0); }), kDamaged);
    // Width is a signed field: 0xFFFFFFF0 reads as -16.
    add("bmp negative width", edit(bmp, [](Bytes& b) { Put32(b, 18, 0xFFFFFFF0u); }), kDamaged);
    add("bmp huge height", edit(bmp, [](Bytes& b) { Put32(b, 22, 0x7FFFFFFF); }), kDamaged);
    add("bmp 7 bits", edit(bmp, [](Bytes& b) { b[28] = 7; }), kDamaged);
    // Offset 46 holds the number of colours used; 8-bit pixels can index no more than 256.
    add("bmp 300 palette entries", edit(bmp, [](Bytes& b) { Put32(b, 46, 300); }), kDamaged);
    // At four bytes an entry this is 2^32 bytes, which wraps to 0 in 32-bit arithmetic. A bounds
    // check made on such a product would let it pass.
    add("bmp 0x40000000 palette entries", edit(bmp, [](Bytes& b) { Put32(b, 46, 0x40000000); }), kDamaged);
    add("bmp pixel offset past the end", edit(bmp, [](Bytes& b) { Put32(b, 10, 0x7FFFFFF0); }), kDamaged);
    add("bmp embedded jpeg", edit(bmp, [](Bytes& b) { Put32(b, 30, 4); }), kNotImage);
    // Valid variants this library does not read are not called damaged.
    add("bmp 2 bits", edit(bmp, [](Bytes& b) { b[28] = 2; }), kNotImage);
    // Compression 3 means bit fields in a 40-byte header but Huffman coding in the 64-byte OS/2
    // one. The header is therefore stretched by 24 bytes and the depth set to 1 bit.
    add("bmp OS/2 Huffman", edit(Bmp8(3, {0, 0}), [](Bytes& b) {
            Put32(b, 14, 64);
            b.insert(b.begin() + 14 + 40, 24, 0);
            b[28] = 1;
        }), kNotImage);
    // A 0 followed by a count of 3 or more announces literal pixels: 200 are promised and two
    // bytes are left.
    add("bmp rle8 absolute run past the data", Bmp8(1, {0, 200, 1, 2}), kDamaged);
    // 0, 2 is a move by the next two bytes, here 100 across and 100 up in a picture of 8 x 2.
    add("bmp rle8 delta out of the image", Bmp8(1, {0, 2, 100, 100, 0, 1}), kDamaged);
    // Four pixels and an end of line, but no 0, 1 to end the bitmap.
    add("bmp rle8 without end", Bmp8(1, {4, 1, 0, 0}), kDamaged);
    add("bmp rle8 in 4 bits", Bmp8(1, {4, 1, 0, 1}, 4), kDamaged);
    // The run data is well formed, two full rows and an end code. The fault is the height of -2,
    // since compressed bitmaps may not be stored top-down.
    add("bmp rle top-down", edit(Bmp8(1, {8, 1, 0, 0, 8, 2, 0, 1}), [](Bytes& b) { Put32(b, 22, 0xFFFFFFFEu); }), kDamaged);
    // 26 bytes are the file header and a 12-byte core header, whose sizes are 16-bit fields. 65535
    // x 32767 at 24 bits needs rows of 196608 bytes, over 6 GB in all, and the file has no pixel
    // data.
    add("bmp huge core header", edit(Bytes(bmp.begin(), bmp.begin() + 26), [](Bytes& b) {
            Put32(b, 14, 12);
            b[18] = 0xFF, b[19] = 0xFF, b[20] = 0xFF, b[21] = 0x7F, b[22] = 1, b[24] = 24;
        }), kDamaged);

    Bytes png = ValidFile(dir, WA_KIND_TRUE, "png");
    // These offsets are measured in the intact file and stay right in a copy as long as nothing is
    // inserted before them.
    size_t ihdr = PngChunk(png, "IHDR"), idat = PngChunk(png, "IDAT"), iend = PngChunk(png, "IEND");
    // 8 bytes of length and type and 13 of data come before the CRC, so this flips bits in its
    // first byte.
    add("png bad crc in IHDR", edit(png, [&](Bytes& b) { b[ihdr + 8 + 13] ^= 0x55; }), kDamaged);
    add("png bad crc in IDAT", edit(png, [&](Bytes& b) { b[iend - 1] ^= 0x55; }), kDamaged);
    add("png cut in IDAT", Bytes(png.begin(), png.begin() + idat + 20), kDamaged);
    add("png without IEND", Bytes(png.begin(), png.begin() + iend), kDamaged);
    add("png width 0", edit(png, [&](Bytes& b) { PutBE32(b, ihdr + 8, 0); FixPngCrc(b, ihdr); }), kDamaged);
    add("png 100000 x 100000", edit(png, [&](Bytes& b) {
            PutBE32(b, ihdr + 8, 100000);
            PutBE32(b, ihdr + 12, 100000);
            FixPngCrc(b, ihdr);
        }), kTooLarge);
    // The bit depth is the ninth data byte, after width and height. PNG allows 1, 2, 4, 8 and 16.
    add("png 3-bit colour", edit(png, [&](Bytes& b) { b[ihdr + 16] = 3; FixPngCrc(b, ihdr); }), kDamaged);
    // Leaves the start of the compressed stream alone and repairs the CRC, so the error has to
    // come from inflating the data.
    add("png damaged deflate data", edit(png, [&](Bytes& b) {
            for (int i = 10; i < 30; ++i)
                b[idat + 8 + i] ^= 0xA5;
            FixPngCrc(b, idat);
        }), kDamaged);
    Bytes pngPal = ValidFile(dir, WA_KIND_PAL8, "png");
    size_t plte = PngChunk(pngPal, "PLTE");
    // 132 bytes are 44 more entries, put between the 768 palette bytes and their CRC. The length
    // becomes 900, which is 300 x 3, and must be set before FixPngCrc looks for the CRC.
    add("png palette of 300 entries", edit(pngPal, [&](Bytes& b) {
            Bytes extra(132, 7);
            b.insert(b.begin() + long(plte + 8 + 768), extra.begin(), extra.end());
            PutBE32(b, plte, 900);
            FixPngCrc(b, plte);
        }), kDamaged);

    Bytes jpg = ValidFile(dir, WA_KIND_TRUE, "jpg", 64, 64);
    size_t sof = JpegMarker(jpg, 0xC0), sos = JpegMarker(jpg, 0xDA), dht = JpegMarker(jpg, 0xC4);
    add("jpeg cut in half", Bytes(jpg.begin(), jpg.begin() + long(jpg.size() / 2)), kDamaged);
    add("jpeg start marker only", Bytes(jpg.begin(), jpg.begin() + 3), kDamaged);
    add("jpeg without end marker", Bytes(jpg.begin(), jpg.end() - 2), kDamaged);
    add("jpeg bad marker for the table", edit(jpg, [&](Bytes& b) { b[dht + 1] = 0x02; }), kDamaged);
    // 0xC3 marks a lossless frame, a valid kind of JPEG, hence the message about the format and
    // not about damage.
    add("jpeg lossless frame", edit(jpg, [&](Bytes& b) { b[sof + 1] = 0xC3; }), kNotImage);
    add("jpeg 12-bit samples", edit(jpg, [&](Bytes& b) { b[sof + 4] = 12; }), kNotImage);
    add("jpeg width 0", edit(jpg, [&](Bytes& b) { b[sof + 7] = 0, b[sof + 8] = 0; }), kDamaged);
    // After the marker, length and precision come height and width, high byte first; 0xFDE8 is
    // 65000.
    add("jpeg 65000 x 65000", edit(jpg, [&](Bytes& b) {
            b[sof + 5] = 0xFD, b[sof + 6] = 0xE8, b[sof + 7] = 0xFD, b[sof + 8] = 0xE8;
        }), kTooLarge);
    // Starts past the scan header and spares the end marker. A 0xFF in scan data must be followed
    // by a 0 byte, so most of these read as stray markers.
    add("jpeg garbage scan", edit(jpg, [&](Bytes& b) {
            for (size_t i = sos + 20; i < b.size() - 2; i += 3)
                b[i] = 0xFF;
        }), kDamaged);

    Bytes gif = ValidFile(dir, WA_KIND_PAL8, "gif");
    size_t desc = 13 + 768;  // screen descriptor and global colour table
    // Walks to the image descriptor (0x2C), stepping over extension blocks (0x21). A graphic
    // control block has a size byte of 4 and is skipped as 3 + 4 + 1 = 8 bytes.
    while (desc < gif.size() && gif[desc] != 0x2C)
        desc += gif[desc] == 0x21 ? 0 : 1, desc = gif[desc] == 0x21 ? desc + 3 + gif[desc + 2] + 1 : desc;
    add("gif header only", Bytes(gif.begin(), gif.begin() + 6), kDamaged);
    add("gif cut in the data", Bytes(gif.begin(), gif.begin() + long(gif.size() / 2)), kDamaged);
    // The code size follows the 10-byte descriptor. GIF codes have at most 12 bits and the first
    // code is one bit wider than this value, so 12 is out of range.
    add("gif LZW code size 12", edit(gif, [&](Bytes& b) { b[desc + 10] = 12; }), kDamaged);
    add("gif bad LZW codes", edit(gif, [&](Bytes& b) {
            for (size_t i = desc + 12; i < b.size() - 2 && i < desc + 60; ++i)
                b[i] = 0xFF;
        }), kDamaged);
    add("gif without colour table", edit(gif, [](Bytes& b) { b[10] &= 0x7F; }), kDamaged);
    // Cut to the logical screen: its data runs out long before its rows.
    add("gif frame 65535 x 65535", edit(gif, [&](Bytes& b) {
            b[desc + 5] = 0xFF, b[desc + 6] = 0xFF, b[desc + 7] = 0xFF, b[desc + 8] = 0xFF;
        }), kDamaged);
    // A frame in the far corner of a 65535 x 65535 screen: the screen it reaches is the picture.
    add("gif frame reaching a 65535 x 65535 screen's corner", edit(gif, [&](Bytes& b) {
            b[6] = b[7] = b[8] = b[9] = 0xFF;
            // The frame keeps its size and is moved so that its right and top-down ends meet the
            // screen's: for 16 x 8, left is 65519 and top 65527.
            const uint32_t left = 65535 - (b[desc + 5] | b[desc + 6] << 8), top = 65535 - (b[desc + 7] | b[desc + 8] << 8);
            b[desc + 1] = uint8_t(left), b[desc + 2] = uint8_t(left >> 8);
            b[desc + 3] = uint8_t(top), b[desc + 4] = uint8_t(top >> 8);
        }), kTooLarge);
    add("gif garbage", Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, 0x2C}, kDamaged);
    add("empty file", Bytes{}, kNotImage);
    return c;
}

}  // namespace

TEST(Ioxfer32BadInput, EveryCorpusFileIsRefusedWithAMessage)
{
    qdtest::TempDir dir;
    std::vector<BadFile> corpus = Corpus(dir);
    // Guards against a corpus that has shrunk, which would let the loop pass with little tested.
    ASSERT_GE(corpus.size(), 40u);
    for (size_t i = 0; i < corpus.size(); ++i) {
        const BadFile& f = corpus[i];
        SCOPED_TRACE(f.name);
        ASSERT_FALSE(f.bytes.empty() && f.name != "empty file") << "fixture not made";
        // The extension names no format, so the loader can't take the kind of file from it.
        std::string path = dir.file("bad" + std::to_string(i) + ".img");
        ASSERT_TRUE(qdtest::WriteFileBytes(path, f.bytes));
        // A new answerer for each file, so that shown() counts the boxes of this load alone.
        qdtest::ModalAnswerer answers;
        answers.Answer(IDOK);
        int frames = -1;
        WA* wa = LoadImageFile(nullptr, path.c_str(), nullptr, &frames, 0xffff, nullptr, nullptr, TRUE);
        EXPECT_EQ(wa, nullptr);
        if (wa)
            wa->Release();
        ASSERT_EQ(answers.shown().size(), 1u);
        EXPECT_NE(answers.TextOf(0).find(f.says), std::string::npos) << answers.TextOf(0);
        EXPECT_NE(answers.TextOf(0).find(path), std::string::npos);
    }
}

// Valid files with bytes replaced at random places and cut at many lengths: whatever
// comes back must be a whole image or nothing.
TEST(Ioxfer32BadInput, MutatedFilesNeverCrash)
{
    qdtest::TempDir dir;
    struct Source {
        int kind;
        const char* ext;
    } sources[] = {{WA_KIND_PAL4, "bmp"}, {WA_KIND_TRUE, "bmp"}, {WA_KIND_PAL8, "png"}, {WA_KIND_TRUE, "png"},
                   {WA_KIND_TRUE, "jpg"}, {WA_KIND_GRAY, "jpg"}, {WA_KIND_BW, "gif"}, {WA_KIND_PAL8, "gif"}};
    // A fixed seed gives the same mutants on every run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        // The low bits of such a generator repeat after very few steps (the lowest just
        // alternates), so they are dropped.
        return seed >> 8;
    };
    int loaded = 0, refused = 0;
    std::string path = dir.file("mutant.img");
    for (const Source& s : sources) {
        SCOPED_TRACE(std::string(s.ext) + " " + KindName(s.kind));
        Bytes valid = ValidFile(dir, s.kind, s.ext, 24, 12);
        ASSERT_FALSE(valid.empty());
        for (int n = 0; n < 400; ++n) {
            Bytes b = valid;
            // One mutant in eight is a cut, 50 per source. The remainder is below the size, so the
            // file does get shorter, down to 0 bytes at times.
            if (n % 8 == 7) {
                b.resize(rnd() % b.size());
            } else {
                int edits = 1 + int(rnd() % 4);
                for (int e = 0; e < edits; ++e) {
                    // Most edits fall in the headers, where sizes and counts live.
                    size_t at = (rnd() % 3 == 0 ? rnd() % b.size() : rnd() % std::min<size_t>(b.size(), 80));
                    b[at] = uint8_t(rnd() % 4 == 0 ? 0xFF : rnd());
                }
            }
            ASSERT_TRUE(qdtest::WriteFileBytes(path, b));
            WA* wa = LoadImageFile(nullptr, path.c_str(), nullptr, nullptr, 0xffff, nullptr, nullptr, FALSE);
            if (!wa) {
                ++refused;
                continue;
            }
            ++loaded;
            EXPECT_TRUE(WASizeAllowed(wa->m_nKind, wa->m_nWidth, wa->m_nHeight));
            // The caller holds the one reference, so the Release below frees the image.
            EXPECT_EQ(wa->m_nRefCount, 1);
            // Touch the last byte of the last row: the storage is as large as described.
            volatile BYTE last = wa->RowBits(wa->m_nHeight - 1)[wa->m_nBytesPerRow - 1];
            (void)last;
            wa->Release();
        }
    }
    // Of 3200 mutants some must fail and some must load; otherwise one of the two paths above went
    // untested.
    EXPECT_GT(refused, 100);
    EXPECT_GT(loaded, 10);
}
