#include "dsp/dynamics/NoiseGate.h"

#include "dsp/base/Float4.h"
#include "dsp/base/Float8.h"
#include "dsp/base/GainTable.h"
#include "dsp/base/Peak.h"
#include "dsp/base/VectorUnit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace MV::DSP {

bool NoiseGate::DoInit() {
    attack = release = hold = 0.0f;
    holdLength = -1;
    attackStep = 1.0f;
    attackLength = 1;
    learning = learned = false;
    learnCounter = -1;
    learnLength = 0;
    threshold = 0.0f;
    thresholdParameter = 0.0f;
    DoReset();
    return true;
}

void NoiseGate::DoSetup() {
    blocksPerSecond = sampleRate / static_cast<float>(blockSize);
    learnLength = static_cast<int>(sampleRate * 0.5f / static_cast<float>(blockSize) + 0.5f);
    setParamAttack(attack);
    setParamHold(hold);
    setParamRelease(release);
}

void NoiseGate::DoReset() {
    holdCounter = 0;
    fadingOut = false;
    multiplier = 1.0f;
    increment = 0.0f;
    previousDifference = -1.0f;
    attackCounter = -1;
    gain = 1.0f;
    gateState = GateState::Closed;
}

void NoiseGate::DoSwitchOn(bool /*smooth*/) {
    fadingOut = false;
    SetThreshold(thresholdParameter);
    setParamAttack(attack);
}

void NoiseGate::DoSwitchOff(bool smooth) {
    learning = false;
    fadingOut = true;
    holdCounter = -1;
    // So low that any signal keeps the gate open.
    threshold = ExpTableLookup(kOpenThresholdIndex);
    attackLength = static_cast<int>(sampleRate * 0.02f + 0.5f);
    attackStep = smooth ? 1.0f / static_cast<float>(std::max(attackLength, 1)) : 0.0f;
    // A gate that is not open opens now: a closed gate in silence would otherwise never see a crossing and the
    // switch-off would never end.
    if (smooth && gateState != GateState::Open) StartAttack();
}

void NoiseGate::SetThreshold(float x) {
    thresholdParameter = x;
    threshold = DbGain(120.0f * x - 120.0f);
    learning = learned = false;
}

void NoiseGate::setParamAttack(float x) {
    attack = x;
    if (!IsOn()) return;
    attackLength = std::max(1, static_cast<int>(sampleRate * DbGain(80.0f * x - 80.0f) + 0.5f));
    attackStep = 1.0f / static_cast<float>(attackLength);
}

void NoiseGate::setParamHold(float x) {
    hold = x;
    holdLength = static_cast<int>(blocksPerSecond * DbGain(49.542423f * x - 20.0f) + 0.5f);
    if (holdLength == 0) holdLength = 1;
    holdCounter = holdLength;
}

void NoiseGate::setParamRelease(float x) {
    release = x;
    releaseFactor = std::max(0.0f, 1.0f - DbGain(60.0f - 80.0f * x) / sampleRate);
    if (gateState == GateState::Closed) multiplier = releaseFactor;
}

void NoiseGate::StartThresholdLearn() {
    learning = true;
    learned = false;
    multiplier = releaseFactor;
    threshold = ExpTableLookup(kOpenThresholdIndex);
    learnCounter = learnLength;
    increment = kClosingIncrement;
    holdCounter = -1;
    gateState = GateState::Closed;
    attackCounter = -1;
    previousDifference = -1.0f;
}

float NoiseGate::TakeThreshold() {
    learned = false;
    return 0.2f * std::log10(threshold) + 1.2f;
}

float NoiseGate::displayGateLamp() const {
    if (IsOff() || gain >= 1.0f) return 0.0f;
    return 1.0f - gain;
}

void NoiseGate::StartAttack() {
    gateState = GateState::Opening;
    attackCounter = attackLength;
    multiplier = 1.0f;
    increment = (1.0f - gain) * attackStep;
}

