/*
 * Adds the hide entry to a menu that is being shown, behind a separator when other entries precede
 * it.
 */
#include "components/modulators/tools/HideEntry.h"

#include "gp/locale/TranslationTable.h"

namespace MV::TAV::COMP {

bool AddHideEntry(ContextMenu& menu, bool built) {
    if (!built) return false;
    if (!menu.empty()) menu.push_back({.separator = true});
    menu.push_back({.id = kHideToolEntry, .text = GP::GetApplicationTranslationTable().TranslateW("hide")});
    return true;
}

} // namespace MV::TAV::COMP
