#include "dsp/dynamics/NoiseReduction.h"

#include "dsp/base/Float4.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/Peak.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace MV::DSP {

namespace {
constexpr float kAntiDenormal = 1e-18f;
// From this magnitude up a float keeps its bits when kAntiDenormal is added to it: the offset lies below half the
// spacing of the floats around it on either side (2^-58 just below 2^-34, 2^-57 above).
constexpr float kAntiDenormalVanishes = 0x1p-34f;
constexpr float kLog10Of2 = 0.30103f;
constexpr float kLn2 = 0.693147f;
constexpr float kMaxRise = 0.002f; // the most the gain climbs per frame beyond the release candidate

// The hiss low-pass's cutoff for an envelope, as the frame loop works it out.
float HissCutoff(float omega0, float envelope) {
    return std::min(1.0f, omega0 * (9500.0f * envelope + 1000.0f));
}
// The least value within a few steps of the float grid from `estimate` at which `holds` does, for a test that fails
// below some value and holds from there on: +inf where the search finds none.
template <class Holds>
float LeastHolding(float estimate, Holds holds) {
    constexpr float kNone = std::numeric_limits<float>::infinity();
    constexpr int kSteps = 64;
    float e = estimate;
    if (!std::isfinite(e)) return kNone;
    for (int i = 0; i < kSteps && !holds(e); ++i)
        e = std::nextafter(e, kNone);
    if (!holds(e)) return kNone;
    for (int i = 0; i < kSteps && holds(std::nextafter(e, -kNone)); ++i)
        e = std::nextafter(e, -kNone);
    return e;
}
// The least envelope whose cutoff is 1: each operation of the cutoff rounds monotonically, so every envelope above it
// gives 1 as well.
float EnvelopeAtUnitCutoff(float omega0) {
    return LeastHolding((1.0f / omega0 - 1000.0f) / 9500.0f,
                        [omega0](float e) { return HissCutoff(omega0, e) >= 1.0f; });
}
// The least envelope from which the next four frames' envelopes all reach `floor`: each is at least the one before it
// times `decay`, a product that rounds monotonically (a hiss target is never NaN: its logarithm works on the bits).
float EnvelopeKeepingFloor(float floor, float decay) {
    if (!std::isfinite(floor) || !(decay > 0.0f)) return std::numeric_limits<float>::infinity();
    return LeastHolding(floor / (decay * decay * decay * decay), [floor, decay](float e) {
        for (int i = 0; i < 4; ++i)
            e = decay * e;
        return e >= floor;
    });
}
} // namespace

bool NoiseReduction::DoInit() {
    threshold = 0.0f;
    release = hiss = 0.0f;
    learning = newThreshold = false;
    learnCountdown = -1;
    learnLength = 0;
    state = State{};
    lastGain = 1.0f;
    ComputeCoefficients(1.0f);
    UpdateDerived();
    setParamRelease(release);
    ProcessSilentFrame();
    return true;
}

void NoiseReduction::DoSetup() {
    state = State{};
    ComputeCoefficients(sampleRate);
    ProcessSilentFrame();
    UpdateDerived();
    setParamHissFilter(hiss);
    setParamRelease(release);
    learnLength = static_cast<int>(0.5f * sampleRate / static_cast<float>(blockSize) + 0.5f);
}

// What it heard goes: the detectors, the gain and the hiss filter start again as a prepared instance's do.
void NoiseReduction::DoReset() {
    resting = false;
    state = State{};
    lastGain = 1.0f;
    ProcessSilentFrame();
}

void NoiseReduction::DoSwitchOff(bool /*smooth*/) {
    // Nothing to fade: a switch-off ends at once.
    if (GetOnOff() == OnOff::FadingOut) SetOnOff(OnOff::Off);
}

void NoiseReduction::ComputeCoefficients(float fs) {
    resting = false;
    rate = fs;
    detectorCoefficient = std::min(1.0f, 1960.35f / fs);
    hissBandCoefficient = std::min(1.0f, 12566.4f / fs);
    hissOmega0 = 6.28319f / fs;
    hissDecay = FastExp2(-2.22222f / fs * 1.442695f);
    hissEnvelopeForUnitCutoffs = EnvelopeKeepingFloor(EnvelopeAtUnitCutoff(hissOmega0), hissDecay);
}

void NoiseReduction::ProcessSilentFrame() {
    float silence[2] = {0.0f, 0.0f};
    float result[2];
    const float* in[2] = {&silence[0], &silence[1]};
    float* out[2] = {&result[0], &result[1]};
    Process(in, out, 1);
}

void NoiseReduction::UpdateDerived() {
    resting = false;
    thresholdGain = DbGain(80.0f - 90.0f * threshold);
    thresholdLevel = 1.0f / thresholdGain;
    hissOffset = (40.0f * hiss + 90.0f * threshold - 80.0f) * 0.05f;
}

void NoiseReduction::setParamThreshold(float x) {
    if (learning) return;
    threshold = x;
    UpdateDerived();
    newThreshold = false;
}