void NoiseGate::ProcessControl() {
    if (holdCounter == 0) {
        // The hold has run out: the gate starts closing geometrically.
        multiplier = releaseFactor;
        gateState = GateState::Closed;
        increment = kClosingIncrement;
        attackCounter = -1;
    }
    if (holdCounter > -1) --holdCounter;
    if (learnCounter == 0) {
        learning = false;
        learned = true;
    }
    if (learnCounter > -1) --learnCounter;
    if (fadingOut && gateState == GateState::Open && attackCounter < 0) {
        if (GetOnOff() == OnOff::FadingOut) SetOnOff(OnOff::Off);
        fadingOut = false;
    }
}

void NoiseGate::Process(const float* const* in, float* const* out, int frames) {
    float g = gain, previous = previousDifference;
    for (int n = 0; n < frames; ++n) {
        const float l = in[0][n], r = in[1][n];
        const float p = l * l + r * r;
        const float d = p - threshold;
        if ((d > 0.0f) != (previous > 0.0f)) {
            if (d <= 0.0f) {
                holdCounter = holdLength;
            } else {
                if (learning) {
                    threshold = 2.0f * p;
                } else if (gateState == GateState::Closed) {
                    gain = g;
                    StartAttack();
                }
                holdCounter = -1;
            }
        }
        previous = d;
        if (attackCounter == 0 && gateState == GateState::Opening) {
            gateState = GateState::Open;
            multiplier = 1.0f;
            increment = 0.0f;
            g = 1.0f;
        }
        --attackCounter;
        if (attackCounter < -1) attackCounter = -1;
        g = g * multiplier + increment;
        out[0][n] = l * g;
        out[1][n] = r * g;
    }
    gain = g;
    previousDifference = previous;
}

int NoiseGate::FindCrossing(const float* left, const float* right, int from, int frames, float& last) const {
    // Four frames at a time: each lane's sign against the lane before it (the first against `last`) marks the
    // crossings of the group, and the lowest mark is the first. The lanes' differences are the scalar ones, bit for
    // bit: the same products, sum and difference in the same order.
    const float t = threshold;
    const Float4 t4(t);
    int n = from;
    for (; n + 4 <= frames; n += 4) {
        const Float4 l = Float4::LoadUnaligned(left + n), r = Float4::LoadUnaligned(right + n);
        const Float4 d = l * l + r * r - t4;
        const unsigned above = static_cast<unsigned>(LaneBits(d > Float4(0.0f)));
        const unsigned before = ((above << 1) | (last > 0.0f ? 1u : 0u)) & 0xFu;
        alignas(16) float lanes[4];
        d.Store(lanes);
        if (const unsigned crossings = above ^ before; crossings != 0) {
            const int lane = std::countr_zero(crossings);
            if (lane > 0) last = lanes[lane - 1];
            return n + lane;
        }
        last = lanes[3];
    }
    for (; n < frames; ++n) {
        const float d = left[n] * left[n] + right[n] * right[n] - t;
        if ((d > 0.0f) != (last > 0.0f)) return n;
        last = d;
    }
    return frames;
}

void NoiseGate::AdvanceAttack(int frames) {
    if (frames <= 0) return;
    // Process checks the count for 0 before it counts down, once per frame, and stops counting at -1.
    if (gateState == GateState::Opening && attackCounter >= 0 && attackCounter < frames) {
        gateState = GateState::Open;
        multiplier = 1.0f;
        increment = 0.0f;
    }
    attackCounter = std::max(-1, attackCounter - frames);
}

