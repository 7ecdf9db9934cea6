/*
 * Convolves the input with an impulse supplied by a derived class and replaces that impulse while
 * sound is running. Of two convolver pairs one plays while RenderAndLoadImpulse, on the worker,
 * fills the other. The handOver state decides who may touch the idle pair: the worker publishes
 * Ready, ProcessControl claims it as Fading, Process blends the two, and FinishHandOver swaps them
 * and returns to Idle. Process then applies tone, volume and air, and blends with the dry input
 * while the cabinet is switched on or off. DoSetup has to come first, since without scratch memory
 * Process only copies its input.
 */
#include "dsp/cabinets/ConvolutionCabBase.h"

#include "dsp/base/Float4.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/PairMean.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace MV::DSP {
namespace {

// Indices of block-sized slices in the one scratch vector: kDryLeft is 4, so its slice starts at 4
// * scratchFrames. The last name is the number of slices.
enum Scratch { kMono = 0, kIncomingLeft, kIncomingRight, kDiscard, kDryLeft, kDryRight, kScratchBuffers };

float Unit(float x) {
    // A NaN fails the comparison and becomes 0, like a negative value.
    return x >= 0.0f ? std::min(x, 1.0f) : 0.0f;
}

} // namespace

ConvolutionCabBase::ConvolutionCabBase(float minimum, float maximum)
    : minimumDb(minimum)
    , maximumDb(maximum) {}

ConvolutionCabBase::~ConvolutionCabBase() = default;

bool ConvolutionCabBase::DoInit() {
    listenerCount = 0;
    stereo = false;
    bool ok = true;
    static constexpr float kSilence = 0.0f;
    for (auto& pair : pairs) {
        for (Convolver* c : {&pair.left, &pair.right}) {
            // The call stands left of `&& ok`, so every step runs even after an earlier one has
            // failed.
            ok = c->Initialize() && ok;
            // One silent sample gives each convolver an impulse to run with before the first
            // render arrives.
            ok = c->LoadImpulse(&kSilence, 1) && ok;
            c->Reset();
        }
        pair.differs = false;
    }
    ok = air.Initialize() && ok;
    ok = tone.Initialize() && ok;
    activePair.store(0, std::memory_order_release);
    handOver.store(HandOver::Idle, std::memory_order_release);
    notifySettings = false;
    tone.setVolume(0.5f);
    tone.setFreq_1(kToneFrequency1);
    tone.setFreq_2(kToneFrequency2);
    outputGain.Reset();
    outputGain.Request(0, VolumeGain(volume), true);
    fadeBlocks = 1;
    fadeStep = 0.0f;
    crossfade = switchFade = switchFadeIncrement = 0.0f;
    crossfadeRemaining = switchFadeRemaining = 0;
    switchFadeRequested = switchFadeActive = false;
    // The cabinet starts switched off with switchFade at 0, so Process passes the dry signal until
    // DoSwitchOn.
    switchingOff = true;
    switchedOff = true;
    learning = false;
    if (!crossfadeEnded.IsCreated()) ok = crossfadeEnded.Create() && ok;
    if (!loadLock.IsCreated()) ok = loadLock.Create() && ok;
    return ok;
}

void ConvolutionCabBase::DoRelease() {
    listenerCount = 0;
    scratch = {};
    // Zero sends Process back to its plain copy.
    scratchFrames = 0;
    {
        // Waits for a load in progress to end before the convolvers are released. The lock itself
        // is destroyed last, because it is needed here.
        GP::MutexLock lock(loadLock);
        for (auto& pair : pairs) {
            pair.left.Release();
            pair.right.Release();
        }
    }
    air.Release();
    tone.Release();
    crossfadeEnded.Close();
    loadLock.Destroy();
}

