#include "dsp/delays/MemoryMan.h"

#include "dsp/base/Double2.h"
#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/VectorUnit.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

namespace MV::DSP {
namespace {

constexpr float kBandwidthNotes[6] = {110.0f, 100.0f, 108.0f, 105.0f, 105.5f, 103.0f};
constexpr float kDampingLimit[3] = {1.0f, 0.64516133f, 1.5873016f};
constexpr float kPlaybackScale = 0.54638654f; // the line's output level into the reconstruction filters
constexpr float kOutputGain = 1.7f;
constexpr float kCompressorLevel = 0.68f, kCompressorFloor = 0.034f;
constexpr float kClipOffset = 0.1985472f, kClipRest = 0.8677247f, kClipSlope = 0.52f, kClipThreshold = 1.3189416f;
// Below this step per frame the clock law has nothing to follow (or it is not finite): the read delay then drifts
// towards the swept delay by this share of the distance per frame.
constexpr float kSmallestClockStep = 0.0005f, kClockDrift = 0.0001f;
constexpr float kWetScale = -1.8292683f; // the wet path is inverted by the bucket-brigade stage and back

// The line entry `age` frames old (the entry at the write index is the oldest, a whole line old), or silence written
// at `delay` when it is older than the last erase.
Float4 AsLeft(Float4 e, int age, int mask, const WrittenSpan& recorded, float delay) {
    const bool held = age > 0 ? recorded.Holds(age - 1) : recorded.Holds(mask);
    return held ? e : Float4(0.0f, 0.0f, delay, 0.0f);
}

constexpr unsigned kEntryBytes = sizeof(Float4);

// Whether x + delta, rounded to the nearest float (ties to even), is x.
bool RoundsBack(float x, double delta) {
    if (delta == 0.0) return true;
    const float next = NeighbourFloat(x, delta > 0.0);
    const double half = 0.5 * std::fabs(static_cast<double>(next) - static_cast<double>(x));
    const double distance = std::fabs(delta);
    return distance < half || (distance == half && (std::bit_cast<std::uint32_t>(x) & 1u) == 0u);
}

// Whether x + k * (target - x) rounds back to x both with its product rounded first and fused.
bool StaysPut(float x, float k, float target) {
    const double product = static_cast<double>(k) * static_cast<double>(target - x); // exact
    return RoundsBack(x, product) && RoundsBack(x, static_cast<double>(static_cast<float>(product)));
}

// The compressor's gain (2:1) from its envelope, both record lanes in one division; Max in this operand order is
// std::max(envelope, floor).
[[gnu::always_inline]] inline Float4 Compression(Float4 envelope) {
    return Float4(kCompressorLevel) / Max(Float4(kCompressorFloor), envelope);
}

// [a0, a1, b2, b3]: the record lanes of one vector beside the playback lanes of another.
Float4 Join(Float4 a, Float4 b) {
    return ShuffleTwo<0, 1, 2, 3>(a, b);
}

} // namespace

MemoryMan::MemoryMan() {
    delay.SetRanges(0.16666666f, 0.99999994f, 49.999996f, 49.999996f);
    delay.SetNoteRange(7, 28);
    delay.SetCurve(SyncHelper::kPeriodLinear, 2.0f);
    delay.SetReversed(true);
    delay.SetNormalised(0.0);
    chorus.SetRanges(0.0f, 0.435f, FLT_MAX, 1.74f);
    chorus.SetNoteRange(22, 31);
    chorus.SetCurve(SyncHelper::kExponential, 2.0f);
    vibrato.SetRanges(0.0f, 2.175f, FLT_MAX, 8.7f);
    vibrato.SetNoteRange(10, 22);
    vibrato.SetCurve(SyncHelper::kExponential, 2.0f);
    ramp.Reset();
}

bool MemoryMan::DoInit() {
    curve = std::make_unique<WaveShapingTables::MemoryManDist>();
    curve->BuildWorkingTable(true, 0.484f, 0.24720149f, 0.0f, true);
    centreFraction = curve->CentreFraction();
    centre = static_cast<float>(curve->CentreIndex());
    inputScale = curve->InputScale();
    ramp.Reset();
    level = dryWet = intensity = bandwidthNote = 0.0f;
    wetNormalisation = 0.0f;
    omega0 = 1.0f;
    bassValue = 0.0f;
    accelerationValue = 1.0f;
    refresh = vibratoMode = inputMute = false;
    compander = Float4(1.0f, 1.0f, kPlaybackScale, kPlaybackScale);
    for (int i = 0; i < kDampedStages; ++i) {
        newDamping[i] = 1.0f;
        damping[i] = kDampingLimit[i];
    }
    write = 0;
    readDelay = 0.0f;
    return true;
}

void MemoryMan::DoRelease() {
    line.Release();
    curve.reset();
}

void MemoryMan::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    delay.SetSampleRate(sampleRate, blockSize);
    chorus.SetSampleRate(sampleRate, blockSize);
    vibrato.SetSampleRate(sampleRate, blockSize);
    omega0 = kTwoPiApprox / sampleRate;
    const float boost = OnePoleCoefficient(omega0, NoteHz(25.0f));
    const float emphasis = OnePoleCoefficient(omega0, NoteHz(102.0f));
    kBoost = Float4(boost, boost, kBoost[2], kBoost[3]);
    kEmphasis = Float4(emphasis, emphasis, kEmphasis[2], OnePoleCoefficient(omega0, 8.0f));
    envelopeCoefficient = OnePoleCoefficient(omega0, 16.0f);
    decay1 = 1.0f - OnePoleCoefficient(omega0, NoteHz(12.0f));
    decay3 = 1.0f - OnePoleCoefficient(omega0, NoteHz(116.0f));
    const float z1 = std::min(1.0f, 25252.5f / sampleRate) - 1.0f;
    const float p1 = std::min(1.0f, 13570.0f / sampleRate) - 1.0f;
    const float p2 = std::min(1.0f, 68921.0f / sampleRate) - 1.0f;
    deEmphasisZero = Float4(z1, z1, 0.0f, 0.0f);
    deEmphasisPole = Float4(p1, p1, p2, p2);
    wetNormalisation = (1.0f + p2) * (1.0f + p1) / (1.0f + z1);
    line.Allocate(PowerOfTwoAbove(kMaxDelayMs * 0.001 * sampleRate));
    write = 0;
    run = 0;
    UpdateDelay();
    UpdateModulation();
    setParamLevel(level);
    setParamDryWet(dryWet);
    setParamBandwidth(bandwidth);
    UpdateDampings(true);
    setParamBass(bassValue);
    setParamAcceleration(accelerationValue);
    readDelay = baseDelay;
    refresh = true;
}

// The line is erased over its whole length, each entry marked with the present delay: it reads as silence written
// at that delay, however far back the read reaches.
void MemoryMan::DoReset() {
    s1 = s2 = s3 = bandA = lowA = bandB = lowB = envelope = memory = deEmphasis = deEmphasisIn = Float4(0.0f);
    offset[0] = offset[1] = bass[0] = bass[1] = 0.0f;
    compander = Float4(1.0f, 1.0f, kPlaybackScale, kPlaybackScale);
    UpdateDelay();
    s3 = Float4(0.0f, 0.0f, baseDelay, 0.0f);
    readDelay = baseDelay;
    write = 0;
    recorded.Restart(line.Size());
    erasedDelay = baseDelay;
    run = 0;
}