float NoiseReduction::TakeThreshold() {
    newThreshold = false;
    return threshold;
}

void NoiseReduction::setParamRelease(float x) {
    resting = false;
    release = x;
    releaseFactor = DbGain(-75000.0f / (rate * 800.0f * DbGain(24.0f * x - 12.0f)));
    UpdateReleaseLaw();
}

void NoiseReduction::setParamHissFilter(float x) {
    const bool wasOff = !(hiss > 0.0f);
    hiss = x;
    if (wasOff && hiss > 0.0f) {
        state.hissLowPass = state.hissBand1 = state.hissBand2 = state.hissEnvelope = 0.0f;
        state.hissLeft = state.hissRight = 0.0f;
    }
    UpdateDerived();
}

void NoiseReduction::StartThresholdLearn() {
    resting = false;
    threshold = 0.0f;
    learning = true;
    newThreshold = false;
    thresholdLevel = DbGain(-80.0f);
    learnCountdown = learnLength;
}

void NoiseReduction::ProcessControl() {
    if (!learning) return;
    if (learnCountdown <= 0) {
        learning = false;
        newThreshold = true;
        learnCountdown = -1;
    } else {
        --learnCountdown;
    }
}

namespace {
// Every frame of the block takes the first one's samples, four at a time.
void FillFromFirst(float* const* out, int frames) {
    for (int c = 0; c < 2; ++c) {
        float* const samples = out[c];
        const Float4 first(samples[0]);
        int n = 1;
        for (; n + 4 <= frames; n += 4)
            first.StoreUnaligned(samples + n);
        for (; n < frames; ++n)
            samples[n] = samples[0];
    }
}

// The gain's release, worked out once per block: per frame the candidate is the gain times r^(0.1 + 9.9 (v - l)).
struct ReleaseLaw {
    float factor;
    float log2Factor;
    // The release exponent (0.1 + 9.9 (v - l)) lies within [-9.8, 10], so its product with log2 r stays below a
    // half whenever |log2 r| < 0.05, which holds at every rate from 8 kHz up. FastExp2 then rounds to 0 and scales
    // by 1: its polynomial alone gives the same bits, without the clamp and the rounding on the gain's path.
    bool small;

    explicit ReleaseLaw(float r)
        : factor(r)
        , log2Factor(NoiseReduction::FastLog2(r))
        , small(std::fabs(log2Factor) < 0.05f) {}
    ReleaseLaw(float r, float log2r, bool smallLog2)
        : factor(r)
        , log2Factor(log2r)
        , small(smallLog2) {}
    float Candidate(float gain, float overEnvelope) const {
        const float y = (0.1f + 9.9f * overEnvelope) * log2Factor;
        return gain * (small ? 1.0f + (0.708f + 0.248f * y) * y : NoiseReduction::FastExp2(y));
    }
};

// One frame of the gain: the envelope takes the level at once and falls by the release factor; the gain falls along
// the release candidate, the further it stood above the envelope the faster, and climbs at most kMaxRise per frame
// beyond it.
inline void StepGain(float& envelope, float& gain, float& overEnvelope, float level, const ReleaseLaw& release) {
    const float candidate = release.Candidate(gain, overEnvelope);
    const float e = std::max(std::min(level, 1.0f), envelope * release.factor);
    const float v = candidate + std::clamp(e - candidate, 0.0f, kMaxRise);
    envelope = e;
    gain = v;
    overEnvelope = v - e;
}

} // namespace

// The release's law for the frame loop, worked out once per setting rather than once per block. Fully open (gain and
// envelope at 1) under a level at or above the threshold, a frame leaves the gain where it was if the envelope holds
// at 1 and the rise brings the release candidate back to exactly 1: whether that holds for this release is asked
// here, with the frame's own arithmetic.
void NoiseReduction::UpdateReleaseLaw() {
    const ReleaseLaw law(releaseFactor);
    releaseLog2Factor = law.log2Factor;
    releaseLog2Small = law.small;
    float openEnvelope = 1.0f, openGain = 1.0f, openOverEnvelope = 0.0f;
    StepGain(openEnvelope, openGain, openOverEnvelope, 1.0f, law);
    releaseOpenRests = openEnvelope == 1.0f && openGain == 1.0f && openOverEnvelope == 0.0f;
}

