#pragma once
// Rack components on the system clipboard: the text of the "tv-rack" document that a copy writes, under the format
// "morvane.Tolvar::Rack::Components", so that components copied in one instance paste in another, in this process
// or in another program's. GUI thread only.

#include "uia/clipboard/ClipBoardFormat.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace MV::TAV::DB {

class ComponentClipBoardFormat final : public UIA::RawDataClipBoardFormat {
public:
    // Bytes a pasted document may have: far more than any rack's components, and a bound on what a peer sends.
    static constexpr std::size_t kMaxBytes = 64u << 20;

    ComponentClipBoardFormat();
    [[nodiscard]] static std::uint16_t GetFormatId();

    // False, and empty, for an empty block or one larger than kMaxBytes.
    bool Read(const std::uint8_t* data, std::size_t size) override;
    void Write(std::uint8_t* destination) override;
    [[nodiscard]] std::size_t Size() override { return text.size(); }

    std::string text;
};

// Only while a window system is connected (none is made for it); false otherwise or when the clipboard was refused.
bool PutComponentsOnClipboard(const std::string& text);
// The components the system clipboard holds; nothing without a connected window system or such content.
[[nodiscard]] std::optional<std::string> GetComponentsFromClipboard();

} // namespace MV::TAV::DB
