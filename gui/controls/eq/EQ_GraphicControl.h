#pragma once
// The graphic equaliser's curve: eight bands side by side, each with a handle on the curve at its middle. Pressing
// in a band sets its gain from the pointer's height and dragging keeps setting it; a double click flattens the
// band, with Ctrl all eight.

#include "gui/controls/eq/EqCurveControl.h"

#include <array>

namespace MV::TAV::GUI {

class EQ_GraphicControl : public EqCurveControl {
public:
    static constexpr const char* kClassName = "GraphicEQ";
    static constexpr int kBands = 8;
    // The gain of a flat band.
    static constexpr float kFlatGain = 0.5f;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(MGL::Form* form) override;
    void SetBounds(const GP::Rect& rect) override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] std::int32_t GetParameterIndexAt(std::int32_t x, std::int32_t y) const override;

    bool GetHintText(std::u16string& text) const override;
    [[nodiscard]] bool HasHint() const override { return activeBand != -1; }

    // -1 outside the bands.
    [[nodiscard]] int BandAt(std::int32_t x) const;
    [[nodiscard]] int GetActiveBand() const { return activeBand; }
    // Nine absolute x: band i covers [edge i, edge i + 1).
    [[nodiscard]] const std::array<std::int32_t, kBands + 1>& GetBandEdges() const { return bandEdges; }
    [[nodiscard]] std::int32_t BandMiddle(int band) const;

protected:
    [[nodiscard]] std::vector<std::u16string_view> BoundNames() const override;
    [[nodiscard]] GP::Rect HighlightStrip(std::size_t n) const override;
    void OnAudioSet() override { ComputeBandEdges(); }

private:
    void ComputeBandEdges();
    bool HandleButton(const UIA::MouseButtonEventData& mouse);

    std::array<std::int32_t, kBands + 1> bandEdges{};
    int activeBand = -1;
};

} // namespace MV::TAV::GUI
