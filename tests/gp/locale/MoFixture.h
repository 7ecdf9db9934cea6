/*
 * Assembles a catalogue in memory: seven header words, the table of keys, the table of
 * translations, then the strings. Entries are written in the order given, duplicates included, so
 * a test controls exactly what a parser meets.
 */
#pragma once
// Builds GNU gettext MO catalogues for the tests, in either byte order, laid out as the format describes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace MV::GP::Test {

inline std::vector<std::byte> MakeMoCatalogue(const std::vector<std::pair<std::string, std::string>>& entries,
                                              bool bigEndian = false) {
    std::vector<std::byte> out;
    // The first word comes out as DE 12 04 95 in little-endian order and as 95 04 12 DE in
    // big-endian order.
    auto word = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            out.push_back(static_cast<std::byte>((v >> shift) & 0xFF));
        }
    };
    const auto n = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t keyTable = 28;
    const std::uint32_t translationTable = keyTable + 8 * n;
    std::uint32_t stringOffset = translationTable + 8 * n;
    word(0x950412DE);
    word(0);
    word(n);
    word(keyTable);
    word(translationTable);
    word(0); // no hash table
    word(0);
    std::string strings;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> keys, translations;
    for (const auto& [key, translation] : entries) {
        // Offsets count from the start of the catalogue and are taken before the string is
        // appended. Lengths leave out the terminator.
        keys.emplace_back(static_cast<std::uint32_t>(key.size()), stringOffset + strings.size());
        strings += key;
        strings += '\0';
    }
    // A second pass, because the translations' text follows the text of all keys.
    for (const auto& [key, translation] : entries) {
        translations.emplace_back(static_cast<std::uint32_t>(translation.size()), stringOffset + strings.size());
        strings += translation;
        strings += '\0';
    }
    for (auto [length, offset] : keys) {
        word(length);
        word(offset);
    }
    for (auto [length, offset] : translations) {
        word(length);
        word(offset);
    }
    for (char c : strings)
        out.push_back(static_cast<std::byte>(c));
    return out;
}

} // namespace MV::GP::Test
