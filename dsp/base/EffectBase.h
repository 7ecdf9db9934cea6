#pragma once
// The lifecycle shared by every DSP object: initialise, prepare for a rate and block size, reset, switch on and off
// with or without a fade, release. The component framework drives it and keeps these calls from overlapping the
// object's Process and ProcessControl, which run on the audio thread and are not virtual: each class has its own.

#include "dsp/base/ParamRamp.h"
#include "dsp/base/TransportInfo.h"
#include "gp/memory/Aligner.h"
#include "gp/memory/SIMDImplClient.h"

#include <cmath>

namespace MV::DSP {

// Host time for effects that follow the tempo or the song position. Flags are read once, at registration.
class TimeInfoListener {
public:
    enum TimeInfoFlag : int { kWantsTempo = 0x1, kWantsPosition = 0x2, kWantsTransport = 0x4 };

    virtual int GetTimeInfoFlags() { return 0; }
    virtual void OnTempo(double /*beatsPerMinute*/) {}
    virtual void OnPosition(double /*beats*/, bool /*playing*/) {}
    virtual void OnTimeInfo(const TransportInfo* /*transport*/) {}

protected:
    ~TimeInfoListener() = default;
};

enum class Lifecycle : int { None = 0, Initialised = 1, Prepared = 2 };
enum class OnOff : int { Off = 0, FadingOut = 1, On = 2 };

class EffectBase : public TimeInfoListener, public GP::SIMD::Aligner {
public:
    EffectBase() = default;
    EffectBase(const EffectBase&) = delete;
    EffectBase& operator=(const EffectBase&) = delete;
    virtual ~EffectBase() = default;

    // Only from the state None; returns what DoInit returned, false in any other state.
    bool Initialize();
    // Setup runs when the rate (NaN counts as changed) or the block size differs from the stored ones; Reset always.
    void Prepare(float sampleRate, int blockSize);
    void Reset() { DoReset(); }
    // A new object's start, for a host that activates the plug-in again: what Reset clears, and the effect's own
    // motion (LFO phases, rotors, noise sequences), which Reset keeps, back to where a new object starts. Never
    // allocates.
    void Restart() {
        DoReset();
        DoRestart();
    }
    void SwitchOn(bool smooth);
    void SwitchOff(bool smooth);
    void Release();

    float GetSampleRate() const { return sampleRate; }
    int GetBlockSize() const { return blockSize; }
    Lifecycle GetLifecycle() const { return lifecycle; }
    OnOff GetOnOff() const { return onOff; }
    bool IsOff() const { return onOff == OnOff::Off; }
    bool IsOn() const { return onOff == OnOff::On; }

protected:
    virtual bool DoInit() = 0;
    virtual void DoRelease() = 0;
    virtual void DoSetup() = 0;
    virtual void DoReset() = 0;
    // What Restart adds to Reset: most effects have no motion of their own.
    virtual void DoRestart() {}
    virtual void DoSwitchOn(bool smooth) = 0;
    virtual void DoSwitchOff(bool smooth) = 0;

    // The per-block step shared by the effects whose switch fade is a ramp group: completes a fading switch-off once
    // the ramp has finished.
    template <class Ramp>
    void FinishSwitchOffAfterRamp(Ramp& ramp) {
        ramp.Tick();
        CompleteSwitchOffIfFinished(ramp);
    }
    template <class Ramp>
    void CompleteSwitchOffIfFinished(const Ramp& ramp) {
        if (ramp.Finished() && onOff == OnOff::FadingOut) onOff = OnOff::Off;
    }
    void SetOnOff(OnOff state) { onOff = state; }

