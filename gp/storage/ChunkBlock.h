#pragma once
// Counted binary blocks inside a stream: a header with the block version, the number of items and the block's
// length, then untyped items in the stream's byte order. A reader takes items only while the count and the block's
// bytes allow, so that a newer writer's extra items are skipped and an older writer's missing items read as absent;
// leaving a block moves the stream to its end. Blocks nest: an inner block is written between the items of the outer
// one and is not counted among them.
//
// Header, every field an Int32: magic 0xA7526362, header version 2, block version, item count, and the block's
// length in bytes counted from the first byte of the magic (header included).
//
// The count and the length are known only at the end. A block written to anything but a memory storage is gathered
// in memory and written out whole when it closes, so that it needs no seeking back: compressed storages and
// streams of the host cannot go back. Inner blocks then patch their headers in that memory.

#include "gp/storage/Stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace MV::GP {

// Thrown by the chunk blocks on a stream that fails while writing and on a block whose header or items cannot be
// right. It is the program's own type and derives from no standard exception, so that a catch of those does not
// take it by accident.
class ChunkBlockError {
public:
    explicit ChunkBlockError(const char* reason)
        : reason_(reason) {}
    [[nodiscard]] const char* What() const { return reason_; }

private:
    const char* reason_;
};

constexpr std::uint32_t kChunkBlockMagic = 0xA7526362;
constexpr std::int32_t kChunkBlockHeaderVersion = 2;
constexpr std::int64_t kChunkBlockHeaderBytes = 20;

class ChunkBlockWrite {
public:
    // Writes the header with placeholders for the count and the length. Throws ChunkBlockError when the stream fails.
    ChunkBlockWrite(Stream& stream, std::int32_t blockVersion);
    ChunkBlockWrite(const ChunkBlockWrite&) = delete;
    ChunkBlockWrite& operator=(const ChunkBlockWrite&) = delete;
    // Patches the header when Close was not called; a failure then goes unreported (use Close to learn of it).
    ~ChunkBlockWrite();

    // Each writes one item and throws ChunkBlockError when the stream is closed or failed afterwards.
    void WriteInt32(std::int32_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt16(std::int16_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteUInt8(std::uint8_t value);
    void WriteBool(bool value);
    void WriteFloat32(float value);
    // Int32 byte count, then the bytes.
    void WriteString(std::string_view text);
    // Int32 count of UTF-16 units, then the units.
    void WriteWideString(std::u16string_view text);

    // Patches the item count and the length and leaves the stream behind the block. Throws ChunkBlockError when
    // the stream fails.
    void Close();

    [[nodiscard]] std::int32_t GetItemCount() const { return count_; }

private:
    void Check(std::size_t written, std::size_t expected);
    // Checks one item's write and counts it.
    void Item(std::size_t written, std::size_t expected);
    bool Patch();

    Stream& stream_;
    IStorage* target_ = nullptr; // the stream's own storage while the block is gathered in buffer_
    std::unique_ptr<MemoryStorage> buffer_;
    std::int64_t start_ = 0;
    std::int32_t count_ = 0;
    bool closed_ = false;
};

class ChunkBlockRead {
public:
    // Reads and checks the header at the stream's position. Throws ChunkBlockError when it is not a block header,
    // when a nested block claims to reach past the end of the block around it, or when the stream fails.
    explicit ChunkBlockRead(Stream& stream);
    ChunkBlockRead(const ChunkBlockRead&) = delete;
    ChunkBlockRead& operator=(const ChunkBlockRead&) = delete;
    // Moves to the block's end when Close or Finish was not called; a failure then goes unreported.
    ~ChunkBlockRead();

    [[nodiscard]] std::int32_t GetVersion() const { return version_; }
    [[nodiscard]] std::int32_t GetRemainingItems() const { return remaining_; }
    // The stream position just behind the block.
    [[nodiscard]] std::int64_t GetEndOffset() const { return end_; }
    // No item left, or the position at or past the block's end.
    [[nodiscard]] bool IsEmpty();

    // Each reads the next item into out and answers true; false, out untouched, when no item is left or its bytes
    // lie outside the block. A stream that fails while reading, or a text longer than the block, throws
    // ChunkBlockError.
    bool ReadInt32(std::int32_t& out);
    bool ReadUInt32(std::uint32_t& out);
    bool ReadInt16(std::int16_t& out);
    bool ReadUInt16(std::uint16_t& out);
    bool ReadUInt8(std::uint8_t& out);
    bool ReadBool(bool& out);
    bool ReadFloat32(float& out);
    bool ReadString(std::string& out);
    bool ReadWideString(std::u16string& out);

    // Moves to the block's end; true when the stream is still good there.
    [[nodiscard]] bool Finish();
    // Moves to the block's end; throws ChunkBlockError when that fails (the block claims bytes that are not there).
    void Close();

private:
    // True when an item of that many bytes may be read now.
    bool Fits(std::int64_t bytes);
    void Taken();
    template <class T>
    bool ReadScalar(T& out, T (Stream::*read)());
    // A count of units of unitBytes each, then the units.
    template <class Text>
    bool ReadText(Text& out, std::int64_t unitBytes, bool (Stream::*read)(Text&));

    Stream& stream_;
    std::int64_t end_ = 0;
    std::int64_t enclosingEnd_ = -1; // the stream's innermost block before this one, given back when it finishes
    std::int32_t version_ = 0;
    std::int32_t remaining_ = 0;
    bool finished_ = false;
};

} // namespace MV::GP
