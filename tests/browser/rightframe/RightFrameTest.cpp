// The right frame stacks its parts from the bottom edge up: the margin, the foot-controller panel, the assignment
// panel, the separator, and the rack over what is left. A part with nothing behind it takes no room.

#include "browser/rightframe/RightFrame.h"

#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Framework/Library.h"
#include "mgl/src/Framework/ResourceManager.h"
#include "resources/Resources.h"

#include "gp/settings/Registry.h"
#include "gp/storage/Stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <unistd.h>

namespace MV::TAV::GUI {
namespace {

constexpr std::int32_t kHeight = 600;
// Wider than the 200 the frame measures while its panels are made, so a view cut down to that
// first size would fail the width check.
constexpr std::int32_t kViewWidth = 540;
constexpr std::int32_t kViewHeight = 100;
// Differs from the view's height, so a layout that mixed up the two panels would give different
// positions.
constexpr std::int32_t kAssignmentHeight = 110;

// The module's resources with the forms the rack view, the assignment panel and the views are loaded from.
class FrameResources final : public MGL::ResourceManager {
public:
    FrameResources()
        : MGL::ResourceManager(&RESOURCES::ModuleResources()) {
        Add(19, 900, 300);
        Add(20, 959, kAssignmentHeight);
        Add(RightFrame::kStompel2FormId, kViewWidth, kViewHeight);
        Add(RightFrame::kStompel3FormId, kViewWidth, kViewHeight);
    }
    // Only forms added here are served from memory, and every other type or id goes on to the
    // module's resources. Each call fills a new stream that the caller owns, and rewinds it,
    // because writing leaves the position at the end and a reader would find nothing there.
    std::unique_ptr<GP::Stream> OpenResource(std::int32_t id, std::string_view type) override {
        auto found = forms.find(id);
        if (type != "FRM" || found == forms.end()) return MGL::ResourceManager::OpenResource(id, type);
        auto stream = std::make_unique<GP::MemoryStream>();
        (void)stream->GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, found->second.size(), 64);
        (void)stream->Write(found->second.data(), found->second.size());
        (void)stream->GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        return stream;
    }

private:
    // Writes an empty form of the given size in the toolkit's own format and keeps the bytes, so
    // that the frame later loads it through the same path as a real resource.
    void Add(std::int32_t id, std::int32_t w, std::int32_t h) {
        MGL::Form form;
        form.SetSize({w, h});
        GP::MemoryStream out;
        (void)out.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 256, 256);
        (void)form.WriteToStream(out);
        // The position after writing is the number of bytes written, so it has to be read before
        // the stream is rewound for reading.
        std::vector<unsigned char> bytes(static_cast<std::size_t>(out.GetMemoryStorage().Tell()));
        (void)out.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
        (void)out.Read(bytes.data(), bytes.size());
        forms[id] = std::move(bytes);
    }
    std::map<std::int32_t, std::vector<unsigned char>> forms;
};

// The manager's views as the frame finds them: kept here, only hosted by the frame.
class Views final : public FootControllerViews {
public:
    // The second generation gets form 0 and any other gets form 1. The forms are members, so the
    // pointers handed out stay valid for as long as this object lives. Each request is recorded,
    // so a test can count them.
    MGL::Form* GetMidView(DB::Database&, FootControllerGeneration generation) override {
        made.push_back(generation);
        return &forms[generation == FootControllerGeneration::Second ? 0 : 1];
    }
    MGL::Form* GetPanel(DB::Database&, std::int32_t) override { return nullptr; }
    void SetVirtualStyle(DB::Database&, bool) override {}
    void HighlightAssignedControl(MGL::Form&) override { ++highlights; }
    std::vector<FootControllerGeneration> made;
    int highlights = 0;
    // Held by value, so they belong to this object alone, and a host that deleted one would free
    // memory it does not own.
    MGL::Form forms[2];
};

