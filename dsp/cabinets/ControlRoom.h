#pragma once
// A control-room mixer over one multi-microphone cabinet set-up: up to eight microphone channels with fader, pan,
// mute and solo, mixed into a stereo impulse response (stereo as soon as an audible channel is panned off centre).

#include "dsp/cabinets/CabinetSetups.h"
#include "dsp/cabinets/ConvolutionCabBase.h"

#include <atomic>

namespace MV::DSP {

class ControlRoom : public ConvolutionCabBase {
public:
    static constexpr int kChannels = 8;
    // The set-ups' responses are matched in loudness at 0 dB; the mixer's volume range of -60 .. -10 dB expects
    // them this much hotter.
    static constexpr float kResponseGainDb = 20.0f;

    ControlRoom();

    // Channel setters take i in 0 .. 7 (others are ignored) and x in 0..1.
    void setParamFader(int i, float x);
    void setParamPan(int i, float x);
    void setParamMute(int i, bool on);
    void setParamSolo(int i, bool on);
    bool getParamMute(int i) const;
    bool getParamSolo(int i) const;
    void setParamSetup(int number);

protected:
    bool DoInit() override;
    void RenderImpulse(ImpulseResponse& impulse, float sampleRate) override;

private:
    struct Channel {
        std::atomic<float> gain{0.0f};
        std::atomic<float> pan{0.5f};
        std::atomic<bool> mute{false};
        std::atomic<bool> solo{false};
    };
    static bool Valid(int i) { return i >= 0 && i < kChannels; }
    int MicrophoneCount() const;
    bool Audible(int i) const;
    void RebuildSoloMask();

    Channel channels[kChannels];
    std::atomic<unsigned> soloMask{0};
    std::atomic<const Cabinets::CabinetSetup*> setup{nullptr};

    // Worker thread only: the set-up's microphones rendered at the current rate.
    const Cabinets::CabinetSetup* cachedSetup = nullptr;
    float cachedRate = 0.0f;
    std::vector<float> responses;
};

} // namespace MV::DSP
