/*
 * Plays a mono feed through several miked cabinets, built from recursive filters, and mixes them
 * with a shared room into stereo. Setters store parameters, derive coefficients and targets and
 * request a ramp; ProcessControl turns the targets into steps per frame and ends the ramp, while
 * Process applies the steps. The slots array keeps parameters by slot number, states packs the
 * running filters of the slots that are on, and each refers to the other by index. A new cabinet
 * or microphone on a sounding slot fades it out first, then FinishRamps calls Design and the gain
 * returns. DoSetup sizes the rings and must precede Process.
 */
#include "dsp/cabinets/TavCabinet.h"

#include "dsp/base/Filters.h"
#include "dsp/base/GainTable.h"
#include "dsp/cabinets/CabinetModel.h"
#include "gp/text/Numbers.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace MV::DSP {
namespace {

using Complex = std::complex<double>;

constexpr float kPi = std::numbers::pi_v<float>;
// Compared with the square of a step: a change below about 3.2e-13 per frame counts as arrived.
constexpr float kSnapSquared = 1e-25f;
constexpr float kPoleFloor = 3e-4f;     // poles keep at least this damping, relative to the bilinear constant
constexpr float kLowShelfHz = 349.23f;  // note 65
constexpr float kHighShelfHz = 1975.5f; // note 95
constexpr float kRoomSeconds = 0.04501862f;
constexpr float kRoomTapRatio = 1.17f;
constexpr float kRoomTapGains[4] = {1.0f, -0.7305136f, 0.53365016f, -0.38983873f};
// The tap gains add up to 2.654 in magnitude, so both lines together return at most 0.16 * 2 *
// 2.654 = 0.85 of their level and the echoes die away. Above roughly 0.188 this margin is gone.
constexpr float kRoomFeedback = 0.16f;
constexpr float kRoomPanShare = 0.7f;

float Unit(float x) {
    return x >= 0.0f ? std::min(x, 1.0f) : 0.0f; // NaN and negatives give 0
}

// Gives the power of two strictly above the whole part of samples, so that positions can wrap with
// a mask: 1000 gives 1024, and 1024 gives 2048.
int RingSize(float samples) {
    return 1 << (static_cast<int>(std::floor(std::log2(std::max(samples, 1.0f)))) + 1);
}

// The middle position is 0 dB, a factor of 1; the ends come to about 0.7 and 1.43.
float SizeFactor(float x) {
    return DbGain(6.1960783f * x - 3.0980392f);
}

// z = (K + r) / (K - r) for a root r in hertz.
Complex Bilinear(double k, Complex r) {
    return (k + r) / (k - r);
}

} // namespace

void TavCabinet::SlotState::ClearFilters() {
    for (int j = 0; j < kStages; ++j)
        s1[j] = s2[j] = Float4(0.0f);
    pipe = Float4(0.0f);
    toneS1 = toneS2 = 0.0f;
}

TavCabinet::TavCabinet() {
    for (auto& s : states)
        s = SlotState{};
}

bool TavCabinet::DoInit() {
    for (auto& p : slots)
        p = SlotParameters{};
    for (auto& s : states)
        s = SlotState{};
    activeCount = 0;
    fade = fadeStep = fadeTarget = 0.0f;
    rampCountdown = 0;
    recomputeRamps = false;
    roomEnabled = roomRunning = false;
    roomDrain = 0;
    peakLeft = peakRight = 0.0f;
    resetPeaks = learn = false;
    learnPeak = learnRawPeak = 0.0f;
    // Equals SetMasterVolume(0.5): 30 * 0.5 - 21 = -6 dB.
    masterGain = master = masterTarget = DbGain(-6.0f);
    masterStep = 0.0f;
    RecomputeGains();
    return true;
}

void TavCabinet::DoRelease() {
    input = {};
    roomA = {};
    roomB = {};
}

