#pragma once
// Uuids in the databases' documents: 32 lower-case hexadecimal digits of the stored byte form.

#include "gp/identity/Uuid.h"

#include <optional>
#include <string>

namespace MV::TAV::DB {

[[nodiscard]] std::u16string UuidToText(const Uuid& uuid);
// Nothing for text that is not exactly 32 hexadecimal digits.
[[nodiscard]] std::optional<Uuid> UuidFromText(std::u16string_view text);

} // namespace MV::TAV::DB
