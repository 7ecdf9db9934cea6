#pragma once
// What `tolvar list` prints: the catalogue's types, or the parameters of one type, one line each, fields
// separated by tabs.

#include <ostream>
#include <string>

namespace MV::HOST {

// "id<TAB>category<TAB>name" for every type, in the catalogue's order.
void ListTypes(std::ostream& out);
// "long name<TAB>short id<TAB>default<TAB>its text" for every parameter of the type of that display name. False,
// printing nothing, when no type has the name.
[[nodiscard]] bool ListParameters(const std::u16string& typeName, std::ostream& out);

} // namespace MV::HOST
