#pragma once
// What the tuner displays read of the tuner's processing object. The audio thread writes these values after every
// control step; the GUI thread reads them on its timer, so every answer is a single atomic word and needs no lock.

namespace MV::TAV::GUI {

class TunerDisplaySource {
public:
    virtual ~TunerDisplaySource() = default;
    // The strobe's phase, -1 .. 1.
    [[nodiscard]] virtual float GetStrobePhase() const = 0;
    // True while the display shows the moving strobe, false for the cents needle.
    [[nodiscard]] virtual bool IsStrobeShown() const = 0;
    // Semitones added to the detected note before it is named.
    [[nodiscard]] virtual int GetDisplayTranspose() const = 0;
};

} // namespace MV::TAV::GUI
