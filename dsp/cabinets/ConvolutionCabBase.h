#pragma once
// The engine of the convolution cabinets: an impulse response rendered from the cabinet's parameters on a background
// worker, loaded into the idle one of two convolver pairs and crossfaded in on the audio thread. Around the
// convolution: mono or stereo operation, bass and treble, the Air stage, an output volume that can learn its level,
// peak meters and a click-free switch.
//
// Threads. Setters run on the component's thread and only store values and ask for a render. The worker calls
// RenderAndLoadImpulse. The audio thread calls Process and ProcessControl. The hand-over between the worker and the
// audio thread is one atomic state: the worker loads the idle pair only while the state is Idle and then publishes
// it as Ready; only the audio thread moves on from there (crossfade, flip of the active pair, back to Idle), so it
// never plays a pair that the worker is writing.

#include "dsp/base/EffectBase.h"
#include "dsp/base/GainTable.h"
#include "dsp/cabinets/CabinetResponseRecord.h"
#include "dsp/cabinets/ImpulseWorker.h"
#include "dsp/convolution/Convolver.h"
#include "dsp/dynamics/Air.h"
#include "dsp/filters/EQ_Shelf.h"
#include "gp/threads/Mutex.h"
#include "gp/threads/SyncEvent.h"

#include <atomic>
#include <vector>

namespace MV::DSP {

// An amplifier that follows the electrical response of the cabinet it plays into.
class AmpSettingsListener {
public:
    // code: the cabinet's response number (27: none); record: its response, or null for the amplifier's defaults.
    virtual void ApplySettings(int code, const CabinetResponseRecord* record) = 0;

protected:
    ~AmpSettingsListener() = default;
};

// Both channels of an impulse response at the host rate.
struct ImpulseResponse {
    std::vector<float> left, right;
    bool stereo = false; // left and right differ
};

class ConvolutionCabBase : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kNoSettingsCode = kNoCabinet;
    static constexpr int kMaxListeners = 16;
    static constexpr int kCrossfadeTimeoutMs = 5000;

    ConvolutionCabBase(float minimumDb, float maximumDb);
    ~ConvolutionCabBase() override;

    void setParamVolume(float x);
    float getVolume() const { return volume; }
    void learnVolume(bool on);
    bool getLearnVolumeButton() const { return learning; }
    void setParamStereo(bool on) { stereo = on; }
    void setParamBass(float x);
    void setParamTreble(float x);
    void setParamAir(float x);

    // Not owned; null: nobody is woken and the owner calls RenderAndLoadImpulse itself. Whoever sets it clears it
    // before the worker goes, at a moment when no other thread can be asking for a render.
    void SetWorker(ImpulseWorker* w) { worker.store(w, std::memory_order_release); }
    void RequestImpulseRender();
    // Worker thread. Renders, loads the idle pair and hands it to the audio thread; waits up to 5 s for a running
    // crossfade to end first (and loads nothing if it does not). True when another render was requested meanwhile.
    bool RenderAndLoadImpulse();
    bool RenderPending() const { return renderRequest.load(std::memory_order_acquire); }
    // True while a loaded impulse waits for, or is in, its crossfade.
    bool HandOverPending() const { return handOver.load(std::memory_order_acquire) != HandOver::Idle; }
    int ActivePair() const { return activePair.load(std::memory_order_acquire); }

    struct PeakLevels {
        float left, right;
    };
    PeakLevels TakePeakLevels();

    // Filled by the owning component, never while ProcessControl runs; at most kMaxListeners, false beyond.
    bool AddAmpSettingsListener(AmpSettingsListener* listener);
    void ClearAmpSettingsListeners() { listenerCount = 0; }
    void NotifyAmpSettings();
    void ResetAmpSettings();
    int AmpSettingsCode() const { return settingsCode; }

    // in and out: two channel pointers each; may be the same buffers.
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    // Worker thread: both channels of the impulse at `sampleRate`. May allocate.
    virtual void RenderImpulse(ImpulseResponse& impulse, float sampleRate) = 0;
    // For the subclasses' cabinet selection (component thread): the amplifier settings to hand on.
    void SelectAmpSettings(int code, const CabinetResponseRecord* record);

    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    enum class HandOver : int { Idle, Ready, Fading };
    static constexpr float kFadeSeconds = 0.02f;
    static constexpr float kLearnSeconds = 5.0f;
    static constexpr float kLearnPeak = 0.501f;
    static constexpr float kLearnFloor = 0.1f;
    static constexpr float kToneFrequency1 = 0.5538941f; // note 65, 349.23 Hz
    static constexpr float kToneFrequency2 = 0.5854446f; // note 95, 1,975.5 Hz

    struct Pair {
        Convolver left, right;
        bool differs = false;
    };
    void RunPair(Pair& pair, const float* inLeft, const float* inRight, float* outLeft, float* outRight, int frames);
    void Learn(float* left, float* right, int frames, float gainStart, float gainEnd);
    void TrackPeaks(const float* left, const float* right, int frames);
    float VolumeGain(float x) const { return DbGain(minimumDb + (maximumDb - minimumDb) * x); }
    void SetOutputGain(float gain);
    void FinishHandOver();

    const float minimumDb, maximumDb;
    float volume = 0.5f;
    bool stereo = false;
    bool learning = false;
    bool switchedOff = true;
    int learnRemaining = 0;
    int learnLength = 0;

    std::atomic<bool> renderRequest{false};
    std::atomic<bool> loading{false};
    std::atomic<ImpulseWorker*> worker{nullptr};
    std::atomic<float> hostRate{0.0f};
    GP::SyncEvent crossfadeEnded;
    GP::Mutex loadLock; // held by the worker while it loads, and by Setup and Reset around the convolvers

    Pair pairs[2];
    std::atomic<int> activePair{0};
    std::atomic<HandOver> handOver{HandOver::Idle};
    ImpulseResponse impulse; // worker thread only

    Air air;
    SpecialEQ tone;
    ParamRamp outputGain; // lane 0: the volume after the tone stage

    std::vector<float> scratch; // 6 blocks: mono, incoming left and right, discarded output, dry left and right
    int scratchFrames = 0;

    int fadeBlocks = 1;
    float fadeStep = 0.0f;
    float crossfade = 0.0f;
    int crossfadeRemaining = 0;
    bool switchFadeRequested = false, switchFadeActive = false, switchingOff = true;
    float switchFade = 0.0f, switchFadeIncrement = 0.0f;
    int switchFadeRemaining = 0;

    float peakLeft = 0.0f, peakRight = 0.0f;

    AmpSettingsListener* listeners[kMaxListeners] = {};
    int listenerCount = 0;
    int settingsCode = kNoSettingsCode;
    const CabinetResponseRecord* settingsRecord = nullptr;
    bool notifySettings = false;
};

} // namespace MV::DSP
