/*
 * Feeds text to the settings parser and compares what Serialize gives back. Lines that do not
 * parse as a value must survive unchanged, a second round must reproduce the first output, and a
 * repeated name must resolve to its last line.
 */
#include "gp/settings/SettingsFile.h"

#include <gtest/gtest.h>

#include <random>

using namespace MV::GP::DETAIL;

TEST(SettingsFile, MalformedValueLinesAreKeptAsTheyStand) {
    // The first number is 2^32, one more than 32 bits can hold.
    const char* const kept[] = {
        "Big=dword:4294967296",  "Negative=dword:-1",
        "Empty=dword:",          "Hex=dword:0x10",
        "Open=string:\"abc",     "Inner=string:\"a\"b\"",
        "Escape=string:\"\\q\"", "Short=string:\"\\u12\"",
        "Bad=string:\"\xC3(\"",  "=dword:1",
        " Lead=dword:1",         "Kind=float:1.5",
    };
    for (const char* line : kept) {
        SettingsFile file;
        file.Parse(std::string(line) + "\n");
        EXPECT_EQ(file.ValueCount(), 0u) << line;
        EXPECT_EQ(file.Serialize(), std::string(line) + "\n") << line;
    }
}

TEST(SettingsFile, ArbitraryBytesNeitherCrashNorChangeOnASecondRound) {
    // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    const std::string alphabet = "Ab=:\"\\unx0129dwordstring \n\r\t\xC3\xA9\x80#";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(random() % 80, ' ');
        for (char& c : bytes)
            c = alphabet[random() % alphabet.size()];
        SettingsFile first;
        first.Parse(bytes);
        const std::string once = first.Serialize();
        SettingsFile second;
        second.Parse(once);
        ASSERT_EQ(second.Serialize(), once) << bytes;
    }
}

TEST(SettingsFile, LastLineOfANameWinsAndSetKeepsOne) {
    SettingsFile file;
    file.Parse("A=dword:1\n# note\nA=dword:2\n");
    ASSERT_NE(file.Find("A"), nullptr);
    EXPECT_EQ(file.Find("A")->number, 2u);
    // The length 3 carries the text past its inner zero. Set reuses the place of the first A line
    // and drops the later one.
    ASSERT_TRUE(file.Set("A", SettingValue{SettingValue::Type::Text, 0, std::u16string(u"x\0y", 3)}));
    EXPECT_EQ(file.Serialize(), "A=string:\"x\"\n# note\n"); // a text ends at its first zero character
}
