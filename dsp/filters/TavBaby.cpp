#include "dsp/filters/TavBaby.h"

#include "dsp/base/GainTable.h"
#include "dsp/base/PairMean.h"
#include "dsp/base/VectorUnit.h"
#include "dsp/filters/Bilinear.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <numbers>

namespace MV::DSP {

namespace {
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
}

bool TavBaby::DoInit() {
    ramp.Reset();
    pedal = 0.0f;
    sections = Biquad4{};
    sections.b0 = Float4(0.0f);
    ramp.Request(kFade, 1.0f, true);
    refresh = false;
    DoReset();
    return true;
}

void TavBaby::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    K = MatchedBilinearConstant(kOmega0, sampleRate);
    // Section 1, s / (s + w0): fixed.
    const float b0 = K / (K + kOmega0);
    sections.SetLane(0, {b0, -b0, 0.0f, (kOmega0 - K) / (K + kOmega0), 0.0f});
    // The pedal keeps its position over a change of rate.
    setParamPedal(pedal);
    ramp.JumpToTarget();
    ramp.MarkPending();
}

void TavBaby::setParamPedal(float x) {
    pedal = x;
    const float d = x * x;
    const float toe = (x - 1.0f) * (x - 1.0f) * (x - 1.0f) * (x - 1.0f);
    const bool jump = IsOff();
    ramp.Request(kHighPassMix, 9.2921f * d - 0.2921f, jump);
    ramp.Request(kSweepDirect, 2.0f * (0.11591439f - 0.048911855f * toe), jump);
    ramp.Request(kBandMix, DbGain(-15.4137f * d - 16.9186f) - 1.0f, jump);
    ramp.Request(kSweepMix, 2.0f * (2.9415f * d * d + 2.985186f), jump);
    ramp.Request(kSweepOmega, kTwoPi * NoteHz(27.17f * x + 69.83f), jump);
    ramp.Request(kInverseQ, 1.0f / (0.21074f * x + 0.10227f), jump);
    ramp.Request(kBandQ, 0.7545f * DbGain(-15.4137f * d - 6.2786f), jump);
}

void TavBaby::UpdateSections(Float4 v1) {
    const float KK = K * K;
    // Section 2: w0 s / (m s^2 + w0 s + m w0^2), band-pass at 3.4 kHz with Q = m.
    const float m = v1.Get<kBandQ - 4>();
    const float a0Band = m * (KK + kOmega0 * kOmega0) + kOmega0 * K;
    const float b0Band = kOmega0 * K / a0Band;
    sections.SetLane(1, {b0Band, 0.0f, -b0Band, 2.0f * m * (kOmega0 * kOmega0 - KK) / a0Band,
                         (m * (KK + kOmega0 * kOmega0) - kOmega0 * K) / a0Band});
    // Section 3: wc s / ((s^2 + wc^2) Q + wc s), the pedal's band-pass.
    const float wc = v1.Get<kSweepOmega - 4>(), Q = v1.Get<kInverseQ - 4>();
    const float a0Sweep = Q * (KK + wc * wc) + wc * K;
    const float b0Sweep = wc * K / a0Sweep;
    sections.SetLane(
        2, {b0Sweep, 0.0f, -b0Sweep, 2.0f * Q * (wc * wc - KK) / a0Sweep, (Q * (KK + wc * wc) - wc * K) / a0Sweep});
}

void TavBaby::Process(const float* const* in, float* const* out, int frames) {
    // No fused multiply-add on any CPU: the swept band-pass, Q up to 9.8, carries a fused multiply-add's other rounding
    // into the output at about -83 dB of its peak. The wide unit's encodings without it give the baseline's samples.
    VectorDispatch::ProcessUnfused(*this, in, out, frames);
}

void TavBaby::Run(const float* const* in, float* const* out, int frames) {
    // Between glides nothing the sections or the mix read moves within the block. Before its first control step a
    // new object's sections may not have their layouts yet, and take the general loop.
    if (!refresh && AllBitsZero(ramp.step[0] | ramp.step[1]) && RestingSectionsFit())
        RunResting(in, out, frames);
    else
        RunGliding(in, out, frames);
}

void TavBaby::RunGliding(const float* const* in, float* const* out, int frames) {
    Float4 v0 = ramp.current[0], v1 = ramp.current[1];
    const Float4 d0 = ramp.step[0], d1 = ramp.step[1];
    Biquad4 s = sections;
    Float4 chain = pipeline;
    for (int n = 0; n < frames; ++n) {
        v0 += d0;
        v1 += d1;
        if (refresh) {
            sections = s;
            UpdateSections(v1);
            s = sections;
        }
        const float x = (in[0][n] + in[1][n]) * 0.5f;
        const Float4 u = ShiftIn(chain, x);
        // Lanes: x + r0 H1(x); u + r2 H2(u); r1 v + r3 H3(v).
        const Float4 direct(1.0f, 1.0f, v0.Get<kSweepDirect>(), 0.0f);
        const Float4 mix(v0.Get<kHighPassMix>(), v0.Get<kBandMix>(), v0.Get<kSweepMix>(), 0.0f);
        chain = direct * u + mix * s.Process(u);
        const float y = x + v1.Get<kFade - 4>() * (chain.Get<2>() - x);
        out[0][n] = y;
        out[1][n] = y;
    }
    if (refresh) refresh = ramp.running;
    ramp.current[0] = v0, ramp.current[1] = v1;
    sections = s;
    pipeline = chain;
}

