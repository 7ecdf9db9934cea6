#include "installer/StateList.h"

#include <gtest/gtest.h>

namespace MV::INSTALLER {
namespace {

struct ReadCase {
    const char* text;
    bool ok;
    StateList expected;
};

TEST(StateList, ReadsTheFormatIncludingItsAsymmetries) {
    const ReadCase cases[] = {
        {"a,1,b,2", true, {{"a", "1"}, {"b", "2"}}},
        {"b,2,a,1", true, {{"a", "1"}, {"b", "2"}}},
        {"a,", true, {{"a", ""}}},
        {"a,1,", true, {{"a", "1"}}}, // a trailing comma after a plain value ends the text
        {"a,\"1\",", false, {}},      // ... after a quoted one it is an error
        {"a", false, {}},             // no comma after the name
        {",1", false, {}},            // empty name
        {"a,\"x y\"", true, {{"a", "x y"}}},
        {"a,\"p\"\"q\"", true, {{"a", "p\"\"q"}}}, // a doubled quote stays two characters
        {"a,\"open", false, {}},
        {"a,\"x\"y", false, {}}, // a closing quote followed by something other than a comma
        {"a,\"\",b,2", true, {{"a", ""}, {"b", "2"}}},
        {"a,1,a,2", true, {{"a", "2"}}},
        {"", true, {}},
        {"a,1,b", false, {}}, // the whole list is lost, not only the bad tail
    };
    for (const ReadCase& c : cases) {
        StateList list{{"stale", "x"}};
        EXPECT_EQ(ReadStateList(c.text, list), c.ok) << c.text;
        EXPECT_EQ(list, c.expected) << c.text;
    }
    StateList list{{"stale", "x"}};
    EXPECT_TRUE(ReadStateList(static_cast<const char*>(nullptr), list));
    EXPECT_TRUE(list.empty());
}

TEST(StateList, WritesInNameOrderAndQuotesWhatWouldNotReadBare) {
    struct WriteCase {
        StateList list;
        const char* text;
    };
    const WriteCase cases[] = {
        {{}, ""},
        {{{"b", "2"}, {"a", "1"}}, "a,1,b,2"},
        {{{"a", "x y"}}, "a,\"x y\""},
        {{{"a", "1,2"}}, "a,\"1,2\""},   // a comma would end the value
        {{{"a", "\"\""}}, "a,\"\"\"\""}, // a leading quote would open a quoted value
        {{{"a", "p\"q"}}, "a,p\"q"},     // a quote inside a bare value is harmless
        {{{"a", ""}, {"b", "c"}}, "a,,b,c"},
    };
    for (const WriteCase& c : cases)
        EXPECT_EQ(WriteStateList(c.list), c.text);
}

TEST(StateList, EveryValueTheInstallerCanHoldComesBackUnchanged) {
    const StateList list{{"MV_IA_VAR_EPAX_SOURCE", "C:/Program Files/Setup/data.pax"},
                         {"MV_IA_VAR_EPAX_STATUS", "Installing %FILE%"},
                         {"comma", "a,b"},
                         {"comma.space", "a, b"},
                         {"doubled", "say \"\"hi\"\""},
                         {"empty", ""},
                         {"only.quotes", "\"\""},
                         {"plain", "x"},
                         {"quote.inside", "p\"q"},
                         {"trailing.comma", "x,"}};
    StateList read;
    ASSERT_TRUE(ReadStateList(WriteStateList(list), read)) << WriteStateList(list);
    EXPECT_EQ(read, list);
}

} // namespace
} // namespace MV::INSTALLER
