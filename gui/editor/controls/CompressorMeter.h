#pragma once
// The gain-reduction meter of the compressors: a level meter whose lit and unlit pictures are exchanged, so that it
// fills from the top as the reduction grows, with no clip indicator.

#include "gui/controls/meters/LevelMeter.h"

namespace MV::TAV::GUI {

class CompressorMeter final : public LevelMeter {
public:
    static constexpr const char* kClassName = "CompressorMeter";
    static constexpr std::int32_t kUnlitPicture = 243;
    static constexpr std::int32_t kLitPicture = 241;

    [[nodiscard]] std::int32_t GetOffPicture() const override { return kUnlitPicture; }
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return kUnlitPicture; }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return kUnlitPicture; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return kLitPicture; }
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return kLitPicture; }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return kLitPicture; }
    [[nodiscard]] std::int32_t GetClipHeight() const override { return 0; }
    [[nodiscard]] std::int32_t GetClipWidth() const override { return 0; }
    [[nodiscard]] bool HasClipIndicator() const override { return false; }
};

} // namespace MV::TAV::GUI
