/*
 * Turns the control values into ramp targets, one-pole coefficients and an LFO step, and makes a
 * stereo chorus or vibrato from them. Frame does the sound: it takes one left/right pair through
 * the tone filters, the two delay lines and the final mix. Run calls it for a block and
 * ProcessFrame for a single sample; both copy the members into Constants and State first and store
 * the state back afterwards. DoSetup has to come before either, since it allocates the delay lines
 * and computes what depends on the sample rate.
 */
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
    coefficients = Coefficients{};
    PackCoefficients();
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
    // tempoSync and beatsPerSecond were set after setParamMode had already worked out the
    // increment, so it is computed again.
    ApplyRate();
    // No setter moves the feed gain. Current value and target of 1 with a step of 0 keep it there,
    // although Frame adds the steps to every lane on each sample.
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
    // One block holds both lines, the right one starting bufferLength floats in. It is reallocated
    // only when the length changes, but cleared every time.
    if (length != bufferLength) {
        buffers = std::make_unique<float[]>(2 * static_cast<std::size_t>(length));
        bufferLength = length;
    }
    std::fill_n(buffers.get(), 2 * bufferLength, 0.0f);
    writeIndex = 0;

    coefficients.inputLowPass = OnePoleCoefficient(omega, NoteHz(kInputLowPassNote));
    coefficients.feedLowPass = OnePoleCoefficient(omega, NoteHz(kFeedLowPassNote));
    coefficients.dryLowPass = OnePoleCoefficient(omega, NoteHz(kDryLowPassNote));
    coefficients.preDelayLowPass = OnePoleCoefficient(omega, NoteHz(kPreDelayLowPassNote));
    PackCoefficients();

    // The offsets are in spans and do not depend on the rate, but the span in samples, the LFO
    // step and the filter coefficients do. Sending the stored values through their setters
    // recomputes them.
    setParamMode(vibrato);
    setParamVibratoDepth(vibratoDepth);
    setParamBass(bass);
    setParamMid(mid);
    setParamTreble(treble);
}

// Clears the delay lines too: a switched-on ensemble must not replay what it heard before.
void TavEnsemble::DoReset() {
    filters = Filters{};
    phases = Float4(0.0f);
    // There is no buffer before the first DoSetup or after DoRelease.
    if (buffers) std::fill_n(buffers.get(), 2 * bufferLength, 0.0f);
    writeIndex = 0;
}