namespace {
// Where the hiss envelope heads: 2 while the band above 2 kHz reaches the hiss threshold, a decade lower per unit.
inline float HissTarget(float highBand, float offset) {
    return std::min(0.0f, NoiseReduction::FastLog2(std::fabs(highBand)) * kLog10Of2 - offset) + 2.0f;
}
// The frame loop's vector constants. The loop holds more values than the wide unit has registers, and a constant
// the compiler sees would be broadcast into a register afresh before each use: read through InMemory, each is the
// memory operand of the operation that takes it instead.
struct alignas(16) FourLanes {
    float lane[4];
    Float4 Get() const { return Float4::Load(lane); }
};
constexpr FourLanes Four(float x) {
    return {{x, x, x, x}};
}
constexpr FourLanes FourOfBits(std::uint32_t bits) {
    return Four(std::bit_cast<float>(bits));
}
struct LoopConstants {
    FourLanes magnitude = FourOfBits(0x7FFFFFFFu); // the sign bit clear
    FourLanes offsetVanishes = Four(kAntiDenormalVanishes);
    FourLanes one = Four(1.0f);
    FourLanes logFloor = Four(1e-30f), exponentBias = Four(127.0f), mantissa = FourOfBits(0x007FFFFFu);
    FourLanes logSquare = Four(-0.346247f), logLinear = Four(1.34625f);
    FourLanes log10Of2 = Four(kLog10Of2), two = Four(2.0f);
};
constexpr LoopConstants kLoopConstants{};

inline Float4 Magnitude(Float4 x, const LoopConstants& c) {
    return x & c.magnitude.Get();
}
// The same for four frames, lane by lane with the scalar form's operations: its max, min and bit work take their
// operands in the order that gives the same lane for equal values and NaN. It takes magnitudes alone, whose sign bit
// is clear, as is the 1e-30 floor's: the exponent then needs no mask, and its bias is taken away as a float, exactly
// for every exponent.
inline Float4 FastLog2OfMagnitude(Float4 x, const LoopConstants& c) {
    const Int4 bits = BitsOf(Max(c.logFloor.Get(), x));
    const Float4 exponent = ToFloat(ShiftRightLogical<23>(bits)) - c.exponentBias.Get();
    // The mantissa under the exponent of 1.0f, whose bits are those of the float 1 itself.
    const Float4 f = ((FromBits(bits) & c.mantissa.Get()) | c.one.Get()) - c.one.Get();
    return exponent + (c.logSquare.Get() * f + c.logLinear.Get()) * f;
}
inline Float4 HissTarget(Float4 highBand, Float4 offset, const LoopConstants& c) {
    return Min(FastLog2OfMagnitude(Magnitude(highBand, c), c) * c.log10Of2.Get() - offset, Float4(0.0f)) + c.two.Get();
}

// A step of the detector and hiss-band lanes: the detector and the low-pass take lanes Behind and Entering of
// `frames`, and each band the difference the lane before it formed one step earlier.
template <int Behind, int Entering>
inline Float4 LaneInput(Float4 frames, Float4 differences) {
    return ShuffleTwo<Behind, Entering, 1, 2>(frames, differences);
}

// Four steps of a mono source's detector and hiss-band lanes (see RunLoop) with the anti-denormal offset, from the
// frames `first` (at .. at + 3) and `second` (at + 2 .. at + 5): where a group of steps cannot leave the offset out.
// Out of line, so that the loop keeps its registers for the steps that can.
struct LaneGroup {
    Float4 lanes, differences;
    Float4 steps[4];
};
[[gnu::noinline, gnu::cold]] LaneGroup LaneStepsWithOffset(Float4 lanes, Float4 differences, Float4 coefficients,
                                                           Float4 first, Float4 second) {
    LaneGroup group;
    const Float4 inputs[4] = {first, first, second, second};
    for (int i = 0; i < 4; ++i) {
        const Float4 input =
            i % 2 == 0 ? LaneInput<0, 2>(inputs[i], differences) : LaneInput<1, 3>(inputs[i], differences);
        differences = input - lanes;
        lanes += coefficients * differences + Float4(kAntiDenormal);
        group.steps[i] = differences;
    }
    group.lanes = lanes;
    group.differences = differences;
    return group;
}

// What the detector and the hiss bands make of four frames: their hiss targets, their levels against the threshold
// and whether those all reach it.
struct Detected {
    Float4 hissTargets;
    Float4 levels;
    bool allAtThreshold; // every level at or above the threshold
};
} // namespace

// Both builds give the same samples: the wide one takes AVX2's encodings of the same operations, without fused
// multiply-adds, and where the CPU has AVX-512 its encodings with their 32 registers, for some 5 % less time.
void NoiseReduction::Process(const float* const* in, float* const* out, int frames) {
    VectorDispatch::ProcessUnfusedManyRegisters(*this, in, out, frames);
}

