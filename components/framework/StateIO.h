#pragma once
// The pieces the components' stored state is read and written with: blocks whose end is known, so that a reader opens a
// nested block only where one can stand, and the number texts of attributes.

#include "gp/storage/ChunkBlock.h"
#include "gp/xml/XmlDocument.h"

#include <cstdint>
#include <optional>
#include <string>

namespace MV::TAV::COMP {

// A chunk block being read, which knows whether a nested block's header still fits inside it.
class BlockReader {
public:
    explicit BlockReader(GP::Stream& stream);
    BlockReader(const BlockReader&) = delete;
    BlockReader& operator=(const BlockReader&) = delete;

    // True when a nested block's header fits between the stream's position and this block's end.
    [[nodiscard]] bool HasRoomForBlock() const;
    GP::ChunkBlockRead& operator*() { return block; }
    GP::ChunkBlockRead* operator->() { return &block; }

private:
    GP::Stream& stream;
    GP::ChunkBlockRead block;
};

// "value" texts: switches "0"/"1", integers in decimal, floats with nine significant digits.
[[nodiscard]] std::u16string FloatText(float v);
// Finite floats only; nothing for text that holds no number.
[[nodiscard]] std::optional<float> ParseFiniteFloat(const std::u16string& text);
// Unsigned decimal text; nothing when absent or not a number.
[[nodiscard]] std::optional<std::uint32_t> ParseUnsigned(const std::u16string& text);

// Depth first from start: start itself, its children, then its following siblings; the first element of that name.
bool FindElementDeep(std::u16string_view name, const GP::XmlNode& start, GP::XmlNode& found);

} // namespace MV::TAV::COMP
