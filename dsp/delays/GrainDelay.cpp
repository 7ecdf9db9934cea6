#include "dsp/delays/GrainDelay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace MV::DSP {
namespace {

constexpr float kMaxDelayMs = 2000.0f;
constexpr std::size_t kShortestBuffer = 262144;
constexpr float kLongestSpan = 262144.0f;
constexpr double kEpsilon = 1.24 * 0x1p-61;
constexpr float kAntiDenormal = 1e-18f;
constexpr float kFarthestPosition = 1e9f; // samples either way: past it a grain's read position is nonsense
constexpr double kPi = std::numbers::pi;
constexpr double kControlPeriodSeconds = 0.000113378686; // 5 frames at 44.1 kHz: a control rate of about 8.8 kHz
// How long the smoothers take to come within their epsilon of a new value, in ms.
constexpr double kLoopDelayGlideMs = 250.0, kLoopGainGlideMs = 50.0, kMixGlideMs = 200.0, kParameterGlideMs = 150.0;
constexpr double kLoopEpsilon = 0.01;
constexpr float kHiCutLowestHz = 500.0f, kHiCutSpanHz = 19500.0f; // the hi-cut knob's range, 500 Hz to 20 kHz
constexpr float kLoCutHighestHz = 500.0f;
// The loop's fixed low cut, a little apart on the two channels so that their low rumble does not add up.
constexpr double kLoopLowCutHz[2] = {45.0, 55.0};
constexpr float kLoopDecayDb = -96.0f; // how far a loop with no feedback decays over its delay
constexpr float kMostLoopFeedback = 0.95f;
constexpr float kSilentWindow = 0.01f; // a voice's window below this has ended its grain

// The loop's drive gain by drive setting, 128 points over 0..1.
constexpr float kDriveTable[128] = {
    1.0000f, 0.9865f, 0.9538f, 0.9102f, 0.8623f, 0.8144f, 0.7698f, 0.7292f, 0.6903f, 0.6533f, 0.6181f, 0.5852f, 0.5544f,
    0.5259f, 0.4998f, 0.4758f, 0.4539f, 0.4340f, 0.4160f, 0.3997f, 0.3850f, 0.3712f, 0.3581f, 0.3456f, 0.3339f, 0.3228f,
    0.3122f, 0.3022f, 0.2928f, 0.2839f, 0.2755f, 0.2675f, 0.2599f, 0.2528f, 0.2461f, 0.2398f, 0.2338f, 0.2281f, 0.2228f,
    0.2177f, 0.2130f, 0.2085f, 0.2043f, 0.2003f, 0.1965f, 0.1930f, 0.1897f, 0.1865f, 0.1834f, 0.1804f, 0.1775f, 0.1747f,
    0.1720f, 0.1694f, 0.1669f, 0.1644f, 0.1620f, 0.1597f, 0.1575f, 0.1554f, 0.1533f, 0.1512f, 0.1493f, 0.1474f, 0.1455f,
    0.1437f, 0.1420f, 0.1404f, 0.1387f, 0.1372f, 0.1357f, 0.1342f, 0.1328f, 0.1314f, 0.1300f, 0.1288f, 0.1275f, 0.1263f,
    0.1251f, 0.1240f, 0.1229f, 0.1218f, 0.1207f, 0.1198f, 0.1188f, 0.1179f, 0.1169f, 0.1160f, 0.1152f, 0.1144f, 0.1136f,
    0.1128f, 0.1120f, 0.1113f, 0.1106f, 0.1099f, 0.1093f, 0.1086f, 0.1080f, 0.1074f, 0.1068f, 0.1063f, 0.1057f, 0.1052f,
    0.1046f, 0.1041f, 0.1036f, 0.1031f, 0.1026f, 0.1021f, 0.1016f, 0.1011f, 0.1006f, 0.1002f, 0.0997f, 0.0993f, 0.0989f,
    0.0985f, 0.0980f, 0.0976f, 0.0972f, 0.0968f, 0.0965f, 0.0961f, 0.0957f, 0.0954f, 0.0950f, 0.0946f,
};

float NoteToHz(double n) {
    return static_cast<float>(8.17742 * std::exp2(0.0833292 * n));
}

double Coefficient(double ms, double ticksPerMs, double epsilon) {
    const double n = std::max(1.0, ms * ticksPerMs - 1.0);
    return 1.0 - std::pow(epsilon, 1.0 / n);
}

// cos x for |x| <= pi, within 1e-4: the window's cosine, once per voice and frame.
float FastCos(float x) {
    const float x2 = x * x;
    return 1.0f + x2 * (-0.499923f + x2 * (0.0416666f + x2 * (-0.00138884f + x2 * (2.47609e-5f - x2 * 2.605e-7f))));
}

float Saturate(float z) {
    z = std::clamp(z, -8.0f, 8.0f);
    return (1.0f - std::fabs(z) / 16.0f) * z;
}

} // namespace