// Without a learn the threshold holds for the block, so where the power crosses it depends on the signal alone: the
// signs of 64 frames at a time, four lanes at once, mark every crossing of the chunk, and the states follow them. The
// differences are the scalar ones, bit for bit: the same products, sum and difference in the same order. Silence
// below the threshold already crosses nothing.
namespace {
// Bit k set where frame k of the `count` (at most 64) lies above the threshold: its power less `t` above 0.
std::uint64_t FramesAbove(const float* left, const float* right, int count, float t) {
    const Float4 t4(t);
    std::uint64_t above = 0;
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const Float4 l = Float4::LoadUnaligned(left + k), r = Float4::LoadUnaligned(right + k);
        above |= static_cast<std::uint64_t>(LaneBits(l * l + r * r - t4 > Float4(0.0f))) << k;
    }
    for (; k < count; ++k)
        if (left[k] * left[k] + right[k] * right[k] - t > 0.0f) above |= std::uint64_t{1} << k;
    return above;
}

// FramesAbove on the wide unit, eight frames at a time, each power rounded as the baseline rounds it (no fused
// multiply-add): the same bits.
[[gnu::target("avx2"), gnu::flatten]] std::uint64_t FramesAboveWide(const float* left, const float* right, int count,
                                                                    float t) {
    const Float8 t8(t);
    std::uint64_t above = 0;
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const Float8 l = Float8::LoadUnaligned(left + k), r = Float8::LoadUnaligned(right + k);
        above |= static_cast<std::uint64_t>(LaneBits(l * l + r * r - t8 > Float8(0.0f))) << k;
    }
    for (; k < count; ++k)
        if (left[k] * left[k] + right[k] * right[k] - t > 0.0f) above |= std::uint64_t{1} << k;
    return above;
}

// Whether any frame of the `count` lies on the given side of the threshold: above (its power less `t` above 0) or
// not. That is all an opening or open gate needs to know of a chunk whose ends do not tell it, since it follows only
// the chunk's last crossing. Four frames at a time, and the first group that holds one answers.
template <bool Above>
bool AnyOnSide(const float* left, const float* right, int count, float t) {
    const Float4 t4(t);
    constexpr int kNone = Above ? 0 : 0xF; // the lanes' bits of a group with no frame on that side
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const Float4 l = Float4::LoadUnaligned(left + k), r = Float4::LoadUnaligned(right + k);
        if (LaneBits(l * l + r * r - t4 > Float4(0.0f)) != kNone) return true;
    }
    for (; k < count; ++k)
        if ((left[k] * left[k] + right[k] * right[k] - t > 0.0f) == Above) return true;
    return false;
}

// AnyOnSide on the wide unit, eight frames at a time, each power rounded as the baseline rounds it: the same answer.
template <bool Above>
[[gnu::target("avx2"), gnu::flatten]] bool AnyOnSideWide(const float* left, const float* right, int count, float t) {
    const Float8 t8(t);
    constexpr int kNone = Above ? 0 : 0xFF;
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const Float8 l = Float8::LoadUnaligned(left + k), r = Float8::LoadUnaligned(right + k);
        if (LaneBits(l * l + r * r - t8 > Float8(0.0f)) != kNone) return true;
    }
    for (; k < count; ++k)
        if ((left[k] * left[k] + right[k] * right[k] - t > 0.0f) == Above) return true;
    return false;
}
} // namespace

// Opening or open, the gate takes only the hold from the last crossing of the frames from `from` on: there is one
// unless every frame lies on the side of the one before (`previous`, the difference before `from`), and after it the
// frames keep the side of the last. The ends mostly decide it alone: a rest that ends on the other side of the frame
// before it crosses, and one that stays above with the hold off (-1) leaves it off whatever lies between. Only a rest
// whose ends lie on one side, below or with the hold running, is scanned. Returns the last frame's difference.
float NoiseGate::FollowHold(const float* left, const float* right, int from, int frames, float previous) {
    const float t = threshold;
    const float last = left[frames - 1] * left[frames - 1] + right[frames - 1] * right[frames - 1] - t;
    const bool wasAbove = previous > 0.0f;
    const bool endsAbove = last > 0.0f;
    bool crossed = wasAbove != endsAbove;
    if (!crossed && !(wasAbove && holdCounter == -1)) {
        const bool wide = ActiveVectorUnit() == VectorUnit::Wide;
        const float* l = left + from;
        const float* r = right + from;
        const int rest = frames - from;
        if (wasAbove)
            crossed = wide ? AnyOnSideWide<false>(l, r, rest, t) : AnyOnSide<false>(l, r, rest, t);
        else
            crossed = wide ? AnyOnSideWide<true>(l, r, rest, t) : AnyOnSide<true>(l, r, rest, t);
    }
    if (crossed) holdCounter = endsAbove ? -1 : holdLength;
    return last;
}

