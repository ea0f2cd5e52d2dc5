// The plug-in registry file Plugindb.dat as bytes: a 20-byte header ("BDIP", version 1),
// the folder table (260 bytes a folder) and the record table (1206 bytes a filter). Plain
// code, no platform headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pi {

struct DbRecord {
    std::string modulePath;
    uint32_t timeLow = 0, timeHigh = 0;
    std::string category;
    std::string name;
    uint16_t modes = 0;
    std::string entry;
    std::string about;
    uint32_t id = 0;
    uint32_t caseInfo[7] = {};
};

struct DbContents {
    std::vector<std::string> folders;
    std::vector<DbRecord> records;
};

std::vector<uint8_t> EncodeDb(const DbContents& db);

enum class DbRead {
    Ok,
    Refused,         // no header, another version or magic: nothing read
    DamagedFolders,  // nothing kept
    DamagedRecords,  // the folders kept, no record
};
// Every count and offset is checked against the bytes there are, so no count makes work
// beyond the file's size; text fields are cut at their size. A record table whose two
// counts disagree, or that leaves bytes after its last record, is damaged.
DbRead DecodeDb(const uint8_t* data, size_t size, DbContents* out);

}  // namespace pi
