#pragma once
// The break-point envelope the envelope editor works on. Its owner (the envelope modulator) keeps one of these as
// the editing side of its envelope and hands each edited state to its audio side through Publish; the audio side
// never reads these points, so the editor may insert and erase freely. GUI thread only.

#include <cstdint>
#include <vector>

namespace MV::TAV::GUI {

struct EnvelopePoint {
    float duration = 1.0f; // milliseconds from the previous point (from 0 for the first), 1 .. 999999
    float level = 0.0f;    // -1 .. 1
    float curve = 0.5f;    // shape of the segment that ends here, 0.05 .. 0.999; 0.5 is straight
    bool locked = false;   // neither moved in time nor deleted
};

enum class EnvelopeEditMode : std::uint8_t {
    Fixed = 0, // moving a point leaves the next point where it is
    Slide = 1, // moving a point moves every later point with it
};

class EnvelopeData {
public:
    static constexpr float kMinDuration = 1.0f;
    static constexpr float kMaxDuration = 999999.0f;

    virtual ~EnvelopeData() = default;

    // Called by the editor after each edit of the points or the loop, before it tells its listeners. True when
    // the owner took them; false leaves its audio side as it was.
    virtual bool Publish() { return true; }

    std::vector<EnvelopePoint> points;
    int loopStart = 0; // point indices
    int loopEnd = 1;
    // The editor's view, kept here so that a new editor shows the same: milliseconds per pixel (a value below the
    // editor's smallest asks it to fit the points) and the time at the left edge.
    float scale = 1.0f;
    float offset = 0.0f;
    bool changed = false; // set by the owner when the points changed elsewhere; the editor redraws and clears it
    bool synced = false;  // tempo-synced display: beat grid and snapping
    EnvelopeEditMode editMode = EnvelopeEditMode::Slide;
};

} // namespace MV::TAV::GUI