void MemoryMan::DoSwitchOn(bool smooth) {
    setParamDryWet(dryWet);
    setParamInMute(inputMute);
    if (!smooth) ramp.JumpToTarget();
    ramp.MarkPending();
}

void MemoryMan::DoSwitchOff(bool smooth) {
    ramp.SetTarget(kInputGain, 0.0f);
    ramp.SetTarget(kDry, 1.0f);
    ramp.SetTarget(kWet, 0.0f);
    ramp.MarkPending();
    if (!smooth) ramp.JumpToTarget();
}

void MemoryMan::Apply() {
    ramp.MarkPending();
    if (IsOff()) ramp.JumpToTarget();
}

void MemoryMan::ProcessControl() {
    const bool requested = ramp.pending;
    ramp.Tick();
    if (ramp.state == RampState::Started || (requested && ramp.Finished())) refresh = true;
    if (ramp.Finished())
        for (int i = 0; i < kDampedStages; ++i)
            damping[i] = newDamping[i];
    CompleteSwitchOffIfFinished(ramp);
}

int MemoryMan::GetTimeInfoFlags() {
    return vibratoMode ? vibrato.GetTimeInfoFlags() : chorus.GetTimeInfoFlags();
}

void MemoryMan::OnTempo(double beatsPerMinute) {
    chorus.OnTempo(beatsPerMinute);
    vibrato.OnTempo(beatsPerMinute);
    delay.OnTempo(beatsPerMinute);
    UpdateDelay();
}

// An LFO that runs free does not follow the song position.
void MemoryMan::OnPosition(double beats, bool playing) {
    if (chorus.IsSync()) chorus.OnPosition(beats, playing);
    if (vibrato.IsSync()) vibrato.OnPosition(beats, playing);
}

void MemoryMan::UpdateDelay() {
    const double hz = delay.GetValue(SyncHelper::kRate);
    const float longest = static_cast<float>(line.Mask() - 2);
    baseDelay = hz > 0.0 ? std::clamp(static_cast<float>(sampleRate / hz), 1.0f, std::max(1.0f, longest)) : 1.0f;
}

void MemoryMan::setParamDelayTime(float x) {
    delay.SetNormalised(x);
    UpdateDelay();
    UpdateModulation();
}

void MemoryMan::setParamSyncDelay(bool on) {
    delay.SetSync(on);
    UpdateDelay();
}

void MemoryMan::onTap(bool pressed) {
    delay.TapTempo(pressed);
    UpdateDelay();
}

void MemoryMan::setParamChorusRate(float x) {
    chorusRate = x;
    UpdateModulation();
}

void MemoryMan::setParamVibratoRate(float x) {
    vibratoRate = x;
    UpdateModulation();
}

void MemoryMan::setParamSyncLfo(bool on) {
    chorus.SetSync(on);
    vibrato.SetSync(on);
}

void MemoryMan::setParamChorVibIntens(float x) {
    intensity = x;
    UpdateModulation();
}

void MemoryMan::setParamChorVib(bool on) {
    vibratoMode = on;
    UpdateModulation();
}

// The sweep depth grows with the intensity and, in chorus mode less than in vibrato mode, with the delay time.
void MemoryMan::UpdateModulation() {
    chorus.SetNormalised(chorusRate);
    vibrato.SetNormalised(vibratoRate);
    chorusRate = static_cast<float>(chorus.GetValue(SyncHelper::kPosition));
    vibratoRate = static_cast<float>(vibrato.GetValue(SyncHelper::kPosition));
    float b = 2.5789452f * static_cast<float>(delay.GetValue(SyncHelper::kPosition)) - 0.0421052f;
    b = vibratoMode ? 0.7f * b : 0.3f * b + 0.2f;
    const float i = intensity;
    const float a = ((0.20527f * i - 0.210066f) * i + 0.104795f) * i * std::max(b, 0.35f);
    modulationCentre = 1.0f + a;
    modulationDepth = 2.0f * a;
}

void MemoryMan::setParamLevel(float x) {
    level = x;
    if (IsOn()) ramp.SetTarget(kInputGain, inputMute ? 0.0f : DbGain(40.0f * x - 20.0f));
    const float hz = 163690.0f - 478940.0f * x + 495460.0f * x * x - 174740.0f * x * x * x;
    ramp.SetTarget(kInputLowPass, OnePoleCoefficient(omega0, hz));
    setParamDryWet(dryWet);
    Apply();
}

void MemoryMan::setParamInMute(bool on) {
    inputMute = on;
    if (!IsOn()) return;
    ramp.SetTarget(kInputGain, on ? 0.0f : DbGain(40.0f * level - 20.0f));
    ramp.MarkPending();
}

void MemoryMan::setParamDryWet(float x) {
    dryWet = x;
    if (!IsOn()) return;
    ramp.SetTarget(kDry, (1.0f - x) * DbGain(40.0f * level - 20.0f));
    ramp.SetTarget(kWet, kWetScale * x * wetNormalisation);
    ramp.MarkPending();
}

void MemoryMan::setParamFeedback(float x) {
    ramp.SetTarget(kFeedback, -1.9373859f * x * x * (x + 1.0f) * 0.5f);
    Apply();
}

void MemoryMan::setParamBandwidth(float x) {
    bandwidth = x;
    bandwidthNote = 60.0f * x - 30.0f;
    for (int k = 0; k < 6; ++k)
        ramp.SetTarget(kBandwidth + k, OnePoleCoefficient(omega0, NoteHz(bandwidthNote + kBandwidthNotes[k])));
    UpdateDampings(false);
    Apply();
}

// The three resonant stages: a damping from their coefficient, or coefficient and damping 1 where it would fall
// below 1. A lower damping applies at once, a higher one when the coefficients' ramp has ended.
void MemoryMan::UpdateDampings(bool direct) {
    for (int s = 0; s < kDampedStages; ++s) {
        const int lane = kBandwidth + 3 + s;
        const float k = ramp.Target(lane);
        const float q = 3.3075f - std::sqrt(std::max(0.0f, 13.651877f * k - 8.327304f));
        if (q < 1.0f) {
            ramp.SetTarget(lane, 1.0f);
            newDamping[s] = 1.0f;
        } else {
            newDamping[s] = std::min(kDampingLimit[s], q);
        }
        if (direct || newDamping[s] < damping[s]) damping[s] = newDamping[s];
    }
}

void MemoryMan::setParamBass(float x) {
    bassValue = x;
    ramp.SetTarget(kBassHighPass, OnePoleCoefficient(omega0, NoteHz(75.0f - 60.0f * x)));
    Apply();
}

void MemoryMan::setParamAcceleration(float x) {
    accelerationValue = x;
    const float gain = DbGain(60.0f * x - 60.0f);
    kEmphasis.Set(2, std::min(1.0f, gain * omega0 * NoteHz(30.0f)));
}