GrainDelay::GrainDelay() {
    sizeSync.SetRange(1.0f / (kMaxDelayMs * 0.001f), 99.99999f);
    sizeSync.SetNoteRange(7, 28);
    sizeSync.SetCurve(SyncHelper::kPeriodLinear, 2.0f);
    sizeSync.SetReversed(true);
    sizeSync.SetNormalised(0.0);
}

bool GrainDelay::DoInit() {
    ramp.Reset();
    for (int c = 0; c < 2; ++c) {
        input[c].Allocate(kShortestBuffer);
        loop[c].Allocate(kShortestBuffer);
    }
    Recompute();
    return true;
}

void GrainDelay::DoRelease() {
    for (int c = 0; c < 2; ++c) {
        input[c].Release();
        loop[c].Release();
    }
}

// Buffers for two seconds at the new rate; every parameter value is applied again, so none is lost.
void GrainDelay::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    sizeSync.SetSampleRate(sampleRate, blockSize);
    const std::size_t length = std::max(kShortestBuffer, PowerOfTwoAbove(kMaxDelayMs * 0.001 * sampleRate - 1.0));
    for (int c = 0; c < 2; ++c) {
        input[c].Allocate(length);
        loop[c].Allocate(length);
    }
    Recompute();
}

// The rings are erased by forgetting what they hold (Recompute restarts their written spans), not by clearing them.
void GrainDelay::DoReset() {
    for (int c = 0; c < 2; ++c) {
        channels[c] = Channel{};
        voices[c] = Voice{};
    }
    Recompute();
}

void GrainDelay::DoSwitchOn(bool smooth) {
    ramp.Request(0, 1.0f, !smooth);
}

void GrainDelay::DoSwitchOff(bool smooth) {
    ramp.Request(0, 0.0f, !smooth);
}

// The control rate, the smoothers' speeds and every parameter from its stored value; the smoothers start at their
// targets, and one control tick sets the scheduler going (the first grain, on the left, one period later).
void GrainDelay::Recompute() {
    controlPeriod = std::max(1, static_cast<int>(std::lround(sampleRate * kControlPeriodSeconds)));
    ticksPerMs = (static_cast<long>(std::lround(sampleRate)) / controlPeriod) * 0.001;
    loopDelay.coefficient = static_cast<float>(Coefficient(kLoopDelayGlideMs, ticksPerMs, kLoopEpsilon));
    loopGain.coefficient = static_cast<float>(Coefficient(kLoopGainGlideMs, ticksPerMs, kLoopEpsilon));
    const double slow = Coefficient(kMixGlideMs, ticksPerMs, kEpsilon),
                 fast = Coefficient(kParameterGlideMs, ticksPerMs, kEpsilon);
    for (int s = 0; s < kSmootherCount; ++s)
        smoothers[s].coefficient = (s == kMix || s == kStereo) ? slow : fast;
    tick = 0;
    stepCounter = 0;
    toggle = 1;
    lastToggle = -1;
    inputWrite = loopWrite = 0;
    inputWritten.Restart(input[0].Size());
    loopWritten.Restart(loop[0].Size());
    inputMoved = true;
    lfoPhase = 0.0f;
    ApplyValues();
    for (auto& s : smoothers)
        s.value = s.target;
    loopDelay.value = loopDelay.target;
    active = 0;
    UpdateDerived();
    loopGain.value = loopGain.target;
    stale = false;
    ControlTick(0);
}

