#pragma once
// The tuner's main display: it polls the detected frequency, names the nearest target of the chosen tuning in a
// label, shows the deviation as cents or as arrows pointing the way to tune, switches the flat, in-tune and sharp
// indicators of its view, and draws either a moving strobe or a cents needle.
//
// Threads: GUI thread. The frequency comes through the polled parameter; the strobe phase, the display style and
// the transpose come from the tuner's processing object as single atomic words (TunerDisplaySource).

#include "components/framework/ui/CapsulePoller.h"
#include "mgl/src/Controls/Control.h"

#include "uia/picture/Picture.h"

#include <cstdint>
#include <string>

namespace MV::MGL {
class LabelControl;
}

namespace MV::TAV::COMP {
class ComponentUI;
}

namespace MV::TAV::GUI {

class TunerStrobe : public MGL::Control, public CapsulePoller {
public:
    static constexpr const char* kClassName = "TavTunerStrobe";
    static constexpr std::int32_t kPollTimer = 13088;
    // Semitones off the target that still count as in tune: 2 cents.
    static constexpr float kTolerance = 0.02f;
    // The needle stops at 45 cents either way; past the target's range the arrows take over.
    static constexpr float kNeedleLimit = 0.45f;
    static constexpr std::uint32_t kBackgroundColour = 0xFF000000;
    static constexpr std::uint32_t kBarColour = 0xFFE8A30A;
    static constexpr std::uint32_t kInTuneColour = 0xFF3F9BFF;
    // The cents scale behind the needle: a tick every 10 cents, a longer one at the target.
    static constexpr std::uint32_t kScaleColour = 0xFF3A3F48;
    static constexpr std::uint32_t kCentreColour = 0xFF7D838C;

    TunerStrobe();
    ~TunerStrobe() override;

    bool HandleEvent(std::uint32_t code, void* data) override;
    void SetBounds(const GP::Rect& rect) override;
    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] MGL::Control* GetControl() override { return this; }
    void Refresh() override { Poll(); }

    // The whole display update for a frequency in Hz; 0 or less means no pitch.
    void SetFrequency(float hz);
    // 0 .. 7; the views set it after loading their forms.
    void SetTuningMode(int mode) { tuningMode = mode; }
    void SetOwnerView(COMP::ComponentUI* view) { ownerView = view; }
    // The note label, the three indicators and the cents label of the view's form; all but the first may be null.
    void SetControls(MGL::LabelControl* note, MGL::Control* flat, MGL::Control* inTune, MGL::Control* sharp,
                     MGL::LabelControl* cents);
    // The live view's larger needle and bars.
    void SetSizes(std::int32_t markerHalf, std::int32_t barWidth);
    void SetStrobeStyle(bool strobe) { strobeStyle = strobe; }
    void SetStrobePhase(float phase) { strobePhase = phase; }
    void SetTranspose(int semitones) { transpose = semitones; }

    [[nodiscard]] int GetTuningMode() const { return tuningMode; }
    [[nodiscard]] bool IsSignalPresent() const { return signalPresent; }
    [[nodiscard]] bool IsInTune() const { return inTune; }
    [[nodiscard]] bool IsStrobeStyle() const { return strobeStyle; }
    [[nodiscard]] float GetNeedlePosition() const { return needlePosition; }
    [[nodiscard]] float GetStrobePhase() const { return strobePhase; }
    [[nodiscard]] int GetTranspose() const { return transpose; }
    [[nodiscard]] const std::u16string& GetNoteText() const { return noteText; }
    [[nodiscard]] const std::u16string& GetCentsText() const { return centsText; }
    [[nodiscard]] std::int32_t GetMarkerHalfWidth() const { return markerHalfWidth; }
    [[nodiscard]] std::int32_t GetStrobeBarWidth() const { return strobeBarWidth; }

private:
    enum class Indicator { None, Flat, InTune, Sharp };

    void Poll();
    void ShowIndicator(Indicator which);
    void SetTexts(std::u16string note, std::u16string cents);
    void DrawStrobe();
    void DrawNeedle();

    COMP::ComponentUI* ownerView = nullptr;
    int tuningMode = 0;
    int transpose = 0;
    bool strobeStyle = false;
    bool signalPresent = false;
    bool inTune = false;
    float strobePhase = 0.0f;
    std::int32_t markerHalfWidth = 6;
    std::int32_t strobeBarWidth = 8;
    float needlePosition = 0.0f;
    UIA::Picture offscreen;
    MGL::LabelControl* noteLabel = nullptr;
    MGL::Control* flatIndicator = nullptr;
    MGL::Control* inTuneIndicator = nullptr;
    MGL::Control* sharpIndicator = nullptr;
    MGL::LabelControl* centsLabel = nullptr;
    std::u16string noteText = u"-";
    std::u16string centsText = u"-";
};

} // namespace MV::TAV::GUI
