#pragma once
// The plain push button: turns presses, clicks, double clicks, right clicks, a resting pointer, a held-down press
// (auto-repeat) and the Tab and Return keys into calls of its owner's functions. It carries no value; its look in
// each state comes from the stylesheets. Timing is in ticks of the Pane's timer.

#include "driver/mwl/controls/TextPanel.h"

#include "uia/events/Events.h"

#include <functional>

namespace MV::MWL {

// What the click, double-click and press functions are told.
struct ButtonEvent {
    ButtonEvent() = default;
    // From a key event: its modifier bits; first unless the key is auto-repeating.
    explicit ButtonEvent(const UIA::KeyEventData& key)
        : modifiers(key.key & 0xFF000000u)
        , first(key.firstPress != 0) {}
    ButtonEvent(const UIA::MouseEventData& mouse, bool isDouble)
        : modifiers(mouse.modifiers)
        , first(true)
        , isDouble(isDouble) {}

    std::uint32_t modifiers = 0;
    bool first = false;
    bool isDouble = false; // the click that completes a double click
};

namespace ReturnAction {
constexpr std::int32_t None = 0;
constexpr std::int32_t Click = 1;
constexpr std::int32_t DoubleClick = 2;
} // namespace ReturnAction

class Button : public TextPanel<Button> {
public:
    Button() = default;
    ~Button() override;

    static constexpr std::u16string_view kTypeName = u"Button";
    [[nodiscard]] std::u16string_view StyleName() const override { return kTypeName; }
    // Takes button 1, shows the over state, tracks the held pointer outside; paints panel and caption.
    Button& Init(std::u16string_view caption, const char* styleClass);

    void OnInput(std::uint32_t code, const UIA::MouseButtonEventData* data) override;
    bool OnKey(std::uint32_t code, void* data) override;
    void OnTimer() override;

    std::function<void(const ButtonEvent&, const UIA::MouseButtonEventData&)> onPressed;
    std::function<void(const ButtonEvent&)> onClicked;
    std::function<void(const ButtonEvent&)> onDoubleClicked;
    std::function<void()> onHover;
    std::function<void(const UIA::MouseButtonEventData&)> onRightClicked;
    std::function<void(bool shift)> onTab;
    // Every auto-repeat tick while the left button stays down.
    std::function<void()> onHoldRepeat;

    std::int32_t returnAction = ReturnAction::None;
    // Ticks between the pointer entering and the hover function; 0 calls it at once.
    std::int32_t hoverDelay = 0;

private:
    // A delayed hover call is made now, then the timer is set to ticks (0 stops it).
    void SettleHover(std::int32_t ticks);
    void Press(const UIA::MouseButtonEventData& data);

    bool doubleFlag_ = false;
    bool hoverPending_ = false;
};

// A caption and nothing else: no pointer presses, no keys.
class Label : public TextPanel<Label> {
public:
    static constexpr std::u16string_view kTypeName = u"Label";
    [[nodiscard]] std::u16string_view StyleName() const override { return kTypeName; }
    Label& Init(std::u16string_view text, const char* styleClass);
};

} // namespace MV::MWL
