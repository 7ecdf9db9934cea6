#pragma once
// A stereo delay with two independent lines, each behind its own pre-delay, with per-side and cross feedback, output
// levels, a width control, a dry/wet mix and an input mute that lets the echoes ring on. Times are free or follow
// the host tempo; the delay times also follow tap tempo. All four lines share one ring of four-float frames.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"
#include "dsp/time/SyncHelper.h"

#include <memory>
#include <string>

namespace MV::DSP {

class DualDelay : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    // The four time parameters, in the lane order of the ring.
    enum Time : int { kTimeLeft = 0, kTimeRight = 1, kPreDelayLeft = 2, kPreDelayRight = 3 };

    DualDelay();

    void setParamTimeLeft(float x) { SetTime(kTimeLeft, x); }
    void setParamTimeRight(float x) { SetTime(kTimeRight, x); }
    void setParamPreDelayLeft(float x) { SetTime(kPreDelayLeft, x); }
    void setParamPreDelayRight(float x) { SetTime(kPreDelayRight, x); }
    float getParamTimeLeft() const { return GetTime(kTimeLeft); }
    float getParamTimeRight() const { return GetTime(kTimeRight); }
    float getParamPreDelayLeft() const { return GetTime(kPreDelayLeft); }
    float getParamPreDelayRight() const { return GetTime(kPreDelayRight); }
    void setParamSync(bool on);
    void setParamPreSync(bool on);
    void onTap(bool pressed);
    void setParamFeedbackLeft(float x);
    void setParamFeedbackRight(float x);
    void setParamCrossFeedback(float x);
    float getParamFeedbackLeft() const { return feedbackLeft; }
    float getParamFeedbackRight() const { return feedbackRight; }
    float getParamCrossFeedback() const { return crossFeedback; }
    void setParamLevelLeft(float x);
    void setParamLevelRight(float x);
    void setParamWidth(float x);
    void setParamMix(float x);
    void setParamInputMute(bool on);

    // The note value while synced, else the period ("%4.0f ms").
    void GetTimeText(Time which, float x, std::u16string& out) const;
    // Delay of a line in samples, as its ramp is heading for it.
    float DelaySamples(Time which) const { return ramp.Target(which); }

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
    // Ramp lanes: 0-3 the delays (samples), then feedback and levels, cross feedback, wet, width, dry and input.
    enum Lane : int {
        kFeedbackLeft = 4,
        kFeedbackRight = 5,
        kLevelLeft = 6,
        kLevelRight = 7,
        kCross = 8,
        kWet = 9,
        kWidth = 10,
        kWidthComplement = 11,
        kDry = 12,
        kInputGain = 13,
    };
    static constexpr float kMaxDelayMs = 2000.0f;
    static constexpr float kFeedbackLimit = 1.0f;

    void SetTime(Time which, float x);
    float GetTime(Time which) const { return static_cast<float>(times[which].GetValue(SyncHelper::kPosition)); }
    void UpdateDelays();
    void UpdateFeedback();
    void UpdateMix();
    void Apply();
    // The block's frames; `Erased` while frames written before the last erase are still in reach.
    template <bool Erased>
    int Run(const float* const* in, float* const* out, int frames);

    SyncHelper times[4];
    float levelLeft = 0.0f, levelRight = 0.0f, feedbackLeft = 0.0f, feedbackRight = 0.0f, crossFeedback = 0.0f;
    float width = 0.0f, mix = 0.0f;
    bool inputMute = false;
    ParamRampGroup<4> ramp;
    std::unique_ptr<Float4[]> ring = std::make_unique<Float4[]>(1);
    int ringFrames = 1;
    int position = 0;
    WrittenSpan recorded; // frames written since the last erase; older ones read as silence
    float lastLeft = 0.0f, lastRight = 0.0f;
};

} // namespace MV::DSP
