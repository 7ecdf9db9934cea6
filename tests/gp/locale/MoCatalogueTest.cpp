/*
 * Feeds catalogues from the MO fixture to ParseMoCatalogue, first intact, then cut short, with
 * single words overwritten, and with random damage. Each parse fills a map passed in by the
 * caller, and the tests look at both the result code and that map. A failed parse must add nothing
 * to it.
 */
#include "gp/locale/MoCatalogue.h"

#include "MoFixture.h"

#include <gtest/gtest.h>

#include <random>

using namespace MV::GP;
using MV::GP::Test::MakeMoCatalogue;

namespace {

// Four entries put the key table at byte 28, the translation table at 28 + 32 = 60 and the strings
// at 92. The corruption offsets below depend on this count.
const std::vector<std::pair<std::string, std::string>> kEntries = {
    {"", "Content-Type: text/plain; charset=UTF-8\n"},
    {"Audio Files", "Audiodateien"},
    {"no file", "keine Datei"},
    {"no file", "kein File"},
};

using Catalogue = std::map<std::string, std::string, std::less<>>;

// Writes the low byte first, so it suits the fixture's default byte order. The four bytes must lie
// inside the data.
void PutWord(std::vector<std::byte>& data, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        data[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

} // namespace

TEST(MoCatalogue, ReadsBothByteOrdersAndSkipsTheHeader) {
    for (bool bigEndian : {false, true}) {
        Catalogue catalogue;
        ASSERT_EQ(ParseMoCatalogue(MakeMoCatalogue(kEntries, bigEndian), catalogue), MoParseResult::Ok);
        const Catalogue expected = {{"Audio Files", "Audiodateien"}, {"no file", "kein File"}}; // later duplicate wins
        EXPECT_EQ(catalogue, expected) << "big-endian " << bigEndian;
    }
}

TEST(MoCatalogue, RejectsEveryTruncation) {
    const std::vector<std::byte> data = MakeMoCatalogue(kEntries);
    // The last string's terminator is not part of it, so the data may lose that one byte.
    for (std::size_t size = 0; size + 1 < data.size(); ++size) {
        // One entry is already there, which shows that a failed parse neither adds to the map nor
        // clears it.
        Catalogue catalogue = {{"kept", "kept"}};
        const std::vector<std::byte> cut(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_NE(ParseMoCatalogue(cut, catalogue), MoParseResult::Ok) << size;
        EXPECT_EQ(catalogue.size(), 1u) << size;
    }
}

TEST(MoCatalogue, RejectsCorruptHeadersAndTables) {
    const std::vector<std::byte> good = MakeMoCatalogue(kEntries);
    struct Case {
        std::size_t offset;
        std::uint32_t value;
        MoParseResult expected;
    };
    // Each case overwrites one word of a good catalogue. The count 0x20000000 times 8 bytes per
    // table entry is 2^32, which becomes 0 in 32 bits; likewise 0xFFFFFFF8 plus a 32-byte table
    // wraps to 24. A bounds check done in 32 bits would accept both.
    const Case cases[] = {
        {0, 0x12345678, MoParseResult::BadMagic},
        {4, 1, MoParseResult::BadRevision},
        {8, 0xFFFFFFFF, MoParseResult::Truncated},            // count far beyond the data
        {8, 0x20000000, MoParseResult::Truncated},            // count whose table size wraps in 32 bits
        {12, 0xFFFFFFF8, MoParseResult::Truncated},           // key table offset
        {16, 0xFFFFFFFC, MoParseResult::Truncated},           // translation table offset
        {28 + 8, 0xFFFFFFFF, MoParseResult::Truncated},       // length of the first real key
        {28 + 8 + 4, 0xFFFFFFF0, MoParseResult::Truncated},   // offset of the first real key
        {28 + 32 + 12, 0x7FFFFFFF, MoParseResult::Truncated}, // offset of a translation
    };
    for (const Case& c : cases) {
        std::vector<std::byte> data = good;
        PutWord(data, c.offset, c.value);
        Catalogue catalogue;
        EXPECT_EQ(ParseMoCatalogue(data, catalogue), c.expected) << c.offset;
        EXPECT_TRUE(catalogue.empty()) << c.offset;
    }
}

TEST(MoCatalogue, RandomCorruptionNeverReadsOutsideTheData) {
    const std::vector<std::byte> good = MakeMoCatalogue(kEntries);
    std::mt19937 random(11);
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::byte> data = good;
        // One to four bytes are replaced, then up to seven are cut from the end. The fixed seed
        // repeats the same damage on each run.
        for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
            data[random() % data.size()] = static_cast<std::byte>(random());
        data.resize(data.size() - random() % 8);
        Catalogue catalogue;
        const MoParseResult result = ParseMoCatalogue(data, catalogue);
        // Damage inside a string can leave a well-formed catalogue, so Ok is a valid outcome too.
        if (result != MoParseResult::Ok) {
            EXPECT_TRUE(catalogue.empty());
        }
        for (const auto& [key, translation] : catalogue)
            EXPECT_LE(key.size() + translation.size(), data.size());
    }
}
