#pragma once
// The valve bass amplifier: an input triode with a bright boost, a gain triode with its tone weighting and
// ultra-hi boost, the ultra-lo low-pass and mid boost, a drive triode, then (at the host rate) a bass and treble
// shelving pair, a sweepable mid filter and a nine-band graphic equaliser, and the output bank. No power stage and
// no supply. The preamplifier runs at four times the host rate; mono in (the mean of both inputs), the same result
// on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"

#include <memory>

namespace MV::DSP {

class TavSVT : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kBands = 9;

    TavSVT();

    void setParamGain(float x);
    void setParamBright(bool on);
    void setParamUltraLo(bool on);
    void setParamUltraHi(bool on);
    void setParamDrive(float x);
    void setParamVolume(float x);
    void setParamGraphicVolume(float x);
    void setParamTreble(float x);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamMidFreq(float x);
    void setParamGraphicOn(bool on);
    void setParamGraphic40Hz(float x) { SetBand(0, x); }
    void setParamGraphic90Hz(float x) { SetBand(1, x); }
    void setParamGraphic180Hz(float x) { SetBand(2, x); }
    void setParamGraphic300Hz(float x) { SetBand(3, x); }
    void setParamGraphic500Hz(float x) { SetBand(4, x); }
    void setParamGraphic1kHz(float x) { SetBand(5, x); }
    void setParamGraphic2kHz(float x) { SetBand(6, x); }
    void setParamGraphic4kHz(float x) { SetBand(7, x); }
    void setParamGraphic10kHz(float x) { SetBand(8, x); }

    // `type` is the cabinet number; kNoCabinet or a null record restore the plain output gain.
    void ApplySettings(int type, const CabinetResponseRecord* record);

    // Section vectors of the equaliser that run: 3 with the graphic equaliser, else 1 (for tests).
    int ActiveSectionVectors() const { return activeVectors; }

    // in and out: two channel pointers each, may be the same buffers: every frame's inputs are read before its
    // outputs are written.
    static constexpr bool kProcessesInPlace = true;
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    friend struct VectorDispatch;
    // One block: the sample loop that Process runs on the baseline or the wide vector unit.
    void Run(const float* const* in, float* const* out, int frames);

    // Preamplifier ramp lanes.
    enum PreLane {
        kGainStageLane = 0,
        kDriveStageLane,
        kInputGainLane,
        kOutputGainLane,
        kDriveBoostLane = 4,
        kUltraLoBoostLane,
        kUltraHiBoostLane,
        kBrightBoostLane,
        kUltraLoMixLane = 8,
        kBrightBypassLane,
        kMix,
    };
    // Equaliser ramp lanes: vectors 0 .. 2 bandwidths, 3 .. 5 gains (four sections each), then the shelf factors.
    enum EqLane { kMidFrequency = 1, kBandwidth0 = 0, kGain0 = 12, kTrebleFactor = 24, kBassFactor = 25 };

    void SetBand(int band, float x);
    void UpdateBand(int band);
    void UpdateVolume();
    void RecomputeEqualiser();
    void RequestPre(int lane, float value) { pre.Request(lane, value, IsOff()); }
    void RequestEq(int lane, float value) { eq.Request(lane, value, IsOff()); }

    std::unique_ptr<WaveShapingTables::SVTIntoV16> inputValve;
    std::unique_ptr<WaveShapingTables::SVTV16toV11> gainValve;
    std::unique_ptr<WaveShapingTables::SVTR35toV33> driveValve;
    ValveLaneTables stages; // gain stage, drive stage, input stage, none (the volume path)

    float fs4 = 4.0f, omega = kTwoPiApprox / 4.0f;
    float gain = 0.0f, drive = 0.5f, driveGain = 0.0f, driveSign = -1.13501f;
    float volume = 1.0f, driveCompensation = 1.0f, graphicVolume = 1.0f;
    float midFrequencyKnob = 0.5f;
    float bandDb[kBands] = {}, bandWidth[kBands] = {};
    bool bright = false, ultraLo = false, graphicOn = false;
    bool recompute = false;
    int activeVectors = 1, requestedVectors = 1;

    ParamRampGroup3 pre;
    ParamRampGroup<7> eq;

    Float4 coupling, stageLowPass, cathode, toneLowPass, boostLowPass;
    float bandK[12] = {}; // frequency coefficient per equaliser section
    struct Sections {
        Float4 a1[3], a2[3], b1[3], b2[3];
        Float4 gainProduct;
        float shelfGain0 = 1.0f, shelfGain1 = 1.0f;
    } sections;

    OutputBank bank;
    CabinetSetting cabinet;
    Oversampler4x resampler;

    struct State {
        Float4 pipe, coupling, feedback, stageOut, cathode, tone, boost;
        Float4 s1[3], s2[3];
        Float4 lanes; // the equaliser lanes' outputs of the previous sample
    } state;
};

} // namespace MV::DSP