void GrainDelay::ApplyValues() {
    const Values v = values;
    setParamSync(v.sync);
    setParamPitch(v.pitch);
    setParamFineTune(v.fineTune);
    setParamSpace(v.space);
    setParamSize(v.size);
    setParamDensity(v.density);
    setParamJitter(v.jitter);
    setParamModulation(v.modulation);
    setParamStereo(v.stereo);
    setParamMix(v.mix);
    setParamDrive(v.drive);
    setParamHiCut(v.hiCut);
    setParamLoCut(v.loCut);
    setParamReverse(v.reverse);
    setParamFreeze(v.freeze);
    setParamInputMute(v.mute);
}

// While the effect is off a new value applies at once; while it runs it is smoothed.
void GrainDelay::Set(Smoother s, double target) {
    smoothers[s].target = target;
    if (IsOff()) {
        smoothers[s].value = target;
        stale = true;
    }
    active |= 1u << s;
}

void GrainDelay::setParamPitch(float x) {
    values.pitch = x;
    semitones = 96.0f * x - 48.0f;
    Set(kPitch, semitones + cents / 100.0f);
}

void GrainDelay::setParamFineTune(float x) {
    values.fineTune = x;
    cents = 200.0f * x - 100.0f;
    Set(kPitch, semitones + cents / 100.0f);
}

void GrainDelay::setParamSize(float x) {
    values.size = x;
    sizeSync.SetNormalised(x);
    UpdateSize();
}

void GrainDelay::setParamSync(bool on) {
    values.sync = on;
    sizeSync.SetSync(on);
    UpdateSize();
}

void GrainDelay::OnTempo(double beatsPerMinute) {
    sizeSync.OnTempo(beatsPerMinute);
    UpdateSize();
}

void GrainDelay::setParamSpace(float x) {
    values.space = x;
    spaceFactor = 2.0f * x;
    UpdateSize();
}

void GrainDelay::setParamDensity(float x) {
    values.density = x;
    UpdateDensity();
}

void GrainDelay::setParamJitter(float x) {
    values.jitter = x;
    jitterRange = std::max(size, spacing) * x * x;
}

void GrainDelay::setParamModulation(float x) {
    values.modulation = x;
    const double tiny = 0x1p-16;
    Set(kModulation, (1.0 - tiny) - (0.9 - tiny) * x * x);
}

void GrainDelay::setParamStereo(float x) {
    values.stereo = x;
    Set(kStereo, x);
}

void GrainDelay::setParamMix(float x) {
    values.mix = x;
    Set(kMix, x);
}

void GrainDelay::setParamDrive(float x) {
    values.drive = x;
    Set(kDrive, x);
}

void GrainDelay::setParamHiCut(float x) {
    values.hiCut = x;
    hiCutCoefficient = std::min(1.0f, 6.28319f * (kHiCutLowestHz + kHiCutSpanHz * x) / sampleRate);
}

void GrainDelay::setParamLoCut(float x) {
    values.loCut = x;
    loCutHz = kLoCutHighestHz * x;
    UpdateLoCut();
}

// A second-order high-pass with Q 0.5.
void GrainDelay::UpdateLoCut() {
    const float f = std::clamp(loCutHz, sampleRate / 24576.0f, sampleRate * 8.0f / 17.0f);
    const double w = 6.28319 * f / sampleRate, alpha = std::sin(w), k = 1.0 / (1.0 + alpha);
    loCut[0] = loCut[2] = static_cast<float>((1.0 + std::cos(w)) * 0.5 * k);
    loCut[1] = static_cast<float>(-(1.0 + std::cos(w)) * k);
    loCut[3] = static_cast<float>(2.0 * std::cos(w) * k);
    loCut[4] = static_cast<float>(-(1.0 - alpha) * k);
}

