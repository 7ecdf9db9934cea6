#pragma once
// What the foot controllers need of layers above them, as two small interfaces that those layers implement and
// hand to the rack's manager: the editor that shows the on-screen controllers, and the preset browser whose
// current preset number the display shows. Without either the controllers work on: the panel's buttons do
// nothing and the display shows no number.

#include <optional>

namespace MV::TAV::COMP {

// The open editor, for the on-screen controllers' buttons and markers. GUI thread only.
class FootControllerPanelHost {
public:
    // The assignment editor above the on-screen controller.
    [[nodiscard]] virtual bool IsAssignmentVisible() const = 0;
    virtual void SetAssignmentVisible(bool visible) = 0;
    // Hides or shows the on-screen controller.
    virtual void ToggleFootControllerPanel() = 0;
    // The preferences at their controller page.
    virtual void ShowControllerPreferences() = 0;
    // The controller (an entry of the assignment layer's controller list) that the assignment editor shows; -1
    // for none.
    virtual void SelectController(int entry) = 0;
    [[nodiscard]] virtual int GetSelectedController() const = 0;

protected:
    ~FootControllerPanelHost() = default;
};

// The preset browser's number of the current preset. Called from the GUI thread and the manager's update thread.
class PresetNumberSource {
public:
    static constexpr int kNoPreset = -1;
    // kNoPreset while no preset is current; nothing while the browser cannot place the current preset (the
    // display then keeps what it shows).
    [[nodiscard]] virtual std::optional<int> CurrentPresetNumber() const = 0;

protected:
    ~PresetNumberSource() = default;
};

} // namespace MV::TAV::COMP
