#pragma once
// The list text in which the installer and the action exchange settings and the installer's variables: name, comma,
// value, comma, and so on. A value holding a space, a comma or a leading quote goes between double quotes; quotes
// inside a quoted value are kept as they stand, so a quote in a quoted value must come as a doubled pair.

#include <map>
#include <string>
#include <string_view>

namespace MV::INSTALLER {

// Ordered by name, byte by byte as unsigned characters (std::string's order).
using StateList = std::map<std::string, std::string>;

// Reads the text into the list (cleared first). A null or empty text is an empty list. On failure the list is left
// empty. A later value for a name replaces an earlier one. A trailing comma after a plain value ends the text; after
// a quoted value it is an error.
[[nodiscard]] bool ReadStateList(const char* text, StateList& list);
[[nodiscard]] bool ReadStateList(std::string_view text, StateList& list);

// The list as text, in name order. Every value written reads back unchanged unless it must be quoted and holds a quote
// that is not one of a doubled pair.
[[nodiscard]] std::string WriteStateList(const StateList& list);

} // namespace MV::INSTALLER