float MemoryMan::getDriveLamp() const {
    if (IsOff()) return 0.0f;
    return std::clamp(4.0f * s3.Get<3>() - 0.32f, 0.0f, 1.0f);
}

void MemoryMan::GetDryWetText(float x, std::u16string& out) {
    out =
        GP::FormatWideValue(u"%3.0f %% Dry / ", (1.0f - x) * 100.0f) + GP::FormatWideValue(u"%3.0f %% Wet", x * 100.0f);
}

void MemoryMan::GetDelayText(float x, std::u16string& out) const {
    if (delay.IsSync())
        delay.GetValueText(x, out);
    else
        delay.GetPeriodText(x, out);
}

[[gnu::always_inline]] inline MemoryMan::Block MemoryMan::LoadBlock() {
    Block b;
    b.r0 = ramp.current[0];
    b.r1 = ramp.current[1];
    b.r2 = ramp.current[2];
    b.st0 = ramp.step[0];
    b.st1 = ramp.step[1];
    b.st2 = ramp.step[2];
    b.S1 = s1;
    b.S2 = s2;
    b.S3 = s3;
    b.bA = b.recordBandA = bandA;
    b.lA = b.recordLowA = lowA;
    b.bB = b.recordBandB = bandB;
    b.lB = lowB;
    b.env = envelope;
    b.M = memory;
    b.de = deEmphasis;
    b.x2 = deEmphasisIn;
    b.gc = compander;
    b.H = Float4::LoadPair(&offset[0], &offset[1]);
    b.F = Float4::LoadPair(&bass[0], &bass[1]);
    b.D = readDelay;
    b.w = write;
    b.held = recorded;
    b.inputK = kInput;
    b.boostK = kBoost;
    b.aK = kA;
    b.bK = kB;
    b.bassK = bassCoefficient;
    b.emphasisK = kEmphasis;
    b.zeroK = deEmphasisZero;
    b.poleK = deEmphasisPole;
    // The damping only changes between blocks.
    b.dampingA = Float4(damping[0], damping[0], damping[1], damping[1]);
    b.dampingB = Float4(1.0f, 1.0f, damping[2], damping[2]);
    b.lo = Float4(-centre);
    b.last = Float4(255.0f);
    b.phi = Float4(centreFraction);
    b.scale = Float4(inputScale);
    b.envK = Float4(envelopeCoefficient);
    b.decayPeak = decay1;
    b.decayOffset = decay3;
    b.t = line.Data();
    b.mask = line.Mask();
    b.longest = static_cast<float>(b.mask - 2);
    b.d0 = baseDelay;
    b.centreMod = modulationCentre;
    b.depthMod = modulationDepth;
    b.leftDelay = erasedDelay;
    b.table = curve->WorkingTable();
    b.lfo = (vibratoMode ? vibrato : chorus).TakeCursor();
    b.run = run;
    b.runDelay = runDelay;
    return b;
}

[[gnu::always_inline]] inline void MemoryMan::StoreBlock(const Block& b, bool separate) {
    ramp.current[0] = b.r0;
    ramp.current[1] = b.r1;
    ramp.current[2] = b.r2;
    kInput = b.inputK;
    kBoost = b.boostK;
    kA = b.aK;
    kB = b.bK;
    bassCoefficient = b.bassK;
    dA = b.dampingA;
    dB = b.dampingB;
    s1 = b.S1;
    s2 = b.S2;
    s3 = b.S3;
    if (separate) {
        bandA = Join(b.recordBandA, b.bA);
        lowA = Join(b.recordLowA, b.lA);
        bandB = Join(b.recordBandB, b.bB);
        lowB = Join(lowB, b.lB); // the record lanes of the second stage keep no low-pass state
        envelope = b.env;
    } else {
        bandA = b.bA;
        lowA = b.lA;
        bandB = b.bB;
        lowB = b.lB;
        envelope = b.env;
    }
    memory = b.M;
    deEmphasis = b.de;
    deEmphasisIn = b.x2;
    // Apart, the loop keeps only the record lanes; a block of shared vectors reads the playback level in lanes 2, 3.
    compander = LowHalves(b.gc, Float4(kPlaybackScale));
    offset[0] = b.H.Get<0>();
    offset[1] = b.H.Get<1>();
    bass[0] = b.F.Get<0>();
    bass[1] = b.F.Get<1>();
    readDelay = b.D;
    (vibratoMode ? vibrato : chorus).PutCursor(b.lfo);
    write = b.w;
    recorded = b.held;
    run = b.run;
    runDelay = b.runDelay;
}

// While the ramps run, the filters' coefficients follow them frame by frame.
[[gnu::always_inline]] inline void MemoryMan::RefreshCoefficients(Block& b) {
    const Float4 r1 = b.r1, r2 = b.r2;
    b.inputK = Float4(r1.Get<0>(), r1.Get<0>(), r1.Get<2>(), r1.Get<2>());
    b.boostK = Float4(b.boostK.Get<0>(), b.boostK.Get<1>(), r1.Get<3>(), r1.Get<3>());
    b.aK = Float4(r2.Get<0>(), r2.Get<0>(), r2.Get<1>(), r2.Get<1>());
    b.bK = Float4(r1.Get<1>(), r1.Get<1>(), r2.Get<2>(), r2.Get<2>());
    b.bassK = r2.Get<3>();
    refresh = ramp.running;
}

// The read delay inside the line; NaN reads the newest entries.
[[gnu::always_inline]] inline void MemoryMan::ClampReadDelay(Block& b) {
    b.D = b.D >= 0.0f ? std::min(b.D, b.longest) : 0.0f;
}

// The line entry `offset` bytes from its start (a multiple of the entry's size).
[[gnu::always_inline]] inline Float4& MemoryMan::EntryAt(const Block& b, unsigned offset) {
    return *reinterpret_cast<Float4*>(reinterpret_cast<unsigned char*>(b.t) + offset);
}

// The line entry that a record tail writes.
template <bool still>
[[gnu::always_inline]] inline Float4& MemoryMan::TailEntry(const Block& b, const RecordTail& tail) {
    return still ? EntryAt(b, b.stillWriteAt) : b.t[tail.w];
}

// The line's output: the entry written n frames ago, with the delay and level it was written with. Once every entry
// has been written since the last erase (`full`), every read holds.
template <bool full, bool still>
[[gnu::always_inline]] inline Float4 MemoryMan::ReadLine(const Block& b) {
    // The read delay is kept inside the line (ClampReadDelay) from the block's start.
    const float dr = b.D;
    const int whole = still ? b.stillWhole : static_cast<int>(dr);
    const float frac = still ? b.stillFrac : dr - static_cast<float>(whole);
    if constexpr (still) {
        const Float4 e0 = EntryAt(b, b.stillReadAt), e1 = EntryAt(b, (b.stillReadAt + kEntryBytes) & b.stillMaskBytes);
        return e0 + Float4(frac) * (e1 - e0);
    }
    // Unsigned positions: an index that is never negative needs no sign extension.
    const unsigned mask = static_cast<unsigned>(b.mask);
    const unsigned at = static_cast<unsigned>(b.w + whole) & mask;
    Float4 e0 = b.t[at], e1 = b.t[(at + 1u) & mask];
    if (!full && !still && (whole == 0 || !b.held.Holds(whole))) [[unlikely]] {
        e0 = AsLeft(e0, whole, b.mask, b.held, b.leftDelay);
        e1 = AsLeft(e1, whole + 1, b.mask, b.held, b.leftDelay);
    }
    return e0 + Float4(frac) * (e1 - e0);
}

