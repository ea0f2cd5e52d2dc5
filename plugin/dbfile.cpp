// Writing and reading Plugindb.dat.
#include "dbfile.h"

#include <cstring>

namespace pi {
namespace {

// Turns a DbContents into one little-endian byte image and back. EncodeDb sizes a zero-filled
// buffer first and then writes each field at a fixed offset, so text padding needs no extra work.
// DecodeDb reads the same offsets, but touches a table only after its bounds are proven, because
// the Get and Put helpers check nothing themselves. An offset changed on one side must change on
// the other.
constexpr size_t kHeader = 20, kFolder = 260, kRecord = 1206;

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
// Writes no terminator: the zero after the text comes from the buffer, which must be zero-filled
// beforehand. With a field of 260, a 300-byte string keeps its first 259 bytes.
void PutText(std::vector<uint8_t>& b, size_t at, size_t field, const std::string& s)
{
    size_t n = s.size() < field - 1 ? s.size() : field - 1;
    memcpy(&b[at], s.data(), n);
}
uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
std::string GetText(const uint8_t* p, size_t field)
{
    size_t n = 0;
    // The length test comes first, so a field without a zero still ends after field - 1 bytes.
    while (n < field - 1 && p[n])
        ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

}  // namespace

std::vector<uint8_t> EncodeDb(const DbContents& db)
{
    const size_t folders = db.folders.size();
    // Without folders there is no folder table: the record count follows the header.
    const size_t recordTable = folders ? kHeader + 2 + kFolder * folders : kHeader;
    // One folder and two records put the record table at 20 + 2 + 260 = 282 and make 282 + 4 +
    // 2412 = 2698 bytes.
    std::vector<uint8_t> b(recordTable + 4 + kRecord * db.records.size(), 0);
    Put16(b, 0, 1);
    memcpy(&b[2], "BDIP", 4);
    Put16(b, 6, uint16_t(folders));
    Put32(b, 8, uint32_t(kHeader));
    Put32(b, 12, uint32_t(db.records.size()));
    Put32(b, 16, uint32_t(recordTable));
    if (folders) {
        Put16(b, kHeader, uint16_t(folders));
        for (size_t i = 0; i < folders; ++i)
            PutText(b, kHeader + 2 + kFolder * i, kFolder, db.folders[i]);
    }
    Put32(b, recordTable, uint32_t(db.records.size()));
    for (size_t i = 0; i < db.records.size(); ++i) {
        const DbRecord& r = db.records[i];
        const size_t at = recordTable + 4 + kRecord * i;
        PutText(b, at, 260, r.modulePath);
        Put32(b, at + 260, r.timeLow);
        Put32(b, at + 264, r.timeHigh);
        PutText(b, at + 268, 128, r.category);
        PutText(b, at + 396, 256, r.name);
        Put16(b, at + 652, r.modes);
        PutText(b, at + 654, 260, r.entry);
        PutText(b, at + 914, 260, r.about);
        Put32(b, at + 1174, r.id);
        // Seven values of four bytes from 1178 end at 1206, which is exactly kRecord.
        for (int k = 0; k < 7; ++k)
            Put32(b, at + 1178 + 4 * k, r.caseInfo[k]);
    }
    return b;
}

DbRead DecodeDb(const uint8_t* data, size_t size, DbContents* out)
{
    *out = DbContents();
    // The size test must stay ahead of the reads, which need the header's bytes to exist.
    if (!data || size < kHeader || Get16(data) != 1 || memcmp(data + 2, "BDIP", 4) != 0)
        return DbRead::Refused;
    const size_t folders = Get16(data + 6);
    const size_t folderTable = Get32(data + 8);
    const size_t records = Get32(data + 12);
    const size_t recordTable = Get32(data + 16);
    if (folders) {
        // Each subtraction is guarded by the test before it, so none wraps, and dividing the space
        // left avoids a product that could overflow.
        if (folderTable > size || size - folderTable < 2 || (size - folderTable - 2) / kFolder < folders)
            return DbRead::DamagedFolders;
        for (size_t i = 0; i < folders; ++i)
            out->folders.push_back(GetText(data + folderTable + 2 + kFolder * i, kFolder));
    }
    // The division rounds down: 1300 bytes behind the count pass here for one record, and the
    // exact comparison below then refuses the 94 left over.
    if (recordTable > size || size - recordTable < 4 || (size - recordTable - 4) / kRecord < records)
        return DbRead::DamagedRecords;
    // The writer leaves nothing behind the last record and repeats the count at the table:
    // a count that disagrees has lost records (or made some up), so none is trusted.
    if (Get32(data + recordTable) != records || size - recordTable - 4 != kRecord * records)
        return DbRead::DamagedRecords;
    for (size_t i = 0; i < records; ++i) {
        const uint8_t* p = data + recordTable + 4 + kRecord * i;
        DbRecord r;
        r.modulePath = GetText(p, 260);
        r.timeLow = Get32(p + 260);
        r.timeHigh = Get32(p + 264);
        r.category = GetText(p + 268, 128);
        r.name = GetText(p + 396, 256);
        r.modes = Get16(p + 652);
        r.entry = GetText(p + 654, 260);
        r.about = GetText(p + 914, 260);
        r.id = Get32(p + 1174);
        for (int k = 0; k < 7; ++k)
            r.caseInfo[k] = Get32(p + 1178 + 4 * k);
        out->records.push_back(r);
    }
    return DbRead::Ok;
}

}  // namespace pi
