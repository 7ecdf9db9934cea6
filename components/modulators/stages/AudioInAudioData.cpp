#include "components/modulators/stages/AudioInAudioData.h"

#include "dsp/base/Float4.h"
#include "dsp/base/Float8.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/Peak.h"
#include "dsp/base/VectorUnit.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::COMP {

namespace {
constexpr float kGainRangeDb = 40.0f; // the input gain's knob spans -20 .. +20 dB
constexpr float kGateRelease = 0.5f;  // the input gate's fixed release and hiss filter
constexpr float kGateHissFilter = 0.5f;
constexpr float kMinimumStepSquared = 1e-15f; // a crossfade step this small snaps to its target
constexpr int kGateChunk = 64;                // frames the gate works on at a time, in buffers on the stack

// The settled routing matrix: left = a l + c r, right = b l + d r. Four frames at a time, each read before its own
// are written, so in and out may be the same buffers. One input feeding both channels gives both the same sum,
// worked once.
void RouteSettled(const float* inLeft, const float* inRight, float* left, float* right, float a, float b, float c,
                  float d, int frames) {
    int n = 0;
    if (a == b && c == d) {
        for (; n + 4 <= frames; n += 4) {
            const DSP::Float4 l = DSP::Float4::LoadUnaligned(inLeft + n);
            const DSP::Float4 r = DSP::Float4::LoadUnaligned(inRight + n);
            const DSP::Float4 both = DSP::Float4(a) * l + DSP::Float4(c) * r;
            both.StoreUnaligned(left + n);
            both.StoreUnaligned(right + n);
        }
    }
    for (; n + 4 <= frames; n += 4) {
        const DSP::Float4 l = DSP::Float4::LoadUnaligned(inLeft + n), r = DSP::Float4::LoadUnaligned(inRight + n);
        (DSP::Float4(a) * l + DSP::Float4(c) * r).StoreUnaligned(left + n);
        (DSP::Float4(b) * l + DSP::Float4(d) * r).StoreUnaligned(right + n);
    }
    for (; n < frames; ++n) {
        const float l = inLeft[n], r = inRight[n];
        left[n] = a * l + c * r;
        right[n] = b * l + d * r;
    }
}

// The settled matrix's left channel alone, a l + c r, four frames at a time: for one input feeding both channels,
// where the right would take the same sum.
void RouteSettledLeft(const float* inLeft, const float* inRight, float* left, float a, float c, int frames) {
    int n = 0;
    for (; n + 4 <= frames; n += 4) {
        const DSP::Float4 l = DSP::Float4::LoadUnaligned(inLeft + n);
        const DSP::Float4 r = DSP::Float4::LoadUnaligned(inRight + n);
        (DSP::Float4(a) * l + DSP::Float4(c) * r).StoreUnaligned(left + n);
    }
    for (; n < frames; ++n)
        left[n] = a * inLeft[n] + c * inRight[n];
}

// RouteSettledLeft on the wide unit, eight frames at a time, rounded as the baseline rounds it: the same samples.
[[gnu::target("avx2"), gnu::flatten]] void RouteSettledLeftWide(const float* inLeft, const float* inRight, float* left,
                                                                float a, float c, int frames) {
    int n = 0;
    for (; n + 8 <= frames; n += 8) {
        const DSP::Float8 l = DSP::Float8::LoadUnaligned(inLeft + n);
        const DSP::Float8 r = DSP::Float8::LoadUnaligned(inRight + n);
        (DSP::Float8(a) * l + DSP::Float8(c) * r).StoreUnaligned(left + n);
    }
    for (; n < frames; ++n)
        left[n] = a * inLeft[n] + c * inRight[n];
}

// RouteSettled on the wide unit, eight frames at a time, with its products and sums rounded one by one as the
// baseline rounds them: the same samples.
[[gnu::target("avx2"), gnu::flatten]] void RouteSettledWide(const float* inLeft, const float* inRight, float* left,
                                                            float* right, float a, float b, float c, float d,
                                                            int frames) {
    int n = 0;
    if (a == b && c == d) {
        for (; n + 8 <= frames; n += 8) {
            const DSP::Float8 l = DSP::Float8::LoadUnaligned(inLeft + n);
            const DSP::Float8 r = DSP::Float8::LoadUnaligned(inRight + n);
            const DSP::Float8 both = DSP::Float8(a) * l + DSP::Float8(c) * r;
            both.StoreUnaligned(left + n);
            both.StoreUnaligned(right + n);
        }
    }
    for (; n + 8 <= frames; n += 8) {
        const DSP::Float8 l = DSP::Float8::LoadUnaligned(inLeft + n), r = DSP::Float8::LoadUnaligned(inRight + n);
        (DSP::Float8(a) * l + DSP::Float8(c) * r).StoreUnaligned(left + n);
        (DSP::Float8(b) * l + DSP::Float8(d) * r).StoreUnaligned(right + n);
    }
    for (; n < frames; ++n) {
        const float l = inLeft[n], r = inRight[n];
        left[n] = a * l + c * r;
        right[n] = b * l + d * r;
    }
}
} // namespace