void ConvolutionCabBase::DoSetup() {
    const int block = std::max(blockSize, 1);
    fadeBlocks = RampBlockCount(sampleRate, block, kFadeSeconds);
    // The ramp step per frame: 10 blocks of 512 frames give 1 / 5120. Fades last a whole number of
    // blocks because ProcessControl counts them in calls.
    fadeStep = 1.0f / static_cast<float>(fadeBlocks * block);
    {
        // Keeps the worker from loading an impulse into a convolver that is being prepared.
        GP::MutexLock lock(loadLock);
        for (auto& pair : pairs) {
            pair.left.Prepare(sampleRate, block);
            pair.right.Prepare(sampleRate, block);
        }
    }
    air.Prepare(sampleRate, block);
    tone.Prepare(sampleRate, block);
    outputGain.Configure(sampleRate, block, kFadeSeconds);
    scratch.assign(static_cast<std::size_t>(kScratchBuffers * block), 0.0f);
    scratchFrames = block;
    learnLength = static_cast<int>(sampleRate * kLearnSeconds + 0.5f);
    // The impulse must be rendered again for the new rate.
    hostRate.store(sampleRate, std::memory_order_release);
    // The rate is stored before the request, so the render that answers it finds the new rate.
    RequestImpulseRender();
    NotifyAmpSettings();
}

void ConvolutionCabBase::DoReset() {
    // Only tried, so that a reset does not wait for the worker. The active pair is reset either
    // way, since the worker loads the idle one.
    GP::MutexTryLock lock(loadLock);
    const int active = activePair.load(std::memory_order_acquire);
    for (int p = 0; p < 2; ++p) {
        // A pair that the worker is loading is reset by the worker when it is done.
        if (p != active && !lock.owns()) continue;
        pairs[p].left.Reset();
        pairs[p].right.Reset();
    }
    air.Reset();
    tone.Reset();
    peakLeft = peakRight = 0.0f;
}

void ConvolutionCabBase::DoSwitchOn(bool smooth) {
    switchingOff = false;
    if (smooth) {
        // Only a request: ProcessControl works out the ramp at its next call, in the direction
        // given by switchingOff.
        switchFadeRequested = true;
    } else {
        switchFade = 1.0f;
        switchFadeIncrement = 0.0f;
        switchFadeActive = switchFadeRequested = false;
    }
    air.SwitchOn(false);
    tone.SwitchOn(false);
    outputGain.JumpToTarget();
    switchedOff = false;
    NotifyAmpSettings();
}

void ConvolutionCabBase::DoSwitchOff(bool smooth) {
    switchingOff = true;
    if (smooth) {
        // Air and tone stay on here because they are still heard during the fade; ProcessControl
        // switches them off at its end.
        switchFadeRequested = true;
    } else {
        switchFade = switchFadeIncrement = 0.0f;
        switchFadeActive = switchFadeRequested = false;
        air.SwitchOff(false);
        tone.SwitchOff(false);
    }
    switchedOff = true;
    learning = false;
    // The listeners lose the cabinet's settings at once, even when the sound still fades.
    ResetAmpSettings();
}

void ConvolutionCabBase::SetOutputGain(float gain) {
    outputGain.Request(0, gain, IsOff());
}

void ConvolutionCabBase::setParamVolume(float x) {
    // During learning the volume belongs to Learn, so outside changes are ignored.
    if (learning) return;
    volume = Unit(x);
    SetOutputGain(VolumeGain(volume));
}

void ConvolutionCabBase::learnVolume(bool on) {
    if (on && !switchedOff) {
        // Learning starts from full volume because Learn only turns down. This must precede the
        // flag, which blocks setParamVolume; a second call while learning therefore restarts the
        // time but keeps the volume found so far.
        setParamVolume(1.0f);
        learning = true;
        learnRemaining = learnLength;
    } else {
        learning = false;
        learnRemaining = 0;
    }
}

// The shelving stage maps y to 40 y - 20 dB; 0.75 x + 0.125 gives -15 .. +15 dB.
void ConvolutionCabBase::setParamBass(float x) {
    tone.setGain_1(0.75f * Unit(x) + 0.125f);
}

void ConvolutionCabBase::setParamTreble(float x) {
    tone.setGain_2(0.75f * Unit(x) + 0.125f);
}