// Grains started from now on play in the new direction; the read positions move with the offset.
void GrainDelay::setParamReverse(bool on) {
    values.reverse = on;
    readOffset = on ? 0.0f : -16.0f;
}

void GrainDelay::setParamFreeze(bool on) {
    values.freeze = on;
    inputAdvance = on ? 0 : 1;
}

void GrainDelay::setParamInputMute(bool on) {
    values.mute = on;
}

void GrainDelay::getParamSizeText(float x, std::u16string& out) const {
    if (sizeSync.IsSync())
        sizeSync.GetValueText(x, out);
    else
        sizeSync.GetPeriodText(x, out);
}

float GrainDelay::LoopGainTarget() const {
    return static_cast<float>(smoothers[kFeedback].target) * loopDecay;
}

double GrainDelay::Ratio() const {
    return std::exp2(smoothers[kPitch].target / 12.0);
}

void GrainDelay::UpdateSize() {
    const double hz = sizeSync.GetValue(SyncHelper::kRate);
    size = hz > 0.0 ? static_cast<float>(1000.0 / hz) : kMaxDelayMs;
    spacing = spaceFactor * size;
    const float s = size, p = spacing;
    grainLength = s * sampleRate / 1000.0f;
    loopDelay.target = std::min((s + p) * sampleRate / 1000.0f, static_cast<float>(loop[0].Mask() - 2));
    if (IsOff()) loopDelay.value = loopDelay.target;
    lfoStep = static_cast<float>((1000.0 / (s + p)) * std::exp2(-4.99975) / sampleRate);
    spaceTone = std::clamp(0.004f * p, 0.0f, 1.0f);
    spaceFeedback = 0.6f * std::clamp(0.008f * p, 0.0f, 1.0f);
    const float blocks = std::max(1.0f, sampleRate / 1000.0f * std::max(p, 0.25f) - 1.0f);
    loopDecay = std::pow(10.0f, kLoopDecayDb / (20.0f * blocks));
    jitterRange = std::max(s, p) * values.jitter * values.jitter;
    UpdateDensity();
}

void GrainDelay::UpdateDensity() {
    const float x = values.density;
    const float b = std::clamp(2.0f * (x - 0.5f), 0.0f, 1.0f);
    const float c = std::clamp(2.0f * x, 0.0f, 1.0f);
    const float d = std::clamp(4.0f * (c - 0.75f), 0.0f, 1.0f);
    densityTone = d * (18.0f * b + 20.0f) - 12.0f;
    densityFeedback = c;
    Set(kFeedback, c * (kMostLoopFeedback - spaceFeedback) + spaceFeedback);
    Set(kTone, NoteToHz(96.0 + spaceTone * densityTone));
    loopGain.target = static_cast<float>(smoothers[kFeedback].target) * loopDecay;
    if (IsOff()) loopGain.value = loopGain.target;
}

