// The frames around the components: their buttons follow the views a component has, the view-size buttons switch
// the view, the frame hosts the component's view without owning it, and closing the rack leaves no frame or view
// pointing at the other. A rack of five components is drawn to rack.png in the build folder.

#include "RackTestSupport.h"
#include "tests/gui/editor/EditorTestSupport.h"

#include "components/effects/distortion/Demon.h"
#include "gp/text/Convert.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Forms/FormManager.h"
#include "uia/events/Events.h"

#include <set>

namespace MV::TAV::GUI::TEST {
namespace {

constexpr int kDemon = 44000, kZaduzuzi = 15000, kCat = 42000, kLfo = 59000, kSansAmp = 45000, kContainer = 90000;

// A view form of the component's own, which asks the rack for a refresh the first time it is shown, as a view may.
class TestView final : public COMP::ComponentUI {
public:
    void OnLoaded() override {
        COMP::ComponentUI::OnLoaded();
        if (rack != nullptr && !asked) rack->WaitAndRefresh();
        asked = true;
    }
    Rack* rack = nullptr;
    bool asked = false;
    static inline int alive = 0;
    TestView() { ++alive; }
    ~TestView() override { --alive; }
};

// A component whose mid and big views exist, both test views, on forms of their own.
class ViewedDemon final : public COMP::TypedComponent<COMP::kDemonType, COMP::DemonAU> {
public:
    int GetBigFormNumber() const override { return TypedComponent::GetMidFormNumber(); }
    int GetMidFormNumber() const override { return ComponentUIControl::kFacePlateFormId; }
    std::unique_ptr<COMP::ComponentUI> NewMidView() override { return Make(); }
    std::unique_ptr<COMP::ComponentUI> NewBigView() override { return Make(); }
    Rack* rack = nullptr;

private:
    std::unique_ptr<COMP::ComponentUI> Make() {
        auto view = std::make_unique<TestView>();
        view->rack = rack;
        return view;
    }
};

MGL::SwitchControl* Button(RackFrameControl* frame, std::int32_t id) {
    return dynamic_cast<MGL::SwitchControl*>(frame->GetFrame()->GetControl(id));
}

struct Frames : RackFixture {
    ViewedDemon* AddViewed() {
        auto c = std::make_unique<ViewedDemon>();
        c->rack = &rack();
        auto* placed = static_cast<ViewedDemon*>(document().InsertComponent(std::move(c), false));
        Rebuild();
        return placed;
    }
};

TEST_F(Frames, AFrameHostsTheComponentsViewWithoutOwningIt) {
    ViewedDemon* c = AddViewed();
    auto* view = dynamic_cast<TestView*>(c->GetCurrentView());
    ASSERT_NE(view, nullptr);
    RackFrameControl* frame = FrameOf(c);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetFrame()->GetViewControl()->GetEmbeddedForm(), view);
    EXPECT_NE(view->GetHost(), nullptr);
    // The view asked for a refresh while the rebuild built it: left to the next rebuild, not waited for.
    EXPECT_GT(rack().GetPendingRebuilds(), 0);
    rack().RebuildIfNeeded();
    EXPECT_EQ(rack().GetPendingRebuilds(), 0);

    // Rebuilding deletes the frames; the view lives on with the component, hosted by the new frame.
    EXPECT_EQ(TestView::alive, 1);
    EXPECT_EQ(FrameOf(c)->GetFrame()->GetViewControl()->GetEmbeddedForm(), view);

