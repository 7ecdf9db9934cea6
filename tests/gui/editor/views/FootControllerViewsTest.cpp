// What the on-screen foot controllers do beyond binding their boards: the manager's style picks the generation's
// views and forms, the panel's hover bars follow the pointer from controller to controller and rest after a press,
// the scribble strips name each controller and what it drives, the number display follows the preset browser and
// the pedal meter follows the manager's pedal. Every on-screen element reaches the controller its events carry.

#include "components/framework/ui/CapsulePoller.h"
#include "components/modulators/footcontrollers/MVRemotePanel.h"
#include "components/modulators/footcontrollers/StompelController.h"
#include "components/modulators/footcontrollers/StompelManager.h"
#include "components/modulators/footcontrollers/StompelMidView.h"
#include "gui/controls/forms/TolvarFormManagerBase.h"
#include "gui/controls/meters/LevelMeter.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SwitchControl.h"
#include "mgl/src/Controls/TextEditControl.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/databases/UIDatabaseBase.h"
#include "tests/support/QuietUserInterface.h"
#include "uia/events/Events.h"

#include "tests/gui/editor/views/support/ViewsRig.h"

#include <gtest/gtest.h>

#include <optional>

namespace MV::TAV {
namespace {

constexpr int kManagerType = 89000;
constexpr int kDemonType = 44000;

struct FootControllerViews : TEST::ViewsRig {
    COMP::StompelManagerComponent& Manager() {
        auto* manager = dynamic_cast<COMP::StompelManagerComponent*>(ComponentOf(kManagerType));
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    COMP::StompelMidView& Open(COMP::StompelMidView* view) {
        EXPECT_NE(view, nullptr);
        view->SetResourceManager(&resources);
        EXPECT_TRUE(view->LoadFromResource(view->GetFormNumber()));
        view->SetViewSize(view->GetDefaultSize());
        view->SetShown(true);
        return *view;
    }
    static GP::Point CentreOf(const COMP::StompelMidView& view, std::int32_t id) {
        const GP::Rect b = view.GetControl(id)->GetBounds();
        return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    }
    static void Move(COMP::StompelMidView& view, GP::Point p) {
        UIA::MouseEventData m{};
        m.x = p.x;
        m.y = p.y;
        (void)view.HandleEvent(UIA::Event::MouseMove, &m);
    }
    // A press and a release of the button at the centre of the control.
    static void Click(COMP::StompelMidView& view, std::int32_t id, std::int32_t button) {
        UIA::MouseButtonEventData m{};
        const GP::Point p = CentreOf(view, id);
        m.x = p.x;
        m.y = p.y;
        m.button = button;
        m.action = UIA::ButtonAction::Pressed;
        (void)view.HandleEvent(UIA::Event::MouseButton, &m);
        m.action = UIA::ButtonAction::Released;
        (void)view.HandleEvent(UIA::Event::MouseButton, &m);
    }
    static bool Lit(const COMP::StompelMidView& view, std::int32_t id) {
        const auto* sw = dynamic_cast<const MGL::SwitchControl*>(view.GetControl(id));
        return sw != nullptr && sw->GetValue() != 0;
    }
    static void Tick(COMP::StompelMidView& view) {
        UIA::TimerEventData t{};
        (void)view.HandleEvent(UIA::Event::Timer, &t);
    }
    static std::u16string FieldText(const COMP::StompelMidView& view, std::int32_t id) {
        const auto* field = dynamic_cast<const MGL::TextEditControl*>(view.GetControl(id));
        return field != nullptr ? field->GetText() : u"(none)";
    }
};

TEST_F(FootControllerViews, TheStyleChoosesTheGenerationsViewsAndTheControllersTakeNoRackFrameOfTheirOwn) {
    COMP::StompelManagerComponent& manager = Manager();
    struct Case {
        bool second;
        int mid;
        int live;
    };
    for (const Case c : {Case{false, 508, 509}, Case{true, 400, 552}, Case{false, 508, 509}}) {
        manager.SetSecondGenerationStyle(c.second);
        auto* current = dynamic_cast<COMP::StompelMidView*>(manager.GetCurrentView());
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current, c.second ? manager.GetStompel2MidView() : manager.GetStompel3MidView());
        EXPECT_EQ(current->GetFormNumber(), c.mid);
        EXPECT_EQ(manager.GetMidFormNumber(), c.mid);
        EXPECT_EQ(manager.GetLiveFormNumber(), c.live);
        EXPECT_EQ((c.second ? manager.GetStompel2LiveForm() : manager.GetStompel3LiveForm())->GetFormNumber(), c.live);
    }
    // The live boards load and bind what their tables name, inside their faces.
    for (COMP::StompelView* live : {manager.GetStompel2LiveForm(), manager.GetStompel3LiveForm()}) {
        live->SetResourceManager(&resources);
        ASSERT_TRUE(live->LoadFromResource(live->GetFormNumber()));
        EXPECT_GT(live->GetBindingCount(), 0u);
        EXPECT_EQ(static_cast<std::int32_t>(live->GetBindingCount()), live->GetDeclaredBindingCount());
        const MGL::Size face = live->GetDefaultSize();
        for (const MGL::Control* c : live->GetControls()) {
            const GP::Rect b = c->GetBounds();
            EXPECT_TRUE(b.left >= 0 && b.top >= 0 && b.right <= face.width && b.bottom <= face.height)
                << live->GetFormNumber() << ": control " << c->GetId();
        }
        live->Reset();
    }
    // Made once and kept: the right frame and the live page host these, the manager owns them.
    EXPECT_EQ(manager.GetStompel3MidView(), manager.GetStompel3MidView());
    EXPECT_TRUE(manager.HasCurrentView());
    for (const int type : {6000, 63000, 83000})
        EXPECT_FALSE(ComponentOf(type)->IsVisible()) << type;
    // No mid view open yet shows no pedal level.
    EXPECT_EQ(manager.GetPedalLevel(), -1.0f);
}

TEST_F(FootControllerViews, HoverBarsFollowThePointerAndRestAfterAPressUntilThePointerLeavesEveryController) {
    COMP::StompelMidView& view = Open(Manager().GetStompel2MidView());
    Move(view, CentreOf(view, 99)); // switch 1
    EXPECT_TRUE(Lit(view, 46));
    Move(view, CentreOf(view, 100)); // switch 2
    EXPECT_FALSE(Lit(view, 46));
    EXPECT_TRUE(Lit(view, 47));
    EXPECT_EQ(view.GetHoveredHighlight(), 47);

    Click(view, 100, UIA::MouseButtonBit::Left); // switch 2
    EXPECT_FALSE(Lit(view, 47));
    Move(view, CentreOf(view, 101)); // switch 3, still after the press
    EXPECT_FALSE(Lit(view, 53));
    Move(view, {2, 2}); // outside every controller
    EXPECT_FALSE(view.IsPressLatched());
    Move(view, CentreOf(view, 101));
    EXPECT_TRUE(Lit(view, 53));
    // The pedal's strip is the pedal's area.
    Move(view, CentreOf(view, COMP::StompelViewId::kPedalArea));
    EXPECT_FALSE(Lit(view, 53));
    EXPECT_TRUE(Lit(view, 48));
    UIA::MouseEventData gone{};
    (void)view.HandleEvent(UIA::Event::MouseLeave, &gone);
    EXPECT_EQ(view.GetHoveredHighlight(), 0);
    EXPECT_FALSE(Lit(view, 48));

    // The second generation has no switch 4 and no switch 8: no point of its board is theirs.
    for (const MGL::Control* c : view.GetControls()) {
        const int code = view.HitTestController(CentreOf(view, c->GetId())).code;
        EXPECT_NE(code, 3) << c->GetId();
        EXPECT_NE(code, 7) << c->GetId();
    }
}

TEST_F(FootControllerViews, TheStripsNameEachControllerAndWhatItDrivesTheMeterFollowsThePedal) {
    COMP::StompelManagerComponent& manager = Manager();
    COMP::StompelMidView& view = Open(manager.GetStompel3MidView());
    EXPECT_EQ(FieldText(view, 32), u"Switch 1");
    EXPECT_EQ(FieldText(view, 54), u"Kick Down");
    EXPECT_EQ(FieldText(view, 19), u"-");
    // Switch 1's events carry control number 4: an assignment of that controller is what switch 1 drives.
    COMP::Component* demon = ComponentOf(kDemonType);
    ASSERT_NE(demon, nullptr);
    COMP::ParameterBase* gain = demon->GetAudio()->FindParameterByName(u"Gain");
    ASSERT_NE(gain, nullptr);
    DB::AELayer& layer = model->GetDatabase().GetRealTimeControlDB()->GetLayer();
    ASSERT_TRUE(layer.AddAssignment(DB::AELayer::kFootControllerBase + 4, *gain, 0.0f, 1.0f, false));
    view.InvalidateAll();
    Tick(view);
    EXPECT_EQ(view.TargetOf(0), u"Demon: Gain");
    // The strip is narrow: the parameter stays whole, its component's name goes.
    EXPECT_EQ(FieldText(view, 19), u"Gain");
    EXPECT_EQ(FieldText(view, 12), u"-"); // switch 2 drives nothing
    // No lock marks without locked controllers.
    for (const COMP::StompelViewControls& c : COMP::kStompel3Controls)
        EXPECT_FALSE(view.GetControl(c.lock)->IsVisible()) << c.lock;

    COMP::StompelManagerAU* unit = COMP::FindStompelManager(&model->GetDatabase());
    ASSERT_NE(unit, nullptr);
    unit->GetControls().SetPedalImage(0.7f);
    Tick(view);
    EXPECT_NEAR(view.GetPedalLevel(), 0.7f, 1e-6f);
    manager.SetSecondGenerationStyle(false);
    EXPECT_NEAR(manager.GetPedalLevel(), 0.7f, 1e-6f);

    // Without an open editor nothing is selected: every marker off, the editor switch off.
    view.HighlightAssignedControl();
    for (const COMP::StompelViewControls& c : COMP::kStompel3Controls)
        EXPECT_FALSE(Lit(view, c.marker)) << c.marker;
    EXPECT_FALSE(Lit(view, COMP::StompelViewId::kEditorSwitch));
}

// The preset browser's number on the display: none shows "---", a number itself, and a preset the browser cannot
// place leaves the display as it is.
class Numbers final : public COMP::PresetNumberSource {
public:
    std::optional<int> CurrentPresetNumber() const override { return number; }
    std::optional<int> number;
};

TEST_F(FootControllerViews, TheDisplayShowsThePresetBrowsersNumberAndWorksWithoutOne) {
    COMP::StompelMidView& view = Open(Manager().GetStompel3MidView());
    const auto display = [&] {
        return dynamic_cast<const MGL::LabelControl*>(view.GetControl(COMP::StompelViewId::kNumber))->GetText();
    };
    EXPECT_EQ(display(), u"---");
    Numbers numbers;
    COMP::StompelManagerAU* unit = COMP::FindStompelManager(&model->GetDatabase());
    ASSERT_NE(unit, nullptr);
    unit->SetPresetNumberSource(&numbers);
    struct Case {
        std::optional<int> number;
        std::u16string shown;
    };
    for (const Case& c : {Case{12, u"12"}, Case{std::nullopt, u"12"}, Case{COMP::PresetNumberSource::kNoPreset, u"---"},
                          Case{7, u"7"}}) {
        numbers.number = c.number;
        view.InvalidateAll();
        Tick(view);
        EXPECT_EQ(display(), c.shown);
    }
    unit->SetPresetNumberSource(nullptr);
}

// The open editor as the views see it: a form manager that keeps what the panel's buttons and presses ask of it.
class PanelHost final : public GUI::TolvarFormManagerBase, public COMP::FootControllerPanelHost {
public:
    void ToggleLiveMode() override {}
    void SetStompelPanelStyle(std::int32_t) override {}
    void SetFocusedPanelKind(std::int32_t) override {}
    const GUI::AppStartCheck* GetAppStartCheck() const override { return nullptr; }
    bool IsAssignmentVisible() const override { return assignment; }
    void SetAssignmentVisible(bool on) override { assignment = on; }
    void ToggleFootControllerPanel() override { ++toggles; }
    void ShowControllerPreferences() override { ++preferences; }
    // With a layer the selection is the layer's, as in the editor; else it is kept here.
    void SelectController(int entry) override {
        if (layer != nullptr)
            layer->SelectController(entry >= 0 ? layer->GetController(static_cast<std::size_t>(entry)) : nullptr,
                                    false);
        selected = entry;
    }
    int GetSelectedController() const override {
        if (layer == nullptr) return selected;
        const DB::ControllerEntry* entry = layer->GetSelectedController();
        return entry != nullptr ? layer->IndexOf(entry) : -1;
    }

