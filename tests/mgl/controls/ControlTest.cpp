/*
 * Tests the bare control class by direct calls on controls built on the stack, with no form, frame
 * or library start. A ListenerLog gathers the id and code of what a control tells its listeners,
 * so order and count are checked together. The last test paints a probe into its own picture and
 * reads pixels back.
 */
#include "tests/mgl/MglTestSupport.h"

#include <gtest/gtest.h>

namespace MV::MGL::TEST {
namespace {

TEST(ControlTest, LayerClampAndInvalidationFlags) {
    // Both values above 7 come back as 6, not as the nearest 7, so the clamp is no plain minimum.
    for (auto [asked, stored] : {std::pair{7u, 7u}, {8u, 6u}, {200u, 6u}, {0u, 0u}}) {
        Control c;
        c.SetLayer(asked);
        EXPECT_EQ(c.GetLayer(), stored) << asked;
    }
    Control c;
    // Zero asks for everything and reads back as 0xFFFF. Taking the flags clears them, and
    // requests made between two takes are merged: 0x4 and 0x1 give 0x5.
    c.Invalidate(0);
    EXPECT_EQ(c.TakeInvalidation(), 0xFFFFu);
    EXPECT_EQ(c.TakeInvalidation(), 0u);
    c.Invalidate(0x4);
    c.Invalidate(0x1);
    EXPECT_EQ(c.TakeInvalidation(), 0x5u);
}

TEST(ControlTest, GesturesNotifyOnceAcrossNesting) {
    Control c;
    c.SetId(12);
    ListenerLog log;
    c.AddListener(&log);
    c.BeginGesture(1000, nullptr);
    c.BeginGesture(1002, nullptr);
    // The result is the depth still open: two begun, one ended, 1 left. Only the outermost begin
    // and end reach the listeners.
    EXPECT_EQ(c.EndGesture(1002, nullptr), 1);
    (void)c.EndGesture(1000, nullptr);
    (void)c.EndGesture(1000, nullptr); // no gesture left: nothing
    c.BeginGesture(1000, nullptr);
    c.EndGestureNow(0, nullptr);
    const std::vector<std::pair<std::int32_t, std::uint32_t>> expected = {
        {12, Notify::GestureBegin}, {12, Notify::GestureEnd}, {12, Notify::GestureBegin}, {12, Notify::GestureEnd}};
    EXPECT_EQ(log.events, expected);
}

TEST(ControlTest, ListenersAnswerInOrderAndMayStopTheCall) {
    Control c;
    ListenerLog first, second;
    first.answer = true;
    c.AddListener(&first);
    c.AddListener(&second);
    EXPECT_TRUE(c.NotifyListeners(Notify::Action, nullptr, true));
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_TRUE(second.events.empty());
    // Without the stop flag the second listener is asked too, and its false does not undo the
    // first one's true.
    EXPECT_TRUE(c.NotifyListeners(Notify::Action, nullptr, false));
    EXPECT_EQ(second.events.size(), 1u);
    c.RemoveListener(&first);
    EXPECT_FALSE(c.NotifyListeners(Notify::Action, nullptr, false));
}

TEST(ControlTest, HintsParametersAndHighlight) {
    Control c;
    HintRequest request;
    EXPECT_FALSE(c.HandleEvent(MglEvent::HintRequest, &request));
    c.SetHintText(u"Drive");
    EXPECT_TRUE(c.HandleEvent(MglEvent::HintRequest, &request));
    EXPECT_EQ(request.text, u"Drive");
    EXPECT_TRUE(request.storedText);

    EXPECT_FALSE(c.IsBoundToParameter());
    c.SetParameterIndex(4);
    EXPECT_TRUE(c.IsBoundTo(4));
    EXPECT_EQ(c.GetParameterIndex(1), -1);
    c.SetHighlight(4, 2);
    c.SetParameterIndex(5);
    EXPECT_EQ(c.GetHighlight(-1), 2);
    (void)c.TakeInvalidation();
    // Moving from parameter 4 to 5 kept the highlight; unbinding drops it and asks for a repaint.
    // The pending flags were taken just before, so what is read next comes from this call.
    c.SetParameterIndex(-1);
    EXPECT_EQ(c.GetHighlight(-1), 0);
    EXPECT_NE(c.TakeInvalidation(), 0u);
}

TEST(ControlTest, HighlightIsPaintedOverABoundControl) {
    UIA::Picture picture;
    ASSERT_TRUE(picture.SetSize(20, 20));
    picture.Clear(0xFF000000);
    Probe p;
    p.SetBounds({0, 0, 10, 10});
    p.SetParameterIndex(1);
    p.SetHighlight(1, 5);
    InstallHighlightPainter(true);
    p.Draw(picture, GP::Region(GP::Rect{0, 0, 5, 10}));
    InstallHighlightPainter(false);
    // 0x990000FF over black: blue 255 * 0x99 >> 8, clipped to the drawn part.
    EXPECT_EQ(picture.GetPixel(2, 2), 0x00000098u);
    // Inside the control's bounds but right of the 5-pixel region, so still the cleared black.
    EXPECT_EQ(picture.GetPixel(7, 2), 0xFF000000u);
}

} // namespace
} // namespace MV::MGL::TEST