void ConvolutionCabBase::setParamAir(float x) {
    air.SetAmount(Unit(x));
}

void ConvolutionCabBase::RequestImpulseRender() {
    // The flag is set before the wake-up, so the woken worker finds it. Without a worker it simply
    // stays set.
    renderRequest.store(true, std::memory_order_release);
    if (ImpulseWorker* w = worker.load(std::memory_order_acquire)) w->WakeImpulseWorker();
}

// Returns true when a new request came in during the work, so that the caller runs it again. After
// a timeout it returns false although the request is still set; FinishHandOver then wakes the
// worker.
bool ConvolutionCabBase::RenderAndLoadImpulse() {
    // Cleared before the parameters are read: a change made during the render sets it again and is
    // not lost.
    renderRequest.store(false, std::memory_order_release);
    const float rate = hostRate.load(std::memory_order_acquire);
    if (!(rate > 0.0f)) return renderRequest.load(std::memory_order_acquire);
    RenderImpulse(impulse, rate);
    if (impulse.left.empty()) impulse.left.assign(1, 0.0f);
    // Both sides get the length of the left one, and anything beyond kConvolverMaxTaps is cut off
    // below.
    impulse.right.resize(impulse.left.size(), 0.0f);
    const int length = std::min(static_cast<int>(impulse.left.size()), kConvolverMaxTaps);

    // Only an idle hand-over leaves the idle pair to us. An impulse that the audio thread has not picked up yet is
    // withdrawn and replaced; one that is fading in is waited for. A stale signal is cleared first.
    (void)crossfadeEnded.WaitTimeout(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kCrossfadeTimeoutMs);
    for (;;) {
        HandOver state = HandOver::Ready;
        // Success withdraws an impulse that is still Ready. On failure `state` receives the real
        // value, so Idle also leaves the loop and only Fading goes on waiting.
        if (handOver.compare_exchange_strong(state, HandOver::Idle, std::memory_order_acq_rel) ||
            state == HandOver::Idle)
            break;
        // The remaining time is waited for in slices of at most 50 ms, so the state is looked at
        // again even without a signal.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            // The audio thread has not finished the last hand-over: keep the request; the audio thread wakes the
            // worker again when it is done.
            renderRequest.store(true, std::memory_order_release);
            return false;
        }
        (void)crossfadeEnded.WaitTimeout(static_cast<int>(std::min<long long>(left, 50)));
    }

    loading.store(true, std::memory_order_release);
    bool loaded = true;
    {
        GP::MutexLock lock(loadLock);
        // The idle pair cannot change here: the pairs are swapped only after ProcessControl has
        // claimed a Ready impulse, and Ready is not stored until the load is over.
        Pair& idle = pairs[1 - activePair.load(std::memory_order_acquire)];
        loaded = idle.left.LoadImpulse(impulse.left.data(), length) && loaded;
        loaded = idle.right.LoadImpulse(impulse.right.data(), length) && loaded;
        idle.left.Reset();
        idle.right.Reset();
        idle.differs = impulse.stereo;
    }
    loading.store(false, std::memory_order_release);
    // After a failed load nothing is published and the active pair keeps playing.
    if (loaded) handOver.store(HandOver::Ready, std::memory_order_release);
    return renderRequest.load(std::memory_order_acquire);
}

// Audio thread: the incoming pair becomes the active one.
void ConvolutionCabBase::FinishHandOver() {
    // The swap comes before Idle is published. The worker derives the idle pair from activePair,
    // and in the other order it could load into the pair that is playing.
    activePair.store(1 - activePair.load(std::memory_order_relaxed), std::memory_order_release);
    crossfade = 0.0f;
    handOver.store(HandOver::Idle, std::memory_order_release);
    crossfadeEnded.Set();
    // Picks up a request that the worker left behind when its wait timed out.
    if (renderRequest.load(std::memory_order_acquire))
        if (ImpulseWorker* w = worker.load(std::memory_order_acquire)) w->WakeImpulseWorker();
}

