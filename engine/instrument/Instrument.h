#pragma once
// The boundary between a host adapter and the audio class: the host side (InterfaceBase) and the instrument side
// (IInstrument). The adapter owns the instrument, calls Render on the host's audio thread and everything else on
// the host's main thread; the instrument never calls back into the host from the audio thread.

#include "dsp/base/TransportInfo.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace MV::AB {

enum class InstrumentEventType : std::int32_t {
    Midi = 1,       // a channel message, status below 0xF0
    Automation = 3, // a host automation value for one automation slot
};

struct InstrumentEvent {
    InstrumentEventType type = InstrumentEventType::Midi;
    std::int32_t offset = 0; // frame within the block
    std::int32_t parameter = 0;
    float value = 0.0f; // automation: normalised 0..1
    std::uint8_t midi[3] = {};
};

enum class ParameterInfoChange : int { Value = 0, All = 1 };

// What the instrument may ask of its host, from the main thread.
class InterfaceBase {
public:
    // The parameter set or a parameter's text changed; -1 means all parameters.
    virtual void ParameterInfoChanged(long parameter, ParameterInfoChange kind) = 0;
    // An edit of an automation slot made in the editor: touch, set, release.
    virtual void BeginEdit(int slot) = 0;
    virtual void SetEditValue(int slot, float normalised) = 0;
    virtual void EndEdit(int slot) = 0;
    // The latency the instrument adds changed (frames at the instrument's rate).
    virtual void LatencyChanged(int frames) = 0;
    // A message for the user, shown by the host or written to its log.
    virtual void ReportMessage(const std::u16string& text) = 0;

protected:
    ~InterfaceBase() = default;
};

struct InstrumentLayout {
    int inputChannels = 1;
    int outputChannels = 2;
};

class IInstrument {
public:
    static constexpr int kMaxBlockFrames = 8192;
    // The host rates the instrument runs at, in Hz: below the lowest its filters have no room, above the highest its
    // lines would take more memory than any host gives a plug-in.
    static constexpr double kLowestSampleRate = 8000.0;
    static constexpr double kHighestSampleRate = 384000.0;
    [[nodiscard]] static constexpr bool RunsAt(double rate) {
        return rate >= kLowestSampleRate && rate <= kHighestSampleRate;
    }

    virtual ~IInstrument() = default;

    // Main thread. The host interface outlives the instrument.
    [[nodiscard]] virtual bool Initialize(InterfaceBase* host, const InstrumentLayout& layout) = 0;
    // A rate the instrument does not run at (RunsAt) is ignored.
    virtual void SetSampleRate(double rate) = 0;
    // Between Activate and Deactivate, Render may be called.
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;

    // Audio thread: never waits. `events` are ordered by offset; frames is 1 .. kMaxBlockFrames; inputs and outputs
    // may be the same buffers.
    virtual void Render(const float* const* inputs, float* const* outputs, int frames,
                        std::span<const InstrumentEvent> events, const DSP::TransportInfo& transport) = 0;
    // Called instead of Render while the host bypasses the plug-in, with the frames passed through.
    virtual void EnterBypass() = 0;
    virtual void LeaveBypass() = 0;
    // Audio thread, before each Render: the host interface's measured load in percent (0 .. 100).
    virtual void SetLoad(float percent) = 0;
    // Audio thread, before each Render: whether the host runs faster or slower than real time (an export), so
    // that the load says nothing of what a listener would hear.
    virtual void SetFreeWheeling(bool /*on*/) {}

    virtual int GetLatency() const = 0;
    virtual int GetAutomationSlotCount() const = 0;
    virtual std::u16string GetAutomationSlotName(int slot) const = 0;

    // The sound as a document: the same bytes for the same rack. ReadState refuses damaged bytes with a message and
    // leaves the running sound as it was.
    [[nodiscard]] virtual bool WriteState(std::vector<std::byte>& bytes) = 0;
    [[nodiscard]] virtual bool ReadState(std::span<const std::byte> bytes, std::u16string& error) = 0;
    // Work that must not run on the audio thread and needs no editor (a controller just learned, removed components
    // to delete). Any thread may ask; the host runs it from its idle or worker thread, or around its main-thread
    // calls.
    [[nodiscard]] virtual bool HasPendingWork() const { return false; }
    virtual void RunPendingWork() {}
};

} // namespace MV::AB
