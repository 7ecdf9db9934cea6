#pragma once
// The preset volume's strip. The volume and its learn button belong to Audio Out, which keeps them with every
// sound; the strip binds them there. Its meters show the output with a clip mark each.
//
// Threads: GUI thread; the meters are filled on the tick from the peaks the audio thread holds.

#include "components/framework/ui/ViewTable.h"

namespace MV::TAV::COMP {

namespace PresetVolumeControl {
constexpr std::int32_t kVolume = 1;
constexpr std::int32_t kLearn = 3;
constexpr std::int32_t kLeftMeter = 14;
constexpr std::int32_t kRightMeter = 15;
constexpr std::int32_t kLeftClip = 22;
constexpr std::int32_t kRightClip = 25;
constexpr float kClipLevel = 0.95f;
} // namespace PresetVolumeControl

class PresetVolumeSmallUI final : public ComponentUI {
public:
    void BindControls() override;
    void OnTimer(std::int32_t elapsed) override;
    // Binds in code: its parameters are another component's.
    [[nodiscard]] std::int32_t GetDeclaredBindingCount() const override { return -1; }
};

inline constexpr ComponentViews kPresetVolumeViews{.small = &MakeView<PresetVolumeSmallUI>};

} // namespace MV::TAV::COMP
