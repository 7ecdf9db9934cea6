#pragma once
// Eight-band graphic equaliser: peaking bands spread evenly in pitch between an adjustable lowest and highest band,
// each half a band spacing wide. Four pipelined stages of two bands per channel pair: the new input crosses four
// bands in lanes 2 and 3, and one sample later the other four in lanes 0 and 1.

#include "dsp/base/EffectBase.h"
#include "dsp/filters/EqDesign.h"

#include <string>

namespace MV::DSP {

class EQ_Graphic : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kBands = 8;

    void setVolume(float v);
    // v 0..1 is a band value of -1..+1, reaching +-range dB.
    void SetBand(int band, float v);
    void setGainRange(float x);
    void setPitchMin(float x);
    void setPitchMax(float x);

    float BandFrequency(int band) const { return frequencies[band]; }

    void ComputeResponse(int* values, int n, int height, bool clear);
    // |H| of the analog response of all bands and the volume at `hz`.
    float ResponseMagnitude(float hz) const;
    // The gain a band reaches at its ends, 1 .. 30 dB.
    float GainRange() const { return range; }
    // The x positions of the nine borders around the bands on a 20 Hz .. 20 kHz axis of `width`.
    void GetBandEdges(int* edges, int width, bool clear);
    bool LayoutChanged() const { return layoutChanged; }

    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    // Vectors 0, 1: K of bands 0-3 and 4-7; 2, 3: w; 4, 5: G; 6: [volume left, volume right, fade, -].
    static constexpr int kK = 0, kW = 8, kG = 16, kVolumeLeft = 24, kVolumeRight = 25, kFade = 26;
    static constexpr int kStages = 4;

    void UpdateLayout();
    void DesignBand(int band);

    bool coefficientsValid = true, layoutChanged = true, recompute = false;
    float volume = 1.0f;
    float lowestNote = 40.0f, highestNote = 100.0f;
    float range = 10.0f;
    float values[kBands] = {};
    float frequencies[kBands] = {};
    float ratio = 1.0f;
    AnalogSection prototypes[kBands] = {};
    ParamRampGroup<7> ramp;
    Float4 pipeline;
    PeakingStage4 stages[kStages];
    Float4 overallGain;
};

} // namespace MV::DSP