// Input low-pass beside the feedback's low-pass; +6 dB of bass boost on the record side.
[[gnu::always_inline]] inline Float4 MemoryMan::RecordSide(Block& b, const float* inL, const float* inR) {
    // Lanes 2 and 3 take the feedback, the last expanded output.
    const Float4 input = ShuffleTwo<0, 1, 2, 3>(Float4::LoadPair(inL, inR), b.x2);
    b.S1 += b.inputK * (input - b.S1);
    const Float4 T = b.S1 * PairBroadcast<kInputGain>(b.r0, b.r0.Shuffle<kFeedback, kFeedback, kFeedback, kFeedback>());
    b.S2 += b.boostK * (T - b.S2);
    return T + b.S2;
}

// The chorus or vibrato sweep of the delay, in samples.
[[gnu::always_inline]] inline float MemoryMan::SweptDelay(Block& b) {
    const float p = static_cast<float>(b.lfo.Advance());
    return (b.centreMod - b.depthMod * std::fabs(p)) * b.d0;
}

// SweptDelay's roundings with the work laid out across the frames: the phase alone is stepped frame by frame, a chain
// of additions, and the rest runs two frames a step in doubles and four in floats. While it does not wrap, the phase
// moves one way, so that the span's first and last frames hold its extremes: a span in which they leave the range
// (once a sweep, or always for a phase that is not finite) runs frame by frame, where the phase wraps.
[[gnu::always_inline]] inline void MemoryMan::SweptDelays(Block& b, float* swept, int count) {
    alignas(16) double phases[kSpan];
    const int padded = (count + 3) & ~3;
    const double step = b.lfo.step;
    double phase = b.lfo.phase;
    for (int k = 0; k < padded; k += 4) {
        phases[k] = phase += step;
        phases[k + 1] = phase += step;
        phases[k + 2] = phase += step;
        phases[k + 3] = phase += step;
    }
    const Double2 ends = Double2(phases[0], phases[count - 1]) + Double2(1.0);
    if (!AllLanes((ends >= Double2(0.0)) & (ends < Double2(2.0)))) [[unlikely]] {
        for (int k = 0; k < count; ++k)
            swept[k] = SweptDelay(b);
        return;
    }
    b.lfo.phase = phases[count - 1];
    const Double2 offset(b.lfo.offset);
    const auto position = [&](int k) {
        const Double2 p = Double2::Load(phases + k) + offset;
        return (p - ((p > Double2(1.0)) & Double2(2.0))).ToFloat4();
    };
    for (int k = 0; k < padded; k += 4) {
        const Float4 p = LowHalves(position(k), position(k + 2));
        ((Float4(b.centreMod) - Float4(b.depthMod) * Abs(p)) * Float4(b.d0)).Store(swept + k);
    }
}

// The swept delay; the drive level from the last frame's band-limited signal; pre-emphasis.
template <bool separate>
[[gnu::always_inline]] inline MemoryMan::Emphasis MemoryMan::Emphasise(Block& b, Float4 rec, float modulated) {
    // The larger square of the record lanes; Max in this operand order is std::max(left, right), NaN included.
    const Float4 band = separate ? b.recordBandB : b.bB;
    const Float4 squares = band * band;
    const Float4 peak = Max(squares.Shuffle<1, 1, 1, 1>(), squares);
    const Float4 v3 = LowHalves(rec, InterleaveLow(Float4(modulated), peak));
    // Only the record lanes of the emphasised signal are read: they are formed from the record signal itself, so that
    // they do not wait for the drive level, which follows the last frame's band-limited signal.
    const Float4 emphasised = Float4(2.0f) * rec - b.S3;
    b.S3 += b.emphasisK * (v3 - b.S3);
    return {emphasised, b.S3.Get<2>()};
}

// Compressor, then the anti-aliasing filters on the way in and the reconstruction filters on the way out.
template <bool separate>
[[gnu::always_inline]] inline void MemoryMan::Filter(Block& b, Float4 emphasised, Float4 tap) {
    if constexpr (!separate) {
        // Both sides in one vector each, the record side in lanes 0 and 1 and the playback side in lanes 2 and 3.
        const Float4 playbackLanes(0.0f, 0.0f, 1.0f, 1.0f);
        const Float4 u = LowHalves(emphasised + SwapHalves(b.S2), tap) * b.gc;
        b.bA += b.aK * (u - b.lA - b.dampingA * b.bA);
        b.lA += b.aK * b.bA;
        b.bB += b.bK * (b.lA - playbackLanes * b.lB - b.dampingB * b.bB);
        b.lB += playbackLanes * b.bK * b.bB;
        b.env += b.envK * (Abs(HighHalves(SwapHalves(u), b.lB)) - b.env);
        return;
    }
    // The record side (lanes 0 and 1 of the record vectors) and the playback side (lanes 2 and 3 of the others)
    // have filter vectors of their own: neither then waits for the other within a frame.
    const Float4 record = RecordFilters(b, emphasised, SwapHalves(b.S2));
    PlaybackFilters(b, tap);
    // Both sides' envelopes share a vector: the record side's gives the next frame's compression, which waits for
    // this frame's playback output through the feedback in any case.
    b.env += b.envK * (Abs(ShuffleTwo<0, 1, 2, 3>(record, b.lB)) - b.env);
}

// The record side's compressor and filters apart, in lanes 0 and 1: `feedback` holds the feedback's boost there.
// The second stage is a one-pole low-pass (damping 1). Gives the compressed signal, which the envelope follows.
[[gnu::always_inline]] inline Float4 MemoryMan::RecordFilters(Block& b, Float4 emphasised, Float4 feedback) {
    const Float4 record = (emphasised + feedback) * b.gc;
    b.recordBandA += b.aK * (record - b.recordLowA - b.dampingA * b.recordBandA);
    b.recordLowA += b.aK * b.recordBandA;
    b.recordBandB += b.bK * (b.recordLowA - b.recordBandB);
    return record;
}

// The playback side's reconstruction filters apart, in lanes 2 and 3, at the line's fixed output level.
[[gnu::always_inline]] inline void MemoryMan::PlaybackFilters(Block& b, Float4 tap) {
    const Float4 playback = LowHalves(tap, tap) * Float4(kPlaybackScale);
    b.bA += b.aK * (playback - b.lA - b.dampingA * b.bA);
    b.lA += b.aK * b.bA;
    b.bB += b.bK * (b.lA - b.lB - b.dampingB * b.bB);
    b.lB += b.bK * b.bB;
}

