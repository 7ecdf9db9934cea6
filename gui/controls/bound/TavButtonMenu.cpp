/*
 * Converts between a parameter's value and a menu entry: polling selects the entry for the value,
 * and a user's choice is submitted as an integer.
 */
#include "gui/controls/bound/TavButtonMenu.h"

#include <algorithm>
#include <cmath>

namespace MV::TAV::GUI {

std::int32_t TavButtonMenu::EntryOfParameter() {
    const std::int32_t entries = GetMenu().GetEntryCount();
    if (entries < 2) return 0;
    // Capping at 1e9 before the cast keeps a huge float within int32. With 3 entries, 3.7 becomes
    // 3 and then 2, the last entry.
    const float value = GetCapsule()->GetValueFloat();
    if (!std::isfinite(value) || value <= 0.0f) return 0;
    return std::min(static_cast<std::int32_t>(std::min(value, 1.0e9f)), entries - 1);
}

void TavButtonMenu::Refresh() {
    if (HasCapsule()) SetSelectedItem(EntryOfParameter());
}

void TavButtonMenu::ShowParameter() {
    // Entries are compared, not raw values, so a move from 2.1 to 2.9 selects nothing anew.
    const std::int32_t entry = EntryOfParameter();
    if (static_cast<std::int32_t>(GetValue()) != entry) SetSelectedItem(entry);
}

void TavButtonMenu::OnUserChange(void* data) {
    const auto* change = static_cast<const MGL::SwitchEventData*>(data);
    if (change != nullptr) (void)SubmitInt(static_cast<std::int32_t>(change->value));
}

} // namespace MV::TAV::GUI
