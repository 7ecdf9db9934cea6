#pragma once
// A stereo tape-loop echo with a spring reverb. The transport is modelled: the record head writes the signal with
// the tape speed of that instant into a circular tape, two playback heads read it back at whole head positions, and
// when the motor speed changes (Speed, tempo, acceleration, warble) the read distances drift as on real tape, so
// pitch bends and flutter come out of the transport. The record path saturates through the tape curve and adds
// hiss, dropouts and tape-bass filtering; playback has a speed-dependent treble loss, a head matrix, feedback into
// the record path, bass and treble shelves, an echo level and a dry path.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"
#include "dsp/curves/Curves.h"
#include "dsp/reverbs/SpringReverb.h"
#include "dsp/time/SyncHelper.h"

#include <cstdint>
#include <memory>
#include <string>

namespace MV::DSP {

class SpaceTape : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    SpaceTape();

    void setParamSpeed(float x);
    float getParamSpeed() const { return static_cast<float>(speed.GetValue(SyncHelper::kPosition)); }
    void setParamSync(bool on);
    void setParamHead1(int n);
    void setParamHead2(int n);
    float getHeadADelay() const { return HeadDelayMs(heads[0]); }
    float getHeadBDelay() const { return HeadDelayMs(heads[1]); }
    void setParamNoise(float x);
    void setParamWarble(float x);
    void setParamAcceleration(float x);
    void setParamTapeTreble(float x);
    void setParamTapeBass(float x);
    void setParamDropouts(float x);
    void setParamRevTime(float x);
    void setParamSprLen(float x);
    float displayDriveLamp() const;
    void setParamInMute(bool on);
    void setParamDryMute(bool on);
    void setParamFeedback(float x);
    void setParamEcho(float x);
    void setParamReverb(float x);
    void setParamHeadroom(float x);
    void setParamHeadMix(float x);
    void setParamStereo(float x);
    void setParamTreble(float x);
    void setParamBass(float x);
    void GetSpeedText(float x, std::u16string& out) const;

    // The motor's target speed (1 at full speed).
    float MotorTarget() const { return motorTarget; }

    int GetTimeInfoFlags() override { return kWantsTempo; }
    void OnTempo(double beatsPerMinute) override;

    // in and out: two channel pointers each, may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    // The dropouts and the hiss start again from a new object's sequence.
    void DoRestart() override {
        dropoutCountdown = 0;
        noise = 1;
    }
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane : int {
        kInputGain = 0,
        kDry = 1,
        kFeedback = 2,
        kEcho = 3,
        kHeadALeft = 4,
        kHeadARight = 5,
        kTrebleGain = 6,
        kBassGain = 7,
        kHeadBLeft = 8,
        kHeadBRight = 9,
        kReverb = 10,
        kHeadroom = 11,
        kFade = 12,
        kReverbInput = 13,
    };
    struct Head {
        int position = 0;
        float baseDelay = 0.0f; // samples at full speed
        float correction = 0.0f;
    };
    static constexpr float kMaxTapeMs = 6000.0f;
    static constexpr float kTableEntries = 256.0f;
    static constexpr float kRecordLevel = 0.182f; // fraction of the table the record level spans

    float HeadDelayMs(const Head& h) const { return (1.0f / motorTarget) * 60.0f * static_cast<float>(h.position); }
    // The machine's states and coefficients, copied into locals for a block: the tape writes are Float4 stores that
    // may alias any member.
    struct Block {
        Float4 r0, r1, r2, r3, s0, s1, s2, s3;
        Float4 input1, F1, F2, F3, B, Lo, sat, state;
        Float4 damping, lo, hi, phi, c2, c3, c4, rate, lower, upper;
        const WaveShapingTables::TableEntry* table;
        Float4* t;
        int mask, w;
        float longest;
        std::uint32_t shift;
        int countdown, dropout;
        float treble, trebleOn, interval, hissLevel, warbleLevel;
        float delay0, delay1, correction0, correction1, motorGoal, inverse, leftSpeed;
        WrittenSpan heard, current;
    };
    // The two channels of the record side and of the playback side after the input and playback filters.
    struct Paths {
        float hpL, hpR, pL, pR;
    };
    Block LoadBlock();
    void StoreBlock(const Block& b);
    // The stages of one frame, in the order of the machine.
    static Float4 Noise(Block& b);
    static Float4 PlayHead(const Block& b, float wanted);
    static Paths InputAndPlaybackFilters(Block& b, float inL, float inR, float mixL, float mixR);
    static void RecordAndShelves(Block& b, Float4 noiseVector, const Paths& p, float& eL, float& eR);
    static float Saturate(Block& b, float recL, float recR);
    static void MoveTape(Block& b, Float4 a, Float4 c, float drive);

    void SetHead(Head& h, int n);
    void UpdateSpeed();
    void UpdateHeadMatrix();
    void Apply();

    SyncHelper speed;
    float motorTarget = 1.0f;
    // Parameter values as last set.
    float reverb = 0.0f, echo = 0.0f, dropouts = 0.0f, acceleration = 0.0f, warble = 0.0f, tapeTreble = 0.0f,
          tapeBass = 0.0f, treble = 0.5f, bass = 0.5f, headMix = 0.0f, stereo = 0.0f;
    bool inputMute = false;
    float inputFactor = 3.0f, feedbackFactor = 0.0f, headroom = 1.0f, recordScale = 0.0f;
    float trebleGain = 1.0f, bassGain = 1.0f;
    float omega0 = 1.0f;
    Head heads[2];

    ParamRampGroup<4> ramp;
    FrameRing<Float4> tape; // left, right, speed at recording, spare
    int write = 0;
    // Entries written since the last erase, and since the last erase or change of speed while stopped; older ones
    // read as silence, respectively as recorded at erasedSpeed.
    WrittenSpan audible, fresh;
    float erasedSpeed = 1.0f;

    Float4 speedState, speedTarget, speedRate, speedLower, speedUpper;
    Float4 f1, f2, f3, band, low, saturated;
    Float4 k1, k2, k3, k4;
    float tapeTrebleCoefficient = 0.0f, playbackTreble = 0.0f;
    float motorRate = 0.0f;
    int dropoutCountdown = 0, dropoutLength = 0;
    float dropoutInterval = -100000.0f;
    std::uint32_t noise = 1;
    float hiss = 0.0f, warbleAmount = 0.0f;

    std::unique_ptr<WaveShapingTables::RE201> curve;
    float centreFraction = 0.0f, centre = 0.0f;

    TAV_SPRINGREVERB_STEREO::SpringReverb spring;
    bool reverbActive = false;
};

} // namespace MV::DSP
