#pragma once
// Where the instrument sends the host's program changes: to the preset browser of the instance, which loads the
// preset of that number on a thread of its own. The audio thread calls it, so it only records the number. The
// browser also hears when a preset from elsewhere replaced its sound, and when a saved state did, so that it shows
// the tag path kept there.

namespace MV::TAV::AUDIO {

class PresetSelectionSink {
public:
    virtual ~PresetSelectionSink() = default;
    // Audio thread: never waits, allocates or takes a lock. A later number replaces one not yet taken.
    virtual void PostProgramChange(int program) noexcept = 0;
    // Any thread but the audio thread, the instrument's lock not held: the instrument loaded a preset handed to it
    // (a bank's), which replaced whatever the sink had loaded. A load of the sink's own follows with its own news.
    virtual void OnPresetReplaced() {}
    // The thread of the host's restore (never the audio thread), once the state is read; its "active-tag-path" is
    // in the current preset by then. The undo history's sound changes are no restore and do not come here.
    virtual void OnStateRestored() {}
};

} // namespace MV::TAV::AUDIO
