#pragma once
// A compiled processing chain: the audio units in the order the audio thread runs them. The fixed stages run in
// their order of creation around the user's chain: those placed before it (the input stage), the user's
// components, those placed after it (the output stage). The modulation stage's control callback runs after every
// other unit's, once per control step, so the modulators' new values reach their targets before the step's audio.
// Built on the compiling thread, then read only by the audio thread; it never changes once installed.

#include "engine/rack/ChainUnit.h"

#include <memory>
#include <span>
#include <vector>

namespace MV::TAV::AUDIO {

enum class FixedPlace { BeforeUser, AfterUser };

class ProcessingChain {
public:
    void AddFixed(ChainUnit& unit, FixedPlace place);
    void AddUser(ChainUnit& unit);
    // Keeps a unit for as long as the chain lives (a routing step) and hands it back for one of the Add calls.
    ChainUnit& Keep(std::unique_ptr<ChainUnit> unit);
    // One of the chain's units that may stand in for the host's transport (the metronome); null for none.
    void SetClock(ChainUnit* unit) {
        clock = unit != nullptr ? unit->GetTransportClock() : nullptr;
        clockListener = clock != nullptr ? unit->GetTimeInfoListener() : nullptr;
    }
    void SetModulation(ChainUnit* unit) { modulation = unit; }
    // Orders the units for the audio thread; call once after the last Add.
    void Seal();

    // In run order; valid after Seal.
    [[nodiscard]] std::span<ChainUnit* const> Units() const { return units; }
    // A unit with a process step and the words of its rest, kept together so that a segment's test of a resting
    // unit reads no more than the words themselves.
    struct ProcessStep {
        ChainUnit* unit;
        const bool* resting;
        const std::atomic<bool>* pending;
        [[nodiscard]] bool Resting() const { return *resting && !pending->load(std::memory_order_acquire); }
    };
    // The units with a process step, in run order: what a segment runs.
    [[nodiscard]] std::span<const ProcessStep> ProcessSteps() const { return processSteps; }
    [[nodiscard]] std::span<ChainUnit* const> ControllerUnits() const { return controllerUnits; }
    // The clock unit's object and the listener through which it hears the rack's time, found as the chain is built.
    [[nodiscard]] const TransportClock* Clock() const { return clock; }
    [[nodiscard]] const DSP::TimeInfoListener* ClockListener() const { return clockListener; }
    [[nodiscard]] ChainUnit* Modulation() const { return modulation; }
    [[nodiscard]] bool Contains(const ChainUnit* unit) const;
    // Every unit the chain runs, in the order of their control callbacks.
    template <class F>
    void ForEachUnit(F f) const {
        for (ChainUnit* u : units)
            f(*u);
        if (modulation != nullptr) f(*modulation);
    }

private:
    std::vector<ChainUnit*> before, user, after;
    std::vector<std::unique_ptr<ChainUnit>> kept;
    std::vector<ChainUnit*> units;
    std::vector<ProcessStep> processSteps;
    std::vector<ChainUnit*> controllerUnits;
    ChainUnit* modulation = nullptr;
    const TransportClock* clock = nullptr;
    const DSP::TimeInfoListener* clockListener = nullptr;
};

} // namespace MV::TAV::AUDIO