void NoiseReduction::Run(const float* const* in, float* const* out, int frames) {
    const bool hissOn = hiss > 0.0f;
    if (learning) {
        resting = false;
        hissOn ? RunLoop<true, true, false>(in, out, frames) : RunLoop<true, false, false>(in, out, frames);
        return;
    }
    const bool silent = frames > 1 && AllPositiveZero(in[0], in[1], frames);
    if (silent && resting) {
        // Nothing has moved since a silent frame left every state as it found it: each frame gives that frame's
        // output again. Where that is +0 and the block is worked in place, the silence is already there.
        const bool inPlace = in[0] == out[0] && in[1] == out[1];
        if (inPlace && RestsAtZero()) return;
        out[0][0] = restLeft;
        out[1][0] = restRight;
        FillFromFirst(out, frames);
        return;
    }
    resting = false;
    if (silent) {
        // In silence the filters and the gain settle on a resting point, which a silent frame leaves exactly as it
        // found it; from there every further silent frame gives the first one's output. One frame tells.
        const State before = state;
        const float gainBefore = lastGain;
        hissOn ? RunLoop<false, true, false>(in, out, 1) : RunLoop<false, false, false>(in, out, 1);
        if (std::memcmp(&before, &state, sizeof(State)) == 0 &&
            std::bit_cast<std::uint32_t>(gainBefore) == std::bit_cast<std::uint32_t>(lastGain)) {
            resting = true;
            restLeft = out[0][0];
            restRight = out[1][0];
            FillFromFirst(out, frames);
            return;
        }
        if (FollowSilence(before, hissOn, frames - 1)) {
            FillFromFirst(out, frames);
            return;
        }
        const float* restIn[2] = {in[0] + 1, in[1] + 1};
        float* restOut[2] = {out[0] + 1, out[1] + 1};
        hissOn ? RunLoop<false, true, false>(restIn, restOut, frames - 1)
               : RunLoop<false, false, false>(restIn, restOut, frames - 1);
        return;
    }
    if (IsMono(in, frames)) {
        hissOn ? RunLoop<false, true, true>(in, out, frames) : RunLoop<false, false, true>(in, out, frames);
        return;
    }
    hissOn ? RunLoop<false, true, false>(in, out, frames) : RunLoop<false, false, false>(in, out, frames);
}

