#pragma once
// A stereo delay whose echoes are pitch-shifted (up to an octave either way, with a detune) or played backwards.
// Each channel's line is read by two crossfading heads whose delay moves by a constant amount per sample; a head
// jumps back to its start while it is silent, and the crossfade rate is tied to the delay time so that each head
// sweeps exactly one delay time while it sounds. The wet signal feeds back, optionally crossed between channels.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"
#include "dsp/time/SyncHelper.h"

#include <string>

namespace MV::DSP {

class PsycheDelayic : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    PsycheDelayic();

    void setParamDelay(float x);
    float getParamDelay() const { return static_cast<float>(delay.GetValue(SyncHelper::kPosition)); }
    void setParamTempoSync(bool on);
    void onTap(bool pressed);
    void setParamStereoDelay(float x);
    void setParamPitch(float x);
    void setParamDetune(float x);
    void setParamStereoDetune(bool on);
    void setParamReverse(bool on);
    void setParamStereoReverse(bool on);
    void setParamWet(float x);
    void setParamFeedback(float x);
    void setParamCross(float x);
    void setParamInputMute(bool on);

    void GetDelayText(float x, std::u16string& out) const;
    static void GetPitchText(float x, std::u16string& out);
    static void GetDetuneText(float x, std::u16string& out);
    static void GetStereoDelayText(float x, std::u16string& out);

    // Pitch ratio of a channel (0 left, 1 right).
    float Ratio(int channel) const { return channel == 0 ? ratioLeft : ratioRight; }

    int GetTimeInfoFlags() override { return kWantsTempo; }
    void OnTempo(double beatsPerMinute) override;

    // in and out: two channel pointers each, may be the same buffers.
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
    enum Lane : int { kDry = 0, kWet = 1, kCross = 2, kFeedback = 3, kSpeedLeft = 4, kSpeedRight = 6, kInputGain = 7 };
    struct Pair {
        float left, right;
    };
    static constexpr float kMaxDelayMs = 6000.0f;
    static constexpr float kSlowestCrossfadeHz = 0.5f;
    static constexpr float kLinearReadAbove = 88200.0f;

    // The heads' states, copied into locals for a block: the line writes may alias any member.
    struct Block {
        Float4 mix, motion, mixStep, motionStep;
        Pair* buffer;
        int mask, w;
        float yL, yR;
        float ph[2], sg[2];
        int active; // bit h: head h is sounding
        Int4 wholes;
        Float4 fractions;
        Float4 q; // the kernel's stretch per head
        int taps, reach;
        bool linear, unstretched;
        WrittenSpan held;
        bool erased; // the frame's reads reach what was written before the last erase
    };
    Block LoadBlock();
    void StoreBlock(Block& b);
    // The stages of one frame: the heads' crossfade, their motion, and the read at each head, whose offsets from the
    // write position are `i`.
    Float4 CrossfadeGains(Block& b);
    void StartHeads(Block& b, int starting);
    static void MoveHeads(Block& b);
    static bool ReachesErased(const Block& b);
    static Float4 Gather(const Block& b, int a0, int a1, int a2, int a3);
    static Float4 ReadLinear(const Block& b, const std::int32_t* i);
    static Float4 ReadUnstretched(const Block& b, const std::int32_t* i);
    static Float4 ReadStretched(const Block& b, const std::int32_t* i);

    void UpdateRatios();
    void UpdateSpeeds();
    void UpdateDelays();
    void UpdateMix();
    void Apply();

    SyncHelper delay;
    float delayMs = 1.0f, stereoFactor = 1.0f;
    int pitch = 0;
    float detune = 0.0f;
    float ratioLeft = 1.0f, ratioRight = 1.0f;
    float sweep[2] = {0.0f, 0.0f}; // |500 s|: ms of delay change per second of playing
    float direction[2] = {1.0f, 1.0f};
    float wet = 0.5f;
    bool reverse = false, stereoReverse = false, stereoDetune = false, inputMute = false;
    ParamRampGroup2 ramp;
    FrameRing<Pair> line;
    int write = 0;
    WrittenSpan recorded; // frames written since the last erase; older ones read as silence
    // Heads in the order left A, left B, right A, right B.
    int headWhole[4] = {};
    float headFraction[4] = {};
    bool headActive[4] = {};
    float phase[2] = {}, fadeSign[2] = {0.5f, 0.5f}, phaseStep[2] = {};
    int startWhole[2] = {};
    float startFraction[2] = {};
    float lastLeft = 0.0f, lastRight = 0.0f;
};

} // namespace MV::DSP