// The fade blends from the untouched input to the processed signal, so at 0 Frame returns its
// input.
void TavEnsemble::DoSwitchOn(bool smooth) {
    ramp.Request(kFade, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TavEnsemble::DoSwitchOff(bool smooth) {
    ramp.Request(kFade, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void TavEnsemble::OnTempo(double beatsPerMinute) {
    // Written as a negated comparison so that NaN is rejected along with negative tempos. A tempo
    // of 0 is accepted and stops a synced LFO.
    if (!(beatsPerMinute >= 0.0) || !std::isfinite(beatsPerMinute)) return;
    beatsPerSecond = static_cast<float>(beatsPerMinute / 60.0);
    if (tempoSync) ApplyRate();
}

void TavEnsemble::OnPosition(double beats, bool playing) {
    if (!tempoSync || !playing || !std::isfinite(beats)) return;
    // Turns the song position into an LFO phase in (-1, 1]. With 0.5 cycles per beat at beat 1.5,
    // b is 100.75, phi 1.5 and the phase -0.5.
    const double b = static_cast<double>(cyclesPerBeat) * beats + 100.0;
    const auto phi = static_cast<float>(2.0 * (b - std::floor(b)));
    const float phase = phi <= 1.0f ? phi : phi - 2.0f;
    phases = Float4(phase, phase, 0.0f, 0.0f);
    ApplyRate();
}

void TavEnsemble::setParamChorusIntens(float x) {
    // 0.1 to 3 Hz, linear in the control, then stored as a note number because ApplyRate expects
    // notes in both modes.
    const float hz = 0.1f + 2.9f * x;
    chorusNote = 12.0f * std::log2(hz / 440.0f) + 69.0f;
    if (!vibrato) ApplyRate();
}

void TavEnsemble::setParamVibratoRate(float x) {
    // Notes -16 to 6, about 3.2 to 11.6 Hz.
    vibratoNote = 22.0f * x - 16.0f;
    if (vibrato) ApplyRate();
}

void TavEnsemble::setParamVibratoDepth(float x) {
    vibratoDepth = x;
    const float depth = 1.26f * x + 0.09f;
    vibratoSpan = 0.002f * sampleRate * depth;
    // The mean vibrato delay is delayGain * centreFactor / 2 spans, so a wider sweep gets a
    // smaller factor. The two straight pieces meet at 5 for a depth of 0.5. At x = 0.5 the depth
    // is 0.72, the span 1.44 ms, the factor about 4.3 and the mean delay about 3.1 ms.
    centreFactor = depth < 0.5f ? 24.0f - 38.0f * depth : 6.6f - 3.2f * depth;
    if (vibrato) {
        ramp.Request(kSpan, vibratoSpan, IsOff());
        ramp.Request(kOffset, VibratoOffset(), IsOff());
    }
}

void TavEnsemble::setParamDelay(float x) {
    // Both modes' values are kept up to date, so a later mode change finds them ready; only the
    // active mode's offset goes to the ramp.
    delayGain = DbGain(10.0f * x - 5.0f);
    chorusFactor = 2.6f * x + 1.0f;
    ramp.Request(kOffset, vibrato ? VibratoOffset() : ChorusOffset(), IsOff());
}

void TavEnsemble::setParamBass(float x) {
    bass = x;
    // The shelf adds (b - 1) times a low-passed copy, so b is the gain at low frequencies: 0.1 at
    // x = 0, and 1, no change, at x = 1.
    const float b = DbGain(20.0f * x - 20.0f);
    ramp.Request(kShelfGain, b - 1.0f, IsOff());
    shelfScale = omega / ((b + 1.0f) * 0.5f);
    UpdateShelf();
}

void TavEnsemble::setParamMid(float x) {
    mid = x;
    // Turning the control up lowers the shelf corner, from note 137 (about 22 kHz) to note 57 (220
    // Hz), so the bass cut reaches less far into the mids.
    midHz = NoteHz(80.0f * (1.0f - x) + 57.0f);
    UpdateShelf();
}

void TavEnsemble::UpdateShelf() {
    // This coefficient is a plain product and passes 1 for high corners; a one-pole step above 1
    // would overshoot, and above 2 it would diverge.
    coefficients.shelfLowPass = std::min(1.0f, midHz * shelfScale);
    PackCoefficients();
}

void TavEnsemble::setParamTreble(float x) {
    treble = x;
    coefficients.wetLowPass = OnePoleCoefficient(omega, NoteHz(100.0f * x + 38.0f));
    PackCoefficients();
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
    // The flag must change first: ApplyRate reads it to choose between the chorus and vibrato
    // notes.
    vibrato = on;
    ApplyRate();
    if (vibrato) {
        coefficients.timeSmoother = OnePoleCoefficient(omega, kVibratoSmootherHz);
        ramp.Request(kSpan, vibratoSpan);
        ramp.Request(kOffset, VibratoOffset());
    } else {
        // A coefficient of 1 makes the delay time follow the triangle directly; the vibrato's slow
        // smoother rounds the sweep instead.
        coefficients.timeSmoother = 1.0f;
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
    // A full LFO cycle is 2 phase units, so the largest offset, 0.5, is a quarter cycle.
    stereoOffset = 0.5f * x;
}

void TavEnsemble::ApplyRate() {
    const float note = vibrato ? vibratoNote : chorusNote;
    if (tempoSync) {
        cyclesPerBeat = SyncedCyclesPerBeat(note);
        increment = 2.0f * beatsPerSecond * cyclesPerBeat * inverseRate;
    } else {
        // The factor 2 is the phase length of a cycle: 1 Hz at 44.1 kHz gives 2 / 44100 per
        // sample.
        increment = 2.0f * NoteHz(note) * inverseRate;
    }
}

float TavEnsemble::displayLfoLamp() const {
    if (IsOff()) return 0.0f;
    return LfoLamp(phases.Get<0>() > 0.0f, GetLfoRate());
}

void TavEnsemble::PackCoefficients() {
    const Coefficients& c = coefficients;
    packed.inputFeed = Float4(c.inputLowPass, c.inputLowPass, c.feedLowPass, c.feedLowPass);
    packed.shelfDry = Float4(c.shelfLowPass, c.shelfLowPass, c.dryLowPass, c.dryLowPass);
    packed.wetPre = Float4(c.wetLowPass, c.wetLowPass, c.preDelayLowPass, c.preDelayLowPass);
}

TavEnsemble::Constants TavEnsemble::MakeConstants() const {
    Constants k;
    k.inputFeed = packed.inputFeed;
    k.shelfDry = packed.shelfDry;
    k.wetPre = packed.wetPre;
    k.timeSmoother = coefficients.timeSmoother;
    for (int v = 0; v < 3; ++v)
        k.steps[v] = ramp.step[v];
    k.buffer[0] = buffers.get();
    k.buffer[1] = buffers.get() + bufferLength;
    k.mask = bufferLength - 1;
    k.length = bufferLength;
    k.increment = increment;
    k.stereoOffset = stereoOffset;
    // Interpolation also reads the next older sample, so a whole delay of length - 2 reaches the
    // last valid one, length - 1.
    k.maxDelay = static_cast<float>(bufferLength - 2);
    return k;
}

TavEnsemble::State TavEnsemble::LoadState() const {
    State s;
    for (int v = 0; v < 3; ++v)
        s.current[v] = ramp.current[v];
    s.filters = filters;
    s.phases = phases;
    s.writeIndex = writeIndex;
    return s;
}

// Must follow each LoadState once the frames are done. Changes made to these members in between
// would be overwritten.
void TavEnsemble::StoreState(const State& s) {
    for (int v = 0; v < 3; ++v)
        ramp.current[v] = s.current[v];
    filters = s.filters;
    phases = s.phases;
    writeIndex = s.writeIndex;
}

// Both lines read at the smoothed delay times (lanes 0, 1), each interpolated between its two neighbours: lanes 0 and
// 1 of the result. A delay beyond the line (or NaN) is held to its ends, so no index leaves the line.
inline Float4 TavEnsemble::ReadDelays(const Constants& k, int writeIndex, Float4 delays) {
    const Float4 both = LowHalves(delays, delays);
    const Float4 d = Select(both >= Float4(0.0f), Select(both <= Float4(k.maxDelay), both, Float4(k.maxDelay)), 0.0f);
    // The nearest integer to d - 0.5, ties to even.
    constexpr float kShifter = 12582912.0f; // 1.5 * 2^23
    // Adding and subtracting the shifter rounds to an integer, which relies on the compiler
    // keeping the order of operations. For d = 3.25 it rounds 2.75 to 3 and leaves a fraction of
    // 0.25; for d = 3 it takes 2 with a fraction of 1, which reads the same sample.
    const Int4 whole = Truncate((d - Float4(0.5f) + Float4(kShifter)) - Float4(kShifter));
    const Float4 fraction = d - ToFloat(whole);
    // The write position moves downwards, so older samples lie at higher indices. The line offset
    // is added after the mask, or the right line would wrap into the left.
    const Int4 index = ((Int4(writeIndex) + whole + Int4(0, 0, 1, 1)) & Int4(k.mask)) + Int4(0, k.length, 0, k.length);
    const Float4 taps = GatherFloats(k.buffer[0], index); // left, right, and their next older neighbours
    return taps + fraction * (HighHalves(taps, taps) - taps);
}

inline void TavEnsemble::Frame(const Constants& k, State& s, float& left, float& right) {
    for (int v = 0; v < 3; ++v)
        s.current[v] += k.steps[v];
    const Float4 sweep = s.current[0];
    Filters& f = s.filters;

    // Triangle LFOs over (-1, 1], left and right; the right channel reads its phase moved by the stereo offset.
    const Float4 one(1.0f), two(2.0f);
    Float4 p = s.phases + Float4(k.increment);
    p = Select(p > one, p - two, p);
    s.phases = p;
    const Float4 shifted = p + Float4(0.0f, k.stereoOffset, 0.0f, 0.0f);
    const Float4 triangle = Abs(Select(shifted > one, shifted - two, shifted));

    // The lines take the feed low-pass of the previous sample and are read at the smoothed delay time, which follows
    // the previous sample's sweep.
    s.writeIndex = (s.writeIndex - 1) & k.mask;
    // Written before the read, so a delay of 0 returns this very sample.
    k.buffer[0][s.writeIndex] = f.inputFeed.Get<2>();
    k.buffer[1][s.writeIndex] = f.inputFeed.Get<3>();
    const Float4 delayed = ReadDelays(k, s.writeIndex, f.smoother);
    const float offset = sweep.Get<kOffset>(), span = sweep.Get<kSpan>();
    // The triangle runs from 0 to 1, so the delay moves between offset and offset + 1 spans. In
    // chorus at 44.1 kHz with the delay control at 0.5, that is 0.65 to 1.65 times 114.66, or
    // about 75 to 189 samples.
    const Float4 sweepTarget((offset + f.triangle.Get<0>()) * span, (offset + f.triangle.Get<1>()) * span, 0.0f, 0.0f);
    f.smoother += Float4(k.timeSmoother) * (sweepTarget - f.smoother);
    f.triangle = triangle;

    // Input high-pass at 26 Hz and the feed low-pass of the pre-delay signal at the feed gain; the low shelf's
    // low-pass of the dry signal at the shelf gain beside the 10.5 kHz dry low-pass; the treble control on the
    // delayed signal beside the 4.2 kHz low-pass ahead of the line, which takes the shelved dry signal.
    const Float4 x(left, right, left, right);
    // Keeps last sample's shelf and dry outputs, which are still needed after f.shelfDry has been
    // updated.
    const Float4 shelfDry = f.shelfDry;
    const Float4 feed = f.wetPre * Float4(sweep.Get<kFeedGain>());
    const Float4 highPassed = x - f.inputFeed;
    f.inputFeed += k.inputFeed * (HighHalves(x, feed) - f.inputFeed);
    const Float4 shelfIn = SwapHalves(shelfDry) * Float4(sweep.Get<kShelfGain>());
    f.shelfDry += k.shelfDry * (LowHalves(shelfIn, highPassed) - f.shelfDry);
    // The low half of the sum is the new shelf part plus the old dry signal. This goes only into
    // the delay, so the bass and mid controls leave the dry output alone.
    f.wetPre += k.wetPre * (LowHalves(delayed, f.shelfDry + SwapHalves(shelfDry)) - f.wetPre);

    const Float4 gains = s.current[1];
    const Float4 dry = SwapHalves(f.shelfDry), wet = f.wetPre;
    const Float4 fade(s.current[2].Get<0>());
    const Float4 y = x + fade * (gains.Shuffle<0, 2, 0, 2>() * dry + gains.Shuffle<1, 3, 1, 3>() * wet - x);
    left = y.Get<0>();
    right = y.Get<1>();
}

// Its fused loop holds more values than 16 registers do, so it takes AVX-512's 32 where the CPU has them: the AVX2
// fused build's samples bit for bit, some 5 % less time.
int TavEnsemble::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessManyRegisters(*this, in, out, frames);
    return frames;
}

void TavEnsemble::Run(const float* const* in, float* const* out, int frames) {
    const Constants k = MakeConstants();
    State s = LoadState();
    for (int n = 0; n < frames; ++n) {
        // Both inputs are read before either output is written, which lets the outputs share the
        // input buffers.
        float left = in[0][n], right = in[1][n];
        Frame(k, s, left, right);
        out[0][n] = left;
        out[1][n] = right;
    }
    StoreState(s);
}

// Gathers the constants anew for each sample, so a setter called between two frames takes effect
// on the next one.
void TavEnsemble::ProcessFrame(float& left, float& right) {
    const Constants k = MakeConstants();
    State s = LoadState();
    Frame(k, s, left, right);
    StoreState(s);
}

} // namespace MV::DSP
