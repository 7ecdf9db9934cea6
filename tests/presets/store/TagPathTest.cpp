// The text form of tag paths, a stored key, written and parsed exactly.

#include "presets/store/TagPath.h"

#include <gtest/gtest.h>

namespace {

using MV::DB::TagPath;

struct ParseCase {
    const char* name;
    std::u16string text;
    int kind;
    unsigned depth;
    std::u16string first, second, third;
};

class TagPathParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(TagPathParseTest, ParsesAndWritesBack) {
    const ParseCase& c = GetParam();
    const TagPath path = TagPath::Parse(c.text);
    EXPECT_EQ(path.GetRootKind(), c.kind);
    EXPECT_EQ(path.GetDepth(), c.depth);
    EXPECT_EQ(path.GetFirstLevel(), c.first);
    EXPECT_EQ(path.GetSecondLevel(), c.second);
    EXPECT_EQ(path.GetThirdLevel(), c.third);
    if (c.depth > 0) {
        EXPECT_EQ(path.ToText(), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TagPathParseTest,
    ::testing::Values(ParseCase{"Empty", u"", 2, 0, u"", u"", u""},
                      ParseCase{"RootOnly", u"RP://", 0, 0, u"", u"", u""},
                      ParseCase{"Component", u"CP://Delay", 1, 1, u"Delay", u"", u""},
                      ParseCase{"TwoLevels", u"RP://Amps\tClean", 0, 2, u"Amps", u"Clean", u""},
                      ParseCase{"ThreeLevels", u"RP://Amps\tClean\tCrunchy", 0, 3, u"Amps", u"Clean", u"Crunchy"},
                      ParseCase{"EmptyMiddle", u"RP://Amps\t\tCrunchy", 0, 3, u"Amps", u"", u"Crunchy"},
                      ParseCase{"TabInThird", u"RP://A\tB\tC\tD", 0, 3, u"A", u"B", u"C\tD"},
                      ParseCase{"LowerCaseRoot", u"rp://Amps", 2, 0, u"", u"", u""},
                      ParseCase{"OtherRoot", u"XX://Amps", 2, 0, u"", u"", u""}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

TEST(TagPathTest, LevelsRaiseTheDepthAndTextsFollowIt) {
    TagPath path;
    path.SetLevels(u"RP://", u"Amps", u"Clean", u"Crunchy");
    // A depth of -1 writes as many levels as the path has; the second argument decides whether the
    // root is put in front.
    EXPECT_EQ(path.ToText(-1, true), u"RP://Amps\tClean\tCrunchy");
    EXPECT_EQ(path.ToText(1, false), u"Amps");
    EXPECT_EQ(path.ToText(2, true), u"RP://Amps\tClean");
    EXPECT_EQ(path.ToText(0, true), u"");
    EXPECT_EQ(path.GetLeaf(), u"Crunchy");

    TagPath fresh;
    // Setting the second level raises the depth to 2 although the first is still empty. Setting
    // the first afterwards must not lower it to 1.
    fresh.SetSecondLevel(u"Clean");
    EXPECT_EQ(fresh.GetDepth(), 2u);
    fresh.SetFirstLevel(u"Amps");
    EXPECT_EQ(fresh.GetDepth(), 2u);
    fresh.Clear();
    fresh.SetRoot(u"CP://");
    // Without levels the root itself is the leaf.
    EXPECT_EQ(fresh.GetLeaf(), u"CP://");
    EXPECT_EQ(MV::DB::TagRootText(2), u"INVALID");
}

} // namespace
