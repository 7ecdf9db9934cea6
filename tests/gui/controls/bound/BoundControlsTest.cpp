// The parameter-bound controls on a small form, bound by a view to a drive pedal's parameters and driven by the
// mouse, the wheel, the keys and the timer as the editor's window drives them. The form is also drawn into
// bound_controls.png in the build folder.

#include "gui/controls/bound/BoundControls.h"
#include "gui/controls/bound/TavButtonMenu.h"
#include "gui/controls/bound/TavSelectorControl.h"
#include "gui/controls/bound/TavSwitchControl.h"
#include "gui/controls/bound/TavValueEdit.h"
#include "tests/components/framework/ui/support/ViewRig.h"

#include "rack/undo/UndoBuffer.h"
#include "uia/picture/Picture.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>

namespace MV::TAV::TEST {
namespace {

// Each test builds a fresh rig, shows the form and lets the view tie six controls to five
// parameters. Input goes in through the view, and the tests then read three places: the parameter,
// the control and the host's touch log. A control writes to its parameter at once but learns of
// outside changes only by polling, so a Tick has to come before a control is compared with a value
// it did not set itself. The modulation overlays are shared by the whole process, and the fixture
// clears them after each test.
constexpr std::int32_t kBoundForm = 9100;
constexpr std::int32_t kGainKnob = 101, kVolumeKnob = 102, kTrebleFader = 202, kScoopSwitch = 301, kScoopMenu = 302,
                       kBassEdit = 401;

// Scoop is bound twice, to a switch and to a menu, so that two controls can be seen following one
// parameter. The sum counts the bindings that succeeded; a misspelt name or a wrong control type
// shows as a total below 6.
class PedalView final : public COMP::ComponentUI {
public:
    void BindControls() override {
        bound = BindControl(kGainKnob, u"Gain") + BindControl(kVolumeKnob, u"Volume") +
                BindControl(kTrebleFader, u"Treble") + BindSwitchControl(kScoopSwitch, u"Scoop") +
                BindControl(kScoopMenu, u"Scoop") + BindValueEditControl(kBassEdit, u"Bass");
    }
    int bound = 0;
};

// The middle of the control in the view's coordinates, so a click there lands on the control
// wherever the form puts it.
GP::Point Centre(const MGL::Control& c) {
    const GP::Rect b = c.GetBounds();
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

// Members are initialised in the order they are declared, and the order matters: the rig comes
// first, the control classes are registered before the form is built, and the references to
// controls are looked up only once the view exists.
struct BoundControlsTest : ::testing::Test {
    ViewRig rig;
    // The comma expression lets a void call run as a member initialiser. It has to stay above the
    // view, whose form needs the registered classes.
    bool registered = (GUI::RegisterBoundControls(), true);
    PedalView& view = rig.Show<PedalView>(kBoundForm);

    template <class T>
    T& Get(std::int32_t id) {
        T* c = dynamic_cast<T*>(view.GetControl(id));
        // An ASSERT cannot be used in a function that returns a value, so a missing or differently
        // typed control is reported here with its id.
        EXPECT_NE(c, nullptr) << id;
        return *c;
    }
    GUI::TavSelectorControl& gain = Get<GUI::TavSelectorControl>(kGainKnob);
    COMP::ParameterBase& gainParameter = rig.Parameter(u"Gain");
    // The touch log expected from one complete gesture: the parameter's slot goes down once and
    // comes up once, however many moves or notches lie between.
    std::vector<std::pair<int, bool>> TouchesOf(std::u16string_view name) {
        const int slot = rig.SlotOf(name);
        return std::vector<std::pair<int, bool>>{{slot, true}, {slot, false}};
    }

    // The overlays are static and would outlive the test, which would upset the count of two
    // expected by the overlay test. This body runs before the members are destroyed, so the view
    // is still there.
    ~BoundControlsTest() override { GUI::TavSelectorControl::ClearModulationOverlays(); }
};

TEST_F(BoundControlsTest, BindingByLongNameFindsEveryControlAndUnbindingLeavesNoPoller) {
    ASSERT_EQ(view.bound, 6);
    ASSERT_EQ(view.GetBindingCount(), 6u);
    EXPECT_EQ(gain.GetCapsule(), &gainParameter);
    EXPECT_EQ(Get<GUI::TavSwitchControl>(kScoopSwitch).GetCapsule(), &rig.Parameter(u"Scoop"));
    EXPECT_EQ(Get<GUI::TavButtonMenu>(kScoopMenu).GetCapsule(), &rig.Parameter(u"Scoop"));
    EXPECT_EQ(Get<GUI::TavValueEdit>(kBassEdit).GetCapsule(), &rig.Parameter(u"Bass"));
    // The switch helper binds switches only.
    EXPECT_FALSE(view.BindSwitchControl(kGainKnob, u"Scoop"));
    // The refused binding has to leave the knob's existing one untouched.
    EXPECT_EQ(gain.GetCapsule(), &gainParameter);

    view.ReleaseBindings();
    EXPECT_EQ(view.GetBindingCount(), 0u);
    // The cast picks out the controls that poll a parameter; others on the form are passed over.
    for (MGL::Control* c : view.GetControls())
        if (auto* poller = dynamic_cast<GUI::CapsulePoller*>(c)) {
            EXPECT_FALSE(poller->HasCapsule()) << c->GetId();
        }
    for (const char16_t* name : {u"Gain", u"Volume", u"Treble", u"Scoop", u"Bass"}) {
        COMP::ParameterBase& p = rig.Parameter(name);
        // Each poller holds a bit of its parameter, and a new one gets the lowest free bit.
        // Getting 1 therefore shows that no poller kept its place. The bit is given back so the
        // check leaves nothing behind.
        const std::int32_t bit = p.AllocatePollerBit();
        EXPECT_EQ(bit, 1) << "a poller is left on a parameter";
        p.ReleasePollerBit(bit);
    }
}

TEST_F(BoundControlsTest, DraggingAKnobWritesThroughUndoAndTellsTheHost) {
    const float before = gainParameter.GetValueFloat();
    const GP::Point at = Centre(gain);
    ASSERT_TRUE(Button(view, at, UIA::ButtonAction::Pressed));
    EXPECT_TRUE(gain.HasCapture());
    // Up is towards smaller y and raises the value. The two moves of 16 pixels make 32 in all, and
    // 32 / 128 is the 0.25 expected below.
    ASSERT_TRUE(Move(view, {at.x, at.y - 16}));
    ASSERT_TRUE(Move(view, {at.x, at.y - 32}));
    ASSERT_TRUE(Button(view, {at.x, at.y - 32}, UIA::ButtonAction::Released));
    Tick(view);
    // A vertical drag covers the range in 128 pixels on every knob.
    EXPECT_NEAR(gainParameter.GetValueFloat(), before + 0.25f, 0.01f);
    EXPECT_FLOAT_EQ(gain.GetValue(), gainParameter.GetValueFloat());
    EXPECT_EQ(rig.touch.touches, TouchesOf(u"Gain"));

    // A single undo returns to the value before the press, so both moves were recorded as one
    // step.
    ASSERT_TRUE(rig.Undo().Undo());
    EXPECT_FLOAT_EQ(gainParameter.GetValueFloat(), before);
    // The undo changes the parameter, not the knob; the knob catches up on this poll.
    Tick(view);
    EXPECT_NEAR(gain.GetValue(), before, 0.001f);
}

TEST_F(BoundControlsTest, TheWheelWritesThroughUndoAndTheHostHearsTheWholeTurn) {
    const float before = gainParameter.GetValueFloat();
    const GP::Point at = Centre(gain);
    ASSERT_TRUE(Wheel(view, at, 120));
    ASSERT_TRUE(Wheel(view, at, 120));
    // A wheel step of 120 moves the knob by a tenth of its sensitivity, so two steps give twice
    // that.
    const float notch = gain.GetSensitivity() * 0.1f;
    EXPECT_NEAR(gainParameter.GetValueFloat(), before + 2 * notch, 0.002f);
    // Only the start of the touch has been sent so far. A wheel has no release, so the end has to
    // come from the timer.
    ASSERT_EQ(rig.touch.touches.size(), 1u);
    // The turn ends once the wheel rests.
    Tick(view, 60);
    EXPECT_EQ(rig.touch.touches, TouchesOf(u"Gain"));
    ASSERT_TRUE(rig.Undo().Undo());
    EXPECT_FLOAT_EQ(gainParameter.GetValueFloat(), before);
}

TEST_F(BoundControlsTest, AnOutsideChangeIsShownOnTheNextPollAndOneMadeDuringADragWhenTheDragEnds) {
    gainParameter.SetValueFloat(0.8f);
    Tick(view);
    EXPECT_NEAR(gain.GetValue(), 0.8f, 0.001f);

    // While the user holds the knob the parameter does not move it; the capture is lost before the release.
    const GP::Point at = Centre(gain);
    ASSERT_TRUE(Button(view, at, UIA::ButtonAction::Pressed));
    // Taken after the press, so it is the value the knob must keep while the parameter goes to 0.2
    // and three polls pass.
    const float held = gain.GetValue();
    gainParameter.SetValueFloat(0.2f);
    Tick(view, 3);
    EXPECT_FLOAT_EQ(gain.GetValue(), held);
    (void)view.HandleEvent(MGL::MglEvent::CaptureLost, nullptr);
    // The lost capture ends the host's touch, and the next poll shows what changed meanwhile.
    EXPECT_EQ(rig.touch.touches, TouchesOf(u"Gain"));
    Tick(view);
    EXPECT_NEAR(gain.GetValue(), 0.2f, 0.001f);
    // The parameter keeps the outside value: losing the capture does not write the held 0.8 back
    // over it.
    EXPECT_FLOAT_EQ(gainParameter.GetValueFloat(), 0.2f);

    // Typing into the value field holds it too; Escape gives the field back to the parameter.
    auto& bass = Get<GUI::TavValueEdit>(kBassEdit);
    ASSERT_TRUE(bass.BeginEditAt(Centre(bass)));
    rig.Parameter(u"Bass").SetValueFloat(0.9f);
    Tick(view, 2);
    // The polls have run, yet the text being edited has not been replaced by the new value.
    EXPECT_NE(bass.GetText(), u"0.90");
    UIA::KeyEventData escape;
    escape.key = 1;
    (void)bass.HandleEvent(UIA::Event::KeyDown, &escape);
    Tick(view, 2);
    EXPECT_EQ(bass.GetText(), u"0.90");
}

TEST_F(BoundControlsTest, SwitchAndMenuOnOneParameterFollowEachOther) {
    auto& scoopSwitch = Get<GUI::TavSwitchControl>(kScoopSwitch);
    auto& scoopMenu = Get<GUI::TavButtonMenu>(kScoopMenu);
    COMP::ParameterBase& scoop = rig.Parameter(u"Scoop");
    EXPECT_TRUE(scoop.HasFlag(COMP::ParameterFlag::kTwoState));
    const bool before = scoop.GetValueBool();

    ASSERT_TRUE(Button(view, Centre(scoopSwitch), UIA::ButtonAction::Pressed));
    ASSERT_TRUE(Button(view, Centre(scoopSwitch), UIA::ButtonAction::Released));
    EXPECT_EQ(scoop.GetValueBool(), !before);
    EXPECT_EQ(rig.touch.touches, TouchesOf(u"Scoop"));
    Tick(view, 2);
    // The click inverted the parameter, so the menu must show the opposite of the starting state:
    // entry 1 if it was off, entry 0 if it was on.
    EXPECT_EQ(scoopMenu.GetValue(), before ? 0u : 1u);

    MGL::MenuChoiceData choice;
    // Choosing the entry of the starting state takes the parameter back to where it was before the
    // click.
    choice.index = before ? 1 : 0;
    choice.menu = &scoopMenu.GetMenu();
    (void)scoopMenu.OnControlEvent(scoopMenu.GetId(), MGL::MenuNotify::Chosen, &choice);
    EXPECT_EQ(scoop.GetValueBool(), before);
    Tick(view, 2);
    EXPECT_EQ(scoopSwitch.GetValue(), before ? 1u : 0u);
    // Both edits of the one parameter are one step of the history.
    ASSERT_TRUE(rig.Undo().Undo());
    // The value already equals the starting one before this undo. Had the menu's choice been a
    // step of its own, undoing it would bring back the inverted value and fail here.
    EXPECT_EQ(scoop.GetValueBool(), before);

    // A stay-on switch cannot be switched off by a click, and records on.
    scoop.SetValueBool(true);
    // The switch has to show the on state before the click, or the click would be tried on a
    // switch that still looks off.
    Tick(view, 2);
    scoopSwitch.SetStayOn(true);
    ASSERT_TRUE(Button(view, Centre(scoopSwitch), UIA::ButtonAction::Pressed));
    ASSERT_TRUE(Button(view, Centre(scoopSwitch), UIA::ButtonAction::Released));
    EXPECT_TRUE(scoop.GetValueBool());
    EXPECT_EQ(scoopSwitch.GetValue(), 1u);
}

TEST_F(BoundControlsTest, ARightClickOpensTheParameterMenuOnlyWhereTheParameterOffersOne) {
    const GP::Point at = Centre(gain);
    ASSERT_TRUE(Button(view, at, UIA::ButtonAction::Pressed, UIA::MouseButtonBit::Right));
    ASSERT_EQ(rig.ui.parameterMenus.size(), 1u);
    EXPECT_EQ(rig.ui.parameterMenus[0], &gainParameter);

    // With both flags gone the parameter offers no menu. The click still counts as handled, but
    // the list of opened menus stays at one.
    gainParameter.ClearFlags(COMP::ParameterFlag::kAutomatable | COMP::ParameterFlag::kDrawsRange);
    EXPECT_TRUE(Button(view, at, UIA::ButtonAction::Pressed, UIA::MouseButtonBit::Right));
    EXPECT_EQ(rig.ui.parameterMenus.size(), 1u);
    // Now the other condition is tested alone: the parameter offers a menu again, but the knob has
    // its own turned off.
    gain.SetMenuEnabled(false);
    gainParameter.SetFlags(COMP::ParameterFlag::kAutomatable);
    EXPECT_TRUE(Button(view, at, UIA::ButtonAction::Pressed, UIA::MouseButtonBit::Right));
    EXPECT_EQ(rig.ui.parameterMenus.size(), 1u);

    // A switch without its menu that stands for a foot-controller element offers that controller's assignment.
    auto& scoop = Get<GUI::TavSwitchControl>(kScoopSwitch);
    scoop.SetMenuEnabled(false);
    const auto rightClick = [&] {
        (void)Button(view, Centre(scoop), UIA::ButtonAction::Pressed, UIA::MouseButtonBit::Right);
        (void)Button(view, Centre(scoop), UIA::ButtonAction::Released, UIA::MouseButtonBit::Right);
    };
    // With its menu off and no controller slot set, the switch has nothing to offer. This is the
    // baseline for the same click after the slot is set.
    rightClick();
    EXPECT_TRUE(rig.ui.assignmentMenus.empty());
    scoop.SetControllerSlot(2, false);
    rightClick();
    // Slot 2 is the first foot switch, whose events carry the number 4.
    EXPECT_EQ(rig.ui.assignmentMenus,
              std::vector<int>{DB::AELayer::kFootControllerBase + DB::MapControlToEventNumber(0)});
}

TEST_F(BoundControlsTest, SelectorsOfOnePictureShareOneModulationOverlay) {
    auto& volume = Get<GUI::TavSelectorControl>(kVolumeKnob);
    ASSERT_EQ(volume.GetPictureId(), gain.GetPictureId());
    // The two knobs share one; the fader has its own.
    EXPECT_EQ(GUI::TavSelectorControl::CountModulationOverlays(), 2u);
    const UIA::Picture* overlay = GUI::TavSelectorControl::FindModulationOverlay(gain.GetPictureId());
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->HasAlpha());
    // The top byte of a pixel is its alpha. Along the middle row it never passes 125 of 255, so
    // the knob underneath stays visible.
    for (std::int32_t x = 0; x < overlay->GetWidth(); ++x)
        EXPECT_LE(overlay->GetRow(overlay->GetHeight() / 2)[x] >> 24, 125u);
    view.DeleteControl(kVolumeKnob);
    // The same address must come back: the remaining knob still uses the overlay, so deleting its
    // partner may neither free nor rebuild it.
    EXPECT_EQ(GUI::TavSelectorControl::FindModulationOverlay(gain.GetPictureId()), overlay);
}

[[nodiscard]] bool WritePng(const UIA::Picture& picture, const char* path) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, picture.GetWidth(), picture.GetHeight());
    const int stride = cairo_image_surface_get_stride(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    for (std::int32_t y = 0; y < picture.GetHeight(); ++y) {
        // Cairo may pad its rows, so the row's start is found in bytes from the stride and not
        // from the width.
        auto* row = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (std::int32_t x = 0; x < picture.GetWidth(); ++x)
            row[x] = picture.GetRow(y)[x] | 0xFF000000u;
    }
    // Cairo has to be told that the pixels were written directly, past its own drawing calls,
    // before the surface is used again.
    cairo_surface_mark_dirty(surface);
    const bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

TEST_F(BoundControlsTest, TheFormIsDrawnWithTheModulatedKnobVisible) {
    gainParameter.SetValueFloat(0.3f);
    rig.Parameter(u"Volume").SetValueFloat(0.7f);
    rig.Parameter(u"Treble").SetValueFloat(0.6f);
    rig.Parameter(u"Bass").SetValueFloat(0.45f);
    // Modulation lifts the gain by a quarter of its range: the overlay shows where it runs.
    gainParameter.SetModulationOffset(0.25f);
    Tick(view, 2);
    const MGL::Size size = view.GetSize();
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(size.width, size.height));
    GP::Region all(GP::Rect{0, 0, size.width, size.height});
    ASSERT_TRUE(view.Draw(picture, all));
    ASSERT_TRUE(WritePng(picture, TOLVAR_BOUND_PNG));

    UIA::Picture plain;
    ASSERT_TRUE(plain.SetSize(size.width, size.height));
    // Only the modulation changes between the two drawings; the gain itself stays at 0.3. Pixels
    // that differ inside the knob's bounds therefore come from showing the modulation.
    gainParameter.SetModulationOffset(0.0f);
    view.InvalidateAll();
    ASSERT_TRUE(view.Draw(plain, all));
    const GP::Rect knob = gain.GetBounds();
    int differing = 0;
    for (std::int32_t y = knob.top; y < knob.bottom; ++y)
        for (std::int32_t x = knob.left; x < knob.right; ++x)
            if (picture.GetRow(y)[x] != plain.GetRow(y)[x]) ++differing;
    EXPECT_GT(differing, 20);
}

} // namespace
} // namespace MV::TAV::TEST
