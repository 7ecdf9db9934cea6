// The component's own rules: view fallback, neighbours, identifiers, and the element search of stored state.

#include "support/Rig.h"

#include "components/framework/StateIO.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace MV::TAV::COMP::Test {
namespace {

// Checks a component's view choice, link queries and element search on bare objects, without a
// rack or registry. Stub components supply form numbers and a type id, and a stub view counts its
// live instances here, so ownership shows as a number. The count is shared by the whole
// executable: a test that expects an exact value also relies on earlier components having deleted
// their views.
int liveViews = 0;

class CountedView final : public ComponentUI {
public:
    CountedView() { ++liveViews; }
    ~CountedView() override { --liveViews; }
    void ReleaseBindings() override { released = true; }
    bool released = false;
};

// A type whose view forms are given per instance.
class ViewedComponent final : public Component {
public:
    // A form number of 0 means the type has no view for that mode. The factories below return a
    // view regardless, so a null current view must come from the numbers.
    ViewedComponent(int small, int mid, int big)
        : forms{small, mid, big} {}
    int GetTypeId() const override { return 990001; }
    int GetSmallFormNumber() const override { return forms[0]; }
    int GetMidFormNumber() const override { return forms[1]; }
    int GetBigFormNumber() const override { return forms[2]; }
    std::unique_ptr<ComponentUI> NewSmallView() override { return std::make_unique<CountedView>(); }
    std::unique_ptr<ComponentUI> NewMidView() override { return std::make_unique<CountedView>(); }
    std::unique_ptr<ComponentUI> NewBigView() override { return std::make_unique<CountedView>(); }

private:
    int forms[3];
};

TEST(ComponentViewTest, AMissingViewFallsBackToMidBigSmall) {
    ViewedComponent bigOnly(0, 0, 139);
    // Small and Mid are both 0, so the request ends at Big, and the stored mode becomes Big too.
    bigOnly.SetViewMode(ViewMode::Small);
    EXPECT_NE(bigOnly.GetCurrentView(), nullptr);
    EXPECT_EQ(bigOnly.GetStoredViewMode(), ViewMode::Big);
    EXPECT_EQ(bigOnly.GetCurrentFormNumber(), 139);

    ViewedComponent none(0, 0, 0);
    EXPECT_EQ(none.GetCurrentView(), nullptr);
    EXPECT_EQ(none.GetCurrentFormNumber(), 0);
    EXPECT_FALSE(none.HasCurrentView());

    ViewedComponent all(75, 74, 71);
    all.SetInitialViewMode(ViewMode::None);
    EXPECT_EQ(all.GetViewMode(), ViewMode::Mid);
    all.SetViewMode(ViewMode::Big);
    all.SetInitialViewMode(ViewMode::None); // only while no mode is chosen
    EXPECT_EQ(all.GetViewMode(), ViewMode::Big);
    // 9 is outside the enumeration: the call is ignored and Big stays.
    all.SetViewMode(static_cast<ViewMode>(9));
    EXPECT_EQ(all.GetViewMode(), ViewMode::Big);
}

// The inner scope destroys the component before the last count. Asking for Small twice must still
// leave three live views, not four.
TEST(ComponentViewTest, TheComponentDeletesEveryViewItMade) {
    {
        ViewedComponent c(75, 74, 71);
        CountedView* small = static_cast<CountedView*>(c.GetSmallView());
        c.GetMidView();
        c.GetBigView();
        EXPECT_EQ(c.GetSmallView(), small); // one view per mode
        EXPECT_EQ(liveViews, 3);
        EXPECT_EQ(small->GetComponent(), &c);
    }
    EXPECT_EQ(liveViews, 0);
}

// A list of probes linked as a rack links them.
class Plain final : public Component {
public:
    int GetTypeId() const override { return type; }
    // Writable, so that a linked component can turn into a cabinet midway through a test.
    int type = 15000;
};

TEST(ComponentNeighbourTest, NeighboursAndCabinetsAlongTheLinks) {
    Plain a, b, c;
    b.LinkAfter(&a);
    c.LinkAfter(&b);
    EXPECT_FALSE(a.IsValidNeighbour(nullptr));
    EXPECT_FALSE(a.IsValidNeighbour(&a));
    EXPECT_FALSE(a.IsValidNeighbour(&b)); // its own successor
    EXPECT_TRUE(a.IsValidNeighbour(&c));
    EXPECT_TRUE(b.LiesBetween(&a, &c));
    // The far end counts as between, so c lies between a and c.
    EXPECT_TRUE(c.LiesBetween(&a, &c));
    EXPECT_FALSE(a.LiesBetween(&b, &c));
    EXPECT_FALSE(a.HasCabinetFrom());
    c.type = Component::kMatchedCabinetType;
    // The search follows the links: a is no cabinet itself, but c, two links on, now is.
    EXPECT_TRUE(a.HasCabinetFrom());
    EXPECT_FALSE(a.WantsCompanions());
    // Unlinked from the tail, so none is destroyed while still linked.
    c.Unlink();
    b.Unlink();
}

TEST(ElementSearchTest, DeepSearchCoversChildrenAndLaterSiblings) {
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("rack"));
    GP::XmlNode root, first, inner, second, found;
    ASSERT_TRUE(doc.GetRootElement(root));
    ASSERT_TRUE(root.AppendElement(u"first", nullptr, &first));
    ASSERT_TRUE(first.AppendElement(u"metronomau", nullptr, &inner));
    ASSERT_TRUE(root.AppendElement(u"fix-components", nullptr, &second));
    EXPECT_TRUE(FindElementDeep(u"fix-components", first, found)); // a later sibling of the start
    EXPECT_EQ(found.GetName(), u"fix-components");
    EXPECT_TRUE(FindElementDeep(u"metronomau", root, found));
    // Names are matched by case.
    EXPECT_FALSE(FindElementDeep(u"Metronomau", root, found));
    // The element is a grandchild of the root, which the deep search above reached through its
    // first child.
    EXPECT_FALSE(GP::FindKeyedChild(root, u"metronomau", found)); // direct children only
}

} // namespace
} // namespace MV::TAV::COMP::Test
