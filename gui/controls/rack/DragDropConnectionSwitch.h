#pragma once
// The connection handle of a modulator's view. Dragged onto a parameter control it offers the modulator as a
// modulation source (the target makes the connection); a right press opens the modulator's menu of targets.

#include "gui/controls/hints/HintControls.h"

#include "components/framework/ui/DragPayloads.h"
#include "rack/database/Database.h"

namespace MV::TAV::COMP {
class Modulator;
}

namespace MV::TAV::GUI {

class DragDropConnectionSwitch final : public HintSwitch, public DB::DatabaseOwner {
public:
    static constexpr const char* kClassName = "DragDropConnectionSwitch";

    [[nodiscard]] static std::uint32_t GetFormatId() {
        return UIA::GetInternalFormatId(DragDropModulationConnectionData::kFormatName);
    }

    bool HandleEvent(std::uint32_t code, void* data) override;
    // Set by the owning view: the first modulation output of the modulator's unit.
    void SetSource(COMP::Modulator* source) { connectionData.source = source; }
    [[nodiscard]] COMP::Modulator* GetSource() const { return connectionData.source; }
    // The drag payload: the modulation source the switch stands for.
    [[nodiscard]] DragDropModulationConnectionData& GetConnectionData() { return connectionData; }

private:
    DragDropModulationConnectionData connectionData;
};

} // namespace MV::TAV::GUI
