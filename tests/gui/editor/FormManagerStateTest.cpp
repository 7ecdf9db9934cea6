// The panel arrangement in the saved state: the XML element written and read back, and values from outside that the
// layout must not take as they stand.

#include "tests/gui/editor/EditorTestSupport.h"

#include "gui/editor/app/ClassRegistration.h"

#include "mgl/src/Framework/Library.h"
#include "rack/database/Database.h"
#include "resources/Resources.h"

#include "gp/text/Numbers.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace MV::TAV::GUI::TEST {
namespace {

// Of fills this by position, so the order of the fields here must match the order of the values
// there.
struct Arrangement {
    bool rack, box, presets, preferences, live, left;
    std::int32_t width, height, page;
};

// Like the layout fixture, but with every panel provided and room for several managers at once, so
// that one can write a state and another read it. They share one database and one set of
// resources.
struct StateFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        RegisterCustomControls();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        ProvidePanels(resources);
    }
    // The frames go first, while their resources are still loaded.
    void TearDown() override {
        frames.clear();
        resources.Release();
        MGL::ExitMGL();
    }
    // Sets no window size and reads no state; a test does that itself. The frames are held by
    // pointer, so a manager returned earlier stays valid when a second call makes the vector grow.
    TolvarFormManagerTV& Make() {
        auto* manager = new TolvarFormManagerTV();
        frames.push_back(std::make_unique<BareFrame>(manager));
        frames.back()->SetResourceManager(&resources);
        manager->ShowPanels();
        manager->SetDatabase(&database);
        return *manager;
    }
    // Reads the values through the manager's getters, so two managers are compared by what they
    // report, not by their XML.
    static Arrangement Of(TolvarFormManagerTV& m) {
        return {m.IsRackVisible(),      m.IsComponentBoxShown(), m.IsPresetManagerShown(),
                m.IsPreferencesShown(), m.IsLiveMode(),          m.IsLeftFrameVisible(),
                m.GetWindowWidth(),     m.GetWindowHeight(),     m.GetPreferencesPage()};
    }
    PanelResources resources;
    DB::Database database;
    std::vector<std::unique_ptr<BareFrame>> frames;
};

// A foot-controller view of fixed height, so that the right frame's panel flags have something to show.
// Each frame that asks gets a view of its own, as each instance's editor does.
class OneView final : public FootControllerViews {
public:
    MGL::Form* GetMidView(DB::Database&, FootControllerGeneration) override {
        // Each view is allocated on its own, so pointers handed out earlier survive the vector's
        // growth. The views stay owned by this object.
        views.push_back(std::make_unique<MGL::Form>());
        views.back()->SetSize({900, 80});
        return views.back().get();
    }
    MGL::Form* GetPanel(DB::Database&, std::int32_t) override { return nullptr; }
    void SetVirtualStyle(DB::Database&, bool) override {}
    void HighlightAssignedControl(MGL::Form&) override {}

private:
    std::vector<std::unique_ptr<MGL::Form>> views;
};

// Manager a is moved away from its initial arrangement and written out, and a new manager b reads
// the result. Were a left at its defaults, b would match it even if it read nothing.
TEST_F(StateFixture, TheXmlElementRestoresEveryValue) {
    OneView views;
    // Installed before the first Make so that the managers' right frames can find the view.
    InstallFootControllerViews(&views);
    resources.AddForm(RightFrame::kStompel3FormId, 900, 80);
    TolvarFormManagerTV& a = Make();
    a.ToggleComponentBox();
    a.ToggleLiveMode();
    a.SetWindowSize(900, 620);
    a.GetRightFrame()->SetPanelVisible(true);
    a.GetRightFrame()->SetAssignmentVisible(true);
    a.SelectLeftPanel(static_cast<std::int32_t>(LeftPanel::Preferences));
    {
        // The page is set by reading a state that holds nothing but that attribute. The values it
        // leaves out must stay as they are: the 900 x 620 set above still has to reach b.
        GP::XmlDocument pageDoc;
        ASSERT_TRUE(pageDoc.Create("uidatabase"));
        GP::XmlNode pageRoot, pageNode;
        ASSERT_TRUE(pageDoc.GetRootElement(pageRoot));
        ASSERT_TRUE(pageRoot.AppendElement(u"tolvarformmanagertv", nullptr, &pageNode));
        (void)pageNode.SetAttribute(u"preferences-form-page", u"2");
        a.ReadState(pageRoot);
    }

    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("uidatabase"));
    GP::XmlNode root;
    ASSERT_TRUE(doc.GetRootElement(root));
    // The manager adds its own element below the root, and b can then read from the same root.
    a.WriteState(root);
    GP::XmlNode element;
    ASSERT_TRUE(GP::FindKeyedChild(root, u"tolvarformmanagertv", element));
    EXPECT_EQ(element.GetAttributeValue(u"mv-pedix-visible"), u"true");
    EXPECT_EQ(element.GetAttributeValue(u"preferences-form-page"), u"2");

    TolvarFormManagerTV& b = Make();
    b.ReadState(root);
    // ReadState only takes the values in; Relayout then applies them to the panels.
    b.Relayout(nullptr);
    const Arrangement x = Of(a), y = Of(b);
    EXPECT_EQ(y.rack, x.rack);
    EXPECT_EQ(y.preferences, x.preferences);
    EXPECT_EQ(y.presets, x.presets);
    EXPECT_EQ(y.live, x.live);
    EXPECT_EQ(y.left, x.left);
    // Checked against the numbers themselves, not against a, so that a value lost in a before
    // writing is noticed too.
    EXPECT_EQ(y.width, 900);
    EXPECT_EQ(y.height, 620);
    EXPECT_EQ(y.page, 2);
    EXPECT_TRUE(b.GetRightFrame()->IsPanelVisible());
    EXPECT_TRUE(b.GetRightFrame()->IsAssignmentVisible());
    // The views object is local, so it is taken out before it goes out of scope.
    InstallFootControllerViews(nullptr);
}

