/*
 * Two browser helpers are checked on their own, without a library. A constraint runs its entries
 * and hands one answer to its receiver; drag data reports its rows from either a single item or a
 * list of item and row pairs.
 */
#include "browser/controller/DistributedConstraint.h"
#include "browser/controller/TV4BrowserDragDropData.h"

#include <gtest/gtest.h>

#include <optional>

namespace MV::TAV::GUI {
namespace {

TEST(DistributedConstraint, RequiredEntriesMustAllHoldUnlessASufficientOneDoes) {
    using Mode = DistributedConstraint::Mode;
    struct Case {
        const char* what;
        std::vector<std::pair<bool, Mode>> entries;
        bool expected;
    };
    const Case cases[] = {
        {"no entries", {}, true},
        {"required false, sufficient true", {{false, Mode::Required}, {true, Mode::Sufficient}}, true},
        {"required false, sufficient false", {{false, Mode::Required}, {false, Mode::Sufficient}}, false},
        {"all required hold", {{true, Mode::Required}, {true, Mode::Required}}, true},
        {"a later required fails", {{true, Mode::Required}, {false, Mode::Required}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DistributedConstraint constraint;
        std::optional<bool> result;
        // The optional starts empty for each case and an empty one equals neither true nor false,
        // so a receiver that is not called fails the check below.
        constraint.SetReceiver([&](bool value) { result = value; });
        for (auto [holds, mode] : c.entries)
            constraint.Add({[holds] { return holds; }, mode});
        constraint.Evaluate();
        EXPECT_EQ(result, c.expected);
    }
}

TEST(DistributedConstraint, AnEntryAddedWhileEvaluatingCountsFromTheNextEvaluation) {
    DistributedConstraint constraint;
    std::optional<bool> result;
    constraint.SetReceiver([&](bool value) { result = value; });
    constraint.Add({[&] {
                        // Added from inside the running evaluation: the first answer must still be
                        // true although this required entry is false.
                        constraint.Add({[] { return false; }, DistributedConstraint::Mode::Required});
                        return true;
                    },
                    DistributedConstraint::Mode::Required});
    constraint.Evaluate();
    EXPECT_EQ(result, true);
    // The false entry added during the first run now counts, so the required entries no longer all
    // hold.
    constraint.Evaluate();
    EXPECT_EQ(result, false);
}

TEST(TV4BrowserDragDropData, AnswersTheRowOfItsItemOrOfItsFirstPair) {
    const TV4BrowserDragDropData single(7, u"", MV::DB::Item(3));
    EXPECT_EQ(single.GetRow(), 7);
    // Two pairs: the first gives row 2, the last gives row 5, and the single item stays invalid.
    const TV4BrowserDragDropData several({{MV::DB::Item(4), 2}, {MV::DB::Item(9), 5}});
    EXPECT_FALSE(several.item.IsValid());
    EXPECT_EQ(several.GetRow(), 2);
    EXPECT_EQ(several.GetLastRow(), 5);
    EXPECT_EQ(TV4BrowserDragDropData(TV4BrowserDragDropData::Rows{}).GetRow(), -1);
    // Both forms carry the same type, so code that tests the type treats them alike.
    EXPECT_EQ(single.type, several.type);
}

} // namespace
} // namespace MV::TAV::GUI