void TavCabinet::DoSetup() {
    const int block = std::max(blockSize, 1);
    rampBlocks = RampBlockCount(sampleRate, block, kRampSeconds);
    // Turns a distance to a target into a step per frame, since Process adds the steps once a
    // frame for rampBlocks blocks.
    rampFactor = 1.0f / static_cast<float>(rampBlocks * block);

    input.assign(static_cast<std::size_t>(RingSize(kMaxDistanceSeconds * sampleRate)), 0.0f);
    inputMask = static_cast<int>(input.size()) - 1;
    inputPosition = 0;
    const int roomSize = RingSize(kRoomSeconds * sampleRate);
    roomA.assign(static_cast<std::size_t>(roomSize), 0.0f);
    roomB.assign(static_cast<std::size_t>(roomSize), 0.0f);
    roomMask = roomSize - 1;
    roomPosition = 0;
    // Each tap lies 1.17 times further back than the one before. Even taps read line A and odd
    // ones line B, so the echoes of the two sides interleave. The limit leaves room for the extra
    // frame that Process adds to the tap.
    for (int k = 0; k < 8; ++k)
        roomTaps[k] = std::min(static_cast<int>(std::floor(kMaxDistanceSeconds * sampleRate *
                                                           std::pow(kRoomTapRatio, static_cast<float>(k)))),
                               roomSize - 2);
    const float omega0 = kTwoPiApprox / sampleRate;
    roomLowCut = OnePoleCoefficient(omega0, NoteHz(60.0f));
    roomHighCut = OnePoleCoefficient(omega0, NoteHz(85.0f));

    UpdateDelays();
    for (int i = 0; i < kSlots; ++i) {
        // The slots that are on are redesigned here for the new rate anyway, which settles a
        // waiting swap. Slots that are off get their design when SetSlotOn runs.
        slots[i].swapPending = false;
        if (slots[i].on) {
            Design(i);
            DesignTone(i);
        }
    }
    ApplyAllRamps();
}

void TavCabinet::DoReset() {
    for (int n = 0; n < activeCount; ++n)
        states[n].ClearFilters();
    for (int i = 0; i < kSlots; ++i) {
        // A swap that was waiting for silence is carried out at once, as the filter memories have
        // just been cleared.
        if (!slots[i].swapPending) continue;
        slots[i].swapPending = false;
        Design(i);
    }
    std::fill(input.begin(), input.end(), 0.0f);
    std::fill(roomA.begin(), roomA.end(), 0.0f);
    std::fill(roomB.begin(), roomB.end(), 0.0f);
    roomStateA = roomStateB = roomStateHigh = 0.0f;
}

void TavCabinet::DoSwitchOn(bool smooth) {
    // A smooth switch starts from the value fade has reached, so switching on during a fade-out
    // turns it round without a jump.
    fadeTarget = 1.0f;
    if (smooth) {
        RequestRamps();
    } else {
        fade = 1.0f;
        fadeStep = 0.0f;
    }
    RecomputeGains();
}

void TavCabinet::DoSwitchOff(bool smooth) {
    fadeTarget = 0.0f;
    // The effect is not off yet: FinishRamps sets OnOff::Off once this fade has arrived.
    if (smooth) {
        RequestRamps();
    } else {
        fade = fadeStep = 0.0f;
    }
}

void TavCabinet::SetSlotOn(int i, bool on) {
    if (!Valid(i) || slots[i].on == on) return;
    SlotParameters& p = slots[i];
    p.on = on;
    if (on) {
        // Running states stay packed in 0 to activeCount - 1. For each of them,
        // slots[states[n].slot].state == n must hold, because both arrays are used to find the
        // other.
        const int n = activeCount++;
        SlotState& s = states[n];
        s = SlotState{};
        s.slot = i;
        p.state = n;
        p.swapPending = false;
        UpdateDelays();
        // The new microphone begins at its own delay instead of sweeping there from 0. The other
        // slots glide, as the nearest microphone may now be a different one.
        s.delay = s.delayTarget;
        SelectEntry(i);
        DesignTone(i);
        // Copied rather than ramped: gliding up from zeroed coefficients would colour the sound
        // while the gain fades in.
        for (int k = 0; k < 4; ++k)
            s.tone[k] = s.toneTarget[k];
    } else {
        const int n = p.state;
        p.state = -1;
        p.swapPending = false;
        const int last = --activeCount;
        // The last state fills the gap, and the slot that owns it must be told its new index. With
        // states 0, 1 and 2 running, removing 0 moves 2 to 0.
        if (n != last) {
            states[n] = states[last];
            slots[states[n].slot].state = n;
        }
        UpdateDelays();
    }
    RecomputeGains();
    UpdateRoomState();
}

