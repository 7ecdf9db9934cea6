#pragma once
// The output stage's signal path: the click the metronome and the tuner's reference tone leave in the rack's side
// block is added to the chain's output, the master volume glides over 20 ms, and an output limiter keeps the result
// below 0 dBFS while it is on.
//
// Threads: the setters come from the thread that changes a parameter, through the framework's pending writes, so
// they never overlap Process.

#include "dsp/base/EffectBase.h"
#include "dsp/dynamics/TavLimiter.h"

namespace MV::TAV::COMP {

class AudioOutAudioData final : public DSP::EffectBase {
public:
    // The limit the output limiter holds, just below 0 dBFS on its -40 .. +40 dB scale, and its hold and release.
    static constexpr float kLimit = 0.49998998641967773f;
    static constexpr float kLimiterHold = 0.0f;
    static constexpr float kLimiterRelease = 0.5f;
    // Below this the master volume reads "-Inf dB".
    static constexpr float kSilentGain = 0.00001f;

    // (10^((44.1697 x - 38.1697) / 20) - 0.012345679) * 1.0062261: 0 at x = 0, unity at about 0.86537, +6 dB at 1.
    [[nodiscard]] static float MasterGain(float x);
    // The x of unity gain, the master volume's default.
    [[nodiscard]] static float UnityMasterVolume();

    void setMasterAmp(float x);
    void setLimiterOnOff(bool on);
    [[nodiscard]] float displayLimitingLamp() const { return limiter.displayLimitingLamp() >= 0.5f ? 1.0f : 0.0f; }
    [[nodiscard]] bool IsLimiterOn() const { return limiterOn; }
    [[nodiscard]] float GetCurrentGain() const { return current; }

    // Audio thread: the rack's two channels in place; click, when given, holds two channels of as many frames.
    // Silent: the click's channels are known to hold +0 throughout, so +0 is added without reading them.
    void Process(const float* const* in, float* const* out, int frames);
    void SetClick(const float* const* channels, bool silent = false) {
        click = channels;
        clickSilent = silent;
    }
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override { limiter.Release(); }
    void DoSetup() override;
    void DoReset() override { limiter.Reset(); }
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    void SnapGain();
    // The master volume, gliding or held, from in into out; out of line, so that a block at unity pays nothing for it.
    [[gnu::noinline]] void ApplyGain(const float* inLeft, const float* inRight, float* left, float* right, int frames);

    const float* const* click = nullptr;
    bool clickSilent = false;
    float current = 1.0f;
    float step = 0.0f;
    float target = 1.0f;
    int rampBlocks = 1;
    float rampFactor = 1.0f;
    int countdown = 0;
    bool changePending = false;
    bool limiterOn = true;
    DSP::TavLimiter limiter;
};

} // namespace MV::TAV::COMP
