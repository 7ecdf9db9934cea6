// The view base on a small form: binding, the label, the context menu and the mouse, against a drive pedal in a
// rack.

#include "components/framework/ComponentUI.h"
#include "components/framework/ui/CapsulePoller.h"
#include "tests/components/framework/ui/support/ViewRig.h"

#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Framework/ClassRegistry.h"
#include "mgl/src/Menus/PopupMenuControl.h"
#include "rack/undo/UndoBuffer.h"

#include <gtest/gtest.h>

namespace MV::TAV::TEST {
namespace {

// The form's id and the ids of two controls on it. They have to match the form resource: kLabel is
// what GetLabelControlId hands to the view base, and kKnob is the control that BindControls
// attaches to a parameter.
constexpr std::int32_t kViewForm = 9101;
constexpr std::int32_t kLabel = 1;
constexpr std::int32_t kKnob = 101;
// Under a plate (a label that is not the view's name label), where presses and menus are the view's.
constexpr GP::Point kFreeRoom{200, 100};

// The smallest bound control: a knob whose poller the view attaches.
class TestBoundKnob final : public MGL::SelectorControl, public GUI::CapsulePoller {
public:
    // The knob is control and poller in one object, so the poller's control is the object itself.
    MGL::Control* GetControl() override { return this; }
    void Refresh() override { ++refreshes; }
    // Counts refreshes, so a test can tell one binding from a repeated one.
    int refreshes = 0;
};

class TestView final : public COMP::ComponentUI {
public:
    // Runs while the form loads, which is why `bound` can be checked as soon as the fixture is up.
    // Reset does not clear `bound`, so after a reload GetBindingCount is what tells whether the
    // knob is bound again.
    void BindControls() override { bound = BindControl(kKnob, u"Gain"); }
    std::int32_t GetLabelControlId() const override { return kLabel; }
    bool bound = false;
};

// The order of the members is the order of the setup, since each one needs those before it: the
// rig first, then the control class, then the view whose form is loaded, and last the knob looked
// up in that view.
struct ViewBaseTest : ::testing::Test {
    ViewRig rig;
    // The comma expression lets the registration run as a member initializer, ahead of the form
    // load in the next member.
    bool registered = (MGL::RegisterControlClass("TestBoundKnob", &MGL::MakeControl<TestBoundKnob>), true);
    TestView& view = rig.Show<TestView>(kViewForm);
    TestBoundKnob& knob = *dynamic_cast<TestBoundKnob*>(view.GetControl(kKnob));
};

TEST_F(ViewBaseTest, LoadingBindsOnceAndResetLetsEveryParameterGo) {
    ASSERT_TRUE(view.bound);
    EXPECT_EQ(view.GetBindingCount(), 1u);
    EXPECT_EQ(knob.GetCapsule(), &rig.Parameter(u"Gain"));
    EXPECT_EQ(knob.refreshes, 1);
    EXPECT_EQ(knob.GetParameterIndex(0), rig.SlotOf(u"Gain"));
    // A binding needs both halves: first the parameter name is unknown, then the control id.
    EXPECT_FALSE(view.BindControl(kKnob, u"No Such Knob"));
    EXPECT_FALSE(view.BindControl(999, u"Gain"));

    // The form is taken from its frame: bindings and controls go, and the parameter has no poller left.
    view.Reset();
    // The controls leave the view with Reset, so from here on the test goes through the parameter
    // and no longer uses `knob`.
    EXPECT_EQ(view.GetBindingCount(), 0u);
    EXPECT_TRUE(view.GetControls().empty());
    COMP::ParameterBase& gain = rig.Parameter(u"Gain");
    const std::int32_t bit = gain.AllocatePollerBit();
    // Bits are handed out lowest first, so getting 1 shows that the knob's poller gave its bit
    // back.
    EXPECT_EQ(bit, 1);
    gain.ReleasePollerBit(bit);

    // Shown again, it binds again.
    ASSERT_TRUE(view.LoadFromResource(kViewForm));
    EXPECT_EQ(view.GetBindingCount(), 1u);
}

TEST(ViewBaseLabel, ShortensStepByStepAndEndsOnALabelTooNarrowForAnything) {
    // Ten units a character, so a limit of 60 has room for six characters.
    const auto tenEach = [](const std::u16string& s) { return static_cast<std::int32_t>(s.size()) * 10; };
    struct Case {
        std::u16string_view text;
        std::int32_t limit;
        std::u16string_view shown;
    };
    // "Lead 800" measures 80 and fits whole. At 79 the space goes, leaving 70; at 60 the longer
    // word loses a letter. At 59 five characters would fit, yet both words give up one together,
    // which makes "Le80". One character of each word needs 20, so 19 shows nothing.
    const Case cases[] = {
        {u"Lead 800", 80, u"Lead 800"}, {u"Lead 800", 79, u"Lead800"}, {u"Lead 800", 60, u"Lea800"},
        {u"Lead 800", 59, u"Le80"},     {u"Lead 800", 20, u"L8"},      {u"Lead 800", 19, u""},
        {u"Lead 800", -4, u""},         {u"Demon", 30, u"Dem"},        {u"", -20, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(COMP::ComponentUI::FitLabel(c.text, c.limit, tenEach), c.shown) << c.limit;
}

TEST_F(ViewBaseTest, TheLabelShowsTheComponentsNameAsFarAsItFits) {
    auto& label = *dynamic_cast<MGL::LabelControl*>(view.GetControl(kLabel));
    rig.demon->SetName(u"Demon of the Deep Basement");
    view.RefreshLabel();
    const MGL::Font* font = label.GetFont();
    ASSERT_NE(font, nullptr);
    // The name has to be really cut here, otherwise the width check below would prove nothing
    // about shortening.
    EXPECT_LT(label.GetText().size(), rig.demon->GetName().size());
    EXPECT_LE(font->MeasureText(label.GetText()), label.GetBounds().Width() - COMP::ComponentUI::kLabelMargin);
    EXPECT_EQ(view.GetLabelText(), label.GetText());

    view.SetControlShown(kLabel, true);
    view.SetControlBounds(kLabel, {12, 10, 20, 28});
    view.RefreshLabel();
    EXPECT_EQ(label.GetText(), u"");
}

TEST_F(ViewBaseTest, ContextMenuOffersTheEditsAComponentAllows) {
    COMP::ContextMenu menu;
    ASSERT_TRUE(view.BuildContextMenu(menu, kFreeRoom));
    std::vector<std::int32_t> ids;
    for (const COMP::ContextMenuEntry& e : menu)
        if (!e.separator) ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{5, 6, 7, 9, 11, 12, 13, 14}));
    // Searches `menu` as it stands at each call, so it also serves after the menu is rebuilt
    // below. The id must be present, as the result of the search is dereferenced unchecked.
    const auto entry = [&](std::int32_t id) {
        return *std::find_if(menu.begin(), menu.end(), [&](const auto& e) { return e.id == id && !e.separator; });
    };
    EXPECT_TRUE(entry(COMP::ContextMenuId::kCut).enabled);
    EXPECT_TRUE(entry(COMP::ContextMenuId::kCopy).enabled);
    EXPECT_FALSE(entry(COMP::ContextMenuId::kPaste).enabled);
    // A user component is host automated once configured.
    EXPECT_EQ(entry(COMP::ContextMenuId::kAutomation).text, u"Disable Automation");

    ASSERT_TRUE(view.HandleContextMenuChoice(COMP::ContextMenuId::kAutomation));
    EXPECT_FALSE(rig.demon->GetAudio()->IsHostAutomated());
    menu.clear();
    ASSERT_TRUE(view.BuildContextMenu(menu, kFreeRoom));
    EXPECT_EQ(entry(COMP::ContextMenuId::kAutomation).text, u"Enable Automation");
    // 10 is not among the ids offered above, so the choice is refused.
    EXPECT_FALSE(view.HandleContextMenuChoice(10));

    // On the label there is no menu at all.
    menu.clear();
    EXPECT_FALSE(view.BuildContextMenu(menu, {20, 15}));
    EXPECT_TRUE(menu.empty());
}

TEST_F(ViewBaseTest, UndoAndCopyFromTheMenuReachTheRack) {
    COMP::ParameterBase& gain = rig.Parameter(u"Gain");
    const float before = gain.GetValueFloat();
    // Submitted through the poller, which records an undo step for the menu to take back.
    ASSERT_TRUE(knob.SubmitFloat(0.75f));
    ASSERT_TRUE(view.HandleContextMenuChoice(COMP::ContextMenuId::kUndo));
    EXPECT_FLOAT_EQ(gain.GetValueFloat(), before);
    ASSERT_TRUE(view.HandleContextMenuChoice(COMP::ContextMenuId::kRedo));
    EXPECT_FLOAT_EQ(gain.GetValueFloat(), 0.75f);

    // A right click opens the menu; its "Copy" entry (the second) copies the component.
    rig.Rack().ClearSelection();
    ASSERT_TRUE(Button(view, kFreeRoom, UIA::ButtonAction::Pressed, UIA::MouseButtonBit::Right));
    ASSERT_TRUE(Button(view, kFreeRoom, UIA::ButtonAction::Released, UIA::MouseButtonBit::Right));
    MGL::PopupMenuControl& popup = rig.ui.popup;
    ASSERT_NE(rig.ui.popupOwner, nullptr);
    // Eight entries with ids, as listed in the test above, and three separators.
    EXPECT_EQ(popup.GetEntryCount({}), 11);
    EXPECT_EQ(popup.GetEntryKind({3}), static_cast<std::int32_t>(MGL::DETAIL::MenuEntryKind::Separator));
    EXPECT_FALSE(popup.GetEntry({2})->enabled); // nothing to paste yet
    // A path holds one index per menu level, counted from 0. The event keeps a pointer to it, so
    // it has to outlive the call below.
    const MGL::DETAIL::MenuPath copy = {1};
    ASSERT_EQ(popup.GetEntry(copy)->text, u"Copy");
    MGL::PopupMenuEventData activated;
    activated.path = &copy;
    // Stands in for picking the entry: the notification goes straight to the popup's owner, under
    // the control id of the context menu.
    ASSERT_TRUE(rig.ui.popupOwner->OnControlEvent(COMP::ComponentUI::kContextMenuControlId,
                                                  MGL::PopupMenuNotify::Activated, &activated));
    EXPECT_TRUE(rig.Rack().IsSelected(*rig.demon));
    EXPECT_TRUE(rig.Rack().HasClipboard());
}

TEST_F(ViewBaseTest, AShortClickSelectsAndALongerOneDragsTheComponent) {
    DB::Rack& rack = rig.Rack();
    rack.ClearSelection();
    const GP::Point at = kFreeRoom;
    ASSERT_TRUE(Button(view, at, UIA::ButtonAction::Pressed));
    // Four units of travel still count as a click.
    ASSERT_TRUE(Move(view, {at.x + 4, at.y}));
    ASSERT_TRUE(Button(view, {at.x + 4, at.y}, UIA::ButtonAction::Released));
    EXPECT_TRUE(rack.IsSelected(*rig.demon));
    EXPECT_TRUE(rig.ui.dragged.empty());

    rack.ClearSelection();
    ASSERT_TRUE(Button(view, at, UIA::ButtonAction::Pressed));
    // The travel from the press is 5 units here and 10 after the next move, by which point the
    // drag must have begun.
    ASSERT_TRUE(Move(view, {at.x + 3, at.y + 4}));
    ASSERT_TRUE(Move(view, {at.x + 6, at.y + 8}));
    ASSERT_TRUE(Button(view, {at.x + 6, at.y + 8}, UIA::ButtonAction::Released));
    ASSERT_EQ(rig.ui.dragged.size(), 1u);
    EXPECT_EQ(rig.ui.dragged[0], rig.demon);
    EXPECT_TRUE(rack.IsSelected(*rig.demon));
}

TEST_F(ViewBaseTest, RenamingTheSelectedComponentKeepsItsSelection) {
    DB::Rack& rack = rig.Rack();
    COMP::Component* other = rack.InsertNewComponent(44000, u"", false);
    ASSERT_NE(other, nullptr);
    // The first call replaces whatever the insertion left selected, the second adds to it, so
    // exactly two are selected.
    rack.SelectComponent(*rig.demon, false);
    rack.SelectComponent(*other, true);
    (void)view.HandleControlEvent(kLabel, COMP::ViewEvent::kTextEntered, nullptr);
    // An ordinary click would leave only this component selected. The first one after text entry
    // must keep both, and that exception is used up by a single click.
    ASSERT_TRUE(Button(view, kFreeRoom, UIA::ButtonAction::Pressed));
    ASSERT_TRUE(Button(view, kFreeRoom, UIA::ButtonAction::Released));
    EXPECT_EQ(rack.GetSelectedCount(), 2);
    // The next click selects as usual.
    ASSERT_TRUE(Button(view, kFreeRoom, UIA::ButtonAction::Pressed));
    ASSERT_TRUE(Button(view, kFreeRoom, UIA::ButtonAction::Released));
    EXPECT_EQ(rack.GetSelectedCount(), 1);
}

} // namespace
} // namespace MV::TAV::TEST
