#pragma once
// A spring reverb tank. Each spring is a loop of two equal delays with eight all-passes between them (the dispersion
// of the spring), an input high-pass, a recirculating high-pass (low damping), a low-pass (high damping) and a
// two-integrator resonator at the spring's own frequency. The four springs run side by side in the lanes of one
// vector; the stereo tank feeds springs 0 and 1 from the left input and 2 and 3 from the right, the mono tank feeds
// springs 0 and 1 and leaves 2 and 3 silent. Amplifier models that host a tank call its one-frame step per sample.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"

namespace MV::DSP {

class SpringTank : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kSprings = 4;
    static constexpr int kAllPasses = 8;

    void setParamReverbTime(float x);
    void setParamSpringLength(float x);
    void setParamReverb(float x);
    void setParamInputMute(bool on);
    void setParamHighDamping(float x);
    void setParamLowDamping(float x);
    void setParamBass(float x);

    // Control step, once per block on the audio thread.
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

    // The loop gain of spring k and its delay in samples, as the ramps are heading for them.
    float FeedbackGain(int spring) const { return ramp.Target(kFeedbackRamp * 4 + spring); }
    float LineDelay(int spring) const { return ramp.Target(kDelayRamp * 4 + spring); }

protected:
    enum Lane { kBass = 0, kLowDamping = 1, kInputGain = 2, kLevel = 3 };
    enum RampVector { kCoefficientRamp = 0, kFeedbackRamp = 1, kDelayRamp = 2 };

    // Everything the per-frame step reads and writes, copied into a local for a block.
    struct State {
        Float4 inputHighPass, recirculation, lowPass, resonatorBand, resonatorLow;
        Float4 feedback;                // the last read of line B, per spring
        Float4 allPassRead[kAllPasses]; // last frame's read of each all-pass
        Float4 allPassOut[kAllPasses];  // last frame's output of each all-pass
        int lineWrite = 0;
        int allPassWrite = 0;
    };

    // One frame of all four springs: x per spring in, each spring's output after four all-passes out. Advances the
    // ramps.
    [[gnu::always_inline]] Float4 Run(State& s, Float4 x) {
        ramp.Advance();
        const Float4 coefficients = ramp.current[kCoefficientRamp];
        const Float4 delays = ramp.current[kDelayRamp];
        s.allPassWrite = (s.allPassWrite + 1) & allPassMask;
        const int previousWrite = s.lineWrite;
        s.lineWrite = (s.lineWrite + 1) & lineMask;
        const float base = static_cast<float>(previousWrite + lineMask + 1);
        const int r0 = static_cast<int>(base - delays.Get<0>());
        const int r1 = static_cast<int>(base - delays.Get<1>());
        const int r2 = static_cast<int>(base - delays.Get<2>());
        const int r3 = static_cast<int>(base - delays.Get<3>());

        // Input coupling, then the loop's damping: a recirculating high-pass and a low-pass.
        const Float4 u = coefficients.Broadcast<kInputGain>() * x;
        const Float4 h1 = u - s.inputHighPass;
        s.inputHighPass += coefficients.Broadcast<kBass>() * h1;
        const Float4 h2 = ramp.current[kFeedbackRamp] * s.feedback + h1 - s.recirculation;
        s.recirculation += coefficients.Broadcast<kLowDamping>() * h2;
        s.lowPass += Float4(highDamping) * (h2 - s.lowPass);
        // The transducer's resonance: two integrators at the spring's characteristic frequency.
        const Float4 w = s.lowPass - s.resonatorBand;
        s.resonatorBand += (resonatorDamping * w - s.resonatorLow) * resonatorFrequency;
        s.resonatorLow += resonatorFrequency * s.resonatorBand;

        lineA[s.lineWrite] = w;
        const Float4 z = GatherLanes(lineA, r0, r1, r2, r3);

        // Dispersion: eight all-passes pipelined across frames; the fifth takes the fourth's output of this frame.
        // The inputs are last frame's outputs, taken before any is overwritten.
        Float4 inputs[kAllPasses];
        inputs[0] = z;
        for (int i = 1; i < kAllPasses; ++i)
            inputs[i] = s.allPassOut[i - 1];
#pragma GCC unroll 8
        for (int i = 0; i < kAllPasses; ++i) {
            const Float4 in = i == 4 ? s.allPassOut[3] : inputs[i];
            // Springs 2 and 3 have the all-passes of 0 and 1: two rows hold the four reads.
            const Float4 even = allPass[i][s.allPassWrite - allPassDelay[i][0]];
            const Float4 odd = allPass[i][s.allPassWrite - allPassDelay[i][1]];
            const Float4 current = Select(kOddLanes, odd, even);
            const Float4 e = s.allPassRead[i] + (current - s.allPassRead[i]) * allPassFraction[i];
            s.allPassRead[i] = current;
            const Float4 v = in - Float4(kAllPassGain) * e;
            allPass[i][s.allPassWrite] = v;
            s.allPassOut[i] = e + Float4(kAllPassGain) * v;
        }

        lineB[s.lineWrite] = s.allPassOut[7];
        s.feedback = GatherLanes(lineB, r0, r1, r2, r3);
        return s.allPassOut[3];
    }