bool AudioInAudioData::DoInit() {
    routing.Reset();
    mixCurrent = mixTarget = 1.0f;
    mixStep = 0.0f;
    rampCountdown = 0;
    gateChangePending = false;
    return gate.Initialize();
}

void AudioInAudioData::DoSetup() {
    rampBlocks = DSP::RampBlockCount(sampleRate, blockSize);
    rampFactor = 1.0f / (static_cast<float>(blockSize) * static_cast<float>(rampBlocks));
    routing.Configure(sampleRate, blockSize);
    gate.Prepare(sampleRate, blockSize);
    gate.setParamRelease(kGateRelease);
    gate.setParamHissFilter(kGateHissFilter);
}

// A stage switched on starts at its settings, not with a glide from silence.
void AudioInAudioData::DoSwitchOn(bool smooth) {
    routing.JumpToTarget();
    gate.SwitchOn(smooth);
}

void AudioInAudioData::DoSwitchOff(bool smooth) {
    gate.SwitchOff(smooth);
    SetOnOff(DSP::OnOff::Off);
}

void AudioInAudioData::setAmp(float x) {
    amp = std::clamp(x, 0.0f, 1.0f);
    gain = DSP::DbGain(amp * kGainRangeDb - 0.5f * kGainRangeDb);
    UpdateRouting();
}

void AudioInAudioData::setLeftChannelOn(bool on) {
    leftOn = on;
    UpdateBypassRouting();
    UpdateRouting();
}

void AudioInAudioData::setRightChannelOn(bool on) {
    rightOn = on;
    UpdateBypassRouting();
    UpdateRouting();
}

void AudioInAudioData::UpdateBypassRouting() const {
    DB::Database* db = GetDatabase();
    DB::EngineControl* engine = db ? db->GetEngine() : nullptr;
    if (engine == nullptr) return;
    switch (db->GetInputSource()) {
    case DB::InputSource::Off:
        engine->SetBypassRouting(3);
        break;
    case DB::InputSource::SecondInput:
        engine->SetBypassRouting(2);
        break;
    case DB::InputSource::FirstInput:
        engine->SetBypassRouting(1);
        break;
    }
}

bool AudioInAudioData::IsRemoteInputMode() const {
    const DB::Database* db = GetDatabase();
    return db != nullptr && db->GetInputSource() != DB::InputSource::Off;
}

void AudioInAudioData::UpdateRouting() {
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f;
    // With the first-generation foot controller one input carries its tone: both inputs go on to the rack, whose
    // fixed controller panel takes the tone out and passes the guitar on.
    if (IsRemoteInputMode() || (leftOn && rightOn)) {
        a = d = gain; // each input to its own channel
    } else if (leftOn) {
        a = b = gain; // the left input feeds both
    } else if (rightOn) {
        c = d = gain;
    }
    routing.SetTarget(kLeftToLeft, a);
    routing.SetTarget(kLeftToRight, b);
    routing.SetTarget(kRightToLeft, c);
    routing.SetTarget(kRightToRight, d);
    routing.MarkPending();
}

void AudioInAudioData::setGate(bool on) {
    gateOn = on;
    mixTarget = on ? 1.0f : 0.0f;
    gateChangePending = true;
}

void AudioInAudioData::setThreshold(float t) {
    if (gate.IsLearning()) return;
    threshold = t;
    gate.setParamThreshold(t);
}

float AudioInAudioData::TakeLearnedThreshold() {
    threshold = gate.TakeThreshold();
    return threshold;
}

void AudioInAudioData::learnThreshold(bool start) {
    if (start) gate.StartThresholdLearn();
}

float AudioInAudioData::displayGateLamp() const {
    return mixTarget == 1.0f ? 1.0f - gate.getGain() : 0.0f;
}

float AudioInAudioData::ReadInputPeak(int channel, bool reset) {
    return peaks.Read(channel, reset);
}