    DB::AELayer* layer = nullptr;
    bool assignment = false;
    int toggles = 0;
    int preferences = 0;
    int selected = -1;
};

class Editor final : public TEST::QuietUserInterface {
public:
    GUI::TolvarFormManagerBase* GetFormManager() const override { return &host; }
    MGL::PopupMenuControl* GetPopupMenuControl() override { return &popup; }
    void ShowAssignmentMenu(GP::Point, DB::ControllerEntry& c) override { menus.push_back(c.GetNumber()); }

    mutable PanelHost host;
    MGL::PopupMenuControl popup;
    std::vector<int> menus;
};

TEST_F(FootControllerViews, APressSelectsItsControllerInTheEditorAndTheButtonsReachTheEditor) {
    Editor editor;
    model->GetDatabase().GetUIDatabase()->SetUserInterface(&editor);
    COMP::StompelMidView& view = Open(Manager().GetStompel3MidView());
    const auto click = [&](std::int32_t id, std::int32_t button) { Click(view, id, button); };
    // Switch 4 is the assignment layer's controller entry 5; the editor shows it, and its marker lights while the
    // editor is shown.
    click(102, UIA::MouseButtonBit::Left);
    EXPECT_EQ(editor.host.selected, 5);
    EXPECT_FALSE(Lit(view, 96));
    click(COMP::StompelViewId::kEditorSwitch, UIA::MouseButtonBit::Left);
    EXPECT_TRUE(editor.host.assignment);
    view.HighlightAssignedControl();
    for (const COMP::StompelViewControls& c : COMP::kStompel3Controls)
        EXPECT_EQ(Lit(view, c.marker), c.code == 3) << c.marker;
    EXPECT_TRUE(Lit(view, COMP::StompelViewId::kEditorSwitch));
    // The pedal's strip selects entry 0; a right press there opens the menu of the pedal's assignment.
    COMP::Component* demon = ComponentOf(kDemonType);
    DB::AELayer& layer = model->GetDatabase().GetRealTimeControlDB()->GetLayer();
    ASSERT_TRUE(layer.AddAssignment(DB::AELayer::kFootControllerBase + 11,
                                    *demon->GetAudio()->FindParameterByName(u"Gain"), 0.0f, 1.0f, false));
    click(COMP::StompelViewId::kPedalArea, UIA::MouseButtonBit::Right);
    EXPECT_EQ(editor.host.selected, 0);
    EXPECT_EQ(editor.menus, std::vector<int>{DB::AELayer::kFootControllerBase + 11});

    click(COMP::StompelViewId::kHidePanel, UIA::MouseButtonBit::Left);
    click(COMP::StompelViewId::kPreferences, UIA::MouseButtonBit::Left);
    EXPECT_EQ(editor.host.toggles, 1);
    EXPECT_EQ(editor.host.preferences, 1);
    model->GetDatabase().GetUIDatabase()->SetUserInterface(nullptr);
}

// The board follows the assignment layer on its tick, whoever changed it: the controller the assignment editor
// chose carries the marker, a locked controller its lock mark, and a name given to a controller is its title.
TEST_F(FootControllerViews, TheBoardShowsTheEditorsChoiceTheLocksAndTheNamesOfTheLayer) {
    Editor editor;
    DB::AELayer& layer = model->GetDatabase().GetRealTimeControlDB()->GetLayer();
    editor.host.layer = &layer;
    editor.host.assignment = true;
    model->GetDatabase().GetUIDatabase()->SetUserInterface(&editor);
    COMP::StompelMidView& view = Open(Manager().GetStompel3MidView());
    const auto markers = [&] {
        std::vector<int> lit;
        for (const COMP::StompelViewControls& c : COMP::kStompel3Controls)
            if (Lit(view, c.marker)) lit.push_back(c.code);
        return lit;
    };
    const auto locks = [&] {
        std::vector<int> shown;
        for (const COMP::StompelViewControls& c : COMP::kStompel3Controls)
            if (view.GetControl(c.lock)->IsVisible()) shown.push_back(c.code);
        return shown;
    };
    Tick(view);
    EXPECT_EQ(markers(), std::vector<int>{});

    // The assignment editor selects switch 4 (its row or its head), then the pedal.
    layer.SelectController(layer.GetStompelController(3), false);
    Tick(view);
    EXPECT_EQ(markers(), std::vector<int>{3});
    layer.SelectController(layer.GetStompelController(COMP::kManagerPedal), false);
    Tick(view);
    EXPECT_EQ(markers(), std::vector<int>{COMP::kManagerPedal});
    // A press on the board selects in the layer too, which the editor shows.
    Click(view, 99, UIA::MouseButtonBit::Left);
    EXPECT_EQ(layer.GetSelectedController(), layer.GetStompelController(0));
    EXPECT_EQ(markers(), std::vector<int>{0});

    ASSERT_TRUE(layer.SetControllerLocked(*layer.GetStompelController(1), true));
    ASSERT_TRUE(layer.SetControllerLocked(*layer.GetStompelController(COMP::kManagerPedal), true));
    Tick(view);
    EXPECT_EQ(locks(), (std::vector<int>{1, COMP::kManagerPedal}));
    ASSERT_TRUE(layer.SetControllerLocked(*layer.GetStompelController(1), false));
    ASSERT_TRUE(layer.SetControllerLabel(*layer.GetStompelController(1), u"Boost"));
    Tick(view);
    EXPECT_EQ(locks(), std::vector<int>{COMP::kManagerPedal});
    EXPECT_EQ(FieldText(view, 31), u"Boost");
    EXPECT_EQ(FieldText(view, 32), u"Switch 1");

    // Hiding the editor puts every marker out, whatever stays selected.
    editor.host.assignment = false;
    view.HighlightAssignedControl();
    EXPECT_EQ(markers(), std::vector<int>{});
    model->GetDatabase().GetUIDatabase()->SetUserInterface(nullptr);
}

// An element of the on-screen boards stands at its place in the assignment layer's list, and the controller there
// has the number that the element's controller events carry, so that an assignment made from the board answers the
// board and the hardware.
TEST(FootControllerElements, EachOnScreenElementReachesTheControllerItsEventsCarry) {
    DB::AELayer layer;
    for (const COMP::StompelViewTable* table : {&COMP::kStompel2View, &COMP::kStompel3View}) {
        for (const COMP::StompelViewControls& c : table->controls) {
            const int entry = COMP::EntryOfCode(c.code);
            EXPECT_EQ(DB::ControllerNumberToControlIndex(entry), c.code) << c.code;
            const DB::ControllerEntry* controller = layer.GetController(static_cast<std::size_t>(entry));
            ASSERT_NE(controller, nullptr) << c.code;
            EXPECT_EQ(controller->GetNumber(), DB::AELayer::kFootControllerBase + DB::MapControlToEventNumber(c.code))
                << c.code;
            EXPECT_EQ(layer.GetStompelController(c.code), controller) << c.code;
        }
    }
}

} // namespace
} // namespace MV::TAV
