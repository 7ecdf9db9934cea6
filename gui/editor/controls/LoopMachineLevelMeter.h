#pragma once
// The loop station's level meters, on its face and on the live page: a horizontal bar in one colour, since a loop's
// level has no warning zone; the clip indicator stays, lit by the base's peak hold. The warning and clip levels lie
// beyond anything a level reaches.

#include "gui/editor/panels/TitleBarMeters.h"

namespace MV::TAV::GUI {

class LoopMachineLevelMeter : public HorizontalLevelMeter {
public:
    static constexpr const char* kClassName = "LoopMachineLevelMeter";
    static constexpr std::int32_t kSegmentPicture = 7;
    static constexpr float kUnreachable = 100.0f;

    LoopMachineLevelMeter() {
        SetWarnLevel(kUnreachable);
        SetClipLevel(kUnreachable);
    }

    [[nodiscard]] std::int32_t GetOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return kSegmentPicture; }
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return kNoPicture; }
    [[nodiscard]] std::int32_t GetSegmentHeight() const override { return 2; }
    [[nodiscard]] std::int32_t GetSegmentWidth() const override { return 2; }
    [[nodiscard]] std::int32_t GetClipHeight() const override { return 4; }
    [[nodiscard]] std::int32_t GetClipWidth() const override { return 4; }
    [[nodiscard]] bool IsVertical() const override { return false; }
    [[nodiscard]] bool HasClipIndicator() const override { return true; }
};

// The live page's loop meter: finer segments in the live page's colour.
class LiveLoopMachineLevelMeter final : public LoopMachineLevelMeter {
public:
    static constexpr const char* kClassName = "LiveLoopMachineLevelMeter";
    static constexpr std::int32_t kLiveSegmentPicture = 1377;

    [[nodiscard]] std::int32_t GetOnPicture() const override { return kLiveSegmentPicture; }
    [[nodiscard]] std::int32_t GetSegmentWidth() const override { return 1; }
};

} // namespace MV::TAV::GUI
