// The result list's own rules: the "#" column's zero-filled numbers, the rating a click on the stars gives, and
// sorting by number, name (without regard
// to case) and rating in both directions, the number sort bringing the fill order back.

#include "browser/tagbrowser/TV4CustomListControl.h"

#include <gtest/gtest.h>

namespace MV::TAV::GUI {
namespace {

std::deque<ResultRow> Rows(std::initializer_list<std::pair<const char16_t*, int>> named) {
    std::deque<ResultRow> rows;
    for (const auto& [name, rating] : named) {
        const auto n = static_cast<std::int32_t>(rows.size());
        rows.push_back({name, rating, n + 1, MV::DB::Item(n)});
    }
    return rows;
}

std::u16string Order(const TV4CustomListControl& list) {
    std::u16string out;
    for (const ResultRow& row : list.GetRows())
        out += row.name.substr(0, 1);
    return out;
}

TEST(TV4CustomListControlTest, NumbersAreZeroFilledToTheDigitsOfTheRowCount) {
    TV4CustomListControl list;
    std::deque<ResultRow> rows(999);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].number = static_cast<std::int32_t>(i + 1);
    list.SetRows(rows);
    EXPECT_EQ(list.NumberText(0), u"001");
    EXPECT_EQ(list.NumberText(998), u"999");
    rows.push_back({u"", -1, -1, {}});
    list.SetRows(rows);
    EXPECT_EQ(list.NumberText(0), u"0001");
    EXPECT_EQ(list.NumberText(999), u"0999") << "a row without a number shows its index";
}

TEST(TV4CustomListControlTest, SortsByEachColumnBothWaysAndTheNumberSortRestoresTheFillOrder) {
    TV4CustomListControl list;
    list.SetRows(Rows({{u"delta", 2}, {u"Alpha", 5}, {u"charlie", 0}, {u"Bravo", -1}}));
    struct Case {
        std::int32_t column;
        bool descending;
        const char16_t* order;
    };
    const Case cases[] = {
        {TV4CustomListControl::kNameColumn, false, u"ABcd"},   {TV4CustomListControl::kNameColumn, true, u"dcBA"},
        {TV4CustomListControl::kRatingColumn, false, u"BcdA"}, {TV4CustomListControl::kRatingColumn, true, u"AdcB"},
        {TV4CustomListControl::kNumberColumn, true, u"BcAd"},  {TV4CustomListControl::kNumberColumn, false, u"dAcB"},
    };
    for (const Case& c : cases) {
        list.SortBy(c.column, c.descending);
        EXPECT_EQ(Order(list), c.order) << c.column << (c.descending ? " descending" : " ascending");
    }
    // The items and the selection travel with their rows.
    EXPECT_EQ(list.FindRowOfItem(MV::DB::Item(2)), 2);
    list.SetRowSelected(0, true); // delta
    list.SortBy(TV4CustomListControl::kNameColumn, false);
    EXPECT_EQ(list.GetItemAt(0), MV::DB::Item(1));
    EXPECT_TRUE(list.IsRowSelected(3));
    EXPECT_FALSE(list.IsRowSelected(0));
    EXPECT_EQ(list.GetSelectedItem(0), MV::DB::Item(0));
}

TEST(TV4CustomListControlTest, AClickOnTheStarsRatesUpToTheStarUnderThePointer) {
    struct Case {
        std::int32_t x;
        std::int32_t rating;
    };
    // The stars start 4 pixels in, 12 apart; the first tenth of the first star still means none.
    const Case cases[] = {{0, 0}, {5, 0}, {6, 1}, {15, 1}, {16, 2}, {31, 3}, {63, 5}, {400, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(TV4CustomListControl::RatingAt(c.x), c.rating) << c.x;
}

} // namespace
} // namespace MV::TAV::GUI
