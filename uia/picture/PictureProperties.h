#pragma once
// How a picture is drawn rather than its pixels: whether copies from it blend, how its animation frames are laid out
// and how many there are, and which borders keep their size when it is drawn into a larger rectangle. Stored as a
// 33-byte record next to each picture resource.

#include "gp/storage/Stream.h"

#include <cstdint>

namespace MV::UIA {

enum class FrameLayout : std::int32_t { Vertical = 1, Horizontal = 2 };

namespace FixedBorder {
constexpr std::int32_t TopBottom = 1; // the top and bottom borders are not stretched
constexpr std::int32_t LeftRight = 2; // the left and right borders are not stretched
} // namespace FixedBorder

class PictureProperties {
public:
    static constexpr std::int32_t kRecordVersion = 1;
    static constexpr std::size_t kRecordSize = 33;

    PictureProperties() = default;
    PictureProperties(const PictureProperties&) = default;
    PictureProperties& operator=(const PictureProperties&) = default;
    virtual ~PictureProperties() = default;

    // Every setter stores its value and then calls OnChanged.
    virtual void SetAlpha(std::int32_t value);
    virtual void SetHorizontalFrames(bool horizontal);
    virtual void SetFrameLayout(std::int32_t layout);
    virtual void SetFrameCount(std::int32_t count);
    virtual void SetFixedVertical(bool fixed);
    virtual void SetFixedHorizontal(bool fixed);
    virtual void SetFixedTop(std::int32_t pixels);
    virtual void SetFixedBottom(std::int32_t pixels);
    virtual void SetFixedLeft(std::int32_t pixels);
    virtual void SetFixedRight(std::int32_t pixels);
    // The version is skipped and not checked; a short stream leaves what the reads gave. Always true.
    virtual bool Read(GP::Stream& stream);
    virtual bool Write(GP::Stream& stream);
    virtual void OnChanged() {}

    [[nodiscard]] bool HasAlpha() const { return alpha_ != 0; }
    [[nodiscard]] std::int32_t GetAlpha() const { return alpha_; }
    [[nodiscard]] std::int32_t GetFrameLayout() const { return frameLayout_; }
    [[nodiscard]] bool HasHorizontalFrames() const {
        return frameLayout_ != static_cast<std::int32_t>(FrameLayout::Vertical);
    }
    [[nodiscard]] std::int32_t GetFrameCount() const { return frameCount_; }
    [[nodiscard]] std::int32_t GetFixedFlags() const { return fixedFlags_; }
    [[nodiscard]] std::int32_t GetFixedTop() const { return fixedTop_; }
    [[nodiscard]] std::int32_t GetFixedBottom() const { return fixedBottom_; }
    [[nodiscard]] std::int32_t GetFixedLeft() const { return fixedLeft_; }
    [[nodiscard]] std::int32_t GetFixedRight() const { return fixedRight_; }

protected:
    std::int32_t alpha_ = 0;
    std::int32_t frameLayout_ = static_cast<std::int32_t>(FrameLayout::Vertical);
    std::int32_t frameCount_ = 0;
    std::int32_t fixedFlags_ = 0;
    std::int32_t fixedTop_ = 0;
    std::int32_t fixedBottom_ = 0;
    std::int32_t fixedLeft_ = 0;
    std::int32_t fixedRight_ = 0;
};

} // namespace MV::UIA
