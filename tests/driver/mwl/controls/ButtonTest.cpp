/*
 * Drives a Button, a Label and a Switcher with simulated mouse, keys and timer ticks, and checks
 * which of their functions are called and in what order. The button's functions append short marks
 * to one string, so a single comparison covers both the calls and their order. The switcher's
 * changes are collected in a vector in the same way. Time passes through Tick, so delays are
 * counted in ticks and not measured.
 */
#include "ControlTest.h"

#include "driver/mwl/controls/Button.h"
#include "driver/mwl/controls/Switcher.h"

#include <string>

namespace MV::MWL {
namespace {

// A Button at (10, 10), 40 x 20, whose functions write what they were told into a log.
class ButtonTest : public Support::ControlTest {
protected:
    ButtonTest() {
        button = new Button();
        button->Init(u"OK", nullptr);
        button->onPressed = [this](const ButtonEvent& e, const UIA::MouseButtonEventData&) {
            log += e.isDouble ? "P2 " : "P ";
        };
        button->onClicked = [this](const ButtonEvent& e) { log += e.isDouble ? "C2 " : "C "; };
        button->onDoubleClicked = [this](const ButtonEvent&) { log += "D "; };
        button->onHover = [this] { log += "H "; };
        button->onHoldRepeat = [this] { log += "R "; };
        button->onRightClicked = [this](const UIA::MouseButtonEventData&) { log += "Right "; };
        Place(button, 10, 10, 40, 20);
    }
    Button* button = nullptr;
    std::string log;
};

TEST_F(ButtonTest, ClickDoubleClickAndTheClickAfterIt) {
    MoveTo(20, 20);
    Click(20, 20);
    DoubleClick(20, 20);
    Release(20, 20);
    Click(20, 20);
    // With no hover delay set, H comes on entering. The second press of the double click logs P
    // and D, its release C2, and the next click is a plain one again.
    EXPECT_EQ(log, "H P C P D C2 P C ");
    EXPECT_TRUE(button->IsOver());

    log.clear();
    // The right click is reported once the flag for button 2 is set, and it leaves no P or C in
    // the log.
    button->SetFlags(WidgetFlag::TakesButton2);
    Click(20, 20, UIA::MouseButtonBit::Right);
    Press(20, 20);
    Release(100, 100); // released elsewhere: no click
    EXPECT_EQ(log, "Right P ");
}

TEST_F(ButtonTest, HeldPressRepeatsUntilReleasedEvenOutside) {
    Press(20, 20);
    Tick(4);
    EXPECT_EQ(log, "P ");
    Tick();           // the repeat delay of 5 ticks
    DragTo(150, 100); // leaving while held does not stop it
    Tick(2);
    // Nothing for 4 ticks, the first repeat on the 5th, then one for each further tick: 1 + 2 = 3.
    EXPECT_EQ(log, "P R R R ");
    Release(150, 100);
    Tick(10);
    EXPECT_EQ(log, "P R R R ");
}

TEST_F(ButtonTest, DelayedHoverIsCalledOnceOrNotAtAll) {
    button->hoverDelay = 3;
    MoveTo(20, 20);
    Tick(2);
    MoveTo(100, 100); // left before the delay ran out
    Tick(5);
    // Leaving cancels the waiting hover, so the 5 later ticks bring nothing although the delay was
    // 3.
    EXPECT_EQ(log, "");
    MoveTo(20, 20);
    Tick(3);
    EXPECT_EQ(log, "H ");
    Tick(10);
    EXPECT_EQ(log, "H "); // the hover timer does not repeat

    log.clear();
    MoveTo(100, 100);
    MoveTo(20, 20);
    Press(20, 20); // a press while hover waits: the hover function first
    EXPECT_EQ(log, "H P ");
}

TEST_F(ButtonTest, TabAndReturnAreHandledWhateverIsBound) {
    GiveKeys(button);
    EXPECT_TRUE(Key(UIA::Key::Enter)); // action 0: nothing, but handled
    EXPECT_TRUE(Key(UIA::Key::Tab));   // no Tab function, still handled
    EXPECT_FALSE(Key('A'));
    bool shift = false;
    button->onTab = [&](bool s) { shift = s; };
    EXPECT_TRUE(Key(UIA::Key::Tab | UIA::Modifier::Shift));
    EXPECT_TRUE(shift);

    std::uint32_t modifiers = 0;
    bool first = true;
    // Replaces the function that logs C, so from here on a click shows in the two locals and not
    // in the log.
    button->onClicked = [&](const ButtonEvent& e) {
        modifiers = e.modifiers;
        first = e.first;
    };
    button->returnAction = ReturnAction::Click;
    Key(UIA::Key::Enter | UIA::Key::KeypadBit | UIA::Modifier::Ctrl, false);
    // The keypad bit is not passed on as a modifier, and the keypad's Enter works like the main
    // one.
    EXPECT_EQ(modifiers, UIA::Modifier::Ctrl);
    EXPECT_FALSE(first); // an auto-repeat of the held key
    button->returnAction = ReturnAction::DoubleClick;
    Key(UIA::Key::Enter);
    // onPressed still writes to the log, so this also shows that neither Return action counts as a
    // press.
    EXPECT_EQ(log, "D ");
    pane.ClearInputWidget();
}

TEST_F(ButtonTest, LabelTakesNothingAndAutoWidthFollowsTheCaption) {
    // Init returns a reference to the label, whose address is what Place takes.
    auto* label = Place(&(new Label())->Init(u"Level", nullptr), 60, 10, 30, 20);
    EXPECT_FALSE(label->HasFlag(WidgetFlag::TakesButton1));
    Click(70, 15);
    EXPECT_EQ(pane.GetDownWidget(), nullptr);
    GiveKeys(label);
    EXPECT_FALSE(Key(UIA::Key::Enter));
    pane.ClearInputWidget();

    label->SetMargins(4, 0, 4, 0);
    label->SetMinimumSize(0, 0);
    label->SetAutoWidth(true);
    const std::int32_t text = label->GetFont()->MeasureText(u"Level");
    // Makes sure the font really measured something, and that the width of 5 set below is too
    // small for the text.
    ASSERT_GT(text, 10);
    // The text plus the left and right margins of 4 each.
    EXPECT_EQ(label->GetWidth(), text + 8);
    label->SetSize(5, 20);
    label->SetText(u"Level"); // the same text still re-fits the width
    EXPECT_EQ(label->GetWidth(), text + 8);
}

class SwitcherTest : public Support::ControlTest {
protected:
    SwitcherTest() {
        switcher = new Switcher();
        switcher->Init(u"Mode", 0, 2, nullptr);
        switcher->onValueChanged = [this](std::int32_t v) { changes.push_back(v); };
        Place(switcher, 10, 10, 40, 20);
    }
    Switcher* switcher = nullptr;
    std::vector<std::int32_t> changes;
};

TEST_F(SwitcherTest, ClicksAndReturnStepAndWrap) {
    Click(20, 20);
    Click(20, 20);
    Click(20, 20);
    // The range starts at 0 and has two values, so the third click is already past one wrap.
    EXPECT_EQ(changes, (std::vector<std::int32_t>{1, 0, 1}));
    GiveKeys(switcher);
    EXPECT_TRUE(Key(UIA::Key::Enter));
    EXPECT_EQ(switcher->GetValue(), 0);

    changes.clear();
    switcher->SetRange(3, 1, true); // a range of one value
    Click(20, 20);
    EXPECT_TRUE(Key(UIA::Key::Enter));
    // Setting the range moves the value from 0 to 3 and reports it. The click and Return then step
    // from 3 back to 3, which is no change and is not reported.
    EXPECT_EQ(changes, (std::vector<std::int32_t>{3}));
    pane.ClearInputWidget();
}

TEST_F(SwitcherTest, ValuesOutsideTheRange) {
    switcher->SetValue(7, false);
    EXPECT_TRUE(changes.empty());
    Click(20, 20);
    // Stepping wraps only on reaching first + count exactly, which is 0 + 2 = 2 here.
    EXPECT_EQ(switcher->GetValue(), 8); // no wrap: 8 is not first + count
    switcher->SetRange(0, 4, true);
    // A new range pulls the value in: 8 becomes the last one, 0 + 4 - 1 = 3, and this is reported.
    EXPECT_EQ(switcher->GetValue(), 3);
    EXPECT_EQ(changes, (std::vector<std::int32_t>{8, 3}));
}

TEST_F(SwitcherTest, FrameBlocksFollowTheValue) {
    StyleSheet sheet(&library.Resources());
    ASSERT_TRUE(sheet.ParseText("Switcher { animations_for_range: 6 }", false));
    pane.SetStyleSheet(&sheet);
    switcher->SetRange(0, 3, false);
    // The frame count comes from the style sheet, so the style has to be worked out again before
    // it is read.
    switcher->InvalidateStyle();
    Support::Settle(pane);
    ASSERT_EQ(switcher->GetFrames(), 6);
    for (std::int32_t v : {0, 1, 2}) {
        switcher->SetValue(v, false);
        std::int32_t frame = 0;
        switcher->drawer.frameAdjuster(frame);
        // Six frames shared by three values give each a block of two: value 2 starts at frame 4.
        EXPECT_EQ(frame, 2 * v);
    }
    // The sheet is a local and the pane outlives it, so it is detached first.
    pane.SetStyleSheet(nullptr);
}

} // namespace
} // namespace MV::MWL
