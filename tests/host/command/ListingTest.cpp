// What `tolvar list` prints: tab-separated rows that scripts can cut.

#include "host/command/Listing.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace MV;

TEST(Listing, TypesAndParametersAreTabSeparatedRows) {
    std::ostringstream types;
    HOST::ListTypes(types);
    EXPECT_NE(types.str().find("44000\tDistortion\tDemon\n"), std::string::npos);
    std::istringstream lines(types.str());
    // Two tabs mean three columns. A tab inside a name would add one and break scripts that cut by
    // column.
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;

    std::ostringstream parameters;
    ASSERT_TRUE(HOST::ListParameters(u"Demon", parameters));
    // The same setting stands in the row twice, as the number 0.5 and as the text 5.00.
    EXPECT_NE(parameters.str().find("Gain\tG\t0.5\t5.00\n"), std::string::npos);
    EXPECT_NE(parameters.str().find("Scoop\tS\t0\toff\n"), std::string::npos);

    std::ostringstream none;
    EXPECT_FALSE(HOST::ListParameters(u"demon", none)); // display names are matched exactly
    // A refused name writes nothing, not even part of a row.
    EXPECT_TRUE(none.str().empty());
}
