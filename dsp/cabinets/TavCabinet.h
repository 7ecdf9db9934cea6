#pragma once
// Up to eight speaker cabinets, each heard through a chosen microphone at a chosen position and distance, mixed to
// stereo with a shared room. A cabinet slot is a cascade of 23 biquad sections designed from the analogue poles and
// zeros of its cabinet, microphone and position (scaled in frequency by the size), and one bass/treble section.
// The slot reads the mono input through a fractional delay for the microphone's distance. Changes ramp over 50 ms;
// a new cabinet, microphone, position or size fades the slot out, swaps its filters and fades it back in.

#include "dsp/base/EffectBase.h"
#include "dsp/base/Float4.h"

#include <string>
#include <vector>

namespace MV::DSP {

class TavCabinet : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kSlots = 8;
    static constexpr int kLastCabinet = 27;
    static constexpr int kLastMicrophone = 4;
    static constexpr int kLastPosition = 4;

    TavCabinet();

    // Slot setters: i is 0 .. 7 (other slots are ignored); x is 0..1 unless stated.
    void SetSlotOn(int i, bool on);
    void SetSlotCabinet(int i, int cabinet);       // 0 .. 27, larger values take 27
    void SetSlotMicrophone(int i, int microphone); // 0 .. 4
    void SetSlotMicPosition(int i, int position);  // 0 .. 4
    void SetSlotSize(int i, float x);
    void SetSlotVolume(int i, float x);
    void SetSlotPan(int i, float x);
    void SetSlotPhase(int i, bool inverted);
    void SetSlotRoom(int i, float x);
    void SetSlotDistance(int i, float x);
    void SetSlotBass(int i, float x);
    void SetSlotTreble(int i, float x);
    void SetMasterVolume(float x);

    struct PeakLevels {
        float left, right;
    };
    PeakLevels GetPeakLevels() const;
    void ResetPeakLevels() { resetPeaks = true; }
    // The owner's volume learning: while set, Process records the block's peak at the master target and raw.
    void SetLearn(bool on) { learn = on; }
    float LearnPeak() const { return learnPeak; }
    float LearnRawPeak() const { return learnRawPeak; }

    int ActiveSlotCount() const { return activeCount; }
    bool IsSlotOn(int i) const { return Valid(i) && slots[i].on; }
    int SlotEntry(int i) const { return Valid(i) ? slots[i].entry : -1; }
    // The delay of an active slot in samples (the current value of its ramp), -1 for an inactive one.
    float SlotDelay(int i) const;

    static std::u16string FormatCabinetName(float x);
    static std::u16string FormatMasterVolume(float x);
    static std::u16string FormatToneGain(float x);
    static std::u16string FormatDistance(float x);
    static std::u16string FormatSize(float x);
    static const char* MicrophoneName(int microphone);
    static const char* PositionName(int position);

    // in and out: two channel pointers each; the input is read as its mono sum.
    void Process(const float* const* in, float* const* out, int frames);
    void ProcessControl();

protected:
    bool DoInit() override;
    void DoRelease() override;
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    static constexpr int kStages = 6; // four lanes of six stages hold the 23 sections and one identity
    static constexpr float kMaxDistanceSeconds = 0.015f;
    static constexpr float kRampSeconds = 0.05f;
    enum GainLane { kLeft = 0, kRoomLeft = 1, kRight = 2, kRoomRight = 3 };

    struct SlotParameters {
        bool on = false;
        int cabinet = 0, microphone = 0, position = 0;
        float volume = 0.0f, pan = 0.5f, phase = 1.0f, room = 0.0f, size = 1.0f, distance = 0.0f;
        float bass = 1.0f, treble = 1.0f;
        int entry = -1;
        bool swapPending = false;
        bool designNeeded = false;
        float gain = 0.0f;     // entry gain times the sections' gains, sign-corrected
        float toneGain = 1.0f; // gain of the bass/treble section
        int state = -1;        // position in the active list, -1 when off
    };

    // The processing state of an active slot.
    struct alignas(16) SlotState {
        Float4 b1[kStages], b2[kStages], na1[kStages], na2[kStages]; // lane l, stage j: section 6 l + j
        Float4 s1[kStages], s2[kStages];
        Float4 pipe; // the outputs of the four lanes one frame ago
        Float4 gain, gainStep, gainTarget;
        float tone[4], toneStep[4], toneTarget[4]; // b1, b2, -a1, -a2 of the bass/treble section
        float toneS1, toneS2;
        float delay, delayStep, delayTarget;
        int slot;
        void ClearFilters();
    };

    static bool Valid(int i) { return i >= 0 && i < kSlots; }
    SlotState* StateOf(int i) { return slots[i].state >= 0 ? &states[slots[i].state] : nullptr; }
    void SelectEntry(int i);
    void Design(int i);
    void DesignTone(int i);
    void RecomputeGains();
    void UpdateRoomState();
    void UpdateDelays();
    int DelayFor(float distance) const;
    void RequestRamps() { recomputeRamps = true; }
    void ApplyAllRamps();
    void ComputeRampSteps();
    void FinishRamps();

    SlotParameters slots[kSlots];
    SlotState states[kSlots];
    int activeCount = 0;

    float masterGain = 0.0f, master = 0.0f, masterStep = 0.0f, masterTarget = 0.0f;
    float fade = 0.0f, fadeStep = 0.0f, fadeTarget = 0.0f;
    int rampBlocks = 1;
    float rampFactor = 1.0f;
    int rampCountdown = 0;
    bool recomputeRamps = false;

    std::vector<float> input;
    int inputMask = 0, inputPosition = 0;

    std::vector<float> roomA, roomB;
    int roomMask = 0, roomPosition = 0;
    int roomTaps[8] = {};
    float roomLowCut = 0.0f, roomHighCut = 0.0f;
    float roomStateA = 0.0f, roomStateB = 0.0f, roomStateHigh = 0.0f;
    bool roomEnabled = false, roomRunning = false;
    int roomDrain = 0;

    float peakLeft = 0.0f, peakRight = 0.0f;
    bool resetPeaks = false;
    bool learn = false;
    float learnPeak = 0.0f, learnRawPeak = 0.0f;
};

// "%+5.1fdB" of 40 x - 20: the slot volume's text, shared with other -20 .. +20 dB controls.
std::u16string FormatGainPlusMinus20dB(float x);

} // namespace MV::DSP
