// The panel arrangement in the saved state: the XML element and the binary block written and read back, older and
// short blocks, and values from outside that the layout must not take as they stand.

#include "tests/gui/editor/EditorTestSupport.h"

#include "gui/editor/app/ClassRegistration.h"

#include "mgl/src/Framework/Library.h"
#include "rack/database/Database.h"
#include "resources/Resources.h"

#include "gp/storage/ChunkBlock.h"
#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <functional>

namespace MV::TAV::GUI::TEST {
namespace {

struct Arrangement {
    bool rack, box, presets, preferences, live, left;
    std::int32_t width, height, page;
};

struct StateFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        RegisterCustomControls();
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
        ProvidePanels(resources);
    }
    void TearDown() override {
        frames.clear();
        resources.Release();
        MGL::ExitMGL();
    }
    TolvarFormManagerTV& Make() {
        auto* manager = new TolvarFormManagerTV();
        frames.push_back(std::make_unique<BareFrame>(manager));
        frames.back()->SetResourceManager(&resources);
        manager->ShowPanels();
        manager->SetDatabase(&database);
        return *manager;
    }
    static Arrangement Of(TolvarFormManagerTV& m) {
        return {m.IsRackVisible(),      m.IsComponentBoxShown(), m.IsPresetManagerShown(),
                m.IsPreferencesShown(), m.IsLiveMode(),          m.IsLeftFrameVisible(),
                m.GetWindowWidth(),     m.GetWindowHeight(),     m.GetPreferencesPage()};
    }
    // A block written item by item, as an older or a cut-short writer left it.
    static void WriteBlock(GP::MemoryStream& out, std::int32_t version,
                           const std::function<void(GP::ChunkBlockWrite&)>& items) {
        ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
        {
            GP::ChunkBlockWrite block(out, version);
            items(block);
        }
        (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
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

TEST_F(StateFixture, TheXmlElementRestoresEveryValue) {
    OneView views;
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
    a.WriteState(root);
    GP::XmlNode element;
    ASSERT_TRUE(GP::FindKeyedChild(root, u"tolvarformmanagertv", element));
    EXPECT_EQ(element.GetAttributeValue(u"mv-pedix-visible"), u"true");
    EXPECT_EQ(element.GetAttributeValue(u"preferences-form-page"), u"2");

    TolvarFormManagerTV& b = Make();
    b.ReadState(root);
    b.Relayout(nullptr);
    const Arrangement x = Of(a), y = Of(b);
    EXPECT_EQ(y.rack, x.rack);
    EXPECT_EQ(y.preferences, x.preferences);
    EXPECT_EQ(y.presets, x.presets);
    EXPECT_EQ(y.live, x.live);
    EXPECT_EQ(y.left, x.left);
    EXPECT_EQ(y.width, 900);
    EXPECT_EQ(y.height, 620);
    EXPECT_EQ(y.page, 2);
    EXPECT_TRUE(b.GetRightFrame()->IsPanelVisible());
    EXPECT_TRUE(b.GetRightFrame()->IsAssignmentVisible());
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
    m.ReadState(root);
    EXPECT_FALSE(m.IsRackVisible());
    EXPECT_TRUE(m.IsLiveMode());
}

TEST_F(StateFixture, TheBlockRoundTripsAndAnOlderOneHidesTheAssignmentPanel) {
    TolvarFormManagerTV& a = Make();
    a.ToggleLiveMode();
    a.SetWindowSize(1000, 640);
    GP::MemoryStream out;
    ASSERT_TRUE(out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256));
    a.WriteChunk(out);
    (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    TolvarFormManagerTV& b = Make();
    b.ReadChunk(out);
    EXPECT_TRUE(b.IsLiveMode());
    EXPECT_EQ(b.GetWindowWidth(), 1000);
    EXPECT_EQ(b.GetWindowHeight(), 640);
    EXPECT_TRUE(b.IsWindowSizeKnown());

    // Version 1 has no assignment item: everything after it still lands in place.
    GP::MemoryStream old;
    WriteBlock(old, 1, [](GP::ChunkBlockWrite& w) {
        w.WriteBool(true);  // rack
        w.WriteBool(false); // component box
        w.WriteBool(true);  // preset manager
        w.WriteBool(false); // preferences
        w.WriteBool(true);  // foot-controller panel
        w.WriteBool(true);  // live mode
        w.WriteInt32(960);
        w.WriteInt32(610);
        w.WriteInt32(1);    // preferences page
        w.WriteBool(false); // left frame
    });
    TolvarFormManagerTV& c = Make();
    c.ReadChunk(old);
    EXPECT_TRUE(c.IsLiveMode());
    EXPECT_EQ(c.GetWindowWidth(), 960);
    EXPECT_EQ(c.GetWindowHeight(), 610);
    EXPECT_EQ(c.GetPreferencesPage(), 1);
    EXPECT_FALSE(c.IsLeftFrameVisible());
    EXPECT_TRUE(c.GetRightFrame()->IsPanelVisible());
    EXPECT_FALSE(c.GetRightFrame()->IsAssignmentVisible());
}

TEST_F(StateFixture, AShortBlockReadsAsFarAsItGoes) {
    TolvarFormManagerTV& m = Make();
    m.SetWindowSize(1100, 650);
    m.ToggleLiveMode();
    m.GetRightFrame()->SetPanelVisible(true);
    m.GetRightFrame()->SetAssignmentVisible(true);
    GP::MemoryStream in;
    WriteBlock(in, 2, [](GP::ChunkBlockWrite& w) {
        w.WriteBool(true);
        w.WriteBool(false);
        w.WriteBool(true);
        w.WriteBool(false);
    });
    m.ReadChunk(in);
    EXPECT_FALSE(m.GetRightFrame()->IsPanelVisible());
    EXPECT_FALSE(m.GetRightFrame()->IsAssignmentVisible());
    EXPECT_EQ(m.GetPreferencesPage(), 0);
    EXPECT_TRUE(m.IsLiveMode());
    EXPECT_EQ(m.GetWindowWidth(), 1100);
    EXPECT_EQ(m.GetWindowHeight(), 650);
    EXPECT_TRUE(m.IsWindowSizeKnown());
}

TEST_F(StateFixture, SizesAndPagesFromOutsideAreBoundedBeforeTheLayout) {
    struct Case {
        std::int32_t width, height, page;
        std::int32_t wantWidth, wantHeight, wantPage;
    };
    TolvarFormManagerTV& m = Make();
    const std::int32_t maxW = m.GetMaxWidth() >= TolvarFormManagerTV::kMinimumWindowWidth ? m.GetMaxWidth() : 32767;
    const std::int32_t maxH = m.GetMaxHeight() >= TolvarFormManagerTV::kMinimumWindowHeight ? m.GetMaxHeight() : 32767;
    const Case cases[] = {
        {1003, 600, 1, 1003, 600, 1},
        {100000, 100000, 2, maxW, maxH, 2},
        {5, -40, 3, TolvarFormManagerTV::kMinimumWindowWidth, TolvarFormManagerTV::kMinimumWindowHeight, 0},
        {-2147483647 - 1, 2147483647, -1, TolvarFormManagerTV::kMinimumWindowWidth, maxH, 0},
    };
    for (const Case& c : cases) {
        GP::MemoryStream in;
        WriteBlock(in, 2, [&](GP::ChunkBlockWrite& w) {
            for (int i = 0; i < 7; ++i)
                w.WriteBool(i == 0 || i == 2);
            w.WriteInt32(c.width);
            w.WriteInt32(c.height);
            w.WriteInt32(c.page);
            w.WriteBool(true);
        });
        m.ReadChunk(in);
        EXPECT_EQ(m.GetWindowWidth(), c.wantWidth) << c.width;
        EXPECT_EQ(m.GetWindowHeight(), c.wantHeight) << c.height;
        EXPECT_EQ(m.GetPreferencesPage(), c.wantPage) << c.page;
        EXPECT_EQ(dynamic_cast<PagedForm*>(m.GetPreferencesForm())->page, c.wantPage);
        EXPECT_LE(m.GetFormsExtent().height, std::max(maxH, 460));
    }
    // The XML element's values take the same bounds.
    GP::XmlDocument doc;
    ASSERT_TRUE(doc.Create("uidatabase"));
    GP::XmlNode root, node;
    ASSERT_TRUE(doc.GetRootElement(root));
    ASSERT_TRUE(root.AppendElement(u"tolvarformmanagertv", nullptr, &node));
    (void)node.SetAttribute(u"windowsize-y", u"99999999999");
    (void)node.SetAttribute(u"preferences-form-page", u"7");
    m.ReadState(root);
    EXPECT_EQ(m.GetWindowHeight(), maxH);
    EXPECT_EQ(m.GetPreferencesPage(), 0);
}

TEST_F(StateFixture, AFailingStreamRaisesTheChunkError) {
    TolvarFormManagerTV& m = Make();
    GP::MemoryStream closed; // never opened: every write fails
    EXPECT_THROW(m.WriteChunk(closed), GP::ChunkBlockError);
}

} // namespace
} // namespace MV::TAV::GUI::TEST