// The thresholds of the clipping's two polarities from their peaks.
[[gnu::always_inline]] inline Float4 MemoryMan::ClippingThreshold(Float4 peaks) {
    return Float4(kClipThreshold) - Float4(kClipSlope) * peaks;
}

// The bucket-brigade's clipping: an offset that follows the deepest excursion of either polarity.
template <bool separate>
[[gnu::always_inline]] inline void MemoryMan::FollowClipping(Block& b, Float4 band) {
    bool peaksRest = false;
    FollowClipping<separate>(b, band, Float4(), peaksRest);
    if (peaksRest) b.M = Float4(kClipRest);
}

// FollowClipping where `peaksRest` says that the peaks rest at kClipRest, whose thresholds are `restThreshold`; the
// peaks are then neither read nor written, and a frame below both thresholds leaves them resting. In a loop whose
// frames mostly rest the peaks leave its registers.
template <bool separate>
[[gnu::always_inline]] inline void MemoryMan::FollowClipping(Block& b, Float4 band, Float4 restThreshold,
                                                             bool& peaksRest) {
    // Both polarities of the record lanes' excursion; a product with -1 negates exactly, zeros included.
    const Float4 excursion = Float4(kClipOffset) + band;
    const Float4 q4 = LowHalves(excursion, excursion * Float4(-1.0f));
    Float4 above;
    if (peaksRest) [[likely]]
        above = restThreshold < q4;
    else
        above = ClippingThreshold(b.M) < q4;
    // Below both thresholds, as a signal is but for its loudest peaks, nothing follows: the offset decays and the
    // peaks rest, the values the choices below give for no lane above.
    if (!AnyLane(above)) [[likely]] {
        b.H = b.H * Float4(b.decayOffset);
        peaksRest = true;
        return;
    }
    if (peaksRest) b.M = Float4(kClipRest);
    peaksRest = false;
    // A polarity follows while it alone lies above its threshold; its peak decays, never below the excursion; the other
    // lanes rest. The offset (lanes 0 and 1) rises with a positive excursion, falls with a negative one, and decays
    // otherwise. Lane by lane, without branches: each Max and Min takes its operands in the order that gives
    // std::max's and std::min's result for equal values and NaN too.
    // Apart, the block runs on the wide unit alone, whose blends choose by the masks' sign bits.
    const auto choose = [](Float4 mask, Float4 a, Float4 c) {
        return separate ? SelectBySign(mask, a, c) : Select(mask, a, c);
    };
    const Float4 follows = Select(SwapHalves(above), Float4(0.0f), above);
    const Float4 rise = Max(b.H, b.M - q4);
    const Float4 fall = Min(b.H, HighHalves(q4 - b.M, q4 - b.M));
    b.H = choose(follows, rise, choose(HighHalves(follows, follows), fall, b.H * Float4(b.decayOffset)));
    // The peaks keep Select: a second blend on the same mask is built as a comparison and a blend, no shorter.
    b.M = Select(follows, Max(q4, Float4(b.decayPeak) * b.M), Float4(kClipRest));
}

// Distortion through the curve (beyond the table its end slopes continue), the bass high-pass, and the line write.
// Without ramps the block's coefficient serves every frame.
template <bool ramping>
[[gnu::always_inline]] inline void MemoryMan::ShapeAndWrite(Block& b, const RecordTail& tail, Float4& entry) {
    // Lanes 2 and 3 are not read: neither the line nor the stored state takes them.
    // The position in the table, counted from its first entry at lo (its last lies 255 above). Clamped to the table it
    // equals the curve's input clamped to [lo, lo + 255], less lo; NaN takes the first entry.
    const Float4 x = b.scale * (tail.band + b.H) + b.phi - b.lo;
    const Int4 index = Truncate(Clamp(x, Float4(0.0f), b.last) + Float4(0.5f));
    Float4 value, slope;
    GatherTwoPairs(&b.table->value, index, value, slope); // lanes 2 and 3 are not written
    const Float4 shaped = Float4(kOutputGain) * (value + (x - ToFloat(index)) * slope);
    const Float4 written = shaped - b.F;
    b.F += Float4(ramping ? tail.bassK : b.bassK) * (shaped - b.F);
    entry = Join(written, tail.smoothed);
}

// Clock law: material already in the line speeds up or slows down as the delay changes.
[[gnu::always_inline]] inline void MemoryMan::AdvanceClock(Block& b, Float4 tap, float smoothedDelay) {
    float step = 1.0f - tap.Get<2>() / std::max(smoothedDelay, 1.0f);
    if (std::fabs(step) < kSmallestClockStep || !std::isfinite(step)) step = (smoothedDelay - b.D) * kClockDrift;
    b.D += step;
    ClampReadDelay(b);
}

[[gnu::always_inline]] inline bool MemoryMan::ClockStandsStill(Block& b, int frames, StillProof& proven) {
    // No sweep: every frame's swept delay is the centre's, (c - 0 |p|) d0 = c d0, for any finite position.
    if (frames <= 0 || b.depthMod != 0.0f || !(std::fabs(b.lfo.offset) < 4.0)) return false;
    const float swept = b.centreMod * b.d0;
    const float smoothed = b.S3.Get<2>();
    if (!std::isfinite(smoothed)) return false;
    const int whole = static_cast<int>(b.D);
    if (whole < frames + 2 || !(b.held.Full() || b.held.Holds(whole))) return false;
    // The entries that the block reads, (w + whole + 1 - j) for j up to `frames`, were all written before it, and
    // at one delay (lane 2) when the newest run of entries at one delay reaches back past the oldest of them. Between
    // two equal entries the read gives their delay.
    if (whole >= b.run) return false;
    const float written = b.runDelay;
    // The law's step is then the same small (or non-finite) one in every frame: the read delay drifts towards the
    // smoothed delay, by nothing once it has arrived.
    const float step = 1.0f - written / std::max(smoothed, 1.0f);
    if (!(std::fabs(step) < kSmallestClockStep || !std::isfinite(step))) return false;
    // The smoothed delay stays put on its way to the swept delay, and the read delay on its drift towards it.
    const float coefficient = b.emphasisK.Get<2>();
    const StillProof inputs{std::bit_cast<std::uint32_t>(smoothed), std::bit_cast<std::uint32_t>(coefficient),
                            std::bit_cast<std::uint32_t>(swept), std::bit_cast<std::uint32_t>(b.D)};
    if (!(inputs == proven)) {
        if (!StaysPut(smoothed, coefficient, swept) || !StaysPut(b.D, kClockDrift, smoothed)) return false;
        proven = inputs;
    }
    b.stillSwept = swept;
    b.stillWhole = whole;
    b.stillFrac = b.D - static_cast<float>(whole);
    return true;
}

// Its fused loop holds more values than 16 registers do, so it takes AVX-512's 32 where the CPU has them: the AVX2
// fused build's samples bit for bit, some 9 % less time.
int MemoryMan::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessManyRegisters(*this, in, out, frames);
    return frames;
}

