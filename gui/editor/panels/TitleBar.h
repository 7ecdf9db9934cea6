#pragma once
// The title bar over the editor: the instance's input and output levels with clip lamps, the input's channel
// switches, gain and noise gate, the output's volume and limiter, audio on or bypassed, the rack at twice the
// host's rate, and a text with the processing load or the audio's state. It comes in two widths with their own
// control ids (beside the left column, and over the rack alone); the form manager says which before loading.
// It binds its knobs and switches to the fixed input and output components once the database is known and
// refreshes everything else on every tick.
//
// Threads: GUI thread only. The peaks are raised by the audio thread and read and reset here without a lock.

#include "gui/editor/forms/PanelInterfaces.h"

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <array>
#include <cstdint>
#include <string>

namespace MV::TAV::COMP {
class ParameterBase;
}

namespace MV::TAV::GUI {

class TitleBarLevelMeter2;

class TitleBar final : public MGL::Form, public DB::DatabaseOwner, public MGL::ControlListener, public TitleBarPanel {
public:
    static constexpr const char* kClassName = "TitleBar";
    static constexpr std::int32_t kWideFormId = 249;
    static constexpr std::int32_t kNarrowFormId = 250;
    // A level above this lights its clip lamp for kClipHoldUpdates ticks (1 s).
    static constexpr float kClipThreshold = 0.95f;
    static constexpr std::int32_t kClipHoldUpdates = 25;
    // The gate's threshold knob covers the lower two thirds of the gate's scale.
    static constexpr float kGateThresholdMaximum = 2.0f / 3.0f;

    enum Meter : std::size_t { kInLeft, kInRight, kOutLeft, kOutRight, kMeterCount };

    // The ids of one layout.
    struct Layout {
        std::array<std::int32_t, kMeterCount> meters;
        std::array<std::int32_t, kMeterCount> clipLamps;
        std::int32_t inBackground, outBackground;
        std::int32_t channelLabelLeft, channelLabelRight;
        std::int32_t stateText, hiRes;
        std::array<std::int32_t, 3> aboutAreas; // 0: none
        std::int32_t limiterLamp1, limiterLamp2, displayOnly1, displayOnly2;
        std::int32_t gateThreshold, gateSwitch;
    };
    static constexpr Layout kWide{
        {26, 28, 27, 29}, {30, 31, 33, 32}, 25, 24, 37, 42, 49, 5, {11, 12, 14}, 106, 108, 107, 109, 13, 16};
    static constexpr Layout kNarrow{
        {31, 29, 32, 30}, {34, 33, 36, 35}, 27, 28, 44, 45, 50, 14, {11, 13, 0}, 105, 108, 107, 109, 16, 19};
    enum ControlId : std::int32_t {
        kLiveMode = 1,
        kAudio = 2,
        kOutputVolume = 10,
        kInputGain = 15,
        kChannelLeft = 20,
        kChannelRight = 21,
        kLimiter = 22,
    };

    TitleBar() = default;
    ~TitleBar() override = default;

    // TitleBarPanel. Set after loading, the bar takes the controls of its new layout.
    void SetNarrow(bool on) override;
    [[nodiscard]] bool IsNarrow() const { return narrow; }
    [[nodiscard]] const Layout& GetLayout() const { return narrow ? kNarrow : kWide; }

    bool HandleEvent(std::uint32_t code, void* data) override;
    void OnLoaded() override;
    void OnDatabaseSet() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    void UpdateMeters();
    void UpdateChannelSwitches();
    void UpdateStateText();
    [[nodiscard]] std::int32_t GetClipHold(Meter meter) const { return clipHold[meter]; }
    [[nodiscard]] bool IsBound() const { return bound; }

private:
    void FetchControls();
    void Bind();
    [[nodiscard]] int GetPlayMode() const;
    [[nodiscard]] COMP::ParameterBase* InputParameter(std::u16string_view id, bool byName = false) const;
    [[nodiscard]] COMP::ParameterBase* OutputParameter(std::u16string_view id) const;

    std::array<TitleBarLevelMeter2*, kMeterCount> meters{};
    std::array<MGL::Control*, kMeterCount> clipLamps{};
    std::array<std::int32_t, kMeterCount> clipHold{};
    COMP::ParameterBase* leftChannelParameter = nullptr;
    COMP::ParameterBase* rightChannelParameter = nullptr;
    COMP::ParameterBase* limiterLampParameter = nullptr;
    MGL::Control* limiterSwitch = nullptr;
    bool bound = false;
    bool narrow = false;
};

} // namespace MV::TAV::GUI