    float sampleRate = 1.0f;
    int blockSize = 1;

private:
    Lifecycle lifecycle = Lifecycle::None;
    OnOff onOff = OnOff::Off;
};

// An object with nothing to prepare, release, reset or fade: a unit that only carries values or passes its input on.
class PlainEffect : public EffectBase {
protected:
    bool DoInit() override { return true; }
    void DoRelease() override {}
    void DoSetup() override {}
    void DoReset() override {}
    void DoSwitchOn(bool) override {}
    void DoSwitchOff(bool) override {}
};

// An object whose Process may be handed the same buffers in and out (in[c] == out[c]) says so with
// `static constexpr bool kProcessesInPlace = true;`: every frame's inputs are read before that frame's outputs are
// written, no input is read again once its frame is written, and no input pointer is kept past the block.
template <class T>
concept ProcessesInPlace = requires {
    requires T::kProcessesInPlace;
};

// An object whose ProcessControl does nothing says so with `static constexpr bool kControlsNothing = true;`: its
// component's unit then has no control callback, and a control step does not call into it.
template <class T>
concept ControlsNothing = requires {
    requires T::kControlsNothing;
};

// Two mono instances of T run as one stereo effect. The second instance fades in and out over 20 ms when stereo is
// switched, and is not processed while it is off. Channel group 0 is in[0], in[1]; group 1 is in[2], in[3].
template <class T>
class EffectBaseStereo : public EffectBase {
public:
    T& First() { return first; }
    T& Second() { return second; }
    const T& First() const { return first; }
    const T& Second() const { return second; }
    bool IsStereo() const { return stereo; }

    // Applies a setter to both instances, as the components' value adaptors do.
    template <class F>
    void ForBoth(F&& f) {
        f(first);
        f(second);
    }

    // Both instances follow the host's time as one would alone.
    int GetTimeInfoFlags() override { return first.GetTimeInfoFlags(); }
    void OnTempo(double beatsPerMinute) override {
        first.OnTempo(beatsPerMinute);
        second.OnTempo(beatsPerMinute);
    }
    void OnPosition(double beats, bool playing) override {
        first.OnPosition(beats, playing);
        second.OnPosition(beats, playing);
    }
    void OnTimeInfo(const TransportInfo* transport) override {
        first.OnTimeInfo(transport);
        second.OnTimeInfo(transport);
    }

    void SetStereo(bool on) {
        stereo = on;
        switchRamp.MarkPending();
        if (on) {
            switchRamp.SetTarget(0, 1.0f);
            if (IsOn()) second.SwitchOn(false);
        } else {
            switchRamp.SetTarget(0, 0.0f);
            second.SwitchOff(true);
        }
    }

    void Process(const float* const* in, float* const* out, int frames) {
        first.Process(in, out, frames);
        if (second.IsOff()) return;
        second.Process(in + 2, out + 2, frames);
        float* left = out[2];
        float* right = out[3];
        for (int n = 0; n < frames; ++n) {
            switchRamp.Advance();
            const float g = switchRamp.current[0].First();
            left[n] *= g;
            right[n] *= g;
        }
    }

    void ProcessControl() {
        first.ProcessControl();
        second.ProcessControl();
        switchRamp.Tick();
        if (first.IsOff() && second.IsOff() && GetOnOff() == OnOff::FadingOut) SetOnOff(OnOff::Off);
    }

protected:
    bool DoInit() override {
        switchRamp.Reset();
        const bool a = first.Initialize();
        const bool b = second.Initialize();
        return a && b;
    }
    void DoRelease() override {
        first.Release();
        second.Release();
    }
    void DoSetup() override {
        switchRamp.Configure(sampleRate, blockSize);
        first.Prepare(sampleRate, blockSize);
        second.Prepare(sampleRate, blockSize);
    }
    void DoReset() override {
        first.Reset();
        second.Reset();
    }
    void DoSwitchOn(bool smooth) override {
        first.SwitchOn(smooth);
        if (stereo) {
            switchRamp.SetTarget(0, 1.0f);
            switchRamp.MarkPending();
            second.SwitchOn(smooth);
        }
    }
    void DoSwitchOff(bool smooth) override {
        first.SwitchOff(smooth);
        second.SwitchOff(smooth);
    }

private:
    ParamRamp switchRamp;
    T first;
    T second;
    bool stereo = false;
};

} // namespace MV::DSP
