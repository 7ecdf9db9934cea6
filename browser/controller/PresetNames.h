#pragma once
// The rules for a preset's name, which is also its sound file's name in the user preset folder: one check for
// every save and rename, and the numbering that finds a free name.

#include <functional>
#include <string>
#include <string_view>

namespace MV::TAV::GUI {

// Longest name, in UTF-16 units, that leaves the file name with its extension within the file system's limit.
constexpr std::size_t kMaxPresetNameLength = 120;

enum class PresetNameProblem : int { None = 0, Empty, TooLong, Separator, Reserved, Taken };

// Empty or only blanks; longer than the limit; a path separator, a control character, or a leading full stop
// (hidden files, "." and ".."). A name without a problem is its file's name as it stands.
[[nodiscard]] PresetNameProblem CheckPresetName(std::u16string_view name);
// The text the user is told for a problem.
[[nodiscard]] std::u16string DescribePresetNameProblem(PresetNameProblem problem);

// The name itself when it is free, else the first free one of the numbering: a name's decimal suffix (blanks and a
// sign belong to it) is replaced by its value plus one, a name without one gets 1 appended.
[[nodiscard]] std::u16string NextFreePresetName(const std::u16string& name,
                                                const std::function<bool(const std::u16string&)>& taken);

} // namespace MV::TAV::GUI
