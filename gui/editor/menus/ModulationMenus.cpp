/*
 * Holds the logic behind the real-time control menus: it lists what a parameter or modulator
 * offers and carries a choice or a new amount back to the databases. For a parameter, BuildEntries
 * gives the lines and Activate takes back the index of the chosen one. For a modulator, BuildRows
 * copies the current connections into rows, FillRowForm shows a row, AmountFromRowControl reads an
 * edit and SetAmount stores it. The functions keep no state between calls, so rows go out of date
 * when connections change elsewhere and have to be built again.
 */
#include "gui/editor/menus/ModulationMenus.h"

#include "components/framework/Component.h"
#include "components/framework/Parameter.h"
#include "gp/locale/TranslationTable.h"
#include "mgl/src/Controls/LabelControl.h"
#include "mgl/src/Controls/SelectorControl.h"
#include "mgl/src/Controls/ValueEditControl.h"
#include "mgl/src/Forms/Form.h"
#include "rack/database/Database.h"
#include "rack/databases/AELayer.h"
#include "rack/databases/HostAutomationDB.h"
#include "rack/databases/ModulationDatabase.h"
#include "rack/databases/RealTimeControlDB.h"

#include <cmath>

namespace MV::TAV::GUI {

namespace {

std::u16string Translated(const char* key) {
    return GP::GetApplicationTranslationTable().TranslateW(key);
}

// "%1%" in the translated text replaced by the value.
std::u16string Formatted(const char* key, std::int32_t value) {
    std::u16string text = Translated(key);
    // The number holds only ASCII digits and perhaps a minus sign, so copying it char by char into
    // UTF-16 is correct.
    const std::string number = std::to_string(value);
    const std::u16string placeholder = u"%1%";
    // Only the first placeholder is replaced; a translation without one is returned as it is,
    // without the number.
    if (const auto at = text.find(placeholder); at != std::u16string::npos)
        text.replace(at, placeholder.size(), std::u16string(number.begin(), number.end()));
    return text;
}

// Zero counts as positive. The factor is never 0, but the conversions below still give 0 for 0
// because they multiply by the value itself.
float Sign(float x) {
    return x < 0.0f ? -1.0f : 1.0f;
}

} // namespace

// The root is taken of the magnitude and the sign put back, since the root of a negative number
// would be NaN: 0.25 gives 0.5 and -0.25 gives -0.5.
float ModulationAmount::ToSlider(float amount) {
    return Sign(amount) * std::sqrt(std::fabs(amount));
}

// The inverse of ToSlider. Squaring loses the sign, so it is multiplied in again: -0.5 gives
// -0.25.
float ModulationAmount::FromSlider(float slider) {
    return Sign(slider) * slider * slider;
}

float ModulationAmount::ToPercent(float amount) {
    return amount * 100.0f;
}

float ModulationAmount::FromPercent(float percent) {
    return percent * 0.01f;
}

bool RealTimeControlMenuModel::HasMenu(const COMP::ParameterBase& parameter) {
    const COMP::Component* owner = parameter.GetOwner();
    // A parameter without an owner does have a menu; only one owned by a foot controller has none.
    return owner == nullptr || owner->GetTypeId() != kFootControllerType;
}

std::vector<MenuLine> RealTimeControlMenuModel::BuildEntries(DB::Database& db, const COMP::ParameterBase& parameter) {
    std::vector<MenuLine> lines;
    if (!HasMenu(parameter) || !parameter.HasFlag(COMP::ParameterFlag::kAutomatable)) return lines;
    // The order of the lines has to match their indices, because RealTimeControlMenu passes the
    // position of the chosen entry to Activate. A line added in between would shift the later
    // actions.
    lines.push_back({Translated("Learn"), static_cast<std::int32_t>(RealTimeControlEntry::Learn)});
    lines.push_back({{}, 1, false});
    lines.push_back(
        {Translated("Clear Controllers"), static_cast<std::int32_t>(RealTimeControlEntry::ClearControllers)});
    lines.push_back({Translated("Clear Modifiers"), static_cast<std::int32_t>(RealTimeControlEntry::ClearModifiers)});
    DB::RealTimeControlDB* rt = db.GetRealTimeControlDB();
    const int slot = rt != nullptr ? rt->GetHostAutomation().GetAutomationIndex(parameter) : -1;
    // Slots count from 0 and are shown from 1, so slot 0 reads as ID 1. With a negative slot, the
    // separator and this line are both left out, and the list ends at index 3.
    if (slot >= 0) {
        lines.push_back({{}, 4, false});
        lines.push_back({Formatted("Host Automation ID: %1%", slot + 1),
                         static_cast<std::int32_t>(RealTimeControlEntry::HostAutomationId)});
    }
    return lines;
}

bool RealTimeControlMenuModel::Activate(DB::Database& db, COMP::ParameterBase& parameter, std::int32_t index) {
    DB::RealTimeControlDB* rt = db.GetRealTimeControlDB();
    if (rt == nullptr) return false;
    // The enum has a fixed underlying type, so casting any index is well defined. The separators 1
    // and 4 and the host automation number 5 fall through to the default and change nothing.
    switch (static_cast<RealTimeControlEntry>(index)) {
    case RealTimeControlEntry::Learn:
        // Only marks the parameter as the one to be learned; no controller is assigned to it here.
        rt->GetLayer().SetLearnTarget(&parameter);
        return true;
    case RealTimeControlEntry::ClearControllers:
        rt->GetLayer().ClearAssignments(parameter);
        return true;
    case RealTimeControlEntry::ClearModifiers:
        rt->GetModulation().RemoveConnectionsTo(parameter);
        return true;
    default:
        return false;
    }
}

std::vector<ModulationRow> ModulatorMenuModel::BuildRows(DB::Database& db, const COMP::Modulator& source) {
    std::vector<ModulationRow> rows;
    DB::RealTimeControlDB* rt = db.GetRealTimeControlDB();
    if (rt == nullptr) return rows;
    for (const DB::ModulationDatabase::Connection& c : rt->GetModulation().GetConnectionsFrom(source)) {
        const COMP::Component* owner = c.target->GetOwner();
        const std::u16string* type = owner != nullptr ? db.GetTypeName(owner->GetTypeId()) : nullptr;
        // With no owner or an unknown type, the text starts with the colon. The row keeps a
        // pointer to the target, not a copy, so that SetAmount can address the same parameter.
        rows.push_back(
            {(type != nullptr ? *type : std::u16string()) + u": " + c.target->GetLongName(), c.target, c.amount});
    }
    return rows;
}

// Sets both editors from the one amount so that they agree: 0.25 puts the slider at 0.5 and the
// value at 25 percent. A control that is absent or of another class is skipped.
void ModulatorMenuModel::FillRowForm(MGL::Form& rowForm, const ModulationRow& row) {
    if (auto* slider = dynamic_cast<MGL::SelectorControl*>(rowForm.GetControl(kRowSliderId)))
        slider->SetValue(ModulationAmount::ToSlider(row.amount));
    if (auto* percent = dynamic_cast<MGL::ValueEditControl*>(rowForm.GetControl(kRowPercentId)))
        percent->SetValue(MGL::Value::MakeFloat(ModulationAmount::ToPercent(row.amount)), false);
    if (auto* name = dynamic_cast<MGL::LabelControl*>(rowForm.GetControl(kRowNameId))) name->SetText(row.text);
}

// Converts from the scale of the control that was changed: slider 0.5 and 25 percent both give
// 0.25. When it returns false, the amount is left untouched.
bool ModulatorMenuModel::AmountFromRowControl(const MGL::Form& rowForm, std::int32_t controlId, float& amount) {
    if (controlId == kRowSliderId)
        if (auto* slider = dynamic_cast<MGL::SelectorControl*>(rowForm.GetControl(kRowSliderId))) {
            amount = ModulationAmount::FromSlider(slider->GetValue());
            return true;
        }
    if (controlId == kRowPercentId)
        if (auto* percent = dynamic_cast<MGL::ValueEditControl*>(rowForm.GetControl(kRowPercentId))) {
            amount = ModulationAmount::FromPercent(static_cast<float>(percent->GetValue().GetAsDouble()));
            return true;
        }
    return false;
}

void ModulatorMenuModel::SetAmount(DB::Database& db, COMP::Modulator& source, ModulationRow& row, float amount) {
    DB::RealTimeControlDB* rt = db.GetRealTimeControlDB();
    // NaN and infinity are refused before they reach the database. The row then keeps its old
    // amount, so filling the form from it again shows the value still in force.
    if (rt == nullptr || row.target == nullptr || !std::isfinite(amount)) return;
    rt->GetModulation().SetConnection(source, *row.target, amount);
    row.amount = amount;
}

} // namespace MV::TAV::GUI
