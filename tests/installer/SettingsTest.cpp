/*
 * Checks the rules for settings and entry names as plain function calls, without archives or a
 * runner. The tests follow the order in which a run would need them: defaults are filled in,
 * variables expanded, the crop count read and entry names turned into targets. Most are tables of
 * inputs and results, so a new rule is best added as a row.
 */
#include "installer/Settings.h"
#include "installer/ArchiveExtractor.h"

#include <gtest/gtest.h>

namespace MV::INSTALLER {
namespace {

TEST(Settings, DefaultsFillOnlyWhatIsAbsentOrEmpty) {
    StateList state{{kSourceSetting, ""}, {kDestinationSetting, "/opt/x/"}, {"other", "kept"}};
    ApplyDefaults(state);
    EXPECT_EQ(state[kSourceSetting], kSourceDefault);
    EXPECT_EQ(state[kDestinationSetting], "/opt/x/");
    EXPECT_EQ(state[kStatusSetting], kFileKey);
    // Uses count because operator[] would insert the missing key and hide the fact that no default
    // is given for it.
    EXPECT_EQ(state.count(kFolderCropSetting), 0u);
    EXPECT_EQ(state["other"], "kept");
}

TEST(Settings, VariablesExpandInNameOrderAndReplacementsAreNotRescanned) {
    // A later name's key brought in by an earlier value is replaced; an earlier one's is not.
    const StateList variables{{"A", "[$B$]"}, {"B", "b$A$"}};
    // Replacing A first gives "[$B$] $B$", and replacing B then gives "[b$A$] b$A$". The pass for
    // A is over by then, so its key stays.
    EXPECT_EQ(ExpandVariables("$A$ $B$", variables), "[b$A$] b$A$");
    // A value holding its own key is inserted once per occurrence.
    EXPECT_EQ(ExpandVariables("$X$/$X$", {{"X", "$X$x"}}), "$X$x/$X$x");
    EXPECT_EQ(ExpandVariables("$MVPAXSOURCE$", {{"MVPAXSOURCE", "/tmp/a.pax"}}), "/tmp/a.pax");

    std::string text = "aaa";
    // The search goes on after the inserted text, so three letters become six and the loop ends.
    // An empty key changes nothing.
    ReplaceAll(text, "a", "aa");
    EXPECT_EQ(text, "aaaaaa");
    ReplaceAll(text, "", "x");
    EXPECT_EQ(text, "aaaaaa");
}

TEST(Settings, TheCropCountIsTheLeadingNumberTakenUnsigned) {
    struct Case {
        const char* text;
        std::uint32_t crop;
    };
    // Reading stops at the first character that is not a digit. -1 wraps to the largest unsigned
    // value, and a number too large is held at 0x7FFFFFFF.
    for (const Case& c : {Case{"", 0}, Case{"2", 2}, Case{"  +3x", 3}, Case{"x3", 0}, Case{"-1", 0xFFFFFFFFu},
                          Case{"99999999999999", 0x7FFFFFFFu}})
        EXPECT_EQ(ParseFolderCrop(c.text), c.crop) << c.text;
}

TEST(Settings, EntryNamesAreCleanedCroppedAndRefusedWhenTheyLeadOut) {
    using Kind = EntryTarget::Kind;
    struct Case {
        const char* name;
        bool directory;
        std::uint32_t crop;
        Kind kind;
        std::vector<std::string> folders;
        const char* file;
    };
    // A trailing slash makes a folder even when the flag says file, and doubled slashes count as
    // one. A crop count beyond the name's depth skips the entry. Only a whole ".." part is unsafe,
    // so "a..b" passes.
    const Case cases[] = {
        // The crop rule over a folder listing: the cropped folder itself is skipped.
        {".", true, 1, Kind::Directory, {}, ""},
        {"./top", true, 1, Kind::Skip, {}, ""},
        {"./top/sub", true, 1, Kind::Directory, {"sub"}, ""},
        {"./top/sub/f.txt", false, 1, Kind::File, {"sub"}, "f.txt"},
        {"a/b/", false, 0, Kind::Directory, {"a", "b"}, ""},
        {"a//b", false, 0, Kind::File, {"a"}, "b"},
        {"f", false, 0xFFFFFFFFu, Kind::Skip, {}, ""},
        // Only "./" and a lone "." are cut: hidden names keep their dot.
        {".hidden", false, 0, Kind::File, {}, ".hidden"},
        {"./.config/x", false, 0, Kind::File, {".config"}, "x"},
        {"../x", false, 0, Kind::Unsafe, {}, ""},
        {"a/../../x", false, 0, Kind::Unsafe, {}, ""},
        {"a\\..\\..\\x", false, 0, Kind::Unsafe, {}, ""},
        {"..", true, 0, Kind::Unsafe, {}, ""},
        {"/etc/passwd", false, 0, Kind::Unsafe, {}, ""},
        {"./../x", false, 0, Kind::Unsafe, {}, ""},
        {"a..b/c", false, 0, Kind::File, {"a..b"}, "c"},
    };
    for (const Case& c : cases) {
        const EntryTarget target = ResolveEntryName(c.name, c.directory, c.crop);
        EXPECT_EQ(target.kind, c.kind) << c.name;
        // For skipped and unsafe entries only the kind matters, so their folders and name are not
        // compared.
        if (c.kind == Kind::Directory || c.kind == Kind::File) {
            EXPECT_EQ(target.folders, c.folders) << c.name;
            EXPECT_EQ(target.name, c.file) << c.name;
        }
    }
}

} // namespace
} // namespace MV::INSTALLER
