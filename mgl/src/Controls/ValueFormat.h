#pragma once
// The printf-style formats that value edits show their numbers with. A stored format may carry any conversion; it is
// fitted to the value's kind before use, so that only a number of the kind's type ever reaches the C formatter.

#include "mgl/src/Detail/Value.h"

#include <string>
#include <string_view>

namespace MV::MGL {

// The format fitted to a kind: one conversion of the kind's type (see ValueEditControl::SetFormat).
[[nodiscard]] std::string FitValueFormat(std::string_view format, ValueKind kind);
// The number through a fitted format. Only the format's one conversion is handed to the C formatter, with the
// argument type its conversion letter names and bounded width and precision; the text around it is copied, "%%"
// as one percent sign.
[[nodiscard]] std::u16string FormatNumber(std::string_view format, double number);

} // namespace MV::MGL