void NoiseGate::DetectWithoutLearning(const float* left, const float* right, int frames) {
    const float t = threshold;
    const bool wide = ActiveVectorUnit() == VectorUnit::Wide;
    const auto difference = [&](int n) { return left[n] * left[n] + right[n] * right[n] - t; };
    float previous = previousDifference;
    int followed = 0; // frames whose states are done
    for (int base = 0; base < frames; base += 64) {
        if (gateState != GateState::Closed) {
            previous = FollowHold(left, right, base, frames, previous);
            break;
        }
        const int count = std::min(64, frames - base);
        if (!(previous > 0.0f) && AllPositiveZero(left + base, right + base, count)) {
            previous = difference(base + count - 1);
            continue;
        }
        const std::uint64_t above = wide ? FramesAboveWide(left + base, right + base, count, t)
                                         : FramesAbove(left + base, right + base, count, t);
        const std::uint64_t before = (above << 1) | (previous > 0.0f ? 1u : 0u);
        const std::uint64_t chunk = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        // While the gate is closed, the first crossing upwards opens it on its own frame. Once it is opening or open
        // (it closes only at a control step) a crossing only sets the hold, and the attack counts frames by itself:
        // of the crossings left, the chunk's last one alone decides.
        std::uint64_t crossings = (above ^ before) & chunk;
        for (; crossings != 0 && gateState == GateState::Closed; crossings &= crossings - 1) {
            const int at = base + std::countr_zero(crossings);
            AdvanceAttack(at - followed);
            if (difference(at) <= 0.0f) {
                holdCounter = holdLength;
            } else {
                if (gateState == GateState::Closed) {
                    gain = 1.0f;
                    StartAttack();
                }
                holdCounter = -1;
            }
            AdvanceAttack(1);
            followed = at + 1;
        }
        if (crossings != 0) holdCounter = ((above >> (63 - std::countl_zero(crossings))) & 1u) != 0 ? -1 : holdLength;
        previous = difference(base + count - 1);
    }
    AdvanceAttack(frames - followed);
    gain = 1.0f;
    previousDifference = previous;
}

void NoiseGate::Detect(const float* const* in, int frames) {
    const float* left = in[0];
    const float* right = in[1];
    if (learning) {
        DetectLearning(left, right, frames);
    } else if (gateState != GateState::Closed && frames > 0) {
        // Opening or open from the first frame, as it mostly is while the signal plays.
        previousDifference = FollowHold(left, right, 0, frames, previousDifference);
        AdvanceAttack(frames);
        gain = 1.0f;
    } else {
        DetectWithoutLearning(left, right, frames);
    }
}

void NoiseGate::DetectLearning(const float* left, const float* right, int frames) {
    float previous = previousDifference;
    int n = 0;
    while (n < frames) {
        const int crossing = FindCrossing(left, right, n, frames, previous);
        AdvanceAttack(crossing - n);
        if (crossing == frames) break;
        const float p = left[crossing] * left[crossing] + right[crossing] * right[crossing];
        const float d = p - threshold;
        if (d <= 0.0f) {
            holdCounter = holdLength;
        } else {
            if (learning) {
                threshold = 2.0f * p;
            } else if (gateState == GateState::Closed) {
                gain = 1.0f;
                StartAttack();
            }
            holdCounter = -1;
        }
        previous = d;
        AdvanceAttack(1);
        n = crossing + 1;
    }
    gain = 1.0f;
    previousDifference = previous;
}

} // namespace MV::DSP
