#pragma once
// What the faces of the amplifiers and cabinets add to a plain table view. A drop-down of named choices (an
// amplifier's modes, cabinets, microphones, positions, set-ups) takes its entries from the parameter's own value
// texts, so that a name is written once, beside the parameter; a cabinet's volume follows its learn button.

#include "components/framework/ui/ViewTable.h"

#include <cstdint>
#include <string_view>

namespace MV::TAV::COMP {

// The parameter of the learn button.
inline constexpr std::u16string_view kLearnVolumeName = u"Learn Volume";

// Fills the drop-down of that id with the texts of the choice parameter's values 0 .. last, then shows the
// parameter's value on it. Nothing happens without the control or the parameter.
void FillChoiceMenu(ComponentUI& view, std::int32_t controlId, std::u16string_view longName, int last);

// A table view whose drop-downs list named choices: each entry of Choices is {control id, long name, last value}.
struct ChoiceMenu {
    std::int32_t controlId = 0;
    std::u16string_view parameter;
    int last = 0;
};

// While a cabinet learns its level it sets its own volume and takes no other: the volume control is shown out of
// use until the learn button pops out again.
void ShowLearning(ComponentUI& view, std::int32_t volumeControl);

// A cabinet unit whose output the face's two meters show: the highest level of a channel (0 left, 1 right) since
// the last take, which resets it. The meters' thread.
class CabinetMeterSource {
public:
    virtual ~CabinetMeterSource() = default;
    [[nodiscard]] virtual float TakePeak(int channel) = 0;
};
inline constexpr std::int32_t kCabinetLeftMeter = 51;
inline constexpr std::int32_t kCabinetRightMeter = 52;
// Each tick: the meters of a cabinet's face take the unit's levels. Nothing happens without them.
void ShowCabinetMeters(ComponentUI& view);
[[nodiscard]] bool IsLearnVolume(const ParameterBase& parameter);

// A cabinet's table view: its drop-downs list named choices (each entry of Choices is {control id, long name, last
// value}), and with a volume control id it follows the learn button and shows the output on its meters.
template <const ViewRow& Row, const auto& Choices, std::int32_t VolumeControl = -1>
class ChoiceTableView : public TableView<Row> {
public:
    void BindControls() override {
        for (const ChoiceMenu& c : Choices)
            FillChoiceMenu(*this, c.controlId, c.parameter, c.last);
        TableView<Row>::BindControls();
        if constexpr (VolumeControl >= 0) ShowLearning(*this, VolumeControl);
    }
    void OnParameterChanged(ParameterBase& parameter) override {
        if constexpr (VolumeControl >= 0)
            if (IsLearnVolume(parameter)) ShowLearning(*this, VolumeControl);
    }

protected:
    // The learn button pops out by itself, without a change report: each tick looks again.
    void OnTimer(std::int32_t elapsed) override {
        TableView<Row>::OnTimer(elapsed);
        if constexpr (VolumeControl >= 0) {
            ShowLearning(*this, VolumeControl);
            ShowCabinetMeters(*this);
        }
    }
};

} // namespace MV::TAV::COMP
