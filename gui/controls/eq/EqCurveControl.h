#pragma once
// The base of the equaliser curve controls: a scope whose columns are the equaliser's response, with a tooltip,
// edits performed as undoable parameter records, and a part in host-automation highlighting for the parameters it
// edits. The owning view hands it the equaliser's audio unit after loading its form.
//
// Threads: GUI thread only. The curve is computed by the unit from its parameters (EqCurveSource).

#include "gui/controls/eq/EqCurveSource.h"
#include "gui/controls/hints/HintBase.h"

#include "components/framework/Parameter.h"
#include "mgl/src/Controls/ScopeControl.h"
#include "rack/database/BlockingUndoSubscriber.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace MV::TAV::COMP {
class ComponentAudioBase;
}

namespace MV::TAV::GUI {

class EqCurveControl : public HintBase<MGL::ScopeControl>, public DB::BlockingUndoSubscriber {
public:
    static constexpr std::int32_t kCurveTimer = 1;
    // The grid over the curve: faint enough to read the curve through it.
    static constexpr std::uint32_t kGridColour = 0x26FFFFFF;
    static constexpr std::uint32_t kZeroLineColour = 0x40FFFFFF;

    void SetForm(MGL::Form* form) override;
    void DetachFromForm() override;
    // The scope's curve, then the grid: 0 dB across the middle and half the range above and below it.
    void Paint(UIA::Picture& picture) override;
    [[nodiscard]] DB::Database* GetSubscriberDatabase() const override;

    // Keeps the unit, finds the control's parameters by long name and draws the first curve. With
    // `bindAutomation` the control takes part in host-automation highlighting. Null detaches.
    void SetAudio(COMP::ComponentAudioBase* unit, bool bindAutomation = true);
    [[nodiscard]] COMP::ComponentAudioBase* GetAudio() const { return audio; }
    [[nodiscard]] bool IsAutomationBound() const { return automationBound; }

    // Host automation: the bound parameters in the order of GetParameterIndex.
    [[nodiscard]] std::int32_t GetParameterIndex(std::int32_t n) const override;
    [[nodiscard]] bool IsBoundTo(std::int32_t parameter) const override;
    void SetParameterIndex(std::int32_t parameter) override;
    void SetHighlight(std::int32_t parameter, std::int32_t kind) override;
    [[nodiscard]] std::int32_t GetHighlight(std::int32_t parameter) const override;
    void DrawHighlight(UIA::Picture& picture, const GP::Region& region) override;

protected:
    // The long names of the bound parameters, in the order of GetParameterIndex.
    [[nodiscard]] virtual std::vector<std::u16string_view> BoundNames() const = 0;
    // The strip a highlighted parameter draws; empty for none.
    [[nodiscard]] virtual GP::Rect HighlightStrip(std::size_t n) const = 0;
    virtual void OnAudioSet() {}

    [[nodiscard]] COMP::FloatParameter* Bound(std::size_t n) const { return n < bound.size() ? bound[n] : nullptr; }
    [[nodiscard]] std::size_t BoundCount() const { return bound.size(); }
    [[nodiscard]] std::int32_t AutomationIndexOf(const COMP::ParameterBase* parameter) const;
    [[nodiscard]] EqCurveSource* Source() const { return source; }
    // Fills the columns from the unit (nothing without one) and redraws.
    void RecomputeCurve();
    // One undoable edit each; false when nothing was recorded.
    bool SubmitValue(COMP::FloatParameter* parameter, float value);
    bool SubmitPair(COMP::FloatParameter* first, float firstValue, COMP::FloatParameter* second, float secondValue);
    // The value of a pointer's height: 1 at the top, 0 at the bottom, limited to them.
    [[nodiscard]] float GainAt(std::int32_t y) const;

private:
    COMP::ComponentAudioBase* audio = nullptr;
    EqCurveSource* source = nullptr;
    std::vector<COMP::FloatParameter*> bound;
    std::vector<std::int32_t> highlights;
    bool automationBound = false;
};

} // namespace MV::TAV::GUI