void TavCabinet::SetSlotCabinet(int i, int cabinet) {
    if (!Valid(i)) return;
    cabinet = std::clamp(cabinet, 0, kLastCabinet);
    // An unchanged choice returns early, since SelectEntry would otherwise fade a sounding slot
    // out and in again for nothing.
    if (cabinet == slots[i].cabinet) return;
    slots[i].cabinet = cabinet;
    SelectEntry(i);
}

void TavCabinet::SetSlotMicrophone(int i, int microphone) {
    if (!Valid(i)) return;
    microphone = std::clamp(microphone, 0, kLastMicrophone);
    if (microphone == slots[i].microphone) return;
    slots[i].microphone = microphone;
    SelectEntry(i);
}

void TavCabinet::SetSlotMicPosition(int i, int position) {
    if (!Valid(i)) return;
    position = std::clamp(position, 0, kLastPosition);
    if (position == slots[i].position) return;
    slots[i].position = position;
    SelectEntry(i);
}

void TavCabinet::SetSlotSize(int i, float x) {
    if (!Valid(i)) return;
    const float size = SizeFactor(Unit(x));
    // Size moves every pole and zero, so it takes the same path through silence as a new cabinet.
    if (size == slots[i].size) return;
    slots[i].size = size;
    SelectEntry(i);
}

void TavCabinet::SetSlotVolume(int i, float x) {
    if (!Valid(i)) return;
    // Runs from -20 to +20 dB with 0 dB in the middle; the lowest setting is quiet but not mute.
    slots[i].volume = DbGain(40.0f * Unit(x) - 20.0f);
    RecomputeGains();
}

void TavCabinet::SetSlotPan(int i, float x) {
    if (!Valid(i)) return;
    slots[i].pan = Unit(x);
    RecomputeGains();
}

void TavCabinet::SetSlotPhase(int i, bool inverted) {
    if (!Valid(i)) return;
    // The sign goes into the gain target, so an inversion glides through zero instead of jumping.
    slots[i].phase = inverted ? -1.0f : 1.0f;
    RecomputeGains();
}

void TavCabinet::SetSlotRoom(int i, float x) {
    if (!Valid(i)) return;
    slots[i].room = Unit(x);
    RecomputeGains();
    UpdateRoomState();
}

void TavCabinet::SetSlotDistance(int i, float x) {
    if (!Valid(i)) return;
    slots[i].distance = Unit(x);
    if (slots[i].state < 0) return;
    UpdateDelays();
    bool swapping = false;
    for (const auto& p : slots)
        swapping = swapping || p.swapPending;
    // While a swap is fading out no ramp is requested, because a new one would restart the
    // countdown that the swap waits for. The new delay target is already stored by then.
    if (IsOff())
        ApplyAllRamps();
    else if (!swapping)
        RequestRamps();
}

void TavCabinet::SetSlotBass(int i, float x) {
    if (!Valid(i)) return;
    slots[i].bass = DbGain(30.0f * Unit(x) - 15.0f);
    DesignTone(i);
}

void TavCabinet::SetSlotTreble(int i, float x) {
    if (!Valid(i)) return;
    slots[i].treble = DbGain(30.0f * Unit(x) - 15.0f);
    DesignTone(i);
}

void TavCabinet::SetMasterVolume(float x) {
    masterGain = DbGain(30.0f * Unit(x) - 21.0f);
    RecomputeGains();
}

TavCabinet::PeakLevels TavCabinet::GetPeakLevels() const {
    if (IsOff()) return {0.0f, 0.0f};
    return {peakLeft, peakRight};
}

