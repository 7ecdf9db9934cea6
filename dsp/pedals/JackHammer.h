#pragma once
// The dual-mode distortion pedal: two slew-limited op-amp stages, an overdrive and a distortion clipping curve
// crossfaded by the mode switch, a bass/treble network, a resonant contour filter with frequency and depth, and a
// volume control that also tilts the output band. The whole circuit runs at four times the rate, its filter
// coefficients smoothed by the ramp, and only the output is decimated. Mono in, the same result on both outputs.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/TableClipper.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class JackHammer : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    void setParamMode(bool distortion);
    void setParamGain(float x);
    void setParamVolume(float x);
    void setParamContour(float x);
    void setParamFrequency(float x);
    void setParamBass(float x);
    void setParamTreble(float x);

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum Lane {
        kVolumeHigh = 0,
        kVolumeLow = 1,
        kInputGain = 2,
        kSecondGain = 3,
        kToneE0 = 4,
        kToneE1 = 5,
        kToneE2 = 6,
        kToneE3 = 7,
        kOverdriveLevel = 8,
        kDistortionLevel = 9,
        kContourFeed = 10,
        kContourDepth = 11,
        // Coefficients, copied into the sections while they move.
        kInputCorner = 12,
        kSecondStage = 13,
        kModeCorner = 14,
        kContourFrequency = 15,
        kBassCorner4 = 16,
        kBassCorner1 = 17,
        kBassCorner2 = 18,
        kBassCorner3 = 19,
        kMix = 20,
    };
    static constexpr int kOversampling = 4;
    static constexpr float kPresence = 21.3872108f; // weight of the part above 6455.71 Hz

    struct Coefficients {
        Float4 stage, lowPass, highPass, output; // I, T, U, V
    };

    void ApplyLevel();
    void ApplyTone();
    // The ramped coefficients (lanes 12 to 19) into the sections.
    static void CopyCoefficients(const Float4* lanes, Coefficients& c);
    template <bool Moving>
    void Run(const float* const* in, float* const* out, int frames);
    float Coefficient(float note) const;
    void JumpIfOff() {
        if (IsOff()) ramp.JumpToTargetAndReport();
    }

    std::unique_ptr<WaveShapingTables::JackhammerDistortion> distortionCurve;
    std::unique_ptr<WaveShapingTables::JackhammerOverdrive> overdriveCurve;
    float omega0 = 0.0f; // at the oversampled rate
    float gain = 0.0f, volume = 0.0f, bass = 0.0f, treble = 0.0f, contour = 0.0f, frequency = 0.0f;
    bool distortionMode = false;
    bool refresh = false; // the ramped coefficients must be copied into the sections
    ParamRampGroup6 ramp;
    // Stage lanes: the contour filter, the 104.43 Hz resonance, the input op-amp, the second op-amp.
    Float4 damping;    // F
    Float4 errorBound; // the op-amps' slew limits (lanes 0, 1 unbounded)
    // I: contour frequency, 104.43 Hz, 783.99 Hz, second stage; T: 9397.27 Hz, mode corner, input-stage corner,
    // 14917.24 Hz; U: (pass), bass corners 1, 2, 3; V: 65.41 Hz, 3951.07 Hz, 6455.71 Hz, bass corner 4.
    Coefficients coefficients;
    TableShaper overdrive, distortion;
    float overdriveScale = 0.0f, overdriveCentre = 0.0f, distortionScale = 0.0f, distortionCentre = 0.0f;
    CatmullRomOversampler<kOversampling> oversampler;
    // The op-amps (stage lanes 2 and 3, their low-passes T2 and T3 and V1) run in vectors of their own, apart from
    // the sections after the clipper (lanes 0 and 1, and U), so that the one need not wait for the other.
    Float4 X;
    Float4 opAmps, contourBand, contourLow; // S lanes 2, 3; S lanes 0, 1; O lanes 0, 1
    OnePole4 opAmpLowPasses, outputLowPasses, U, opAmpOutput, outputSections;
};

} // namespace MV::DSP
