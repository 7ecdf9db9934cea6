#pragma once
// Reader of GNU gettext MO catalogues held in memory. Every table entry and string is checked against the bytes that
// are there; a catalogue that fails any check is rejected whole.

#include <cstddef>
#include <map>
#include <span>
#include <string>

namespace MV::GP {

enum class MoParseResult {
    Ok,
    BadMagic,    // neither byte order of 0x950412DE
    BadRevision, // a revision other than 0
    Truncated,   // a header, a table or a string reaches past the end of the data
};

// Maps each key (UTF-8, without terminator; the empty header key is skipped) to its translation. A later duplicate
// replaces the earlier one. On success entries holds exactly the catalogue; on failure it is left as it was.
[[nodiscard]] MoParseResult ParseMoCatalogue(std::span<const std::byte> data,
                                             std::map<std::string, std::string, std::less<>>& entries);

} // namespace MV::GP