// Returns the peaks since the last call and starts a new measurement.
ConvolutionCabBase::PeakLevels ConvolutionCabBase::TakePeakLevels() {
    const PeakLevels p{peakLeft, peakRight};
    peakLeft = peakRight = 0.0f;
    return p;
}

bool ConvolutionCabBase::AddAmpSettingsListener(AmpSettingsListener* listener) {
    if (listener == nullptr || listenerCount >= kMaxListeners) return false;
    // The pointer is kept until DoInit or DoRelease empties the list, so the listener must live
    // that long. One added twice is called twice.
    listeners[listenerCount++] = listener;
    return true;
}

void ConvolutionCabBase::NotifyAmpSettings() {
    for (int n = 0; n < listenerCount; ++n)
        listeners[n]->ApplySettings(settingsCode, settingsRecord);
}

void ConvolutionCabBase::ResetAmpSettings() {
    // Listeners must accept a null record. The chosen code and record stay stored, so DoSwitchOn
    // can send them again.
    for (int n = 0; n < listenerCount; ++n)
        listeners[n]->ApplySettings(kNoSettingsCode, nullptr);
}

void ConvolutionCabBase::SelectAmpSettings(int code, const CabinetResponseRecord* record) {
    settingsCode = code;
    settingsRecord = record;
    // Delivery waits for ProcessControl; of several selections before that call only the last is
    // sent.
    notifySettings = true;
}

void ConvolutionCabBase::RunPair(Pair& pair, const float* inLeft, const float* inRight, float* outLeft, float* outRight,
                                 int frames) {
    float* discard = scratch.data() + kDiscard * scratchFrames;
    // With equal impulses and mono input the left convolver fills both outputs, which saves the
    // second convolution. Otherwise each convolver supplies one side and its other output is
    // thrown away.
    if (pair.differs || stereo) {
        float* leftOuts[2] = {outLeft, discard};
        pair.left.Process(inLeft, leftOuts, frames);
        float* rightOuts[2] = {outRight, discard};
        pair.right.Process(inRight, rightOuts, frames);
    } else {
        float* outs[2] = {outLeft, outRight};
        pair.left.Process(inLeft, outs, frames);
    }
}

namespace {

void Scale(float* left, float* right, int frames, float gain) {
    const Float4 g(gain);
    int f = 0;
    // Four frames at a time, then the rest singly: 10 frames make two groups and two single
    // frames.
    for (; f + 4 <= frames; f += 4) {
        (Float4::LoadUnaligned(left + f) * g).StoreUnaligned(left + f);
        (Float4::LoadUnaligned(right + f) * g).StoreUnaligned(right + f);
    }
    for (; f < frames; ++f) {
        left[f] *= gain;
        right[f] *= gain;
    }
}

} // namespace

void ConvolutionCabBase::TrackPeaks(const float* left, const float* right, int frames) {
    // Starting from the stored peaks carries the maximum over from block to block until
    // TakePeakLevels clears it.
    Float4 l(peakLeft), r(peakRight);
    int f = 0;
    for (; f + 4 <= frames; f += 4) {
        l = Max(l, Abs(Float4::LoadUnaligned(left + f)));
        r = Max(r, Abs(Float4::LoadUnaligned(right + f)));
    }
    float pl = std::max(std::max(l.Get<0>(), l.Get<1>()), std::max(l.Get<2>(), l.Get<3>()));
    float pr = std::max(std::max(r.Get<0>(), r.Get<1>()), std::max(r.Get<2>(), r.Get<3>()));
    for (; f < frames; ++f) {
        pl = std::max(pl, std::fabs(left[f]));
        pr = std::max(pr, std::fabs(right[f]));
    }
    peakLeft = pl;
    peakRight = pr;
}