void AudioInAudioData::Process(const float* const* in, float* const* out, int frames) {
    float* left = out[0];
    float* right = out[1];
    const float* inLeft = in[0];
    const float* inRight = in[1];
    // The gate alone is heard: no crossfade with the plain signal.
    const bool gateAlone = gateActive && mixStep == 0.0f && mixCurrent == 1.0f;
    // Silence in place, with the routing settled and the gate, where it runs, resting on +0: every step below would
    // give +0 again (the routing's lanes are 0 or a positive gain), the gate's states stay as they are and the peaks
    // do not rise. The block is left as it is.
    const bool gateIdle = !gateActive || (gateAlone && gate.RestsAtZero());
    if (gateIdle && !routing.running && inLeft == left && inRight == right &&
        DSP::AllPositiveZero(inLeft, inRight, frames))
        return;
    bool leftOnly = false; // the right channel would take the left's samples, and is left to the gate to write
    // Routing and gain: while the matrix glides each frame takes it a step further; otherwise its four values hold
    // for the block and the loop is the compiler's to vectorise.
    if (routing.running) {
        DSP::Float4 lanes = routing.current[0];
        const DSP::Float4 step = routing.step[0];
        for (int n = 0; n < frames; ++n) {
            lanes += step;
            const float l = inLeft[n], r = inRight[n];
            left[n] = lanes.Get<kLeftToLeft>() * l + lanes.Get<kRightToLeft>() * r;
            right[n] = lanes.Get<kLeftToRight>() * l + lanes.Get<kRightToRight>() * r;
        }
        routing.current[0] = lanes;
    } else {
        const float a = routing.Current(kLeftToLeft), b = routing.Current(kLeftToRight);
        const float c = routing.Current(kRightToLeft), d = routing.Current(kRightToRight);
        const bool wide = DSP::ActiveVectorUnit() == DSP::VectorUnit::Wide;
        if (gateAlone && a == b && c == d) {
            // One sum for both channels, and the gate writes both: it takes the sum from the left alone, as the
            // same samples on both sides, and the right need not be routed.
            leftOnly = true;
            wide ? RouteSettledLeftWide(inLeft, inRight, left, a, c, frames)
                 : RouteSettledLeft(inLeft, inRight, left, a, c, frames);
        } else if (wide)
            RouteSettledWide(inLeft, inRight, left, right, a, b, c, d, frames);
        else
            RouteSettled(inLeft, inRight, left, right, a, b, c, d, frames);
    }

    // The gate (it learns by itself while asked to), crossfaded with the plain signal; once the crossfade has
    // ended on the gated side the gate works in place.
    if (gateAlone) {
        const float* gateIn[2] = {left, leftOnly ? left : right};
        gate.Process(gateIn, out, frames);
    } else if (gateActive) {
        float gatedLeft[kGateChunk], gatedRight[kGateChunk];
        float* gated[2] = {gatedLeft, gatedRight};
        for (int done = 0; done < frames; done += kGateChunk) {
            const int n = std::min(kGateChunk, frames - done);
            const float* chunk[2] = {left + done, right + done};
            gate.Process(chunk, gated, n);
            for (int i = 0; i < n; ++i) {
                const float m = mixCurrent + mixStep * static_cast<float>(done + i);
                left[done + i] = left[done + i] * (1.0f - m) + m * gatedLeft[i];
                right[done + i] = right[done + i] * (1.0f - m) + m * gatedRight[i];
            }
        }
        mixCurrent += mixStep * static_cast<float>(frames);
    }

    if (peaks.Wanted()) {
        // From one input routed alone the gate gives both sides the same samples: one peak serves both.
        const float peakLeft = DSP::PeakOf(left, frames);
        peaks.Raise(peakLeft, leftOnly ? peakLeft : DSP::PeakOf(right, frames));
    }
}

void AudioInAudioData::ProcessControl() {
    if (gateChangePending) {
        if (gateOn) gateActive = true;
        mixStep = (mixTarget - mixCurrent) * rampFactor;
        if (mixStep * mixStep < kMinimumStepSquared) {
            mixCurrent = mixTarget;
            mixStep = 0.0f;
            if (!gateOn) gateActive = false;
        } else {
            rampCountdown = rampBlocks;
        }
        gateChangePending = false;
    } else if (rampCountdown > 0 && --rampCountdown == 0) {
        mixCurrent = mixTarget;
        mixStep = 0.0f;
        if (!gateOn) gateActive = false;
    }
    routing.Tick();
    gate.ProcessControl();
    peaks.CountStep();
}

} // namespace MV::TAV::COMP
