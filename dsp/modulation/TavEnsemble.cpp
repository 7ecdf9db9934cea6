#include "dsp/modulation/TavEnsemble.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/modulation/ModulationCommon.h"

#include <algorithm>
#include <cmath>

namespace MV::DSP {

namespace {

constexpr float kInputLowPassNote = 20.0f;     // 25.96 Hz: the high-pass ahead of everything
constexpr float kDryLowPassNote = 124.0f;      // 10.55 kHz
constexpr float kPreDelayLowPassNote = 108.0f; // 4.19 kHz
constexpr float kFeedLowPassNote = 130.0f;     // 14.92 kHz

int DelayLengthFor(float sampleRate, float seconds) {
    int length = 1;
    const float longest = sampleRate * seconds;
    while (static_cast<float>(length) <= longest && length < (1 << 24))
        length <<= 1;
    return length;
}

} // namespace

bool TavEnsemble::DoInit() {
    ramp.Reset();
    firstCoefficients = secondCoefficients = Float4(0.0f);
    volumeGain = 1.0f;
    mix = 0.5f;
    ApplyGains();
    setParamChorusIntens(0.5f);
    setParamVibratoDepth(0.5f);
    vibratoNote = -5.0f;
    stereoOffset = 0.0f;
    setParamBass(0.5f);
    setParamMid(0.5f);
    setParamTreble(0.5f);
    setParamDelay(0.5f);
    setParamMode(false);
    tempoSync = false;
    beatsPerSecond = 2.0f;
    ApplyRate();
    ramp.SetCurrent(kFeedGain, 1.0f);
    ramp.SetTarget(kFeedGain, 1.0f);
    ramp.step[0].Set(kFeedGain, 0.0f);
    ramp.SetCurrent(kOffset, ramp.Target(kOffset));
    return true;
}

void TavEnsemble::DoRelease() {
    buffers.reset();
    bufferLength = 0;
}

void TavEnsemble::DoSetup() {
    inverseRate = 1.0f / sampleRate;
    ramp.Configure(sampleRate, blockSize);
    omega = kTwoPi / sampleRate;

    const int length = DelayLengthFor(sampleRate, kMaxDelaySeconds);
    if (length != bufferLength) {
        buffers = std::make_unique<float[]>(2 * static_cast<std::size_t>(length));
        bufferLength = length;
    }
    std::fill_n(buffers.get(), 2 * bufferLength, 0.0f);
    writeIndex = 0;

    firstCoefficients.Set(kInputLowPass, OnePoleCoefficient(omega, NoteHz(kInputLowPassNote)));
    firstCoefficients.Set(kFeedLowPass, OnePoleCoefficient(omega, NoteHz(kFeedLowPassNote)));
    secondCoefficients.Set(kDryLowPass, OnePoleCoefficient(omega, NoteHz(kDryLowPassNote)));
    secondCoefficients.Set(kPreDelayLowPass, OnePoleCoefficient(omega, NoteHz(kPreDelayLowPassNote)));
    secondCoefficients.Set(3, 0.0f);

    setParamMode(vibrato);
    setParamVibratoDepth(vibratoDepth);
    setParamBass(bass);
    setParamMid(mid);
    setParamTreble(treble);
}

// Clears the delay lines too: a switched-on ensemble must not replay what it heard before.
void TavEnsemble::DoReset() {
    for (Channel& c : channels)
        c = Channel{};
    if (buffers) std::fill_n(buffers.get(), 2 * bufferLength, 0.0f);
    writeIndex = 0;
}

void TavEnsemble::DoSwitchOn(bool smooth) {
    ramp.Request(kFade, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TavEnsemble::DoSwitchOff(bool smooth) {
    ramp.Request(kFade, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TavEnsemble::OnTempo(double beatsPerMinute) {
    if (!(beatsPerMinute >= 0.0) || !std::isfinite(beatsPerMinute)) return;
    beatsPerSecond = static_cast<float>(beatsPerMinute / 60.0);
    if (tempoSync) ApplyRate();
}

void TavEnsemble::OnPosition(double beats, bool playing) {
    if (!tempoSync || !playing || !std::isfinite(beats)) return;
    const double b = static_cast<double>(cyclesPerBeat) * beats + 100.0;
    const auto phi = static_cast<float>(2.0 * (b - std::floor(b)));
    const float phase = phi <= 1.0f ? phi : phi - 2.0f;
    channels[0].phase = channels[1].phase = phase;
    ApplyRate();
}

void TavEnsemble::setParamChorusIntens(float x) {
    const float hz = 0.1f + 2.9f * x;
    chorusNote = 12.0f * std::log2(hz / 440.0f) + 69.0f;
    if (!vibrato) ApplyRate();
}

void TavEnsemble::setParamVibratoRate(float x) {
    vibratoNote = 22.0f * x - 16.0f;
    if (vibrato) ApplyRate();
}

void TavEnsemble::setParamVibratoDepth(float x) {
    vibratoDepth = x;
    const float depth = 1.26f * x + 0.09f;
    vibratoSpan = 0.002f * sampleRate * depth;
    centreFactor = depth < 0.5f ? 24.0f - 38.0f * depth : 6.6f - 3.2f * depth;
    if (vibrato) {
        ramp.Request(kSpan, vibratoSpan, IsOff());
        ramp.Request(kOffset, VibratoOffset(), IsOff());
    }
}

void TavEnsemble::setParamDelay(float x) {
    delayGain = DbGain(10.0f * x - 5.0f);
    chorusFactor = 2.6f * x + 1.0f;
    ramp.Request(kOffset, vibrato ? VibratoOffset() : ChorusOffset(), IsOff());
}

void TavEnsemble::setParamBass(float x) {
    bass = x;
    const float b = DbGain(20.0f * x - 20.0f);
    ramp.Request(kShelfGain, b - 1.0f, IsOff());
    shelfScale = omega / ((b + 1.0f) * 0.5f);
    UpdateShelf();
}

void TavEnsemble::setParamMid(float x) {
    mid = x;
    midHz = NoteHz(80.0f * (1.0f - x) + 57.0f);
    UpdateShelf();
}

void TavEnsemble::UpdateShelf() {
    firstCoefficients.Set(kShelfLowPass, std::min(1.0f, midHz * shelfScale));
}

void TavEnsemble::setParamTreble(float x) {
    treble = x;
    secondCoefficients.Set(kWetLowPass, OnePoleCoefficient(omega, NoteHz(100.0f * x + 38.0f)));
}

void TavEnsemble::setParamVolume(float x) {
    volumeGain = DbGain(30.0f * x - 15.0f);
    ApplyGains();
}

void TavEnsemble::setParamMix(float x) {
    mix = x;
    ApplyGains();
}

void TavEnsemble::ApplyGains() {
    const float dry = (1.0f - mix) * volumeGain;
    const float wet = kWetGain * mix * volumeGain;
    ramp.Request(kDryLeft, dry, IsOff());
    ramp.Request(kWetLeft, wet, IsOff());
    ramp.Request(kDryRight, dry, IsOff());
    ramp.Request(kWetRight, wet, IsOff());
}

void TavEnsemble::setParamMode(bool on) {
    vibrato = on;
    ApplyRate();
    if (vibrato) {
        firstCoefficients.Set(kTimeSmoother, OnePoleCoefficient(omega, kVibratoSmootherHz));
        ramp.Request(kSpan, vibratoSpan);
        ramp.Request(kOffset, VibratoOffset());
    } else {
        firstCoefficients.Set(kTimeSmoother, 1.0f);
        ramp.Request(kSpan, kChorusSpanSeconds * sampleRate);
        ramp.Request(kOffset, ChorusOffset());
    }
    if (IsOff()) ramp.JumpToTarget();
}

void TavEnsemble::setParamTempoSync(bool on) {
    tempoSync = on;
    ApplyRate();
}

void TavEnsemble::setParamStereo(float x) {
    stereoOffset = 0.5f * x;
}

void TavEnsemble::ApplyRate() {
    const float note = vibrato ? vibratoNote : chorusNote;
    if (tempoSync) {
        cyclesPerBeat = SyncedCyclesPerBeat(note);
        increment = 2.0f * beatsPerSecond * cyclesPerBeat * inverseRate;
    } else {
        increment = 2.0f * NoteHz(note) * inverseRate;
    }
}

float TavEnsemble::displayLfoLamp() const {
    if (IsOff()) return 0.0f;
    return LfoLamp(channels[0].phase > 0.0f, GetLfoRate());
}

TavEnsemble::Constants TavEnsemble::MakeConstants() const {
    Constants k;
    k.firstCoefficients = firstCoefficients;
    k.secondCoefficients = secondCoefficients;
    for (int v = 0; v < 3; ++v)
        k.steps[v] = ramp.step[v];
    k.buffer[0] = buffers.get();
    k.buffer[1] = buffers.get() + bufferLength;
    k.mask = bufferLength - 1;
    k.increment = increment;
    k.stereoOffset = stereoOffset;
    k.maxDelay = static_cast<float>(bufferLength - 2);
    return k;
}

TavEnsemble::State TavEnsemble::LoadState() const {
    State s;
    for (int v = 0; v < 3; ++v)
        s.current[v] = ramp.current[v];
    s.channel[0] = channels[0];
    s.channel[1] = channels[1];
    s.writeIndex = writeIndex;
    return s;
}

void TavEnsemble::StoreState(const State& s) {
    for (int v = 0; v < 3; ++v)
        ramp.current[v] = s.current[v];
    channels[0] = s.channel[0];
    channels[1] = s.channel[1];
    writeIndex = s.writeIndex;
}

// One channel of one frame. The two banks update in parallel, so most stages read their input as it stood at the end
// of the previous sample.
inline float TavEnsemble::Step(const Constants& k, State& s, Channel& c, float* buffer, float x, float triangle,
                               float dryGain, float wetGain, float fade) {
    const Float4 sweep = s.current[0];
    const Float4 first = c.first, second = c.second;

    // The delay line takes the feed low-pass of the previous sample and is read at the smoothed delay time.
    buffer[s.writeIndex] = first.Get<kFeedLowPass>();
    const float delay = SafeDelay(first.Get<kTimeSmoother>(), 0.0f, k.maxDelay);
    const int i = RoundHalfEven(delay - 0.5f);
    const float fraction = delay - static_cast<float>(i);
    const float a = buffer[(s.writeIndex + i) & k.mask];
    const float b = buffer[(s.writeIndex + i + 1) & k.mask];
    const float delayed = a + fraction * (b - a);

    // Input high-pass at 26 Hz, the delay-time smoother, the feed low-pass and the low shelf's low-pass.
    const float highPassed = x - first.Get<kInputLowPass>();
    // Lanes 2 and 3: the pre-delay low-pass at the feed gain, and the dry low-pass at the shelf gain.
    const Float4 gained = sweep.Shuffle<kFeedGain, kShelfGain, kFeedGain, kShelfGain>() *
                          second.Shuffle<kPreDelayLowPass, kDryLowPass, kPreDelayLowPass, kDryLowPass>();
    const Float4 firstIn =
        LowHalves(Float4(x, (sweep.Get<kOffset>() + c.triangle) * sweep.Get<kSpan>(), 0.0f, 0.0f), gained);
    const Float4 firstOut = first + k.firstCoefficients * (firstIn - first);
    // The 10.5 kHz dry low-pass, the treble control on the delayed signal, and the 4.2 kHz low-pass ahead of the line
    // that takes the shelved dry signal.
    const Float4 secondIn(highPassed, delayed, firstOut.Get<kShelfLowPass>() + second.Get<kDryLowPass>(), 0.0f);
    const Float4 secondOut = second + k.secondCoefficients * (secondIn - second);

    c.first = firstOut;
    c.second = secondOut;
    c.triangle = triangle;
    return x + fade * (dryGain * secondOut.Get<kDryLowPass>() + wetGain * secondOut.Get<kWetLowPass>() - x);
}

inline void TavEnsemble::Frame(const Constants& k, State& s, float& left, float& right) {
    for (int v = 0; v < 3; ++v)
        s.current[v] += k.steps[v];

    // Triangle LFO over (-1, 1]; the right channel reads its phase moved by the stereo offset.
    Channel& l = s.channel[0];
    Channel& r = s.channel[1];
    l.phase += k.increment;
    if (l.phase > 1.0f) l.phase -= 2.0f;
    r.phase += k.increment;
    if (r.phase > 1.0f) r.phase -= 2.0f;
    float w = r.phase + k.stereoOffset;
    if (w > 1.0f) w -= 2.0f;

    s.writeIndex = (s.writeIndex - 1) & k.mask;
    const Float4 gains = s.current[1];
    const float fade = s.current[2].Get<0>();
    left = Step(k, s, l, k.buffer[0], left, std::fabs(l.phase), gains.Get<0>(), gains.Get<1>(), fade);
    right = Step(k, s, r, k.buffer[1], right, std::fabs(w), gains.Get<2>(), gains.Get<3>(), fade);
}

int TavEnsemble::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::Process(*this, in, out, frames);
    return frames;
}

void TavEnsemble::Run(const float* const* in, float* const* out, int frames) {
    const Constants k = MakeConstants();
    State s = LoadState();
    for (int n = 0; n < frames; ++n) {
        float left = in[0][n], right = in[1][n];
        Frame(k, s, left, right);
        out[0][n] = left;
        out[1][n] = right;
    }
    StoreState(s);
}

void TavEnsemble::ProcessFrame(float& left, float& right) {
    const Constants k = MakeConstants();
    State s = LoadState();
    Frame(k, s, left, right);
    StoreState(s);
}

} // namespace MV::DSP