namespace {
// The lanes of the sections on their own, for the layouts the three sections always have: the high-pass's b1 is
// -b0 and its b2 and a2 are zeros, the band-passes' b1 is a zero and their b2 is -b0. Each then takes only the
// products that are not zeros, and the samples are those of the general loop's Biquad4::Process, bit for bit:
// - a product by -b0 is the negated product by b0 and a product by -a2 the negated product by a2, and a - b is
//   a + (-b), so b2 x - a2 y is (-a2) y - b0 x, and b0 x + s1 is s1 - (-b0) x;
// - of finite values, a sum, difference or product that is not a zero has the same value whatever the signs of the
//   zeros among its operands, so leaving out a term that is always a zero (b1 x of a band-pass, s2 of the high-pass)
//   changes at most the sign of a zero in a state or a section's output;
// - where the swept output is a zero, the sample x + fade (swept - x) does not depend on its sign: swept - x is -x
//   where x is not a zero, and the sample is +0 where x is one.
// On each section's feedback path a frame then waits for one addition (the output), the product of a1 and the output,
// and one subtraction (s1).
bool SameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

struct HighPassSection {
    float minusB0, a1, s1;

    static bool Fits(const Biquad4& b, int lane) {
        return SameBits(b.b1[lane], -b.b0[lane]) && SameBits(b.b2[lane], 0.0f) && SameBits(b.a2[lane], 0.0f);
    }
    HighPassSection(const Biquad4& b, int lane)
        : minusB0(-b.b0[lane])
        , a1(b.a1[lane])
        , s1(b.s1[lane]) {}
    // s2, b2 x - a2 y, is a zero.
    void StoreState(Biquad4& b, int lane) const { b.s1.Set(lane, s1), b.s2.Set(lane, 0.0f); }
    float Process(float x) {
        const float minusDirect = minusB0 * x;
        const float y = s1 - minusDirect;
        s1 = minusDirect - a1 * y;
        return y;
    }
};

struct BandPassSection {
    float b0, a1, minusA2, s1, s2;

    static bool Fits(const Biquad4& b, int lane) {
        return SameBits(b.b1[lane], 0.0f) && SameBits(b.b2[lane], -b.b0[lane]);
    }
    BandPassSection(const Biquad4& b, int lane)
        : b0(b.b0[lane])
        , a1(b.a1[lane])
        , minusA2(-b.a2[lane])
        , s1(b.s1[lane])
        , s2(b.s2[lane]) {}
    void StoreState(Biquad4& b, int lane) const { b.s1.Set(lane, s1), b.s2.Set(lane, s2); }
    float Process(float x) {
        const float direct = b0 * x;
        const float y = direct + s1;
        s1 = s2 - a1 * y;
        s2 = minusA2 * y - direct;
        return y;
    }
};

// Both outputs, x + fade (wet - x), four frames at a time: the same arithmetic, lane by lane, as one at a time.
void FadeIn(const float* dry, const float* wet, float fade, float* left, float* right, int count) {
    const Float4 gain(fade);
    int n = 0;
    for (; n + 4 <= count; n += 4) {
        const Float4 x = Float4::Load(dry + n);
        const Float4 y = x + gain * (Float4::Load(wet + n) - x);
        y.StoreUnaligned(left + n);
        y.StoreUnaligned(right + n);
    }
    for (; n < count; ++n)
        left[n] = right[n] = dry[n] + fade * (wet[n] - dry[n]);
}

} // namespace

bool TavBaby::RestingSectionsFit() const {
    return HighPassSection::Fits(sections, 0) && BandPassSection::Fits(sections, 1) &&
           BandPassSection::Fits(sections, 2);
}

void TavBaby::RunResting(const float* const* in, float* const* out, int frames) {
    // The sections one by one rather than in the lanes of one vector: each then waits only for its own last frame,
    // where the vector waited for the hand-over from lane to lane as well. The fourth lane carries nothing and stays
    // as it is.
    const Float4 v0 = ramp.current[0];
    const float highPassMix = v0.Get<kHighPassMix>(), bandMix = v0.Get<kBandMix>();
    const float sweepDirect = v0.Get<kSweepDirect>(), sweepMix = v0.Get<kSweepMix>();
    const float fade = ramp.current[1].Get<kFade - 4>();
    HighPassSection highPass(sections, 0);
    BandPassSection band(sections, 1), sweep(sections, 2);
    // Each section's output of the last frame, the next section's input in this one.
    float highPassed = pipeline[0], banded = pipeline[1], swept = pipeline[2];
    // The input is read in chunks: each chunk's mean is formed before the sections run over it and its outputs are
    // faded in after, four frames at a time, so that the sections' frame loop carries only their own arithmetic.
    constexpr int kChunk = 64;
    alignas(16) float mean[kChunk];
    alignas(16) float wet[kChunk];
    for (int at = 0; at < frames; at += kChunk) {
        const int count = std::min(kChunk, frames - at);
        MeanOfPair(in[0] + at, in[1] + at, mean, count);
        float* outLeft = out[0] + at;
        float* outRight = out[1] + at;
        for (int n = 0; n < count; ++n) {
            const float x = mean[n];
            const float toBand = highPassed, toSweep = banded;
            // The first two sections' direct gain is 1.
            highPassed = x + highPassMix * highPass.Process(x);
            banded = toBand + bandMix * band.Process(toBand);
            swept = sweepDirect * toSweep + sweepMix * sweep.Process(toSweep);
            wet[n] = swept;
        }
        FadeIn(mean, wet, fade, outLeft, outRight, count);
    }
    highPass.StoreState(sections, 0);
    band.StoreState(sections, 1);
    sweep.StoreState(sections, 2);
    pipeline.Set(0, highPassed);
    pipeline.Set(1, banded);
    pipeline.Set(2, swept);
}

} // namespace MV::DSP