void MemoryMan::Run(const float* const* in, float* const* out, int frames) {
    Block b = LoadBlock();
    ClampReadDelay(b);
    // While no ramp runs every step is zero: adding it once leaves the ramps where adding it every frame would.
    const bool ramping = !AllBitsZero(Abs(b.st0) | Abs(b.st1) | Abs(b.st2));
    // The record and the playback side in vectors of their own (else sharing them) on the wide unit, in a block
    // without ramps. The baseline unit runs faster with them shared: with two-operand instructions, every vector
    // more is copies and spills more.
    const bool separate = !ramping && ActiveVectorUnit() == VectorUnit::Wide;
    bool still = false;
    if (!ramping) {
        b.r0 += b.st0;
        b.r1 += b.st1;
        b.r2 += b.st2;
    }
    if (!ramping) {
        // The coefficients then stay as they are for the block: refreshing them once leaves them where refreshing
        // them every frame would.
        if (refresh) RefreshCoefficients(b);
        still = ClockStandsStill(b, frames, stillProof);
        if (still) {
            // Every read holds, and no frame asks how far the line is written: a line not yet full counts the
            // block's entries once, after it.
            if (separate)
                RunFrames<true, false, true, true>(b, in, out, frames);
            else
                RunFrames<true, false, false, true>(b, in, out, frames);
            b.held.Wrote(frames);
        } else if (separate) {
            if (b.held.Full())
                RunFrames<true, false, true>(b, in, out, frames);
            else
                RunFrames<false, false, true>(b, in, out, frames);
        } else if (b.held.Full()) {
            RunFrames<true, false, false>(b, in, out, frames);
        } else {
            RunFrames<false, false, false>(b, in, out, frames);
        }
    } else if (b.held.Full()) {
        RunFrames<true, true, false>(b, in, out, frames);
    } else {
        RunFrames<false, true, false>(b, in, out, frames);
    }
    CountRun(b, frames, still);
    StoreBlock(b, separate);
}

// The entries of a still block all take the delay it stood at; otherwise the block's newest entries are counted back
// while they share the newest one's delay, and the run goes on past the block only where they all do.
[[gnu::always_inline]] inline void MemoryMan::CountRun(Block& b, int frames, bool still) {
    if (frames <= 0) return;
    const unsigned mask = static_cast<unsigned>(b.mask);
    const unsigned newest = static_cast<unsigned>(b.w + 1) & mask;
    const float delay = b.t[newest].Get<2>();
    int same = frames;
    if (!still)
        for (same = 1; same < frames; ++same)
            if (!(b.t[(newest + static_cast<unsigned>(same)) & mask].Get<2>() == delay)) break;
    if (same == frames && delay == b.runDelay)
        b.run = std::min(b.run + frames, b.mask + 1);
    else
        b.run = same;
    b.runDelay = delay;
}

template <bool full, bool ramping, bool separate, bool still>
[[gnu::always_inline]] inline void MemoryMan::RunFrames(Block& b, const float* const* in, float* const* out,
                                                        int frames) {
    const float* const inLeft = in[0];
    const float* const inRight = in[1];
    float* const outLeft = out[0];
    float* const outRight = out[1];
    const float smoothing = b.emphasisK.Get<2>();
    float delaySmoothed = b.S3.Get<2>();
    RecordTail tail;
    PendingOutput output;
    if constexpr (still) {
        // The sweep's phase moves on by the block's steps, taken at once where the sums allow (SteppedSum), out of
        // the frames' loop; its delay, the smoothed delay and the read delay stay where they are. The phase
        // moves one way: where it starts and ends inside its range, it never left it and wanted no wrap on the way
        // (else the block's steps are taken again, each with its wrap).
        const double startPhase = b.lfo.phase;
        const double phase = SteppedSum(startPhase, b.lfo.step, frames);
        // The frames count their line entries in bytes, a frame one entry back: the read's first entry and the one
        // that the last frame's record tail writes (the block's first frame leaves none).
        const unsigned mask = static_cast<unsigned>(b.mask);
        b.stillMaskBytes = mask * kEntryBytes;
        b.stillReadAt = (static_cast<unsigned>(b.w + b.stillWhole) & mask) * kEntryBytes;
        b.stillWriteAt = (static_cast<unsigned>(b.w + 1) & mask) * kEntryBytes;
        const int startWrite = b.w;
        if constexpr (separate) {
            Block apart = b;
            StillSidesTogether(apart, in, out, frames);
            b = apart;
        } else {
            Frame<full, ramping, separate, false, true>(b, tail, output, inLeft, inRight, b.stillSwept, delaySmoothed,
                                                        outLeft, outRight);
            for (int k = 1; k < frames; ++k)
                Frame<full, ramping, separate, true, true>(b, tail, output, inLeft + k, inRight + k, b.stillSwept,
                                                           delaySmoothed, outLeft + k, outRight + k);
        }
        b.lfo.phase = phase;
        b.w = (startWrite - frames) & b.mask;
        const Double2 ends = Double2(startPhase, b.lfo.phase) + Double2(1.0);
        if (!AllLanes((ends >= Double2(0.0)) & (ends < Double2(2.0)))) [[unlikely]] {
            b.lfo.phase = startPhase;
            for (int k = 0; k < frames; ++k)
                (void)b.lfo.Advance();
        }
    }
    // The sweep follows nothing that the audio does: a span of it runs ahead of the span's frames, out of the way of
    // their long chain, and its phase and constants out of their registers. Shared, the sweep's step is a lane of the
    // record side's vector. Apart, the clock follows the swept delay smoothed on its own, out of the way of the record
    // side's chain: stepped within each frame, its short chain runs beside the frame's long one (smoothed in the
    // span's own loop, it would run alone, in series with the frames).
    alignas(16) float swept[kSpan];
    for (int start = 0; !still && start < frames; start += kSpan) {
        const int count = std::min(kSpan, frames - start);
        SweptDelays(b, swept, count);
        int k = 0;
        // The block's first frame has no earlier frame's tail or output to finish.
        if (start == 0) {
            if constexpr (separate) delaySmoothed += smoothing * (swept[0] - delaySmoothed);
            Frame<full, ramping, separate, false, false>(b, tail, output, inLeft, inRight, swept[0], delaySmoothed,
                                                         outLeft, outRight);
            k = 1;
        }
        for (; k < count; ++k) {
            if constexpr (separate) delaySmoothed += smoothing * (swept[k] - delaySmoothed);
            Frame<full, ramping, separate, true, false>(b, tail, output, inLeft + start + k, inRight + start + k,
                                                        swept[k], delaySmoothed, outLeft + start + k,
                                                        outRight + start + k);
        }
    }
    if (tail.due) {
        FollowClipping<separate>(b, tail.band);
        ShapeAndWrite<ramping>(b, tail, TailEntry<still>(b, tail));
    }
    if (output.due) Output<ramping>(b, output, outLeft + frames - 1, outRight + frames - 1);
    // The gain that the next block takes, where the last frame left it to be formed at its use (Frame).
    if constexpr (separate && !still)
        if (frames > 1) b.gc = Compression(b.env);
    if constexpr (separate) b.S3.Set(2, delaySmoothed);
}

