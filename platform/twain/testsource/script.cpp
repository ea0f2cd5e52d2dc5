// Parsing of the test data source's script (see script.h).
#include "script.h"

#include <cctype>
#include <numeric>
#include <sstream>

namespace qdts {

namespace {

// ParseScript reads the text line by line into a local Script and hands it over only when the
// whole text is good, so the caller's script is untouched by a bad one. AppendHex and ReadInts
// consume the rest of a line and fail on anything they cannot read. Rows later turns the settings
// into image bytes, sized by RowBytes times the length, which is what the transfers index into.
bool AppendHex(std::istringstream& in, std::vector<uint8_t>& out)
{
    std::string word;
    while (in >> word) {
        // Pairs may not span words: 0aff gives 10 and 255, but 0 a fails.
        if (word.size() % 2 != 0)
            return false;
        for (size_t i = 0; i < word.size(); i += 2) {
            // Checked first because std::stoul would accept a pair such as +1 and throw on one
            // such as zz.
            if (!isxdigit(static_cast<unsigned char>(word[i])) ||
                !isxdigit(static_cast<unsigned char>(word[i + 1])))
                return false;
            out.push_back(uint8_t(std::stoul(word.substr(i, 2), nullptr, 16)));
        }
    }
    return true;
}

bool ReadInts(std::istringstream& in, std::vector<long long>& out, size_t min, size_t max)
{
    long long v;
    while (in >> v)
        out.push_back(v);
    // Reaching the end of the line is what tells a finished list from one stopped by a bad word:
    // 64 x leaves the x unread and fails.
    return in.eof() && out.size() >= min && out.size() <= max;
}

}  // namespace

int Script::RowBytes() const
{
    if (rowBytes > 0)
        return rowBytes;
    if (planar) {
        int sum = 0;
        // Each plane row is rounded up to 4 bytes: width 5 with three 8-bit samples gives 8 + 8 +
        // 8 = 24.
        for (int b : bits)
            sum += (width * b + 31) / 32 * 4;
        return sum;
    }
    return (width * bpp + 7) / 8;
}

std::vector<uint8_t> Script::Rows() const
{
    size_t size = size_t(RowBytes()) * size_t(length > 0 ? length : 0);
    std::vector<uint8_t> rows(data);
    if (data.empty() && pixelType == 2 && !planar && bpp == 24) {
        // A gradient: red across, green down, blue constant.
        rows.assign(size, 0);
        for (int y = 0; y < length; ++y)
            for (int x = 0; x < width; ++x) {
                uint8_t* p = &rows[size_t(y) * RowBytes() + size_t(x) * 3];
                // The last column reaches 255: at width 64, x = 63 gives 255 and x = 32 gives 129.
                // A single column would divide by zero, so it gets 0.
                p[0] = uint8_t(width > 1 ? x * 255 / (width - 1) : 0);
                p[1] = uint8_t(length > 1 ? y * 255 / (length - 1) : 0);
                p[2] = 128;
            }
    }
    // Short data is filled up with zero bytes at the end, and surplus bytes are cut off.
    rows.resize(size, 0);
    return rows;
}

bool ParseScript(const std::string& text, Script& out, int& badLine)
{
    Script s;
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    bool bppGiven = false;
    while (std::getline(lines, line)) {
        // Blank and comment lines count too, so badLine matches the line in the text.
        ++n;
        size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream in(line);
        std::string key;
        if (!(in >> key))
            continue;
        std::vector<long long> v;
        bool ok = true;
        if (key == "data") {
            ok = AppendHex(in, s.data);
        } else if (key == "palette") {
            // The triples of repeated palette lines add up, and the total must be whole triples
            // after each line.
            ok = static_cast<bool>(in >> s.paletteType) && AppendHex(in, s.palette) &&
                 s.palette.size() % 3 == 0;
            s.hasPalette = true;
        } else if (key == "strip") {
            std::string field;
            long long value = 0;
            ok = static_cast<bool>(in >> field >> value);
            StripOverride* o = field == "bytesperrow" ? &s.bytesPerRow
                               : field == "columns"   ? &s.columns
                               : field == "rows"      ? &s.rows
                               : field == "xoffset"   ? &s.xOffset
                               : field == "yoffset"   ? &s.yOffset
                               : field == "byteswritten" ? &s.bytesWritten
                               : field == "compression" ? &s.stripCompression
                                                      : nullptr;
            // An unknown field name left a null pointer, which makes the line bad.
            ok = ok && o;
            if (ok) {
                o->set = true;
                o->value = uint32_t(value);
            }
        } else if (key == "bits") {
            ok = ReadInts(in, v, 1, 8);
            if (ok)
                s.bits.assign(v.begin(), v.end());
        } else if (key == "size") {
            ok = ReadInts(in, v, 2, 2);
            if (ok) {
                s.width = int(v[0]);
                s.length = int(v[1]);
            }
        } else if (key == "memxfer") {
            ok = ReadInts(in, v, 3, 3);
            if (ok) {
                s.memMin = uint32_t(v[0]);
                s.memPreferred = uint32_t(v[1]);
                s.memMax = uint32_t(v[2]);
            }
        } else if (key == "fail") {
            ok = ReadInts(in, v, 3, 4);
            if (ok)
                s.failures.push_back({unsigned(v[0]), unsigned(v[1]), unsigned(v[2]),
                                      v.size() > 3 ? unsigned(v[3]) : 1u});
        } else if (!ReadInts(in, v, 1, 1)) {
            ok = false;
        } else {
            int x = int(v[0]);
            if (key == "type")
                s.pixelType = x;
            else if (key == "bpp") {
                s.bpp = x;
                bppGiven = true;
            } else if (key == "planar")
                s.planar = x != 0;
            else if (key == "compression")
                s.compression = x;
            else if (key == "resolution")
                s.resolution = x;
            else if (key == "rowbytes")
                s.rowBytes = x;
            else if (key == "striprows")
                s.stripRows = x;
            else if (key == "palettecount")
                s.paletteCount = x;
            else if (key == "pending")
                s.pending = x;
            else if (key == "cancel")
                s.cancel = x;
            else if (key == "modal")
                s.modal = x != 0;
            else if (key == "auto")
                s.autoReady = x != 0;
            else if (key == "closeafter")
                s.closeAfter = x != 0;
            else
                ok = false;
        }
        if (!ok) {
            badLine = n;
            return false;
        }
    }
    // Summed at the end because bits may follow or precede other lines: bits 1 alone gives bpp 1,
    // but an explicit bpp wins wherever it stands.
    if (!bppGiven)
        s.bpp = std::accumulate(s.bits.begin(), s.bits.end(), 0);
    out = std::move(s);
    badLine = 0;
    return true;
}

}  // namespace qdts