float TavCabinet::SlotDelay(int i) const {
    if (!Valid(i) || slots[i].state < 0) return -1.0f;
    return states[slots[i].state].delay;
}

int TavCabinet::DelayFor(float distance) const {
    // The delay grows with the square of the control, as the displayed distance does: 0.5 gives a
    // quarter of the longest delay. Adding 0.5 rounds to whole frames.
    return static_cast<int>(distance * distance * kMaxDistanceSeconds * sampleRate + 0.5f);
}

// The nearest microphone plays without delay; the others keep their distance to it.
void TavCabinet::UpdateDelays() {
    // Starts one frame or more above the truncated maximum, so the first active slot replaces it
    // or ties with it.
    int smallest = static_cast<int>(kMaxDistanceSeconds * sampleRate) + 1;
    for (int n = 0; n < activeCount; ++n)
        smallest = std::min(smallest, DelayFor(slots[states[n].slot].distance));
    for (int n = 0; n < activeCount; ++n)
        states[n].delayTarget = static_cast<float>(DelayFor(slots[states[n].slot].distance) - smallest);
}

void TavCabinet::SelectEntry(int i) {
    SlotParameters& p = slots[i];
    p.entry = Cabinets::EntryIndex(p.cabinet, p.microphone, p.position);
    if (!p.on) {
        p.designNeeded = true;
        return;
    }
    SlotState* s = StateOf(i);
    const bool audible = AnyLane(Abs(s->gain) > Float4(0.0f));
    // Exchanging the filters of a sounding slot would click. Its gain is sent to zero and the
    // design waits for FinishRamps; a further choice during the fade just replaces the entry, and
    // the latest one is designed.
    if (!IsOff() && audible) {
        s->gainTarget = Float4(0.0f);
        p.swapPending = true;
        RequestRamps();
        return;
    }
    Design(i);
}

void TavCabinet::Design(int i) {
    SlotParameters& p = slots[i];
    SlotState* s = StateOf(i);
    if (s == nullptr || p.entry < 0) return;
    p.designNeeded = false;
    const Cabinets::CabinetEntry& entry = Cabinets::Entries().entries[static_cast<std::size_t>(p.entry)];
    // K of the bilinear transform for roots in hertz, scaled by the size. A larger K puts the same
    // root at a lower frequency: a size of 1.43 brings a 1,000 Hz resonance down to about 700 Hz.
    const double k = static_cast<double>(p.size) * sampleRate / kPi;
    double gain = entry.gain;
    // The two inversions are independent. Cabinet 9 with microphone 4 meets both and keeps the
    // entry's sign, while cabinet 9 with another microphone is inverted.
    if (p.cabinet < 15 && p.cabinet != 8 && p.microphone == 4) gain = -gain;
    if (p.cabinet == 9 || (p.cabinet >= 23 && p.cabinet <= 26)) gain = -gain;

    // Zeros make a section pass its input unchanged, which is what the sections skipped below rely
    // on.
    float b1[24] = {}, b2[24] = {}, a1[24] = {}, a2[24] = {};
    for (int n = 0; n < Cabinets::kSectionsPerEntry; ++n) {
        const Cabinets::SectionRecord& r = entry.sections[n];
        Complex zero1(r.zero1Re, r.zero1Im), zero2(r.zero2Re, r.zero2Im);
        Complex pole1(r.pole1Re, r.pole1Im), pole2(r.pole2Re, r.pole2Im);
        int order = 2;
        if (pole2 == zero2) {
            order = 1;
        } else if (pole2 == zero1) {
            // Here pole2 cancels zero1, so the remaining zero moves to first place, where the
            // first-order branch reads it beside pole1.
            zero1 = zero2;
            order = 1;
        } else if (pole1 == zero2) {
            pole1 = pole2;
            order = 1;
        }
        if (pole1 == zero1) --order;
        if (order <= 0) continue;
        auto stable = [k](Complex pole) {
            // Mirrors a growing pole into the left half-plane and keeps its frequency: 20 + 500i
            // becomes -20 + 500i.
            if (pole.real() > 0.0) pole = std::conj(-pole);
            if (pole != 0.0 && pole.real() > -kPoleFloor * k) pole = Complex(-kPoleFloor * k, pole.imag());
            return pole;
        };
        pole1 = stable(pole1);
        pole2 = stable(pole2);
        const Complex z1 = Bilinear(k, zero1), p1 = Bilinear(k, pole1);
        // The leading coefficient of each section is taken out into one overall gain. That leaves
        // b0 = 1, so the filter loop needs no multiplication for it.
        Complex sectionGain = (k - zero1) / (k - pole1);
        if (order == 2) {
            const Complex z2 = Bilinear(k, zero2), p2 = Bilinear(k, pole2);
            sectionGain *= (k - zero2) / (k - pole2);
            b1[n] = static_cast<float>(-(z1 + z2).real());
            b2[n] = static_cast<float>((z1 * z2).real());
            a1[n] = static_cast<float>(-(p1 + p2).real());
            a2[n] = static_cast<float>((p1 * p2).real());
        } else {
            b1[n] = static_cast<float>(-z1.real());
            a1[n] = static_cast<float>(-p1.real());
        }
        gain *= sectionGain.real();
    }
    // Lane 0 holds sections 0 to 5, lane 1 sections 6 to 11, and so on; the order matters because
    // Process passes the signal from lane to lane. The feedback coefficients are stored negated so
    // that the loop can add them.
    for (int j = 0; j < kStages; ++j) {
        s->b1[j] = Float4(b1[j], b1[6 + j], b1[12 + j], b1[18 + j]);
        s->b2[j] = Float4(b2[j], b2[6 + j], b2[12 + j], b2[18 + j]);
        s->na1[j] = -Float4(a1[j], a1[6 + j], a1[12 + j], a1[18 + j]);
        s->na2[j] = -Float4(a2[j], a2[6 + j], a2[12 + j], a2[18 + j]);
    }
    p.gain = static_cast<float>(gain);
    // Memories left by the old coefficients could burst through the new ones. RecomputeGains then
    // sets the target that brings the slot back.
    s->ClearFilters();
    RecomputeGains();
}

