#pragma once
// A stereo granular delay. Each input channel is recorded into a long ring; a scheduler cuts Hann-windowed grains
// out of the recent input, plays them back transposed (four octaves either way), forwards or reversed, and feeds
// them into a per-channel feedback loop with a tone filter, a fixed low cut and a soft-clipping drive. The loop
// delay is swept slowly by an internal LFO, in opposite directions on the two channels. The wet signal passes a
// hi-cut, a lo-cut and a width stage before the mix. Parameters are smoothed at a control rate of about 8.8 kHz.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"
#include "dsp/time/SyncHelper.h"

#include <string>

namespace MV::DSP {

class GrainDelay : public EffectBase {
public:
    GrainDelay();

    void setParamPitch(float x);
    void setParamFineTune(float x);
    void setParamSize(float x);
    float getParamSize() const { return static_cast<float>(sizeSync.GetValue(SyncHelper::kPosition)); }
    void setParamSync(bool on);
    void setParamSpace(float x);
    void setParamDensity(float x);
    void setParamJitter(float x);
    void setParamModulation(float x);
    void setParamStereo(float x);
    void setParamMix(float x);
    void setParamDrive(float x);
    void setParamHiCut(float x);
    void setParamLoCut(float x);
    void setParamReverse(bool on);
    void setParamFreeze(bool on);
    void setParamInputMute(bool on);
    void getParamSizeText(float x, std::u16string& out) const;

    // Grain size in ms, the loop's delay in samples and its gain, as the smoothers are heading for them.
    float SizeMs() const { return size; }
    float LoopDelayTarget() const { return loopDelay.target; }
    float LoopGainTarget() const;
    double Ratio() const;

    int GetTimeInfoFlags() override { return kWantsTempo; }
    void OnTempo(double beatsPerMinute) override;

    // in and out: two channel pointers each.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Smoother : int { kPitch, kFeedback, kTone, kDrive, kModulation, kStereo, kMix, kSmootherCount };
    struct Smoothed {
        double target = 0.0, value = 0.0, coefficient = 1.0;
    };
    struct SmoothedFloat {
        float target = 0.0f, value = 0.0f, coefficient = 1.0f;
    };
    struct Voice {
        double phase = 1.0, increment = 0.0;
        float window = 0.0f, span = 0.0f, start = 0.0f;
        bool reverse = false;
        float history[3] = {}; // the last three read positions, newest first
    };
    struct Channel {
        float hiCut = 0.0f;
        float loCut[4] = {}; // x1, x2, y1, y2
        float toneIn = 0.0f, tone = 0.0f;
        float lowCutIn = 0.0f, lowCut = 0.0f;
        float drive[3] = {}; // v[n-1], v[n-2], v[n-3]
        float loopOut = 0.0f;
    };
    // The parameter values as last set, normalised; Setup applies them again for the new rate.
    struct Values {
        float pitch = 0.5f, fineTune = 0.5f, size = 0.0f, space = 0.0f, density = 0.0f, jitter = 0.0f;
        float modulation = 0.0f, stereo = 0.0f, mix = 0.0f, drive = 0.0f, hiCut = 1.0f, loCut = 1.0f;
        bool sync = false, reverse = false, freeze = false, mute = false;
    };

    void Set(Smoother s, double target);
    void ApplyValues();
    void UpdateSize();
    void UpdateDensity();
    void UpdateDerived();
    void UpdateLoCut();
    void ControlTick(int inputIndex);
    void StartGrain(int inputIndex);
    void Recompute();

    // The stages of one frame, in the order of the block diagram. The rings' written spans and each channel's
    // filter states are the caller's local copies for the block; `Erased` while frames written before the last
    // erase are still in reach.
    void SettleSmoothers();
    template <bool Erased>
    void Render(const float* const* in, float* const* out, int frames);
    float AdvanceLoopLfo();
    template <bool Erased>
    float PlayVoice(Voice& voice, const float* buffer, int recorded, const WrittenSpan& written);
    template <bool Erased>
    float ReadLoop(const float* buffer, float delay, int newest, const WrittenSpan& written) const;
    float LoopBranch(Channel& ch, int c, float y) const;
    float OutputBranch(Channel& ch, float y) const;

    SyncHelper sizeSync;
    Values values;
    ParamRamp ramp;

    FrameRing<float> input[2], loop[2]; // left, right
    float size = 10.0f, spacing = 0.0f, jitterRange = 0.0f, spaceFactor = 0.0f;
    float semitones = 0.0f, cents = 0.0f;
    float hiCutCoefficient = 1.0f, loCutHz = 500.0f;
    float loCut[5] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}; // b0, b1, b2, a1, a2 (added to the recursion)
    float densityFeedback = 0.0f, densityTone = -12.0f;
    float spaceTone = 0.0f, spaceFeedback = 0.0f;
    float loopDecay = 1.0f;
    Smoothed smoothers[kSmootherCount];
    unsigned active = 0;
    bool stale = false;
    SmoothedFloat loopDelay, loopGain;

    int controlPeriod = 1, tick = 0;
    double ticksPerMs = 1.0;
    int stepCounter = 0, period = 1;
    int toggle = 0, lastToggle = -1;
    float grainLength = 1.0f;
    float forwardSpan = 0.0f, reverseSpan = 0.0f, startOffset = 0.0f, readOffset = -16.0f;
    float lfoPhase = 0.0f, lfoStep = 0.0f;
    float driveTable = 1.0f, driveMix = 0.0f, loopPreGain = 1.0f, outputPreGain = 1.0f;
    float wetGain = 0.0f, dryGain = 1.0f, width = 0.0f, depth = 0.0f;
    float toneB[2] = {}, toneA[2] = {}, lowCutScale[2] = {}, lowCutA[2] = {};
    Voice voices[2]; // voice 0 plays the right channel, voice 1 the left
    int inputWrite = 0, loopWrite = 0;
    int inputAdvance = 1;
    // Frames written to the input and loop rings since the last erase; older ones read as silence. A frozen input
    // keeps writing one frame, which counts once.
    WrittenSpan inputWritten, loopWritten;
    bool inputMoved = true;
    Channel channels[2];
};

} // namespace MV::DSP