void GrainDelay::UpdateDerived() {
    const double m = smoothers[kMix].value, d = smoothers[kDrive].value;
    wetGain = static_cast<float>(m * (2.0 - m));
    dryGain = static_cast<float>((1.0 - m) * (1.0 + m));
    width = static_cast<float>(smoothers[kStereo].value);
    const float position = static_cast<float>(std::clamp(d, 0.0, 1.0)) * 127.0f;
    const int i = static_cast<int>(position);
    const int j = std::min(i + 1, 127);
    driveTable = kDriveTable[i] + (position - static_cast<float>(i)) * (kDriveTable[j] - kDriveTable[i]);
    driveMix = static_cast<float>((2.0 - d) * d);
    loopPreGain = static_cast<float>(1.0 + 18.9525 * d);
    outputPreGain = static_cast<float>(1.0 - 0.29205 * d);
    depth = static_cast<float>(smoothers[kModulation].value - 1.0);
    for (int c = 0; c < 2; ++c) {
        const double f = std::clamp(smoothers[kTone].value + 10.0 * c, sampleRate / 24576.0, sampleRate * 8.0 / 17.0);
        const double t = std::tan(kPi * f / sampleRate);
        toneB[c] = static_cast<float>(t / (1.0 + t));
        toneA[c] = static_cast<float>((1.0 - t) / (1.0 + t));
        const double t2 = std::tan(kPi * kLoopLowCutHz[c] / sampleRate);
        lowCutScale[c] = static_cast<float>(1.0 / (1.0 + t2));
        lowCutA[c] = static_cast<float>((1.0 - t2) / (1.0 + t2));
    }
    loopGain.target = static_cast<float>(smoothers[kFeedback].value) * loopDecay;
    const double r = std::exp2(smoothers[kPitch].value / 12.0);
    const double shortened = grainLength * std::min(1.0, kLongestSpan / (grainLength * r));
    forwardSpan = static_cast<float>(shortened * r);
    reverseSpan = -forwardSpan;
    startOffset = static_cast<float>(shortened * (1.0 - std::max(r, 1.0)));
}

void GrainDelay::StartGrain(int inputIndex) {
    toggle ^= 1;
    Voice& v = voices[toggle];
    if (v.window >= kSilentWindow) return; // a voice never overlaps itself
    v.phase = 0.0;
    v.increment = (1000.0 / size) / sampleRate;
    v.start = static_cast<float>(inputIndex) + startOffset;
    v.reverse = values.reverse;
    v.span = v.reverse ? reverseSpan : forwardSpan;
}

void GrainDelay::ControlTick(int inputIndex) {
    loopDelay.value += (loopDelay.target - loopDelay.value) * loopDelay.coefficient;
    const int old = stepCounter;
    stepCounter = old + 1;
    if (active) {
        for (auto& s : smoothers)
            s.value += (s.target - s.value) * s.coefficient + 1e-100;
        UpdateDerived();
    }
    if (old == 0) StartGrain(inputIndex);
    if (toggle != lastToggle) {
        lastToggle = toggle;
        const float sign = toggle == 1 ? 1.0f : -1.0f;
        period =
            static_cast<int>(std::lround((std::max(0.0f, spacing + sign * jitterRange) + size) * 0.5 * ticksPerMs));
    }
    if (period <= old + 1) stepCounter = 0;
    loopGain.value += (loopGain.target - loopGain.value) * loopGain.coefficient;
}

void GrainDelay::SettleSmoothers() {
    for (int s = 0; s < kSmootherCount; ++s)
        if ((active & (1u << s)) && std::fabs(smoothers[s].target - smoothers[s].value) < 0.0001) {
            active &= ~(1u << s);
            smoothers[s].value = smoothers[s].target;
            stale = true;
        }
    if (stale) {
        UpdateDerived();
        loopGain.value = IsOff() ? loopGain.target : loopGain.value;
        stale = false;
    }
}

// The loop's LFO: a parabolic sine between 0 and 1 at about a 32nd of the grain rate.
[[gnu::always_inline]] inline float GrainDelay::AdvanceLoopLfo() {
    lfoPhase += lfoStep;
    lfoPhase -= std::nearbyint(lfoPhase);
    return 0.5f + (4.0f - 8.0f * std::fabs(lfoPhase)) * lfoPhase;
}

