#pragma once
// The ensemble chorus and vibrato: each channel runs through a fixed tone network into a short delay line swept by a
// triangle LFO, and the filtered dry signal is mixed with the filtered delayed one. Stereo, in place. Amplifier
// models embed one and call ProcessFrame once per sample; the component calls Process once per block.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Float4.h"

#include <memory>

namespace MV::DSP {

class TavEnsemble : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    ~TavEnsemble() override = default;

    int GetTimeInfoFlags() override { return kWantsTempo | kWantsPosition; }
    void OnTempo(double beatsPerMinute) override;
    void OnPosition(double beats, bool playing) override;

    void setParamChorusIntens(float x);
    void setParamVibratoRate(float x);
    void setParamVibratoDepth(float x);
    void setParamDelay(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamVolume(float x);
    void setParamMix(float x);
    void setParamMode(bool vibrato);
    void setParamTempoSync(bool on);
    void setParamStereo(float x);
    float displayLfoLamp() const;

    // LFO rate in Hz and the current delay sweep, for the owner's displays and tests.
    float GetLfoRate() const { return increment * sampleRate * 0.5f; }
    float GetSweepOffset() const { return ramp.Target(kOffset); }
    float GetSweepSpan() const { return ramp.Target(kSpan); }

    // in and out: two channel pointers each, may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    // One stereo frame in place: the step the amplifier models call per sample between two ProcessControl calls.
    void ProcessFrame(float& left, float& right);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    friend struct VectorDispatch;
    // The block's sample loop, built for each vector unit.
    void Run(const float* const* in, float* const* out, int frames);
    // Ramp lanes: the delay sweep and shelf, the output gains, the on/off fade.
    enum Lane {
        kOffset = 0, // sweep start in units of the span
        kSpan = 1,   // samples
        kFeedGain = 2,
        kShelfGain = 3, // b - 1
        kDryLeft = 4,
        kWetLeft = 5,
        kDryRight = 6,
        kWetRight = 7,
        kFade = 8,
    };
    static constexpr float kMaxDelaySeconds = 0.012f;
    static constexpr float kChorusSpanSeconds = 0.0026f;
    static constexpr float kVibratoSmootherHz = 1.6223f;
    static constexpr float kWetGain = 4.0738f; // +12.2 dB

    // The one-pole stages of a channel, the same for both.
    struct Coefficients {
        float inputLowPass = 0.0f, timeSmoother = 0.0f, feedLowPass = 0.0f, shelfLowPass = 0.0f;
        float dryLowPass = 0.0f, wetLowPass = 0.0f, preDelayLowPass = 0.0f;
    };

    // Both channels side by side, each vector a pair of stages for left and right. Every stage reads its input as it
    // stood at the end of the previous sample, except the pre-delay low-pass, which takes the new shelf output.
    struct Filters {
        Float4 inputFeed; // input low-pass L, R; feed low-pass L, R
        Float4 shelfDry;  // shelf low-pass L, R; dry low-pass L, R
        Float4 wetPre;    // wet low-pass L, R; pre-delay low-pass L, R
        Float4 smoother;  // the delay time in samples, smoothed: L, R
        Float4 triangle;  // the LFO of the previous sample: L, R
    };

    // Everything one frame reads but does not change; copied to locals for the block loop.
    struct Constants {
        Float4 inputFeed, shelfDry, wetPre; // coefficients, laid out as the filters
        float timeSmoother;
        Float4 steps[3];
        float* buffer[2]; // left, right: one block, the right line `length` floats after the left
        int mask, length;
        float increment;
        float stereoOffset;
        float maxDelay;
    };

    struct State {
        Float4 current[3];
        Filters filters;
        Float4 phases;
        int writeIndex;
    };

    static Float4 ReadDelays(const Constants& k, int writeIndex, Float4 delays);
    static void Frame(const Constants& k, State& s, float& left, float& right);
    Constants MakeConstants() const;
    State LoadState() const;
    void StoreState(const State& s);

    void PackCoefficients();
    void ApplyRate();
    void ApplyGains();
    void UpdateShelf();
    float VibratoOffset() const { return (delayGain * centreFactor - 1.0f) * 0.5f; }
    float ChorusOffset() const { return (chorusFactor - 1.0f) * 0.5f; }

    float bass = 0.5f, mid = 0.5f, treble = 0.5f, vibratoDepth = 0.5f;
    float chorusNote = 0.0f, vibratoNote = -5.0f;
    float stereoOffset = 0.0f;
    float volumeGain = 1.0f, mix = 0.5f;
    float delayGain = 1.0f, chorusFactor = 1.0f;
    float vibratoSpan = 0.0f, centreFactor = 0.0f;
    float midHz = 0.0f, shelfScale = 0.0f;
    bool vibrato = false;
    bool tempoSync = false;
    float beatsPerSecond = 2.0f;
    float cyclesPerBeat = 0.0f;
    float inverseRate = 1.0f, omega = kTwoPi;

    ParamRampGroup3 ramp;
    std::unique_ptr<float[]> buffers;
    int bufferLength = 0;
    int writeIndex = 0;
    Coefficients coefficients;
    struct {
        Float4 inputFeed, shelfDry, wetPre;
    } packed; // the coefficients as the filters lay them out
    Filters filters;
    Float4 phases; // the LFOs, left and right, each in (-1, 1]
    float increment = 0.0f;

    static constexpr float kTwoPi = 6.283f;
};

} // namespace MV::DSP
