#pragma once
// One assignment of the chosen controller: the parameter it drives, the range the controller sweeps (dragged on
// the range slider, shown in percent), whether a press toggles a switch, and a button that deletes it. A range
// drag moves the parameter's range as it goes and becomes one undo step when it ends.
//
// Threads: GUI thread only.

#include "mgl/src/Controls/Control.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"

#include <cstddef>

namespace MV::TAV::GUI {

class AELMinMaxSlider;

class ControlAssignment final : public MGL::Form, public MGL::ControlListener, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "ControlAssignment";
    static constexpr std::int32_t kFormId = 9453;
    enum ControlId : std::int32_t { kTarget = 1, kRange = 2, kRemove = 3, kToggle = 4, kSlider = 5 };
    // The range slider's place, under the target's name.
    static constexpr GP::Rect kSliderBounds{8, 22, 238, 38};

    void OnLoaded() override;
    bool OnControlEvent(std::int32_t controlId, std::uint32_t code, void* data) override;

    // Shows the layer's assignment of that index; an index past the end empties the row.
    void Show(std::size_t index);
    [[nodiscard]] std::size_t GetIndex() const { return index; }
    [[nodiscard]] AELMinMaxSlider* GetSlider() const { return slider; }

private:
    void ShowRange(float minimum, float maximum);

    std::size_t index = 0;
    AELMinMaxSlider* slider = nullptr; // the form owns it
    bool listening = false;
};

} // namespace MV::TAV::GUI
