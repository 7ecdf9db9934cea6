#pragma once
// The ring modulator: the signal is multiplied by an internal carrier that morphs from a soft sine to a triangle
// (Edge), whose frequency an LFO sweeps up and down (smooth or square, free or tempo-synced); the same carrier can
// frequency-modulate the signal through a short delay line (FM). Stereo, in place.

#include "dsp/base/EffectBase.h"

#include <memory>

namespace MV::DSP {

class RingModulator : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    int GetTimeInfoFlags() override { return kWantsTempo | kWantsPosition; }
    void OnTempo(double beatsPerMinute) override;
    void OnPosition(double beats, bool playing) override;

    void setParamFreq(float x);
    void setParamMode(bool range);
    void setParamLFOAmount(float x);
    void setParamWaveform(bool smooth);
    void setParamEdge(float x);
    void setParamLFORate(float x);
    void setParamTempoSync(bool on);
    void setParamMix(float x);
    void setParamFM(float x);
    float displayLfoLamp() const;

    // The carrier's base frequency in Hz and the LFO rate in Hz.
    float GetCarrierHz() const;
    float GetLfoRate() const { return lfoIncrement * sampleRate * 0.5f; }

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
    enum Lane { kDryTerm = 0, kRingTerm = 1, kFmDepth = 2, kCarrierIncrement = 3 };
    static constexpr float kLowRangeFactor = 50.0f; // the other range: 31.25 .. 4000 Hz
    static constexpr float kBufferSeconds = 0.00129f;
    static constexpr float kFmSeconds = 0.00128f;

    void UpdateCarrier();
    void UpdateLfoWeights();
    void ApplyLfoRate();
    void UpdateMix();

    ParamRamp ramp;
    float carrierPhase = 0.0f, lfoPhase = 0.0f;
    float carrierIncrement = 0.0f, lfoIncrement = 0.0f;
    float sineWeight = 2.0f, triangleWeight = 0.0f, smoothWeight = 0.0f, squareWeight = 0.0f;
    float lfoRateValue = 0.0f, lfoNote = 0.0f, beatsPerSecond = 2.0f, cyclesPerBeat = 0.0f;
    bool sync = false;
    float carrierValue = 0.0f, baseIncrement = 0.0f;
    bool rangeMode = false;
    float amountFactor = 1.0f, swing = 0.0f;
    float mix = 0.0f, fm = 0.0f;
    bool smoothWave = false;
    float inverseRate = 1.0f;
    std::unique_ptr<float[]> buffer; // interleaved left, right
    int frames = 1;
    int writeIndex = 0;
};

} // namespace MV::DSP
