#pragma once
// The faces of the rack's input and output stages, laid out as the input and output strips of a desk. Audio In:
// which inputs feed the rack, the input gain, the noise gate with its threshold, lamp and learn button, and the
// input meters. Audio Out: the sound's preset volume with its learn button, the master volume, the limiter and its
// lamp, and the output meters. Neither has a name edit or a preset menu.
//
// Threads: GUI thread. The meters are filled on the view's tick from peaks the audio thread holds.

#include "components/framework/ui/ViewTable.h"

namespace MV::TAV::COMP {

namespace StageControl {
constexpr std::int32_t kLeftMeter = 51;
constexpr std::int32_t kRightMeter = 52;
constexpr std::int32_t kThreshold = 44;
constexpr std::int32_t kLearn = 45;
} // namespace StageControl

inline constexpr ViewBinding kAudioInBindings[] = {
    {40, u"Left Channel", Binding::Switch},
    {41, u"Right Channel", Binding::Switch},
    {42, u"Input Gain"},
    {43, u"Gate On/Off", Binding::Switch},
    {StageControl::kThreshold, u"Gate Threshold"},
    {StageControl::kLearn, u"Learn", Binding::Switch},
    {46, u"Lamp", Binding::Display},
};
inline constexpr ViewRow kAudioInView{kAudioInBindings};

// While the gate learns, the threshold is the gate's to set: its knob rests until the learned value arrives.
class AudioInMidUI final : public TableView<kAudioInView> {
public:
    void BindControls() override;
    void OnTimer(std::int32_t elapsed) override;

private:
    void ShowLearning();
    bool learning = false;
};

inline constexpr ViewBinding kAudioOutBindings[] = {
    {7, u"Preset Volume"},
    {12, u"Master Volume"},
    {84, u"Lamp", Binding::Display},
    {104, u"Limiter On/Off", Binding::Switch},
    {112, u"Learn Volume", Binding::Switch},
};
inline constexpr ViewRow kAudioOutView{kAudioOutBindings};

class AudioOutMidUI final : public TableView<kAudioOutView> {
public:
    void BindControls() override;
    // Takes the rack's held output peaks (and resets them) for the two meters.
    void OnTimer(std::int32_t elapsed) override;
};

inline constexpr ComponentViews kAudioInViews{.small = &MakeView<BareView>, .mid = &MakeView<AudioInMidUI>};
inline constexpr ComponentViews kAudioOutViews{
    .small = &MakeView<BareView>, .mid = &MakeView<AudioOutMidUI>, .big = &MakeView<AudioOutMidUI>};

// Shows the square root of a held peak (at most 1) on a level meter of the view; nothing without one.
void ShowPeak(ComponentUI& view, std::int32_t meterId, float peak);

} // namespace MV::TAV::COMP
