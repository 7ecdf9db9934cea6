/*
 * Fills the drop-down with "All" and the bank categories, so an entry's index doubles as its
 * category number. SetForm clears the menu first, so that another call does not add the entries
 * twice.
 */
#include "browser/bankpage/BankListHeaderMenu.h"

#include "browser/bankpage/BankListControl.h"
#include "gp/locale/TranslationTable.h"

namespace MV::TAV::GUI {

void BankListHeaderMenu::SetForm(MGL::Form* form) {
    ButtonMenuControl::SetForm(form);
    MGL::PopupMenu& menu = GetMenu();
    menu.RemoveAllItems();
    (void)menu.AppendItem(GP::GetApplicationTranslationTable().TranslateW("All"), nullptr, 0);
    for (std::int32_t category = 1; category <= BankListControl::kCategoryCount; ++category)
        (void)menu.AppendItem(BankListControl::CategoryName(category), nullptr, category);
    SetCaptionFollowsSelection(true);
    SetSelectedItem(0);
}

// A number outside 0 to kCategoryCount falls back to "All": 12 selects entry 0.
void BankListHeaderMenu::SetCategoryFilter(std::int32_t category) {
    SetSelectedItem(category >= 0 && category <= BankListControl::kCategoryCount ? category : 0);
    Invalidate(0);
}

} // namespace MV::TAV::GUI