    // Closing the rack: no frame left, and the view points at no dead host.
    CloseRack();
    EXPECT_EQ(TestView::alive, 1);
    EXPECT_EQ(view->GetHost(), nullptr);
    EXPECT_EQ(view->GetResourceManager(), nullptr);
    // Reopening hosts the same view again; removing the component deletes it once.
    OpenRack();
    EXPECT_EQ(FrameOf(c)->GetFrame()->GetViewControl()->GetEmbeddedForm(), view);
    CloseRack();
    (void)document().RemoveComponent(*c);
    undo().Reset();
    db().GetComponentsDatabase()->DrainDisposedComponents();
    EXPECT_EQ(TestView::alive, 0);
    OpenRack();
}

TEST_F(Frames, TheSizeButtonsFollowTheViewsAComponentHas) {
    ViewedDemon* both = AddViewed();
    RackFrameControl* frame = FrameOf(both);
    MGL::SwitchControl* size = Button(frame, RackFrame::kSizeButtonId);
    MGL::SwitchControl* big = Button(frame, RackFrame::kBigButtonId);
    MGL::SwitchControl* power = Button(frame, RackFrame::kOnOffId);
    ASSERT_TRUE(size && big && power);
    // Mid and big views: in mid both buttons show, the big one 1 pixel below the size button.
    EXPECT_EQ(both->GetViewMode(), COMP::ViewMode::Mid);
    EXPECT_TRUE(size->IsVisible());
    EXPECT_TRUE(big->IsVisible());
    EXPECT_EQ(size->GetBounds().top, power->GetBounds().Height() + RackFrame::kGapBelowSwitch);
    EXPECT_EQ(big->GetBounds().top, size->GetBounds().bottom + RackFrame::kButtonGap);

    // Normal/big: mid to big, and big back to mid; each a new frame.
    MGL::SwitchEventData action{};
    EXPECT_TRUE(frame->GetFrame()->OnControlEvent(RackFrame::kBigButtonId, MGL::Notify::Action, &action));
    EXPECT_EQ(both->GetViewMode(), COMP::ViewMode::Big);
    Rebuild();
    frame = FrameOf(both);
    EXPECT_EQ(Button(frame, RackFrame::kBigButtonId)->GetValue(), 1u);
    EXPECT_TRUE(frame->GetFrame()->OnControlEvent(RackFrame::kBigButtonId, MGL::Notify::Action, &action));
    EXPECT_EQ(both->GetViewMode(), COMP::ViewMode::Mid);

    // A real component with one view size shows no size buttons; the other controls answer nothing.
    COMP::Component* lfo = Add(kLfo);
    RackFrameControl* one = FrameOf(lfo);
    const int sizes = (lfo->HasSmallView() ? 1 : 0) + (lfo->HasMidView() ? 1 : 0) + (lfo->HasBigView() ? 1 : 0);
    EXPECT_EQ(Button(one, RackFrame::kSizeButtonId)->IsVisible(), sizes > 1);
    EXPECT_FALSE(one->GetFrame()->OnControlEvent(RackFrame::kSelectionId, MGL::Notify::Action, &action));
}

TEST_F(Frames, NoSizeButtonSwitchesToTheFormAlreadyShown) {
    (void)Add(kContainer);
    int sameFormEverySize = 0;
    for (RackFrameControl* frame : rack().GetFrames()) {
        const COMP::Component* c = frame->GetComponent();
        const std::string type = GP::WStringToUtf8(*db().GetTypeName(c->GetTypeId()));
        const int small = c->GetSmallFormNumber(), mid = c->GetMidFormNumber(), big = c->GetBigFormNumber();
        if (MGL::SwitchControl* size = Button(frame, RackFrame::kSizeButtonId)) {
            EXPECT_EQ(size->IsVisible(), small != 0 && mid != 0 && small != mid) << type;
        }
        MGL::SwitchControl* large = Button(frame, RackFrame::kBigButtonId);
        if (large != nullptr && c->GetViewMode() == COMP::ViewMode::Mid) {
            EXPECT_EQ(large->IsVisible(), big != 0 && big != mid) << type;
        }
        sameFormEverySize += small != 0 && small == mid ? 1 : 0;
    }
    EXPECT_GT(sameFormEverySize, 0) << "the rack holds tools that show one form at every size";
}

TEST_F(Frames, AComponentWithoutAPowerSwitchStartsItsButtonsTwoPixelsDown) {
    // The split's parts have no power switch.
    COMP::Component* split = Add(7000);
    ASSERT_FALSE(split->HasPowerSwitch());
    RackFrameControl* frame = FrameOf(split);
    EXPECT_FALSE(Button(frame, RackFrame::kOnOffId)->IsVisible());
    MGL::SwitchControl* size = Button(frame, RackFrame::kSizeButtonId);
    MGL::SwitchControl* big = Button(frame, RackFrame::kBigButtonId);
    const MGL::SwitchControl* first = size->IsVisible() ? size : big;
    EXPECT_EQ(first->GetBounds().top, RackFrame::kTopWithoutSwitch);
}

TEST_F(Frames, ClicksOnTheButtonsReachTheFrameThroughTheFormManager) {
    ViewedDemon* c = AddViewed();
    MGL::FormManager manager;
    (void)manager.AppendForm(&rack(), true);
    rack().ScrollToComponent(c, false);
    auto click = [&](std::int32_t id) {
        RackFrameControl* frame = FrameOf(c);
        const GP::Rect button = Button(frame, id)->GetBounds();
        const GP::Rect at = frame->GetBounds();
        UIA::MouseButtonEventData m;
        m.x = at.left + button.left + button.Width() / 2;
        m.y = at.top + rack().GetScrollY() + button.top + button.Height() / 2;
        m.button = UIA::MouseButtonBit::Left;
        for (std::int32_t action : {UIA::ButtonAction::Pressed, UIA::ButtonAction::Released}) {
            m.action = action;
            (void)manager.ProcessEvent(UIA::Event::MouseButton, &m);
        }
        // What the editor does after each event.
        ui.AfterEvent(UIA::Event::MouseButton, &m);
    };
    // The frame shows the size chosen as soon as the event is over.
    const auto shownForm = [&] {
        const ComponentUIControl* view = FrameOf(c)->GetFrame()->GetViewControl();
        return view != nullptr ? static_cast<int>(view->GetFormId()) : -1;
    };
    ASSERT_EQ(c->GetViewMode(), COMP::ViewMode::Mid);
    click(RackFrame::kBigButtonId);
    EXPECT_EQ(c->GetViewMode(), COMP::ViewMode::Big);
    EXPECT_EQ(shownForm(), c->GetBigFormNumber());
    click(RackFrame::kBigButtonId);
    EXPECT_EQ(c->GetViewMode(), COMP::ViewMode::Mid);
    EXPECT_EQ(shownForm(), c->GetMidFormNumber());
    click(RackFrame::kSizeButtonId);
    EXPECT_EQ(c->GetViewMode(), COMP::ViewMode::Small);
    EXPECT_EQ(shownForm(), c->GetSmallFormNumber());

    // The power switch writes "On/Off" as one undo step.
    COMP::ParameterBase* power = c->GetAudio()->FindParameterByName(u"On/Off");
    ASSERT_NE(power, nullptr);
    const float before = power->GetNormalized();
    click(RackFrame::kOnOffId);
    EXPECT_NE(power->GetNormalized(), before);
    ASSERT_TRUE(undo().Undo());
    EXPECT_EQ(power->GetNormalized(), before);
    manager.RemoveForm(&rack());
}

TEST_F(Frames, ARackOfFiveComponentsIsDrawn) {
    COMP::Component* first = Add(kDemon);
    for (int type : {kZaduzuzi, kCat, kLfo, kSansAmp})
        (void)Add(type);
    document().SelectComponent(*first, false);
    rack().ScrollToComponent(first, false);
    // Bring the five to the top of the view.
    rack().ScrollTo(0, -FrameOf(first)->GetBounds().top + 1, false);
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(kViewWidth, kViewHeight));
    picture.FillRectangle({0, 0, kViewWidth, kViewHeight}, 0xFFFF00FF);
    GP::Region all(GP::Rect{0, 0, kViewWidth, kViewHeight});
    // The selection lamp takes the document's state while drawing; the next repaint shows it.
    ASSERT_TRUE(rack().Draw(picture, all));
    rack().InvalidateAll();
    ASSERT_TRUE(rack().Draw(picture, all));
    ASSERT_TRUE(WritePng(picture, TOLVAR_RACK_PNG));
    std::set<std::uint32_t> colours;
    std::int32_t unpainted = 0;
    for (std::int32_t y = 0; y < kViewHeight; ++y)
        for (std::int32_t x = 0; x < kViewWidth; ++x) {
            const std::uint32_t p = picture.GetRow(y)[x] & 0xFFFFFFu;
            colours.insert(p);
            unpainted += p == 0xFF00FFu ? 1 : 0;
        }
    EXPECT_EQ(unpainted, 0);
    EXPECT_GT(colours.size(), 50u);
}

} // namespace
} // namespace MV::TAV::GUI::TEST
