// The rack view's frames follow the rack document: one frame per visible component in the document's order, one
// pixel apart; the wheel, the auto-scroll of a drag and the scroll to a component move the view.

#include "RackTestSupport.h"

#include "components/framework/ContainerComponent.h"
#include "uia/events/Events.h"

namespace MV::TAV::GUI::TEST {
namespace {

constexpr int kDemon = 44000, kZaduzuzi = 15000, kCat = 42000, kLfo = 59000, kContainer = 90000;

// Every visible component has its frame, in the document's order, each 1 pixel below the one before.
void ExpectFramesFollowDocument(RackFixture& f) {
    std::vector<RackFrameControl*> frames = f.rack().GetFrames();
    std::size_t i = 0;
    std::int32_t expectedTop = Rack::kFrameGap;
    for (COMP::Component* c = f.document().GetFirst(); c != nullptr; c = c->next) {
        if (!c->IsVisible() || f.rack().IsShownOutsideTheRack(*c)) {
            EXPECT_EQ(f.FrameOf(c), nullptr);
            continue;
        }
        ASSERT_LT(i, frames.size());
        EXPECT_EQ(frames[i]->GetComponent(), c);
        EXPECT_EQ(frames[i]->GetId(), Rack::FrameId(*c));
        EXPECT_EQ(frames[i]->GetBounds().top, expectedTop);
        expectedTop = frames[i]->GetBounds().bottom + Rack::kFrameGap;
        ++i;
    }
    EXPECT_EQ(i, frames.size());
    EXPECT_EQ(f.rack().GetContentHeight(), expectedTop);
}

TEST_F(RackFixture, FramesFollowInsertRemoveAndReorder) {
    ExpectFramesFollowDocument(*this);
    COMP::Component* demon = Add(kDemon);
    COMP::Component* zaduzuzi = Add(kZaduzuzi);
    COMP::Component* cat = Add(kCat);
    ExpectFramesFollowDocument(*this);
    EXPECT_EQ(FrameOf(demon)->GetBounds().bottom + 1, FrameOf(zaduzuzi)->GetBounds().top);

    document().MoveComponent(*cat, demon, false);
    Rebuild();
    ExpectFramesFollowDocument(*this);
    EXPECT_LT(FrameOf(cat)->GetBounds().top, FrameOf(demon)->GetBounds().top);

    (void)document().RemoveComponent(*zaduzuzi);
    Rebuild();
    ExpectFramesFollowDocument(*this);
    EXPECT_EQ(FrameOf(demon)->GetBounds().top, FrameOf(cat)->GetBounds().bottom + 1);

    // A view-size change is a new frame id, so a new frame.
    const std::int32_t before = FrameOf(demon)->GetId();
    demon->SetViewMode(demon->GetViewMode() == COMP::ViewMode::Small ? COMP::ViewMode::Mid : COMP::ViewMode::Small);
    Rebuild();
    EXPECT_NE(FrameOf(demon)->GetId(), before);
    ExpectFramesFollowDocument(*this);
}

TEST_F(RackFixture, HiddenComponentsHaveNoFrameAndTheirNeighboursCloseUp) {
    COMP::Component* metronome = document().GetMetronome();
    ASSERT_NE(metronome, nullptr);
    const bool shown = metronome->IsVisible();
    rack().ToggleMetronome();
    rack().RebuildIfNeeded();
    EXPECT_EQ(metronome->IsVisible(), !shown);
    ExpectFramesFollowDocument(*this);
    rack().ToggleMetronome();
    rack().RebuildIfNeeded();
    EXPECT_EQ(metronome->IsVisible(), shown);
    ExpectFramesFollowDocument(*this);
}

TEST_F(RackFixture, AComponentInsideAContainerIsFoundAtItsContainersFrame) {
    auto* container = dynamic_cast<COMP::ComponentContainer*>(Add(kContainer));
    ASSERT_NE(container, nullptr);
    COMP::Component* inside =
        container->InsertContained(db().GetComponentsDatabase()->CreateComponent(kDemon), nullptr);
    ASSERT_NE(inside, nullptr);
    Rebuild();
    EXPECT_EQ(FrameOf(inside), FrameOf(container));
    ExpectFramesFollowDocument(*this);
}

struct Scrolling : RackFixture {
    void SetUp() override {
        RackFixture::SetUp();
        for (int i = 0; i < 8; ++i)
            (void)Add(i % 2 == 0 ? kDemon : kLfo);
        ASSERT_GT(rack().GetContentHeight(), 2 * kViewHeight);
    }
    void Wheel(std::int32_t delta, std::uint32_t modifiers = 0) {
        UIA::WheelEventData w;
        w.x = 100;
        w.y = 100;
        w.delta = delta;
        w.modifiers = modifiers;
        EXPECT_TRUE(rack().HandleEvent(UIA::Event::MouseWheel, &w));
    }
};

TEST_F(Scrolling, WheelNotchesMoveSixtyPixelsOrOneHundredEightyWithCtrl) {
    Wheel(-120);
    EXPECT_EQ(rack().GetScrollY(), -60);
    Wheel(-120, UIA::Modifier::Ctrl);
    EXPECT_EQ(rack().GetScrollY(), -240);
    Wheel(120);
    EXPECT_EQ(rack().GetScrollY(), -180);
    // The top clamps.
    Wheel(1200);
    EXPECT_EQ(rack().GetScrollY(), 0);
}

TEST_F(Scrolling, ADragNearAnEdgeScrollsOneStepPerDragOverAndStopsWithoutThem) {
    Wheel(-600);
    const std::int32_t start = rack().GetScrollY();
    DragDropComponent payload;
    payload.kind = ComponentDragKind::New;
    payload.typeId = kDemon;
    OfferedDrag drag(payload);
    EXPECT_TRUE(rack().OnDragOver(drag.At(200, 10)));
    rack().OnTimer(0);
    EXPECT_EQ(rack().GetScrollY(), start + Rack::kAutoScrollStep);
    // No drag-over since: the next ticks leave the view where it is.
    rack().OnTimer(0);
    rack().OnTimer(0);
    EXPECT_EQ(rack().GetScrollY(), start + Rack::kAutoScrollStep);
    // The bottom band scrolls the other way.
    EXPECT_TRUE(rack().OnDragOver(drag.At(200, kViewHeight - 10)));
    rack().OnTimer(0);
    EXPECT_EQ(rack().GetScrollY(), start);
    (void)rack().OnDragLeave(nullptr);
    EXPECT_FALSE(rack().IsAutoScrollPending());
}

TEST_F(Scrolling, ShowingTheMetronomeBringsItsWholeFrameIntoView) {
    COMP::Component* metronome = document().GetMetronome();
    if (metronome->IsVisible()) {
        rack().ToggleMetronome();
        rack().RebuildIfNeeded();
    }
    // The metronome sits below the user's components: from the top of the rack it is out of view.
    Wheel(120 * 40);
    rack().ToggleMetronome();
    rack().RebuildIfNeeded();
    const GP::Rect b = FrameOf(metronome)->GetBounds();
    const std::int32_t top = b.top + rack().GetScrollY(), bottom = b.bottom + rack().GetScrollY();
    EXPECT_GE(top, 0);
    EXPECT_LE(bottom, kViewHeight);
    EXPECT_EQ(bottom, kViewHeight);
    EXPECT_LT(rack().GetScrollY(), 0);
    EXPECT_EQ(rack().GetScrollTarget(), nullptr);
}

} // namespace
} // namespace MV::TAV::GUI::TEST
