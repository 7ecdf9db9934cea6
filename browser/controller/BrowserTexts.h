#pragma once
// The item attributes the controller reads and writes, and the translation of the texts it shows.

#include "gp/locale/TranslationTable.h"

#include <string>
#include <string_view>

namespace MV::TAV::GUI::BrowserTexts {

inline constexpr std::u16string_view kName = u"Name";
inline constexpr std::u16string_view kAuthor = u"Author";
inline constexpr std::u16string_view kComment = u"Comment";
inline constexpr std::u16string_view kVendor = u"Vendor";
inline constexpr std::u16string_view kItemType = u"__ITEM_TYPE";
inline constexpr std::u16string_view kModificationDate = u"__MODIFICATION_DATE";

// Through the "application" table; the English text where it has none.
inline std::u16string Translate(const char* text) {
    return GP::GetApplicationTranslationTable().TranslateW(text);
}

} // namespace MV::TAV::GUI::BrowserTexts