    float Level() const {
        return ramp.current[kCoefficientRamp].Get<kLevel>();
    }

    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

    State state;

private:
    static constexpr float kAllPassGain = 0.5f;
    inline static const Float4 kOddLanes = Float4(0.0f, 1.0f, 0.0f, 1.0f) > Float4(0.0f);
    static constexpr float kAllPassRatio = 1.135f;
    static constexpr float kLongestLineSeconds = 0.071f;
    static constexpr float kLongestAllPassSeconds = 0.00365f;

    void UpdateLoops();
    void ApplyRamp();

    float omega0 = 0.0f;
    float timeValue = 40.0f;   // T: 20 log10 of the reverberation time in ms
    float springLength = 1.0f; // L, ms
    float amount = 0.0f, highDampingValue = 0.0f, lowDampingValue = 0.0f, bassValue = 0.0f;
    bool inputMute = false;
    float highDamping = 0.0f;
    ParamRampGroup3 ramp;
    Float4 resonatorFrequency, resonatorDamping;
    int lineMask = 0, allPassMask = 0;
    FrameRing<Float4> lineA, lineB;
    FrameRing<Float4> allPass[kAllPasses];
    int allPassDelay[kAllPasses][kSprings] = {};
    Float4 allPassFraction[kAllPasses];
};

namespace TAV_SPRINGREVERB_STEREO {

class SpringReverb : public SpringTank {
public:
    // in and out: two channel pointers each, may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);

    // One frame, exactly as Process runs it: for hosts that run the tank inside their own per-sample loop.
    void ProcessFrame(float inLeft, float inRight, float& outLeft, float& outRight) {
        Frame(state, inLeft, inRight, outLeft, outRight);
    }

private:
    [[gnu::always_inline]] void Frame(State& s, float inLeft, float inRight, float& outLeft, float& outRight) {
        const Float4 y = Run(s, Float4(inLeft, inLeft, inRight, inRight));
        const float level = Level();
        outLeft = inLeft + (y.Get<0>() + y.Get<1>() - inLeft) * level;
        outRight = inRight + (y.Get<2>() + y.Get<3>() - inRight) * level;
    }
};

} // namespace TAV_SPRINGREVERB_STEREO

namespace TAV_SPRINGREVERB_MONO {

class SpringReverb : public SpringTank {
public:
    // One frame of the two springs: the dry input crossfaded with their sum by the reverb level.
    float ProcessFrame(float x) {
        const Float4 y = Run(state, Float4(x, x, 0.0f, 0.0f));
        return x + (y.Get<0>() + y.Get<1>() - x) * Level();
    }
    // The springs' sum alone, scaled by the reverb level: for hosts that keep their own dry path.
    float ProcessWetFrame(float x) {
        const Float4 y = Run(state, Float4(x, x, 0.0f, 0.0f));
        return (y.Get<0>() + y.Get<1>()) * Level();
    }
};

} // namespace TAV_SPRINGREVERB_MONO

} // namespace MV::DSP
