#pragma once
// The curve of a two-band equaliser with a free handle per band: across is the band's frequency, up its gain.
// Dragging a handle sets both at once as one undoable edit; a double click resets the handle to the middle, with
// Ctrl both handles. The parametric and the shelving equaliser differ only in their parameters' names and in the
// order in which their tooltip sees the events.

#include "gui/controls/eq/EqCurveControl.h"

#include <array>

namespace MV::TAV::GUI {

class EQ_HandleControl : public EqCurveControl {
public:
    static constexpr int kHandles = 2;
    // Half the side of the square around a handle's centre that grabs it.
    static constexpr std::int32_t kGrabReach = 16;
    static constexpr std::uint32_t kCurveColour = 0xFFFFFFFF;
    static constexpr std::uint32_t kFillColour = 0xFFADACAD;
    // A handle's position when reset: the middle of both ranges.
    static constexpr float kResetValue = 0.5f;

    void SetForm(MGL::Form* form) override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] std::int32_t GetParameterIndexAt(std::int32_t x, std::int32_t y) const override;
    bool GetHintText(std::u16string& text) const override;
    [[nodiscard]] bool HasHint() const override { return true; }

    // The handle whose square holds the point, handle 0 first; -1 for none.
    [[nodiscard]] int HandleAt(std::int32_t x, std::int32_t y) const;
    // The handle's centre as drawn.
    [[nodiscard]] GP::Point HandleCentre(int handle) const;
    [[nodiscard]] int GetActiveHandle() const { return activeHandle; }

protected:
    // Long names: gain of handle 0, frequency of handle 0, gain of handle 1, frequency of handle 1.
    [[nodiscard]] virtual std::array<std::u16string_view, 4> ParameterNames() const = 0;
    [[nodiscard]] std::vector<std::u16string_view> BoundNames() const override;
    [[nodiscard]] GP::Rect HighlightStrip(std::size_t n) const override;

    [[nodiscard]] COMP::FloatParameter* Gain(int handle) const { return Bound(static_cast<std::size_t>(handle) * 2); }
    [[nodiscard]] COMP::FloatParameter* Frequency(int handle) const {
        return Bound(static_cast<std::size_t>(handle) * 2 + 1);
    }
    // The mouse and the capture loss; true when consumed.
    bool HandleMouse(std::uint32_t code, void* data);
    [[nodiscard]] std::u16string HandleText(int handle) const;

private:
    void ResetHandle(int handle);

    int activeHandle = -1;
    std::int32_t pressX = 0;
    std::int32_t pressY = 0;
};

class EQ_ParamControl : public EQ_HandleControl {
public:
    static constexpr const char* kClassName = "ParamEQ";
    bool HandleEvent(std::uint32_t code, void* data) override;

protected:
    [[nodiscard]] std::array<std::u16string_view, 4> ParameterNames() const override {
        return {u"Gain 1", u"Freq 1", u"Gain 2", u"Freq 2"};
    }
};

class EQ_ShelfControl : public EQ_HandleControl {
public:
    static constexpr const char* kClassName = "ShelfEQ";
    bool HandleEvent(std::uint32_t code, void* data) override;

protected:
    [[nodiscard]] std::array<std::u16string_view, 4> ParameterNames() const override {
        return {u"Lo Gain", u"Lo Freq", u"Hi Gain", u"Hi Freq"};
    }
};

} // namespace MV::TAV::GUI
