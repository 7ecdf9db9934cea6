#pragma once
// A stereo modulated delay with four read taps, two on each line, spread around one base delay by Diffusion and
// each swept by its own triangle LFO (four detuned rates, or one tempo-locked rate). Each output hears mostly the
// other side's line; the wet sum feeds back into the lines through a low-pass and a high-pass. The feedback gain is
// held below the one at which the loop would gain: with both filter corners high the band-pass gains up to twice
// near the top of the band, and however the knobs and the switch move, the repeats must die away.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"
#include "dsp/time/SyncHelper.h"

#include <string>

namespace MV::DSP {

class QuadDelay : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    QuadDelay();

    void setParamDelayTime(float x);
    float getParamDelayTime() const { return delayPosition; }
    void setParamTempoSync(bool on);
    void onTap(bool pressed);
    void setParamDiffusion(float x);
    void setParamDelaySync(bool on);
    void setParamModRate(float x);
    void setParamModDepth(float x);
    void setParamLpf(float x);
    void setParamBass(float x);
    void setParamFeedback(float x);
    void setParamInvert(bool on);
    void setParamWet(float x);
    void setParamInputMute(bool on);

    void GetDelayText(float x, std::u16string& out) const;
    static void GetHighText(float x, std::u16string& out);
    static void GetLowText(float x, std::u16string& out);
    static void GetModRateText(float x, std::u16string& out);

    // The base delay of tap k (0..3) in samples, before modulation.
    float TapDelay(int k) const { return baseTaps[k]; }

    int GetTimeInfoFlags() override { return kWantsTempo | kWantsPosition; }
    void OnTempo(double beatsPerMinute) override;
    void OnPosition(double beats, bool playing) override;

    // in and out: two channel pointers each, may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    // The LFOs start again from the first one's phase and the taps glide in, as in a new object.
    void DoRestart() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane : int { kFeedback = 0, kWet = 1, kDry = 2, kInputGain = 3 };
    struct Pair {
        float left, right;
    };
    static constexpr float kMaxDelayMs = 6000.0f;
    static constexpr float kGlidePerSecond = 25.0f; // the taps' glide towards a new delay, 40 ms time constant
    // The most the loop may give back of a repeat: the cross mix of taps on one delay (2) times the filters' peak
    // times the feedback gain.
    static constexpr float kLoopCeiling = 0.995f;
    static constexpr float kCrossMixGain = 2.0f;

    void UpdateTaps();
    void UpdateMix();
    // The feedback target from the knob, the sign and the filters' peak; after each of them changes.
    void UpdateFeedback();
    [[nodiscard]] float FilterPeak() const;
    void Apply();

    SyncHelper delay;
    float delayPosition = 0.0f;
    float lineRate = 0.0f;
    float depthFactor = 0.0f; // seconds
    float diffusion = 0.0f;
    bool delaySync = false, invert = false, inputMute = false;
    float sign = 1.0f;
    float dryWet = 1.0f; // 1 - Wet
    float halfFeedback = 0.0f;
    float feedbackCeiling = 0.5f; // the largest feedback gain the filters allow
    float rateNote = -60.0f;
    float lowValue = 1.0f, highValue = 0.0f;
    float omega0 = 0.0f;
    ParamRamp ramp;
    FrameRing<Pair> line;
    int write = 0;
    WrittenSpan recorded; // frames written since the last erase; older ones read as silence
    Float4 filter;        // band-pass: high-pass lanes 0, 1 behind low-pass lanes 2, 3
    Float4 wet;           // last wet pair in lanes 0, 1
    Float4 phases;        // the four triangle LFOs, four units per cycle over [-1, 3)
    Float4 depth;         // samples
    Float4 coefficients;
    Float4 increments; // per block
    Float4 baseTaps;
    Float4 modulated;
    Float4 residual, residualStep;
    float blocksPerSecond = 1.0f;
    float tempoFactor = 1.0f;
    float lockedRate = 1.0f;
};

} // namespace MV::DSP
