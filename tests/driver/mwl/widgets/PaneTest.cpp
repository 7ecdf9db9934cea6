/*
 * Drives a Pane with raw mouse, wheel, timer, popup and drag events and checks what reaches the
 * widgets. The fixture puts two probes on a root bar, and each Probe records the event codes,
 * wheel notches and timer calls it gets. Window coordinates go in, while recorded points are
 * relative to the widget. Several tests delete widgets from inside a callback, because the pane
 * has to get through its own loops when that happens.
 */
#include "../MwlTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MWL {
namespace {

using Support::Codes;
// The button events alone (enter and leave come as the pointer widget changes).
std::vector<std::uint32_t> Buttons(const Support::Probe& probe) {
    std::vector<std::uint32_t> codes;
    // Enter, leave and move have the codes 1004, 1005 and 1002, far below the button codes from
    // 100001 on, so one comparison separates them.
    for (std::uint32_t c : Codes(probe))
        if (c >= WidgetEvent::Press) codes.push_back(c);
    return codes;
}
using Support::Mouse;
using Support::Probe;
namespace Ev = UIA::Event;
constexpr std::int32_t kLeft = UIA::MouseButtonBit::Left;
constexpr std::int32_t kRight = UIA::MouseButtonBit::Right;

// A root with two free-standing probes: a at (10, 10) and b at (40, 10), each 18 x 18.
class PaneTest : public ::testing::Test {
protected:
    // The probes are skipped by the bar, so they stay where SetPosition puts them, and they take
    // button 1, without which a left press would not reach them.
    PaneTest() {
        root = new Bar();
        root->Init(BarDirection::TopToBottom, nullptr);
        pane.SetSize(100, 50);
        pane.SetRoot(root, u"root", true);
        for (auto [probe, x] : {std::pair{&a, 10}, std::pair{&b, 40}}) {
            *probe = new Probe();
            (*probe)->SetFlags(WidgetFlag::SkippedByBar | WidgetFlag::TakesButton1);
            root->AddChild(*probe, x == 10 ? u"a" : u"b");
            (*probe)->SetPosition(x, 10);
        }
        // Must come before the first pointer event: the pane finds widgets by their visible
        // rectangles, which the update pass works out.
        Support::Settle(pane);
    }
    // The event is taken by value because the pane gets a pointer to data it may change; each call
    // thus starts from fresh data. Every event sent this way is expected to be handled.
    void Send(std::uint32_t code, UIA::MouseButtonEventData m) { EXPECT_TRUE(pane.OnEvent(code, &m)); }

