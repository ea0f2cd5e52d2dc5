// The test data source's script: what image it delivers, how it lays the strips out, and
// which of its answers are faults on purpose. A script is text, one setting per line
// ("key values", '#' starts a comment):
//   size W H            image width and length
//   type T              pixel type (0 black and white, 1 grey, 2 RGB, 3 palette, 4 CMY ...)
//   bits B [B B ...]    bits per sample, one value per sample
//   bpp N               bits per pixel (default: the sum of the samples)
//   planar 0|1          planar layout
//   compression C       compression of the image information and the strips
//   resolution DPI
//   rowbytes N          bytes of one row of the data (default: packed to whole bytes, or
//                       for planar images the three plane rows each padded to 4 bytes)
//   data HEX...         image rows, top row first; repeatable, appended
//   striprows N         rows per memory strip (default: as many as the buffer holds)
//   memxfer MIN PREF MAX  buffer sizes (PREF 0 asks for native transfers)
//   palette TYPE HEX... palette type and RGB triples
//   palettecount N      colour count reported instead of the number of triples
//   pending N           images pending at each transfer-ready (default 1)
//   cancel K            the K-th image of a batch is cancelled by the source
//   modal 0|1           ModalUI reported when enabled
//   auto 0|1            transfer ready as soon as enabled (default 1), else at Scan
//   closeafter 0|1      ask to be closed after the last image
//   strip FIELD N       report FIELD of every memory strip as N (bytesperrow, columns,
//                       rows, xoffset, yoffset, byteswritten, compression)
//   fail DAT MSG CC [RC]  answer that triplet with RC (default 1) and condition CC
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qdts {

struct Failure {
    unsigned dat = 0, msg = 0, condition = 0, rc = 1;
};

struct StripOverride {
    bool set = false;
    uint32_t value = 0;
};

struct Script {
    int width = 64, length = 48;
    int pixelType = 2;
    std::vector<int> bits{8, 8, 8};
    int bpp = 24;
    bool planar = false;
    int compression = 0;
    int resolution = 300;
    int rowBytes = 0;                 // 0: computed
    std::vector<uint8_t> data;        // empty: a generated gradient
    int stripRows = 0;
    uint32_t memMin = 256, memPreferred = 65536, memMax = 1 << 20;
    bool hasPalette = false;
    int paletteType = 0;
    std::vector<uint8_t> palette;     // RGB triples
    int paletteCount = -1;            // -1: number of triples
    int pending = 1;
    int cancel = 0;
    bool modal = false;
    bool autoReady = true;
    bool closeAfter = false;
    StripOverride bytesPerRow, columns, rows, xOffset, yOffset, bytesWritten, stripCompression;
    std::vector<Failure> failures;

    // Bytes of one data row, computed when not given.
    int RowBytes() const;
    // The data rows, padded with zeros (or generated) to length rows.
    std::vector<uint8_t> Rows() const;
};

// Parses a script; on a bad line returns false and its 1-based number in `badLine`.
bool ParseScript(const std::string& text, Script& out, int& badLine);

}  // namespace qdts
