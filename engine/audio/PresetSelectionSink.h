#pragma once
// Where the instrument sends the host's program changes: to the preset browser of the instance, which loads the
// preset of that number on a thread of its own. The audio thread calls it, so it only records the number.

namespace MV::TAV::AUDIO {

class PresetSelectionSink {
public:
    virtual ~PresetSelectionSink() = default;
    // Audio thread: never waits, allocates or takes a lock. A later number replaces one not yet taken.
    virtual void PostProgramChange(int program) noexcept = 0;
};

} // namespace MV::TAV::AUDIO