// A still block on the wide unit: every read reaches an entry written before the block, and the record side hands
// the playback side nothing within it, so the record side may run behind. Each step runs one frame's playback side
// (the read, the reconstruction, the expansion, the feedback's filters, the input's and the output) and the record
// side (the emphasis, the compander and the line write) of the frame kStillLag before it, which takes only the record
// input and the feedback that frame kept. Both sides' filter stages then share vectors (StillTogether), so that one
// stream of operations carries both sides' recursions and the core overlaps their chains, where one pass after the
// other waits for each in turn (some 10 % less time than two passes). The first frames' playback side and the last
// frames' record side run alone, in vectors of their own; the caller moves the sweep's phase on. Out of line and on a
// copy of the block's values, it leaves the baseline unit's build of the other loops as it is without it (the baseline
// never runs it); the wide unit's build takes it in whole.
void MemoryMan::StillSidesTogether(Block& b, const float* const* in, float* const* out, int frames) {
    RecordTail tail;
    PendingOutput output;
    // The record inputs (lanes 0 and 1) beside the feedback's boost (lanes 2 and 3) of the frames whose record side
    // has yet to run, by frame modulo kStillKept.
    alignas(16) float recordInput[4 * kStillKept];
    const auto kept = [&recordInput](int n) { return recordInput + 4 * (n & (kStillKept - 1)); };
    // The envelopes' vector, apart: the playback side's lanes 2 and 3, the record side's 0 and 1.
    Float4 playbackEnvelope = b.env;
    // Both sides' first stages start from the same state: the first frames' passes apart would otherwise share its
    // product by the damping, which the playback side's sum then takes rounded.
    b.recordBandA = Opaque(b.recordBandA);
    const float* const inLeft = in[0];
    const float* const inRight = in[1];
    float* const outLeft = out[0];
    float* const outRight = out[1];
    // The block's first frame has no earlier frame's tail or output to finish.
    const int lead = std::min(frames, kStillLag + 1);
    StillPlayback<false>(b, output, playbackEnvelope, inLeft, inRight, outLeft, outRight, kept(0));
    for (int n = 1; n < lead; ++n)
        StillPlayback<true>(b, output, playbackEnvelope, inLeft + n, inRight + n, outLeft + n, outRight + n, kept(n));
    StillRecord<false>(b, tail, kept(0));
    // Together, the record side's stage vectors take the playback side's lanes too, and the second stage's low-pass
    // (lB) zeros in the record side's lanes, where its band-pass then runs as the one-pole stage it is there.
    b.recordBandA = Join(b.recordBandA, b.bA);
    b.recordLowA = Join(b.recordLowA, b.lA);
    b.recordBandB = Join(b.recordBandB, b.bB);
    b.lB = Join(Float4(0.0f), b.lB);
    const Float4 lowBK = Join(Float4(0.0f), b.bK);
    // The resting peaks' thresholds, formed at run time as the frames would form them (fused where the build fuses),
    // not folded by the compiler. While the peaks rest they stay out of the loop's registers.
    const Float4 restThreshold = ClippingThreshold(Opaque(Float4(kClipRest)));
    // The frames run in one of two loops by the peaks' state: while they rest, a loop that neither reads nor keeps
    // them, which frees their register for the frame's other states (some 3.5 % less time than one loop testing a
    // flag); while they follow, one that keeps them. A frame that moves them leaves the resting loop, and one that
    // leaves them resting the following loop. The loop's first frame takes the peaks as they were handed.
    const auto frame = [&]<bool resting>(int n) {
        return StillTogether<resting>(b, tail, output, playbackEnvelope, lowBK, restThreshold, inLeft + n, inRight + n,
                                      outLeft + n, outRight + n, kept(n), kept(n - kStillLag));
    };
    bool peaksRest = false;
    for (int n = lead; n < frames;) {
        peaksRest = frame.template operator()<false>(n++);
        if (!peaksRest) continue;
        while (n < frames)
            if (!frame.template operator()<true>(n++)) {
                peaksRest = false;
                break;
            }
    }
    if (peaksRest) b.M = Float4(kClipRest);
    b.bA = b.recordBandA;
    b.lA = b.recordLowA;
    b.bB = b.recordBandB;
    for (int n = std::max(1, frames - kStillLag); n < frames; ++n)
        StillRecord<true>(b, tail, kept(n));
    b.env = Join(b.env, playbackEnvelope);
    // The last frame's record tail and output.
    FollowClipping<true>(b, tail.band);
    ShapeAndWrite<false>(b, tail, EntryAt(b, b.stillWriteAt));
    Output<false>(b, output, outLeft + frames - 1, outRight + frames - 1);
}

// A still frame's playback side beside the record side of the frame kStillLag before it, their filter stages in
// shared vectors: the record side's in lanes 0 and 1 (recordBandA, recordLowA, recordBandB; lB there holds zeros),
// the playback side's in lanes 2 and 3, as their coefficients lie. Each lane rounds as its side's own vectors do: the
// line's output takes its level within the first stage's fused sum, the compressed signal its level 1 there (exact),
// and the record side's one-pole second stage subtracts a zero low-pass and its band-pass at damping 1. `envelope`:
// the playback side's. `lowBK`: the second stage's low-pass coefficient, zero in the record side's lanes. `keep`: where
// this frame's record input waits; `kept`: the earlier frame's. `inL` to `outR`: the playback side's samples.
// `peaksRest`: the clipping peaks rest at kClipRest, whose thresholds are `restThreshold`, and b.M does not hold them.
// Gives whether they rest after the frame.
template <bool peaksRest>
[[gnu::always_inline]] inline bool MemoryMan::StillTogether(Block& b, RecordTail& tail, PendingOutput& output,
                                                            Float4& envelope, Float4 lowBK, Float4 restThreshold,
                                                            const float* inL, const float* inR, float* outL,
                                                            float* outR, float* keep, const float* kept) {
    const Float4 recorded = Float4::Load(kept);
    const Float4 tap = ReadLine<true, true>(b);
    b.stillReadAt = (b.stillReadAt - kEntryBytes) & b.stillMaskBytes;
    const Float4 rec = RecordSide(b, inL, inR);
    Join(rec, b.S2).Store(keep);
    const Emphasis e = Emphasise<true>(b, recorded, b.stillSwept);
    const Float4 compressed = (e.emphasised + SwapHalves(recorded)) * b.gc;
    const Float4 levels(1.0f, 1.0f, kPlaybackScale, kPlaybackScale);
    const Float4 stageInput = ShuffleTwo<0, 1, 0, 1>(compressed, tap);
    b.recordBandA += b.aK * (stageInput * levels - b.recordLowA - b.dampingA * b.recordBandA);
    b.recordLowA += b.aK * b.recordBandA;
    b.recordBandB += b.bK * (b.recordLowA - b.lB - b.dampingB * b.recordBandB);
    b.lB += lowBK * b.recordBandB;
    // The envelopes keep vectors of their own: the record side's gain would otherwise wait for the playback side's
    // filters in every frame, and they for it.
    b.env += b.envK * (Abs(compressed) - b.env);
    envelope += b.envK * (Abs(b.lB) - envelope);
    // The playback side's last output, and this frame's expanded output, which the next frame feeds back.
    Output<false>(b, output, outL - 1, outR - 1);
    b.x2 = Join(b.x2, envelope * b.lB);
    output = {Float4(b.r0.Get<kDry>()) * b.S1, 0.0f, true};
    // The record side's last tail, and the gain that its next frame takes.
    bool rest = peaksRest;
    FollowClipping<true>(b, tail.band, restThreshold, rest);
    ShapeAndWrite<false>(b, tail, EntryAt(b, b.stillWriteAt));
    tail = {b.recordBandB, b.S3, b.bassK, b.w, true};
    b.stillWriteAt = (b.stillWriteAt - kEntryBytes) & b.stillMaskBytes;
    b.gc = Compression(b.env);
    return rest;
}