struct RightFrameFixture : ::testing::Test {
    void SetUp() override {
        ASSERT_TRUE(MGL::InitMGL(MGL::kMGLVersion, MGL::kMGLBuild));
        // The control class is registered under its name before any test loads the frame's form,
        // so that the control can be created from that name.
        MGL::RegisterControlClass("StompelAssignmentControl", &MGL::MakeControl<StompelAssignmentControl>);
        ASSERT_TRUE(resources.Init(RESOURCES::kPictureMap, RESOURCES::kFontMap));
    }
    // The frame goes first, while the views, the resources and the toolkit it uses still exist.
    // The views are uninstalled next, and the toolkit is shut down last.
    void TearDown() override {
        frame.reset();
        InstallFootControllerViews(nullptr);
        resources.Release();
        MGL::ExitMGL();
    }
    // Builds a new frame in place of any earlier one, so a test can call it once for each case.
    // With withViews false it leaves the installed views as they are and does not remove them, so
    // a test can install its own beforehand.
    RightFrame& Load(bool withViews) {
        if (withViews) InstallFootControllerViews(&views);
        frame = std::make_unique<RightFrame>();
        frame->SetResourceManager(&resources);
        // This is an EXPECT because an ASSERT returns without a value, which a function returning
        // a reference cannot do.
        EXPECT_TRUE(frame->LoadFromResource(RightFrame::kFormId));
        // The frame is small while its panels are made, as the editor's is before its first layout.
        frame->SetSize({200, 150});
        // The database is set while the frame is still small, and only then does it get its full
        // size and a new layout. This order lets the tests see whether a panel kept measures from
        // the small frame.
        frame->SetDatabase(&database);
        frame->SetSize({1003, kHeight});
        frame->Relayout();
        return *frame;
    }
    // The result is dereferenced without a check, so the id has to be one that the loaded form
    // contains.
    MGL::Control& Get(std::int32_t id) { return *frame->GetControl(id); }
    GP::Rect Bounds(std::int32_t id) { return Get(id).GetBounds(); }

    FrameResources resources;
    DB::Database database;
    Views views;
    std::unique_ptr<RightFrame> frame;
};

TEST_F(RightFrameFixture, WithThePanelHiddenTheRackReachesTheBottomMargin) {
    RightFrame& f = Load(true);
    ASSERT_NE(f.GetRackView(), nullptr);
    EXPECT_EQ(Bounds(RightFrame::kRackControlId).bottom, kHeight - RightFrame::kBottomMargin);
    // The element beside the rack has to follow the rack's height, here and in every other layout.
    EXPECT_EQ(Bounds(RightFrame::kSideElementId).Height(), Bounds(RightFrame::kRackControlId).Height());
    EXPECT_FALSE(Get(RightFrame::kSeparatorId).IsVisible());
    EXPECT_FALSE(Get(RightFrame::kAssignmentControlId).IsVisible());
    // No stored style: the third-generation panel is the one chosen.
    ASSERT_NE(f.GetStompelControl(), nullptr);
    EXPECT_EQ(f.GetStompelControl()->GetId(), RightFrame::kStompel3ControlId);
    // A view is requested for each of the two generations when the frame is set up, although only
    // one panel is chosen.
    EXPECT_EQ(views.made.size(), 2u);
}