// A first-order low shelf at 349.23 Hz times a first-order high shelf at 1,975.5 Hz, in one biquad.
void TavCabinet::DesignTone(int i) {
    SlotParameters& p = slots[i];
    const double k = sampleRate / kPi;
    const double rootBass = std::sqrt(static_cast<double>(p.bass));
    const double rootTreble = std::sqrt(static_cast<double>(p.treble));
    // Spreading zero and pole by the root of the gain keeps the shelf centred. A bass gain of 4
    // puts the zero at 698 Hz and the pole at 175 Hz, and their ratio is the gain of 4 at the
    // bottom.
    const double lowZero = -kLowShelfHz * rootBass, lowPole = -kLowShelfHz / rootBass;
    const double highZero = -kHighShelfHz / rootTreble, highPole = -kHighShelfHz * rootTreble;
    const double z1 = (k + lowZero) / (k - lowZero), z2 = (k + highZero) / (k - highZero);
    const double p1 = (k + lowPole) / (k - lowPole), p2 = (k + highPole) / (k - highPole);
    p.toneGain = static_cast<float>(p.treble * (k - highZero) * (k - lowZero) / ((k - highPole) * (k - lowPole)));
    if (SlotState* s = StateOf(i)) {
        s->toneTarget[0] = static_cast<float>(-(z1 + z2));
        s->toneTarget[1] = static_cast<float>(z1 * z2);
        // Both poles are real and stable, and the stable range of a biquad's feedback pair is
        // convex, so each set of coefficients on the glide is stable as well.
        s->toneTarget[2] = static_cast<float>(p1 + p2);
        s->toneTarget[3] = static_cast<float>(-(p1 * p2));
        if (IsOff())
            for (int n = 0; n < 4; ++n)
                s->tone[n] = s->toneTarget[n];
        else
            RequestRamps();
    }
    RecomputeGains();
}