// The playback side of a still frame apart, its record input kept at `kept`. `envelope`: the playback side's.
// `inL` to `outR`: the frame's samples. `started`: the frame is not the block's first.
template <bool started>
[[gnu::always_inline]] inline void MemoryMan::StillPlayback(Block& b, PendingOutput& output, Float4& envelope,
                                                            const float* inL, const float* inR, float* outL,
                                                            float* outR, float* kept) {
    const Float4 tap = ReadLine<true, true>(b);
    b.stillReadAt = (b.stillReadAt - kEntryBytes) & b.stillMaskBytes;
    const Float4 rec = RecordSide(b, inL, inR);
    Join(rec, b.S2).Store(kept);
    PlaybackFilters(b, tap);
    envelope += b.envK * (Abs(b.lB) - envelope);
    if constexpr (started) Output<false>(b, output, outL - 1, outR - 1);
    b.x2 = Join(b.x2, envelope * b.lB);
    output = {Float4(b.r0.Get<kDry>()) * b.S1, 0.0f, true};
}

// The record side of a still frame apart, from its record input at `kept`; `started`: as for StillPlayback.
template <bool started>
[[gnu::always_inline]] inline void MemoryMan::StillRecord(Block& b, RecordTail& tail, const float* kept) {
    const Float4 rec = Float4::Load(kept);
    const Emphasis e = Emphasise<true>(b, rec, b.stillSwept);
    const Float4 compressed = RecordFilters(b, e.emphasised, SwapHalves(rec));
    b.env += b.envK * (Abs(compressed) - b.env);
    if constexpr (started) {
        FollowClipping<true>(b, tail.band);
        ShapeAndWrite<false>(b, tail, EntryAt(b, b.stillWriteAt));
    }
    tail = {b.recordBandB, b.S3, b.bassK, b.w, true};
    b.stillWriteAt = (b.stillWriteAt - kEntryBytes) & b.stillMaskBytes;
    b.gc = Compression(b.env);
}

template <bool full, bool ramping, bool separate, bool started, bool still>
[[gnu::always_inline]] inline void MemoryMan::Frame(Block& b, RecordTail& tail, PendingOutput& output, const float* inL,
                                                    const float* inR, float modulated, float smoothedDelay, float* outL,
                                                    float* outR) {
    if constexpr (ramping) {
        b.r0 += b.st0;
        b.r1 += b.st1;
        b.r2 += b.st2;
        if (refresh) RefreshCoefficients(b);
    }

    // The last frame's record tail (clipping, shaping and the line write) runs within this frame, beside its long
    // chain; first, where this frame's read reaches the entry that it writes.
    const bool readsLastEntry = !still && static_cast<int>(b.D) < 2;
    if (started && readsLastEntry) {
        FollowClipping<separate>(b, tail.band);
        ShapeAndWrite<ramping>(b, tail, TailEntry<still>(b, tail));
    }
    const Float4 tap = ReadLine<full, still>(b);
    // Apart, the clock steps on straight after the read: the read, the clock law and the next read are the loop's
    // longest chain, and the next frame's read then waits for nothing else of this one.
    if constexpr (separate && !still) AdvanceClock(b, tap, smoothedDelay);
    const Float4 rec = RecordSide(b, inL, inR);
    const Emphasis e = Emphasise<separate>(b, rec, modulated);
    // Apart and swept, a frame forms its compression where the record side takes it, from the envelope that the last
    // frame left, so that the gain holds no register from frame to frame; the block's first frame takes the one it
    // was handed.
    constexpr bool compressesAtUse = separate && !still;
    if constexpr (compressesAtUse && started) b.gc = Compression(b.env);
    Filter<separate>(b, e.emphasised, tap);
    // Apart, the clock and the line take the swept delay smoothed ahead; shared, the one smoothed in the frame.
    if constexpr (!separate) smoothedDelay = e.smoothedDelay;
    if (started && !readsLastEntry) {
        FollowClipping<separate>(b, tail.band);
        ShapeAndWrite<ramping>(b, tail, TailEntry<still>(b, tail));
    }
    // The entry keeps the frame's smoothed delay and drive level, S3's lanes 2 and 3; apart, lane 2 is stepped as the
    // clock's own smoothed delay is, and holds the same value.
    tail = {separate ? b.recordBandB : b.bB, b.S3, b.bassK, b.w, true};
    if (!full) b.held.Wrote();
    if constexpr (still) {
        // The block's write position is set once, after it.
        b.stillReadAt = (b.stillReadAt - kEntryBytes) & b.stillMaskBytes;
        b.stillWriteAt = (b.stillWriteAt - kEntryBytes) & b.stillMaskBytes;
    } else {
        b.w = (b.w - 1) & b.mask;
    }

    // Compander gains for the next frame: 2:1 on the way in, 1:2 on the way out.
    if constexpr (!(compressesAtUse && started)) {
        const Float4 compression = Compression(b.env);
        // Apart, the playback side takes its fixed level from a constant of its own, and the record lanes alone count.
        b.gc = separate ? compression : LowHalves(compression, Float4(kPlaybackScale));
    }

    if constexpr (!separate && !still) AdvanceClock(b, tap, smoothedDelay);
    // The last frame's de-emphasis and output, off the chain of this one; then this frame's expanded output, which
    // the next frame feeds back.
    if (started) Output<ramping>(b, output, outL - 1, outR - 1);
    b.x2 = Join(b.x2, b.env * b.lB);
    output = {Float4(b.r0.Get<kDry>()) * b.S1, b.r0.Get<kWet>(), true};
}

// De-emphasis, two first-order sections pipelined across two frames, and the mix of dry and wet, left and right in
// lanes 0 and 1. x2 holds section 2's last output (lanes 0, 1) and the frame's expanded output (lanes 2, 3). Without
// ramps the block's wet gain serves every frame.
template <bool ramping>
[[gnu::always_inline]] inline void MemoryMan::Output(Block& b, const PendingOutput& o, float* left, float* right) {
    const Float4 xPrime = b.x2;
    const Float4 y = xPrime + b.de;
    b.de = b.zeroK * xPrime - b.poleK * y;
    b.x2 = HighHalves(y, xPrime);
    const Float4 mixed = o.dry + Float4(ramping ? o.wetGain : b.r0.Get<kWet>()) * y;
    *left = mixed.Get<0>();
    *right = mixed.Get<1>();
}

} // namespace MV::DSP
