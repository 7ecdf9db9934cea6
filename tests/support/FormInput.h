/*
 * Lets a fixture play user input to its form manager without a window. Each call fills the event
 * record for one kind of input and passes its address to ProcessEvent at once, so the record lives
 * only for that call. Most calls return the manager's answer, while Drag and Tick drop it.
 */
#pragma once
// Input as the window system hands it to a form manager: presses, moves, drags, the wheel, keys, typed text and timer
// ticks, in the manager's window coordinates. A fixture with a `manager` member derives from FormInput<itself>.

#include "mgl/src/Forms/FormManager.h"

#include "gp/geometry/Point.h"
#include "uia/events/Events.h"

#include <cstdint>
#include <string>

namespace MV::TEST {

template <class Fixture>
struct FormInput {
    bool Button(std::int32_t x, std::int32_t y, std::int32_t action, std::int32_t button = UIA::MouseButtonBit::Left,
                std::uint32_t modifiers = 0) {
        UIA::MouseButtonEventData click;
        click.x = x;
        click.y = y;
        click.modifiers = modifiers;
        click.button = button;
        click.action = action;
        return Manager().ProcessEvent(UIA::Event::MouseButton, &click);
    }
    bool Press(std::int32_t x, std::int32_t y, std::int32_t button = UIA::MouseButtonBit::Left) {
        return Button(x, y, UIA::ButtonAction::Pressed, button);
    }
    bool Release(std::int32_t x, std::int32_t y, std::int32_t button = UIA::MouseButtonBit::Left) {
        return Button(x, y, UIA::ButtonAction::Released, button);
    }
    bool Move(std::int32_t x, std::int32_t y, std::uint32_t modifiers = 0) {
        UIA::MouseEventData move{x, y, modifiers};
        return Manager().ProcessEvent(UIA::Event::MouseMove, &move);
    }
    // Sends a single move, straight to the end point and with the default left button. A test that
    // needs points in between must call Press, Move and Release itself.
    void Drag(GP::Point from, GP::Point to) {
        Press(from.x, from.y);
        Move(to.x, to.y);
        Release(to.x, to.y);
    }
    bool Wheel(std::int32_t x, std::int32_t y, std::int32_t delta, std::uint32_t modifiers = 0) {
        UIA::WheelEventData wheel;
        wheel.x = x;
        wheel.y = y;
        wheel.modifiers = modifiers;
        wheel.delta = delta;
        return Manager().ProcessEvent(UIA::Event::MouseWheel, &wheel);
    }
    bool Key(std::uint32_t key) {
        UIA::KeyEventData data;
        data.key = key;
        return Manager().ProcessEvent(UIA::Event::KeyDown, &data);
    }
    // The event carries a pointer to this by-value copy, which is gone when the call returns.
    bool Type(std::u16string text) { return Manager().ProcessEvent(UIA::Event::Character, &text); }
    // Each tick is a separate event with a zeroed record; a count of zero or less sends none.
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            UIA::TimerEventData tick{};
            Manager().ProcessEvent(UIA::Event::Timer, &tick);
        }
    }

private:
    // The cast holds only if Fixture really derives from FormInput<Fixture>, and `manager` must be
    // accessible from this base.
    MGL::FormManager& Manager() { return static_cast<Fixture*>(this)->manager; }
};

} // namespace MV::TEST