// A write that moves no target leaves the glides that run (the fade after switching on among them) as they are.
void TavCabinet::RecomputeGains() {
    bool moved = !(masterTarget == masterGain);
    masterTarget = masterGain;
    for (int n = 0; n < activeCount; ++n) {
        SlotState& s = states[n];
        const SlotParameters& p = slots[s.slot];
        if (p.swapPending) continue; // stays on its way to silence until the new filters are in
        // The factor 2 makes the centre unity: pan 0.5 gives 2 * 0.5 = 1 on each side. The master
        // volume is already in here, so Process does not multiply by it again.
        const float c = 2.0f * p.toneGain * p.gain * p.phase * p.volume * masterGain;
        // The room send is panned less widely than the direct sound. Before c and the room amount,
        // pan 0 sends 1 and 0 to left and right, pan 1 sends 0.3 and 0.7.
        const float roomShare = kRoomPanShare * p.pan;
        const Float4 target((1.0f - p.pan) * c, (1.0f - roomShare) * p.room * c, p.pan * c, roomShare * p.room * c);
        moved = moved || AnyLane((target < s.gainTarget) | (target > s.gainTarget));
        s.gainTarget = target;
    }
    if (IsOff())
        ApplyAllRamps();
    else if (moved)
        RequestRamps();
}

void TavCabinet::UpdateRoomState() {
    float total = 0.0f;
    for (int n = 0; n < activeCount; ++n)
        total += slots[states[n].slot].room;
    if (total > 0.0f) {
        // Empties the lines only when the room starts anew, so raising a second slot's send does
        // not cut the echoes that are sounding.
        if (!roomEnabled) {
            std::fill(roomA.begin(), roomA.end(), 0.0f);
            std::fill(roomB.begin(), roomB.end(), 0.0f);
            roomStateA = roomStateB = roomStateHigh = 0.0f;
        }
        roomEnabled = roomRunning = true;
    } else {
        // roomRunning stays set, which lets the tail ring on until ProcessControl has counted
        // roomDrain down.
        roomEnabled = false;
    }
}

void TavCabinet::ApplyAllRamps() {
    for (int n = 0; n < activeCount; ++n) {
        SlotState& s = states[n];
        s.gain = s.gainTarget;
        s.gainStep = Float4(0.0f);
        for (int k = 0; k < 4; ++k) {
            s.tone[k] = s.toneTarget[k];
            s.toneStep[k] = 0.0f;
        }
        s.delay = s.delayTarget;
        s.delayStep = 0.0f;
    }
    master = masterTarget;
    masterStep = 0.0f;
    fade = fadeTarget;
    fadeStep = 0.0f;
}

void TavCabinet::ComputeRampSteps() {
    bool moving = false;
    auto step = [&](float& current, float& s, float target) {
        s = (target - current) * rampFactor;
        // A value that is practically there is put exactly on its target, and does not keep the
        // ramp alive.
        if (s * s < kSnapSquared) {
            current = target;
            s = 0.0f;
        } else {
            moving = true;
        }
    };
    for (int n = 0; n < activeCount; ++n) {
        SlotState& s = states[n];
        const Float4 g = (s.gainTarget - s.gain) * Float4(rampFactor);
        const Float4 stays = g * g < Float4(kSnapSquared);
        s.gain = Select(stays, s.gainTarget, s.gain);
        s.gainStep = Select(stays, Float4(0.0f), g);
        if (AnyLane(Abs(s.gainStep) > Float4(0.0f))) moving = true;
        for (int k = 0; k < 4; ++k)
            step(s.tone[k], s.toneStep[k], s.toneTarget[k]);
        step(s.delay, s.delayStep, s.delayTarget);
    }
    step(master, masterStep, masterTarget);
    step(fade, fadeStep, fadeTarget);
    // Even with nothing to move the countdown is 1, so FinishRamps still runs at the next control
    // call and completes a waiting swap or switch-off.
    rampCountdown = moving ? rampBlocks : 1;
}

