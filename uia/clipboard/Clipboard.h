#pragma once
// Puts a clipboard format on the system clipboard and reads one from it. Text travels as UTF-8 text, file lists as
// a list of file addresses, the layer's named formats under "application/x-" and their name.

#include "uia/clipboard/ClipBoardFormat.h"

namespace MV::UIA {

// False when no display is there or the clipboard could not be taken.
bool PutOnClipboard(ClipBoardFormat& format);
// True when the clipboard offered the format and the format took its content.
bool GetFromClipboard(ClipBoardFormat& format);

// The system's forms of the layer's blocks.
[[nodiscard]] std::string ClipboardTypeFor(std::uint16_t formatId);
[[nodiscard]] std::vector<std::uint8_t> BlockToSystem(std::uint16_t formatId, const ClipboardBlock& block);
[[nodiscard]] std::optional<ClipboardBlock> BlockFromSystem(std::uint16_t formatId,
                                                            const std::vector<std::uint8_t>& bytes);

} // namespace MV::UIA
