#pragma once
// The title bar's meters. TitleBarLevelMeter2 is a label whose picture is the lit meter: it paints the control
// behind it (the unlit well) and then its picture up to the level, falling back by a thirtieth per update.
// HorizontalLevelMeter and CPULevelMeter are segment meters that fill from left to right.
//
// Threads: GUI thread only.

#include "gui/controls/meters/LevelMeter.h"
#include "mgl/src/Controls/LabelControl.h"

namespace MV::TAV::GUI {

class TitleBarLevelMeter2 final : public MGL::LabelControl {
public:
    static constexpr const char* kClassName = "TitleBarLevelMeter2";
    // Below this a level counts as silence.
    static constexpr float kSilence = 1e-11f;
    // The most a level falls per update (40 ms): from full to nothing in 1.2 s.
    static constexpr float kFallPerUpdate = 1.0f / 30.0f;
    // Painted where no background control is given.
    static constexpr std::uint32_t kEmptyColour = 0xFF000000;

    // The control painted behind the meter, not owned; null for none. It must stay on the same form.
    void SetBackground(MGL::Control* control) { background = control; }
    // 0 .. 1 (values outside are bounded); a rise shows at once, a fall by at most kFallPerUpdate.
    void SetLevel(float x);
    [[nodiscard]] float GetLevel() const { return level; }

    void Paint(UIA::Picture& picture) override;
    void DetachFromForm() override;

private:
    float level = 0.0f;
    MGL::Control* background = nullptr;
};

class HorizontalLevelMeter : public LevelMeter {
public:
    static constexpr const char* kClassName = "HorizontalLevelMeter";

    [[nodiscard]] std::int32_t GetOffPicture() const override { return 604; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return 605; }
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return 604; }
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return 606; }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return 604; }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return 607; }
    [[nodiscard]] bool IsVertical() const override { return false; }
};

// The processing load: one colour all the way, since a high load is no clip.
class CPULevelMeter final : public LevelMeter {
public:
    static constexpr const char* kClassName = "CPULevelMeter";

    [[nodiscard]] std::int32_t GetOffPicture() const override { return 608; }
    [[nodiscard]] std::int32_t GetOnPicture() const override { return 606; }
    [[nodiscard]] std::int32_t GetWarnOffPicture() const override { return 608; }
    [[nodiscard]] std::int32_t GetWarnOnPicture() const override { return 606; }
    [[nodiscard]] std::int32_t GetClipOffPicture() const override { return 608; }
    [[nodiscard]] std::int32_t GetClipOnPicture() const override { return 606; }
    [[nodiscard]] bool IsVertical() const override { return false; }
};

} // namespace MV::TAV::GUI
