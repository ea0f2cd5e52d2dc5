// Parsers of a filter module's describing resources: PiPL property lists and the older
// _8BFM/PiMI pairs. Every read is bounded by the resource's size. Plain code, no platform
// headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pi {

struct FilterDescription {
    std::string name;
    std::string category;  // empty: "Other"
    std::string entry;
    uint16_t modes = 0;
    uint32_t caseInfo[7] = {};
};

enum class PiplOutcome {
    Filter,     // a filter described
    Ignored,    // not a property list this host reads (first word not 1): next resource
    EndModule,  // a later version or another kind of plug-in: no more records of the module
    DamagedFilter,  // a property runs past the resource after the filter's name and entry
    Damaged,        // a property runs past the resource before a name and an entry were read
};

// Which entry-point properties name a filter's entry: 'wx86' alone (32-bit host), or also
// '8664', which wins when present (64-bit host).
enum class EntryKeys { Wx86, Also8664 };
constexpr EntryKeys kHostEntryKeys = sizeof(void*) == 8 ? EntryKeys::Also8664 : EntryKeys::Wx86;

// Reads one PiPL resource. `aboutEntry` carries the module's first entry name from one
// resource to the next (empty until one is met).
PiplOutcome ParsePipl(const uint8_t* data, size_t size, FilterDescription* out, std::string* aboutEntry,
                      EntryKeys entries = kHostEntryKeys);

// An _8BFM resource: its filter name when it is one this host reads.
bool ParseOld8bfm(const uint8_t* data, size_t size, std::string* name);

enum class PimiOutcome { Usable, Skip, EndModule, Damaged };
// A PiMI resource: the category and modes. `hostSig` is this host's signature.
PimiOutcome ParsePimi(const uint8_t* data, size_t size, uint32_t hostSig, std::string* category, uint16_t* modes);

}  // namespace pi
