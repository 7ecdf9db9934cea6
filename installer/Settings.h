#pragma once
// The action's four settings in the state list, their defaults, and the expansion of installer variables in them.
// The path defaults are references to installer variables, so an installer that sets MVPAXSOURCE and
// MVPAXDESTINATION needs no settings at all.

#include "installer/StateList.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace MV::INSTALLER {

inline constexpr const char* kSourceSetting = "MV_IA_VAR_EPAX_SOURCE";
inline constexpr const char* kDestinationSetting = "MV_IA_VAR_EPAX_DESTINATION";
inline constexpr const char* kFolderCropSetting = "MV_IA_VAR_EPAX_FOLDERCROP";
inline constexpr const char* kStatusSetting = "MV_IA_VAR_EPAX_STATUS";

inline constexpr const char* kSourceDefault = "$MVPAXSOURCE$";
inline constexpr const char* kDestinationDefault = "$MVPAXDESTINATION$";
// In the status template, the name of the file being written.
inline constexpr const char* kFileKey = "%FILE%";

// Sets the source, destination and status settings that are absent or empty to their defaults; the crop count has
// none.
void ApplyDefaults(StateList& state);

// Replaces every occurrence of search, resuming after each inserted replacement: a replacement that holds the search
// text is inserted once per occurrence that was there before. An empty search text changes nothing.
void ReplaceAll(std::string& text, std::string_view search, std::string_view replacement);

// Replaces "$NAME$" by each variable's value, one variable after the other in name order: a value inserted for an
// earlier name may hold a later name's key, which is replaced too.
[[nodiscard]] std::string ExpandVariables(std::string value, const StateList& variables);

// The leading decimal number of the crop setting (white space skipped, an optional sign; no digits give 0), taken as
// an unsigned count, so that a negative value drops more components than any name has.
[[nodiscard]] std::uint32_t ParseFolderCrop(std::string_view text);
// The same number as the settings dialog shows it.
[[nodiscard]] std::int32_t ParseLeadingInteger(std::string_view text);

} // namespace MV::INSTALLER
