#pragma once
// What a window paints through: the window's back buffer and the rectangle being repainted. The back end hands one
// out with event 1000002 (Paint); after the handlers return, the repainted part of the back buffer goes to the
// screen. It also keeps the text mode its users set (alignment and background bits).

#include "gp/geometry/Rect.h"

#include <cstdint>

namespace MV::UIA {

class Picture;

namespace TextMode {
constexpr std::uint32_t Left = 1, Right = 2, Centre = 3;
constexpr std::uint32_t Top = 4, Bottom = 8, Baseline = 12;
constexpr std::uint32_t Opaque = 16, Transparent = 32;
constexpr std::uint32_t Default = Left | Top | Opaque;
} // namespace TextMode

class DeviceContext {
public:
    DeviceContext() = default;
    DeviceContext(const DeviceContext&) = delete;
    DeviceContext& operator=(const DeviceContext&) = delete;
    virtual ~DeviceContext() = default;

    void Attach(Picture* target, const GP::Rect& paintRect);
    void Detach();
    [[nodiscard]] bool IsAttached() const { return target_ != nullptr; }
    [[nodiscard]] Picture* GetTarget() const { return target_; }
    // The rectangle being repainted, in client coordinates.
    [[nodiscard]] const GP::Rect& GetPaintRect() const { return paintRect_; }

    void SetOrigin(std::int32_t x, std::int32_t y) {
        originX_ = x;
        originY_ = y;
    }

    // Copies one frame of the picture (alpha ignored) to (x, y) plus the origin. False when nothing was drawn.
    bool DrawPictureFrame(std::int32_t x, std::int32_t y, const Picture& picture, std::int32_t frame,
                          const GP::Rect* sourceRect = nullptr);
    // Copies the part of the picture under the paint rectangle (all of it when that has a right or bottom of 0).
    void DrawPaintRegion(const Picture& picture);
    void DrawPicture(const Picture& picture) { DrawPaintRegion(picture); }

    // Keeps the mode; a mode whose alignment bits name no alignment changes nothing. True when it changed.
    bool SetTextMode(std::uint32_t mode);
    [[nodiscard]] std::uint32_t GetTextMode() const { return textMode_; }

private:
    Picture* target_ = nullptr;
    GP::Rect paintRect_{};
    std::int32_t originX_ = 0;
    std::int32_t originY_ = 0;
    std::uint32_t textMode_ = TextMode::Default;
};

} // namespace MV::UIA
