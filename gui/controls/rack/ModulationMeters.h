#pragma once
// Meters of the modulator and tool views: a modulator's output as a bar lit from its centre, and the pedal
// compressor's gain reduction.

#include "gui/controls/meters/LevelMeter.h"

namespace MV::TAV::COMP {
class Modulator;
}

namespace MV::TAV::GUI {

// Follows a modulation output (-1..1) on every timer tick; a modulator whose audio is off shows the centre.
class ModulationLevelMeter final : public LevelMeter {
public:
    static constexpr const char* kClassName = "ModulationLevelMeter";
    static constexpr std::int32_t kTimerId = 12;
    // Never reached: the bar has no warning or clip segments.
    static constexpr float kUnreachable = 100.0f;

    ModulationLevelMeter();

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;

    [[nodiscard]] std::int32_t GetOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return 170; }
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetSegmentHeight() const override { return 11; }
    [[nodiscard]] std::int32_t GetSegmentWidth() const override { return 2; }
    [[nodiscard]] bool IsVertical() const override { return false; }
    [[nodiscard]] bool HasClipIndicator() const override { return false; }

    // Set by the owning view: the first modulation output of the modulator's unit.
    void SetSource(const COMP::Modulator* output) { source = output; }

private:
    const COMP::Modulator* source = nullptr;
};

// The pedal compressor's gain reduction: one picture for every segment, lit by the base's level.
class PedalCompressorMeter final : public LevelMeter {
public:
    static constexpr const char* kClassName = "PedalCompressorMeter";
    static constexpr float kClipLevel = 2.0f;

    PedalCompressorMeter() { SetClipLevel(kClipLevel); }

    [[nodiscard]] std::int32_t GetOffPicture() const override { return 934; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return GetOffPicture(); }
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return GetOnPicture(); }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return GetOffPicture(); }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return GetOnPicture(); }
    [[nodiscard]] std::int32_t GetSegmentHeight() const override { return 2; }
    [[nodiscard]] std::int32_t GetSegmentWidth() const override { return 11; }
    [[nodiscard]] std::int32_t GetClipHeight() const override { return GetSegmentHeight(); }
    [[nodiscard]] std::int32_t GetClipWidth() const override { return GetSegmentWidth(); }
    [[nodiscard]] bool IsVertical() const override { return true; }
    [[nodiscard]] bool HasClipIndicator() const override { return false; }
};

} // namespace MV::TAV::GUI