// Both channels the same, bit for bit, in the block and in every filter: a mono source on both sides, as the input
// stage gives with one guitar. The right channel's arithmetic would repeat the left's exactly, so it is done once.
bool NoiseReduction::IsMono(const float* const* in, int frames) const {
    const auto same = [](float a, float b) {
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    if (!same(state.detectorLeft, state.detectorRight) || !same(state.hissLeft, state.hissRight)) return false;
    return in[0] == in[1] || std::memcmp(in[0], in[1], static_cast<std::size_t>(frames) * sizeof(float)) == 0;
}

// The filters come to rest in silence long before the gain and the hiss envelope, which go on falling frame by frame
// for half a minute and more. Once the first silent frame has left every filter as it found it, with the hiss
// cutoff at its 1 kHz floor (where the envelope's fall no longer moves it) and the gain either settled or closed
// (below 1e-10, where the expansion curve gives 0), each further frame gives that frame's samples, and only the two
// recursions need following: the gain over `frames` frames with the frame loop's own arithmetic, the hiss envelope
// as below. Refused, with the state left as the first frame left it, where any of that does not hold.
bool NoiseReduction::FollowSilence(const State& before, bool hissOn, int frames) {
    State s = state;
    if (std::bit_cast<std::uint32_t>(s.detectorLeft) != std::bit_cast<std::uint32_t>(before.detectorLeft) ||
        std::bit_cast<std::uint32_t>(s.detectorRight) != std::bit_cast<std::uint32_t>(before.detectorRight))
        return false;
    const float level = std::max(std::fabs(0.0f - s.detectorLeft), std::fabs(0.0f - s.detectorRight)) * thresholdGain;
    float hissTarget = 0.0f;
    if (hissOn) {
        if (std::memcmp(&s.hissLowPass, &before.hissLowPass, sizeof(float)) != 0 ||
            std::memcmp(&s.hissBand1, &before.hissBand1, sizeof(float)) != 0 ||
            std::memcmp(&s.hissBand2, &before.hissBand2, sizeof(float)) != 0 ||
            std::memcmp(&s.hissLeft, &before.hissLeft, sizeof(float)) != 0 ||
            std::memcmp(&s.hissRight, &before.hissRight, sizeof(float)) != 0)
            return false;
        const float d = 0.5f * (0.0f + 0.0f) - s.hissLowPass;
        hissTarget = HissTarget(d - s.hissBand1 - s.hissBand2, hissOffset);
        // From here the envelope only falls towards the target or holds it, never below 0.
        if (!(s.hissEnvelope >= 0.0f) || 9500.0f * std::max(hissTarget, s.hissEnvelope) + 1000.0f != 1000.0f)
            return false;
    }
    const bool gainSettled =
        std::bit_cast<std::uint32_t>(s.envelope) == std::bit_cast<std::uint32_t>(before.envelope) &&
        std::bit_cast<std::uint32_t>(s.gain) == std::bit_cast<std::uint32_t>(before.gain) &&
        std::bit_cast<std::uint32_t>(s.gainOverEnvelope) == std::bit_cast<std::uint32_t>(before.gainOverEnvelope);
    constexpr float kClosed = 1e-10f; // the expansion curve's 0
    if (!gainSettled) {
        if (!(s.gain <= kClosed)) return false;
        const ReleaseLaw release(releaseFactor, releaseLog2Factor, releaseLog2Small);
        float highest = s.gain;
        for (int n = 0; n < frames; ++n) {
            StepGain(s.envelope, s.gain, s.gainOverEnvelope, level, release);
            highest = std::max(highest, s.gain);
        }
        // Not expected while the envelope lies this low, but a gain that rose past the curve's 0 would have moved
        // the samples: the frame loop then takes the block as it stands.
        if (!(highest <= kClosed)) return false;
    }
    // Below the floor the hiss envelope reaches the samples only through a target that rises above it, which every
    // lower envelope meets alike: started from 0 it gives the same cutoffs frame for frame, from the next note on as
    // well, and it rests on max(target, 0) after one frame in place of falling for seconds more.
    if (hissOn) s.hissEnvelope = std::max(hissTarget, 0.0f);
    state = s;
    return true;
}

// The frame loop, with the learn and the hiss filter decided once per block. Everything it reads on every frame is
// copied to locals first: the output may lie anywhere, and would otherwise force every member to be read again per
// frame. The gain's state is the exception (see below): it is read and written only where the gain steps.
// Outside a learn the threshold holds for the block, and the frames go four at a time through three stages: the
// detector and the hiss bands (recursions on the input alone), then the level and the hiss target of all four at
// once (neither is recursive), then the hiss envelope and the hiss low-pass, and last the gain: four frames that
// find it fully open at or above the threshold pass at unity together, the others take the gain's step one by one.
// The first two stages run four frames ahead of the last two. Each recursion meets its samples with the same
// operations in the same order as frame by frame, so the bits do not depend on the grouping.
template <bool Learning, bool Hiss, bool Mono>
void NoiseReduction::RunLoop(const float* const* in, float* const* out, int frames) {
    State s = state;
    const float* const inLeft = in[0];
    const float* const inRight = in[1];
    float* const outLeft = out[0];
    float* const outRight = out[1];
    const float kd = detectorCoefficient, kb = hissBandCoefficient;
    const float omega0 = hissOmega0, decay = hissDecay, envelopeForUnitCutoffs = hissEnvelopeForUnitCutoffs;
    const ReleaseLaw release(releaseFactor, releaseLog2Factor, releaseLog2Small);
    float gainOverThreshold = thresholdGain, offset = hissOffset;
    // Fully open under a level at or above the threshold, a frame leaves the gain where it was (see
    // UpdateReleaseLaw): such frames skip the gain's chain of dependent operations, the longest in the loop, and
    // pass their samples at unity.
    const bool openRests = releaseOpenRests;
    // Only the gain's step moves the gain, so whether it stands open is asked again only after one.
    bool open = openRests && s.gain == 1.0f && s.gainOverEnvelope == 0.0f;
    float g = lastGain;

    // The detector and the hiss bands of one frame: its program above 312 Hz and its band above 2 kHz.
    const auto detect = [&](float l, float r, float& hl, float& hr, float& highBand) __attribute__((always_inline)) {
        hl = l - s.detectorLeft;
        hr = Mono ? hl : r - s.detectorRight;
        s.detectorLeft += kd * hl + kAntiDenormal;
        if constexpr (!Mono) s.detectorRight += kd * hr + kAntiDenormal;
        if constexpr (Hiss) {
            // One source on both sides: half of l + l is l itself, exactly, for every sample the rack carries.
            const float d = (Mono ? l : 0.5f * (l + r)) - s.hissLowPass;
            s.hissLowPass += kb * d + kAntiDenormal;
            const float band1 = s.hissBand1, band2 = s.hissBand2;
            s.hissBand1 += kb * (d - band1) + kAntiDenormal;
            s.hissBand2 += kb * (d - band1 - band2) + kAntiDenormal;
            highBand = d - band1 - band2;
        }
    };
    // The hiss low-pass of one frame, at the coefficient its envelope gives: l and r become the filtered pair.
    const auto hissFilter = [&](float c, float& l, float& r) __attribute__((always_inline)) {
        s.hissLeft += c * (l - s.hissLeft) + kAntiDenormal;
        l = s.hissLeft;
        if constexpr (Mono) {
            r = l;
        } else {
            s.hissRight += c * (r - s.hissRight) + kAntiDenormal;
            r = s.hissRight;
        }
    };
    const auto hissCoefficient = [&](float envelope) __attribute__((always_inline)) {
        return HissCutoff(omega0, envelope);
    };
    // The gain's envelope, gain and distance above the envelope are read from the instance and written back to it
    // around each run of the gain's steps, not held in locals through the loop: they move on few frames (a played
    // guitar keeps the gain fully open on some nine groups of four in ten), and the registers go to the recursions
    // that run on every frame, which the compiler otherwise leaves on the stack between groups.
    struct GainState {
        float envelope, gain, overEnvelope;
    };
    const auto takeGain = [&] __attribute__((always_inline)) {
        return GainState{state.envelope, state.gain, state.gainOverEnvelope};
    };
    const auto giveGain = [&](const GainState& k) __attribute__((always_inline)) {
        state.envelope = k.envelope;
        state.gain = k.gain;
        state.gainOverEnvelope = k.overEnvelope;
    };
    // The gain of one frame from its level, and the output.
    const auto gainStep = [&](GainState & k, int n, float l, float r, float level) __attribute__((always_inline)) {
        if (open && level >= 1.0f) {
            g = 1.0f;
            outLeft[n] = l;
            outRight[n] = r;
            return;
        }
        StepGain(k.envelope, k.gain, k.overEnvelope, level, release);
        const float v = k.gain;
        // v == 1 and the distance +0 or -0, asked of the bits in one test (neither holds for a NaN).
        open = openRests && ((std::bit_cast<std::uint32_t>(v) ^ std::bit_cast<std::uint32_t>(1.0f)) |
                             (std::bit_cast<std::uint32_t>(k.overEnvelope) << 1)) == 0;

        // Expansion curve: cubic, then square, then linear towards unity.
        if (v <= 1e-10f)
            g = 0.0f;
        else if (v < 0.25f)
            g = 8.0f * v * v * v;
        else if (v < 0.5f)
            g = 2.0f * v * v;
        else
            g = v;
        outLeft[n] = g * l;
        outRight[n] = g * r;
    };
    // The rest of the frame, from its level and its hiss target: the hiss low-pass, the gain and the output.
    const auto finish = [&](int n, float l, float r, float level, float hissTarget) __attribute__((always_inline)) {
        if constexpr (Hiss) {
            s.hissEnvelope = std::max(hissTarget, decay * s.hissEnvelope);
            hissFilter(hissCoefficient(s.hissEnvelope), l, r);
        }
        GainState k = takeGain();
        gainStep(k, n, l, r, level);
        giveGain(k);
    };

    int n = 0;
    if constexpr (!Learning) {
        const LoopConstants& constants = InMemory(kLoopConstants);
        const Float4 gainOverThreshold4(gainOverThreshold), offset4(offset);
        const auto Levels = [&](Float4 high) __attribute__((always_inline)) {
            return high * gainOverThreshold4;
        };
        const auto detectFour = [&](int at) __attribute__((always_inline)) {
            const float* const right = Mono ? inLeft : inRight;
            float hl0, hl1, hl2, hl3, hr0, hr1, hr2, hr3, b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, b3 = 0.0f;
            detect(inLeft[at], right[at], hl0, hr0, b0);
            detect(inLeft[at + 1], right[at + 1], hl1, hr1, b1);
            detect(inLeft[at + 2], right[at + 2], hl2, hr2, b2);
            detect(inLeft[at + 3], right[at + 3], hl3, hr3, b3);
            const Float4 hl(hl0, hl1, hl2, hl3);
            const Float4 high = Mono ? Magnitude(hl, constants)
                                     : Max(Magnitude(Float4(hr0, hr1, hr2, hr3), constants), Magnitude(hl, constants));
            const Float4 levels = Levels(high);
            Detected d{Float4(0.0f), levels, LaneBits(levels >= constants.one.Get()) == 0xF};
            if constexpr (Hiss) d.hissTargets = HissTarget(Float4(b0, b1, b2, b3), offset4, constants);
            return d;
        };
        // A mono source with the hiss filter: the detector and the three recursions of the hiss bands run as the
        // lanes of one vector, each with its own operations in its own order. The low-pass leads; each band takes
        // the difference the lane before it formed one step earlier, so it works a frame behind that lane, and the
        // detector works as far behind as the last band, so that a frame's level and high band leave in the same
        // step. Lanes: the detector (frame m - 2 in step m), the low-pass (m), the first band (m - 1), the second
        // band (m - 2); their differences, lane for lane: the program above 312 Hz, d, d - band1 and the high
        // band.
        Float4 lanes(s.detectorLeft, s.hissLowPass, s.hissBand1, s.hissBand2);
        Float4 differences(0.0f);
        const Float4 laneCoefficients(kd, kb, kb, kb);
        const auto laneStep = [&](Float4 input) __attribute__((always_inline)) {
            differences = input - lanes;
            lanes += laneCoefficients * differences + Float4(kAntiDenormal);
            return differences;
        };
        // The same where the frame a lane would take lies outside the block: only the lanes of `mask` move.
        const auto laneStepOnly = [&](Float4 mask, Float4 input) __attribute__((always_inline)) {
            differences = input - lanes;
            lanes = Select(mask, lanes + (laneCoefficients * differences + Float4(kAntiDenormal)), lanes);
            return differences;
        };
        // A step whose increments all reach kAntiDenormalVanishes in magnitude would take the anti-denormal offset
        // and give the same bits: it is left out of the recursion, which gives the increments' magnitudes for the
        // test. A NaN stays in its lane's state and so in the last step's increment, which the least magnitude of
        // a group takes as Min's second operand.
        const auto laneStepLarge = [&](Float4 input) __attribute__((always_inline)) {
            differences = input - lanes;
            const Float4 increments = laneCoefficients * differences;
            lanes += increments;
            return Magnitude(increments, constants);
        };
        // Frames at .. at + 3 from steps at + 2 .. at + 5, whose frame pairs lie in the four frames from `at` and
        // in the four from at + 2; in the block's last four the low-pass and the first band stop at its end.
        const auto detectFourInLanes = [&](int at, bool last) __attribute__((always_inline)) {
            const Float4 first = Float4::LoadUnaligned(inLeft + at);
            const Float4 second =
                last ? ShuffleTwo<2, 3, 0, 0>(first, Float4(0.0f)) : Float4::LoadUnaligned(inLeft + at + 2);
            Float4 a, b, c, e;
            if (!last) {
                // Without the offset, and again with it where an increment came out smaller (near silence) or NaN.
                const Float4 lanesBefore = lanes, differencesBefore = differences;
                Float4 smallest = laneStepLarge(LaneInput<0, 2>(first, differences));
                a = differences;
                smallest = Min(smallest, laneStepLarge(LaneInput<1, 3>(first, differences)));
                b = differences;
                smallest = Min(smallest, laneStepLarge(LaneInput<0, 2>(second, differences)));
                c = differences;
                smallest = Min(smallest, laneStepLarge(LaneInput<1, 3>(second, differences)));
                e = differences;
                if (LaneBits(smallest >= constants.offsetVanishes.Get()) != 0xF) [[unlikely]] {
                    const LaneGroup exact =
                        LaneStepsWithOffset(lanesBefore, differencesBefore, laneCoefficients, first, second);
                    lanes = exact.lanes;
                    differences = exact.differences;
                    a = exact.steps[0], b = exact.steps[1], c = exact.steps[2], e = exact.steps[3];
                }
            } else {
                a = laneStep(LaneInput<0, 2>(first, differences));
                b = laneStep(LaneInput<1, 3>(first, differences));
                c = laneStepOnly(FromBits(Int4(-1, 0, -1, -1)), LaneInput<0, 2>(second, differences));
                e = laneStepOnly(FromBits(Int4(-1, 0, 0, -1)), LaneInput<1, 3>(second, differences));
            }
            const Float4 ab = ShuffleTwo<0, 3, 0, 3>(a, b), ce = ShuffleTwo<0, 3, 0, 3>(c, e);
            const Float4 hl = ShuffleTwo<0, 2, 0, 2>(ab, ce), highBand = ShuffleTwo<1, 3, 1, 3>(ab, ce);
            const Float4 levels = Levels(Magnitude(hl, constants));
            return Detected{HissTarget(highBand, offset4, constants), levels,
                            LaneBits(levels >= constants.one.Get()) == 0xF};
        };
        // A mono source's hiss envelope over four frames, frame by frame, then their cutoffs at once, and the
        // low-pass into `l`. Where the envelope stands high enough that all four cutoffs will be 1, as under a loud
        // program, they need not be worked out, and the low-pass's product by the cutoff, which gives its operand
        // exactly, is left out of the recursion.
        const auto hissFourMono = [&](Float4 targets, float* l) __attribute__((always_inline)) {
            const bool unitCutoffs = s.hissEnvelope >= envelopeForUnitCutoffs;
            const float e0 = std::max(targets.Get<0>(), decay * s.hissEnvelope);
            const float e1 = std::max(targets.Get<1>(), decay * e0);
            const float e2 = std::max(targets.Get<2>(), decay * e1);
            const float e3 = std::max(targets.Get<3>(), decay * e2);
            s.hissEnvelope = e3;
            if (!unitCutoffs) {
                // hissCoefficient lane by lane: min(x, 1) takes 1 for a NaN, as std::min(1, x) does.
                const Float4 cutoffs =
                    Min(Float4(omega0) * (Float4(9500.0f) * Float4(e0, e1, e2, e3) + Float4(1000.0f)), Float4(1.0f));
                const auto filter = [&](float c, float& x) __attribute__((always_inline)) {
                    s.hissLeft += c * (x - s.hissLeft) + kAntiDenormal;
                    x = s.hissLeft;
                };
                filter(cutoffs.Get<0>(), l[0]), filter(cutoffs.Get<1>(), l[1]);
                filter(cutoffs.Get<2>(), l[2]), filter(cutoffs.Get<3>(), l[3]);
                return;
            }
            // Where every difference reaches kAntiDenormalVanishes in magnitude the offset would not move a
            // bit either, and is left out; otherwise, or for a NaN, the four are worked again with it.
            const float start = s.hissLeft;
            const float d0 = l[0] - start, y0 = start + d0;
            const float d1 = l[1] - y0, y1 = y0 + d1;
            const float d2 = l[2] - y1, y2 = y1 + d2;
            const float d3 = l[3] - y2, y3 = y2 + d3;
            if (LaneBits(Magnitude(Float4(d0, d1, d2, d3), constants) >= constants.offsetVanishes.Get()) == 0xF)
                [[likely]] {
                l[0] = y0, l[1] = y1, l[2] = y2, l[3] = y3;
                s.hissLeft = y3;
                return;
            }
            const auto pass = [&](float& x) __attribute__((always_inline)) {
                s.hissLeft += (x - s.hissLeft) + kAntiDenormal;
                x = s.hissLeft;
            };
            pass(l[0]), pass(l[1]), pass(l[2]), pass(l[3]);
        };
        const auto finishFour = [&](int at, const Detected& now) __attribute__((always_inline)) {
            // The four frames, filtered by the hiss low-pass; a mono source keeps only its left channel. They stay
            // single values: four stored and read back as a vector could not be forwarded from the stores.
            float l[4] = {inLeft[at], inLeft[at + 1], inLeft[at + 2], inLeft[at + 3]};
            float r[4];
            if constexpr (!Mono)
                r[0] = inRight[at], r[1] = inRight[at + 1], r[2] = inRight[at + 2], r[3] = inRight[at + 3];
            float* const right = Mono ? l : r;
            if constexpr (Hiss && Mono) {
                hissFourMono(now.hissTargets, l);
            } else if constexpr (Hiss) {
                // Frame by frame, the envelope, its cutoff and the low-pass: each cutoff is ready as soon as its
                // envelope is, so that the low-pass's recursion never waits for the envelope's.
                const auto hissFrame = [&](int i, float target) __attribute__((always_inline)) {
                    s.hissEnvelope = std::max(target, decay * s.hissEnvelope);
                    hissFilter(hissCoefficient(s.hissEnvelope), l[i], right[i]);
                };
                hissFrame(0, now.hissTargets.Get<0>());
                hissFrame(1, now.hissTargets.Get<1>());
                hissFrame(2, now.hissTargets.Get<2>());
                hissFrame(3, now.hissTargets.Get<3>());
            }
            // Fully open under four levels at or above the threshold: all four pass at unity. The two flags are
            // taken together and tested once (`&`, not `&&`): one branch a group rather than two.
            if (open & now.allAtThreshold) {
                g = 1.0f;
                Float4(l[0], l[1], l[2], l[3]).StoreUnaligned(outLeft + at);
                Float4(right[0], right[1], right[2], right[3]).StoreUnaligned(outRight + at);
                return;
            }
            GainState k = takeGain();
            for (int i = 0; i < 4; ++i)
                gainStep(k, at + i, l[i], right[i], now.levels[i]);
            giveGain(k);
        };
        // The detector's side runs four frames ahead of the rest: its recursions need only the input, while the
        // hiss low-pass and the gain of four frames wait for all four of their levels and targets. Worked next to
        // the following four's detection, that wait overlaps work that does not depend on it.
        const int fours = frames / 4;
        constexpr bool kInLanes = Mono && Hiss;
        if (kInLanes && fours > 0) {
            // The low-pass and the first band start ahead of the others.
            const Float4 leading = InterleaveLow(Float4(0.0f), Float4::LoadUnaligned(inLeft));
            laneStepOnly(FromBits(Int4(0, -1, 0, 0)), LaneInput<0, 1>(leading, differences));
            laneStepOnly(FromBits(Int4(0, -1, -1, 0)), LaneInput<2, 3>(leading, differences));
        }
        Detected now{};
        for (int q = 0; q <= fours; ++q) {
            Detected ahead{};
            if (q < fours) ahead = kInLanes ? detectFourInLanes(4 * q, q + 1 == fours) : detectFour(4 * q);
            if (q > 0) finishFour(4 * (q - 1), now);
            now = ahead;
        }
        if (kInLanes && fours > 0) {
            s.detectorLeft = lanes.First();
            s.hissLowPass = lanes.Get<1>();
            s.hissBand1 = lanes.Get<2>();
            s.hissBand2 = lanes.Get<3>();
        }
        n = 4 * fours;
    }
    for (; n < frames; ++n) {
        const float l = inLeft[n], r = Mono ? l : inRight[n];
        if constexpr (Learning) {
            const float p = 4.0f * std::max(std::fabs(l), std::fabs(r));
            if (p > thresholdLevel) {
                // (20 log10 p + 80) / 90
                threshold = std::clamp((FastLog2(p) * kLn2 * 8.68588924f + 80.0f) * 0.0111111114f, 0.0f, 1.0f);
                UpdateDerived();
                gainOverThreshold = thresholdGain;
                offset = hissOffset;
            }
        }
        float hl, hr, highBand = 0.0f;
        detect(l, r, hl, hr, highBand);
        const float level = std::max(std::fabs(hl), std::fabs(hr)) * gainOverThreshold;
        finish(n, l, r, level, Hiss ? HissTarget(highBand, offset) : 0.0f);
    }
    if constexpr (Mono) {
        s.detectorRight = s.detectorLeft;
        s.hissRight = s.hissLeft;
    }
    s.envelope = state.envelope;
    s.gain = state.gain;
    s.gainOverEnvelope = state.gainOverEnvelope;
    state = s;
    lastGain = g;
}

} // namespace MV::DSP