TEST_F(RightFrameFixture, PartsStackFromTheBottomUp) {
    struct Case {
        bool assignment;
        std::int32_t separatorBottom;
    };
    // The expected positions are worked out from the bottom edge. The panel's top is 600 less the
    // margin less 100, which is 500 less the margin. The assignment panel's top is a further gap
    // and 110 higher, which is 390 less the margin and the gap.
    const std::int32_t panelTop = kHeight - RightFrame::kBottomMargin - kViewHeight;
    const std::int32_t assignmentTop = panelTop - RightFrame::kAssignmentGap - kAssignmentHeight;
    // The separator ends one unit above the topmost part shown: the foot controller's panel in the
    // first case, the assignment panel in the second.
    for (const Case c : {Case{false, panelTop - 1}, Case{true, assignmentTop - 1}}) {
        RightFrame& f = Load(true);
        f.SetAssignmentVisible(c.assignment);
        f.SetPanelVisible(true);
        const GP::Rect panel = Bounds(RightFrame::kStompel3ControlId);
        EXPECT_TRUE(Get(RightFrame::kStompel3ControlId).IsVisible());
        EXPECT_FALSE(Get(RightFrame::kStompel2ControlId).IsVisible());
        EXPECT_EQ(panel.bottom, kHeight - RightFrame::kBottomMargin);
        EXPECT_EQ(panel.Height(), kViewHeight);
        EXPECT_EQ(panel.Width(), kViewWidth); // the whole view, whatever room the panel had when it was made
        EXPECT_EQ(panel.left, RightFrame::kPanelLeft);
        EXPECT_EQ(Get(RightFrame::kAssignmentControlId).IsVisible(), c.assignment);
        if (c.assignment) {
            EXPECT_EQ(Bounds(RightFrame::kAssignmentControlId).top, assignmentTop);
            EXPECT_EQ(Bounds(RightFrame::kAssignmentControlId).left, RightFrame::kPanelLeft);
        }
        const GP::Rect separator = Bounds(RightFrame::kSeparatorId);
        EXPECT_TRUE(Get(RightFrame::kSeparatorId).IsVisible());
        EXPECT_EQ(separator.bottom, c.separatorBottom) << c.assignment;
        // The rack ends exactly where the separator begins, so no strip is left between them and
        // they do not overlap.
        EXPECT_EQ(Bounds(RightFrame::kRackControlId).bottom, separator.top);
        EXPECT_EQ(Bounds(RightFrame::kSideElementId).Height(), Bounds(RightFrame::kRackControlId).Height());
        EXPECT_GT(views.highlights, 0);
    }
}

TEST_F(RightFrameFixture, TheAssignmentPanelShowsOnlyWithTheFootController) {
    RightFrame& f = Load(true);
    // The request is remembered while the foot controller's panel is hidden. It has no effect on
    // the layout until the first toggle shows that panel, and the second toggle hides both again.
    f.SetAssignmentVisible(true);
    EXPECT_FALSE(Get(RightFrame::kAssignmentControlId).IsVisible());
    EXPECT_EQ(Bounds(RightFrame::kRackControlId).bottom, kHeight - RightFrame::kBottomMargin);
    f.TogglePanel();
    EXPECT_TRUE(Get(RightFrame::kAssignmentControlId).IsVisible());
    f.TogglePanel();
    EXPECT_FALSE(Get(RightFrame::kAssignmentControlId).IsVisible());
}

TEST_F(RightFrameFixture, ChoosingAPanelWithoutRelayoutMovesNothing) {
    RightFrame& f = Load(true);
    f.SetPanelVisible(true);
    // The rack's bounds are kept for comparison. With false as the second argument the choice
    // takes effect at once, as GetStompelControl shows, but visibility and positions stay as they
    // were until Relayout is called.
    const GP::Rect rack = Bounds(RightFrame::kRackControlId);
    f.SelectFootControllerPanel(RightFrame::kStyleStompel2, false);
    EXPECT_EQ(Bounds(RightFrame::kRackControlId), rack);
    EXPECT_FALSE(Get(RightFrame::kStompel2ControlId).IsVisible());
    EXPECT_EQ(f.GetStompelControl()->GetId(), RightFrame::kStompel2ControlId);
    f.Relayout();
    EXPECT_TRUE(Get(RightFrame::kStompel2ControlId).IsVisible());
    EXPECT_FALSE(Get(RightFrame::kStompel3ControlId).IsVisible());
    // A style the program never stores changes nothing.
    f.SelectFootControllerPanel(7, true);
    EXPECT_EQ(f.GetStompelControl()->GetId(), RightFrame::kStompel2ControlId);
}

