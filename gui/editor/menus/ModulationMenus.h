#pragma once
// What the two context menus of real-time control show and do, apart from the popup that shows them: the menu of a
// parameter control ("Learn", "Clear Controllers", "Clear Modifiers", its host automation number) and the menu of a
// modulator's connection handle, one row per parameter it drives with an amount editor. Every change goes through
// the databases' undoable operations.
//
// Threads: GUI thread.

#include <cstdint>
#include <string>
#include <vector>

namespace MV::TAV::COMP {
class Modulator;
class ParameterBase;
} // namespace MV::TAV::COMP

namespace MV::TAV::DB {
class Database;
}

namespace MV::MGL {
class Form;
}

namespace MV::TAV::GUI {

// The amount editors of a row: a slider that moves on the square root of the amount, so that small amounts get
// most of its travel, and a value in percent.
namespace ModulationAmount {
[[nodiscard]] float ToSlider(float amount);
[[nodiscard]] float FromSlider(float slider);
[[nodiscard]] float ToPercent(float amount);
[[nodiscard]] float FromPercent(float percent);
} // namespace ModulationAmount

// The parameter menu's entries by index: Learn 0, Clear Controllers 2, Clear Modifiers 3, the host automation
// number 5; 1 and 4 are separators. Only an assignable parameter has entries; the foot controller's own
// parameters have no menu at all.
enum class RealTimeControlEntry : std::int32_t {
    Learn = 0,
    ClearControllers = 2,
    ClearModifiers = 3,
    HostAutomationId = 5,
};

struct MenuLine {
    std::u16string text; // empty for a separator
    std::int32_t index = -1;
    bool selectable = true;
};

class RealTimeControlMenuModel {
public:
    static constexpr int kFootControllerType = 83000;

    // False when the parameter has no menu.
    [[nodiscard]] static bool HasMenu(const COMP::ParameterBase& parameter);
    [[nodiscard]] static std::vector<MenuLine> BuildEntries(DB::Database& db, const COMP::ParameterBase& parameter);
    // The entry's action; false for an index without one.
    static bool Activate(DB::Database& db, COMP::ParameterBase& parameter, std::int32_t index);
};

// One row of a modulator's menu.
struct ModulationRow {
    std::u16string text; // "<component type>: <parameter>"
    COMP::ParameterBase* target = nullptr;
    float amount = 0.0f;
};

class ModulatorMenuModel {
public:
    static constexpr const char* kNoTargets = "No targets assigned";
    // The row form and its controls: the target's name, the amount in percent, the slider.
    static constexpr std::int32_t kRowFormId = 360;
    static constexpr std::int32_t kRowNameId = 1;
    static constexpr std::int32_t kRowPercentId = 5;
    static constexpr std::int32_t kRowSliderId = 18;

    // Shows the row in a row form.
    static void FillRowForm(MGL::Form& rowForm, const ModulationRow& row);
    // The amount a row form's control now gives; false for a control that is not an amount editor.
    [[nodiscard]] static bool AmountFromRowControl(const MGL::Form& rowForm, std::int32_t controlId, float& amount);

    // The parameters the modulator drives, as the modulation database has them now.
    [[nodiscard]] static std::vector<ModulationRow> BuildRows(DB::Database& db, const COMP::Modulator& source);
    // A row's new amount, from its slider or its percent value; 0 removes the connection.
    static void SetAmount(DB::Database& db, COMP::Modulator& source, ModulationRow& row, float amount);
};

} // namespace MV::TAV::GUI
