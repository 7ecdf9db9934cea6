#pragma once
// The fixture of the control tests: a 200 x 120 Pane whose root is a column, with free-standing controls placed
// where a test puts them, and the pointer and key events a user makes, sent through the Pane.

#include "../MwlTestSupport.h"

#include "uia/keys/KeyCodes.h"

#include <gtest/gtest.h>

namespace MV::MWL::Support {

class ControlTest : public ::testing::Test {
protected:
    ControlTest() {
        root = new Bar();
        root->Init(BarDirection::TopToBottom, nullptr);
        pane.SetSize(200, 120);
        pane.SetRoot(root, u"root", true);
        Settle(pane);
    }
    // Adds w outside the column's layout at (x, y) with the given size, and settles the Pane.
    template <class W>
    W* Place(W* w, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height) {
        w->SetFlags(WidgetFlag::SkippedByBar);
        root->AddChild(w, u"w");
        w->SetPosition(x, y);
        w->SetMinimumSize(width, height);
        w->SetSize(width, height);
        Settle(pane);
        return w;
    }
    bool Send(std::uint32_t code, UIA::MouseButtonEventData m) { return pane.OnEvent(code, &m); }
    void MoveTo(std::int32_t x, std::int32_t y) { Send(UIA::Event::MouseMove, Mouse(x, y)); }
    void DragTo(std::int32_t x, std::int32_t y) { Send(UIA::Event::MouseDrag, Mouse(x, y)); }
    void Press(std::int32_t x, std::int32_t y, std::int32_t button = UIA::MouseButtonBit::Left) {
        Send(UIA::Event::MouseButton, Mouse(x, y, button, UIA::ButtonAction::Pressed));
    }
    void Release(std::int32_t x, std::int32_t y, std::int32_t button = UIA::MouseButtonBit::Left) {
        Send(UIA::Event::MouseButton, Mouse(x, y, button, UIA::ButtonAction::Released));
    }
    void DoubleClick(std::int32_t x, std::int32_t y) {
        Send(UIA::Event::MouseButton, Mouse(x, y, UIA::MouseButtonBit::Left, UIA::ButtonAction::DoubleClick));
    }
    void Click(std::int32_t x, std::int32_t y, std::int32_t button = UIA::MouseButtonBit::Left) {
        Press(x, y, button);
        Release(x, y, button);
    }
    void Wheel(std::int32_t x, std::int32_t y, std::int32_t notchesAway) {
        UIA::WheelEventData w;
        w.x = x;
        w.y = y;
        w.delta = 120 * notchesAway;
        pane.OnEvent(UIA::Event::MouseWheel, &w);
    }
    // A key down; the modifier bits go with the code.
    bool Key(std::uint32_t key, bool first = true) {
        UIA::KeyEventData k;
        k.key = key;
        k.firstPress = first ? 1 : 0;
        return pane.OnEvent(UIA::Event::KeyDown, &k);
    }
    // Makes w the Pane's input widget, so that keys go to it first.
    void GiveKeys(Widget* w) {
        w->SetFlags(WidgetFlag::AcceptsInput);
        pane.SetInputWidget(w);
    }
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i)
            pane.TickTimers();
    }

    MwlLibrary library;
    TestPane pane;
    Bar* root = nullptr;
};

} // namespace MV::MWL::Support