    Support::MwlLibrary library;
    Support::TestPane pane;
    Bar* root = nullptr;
    Probe* a = nullptr;
    Probe* b = nullptr;
};

TEST_F(PaneTest, PressMoveOutAndBackThenRelease) {
    // With this flag the pressed widget goes on getting drag moves while the pointer is outside
    // it.
    a->SetFlags(WidgetFlag::TracksDownOutside);
    Send(Ev::MouseButton, Mouse(12, 12, kLeft, UIA::ButtonAction::Pressed));
    EXPECT_TRUE(a->IsDown());
    Send(Ev::MouseDrag, Mouse(45, 12));
    EXPECT_FALSE(a->IsDown()); // the pointer is over the sibling
    EXPECT_EQ(pane.GetCapturedOutsideWidget(), a);
    Send(Ev::MouseDrag, Mouse(14, 12));
    EXPECT_TRUE(a->IsDown());
    Send(Ev::MouseButton, Mouse(14, 12, kLeft, UIA::ButtonAction::Released));
    // A press, two drag moves and a release over the pressed widget. The last digit comes from the
    // button: a code is the base of its kind plus 1 for left or 2 for right.
    EXPECT_EQ(Buttons(*a), (std::vector<std::uint32_t>{100002, 100026, 100026, 100014}));
    // The window point (45, 12) less a's position (10, 10).
    EXPECT_EQ(a->events[1].at, (GP::Point{35, 2})); // relative to a, also outside it
    EXPECT_TRUE(Buttons(*b).empty());
    EXPECT_EQ(pane.GetDownWidget(), nullptr);
}

TEST_F(PaneTest, ReleaseElsewhereDoubleClickAndButtonsNotTaken) {
    Send(Ev::MouseButton, Mouse(12, 12, kLeft, UIA::ButtonAction::Pressed));
    Send(Ev::MouseButton, Mouse(45, 15, kLeft, UIA::ButtonAction::Released));
    // A release away from the pressed widget still goes to that widget, but as 100008 instead of
    // 100014.
    ASSERT_EQ(Buttons(*a), (std::vector<std::uint32_t>{100002, 100008}));
    EXPECT_EQ(a->events.back().at, (GP::Point{35, 5}));

    a->events.clear();
    Send(Ev::MouseButton, Mouse(12, 12, kLeft, UIA::ButtonAction::Pressed));
    Send(Ev::MouseButton, Mouse(12, 12, kLeft, UIA::ButtonAction::Released));
    Send(Ev::MouseButton, Mouse(12, 12, kLeft, UIA::ButtonAction::DoubleClick));
    // The double click arrives as a code of its own, yet it presses the widget just as a first
    // press does, which the next check relies on.
    EXPECT_EQ(Buttons(*a), (std::vector<std::uint32_t>{100002, 100014, 100020}));
    Send(Ev::MouseButton, Mouse(12, 12, kRight, UIA::ButtonAction::Released)); // not the pressed button
    EXPECT_TRUE(a->IsDown());
    Send(Ev::MouseButton, Mouse(12, 12, kLeft, UIA::ButtonAction::Released));

    // A widget taking only button 2 gets no event from button 1 and does not become the down widget.
    b->SetFlags(WidgetFlag::TakesButton2 | WidgetFlag::FocusScope | WidgetFlag::AcceptsInput, WidgetFlag::TakesButton1);
    Send(Ev::MouseButton, Mouse(45, 12, kLeft, UIA::ButtonAction::Pressed));
    EXPECT_TRUE(Buttons(*b).empty());
    EXPECT_EQ(pane.GetDownWidget(), nullptr);
    // Focus and input move to b on the press even though b does not take the button.
    EXPECT_EQ(pane.GetFocusWidget(), b);
    EXPECT_EQ(pane.GetInputWidget(), b);
}

TEST_F(PaneTest, EnterLeaveAndOverFollowThePointer) {
    a->SetShowsOver(true);
    a->SetFlags(WidgetFlag::WantsPointerMoves);
    Send(Ev::MouseMove, Mouse(12, 12));
    Send(Ev::MouseMove, Mouse(13, 12));
    EXPECT_TRUE(a->IsOver());
    Send(Ev::MouseMove, Mouse(45, 12));
    // The first move gives both enter and move, the second only a move, and going over to b gives
    // the leave.
    EXPECT_EQ(Codes(*a), (std::vector<std::uint32_t>{1004, 1002, 1002, 1005}));
    EXPECT_TRUE(b->IsOver());
    Send(Ev::MouseLeave, Mouse(-1, -1));
    // Without WantsPointerMoves b gets the enter and the leave but no move codes.
    EXPECT_EQ(Codes(*b), (std::vector<std::uint32_t>{1004, 1005}));
    EXPECT_EQ(pane.GetOverWidget(), nullptr);
    GP::Region region;
    // A restyle makes the update pass do its work again; it must not bring back an over widget
    // from the last known pointer position.
    root->InvalidateStyle();
    pane.Update(region);
    EXPECT_EQ(pane.GetOverWidget(), nullptr); // the pointer is outside the window
}

TEST_F(PaneTest, WheelNotchesRiseToTheParentAndWaitForNoPress) {
    UIA::WheelEventData wheel;
    wheel.x = 12;
    wheel.y = 12;
    wheel.delta = -240;
    EXPECT_TRUE(pane.OnEvent(Ev::MouseWheel, &wheel));
    // A notch is 120 and the sign is turned round: -240 arrives as 2.
    EXPECT_EQ(a->wheel, std::vector<std::int32_t>{2});
    Send(Ev::MouseButton, Mouse(12, 12, kLeft, UIA::ButtonAction::Pressed));
    wheel.delta = 120;
    EXPECT_TRUE(pane.OnEvent(Ev::MouseWheel, &wheel));
    EXPECT_EQ(a->wheel.size(), 1u); // a wheel while a widget is down goes nowhere
}

TEST_F(PaneTest, TimersFireOnceUnlessRestartedAndWaitWhileHidden) {
    a->SetTimer(1);
    b->SetTimer(2);
    b->SetShown(false);
    pane.TickTimers();
    EXPECT_EQ(a->timerCalls, 1);
    // The interval falls to 0 when the timer fires, so the next tick finds nothing to count down.
    EXPECT_EQ(a->GetTimerInterval(), 0);
    pane.TickTimers();
    EXPECT_EQ(a->timerCalls, 1);
    EXPECT_EQ(b->GetTimerInterval(), 2); // not shown: keeps its count
    // With this set, a single SetTimer leads to a call on both of the next two ticks: 1 + 2 = 3.
    a->restartTicks = 1;
    a->SetTimer(1);
    pane.TickTimers();
    pane.TickTimers();
    EXPECT_EQ(a->timerCalls, 3);
}

TEST_F(PaneTest, ATimerHandlerMayStopOrDeleteAnotherWidget) {
    // Removes and deletes another widget in the middle of the pane's timer loop. The victim is
    // taken out of its parent first, so the parent keeps no pointer to it.
    struct Killer : Probe {
        Widget* victim = nullptr;
        void OnTimer() override {
            ++timerCalls;
            if (victim != nullptr) {
                victim->GetParent()->RemoveChild(victim);
                delete victim;
            }
        }
    };
    auto* killer = new Killer();
    // It has to come before b among the children, so that its timer is handled while b's is still
    // due.
    root->InsertChildFirst(killer, u"k");
    killer->victim = b;
    killer->SetTimer(1);
    b->SetTimer(1);
    pane.TickTimers(); // b would have fired in the same tick; it went first
    EXPECT_EQ(killer->timerCalls, 1);
    // The fixture's b now points at a deleted widget and must not be used any more.
    EXPECT_EQ(root->FindChildByName(u"b"), nullptr);
}

TEST_F(PaneTest, ClosingPopupsKeepsTheCausesChainAndSurvivesDeletions) {
    auto* menu = new Probe();
    auto* item = new Probe();
    auto* other = new Probe();
    root->AddChild(menu, u"menu");
    menu->AddChild(item, u"item");
    root->AddChild(other, u"other");
    std::vector<Widget*> closed;
    // Deletes the popup while the pane is still going through its list of popups.
    const auto closeAndDelete = [&](Widget* popup, Widget*) {
        closed.push_back(popup);
        popup->GetParent()->RemoveChild(popup);
        delete popup;
    };
    pane.RegisterPopup(menu, closeAndDelete);
    // This callback leaves its own popup alive and deletes the menu, another registered popup,
    // instead. The lookup by name keeps a second call from deleting the menu twice.
    pane.RegisterPopup(other, [&](Widget* popup, Widget*) {
        closed.push_back(popup);
        // Closing one popup takes the other with it.
        if (root->FindChildByName(u"menu") != nullptr) {
            Widget* m = root->FindChildByName(u"menu");
            root->RemoveChild(m);
            delete m;
        }
    });
    pane.ClosePopups(item);
    EXPECT_EQ(closed, std::vector<Widget*>{other}); // the menu holds the cause and stays
    // The callback did not delete this popup, so the test takes it off the pane's list before it
    // deletes it.
    pane.UnregisterPopup(other);
    root->RemoveChild(other);
    delete other;
    closed.clear();
    // Without a cause no popup is spared, so a leftover entry for the deleted menu would run its
    // callback here.
    pane.ClosePopups(nullptr);
    EXPECT_TRUE(closed.empty()); // the menu went with the other popup's close
}

TEST_F(PaneTest, DragRequestsRiseUntilAWidgetAccepts) {
    int offered = 0;
    auto handler = std::make_shared<DETAIL::tExternalFunction<UIA::TextClipBoardFormat>>();
    handler->request = [&](UIA::DragDropRequestEventData& r) {
        ++offered;
        return root->AcceptRequest(r, UIA::DropEffect::Copy);
    };
    root->AddExternalFunction(handler);
    UIA::BlockDataSource source;
    UIA::TextClipBoardFormat text(u"dragged");
    ASSERT_TRUE(source.AddFormat(text));
    UIA::DragDropRequestEventData request;
    // The point lies in a, which has no handler, so the request has to rise to the root before it
    // is offered to one.
    request.point = {12, 12};
    request.data = UIA::DataObjectRef(&source);
    request.allowedEffects = UIA::DropEffect::Copy | UIA::DropEffect::Move;
    EXPECT_TRUE(pane.OnEvent(Ev::DragOver, &request));
    EXPECT_EQ(offered, 1);
    EXPECT_EQ(request.acceptingTarget, root);
    EXPECT_EQ(request.point, (GP::Point{12, 12}));
    // The accepting widget remembers its handler for the events that follow.
    EXPECT_EQ(root->GetActiveHandler(), handler.get());
}

} // namespace
} // namespace MV::MWL