void ConvolutionCabBase::Process(const float* const* in, float* const* out, int frames) {
    if (scratchFrames == 0) {
        std::copy_n(in[0], std::max(frames, 0), out[0]);
        std::copy_n(in[1], std::max(frames, 0), out[1]);
        return;
    }
    // A block longer than the scratch slices is split: 1200 frames with slices of 512 run as 512,
    // 512 and 176.
    for (int done = 0; done < frames; done += scratchFrames) {
        const int n = std::min(scratchFrames, frames - done);
        const float* inLeft = in[0] + done;
        const float* inRight = in[1] + done;
        float* left = out[0] + done;
        float* right = out[1] + done;
        float* dryLeft = scratch.data() + kDryLeft * scratchFrames;
        float* dryRight = scratch.data() + kDryRight * scratchFrames;
        const bool switchMix = switchFadeActive || switchFade < 1.0f;
        if (switchMix) {
            // The dry signal is saved before anything is written, because the output may be the
            // same memory as the input.
            std::copy_n(inLeft, n, dryLeft);
            std::copy_n(inRight, n, dryRight);
        }
        // Mono: both convolvers of a pair hear the sum.
        if (!stereo) {
            float* mono = scratch.data() + kMono * scratchFrames;
            MeanOfPair(inLeft, inRight, mono, n);
            inLeft = inRight = mono;
        }
        const int active = activePair.load(std::memory_order_relaxed);
        // The worker never enters or leaves Fading, so this state holds for the whole block.
        if (handOver.load(std::memory_order_acquire) == HandOver::Fading) {
            float* incomingLeft = scratch.data() + kIncomingLeft * scratchFrames;
            float* incomingRight = scratch.data() + kIncomingRight * scratchFrames;
            // The incoming pair runs first, into scratch. In stereo the input may share memory
            // with the output, which the second call overwrites.
            RunPair(pairs[1 - active], inLeft, inRight, incomingLeft, incomingRight, n);
            RunPair(pairs[active], inLeft, inRight, left, right, n);
            float c = crossfade;
            for (int f = 0; f < n; ++f) {
                c = std::min(c + fadeStep, 1.0f);
                // At c = 0.25 the result is three quarters old impulse and one quarter new.
                left[f] += (incomingLeft[f] - left[f]) * c;
                right[f] += (incomingRight[f] - right[f]) * c;
            }
            crossfade = c;
        } else {
            RunPair(pairs[active], inLeft, inRight, left, right, n);
        }

        // Bass and treble, the volume, then the Air stage.
        float* const outs[2] = {left, right};
        tone.Process(outs, outs, n);
        // Read before and after the ramp, so that Learn can work out the gain each frame received.
        const float gainStart = outputGain.Current(0);
        if (outputGain.running) {
            for (int f = 0; f < n; ++f) {
                outputGain.Advance();
                const float g = outputGain.current[0].First();
                left[f] *= g;
                right[f] *= g;
            }
        } else { // a steady volume: the step is 0
            Scale(left, right, n, gainStart);
        }
        const float gainEnd = outputGain.Current(0);
        air.Process(outs, outs, n);

        // Measured after volume and air but before the dry signal is mixed in, so the levels are
        // the cabinet's alone.
        TrackPeaks(left, right, n);
        if (learning) Learn(left, right, n, gainStart, gainEnd);

        if (switchMix) {
            float s = switchFade;
            for (int f = 0; f < n; ++f) {
                // The increment is negative when switching off, hence the clamp at both ends.
                s = std::clamp(s + switchFadeIncrement, 0.0f, 1.0f);
                left[f] = dryLeft[f] + (left[f] - dryLeft[f]) * s;
                right[f] = dryRight[f] + (right[f] - dryRight[f]) * s;
            }
            switchFade = s;
        }
    }
}