// One grain voice's windowed sample: four sub-sample reads per frame between the last two positions, against
// aliasing. `recorded` is the input's newest frame.
template <bool Erased>
[[gnu::always_inline]] inline float GrainDelay::PlayVoice(Voice& voice, const float* buffer, int recorded,
                                                          const WrittenSpan& written) {
    const int mask = input[0].Mask();
    const double ph = std::min(voice.phase, 1.0);
    voice.phase = std::min(voice.phase + voice.increment, 2.0);
    voice.window = 0.5f * (1.0f + FastCos(static_cast<float>(2.0 * kPi * ph - kPi)));
    const float q = static_cast<float>(ph) * voice.span + voice.start + readOffset;
    const float q1 = voice.history[0], q2 = voice.history[1], q3 = voice.history[2];
    // The four positions side by side: cubic Lagrange points at 1/4, 1/2 and 3/4 between the last two, and the
    // last one.
    const Float4 points = Float4(-0.0546875f, -0.0625f, -0.0390625f, 0.0f) * Float4(q3) +
                          Float4(0.8203125f, 0.5625f, 0.2734375f, 0.0f) * Float4(q2) +
                          Float4(0.2734375f, 0.5625f, 0.8203125f, 1.0f) * Float4(q1) +
                          Float4(-0.0390625f, -0.0625f, -0.0546875f, 0.0f) * Float4(q);
    // Floor by truncation and correction; the clamp keeps the conversion defined (NaN reads index 0).
    const Float4 p = Clamp(points, Float4(-kFarthestPosition), Float4(kFarthestPosition));
    Float4 fl = ToFloat(Truncate(p));
    fl = fl - Select(fl > p, Float4(1.0f), Float4(0.0f));
    const Float4 f = p - fl;
    alignas(16) std::int32_t index[4];
    Truncate(fl).Store(index);
    // Each point between the frame at its index and the next.
    auto at = [&](int i) {
        if constexpr (Erased) return written.Holds((recorded - i) & mask) ? buffer[i & mask] : 0.0f;
        return buffer[i & mask];
    };
    const Float4 va(at(index[0]), at(index[1]), at(index[2]), at(index[3]));
    const Float4 vb(at(index[0] + 1), at(index[1] + 1), at(index[2] + 1), at(index[3] + 1));
    const float sum = HorizontalSum(va + (vb - va) * f);
    voice.history[2] = q2;
    voice.history[1] = q1;
    voice.history[0] = q;
    return values.mute ? 0.0f : 0.25f * sum * voice.window;
}

// The loop's line `delay` samples behind its newest frame, linearly interpolated.
template <bool Erased>
[[gnu::always_inline]] inline float GrainDelay::ReadLoop(const float* buffer, float delay, int newest,
                                                         const WrittenSpan& written) const {
    const int mask = loop[0].Mask();
    const float dc = delay >= 0.0f ? std::min(delay, static_cast<float>(mask - 2)) : 0.0f;
    const int i = static_cast<int>(dc);
    const float delta = dc - static_cast<float>(i);
    float older = buffer[(newest - i - 1) & mask], newer = buffer[(newest - i) & mask];
    if constexpr (Erased) {
        older = written.Holds(i + 1) ? older : 0.0f;
        newer = written.Holds(i) ? newer : 0.0f;
    }
    return older + (newer - older) * (1.0f - delta);
}

// Tone low-pass, fixed low cut, then the drive with its half-sample view: what goes round the loop again.
[[gnu::always_inline]] inline float GrainDelay::LoopBranch(Channel& ch, int c, float y) const {
    const float u = toneB[c] * (y + ch.toneIn) + toneA[c] * ch.tone + kAntiDenormal;
    ch.toneIn = y;
    const float h = (u - ch.tone) * lowCutScale[c] + lowCutA[c] * ch.lowCut + kAntiDenormal;
    ch.tone = u;
    ch.lowCut = h;
    const float v = h * loopPreGain;
    const float half = 0.5625f * ch.drive[1] + 0.5625f * ch.drive[0] - 0.0625f * ch.drive[2] - 0.0625f * v;
    const float sat = 0.5f * (Saturate(half) + Saturate(ch.drive[0])) * driveTable;
    ch.drive[2] = ch.drive[1];
    ch.drive[1] = ch.drive[0];
    ch.drive[0] = v;
    return h + (sat - h) * driveMix;
}