TEST_F(StateFixture, OnlyTheExactTextTrueIsTrue) {
    TolvarFormManagerTV& m = Make();
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("uidatabase"));
    GP::XmlNode root, node;
    ASSERT_TRUE(doc.GetRootElement(root));
    ASSERT_TRUE(root.AppendElement(u"tolvarformmanagertv", nullptr, &node));
    (void)node.SetAttribute(u"rack-visible", u"TRUE");
    (void)node.SetAttribute(u"live-mode", u"true");
    // The rack is visible by default, so the false below comes from reading "TRUE", not from a
    // value left alone. The lower-case "true" beside it shows that the element was found.
    m.ReadState(root);
    EXPECT_FALSE(m.IsRackVisible());
    EXPECT_TRUE(m.IsLiveMode());
}

TEST_F(StateFixture, SizesAndPagesFromOutsideAreBoundedBeforeTheLayout) {
    struct Case {
        std::int32_t width, height, page;
        std::int32_t wantWidth, wantHeight, wantPage;
    };
    TolvarFormManagerTV& m = Make();
    // The upper bound is the manager's own maximum, unless that lies below the minimum window
    // size; then 32767 stands in. The expected values follow the same rule because the maximum can
    // differ between machines.
    const std::int32_t maxW = m.GetMaxWidth() >= TolvarFormManagerTV::kMinimumWindowWidth ? m.GetMaxWidth() : 32767;
    const std::int32_t maxH = m.GetMaxHeight() >= TolvarFormManagerTV::kMinimumWindowHeight ? m.GetMaxHeight() : 32767;
    // Sizes are pulled to the nearer bound: 5 and -40 go up to the minimum, 100000 down to the
    // maximum. Pages are not clamped: 3 and -1 become 0, not 2 or 1. The smallest 32-bit number is
    // written as a subtraction because 2147483648 itself doesn't fit an int.
    const Case cases[] = {
        {1003, 600, 1, 1003, 600, 1},
        {100000, 100000, 2, maxW, maxH, 2},
        {5, -40, 3, TolvarFormManagerTV::kMinimumWindowWidth, TolvarFormManagerTV::kMinimumWindowHeight, 0},
        {-2147483647 - 1, 2147483647, -1, TolvarFormManagerTV::kMinimumWindowWidth, maxH, 0},
    };
    // One manager goes through all the cases. Page 3 follows page 2, so the 0 expected there shows
    // a real fallback, not the former page kept.
    for (const Case& c : cases) {
        GP::XmlDocument doc;
        ASSERT_TRUE(doc.Create("uidatabase"));
        GP::XmlNode root, node;
        ASSERT_TRUE(doc.GetRootElement(root));
        ASSERT_TRUE(root.AppendElement(u"tolvarformmanagertv", nullptr, &node));
        (void)node.SetAttribute(u"windowsize-x", GP::IntToWString(c.width));
        (void)node.SetAttribute(u"windowsize-y", GP::IntToWString(c.height));
        (void)node.SetAttribute(u"preferences-form-page", GP::IntToWString(c.page));
        m.ReadLayout(root); // as the UI database reads a state: laid out at once
        EXPECT_EQ(m.GetWindowWidth(), c.wantWidth) << c.width;
        EXPECT_EQ(m.GetWindowHeight(), c.wantHeight) << c.height;
        EXPECT_EQ(m.GetPreferencesPage(), c.wantPage) << c.page;
        // The bounded page must also reach the form itself, not just the manager's own value.
        EXPECT_EQ(dynamic_cast<PagedForm*>(m.GetPreferencesForm())->page, c.wantPage);
        // The limit never falls below 460, so a small maximum height doesn't make this check
        // stricter than that.
        EXPECT_LE(m.GetFormsExtent().height, std::max(maxH, 460));
    }
    // A number past 32 bits is bounded too.
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("uidatabase"));
    GP::XmlNode root, node;
    ASSERT_TRUE(doc.GetRootElement(root));
    ASSERT_TRUE(root.AppendElement(u"tolvarformmanagertv", nullptr, &node));
    (void)node.SetAttribute(u"windowsize-y", u"99999999999");
    (void)node.SetAttribute(u"preferences-form-page", u"7");
    // Uses ReadState, not ReadLayout, so the bounds must already hold once the values are read,
    // before any layout.
    m.ReadState(root);
    EXPECT_EQ(m.GetWindowHeight(), maxH);
    EXPECT_EQ(m.GetPreferencesPage(), 0);
}

} // namespace
} // namespace MV::TAV::GUI::TEST
