#pragma once
// The rack's own clock: an object that stands in for the host's transport while it runs free, so that every unit
// that follows the host's time follows it instead. The metronome is one; the rack's compiled chain names it. A clock
// that also listens to the rack's time passes over the records it made itself.

#include "dsp/base/TransportInfo.h"

namespace MV::TAV::AUDIO {

class TransportClock {
public:
    // Audio thread, before each sub-block's chain runs. True, with `out` filled, while the clock stands in for the
    // host, whose record for the block is `host`; false while the host's record rules.
    [[nodiscard]] virtual bool FillClockTransport(const DSP::TransportInfo& host, DSP::TransportInfo& out) const = 0;

    // Of the record FillClockTransport fills, what the rack's dispatcher keeps for the listeners that join later.
    struct Reading {
        bool playing = false;
        float tempo = 0.0f;
        double position = 0.0;
    };
    // Audio thread: FillClockTransport's answer, with only those values of its record, for a record that no listener
    // but the clock would hear.
    [[nodiscard]] virtual bool ReadClock(const DSP::TransportInfo& host, Reading& out) const = 0;

protected:
    ~TransportClock() = default;
};

} // namespace MV::TAV::AUDIO