// Hi-cut and lo-cut of the wet signal.
[[gnu::always_inline]] inline float GrainDelay::OutputBranch(Channel& ch, float y) const {
    const float z = y * outputPreGain;
    ch.hiCut += hiCutCoefficient * (z - ch.hiCut) + kAntiDenormal;
    const float e = ch.hiCut;
    const float lc = loCut[0] * e + loCut[1] * ch.loCut[0] + loCut[2] * ch.loCut[1] + loCut[3] * ch.loCut[2] +
                     loCut[4] * ch.loCut[3] + kAntiDenormal;
    ch.loCut[1] = ch.loCut[0];
    ch.loCut[0] = e;
    ch.loCut[3] = ch.loCut[2];
    ch.loCut[2] = lc;
    return lc;
}

int GrainDelay::Process(const float* const* in, float* const* out, int frames) {
    SettleSmoothers();
    if (inputWritten.Full() && loopWritten.Full())
        Render<false>(in, out, frames);
    else
        Render<true>(in, out, frames);
    return frames;
}

template <bool Erased>
void GrainDelay::Render(const float* const* in, float* const* out, int frames) {
    Float4 switchGain = ramp.current[0];
    const Float4 switchStep = ramp.step[0];
    const int mask = input[0].Mask();
    float* inBuffer[2] = {input[0].Data(), input[1].Data()};
    float* loopBuffer[2] = {loop[0].Data(), loop[1].Data()};

    // The filter states and the written spans live in locals for the block: the outputs may alias nothing of
    // ours, but the compiler cannot know.
    Channel local[2] = {channels[0], channels[1]};
    WrittenSpan inputHeld = inputWritten, loopHeld = loopWritten;
    bool moved = inputMoved;
    for (int n = 0; n < frames; ++n) {
        switchGain += switchStep;
        const float g = switchGain.First();
        const float x[2] = {in[0][n], in[1][n]};

        // Record; while frozen the one frozen index keeps taking the live sample, and counts once.
        const int recorded = inputWrite;
        inBuffer[0][recorded] = x[0] * g;
        inBuffer[1][recorded] = x[1] * g;
        if constexpr (Erased) { // once full, a span stays full until the next erase
            if (moved) inputHeld.Wrote();
            moved = inputAdvance != 0;
        }
        inputWrite = (inputWrite + inputAdvance) & mask;

        const float lambda = AdvanceLoopLfo();
        if (++tick >= controlPeriod) {
            tick = 0;
            ControlTick(recorded);
        }
        // Voice 0 plays the right channel from the right input, voice 1 the left.
        const float grain[2] = {PlayVoice<Erased>(voices[1], inBuffer[0], recorded, inputHeld),
                                PlayVoice<Erased>(voices[0], inBuffer[1], recorded, inputHeld)};

        // The feedback loop, swept in opposite directions on the two channels.
        const float base = loopDelay.value, gain = loopGain.value;
        const float delays[2] = {(1.0f + depth * lambda) * base, (1.0f + depth * (1.0f - lambda)) * base};
        const int written = loopWrite;
        for (int c = 0; c < 2; ++c)
            loopBuffer[c][written] = gain * local[c].loopOut;
        if constexpr (Erased) loopHeld.Wrote();
        loopWrite = (loopWrite + 1) & mask;

        float o[2];
        for (int c = 0; c < 2; ++c) {
            const float y = ReadLoop<Erased>(loopBuffer[c], delays[c], written, loopHeld) + grain[c];
            local[c].loopOut = LoopBranch(local[c], c, y);
            o[c] = OutputBranch(local[c], y);
        }

        const float mid = 0.5f * (o[0] + o[1]);
        for (int c = 0; c < 2; ++c) {
            const float wet = (mid + (o[c] - mid) * width) * wetGain + dryGain * x[c] * g;
            out[c][n] = x[c] * (1.0f - g) + wet * g;
        }
    }

    channels[0] = local[0];
    channels[1] = local[1];
    inputWritten = inputHeld;
    loopWritten = loopHeld;
    inputMoved = moved;
    ramp.current[0] = switchGain;
}

} // namespace MV::DSP
