/*
 * Moves copied component text through the system clipboard as a raw block of bytes. Both free
 * functions first ask whether a window system is connected, then let a format object hold the text
 * while the UIA calls transfer it.
 */
#include "rack/model/ComponentClipboard.h"

#include "uia/clipboard/Clipboard.h"
#include "uia/platform/WindowSystem.h"

#include <cstring>

namespace MV::TAV::DB {

ComponentClipBoardFormat::ComponentClipBoardFormat()
    : UIA::RawDataClipBoardFormat(GetFormatId()) {}

std::uint16_t ComponentClipBoardFormat::GetFormatId() {
    // Built on the first call and kept, so every format object carries the same id.
    static const UIA::ClipBoardFormatId id("morvane.Tolvar::Rack::Components");
    return id.Get();
}

bool ComponentClipBoardFormat::Read(const std::uint8_t* data, std::size_t size) {
    // Cleared before the checks, so a refused block leaves no text from an earlier read.
    text.clear();
    if (data == nullptr || size == 0 || size > kMaxBytes) return false;
    text.assign(reinterpret_cast<const char*>(data), size);
    return true;
}

void ComponentClipBoardFormat::Write(std::uint8_t* destination) {
    // No terminator is written: the block is exactly Size() bytes, which the destination must
    // hold.
    if (!text.empty()) std::memcpy(destination, text.data(), text.size());
}

bool PutComponentsOnClipboard(const std::string& text) {
    if (UIA::PeekWindowSystem() == nullptr || text.empty()) return false;
    ComponentClipBoardFormat format;
    format.text = text;
    return UIA::PutOnClipboard(format);
}

std::optional<std::string> GetComponentsFromClipboard() {
    if (UIA::PeekWindowSystem() == nullptr) return std::nullopt;
    ComponentClipBoardFormat format;
    if (!UIA::GetFromClipboard(format)) return std::nullopt;
    return std::move(format.text);
}

} // namespace MV::TAV::DB
