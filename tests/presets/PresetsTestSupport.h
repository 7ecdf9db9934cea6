#pragma once
// XML texts in and out of streams for the preset library's tests.

#include "gp/storage/Stream.h"
#include "gp/xml/XmlDocument.h"

#include <string>

namespace PresetsTest {

// Parses bare XML text into the document.
inline bool ParseText(MV::GP::XmlDocument& document, const std::string& text) {
    MV::GP::MemoryStream memory;
    memory.GetMemoryStorage().OpenReadOnly(text.data(), text.size());
    return document.Parse(memory, static_cast<std::int64_t>(text.size()));
}

// The document as bare text.
inline std::string Text(const MV::GP::XmlDocument& document) {
    MV::GP::MemoryStream memory;
    if (!memory.GetMemoryStorage().OpenGrowable(MV::GP::StorageMode::ReadWrite, 1024, 1024) ||
        !document.Write(memory, false))
        return {};
    const auto length = static_cast<std::size_t>(memory.GetMemoryStorage().Tell());
    return std::string(reinterpret_cast<const char*>(memory.GetMemoryStorage().GetBuffer()), length);
}

inline std::u16string U(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

} // namespace PresetsTest