void TavCabinet::FinishRamps() {
    // Landing on the targets removes the rounding left by the summed steps, and brings the gain of
    // a slot with a pending swap to exactly zero before Design runs.
    ApplyAllRamps();
    for (int i = 0; i < kSlots; ++i) {
        if (!slots[i].swapPending) continue;
        // Must be cleared before Design, because RecomputeGains passes over slots with a pending
        // swap and the gain would stay at zero.
        slots[i].swapPending = false;
        Design(i); // requests the ramp that fades the slot back in
    }
    // Keeps the room running for about one length of its ring after the ramps end: 4,096 frames in
    // blocks of 64 give 65 control calls.
    roomDrain = static_cast<int>(roomA.size()) / std::max(blockSize, 1) + 1;
    if (GetOnOff() == OnOff::FadingOut) SetOnOff(OnOff::Off);
}

void TavCabinet::ProcessControl() {
    if (roomDrain > 0 && --roomDrain == 0) roomRunning = roomEnabled;
    // A new request goes before the countdown, so a ramp asked for midway restarts at full length
    // from the values reached so far.
    if (recomputeRamps) {
        recomputeRamps = false;
        ComputeRampSteps();
    } else if (rampCountdown > 0 && --rampCountdown == 0) {
        FinishRamps();
    }
    if (resetPeaks) {
        resetPeaks = false;
        peakLeft = peakRight = 0.0f;
    }
}

void TavCabinet::Process(const float* const* in, float* const* out, int frames) {
    const float* inLeft = in[0];
    const float* inRight = in[1];
    float* outLeft = out[0];
    float* outRight = out[1];
    float* ring = input.data();
    const int mask = inputMask;
    int position = inputPosition;
    float* ringA = roomA.data();
    float* ringB = roomB.data();
    int roomAt = roomPosition;
    const bool room = roomRunning;
    float peakL = peakLeft, peakR = peakRight;
    float learnAtTarget = 0.0f, learnRaw = 0.0f;
    float fadeNow = fade;
    float masterNow = master;

    for (int f = 0; f < frames; ++f) {
        // The microphones share one mono feed.
        const float mono = (inLeft[f] + inRight[f]) * 0.5f;
        // The ring is written downwards, so position + d is the sample from d frames ago.
        position = (position - 1) & mask;
        ring[position] = mono;

        Float4 mix(0.0f);
        for (int n = 0; n < activeCount; ++n) {
            SlotState& s = states[n];
            // The microphone's distance: a fractional delay into the feed.
            s.delay += s.delayStep;
            // Summed steps can end slightly below zero. A delay of 3.25 then reads 0.75 of the
            // sample 3 frames back and 0.25 of the one 4 back.
            const float d = std::max(s.delay, 0.0f);
            const int whole = static_cast<int>(d);
            const float frac = d - static_cast<float>(whole);
            const float a = ring[(position + whole) & mask];
            const float b = ring[(position + whole + 1) & mask];
            const float x = a + (b - a) * frac;
            s.gain += s.gainStep;
            for (int k = 0; k < 4; ++k)
                s.tone[k] += s.toneStep[k];
            // The speaker, cabinet and microphone: four lanes of six sections, each lane a frame behind the one
            // before it.
            Float4 v = ShiftIn(s.pipe, x);
            for (int j = 0; j < kStages; ++j) {
                const Float4 y = v + s.s1[j];
                s.s1[j] = s.b1[j] * v + s.na1[j] * y + s.s2[j];
                s.s2[j] = s.b2[j] * v + s.na2[j] * y;
                v = y;
            }
            s.pipe = v;
            // Bass and treble.
            const float z = v.Get<3>();
            const float y = z + s.toneS1;
            s.toneS1 = s.tone[0] * z + s.tone[2] * y + s.toneS2;
            s.toneS2 = s.tone[1] * z + s.tone[3] * y;
            mix += s.gain * Float4(y);
        }
        float left = mix.Get<kLeft>();
        float right = mix.Get<kRight>();

        if (room) {
            // The shared room: two cross-fed multi-tap lines, band-limited in the feedback.
            float sumA = 0.0f, sumB = 0.0f;
            // The lines are read before this frame is written. The newest entry is at roomAt + 1,
            // hence the extra 1.
            for (int t = 0; t < 4; ++t) {
                sumA += kRoomTapGains[t] * ringA[(roomAt + roomTaps[2 * t] + 1) & roomMask];
                sumB += kRoomTapGains[t] * ringB[(roomAt + roomTaps[2 * t + 1] + 1) & roomMask];
            }
            const float feedback = kRoomFeedback * (sumA + sumB);
            const float sendA = feedback + mix.Get<kRoomLeft>();
            const float sendB = feedback + mix.Get<kRoomRight>();
            // Subtracting the low-passed signal leaves the highs. Line B alone also passes the
            // upper cut.
            roomStateA += roomLowCut * (sendA - roomStateA);
            const float highA = sendA - roomStateA;
            roomStateB += roomLowCut * (sendB - roomStateB);
            const float highB = sendB - roomStateB;
            roomStateHigh += roomHighCut * (highB - roomStateHigh);
            ringA[roomAt] = highA;
            ringB[roomAt] = roomStateHigh;
            roomAt = (roomAt - 1) & roomMask;
            left += sumA;
            right += sumB;
        }

        // Peaks are taken from the cabinet sound before the switch fade, so the dry feed does not
        // count.
        peakL = std::max(peakL, std::fabs(left));
        peakR = std::max(peakR, std::fabs(right));
        const float louder = std::max(std::fabs(left), std::fabs(right));
        masterNow += masterStep;
        if (learn) {
            // Predicts the peak for the end of a volume glide: with the master at 0.75 on its way
            // to 1, a level of 0.3 counts as 0.4.
            learnAtTarget = std::max(learnAtTarget, masterTarget / masterNow * louder);
            learnRaw = std::max(learnRaw, louder);
        }
        fadeNow += fadeStep;
        // Both inputs of the frame were read above, so in and out may share buffers. A fade of 0
        // gives the mono feed on both sides.
        outLeft[f] = mono + (left - mono) * fadeNow;
        outRight[f] = mono + (right - mono) * fadeNow;
    }
    inputPosition = position;
    roomPosition = roomAt;
    peakLeft = peakL;
    peakRight = peakR;
    fade = fadeNow;
    master = masterNow;
    if (learn) {
        // These hold the peaks of the latest block alone; gathering them over time is left to the
        // reader.
        learnPeak = learnAtTarget;
        learnRawPeak = learnRaw;
    }
}

