#pragma once
// One typed piece of data that leaves a window through the clipboard or a drag. A format knows its 16-bit
// identifier and turns its content into a block of bytes and back; the transfer (Clipboard.h) carries the blocks.
// The layer provides Unicode text (13), file lists (15) and an in-process format for drags inside the program;
// the application adds its own on the raw-data base, with identifiers made from names (ClipBoardFormatId).

#include "gp/files/FilePath.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace MV::UIA {

class DragDropData;

using ClipboardBlock = std::vector<std::uint8_t>;

constexpr std::uint16_t kTextFormatId = 13;
constexpr std::uint16_t kFileListFormatId = 15;

// The identifier of a format name: "morvane.unicodetext" is 13, "morvane.filelist" 15, any other name gets the
// next free number from 0xC000 up, the same for the same name for the life of the process.
class ClipBoardFormatId {
public:
    explicit ClipBoardFormatId(std::string_view name);
    [[nodiscard]] std::uint16_t Get() const { return id_; }
    operator std::uint16_t() const { return id_; }

private:
    std::uint16_t id_;
};
// The name a registered identifier was made from (empty for 13, 15 and unknown numbers).
[[nodiscard]] std::string GetClipBoardFormatName(std::uint16_t id);

class ClipBoardFormat {
public:
    ClipBoardFormat() = default;
    ClipBoardFormat(const ClipBoardFormat&) = default;
    ClipBoardFormat& operator=(const ClipBoardFormat&) = default;
    virtual ~ClipBoardFormat() = default;

    [[nodiscard]] std::uint16_t GetId() const { return id_; }
    virtual bool ReadGlobal(std::span<const std::uint8_t> block) = 0;
    // Null when the content cannot be had.
    virtual std::optional<ClipboardBlock> WriteGlobal() = 0;

protected:
    explicit ClipBoardFormat(std::uint16_t id)
        : id_(id) {}
    std::uint16_t id_ = 0;
};

class RawDataClipBoardFormat : public ClipBoardFormat {
public:
    bool ReadGlobal(std::span<const std::uint8_t> block) override { return Read(block.data(), block.size()); }
    std::optional<ClipboardBlock> WriteGlobal() override;

    virtual bool Read(const std::uint8_t* data, std::size_t size) = 0;
    virtual void Write(std::uint8_t* destination) = 0;
    [[nodiscard]] virtual std::size_t Size() = 0;

protected:
    using ClipBoardFormat::ClipBoardFormat;
};

class TextClipBoardFormat : public RawDataClipBoardFormat {
public:
    TextClipBoardFormat()
        : RawDataClipBoardFormat(kTextFormatId) {}
    explicit TextClipBoardFormat(std::u16string text)
        : RawDataClipBoardFormat(kTextFormatId)
        , text(std::move(text)) {}

    [[nodiscard]] static std::uint16_t GetFormatId() { return kTextFormatId; }
    // Up to the first NUL or size / 2 units.
    bool Read(const std::uint8_t* data, std::size_t size) override;
    void Write(std::uint8_t* destination) override;
    std::size_t Size() override { return (text.size() + 1) * 2; }

    std::u16string text;
};

// The drop-file list block: a 20-byte header (offset of the first path 20, drop point 0, 0, non-client 0, wide 1),
// each path in UTF-16 with a NUL, and one more NUL closing the list.
class FileListClipBoardFormat : public ClipBoardFormat {
public:
    FileListClipBoardFormat()
        : ClipBoardFormat(kFileListFormatId) {}

    // Folders get their trailing separator; each path's file type is detected from its extension.
    bool ReadGlobal(std::span<const std::uint8_t> block) override;
    std::optional<ClipboardBlock> WriteGlobal() override;

    std::vector<GP::FilePath> paths;
};

// An in-process drag payload. The block carries a token and the payload's type id, never the object's address:
// the token is resolved against the payloads that are being dragged now, so a block from another process, an
// old drag or a forged drop finds nothing.
class InternalClipBoardFormat : public RawDataClipBoardFormat {
public:
    InternalClipBoardFormat();
    InternalClipBoardFormat(DragDropData* payload, std::uint32_t typeId);

    [[nodiscard]] static std::uint16_t GetFormatId();
    // False for a block shorter than 8 bytes; a token that names no live payload leaves the payload null.
    bool Read(const std::uint8_t* data, std::size_t size) override;
    void Write(std::uint8_t* destination) override;
    std::size_t Size() override { return 8; }

    DragDropData* payload = nullptr;
    std::uint32_t typeId = 0;
};

// Live payload tokens, valid while a drag of the payload runs.
std::uint32_t RegisterDragPayload(DragDropData* payload);
void UnregisterDragPayload(std::uint32_t token);

} // namespace MV::UIA