TEST_F(RightFrameFixture, AStoredStyleThatIsNeitherShowsTheDefaultPanel) {
    // The settings go to a temporary folder named after the process id, so the test leaves the
    // user's own settings alone and test processes running at the same time do not share one.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("rightframe-style-" + std::to_string(::getpid()));
    GP::SettingsLocations where;
    where.userFolder = (root / "user").string();
    where.systemFolders = {(root / "system").string()};
    ASSERT_TRUE(GP::InitRegistry("Tolvar 4", where));
    struct Case {
        std::uint32_t stored;
        std::int32_t shown;
    };
    // Only 1 selects the second-generation panel. 0 selects the third, and so do 7 and the largest
    // 32-bit value, which stand for stored values that match neither style.
    for (const Case c : {Case{1, RightFrame::kStompel2ControlId}, Case{0, RightFrame::kStompel3ControlId},
                         Case{7, RightFrame::kStompel3ControlId}, Case{0xFFFFFFFFu, RightFrame::kStompel3ControlId}}) {
        // The style is written before the frame is built, because the frame picks its panel while
        // it is being set up.
        ASSERT_TRUE(GP::WriteRegistryUInt32("VirtualSKStyle", c.stored));
        RightFrame& f = Load(true);
        f.SetPanelVisible(true);
        ASSERT_NE(f.GetStompelControl(), nullptr) << c.stored;
        EXPECT_EQ(f.GetStompelControl()->GetId(), c.shown) << c.stored;
        EXPECT_TRUE(Get(c.shown).IsVisible()) << c.stored;
        EXPECT_EQ(Bounds(c.shown).bottom, kHeight - RightFrame::kBottomMargin) << c.stored;
    }
    (void)GP::ExitRegistry();
    // The folder is removed only after the registry has been closed, so nothing still uses the
    // files in it.
    std::filesystem::remove_all(root);
}

// The views are the manager's: a frame that goes leaves them without a host, and one that outlives a view lets go
// of it.
TEST_F(RightFrameFixture, TheFrameHostsTheViewsAndNeverDeletesThem) {
    // Form 1 is the third generation's view, the one chosen by default, so it has a host while the
    // frame lives. After the frame is gone both forms can still be queried, because the fixture
    // owns them.
    Load(true);
    EXPECT_NE(views.forms[1].GetHost(), nullptr);
    frame.reset();
    EXPECT_EQ(views.forms[0].GetHost(), nullptr);
    EXPECT_EQ(views.forms[1].GetHost(), nullptr);
    {
        // These views are destroyed at the end of the block while the frame lives on. They are
        // installed by hand, and Load(false) then builds the frame on them instead of the
        // fixture's own.
        Views shortLived;
        InstallFootControllerViews(&shortLived);
        Load(false);
        ASSERT_NE(frame->GetStompelControl(), nullptr);
        InstallFootControllerViews(nullptr);
    }
    // By now the view no longer exists, so the frame has to report null and not a pointer to the
    // destroyed form.
    EXPECT_EQ(frame->GetStompelControl(), nullptr);
    EXPECT_EQ(frame->GetCurrentView(), nullptr);
}

TEST_F(RightFrameFixture, WithoutFootControllerViewsThePanelTakesNoRoom) {
    // No views are installed, so both requests below to show a panel have nothing to show. The
    // panel's height has to count as 0, which lets the rack reach down to the bottom margin as it
    // does when the panel is hidden.
    RightFrame& f = Load(false);
    f.SetPanelVisible(true);
    f.SetAssignmentVisible(true);
    EXPECT_EQ(f.GetStompelControl(), nullptr);
    EXPECT_FALSE(f.IsPanelShown());
    EXPECT_EQ(f.GetPanelHeight(), 0);
    for (std::int32_t id : {RightFrame::kStompel2ControlId, RightFrame::kStompel3ControlId, RightFrame::kSeparatorId,
                            RightFrame::kAssignmentControlId})
        EXPECT_FALSE(Get(id).IsVisible()) << id;
    EXPECT_EQ(Bounds(RightFrame::kRackControlId).bottom, kHeight - RightFrame::kBottomMargin);
}

} // namespace
} // namespace MV::TAV::GUI