std::u16string TavCabinet::FormatCabinetName(float x) {
    const float v = std::round(static_cast<float>(kLastCabinet) * x);
    // The negated test also catches NaN, so the cast below gets a valid row index.
    if (!(v >= 0.0f && v <= static_cast<float>(kLastCabinet))) return {};
    const char* name = Cabinets::kCabinetRows[static_cast<int>(v)].name;
    return std::u16string(name, name + std::char_traits<char>::length(name));
}

std::u16string TavCabinet::FormatMasterVolume(float x) {
    return GP::FormatWideValue(u"%+5.1fdB", 30.0f * x - 21.0f);
}

std::u16string FormatGainPlusMinus20dB(float x) {
    return GP::FormatWideValue(u"%+5.1fdB", 40.0f * x - 20.0f);
}

std::u16string TavCabinet::FormatToneGain(float x) {
    return GP::FormatWideValue(u"%+5.1fdB", 30.0f * x - 15.0f);
}

std::u16string TavCabinet::FormatDistance(float x) {
    return GP::FormatWideValue(u"%4.2f m", 5.0f * x * x);
}

std::u16string TavCabinet::FormatSize(float x) {
    // Shows the factor as a deviation from normal size: 0.5 reads +0.0%, and the ends about -30%
    // and +43%.
    return GP::FormatWideValue(u"%+4.1f%%", (SizeFactor(x) - 1.0f) * 100.0f);
}

const char* TavCabinet::MicrophoneName(int microphone) {
    return Cabinets::kMicrophoneRows[std::clamp(microphone, 0, kLastMicrophone)].name;
}

const char* TavCabinet::PositionName(int position) {
    return Cabinets::kPositionRows[std::clamp(position, 0, kLastPosition)].name;
}

} // namespace MV::DSP
