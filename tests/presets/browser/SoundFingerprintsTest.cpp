// The rescan's record of the sounds folder: what it saves it loads again, and anything else it takes for nothing,
// which only means that every file is read.

#include "presets/browser/SoundFingerprints.h"
#include "tests/presets/store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {

using MV::PM::MGR::FingerprintEntry;
using MV::PM::MGR::SoundFingerprints;
using StoreTest::U16;

// Saves a record of file fingerprints, loads it back, then gives Load a series of altered copies
// of the saved text. An entry, found by name, pairs a file's fingerprint with a digest of its
// item. Load takes the folder as well as the path, and a record made for another folder is refused
// just as a damaged one is.
constexpr std::u16string_view kFolder = u"/home/player/Sounds/";

// The stream is a temporary, closed at the end of the statement, so the file is complete before
// the next Load reads it.
void WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

TEST(SoundFingerprints, WhatIsSavedLoadsAgainAndAnythingElseLoadsAsNothing) {
    StoreTest::TempFolder folder;
    const std::string path = folder.Path() + "/tv4db.fingerprints";
    SoundFingerprints record{std::u16string(kFolder)};
    record.Set(u"Clean", {{1234, 1'600'000'000'123'456'789, 1'600'000'001'000'000'000, 42}, 0x0123456789ABCDEFull});
    record.Set(u"Lead 7 \u00e9", {{9, 8, 7, 6}, 0}); // refused for its inner name
    record.Set(u"Two\nlines", {{1, 2, 3, 4}, 5});    // would break its line: left out
    ASSERT_TRUE(record.Save(MV::GP::FilePath(U16(path))));

    SoundFingerprints loaded;
    ASSERT_TRUE(loaded.Load(MV::GP::FilePath(U16(path)), kFolder));
    // Two of the three: the name with a line break is missing, yet Save returned true.
    EXPECT_EQ(loaded.Count(), 2u);
    ASSERT_NE(loaded.Find(u"Clean"), nullptr);
    EXPECT_EQ(loaded.Find(u"Clean")->file,
              (MV::PM::MGR::FileFingerprint{1234, 1'600'000'000'123'456'789, 1'600'000'001'000'000'000, 42}));
    EXPECT_EQ(loaded.Find(u"Clean")->itemDigest, 0x0123456789ABCDEFull);
    ASSERT_NE(loaded.Find(u"Lead 7 \u00e9"), nullptr);
    EXPECT_EQ(loaded.Find(u"Lead 7 \u00e9")->itemDigest, 0u);
    EXPECT_EQ(loaded.Find(u"Two\nlines"), nullptr);

    const std::string good = StoreTest::ReadBytes(path);
    const auto flip = [](std::string text, std::size_t at) {
        // Swaps one digit for another, 1234 to 2234, so the text keeps its length and shape and
        // differs in content alone.
        text[at] = text[at] == '1' ? '2' : '1';
        return text;
    };
    struct Case {
        const char* what;
        std::function<std::string()> text;
        std::u16string_view folder = kFolder;
    };
    const Case cases[] = {
        {"another folder", [&] { return good; }, u"/home/player/Other/"},
        {"a changed number", [&] { return flip(good, good.find("1234")); }},
        {"a cut end", [&] { return good.substr(0, good.size() - 3); }},
        {"no end line", [&] { return good.substr(0, good.rfind("end ")); }},
        {"another version", [&] { return "Tolvar sound fingerprints 2" + good.substr(good.find('\n')); }},
        {"an empty file", [] { return std::string(); }},
        {"text of another kind", [] { return std::string("end 0 0\n"); }},
    };
    for (const Case& c : cases) {
        WriteText(path, c.text());
        SoundFingerprints damaged;
        // An entry set beforehand shows that a failed Load also empties the record instead of
        // leaving old entries in it.
        damaged.Set(u"Stale", {});
        EXPECT_FALSE(damaged.Load(MV::GP::FilePath(U16(path)), c.folder)) << c.what;
        EXPECT_EQ(damaged.Count(), 0u) << c.what;
    }
    // A file that does not exist is answered with false as well.
    std::filesystem::remove(path);
    SoundFingerprints missing;
    EXPECT_FALSE(missing.Load(MV::GP::FilePath(U16(path)), kFolder));
}

} // namespace
