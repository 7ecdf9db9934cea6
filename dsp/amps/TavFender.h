#pragma once
// The clean two-triode amplifier with a spring reverb and a vibrato that pulses the level: volume with a bright
// boost, the treble, middle and bass stack, negative feedback from the speaker, a long-tail phase splitter, push-pull
// power valves and a supply with mains ripple and sag. Runs at four times the host rate (the reverb at the host rate
// on a decimated send); mono in (the mean of both inputs), the same result on both outputs.

#include "dsp/amps/AmpFrame.h"
#include "dsp/base/EffectBase.h"
#include "dsp/base/Filters.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/curves/Curves.h"
#include "dsp/reverbs/SpringReverb.h"

#include <memory>

namespace MV::DSP {

class TavFender : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    TavFender();

    // Tempo and position are taken and not used: the vibrato runs at its own speed.
    int GetTimeInfoFlags() override { return kWantsTempo | kWantsPosition; }
    void OnTempo(double /*beatsPerMinute*/) override {}
    void OnPosition(double /*beats*/, bool /*playing*/) override {}

    void setParamVolume(float x);
    void setParamBright(bool on);
    void setParamBass(float x);
    void setParamMid(float x);
    void setParamTreble(float x);
    void setParamVariac(float x);
    void setParamBias(float x);
    void setParamSag(float x);
    void setParamResponse(float x);
    void setParamHz(bool sixty);
    void setParamReverbOn(bool on);
    void setParamReverbLevel(float x);
    void setParamReverbTime(float x);
    void setParamReverbSize(float x);
    void setParamVibratoOn(bool on);
    void setParamVibIntens(float x);
    void setParamVibSpeed(float x);

    // `type` is the cabinet number; kNoCabinet or a null record restore the plain output gain.
    void ApplySettings(int type, const CabinetResponseRecord* record);

    float SupplyVoltage() const { return state.supply.voltage; }
    bool ReverbActive() const { return reverbActive; }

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

    enum Lane { kMix = 0, kMidGain, kBrightGain, kTrebleGain, kFeedbackGain, kBassGain, kUnused, kVolumeGain };

    static constexpr float kOutputLevel = 0.354813397f * 0.00141253765f;

    void Request(int lane, float value) { ramp.Request(lane, value, IsOff()); }
    void UpdateReverbActivity(bool fromLevel);
    void UpdateVibratoActivity();
    void UpdateVibratoSwitch();
    void UpdateLadder();
    void UpdateVolume();
    void UpdateBass();

    TAV_SPRINGREVERB_MONO::SpringReverb reverb;
    std::unique_ptr<WaveShapingTables::TwinA1atoA1b> firstValve, secondValve;
    std::unique_ptr<WaveShapingTables::TwinG7atoA7a> splitterA;
    std::unique_ptr<WaveShapingTables::TwinG7atoA7b> splitterB;
    std::unique_ptr<WaveShapingTables::RectifierR_G7toI67> powerValves;
    ValveLaneTables stages; // first triode, second triode, splitter A, splitter B
    ValveLaneTables power;  // the push-pull halves in lanes 0 and 1

    float volume = 0.5f, bass = 0.5f, brightFactor = 0.0f, brightVolume = 0.0f;
    bool reverbOn = false, reverbActive = false;
    float reverbLevel = 0.5f;
    bool vibratoOn = false, vibratoActive = false;
    float intensity = 0.0f, vibratoNote = -3.0f, vibratoIncrement = 0.0f;

    float fs4 = 4.0f, period = 0.25f, omega = kTwoPiApprox / 4.0f;
    PowerSection powerSection;
    ParamRampGroup2 ramp;

    Float4 toneInput, toneSecond, coupling, stageLowPass, cathode;
    float splitterCoupling = 0.0f, feedbackLowPass = 0.0f;
    float ladderRate[4] = {};
    float vibratoUp = 0.0f, vibratoDown = 0.0f;
    float outputScale = kOutputLevel;

    OutputBank bank;
    CabinetSetting cabinet;
    Oversampler4x resampler;

    struct State {
        Float4 z, e, l, h, p, f;
        Float4 d; // the splitter's couplings, lanes 0 and 1, repeated in lanes 2 and 3
        float fb = 0.0f;
        Reservoir supply;
        float n[4] = {};
        float vc = 0.0f;
        Float4 lane, laneInverse;
        float powerInverse = 0.0f;
        float vibratoPhase = 0.0f, vibratoTarget = 1.0f;
        Float4 reverbReturn; // the reverb's output interpolated to this frame's four sub-samples
    } state;
    Oversampler4x sendDecimator;   // the reverb send, down to the host rate
    Oversampler4x returnUpsampler; // the reverb output, up to the sub-samples
};

} // namespace MV::DSP
