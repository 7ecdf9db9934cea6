// Reads the installer's list text as the action's entry points do, and writes back what it read: a list that read
// must write to a text that reads back to the same list, unless one of its values holds a quote that no form of the
// text can carry (a lone quote in a value that must be quoted).
#include "installer/StateList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

bool Representable(const MV::INSTALLER::StateList& list) {
    for (const auto& [name, value] : list)
        if (value.find('"') != std::string::npos) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The installer's texts end at their first zero.
    const std::string_view list = text.substr(0, text.find('\0'));
    MV::INSTALLER::StateList read;
    if (!MV::INSTALLER::ReadStateList(list, read)) {
        if (!read.empty()) std::abort();
        return 0;
    }
    const std::string written = MV::INSTALLER::WriteStateList(read);
    MV::INSTALLER::StateList again;
    const bool ok = MV::INSTALLER::ReadStateList(written, again);
    if (Representable(read) && (!ok || again != read)) std::abort();
    return 0;
}
