#pragma once
// Readable names for the tests that walk a table of component types: a test's name and the parameter it prints on a
// failure both name the type, never its bytes.

#include "gp/text/Convert.h"

#include <ostream>
#include <string>

namespace MV::TAV::COMP::Test {

// The type's display name as a test name: ASCII letters and digits only, as GoogleTest asks.
inline std::string TestNameOf(std::u16string_view displayName) {
    std::string name;
    for (char16_t ch : displayName)
        if ((ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || (ch >= u'0' && ch <= u'9'))
            name += static_cast<char>(ch);
    return name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for any case with a display name in `name`.
struct TypeCaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return TestNameOf(info.param.name);
    }
};

// What a case's PrintTo writes: the display name and the type id.
inline void PrintTypeCase(std::u16string_view displayName, int typeId, std::ostream* out) {
    *out << '"' << GP::WStringToUtf8(displayName) << "\" (" << typeId << ')';
}

} // namespace MV::TAV::COMP::Test