// Automatic volume: lowers the volume until the loudest peak of the learning time sits at 0.501 (-6 dB).
void ConvolutionCabBase::Learn(float* left, float* right, int frames, float gainStart, float gainEnd) {
    const float target = outputGain.Target(0);
    float atTarget = 0.0f, raw = 0.0f;
    for (int k = 0; k < frames; ++k) {
        // The gain is taken as a straight line over the block; k + 1 makes the last frame match
        // gainEnd.
        const float g = gainStart + (gainEnd - gainStart) * static_cast<float>(k + 1) / static_cast<float>(frames);
        const float louder = std::max(std::fabs(left[k]), std::fabs(right[k]));
        // Levels are judged as if the volume ramp had already arrived: a sample of 0.8 at gain 0.4
        // counts as 0.4 when the target is 0.2. A gain of zero is skipped, as it cannot be divided
        // by.
        if (g > 0.0f) atTarget = std::max(atTarget, target / g * louder);
        raw = std::max(raw, louder);
    }
    if (atTarget > kLearnPeak) {
        const float e = VolumeGain(volume) * kLearnPeak / atTarget;
        // Turns the gain back into a 0..1 setting: with a range of -60 .. -10 dB, -35 dB becomes
        // 25 / 50 = 0.5.
        volume = std::clamp((20.0f * std::log10(e) - minimumDb) / (maximumDb - minimumDb), 0.0f, 1.0f);
        SetOutputGain(e);
        // This block already exceeds full scale and cannot wait for the ramp, so the gain jumps
        // and the finished samples are scaled as well. The kLearnFloor term limits how far they
        // are turned down.
        if (raw > 1.0f) {
            outputGain.JumpToTarget();
            const float scale = std::max(kLearnPeak / atTarget, kLearnFloor / target);
            for (int k = 0; k < frames; ++k) {
                left[k] *= scale;
                right[k] *= scale;
            }
            if (peakLeft > kLearnPeak) peakLeft *= kLearnPeak;
            if (peakRight > kLearnPeak) peakRight *= kLearnPeak;
        }
    }
    learnRemaining -= frames;
    if (learnRemaining < 0) {
        learning = false;
        // The final gain comes from the clamped setting, so volume and gain agree even where the
        // clamp cut the learned value.
        SetOutputGain(VolumeGain(volume));
    }
}

void ConvolutionCabBase::ProcessControl() {
    tone.ProcessControl();
    air.ProcessControl();
    outputGain.Tick();

    // A loaded impulse is claimed before it is used, so that the worker cannot withdraw it meanwhile.
    HandOver state = HandOver::Ready;
    if (handOver.compare_exchange_strong(state, HandOver::Fading, std::memory_order_acq_rel)) {
        crossfade = 0.0f;
        // The fade ends when this count has run out and crossfade has reached 1. Rounding in the
        // summed steps can leave it just short, and then another block follows.
        crossfadeRemaining = fadeBlocks;
        if (!IsOn()) FinishHandOver(); // nothing to fade while the cabinet is off or fading out
    } else if (state == HandOver::Fading && ((--crossfadeRemaining <= 0 && crossfade >= 1.0f) || IsOff())) {
        FinishHandOver(); // faded in, or switched off meanwhile: nothing left to fade
    }

    if (switchFadeRequested) {
        switchFadeRequested = false;
        const float target = switchingOff ? 0.0f : 1.0f;
        // Measured from the present position, so reversing a fade causes no jump: from 0.4 up to 1
        // the step is 0.6 * fadeStep and the fade still takes its full time.
        switchFadeIncrement = (target - switchFade) * fadeStep;
        switchFadeRemaining = fadeBlocks;
        switchFadeActive = true;
    } else if (switchFadeActive && --switchFadeRemaining <= 0 &&
               (switchingOff ? switchFade <= 0.0f : switchFade >= 1.0f)) {
        switchFadeIncrement = 0.0f;
        switchFadeActive = false;
        if (switchingOff) {
            switchFade = 0.0f;
            // The state becomes Off only now that the dry signal alone is heard.
            if (GetOnOff() == OnOff::FadingOut) SetOnOff(OnOff::Off);
            air.SwitchOff(false);
            tone.SwitchOff(false);
        } else {
            switchFade = 1.0f;
        }
    }

    if (notifySettings) {
        // Cleared before the listeners are called, so a selection made during those calls is sent
        // next time.
        notifySettings = false;
        NotifyAmpSettings();
    }
}

} // namespace MV::DSP
