#pragma once
// Stereo noise gate on the summed power of both channels: opens linearly over the attack when the power crosses the
// threshold upwards, holds after it falls below, then closes geometrically. The threshold can be learned from the
// incoming noise. A smooth switch-off opens the gate over 20 ms and then stops, so the unprocessed signal follows
// without a jump.

#include "dsp/base/EffectBase.h"

namespace MV::DSP {

class NoiseGate : public EffectBase {
public:
    enum class GateState : int { Closed = 0, Opening = 1, Open = 2 };

    // -120 .. 0 dB of power.
    void SetThreshold(float x);
    // 0.1 ms .. 1 s.
    void setParamAttack(float x);
    // 0.1 s .. 30 s.
    void setParamHold(float x);
    void setParamRelease(float x);
    // Learns for half a second: the threshold ends at twice the noise power at its last upward crossing.
    void StartThresholdLearn();
    bool IsLearning() const { return learning; }
    bool HasLearnedThreshold() const { return learned; }
    // The learned threshold as a parameter value 0..1; clears the learned mark.
    float TakeThreshold();
    float displayGateLamp() const;

    float Threshold() const { return threshold; }
    float Gain() const { return gain; }
    GateState State() const { return gateState; }
    int AttackLength() const { return attackLength; }
    int HoldLength() const { return holdLength; }
    float ReleaseFactor() const { return releaseFactor; }

    void Process(const float* const* in, float* const* out, int frames);
    // Follows the gate's states (crossings, attack, hold, learning) over `frames` exactly as Process would, without
    // producing the gated signal: for a gate used as a level detector. The gain is not followed and reads 1.
    void Detect(const float* const* in, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    static constexpr float kOpenThresholdIndex = 4.105911255f; // table position of about 1e-6
    static constexpr float kClosingIncrement = 1e-12f;

    void StartAttack();
    // The first frame from `from` at which the power crosses the threshold against the difference before it, or
    // `frames` when none does; `last` takes the difference at the frame before the one returned.
    int FindCrossing(const float* left, const float* right, int from, int frames, float& last) const;
    // Detect's two loops, out of line so that an open gate's block pays for neither.
    [[gnu::noinline]] void DetectWithoutLearning(const float* left, const float* right, int frames);
    [[gnu::noinline]] void DetectLearning(const float* left, const float* right, int frames);
    // An opening or open gate's hold over the frames from `from` on; `previous` is the difference before `from`, and
    // the last frame's is returned.
    float FollowHold(const float* left, const float* right, int from, int frames, float previous);
    // The attack's count over `frames` frames without a crossing.
    void AdvanceAttack(int frames);

    float blocksPerSecond = 1.0f;
    float attack = 0.0f, release = 0.0f, hold = 0.0f;
    int holdCounter = 0;
    int holdLength = -1;
    float attackStep = 1.0f;
    int attackLength = 1;
    float releaseFactor = 0.0f;
    bool learning = false, learned = false;
    int learnCounter = -1, learnLength = 0;
    bool fadingOut = false;
    float threshold = 0.0f;
    float multiplier = 1.0f, increment = 0.0f;
    float thresholdParameter = 0.0f;
    float previousDifference = -1.0f;
    int attackCounter = -1;
    float gain = 1.0f;
    GateState gateState = GateState::Closed;
};

} // namespace MV::DSP
