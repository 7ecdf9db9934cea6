#pragma once
// The segmented bar meter of the component views: a row or column of small picture segments lit up to the level,
// with warning segments above a threshold, a clip indicator that holds for a while, and a fall-back per update.
// The owner pushes a level on every update; the meter reads nothing itself. Each look of the family is a subclass
// that answers the virtual questions (pictures, segment size, orientation, decay) differently.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Detail/PanelItem.h"

#include <array>
#include <cstdint>

namespace MV::TAV::GUI {

class LevelMeter : public MGL::Control {
public:
    static constexpr const char* kClassName = "LevelMeter";
    // A picture id that leaves its segment empty.
    static constexpr std::int32_t kNoPicture = -1;
    static constexpr float kDefaultWarnLevel = 0.72f;
    static constexpr float kDefaultClipLevel = 0.95f;
    // A thirtieth of the bar per update: a full bar empties in about a second at 30 updates per second.
    static constexpr float kDefaultDecay = 1.0f / 30.0f;
    // Levels below this are silence.
    static constexpr float kSilence = 1e-11f;

    LevelMeter() = default;
    ~LevelMeter() override;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;

    // Picture ids of the PICTURE map; kNoPicture for none.
    [[nodiscard]] virtual std::int32_t GetOffPicture() const { return 241; }
    [[nodiscard]] virtual std::int32_t GetOnPicture() const { return 243; }
    [[nodiscard]] virtual std::int32_t GetWarnOffPicture() const { return 241; }
    [[nodiscard]] virtual std::int32_t GetWarnOnPicture() const { return 242; }
    [[nodiscard]] virtual std::int32_t GetClipOffPicture() const { return 241; }
    [[nodiscard]] virtual std::int32_t GetClipOnPicture() const { return 244; }
    // Pixels per segment along the bar, and the clip indicator's band, vertical and horizontal.
    [[nodiscard]] virtual std::int32_t GetSegmentHeight() const { return 2; }
    [[nodiscard]] virtual std::int32_t GetSegmentWidth() const { return 2; }
    [[nodiscard]] virtual std::int32_t GetClipHeight() const { return 4; }
    [[nodiscard]] virtual std::int32_t GetClipWidth() const { return 4; }
    [[nodiscard]] virtual bool IsVertical() const { return true; }
    [[nodiscard]] virtual bool HasClipIndicator() const { return true; }
    // The most the shown level falls per update, as a fraction of the bar.
    [[nodiscard]] virtual float GetDecay() const { return decay; }
    // Updates the clip indicator stays lit after the last clipping level.
    [[nodiscard]] virtual std::int32_t GetClipHoldUpdates() const {
        return static_cast<std::int32_t>(GetDecay() * 2000.0f);
    }

    // GUI thread, once per update of the owner: the level as a fraction of the bar (clipped to 0..1). The bar rises
    // at once and falls by at most the decay; a call that changes nothing shown redraws nothing.
    void SetLevel(float level);
    void SetWarnLevel(float level);
    void SetClipLevel(float level);
    void SetDecay(float perUpdate) { decay = perUpdate; }
    // The lit part runs from the bar's centre to the level.
    void SetBipolar(bool on) { bipolar = on; }

    [[nodiscard]] float GetLevel() const { return level; }
    [[nodiscard]] float GetWarnLevel() const { return warnLevel; }
    [[nodiscard]] float GetClipLevel() const { return clipLevel; }
    [[nodiscard]] bool IsBipolar() const { return bipolar; }
    [[nodiscard]] std::int32_t GetClipHold() const { return clipHold; }

private:
    enum Segment : std::size_t { kOff, kOn, kWarnOff, kWarnOn, kClipOff, kClipOn, kSegmentKinds };

    void DrawSegment(UIA::Picture& picture, Segment which, std::int32_t x, std::int32_t y) const;
    void PaintVertical(UIA::Picture& picture, const GP::Rect& r) const;
    void PaintHorizontal(UIA::Picture& picture, const GP::Rect& r) const;

    std::array<MGL::DETAIL::PanelItem, kSegmentKinds> items;
    float level = 0.0f;
    float warnLevel = kDefaultWarnLevel;
    float clipLevel = kDefaultClipLevel;
    bool bipolar = false;
    float decay = kDefaultDecay;
    std::int32_t clipHold = 0;
};

} // namespace MV::TAV::GUI
