/*
 * Turns raw setting texts into usable values. Defaults go in first, since they may themselves name
 * variables; expansion then replaces those names. The crop text is parsed separately, with one
 * parser serving both the run and the dialog.
 */
#include "installer/Settings.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace MV::INSTALLER {

void ApplyDefaults(StateList& state) {
    for (const auto& [name, fallback] :
         {std::pair{kSourceSetting, kSourceDefault}, std::pair{kDestinationSetting, kDestinationDefault},
          std::pair{kStatusSetting, kFileKey}}) {
        // Indexing inserts an absent name, so absent and empty settings take the same path.
        std::string& value = state[name];
        if (value.empty()) value = fallback;
    }
}

void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement) {
    if (search.empty()) return;
    std::size_t at = 0;
    while ((at = text.find(search, at)) != std::string::npos) {
        text.replace(at, search.size(), replacement);
        at += replacement.size();
    }
}

std::string ExpandVariables(std::string value, const StateList& variables) {
    // The reverse does not chain: with A=x and B=$A$, "$B$" ends as "$A$", because A has already
    // had its turn.
    for (const auto& [name, replacement] : variables)
        ReplaceAll(value, "$" + name + "$", replacement);
    return value;
}

std::int32_t ParseLeadingInteger(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Accumulated as a 64-bit magnitude and clamped, so that a long run of digits cannot overflow.
    std::int64_t magnitude = 0;
    constexpr std::int64_t kLimit = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    // Stopping at the limit keeps the product far inside 64 bits.
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        if (magnitude < kLimit) magnitude = magnitude * 10 + (text[at] - '0');
    if (magnitude > kLimit) magnitude = kLimit;
    // 2147483648 gives 2147483647, but -2147483648 is kept exactly.
    const std::int64_t value = negative ? -magnitude : std::min(magnitude, kLimit - 1);
    return static_cast<std::int32_t>(value);
}

std::uint32_t ParseFolderCrop(std::string_view text) {
    // "-1" becomes 4294967295.
    return text.empty() ? 0u : static_cast<std::uint32_t>(ParseLeadingInteger(text));
}

} // namespace MV::INSTALLER
