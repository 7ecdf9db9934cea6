#pragma once
// The chunked document over a seekable base storage: an optional 60-byte document header naming the document type
// and version, then chunks of a 24-byte header and data stored plain or as one zlib stream. Its user reads and writes
// one continuous sequence of bytes; the chunks follow the user's choice of chunk type and compression.
//
// Every document written is little-endian; big-endian documents and the older 20-byte chunk headers are read too.
// Sizes read from a document are checked before they are used, so damage ends in the Error state, never a hang.

#include "gp/storage/RangeLimitingStorage.h"
#include "gp/storage/ZLibStorage.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace MV::GP {

enum class ByteOrder : int { LittleEndian = 1, BigEndian = 2 };

// Swaps the bytes of the value in place unless the order is little-endian (the order of this machine).
constexpr void SwapInt32ForByteOrder(ByteOrder order, std::int32_t& value) {
    if (order != ByteOrder::LittleEndian)
        value = static_cast<std::int32_t>(__builtin_bswap32(static_cast<std::uint32_t>(value)));
}

// Four-character codes as Int32 values, first character in the most significant byte.
constexpr std::int32_t FourCC(char a, char b, char c, char d) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 24) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 16) |
                                     (static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 8) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(d)));
}

constexpr std::int32_t kCompressionNone = FourCC('n', 'o', 'n', 'e');
constexpr std::int32_t kCompressionZlib = FourCC('z', 'l', 'i', 'b');
// Reads "crng" in the bytes of a little-endian document.
constexpr std::int32_t kDefaultChunkType = FourCC('g', 'n', 'r', 'c');
// What GetChunkType answers when there are no more chunks.
constexpr std::int32_t kNoChunk = kCompressionNone;

// Results of CheckDocumentHeader; only Valid is success.
enum class DocumentCheck : int {
    OldHeaderKind = 0,
    Unreadable = -1,
    OtherHeaderKind = -2,
    OtherDocumentType = -3,
    TooNew = -4,
    Valid = 1,
};

class CompressedStorage final : public IStorage {
public:
    static constexpr std::size_t kDocumentTypeLength = 32;

    CompressedStorage();
    CompressedStorage(const CompressedStorage&) = delete;
    CompressedStorage& operator=(const CompressedStorage&) = delete;
    ~CompressedStorage() override;

    // Prepares reading or writing a document of this type at the base's current position. The type is at most
    // 32 characters; a longer one is cut. Chunks written after this are zlib-compressed.
    bool Attach(IStorage* base, std::string_view documentType, std::int32_t version, bool ownsBase);
    // Completes the chunk being written; false when that failed. The base is deleted when owned.
    [[nodiscard]] bool Close();

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Tell() override;
    // From the end is not supported and does nothing.
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;

    void SetChunkType(std::int32_t type);
    // Returns the compression in force afterwards.
    std::int32_t SetCompression(std::int32_t compression);
    // The type of the chunk at the read position, kNoChunk at the end.
    std::int32_t GetChunkType();
    std::int64_t GetChunkSize();
    void SkipChunk();
    ByteOrder GetByteOrder();
    DocumentCheck CheckDocumentHeader(std::int32_t& version);

private:
    enum class HeaderRead { Ok, End, Damaged };

    struct DocumentHeader {
        std::int32_t kind = 0;
        std::array<char, 16> magic{};
        std::array<char, kDocumentTypeLength> type{};
        std::int32_t version = 0;
    };

    [[nodiscard]] bool StartChunk();
    [[nodiscard]] bool CompleteChunk();
    [[nodiscard]] bool OpenChunk(std::int64_t storedSize, std::int32_t compression);
    void CloseChunk();
    // After the last byte of a chunk: moves the base to the next header.
    [[nodiscard]] bool FinishReadChunk();
    HeaderRead ReadMarker(std::int32_t& marker, std::int32_t& version);
    HeaderRead ReadChunkHeader();
    [[nodiscard]] bool ReadFirstHeaderIfNeeded();
    [[nodiscard]] bool BaseIsUsable() const { return base_ && base_->IsUsable(); }
    [[nodiscard]] std::int32_t Swapped(std::int32_t value) const;
    [[nodiscard]] bool ReadInt32(std::int32_t& value);

    RangeLimitingStorage window_;
    IStorage* base_ = nullptr;
    std::unique_ptr<ZLibStorage> zlib_;
    IStorage* chunk_ = nullptr;
    bool ownsBase_ = false;
    bool chunkBeingWritten_ = false;
    std::int64_t baseStart_ = 0;
    std::int64_t chunkHeaderPosition_ = 0;
    std::int64_t chunkHeaderLength_ = 0;
    std::int64_t chunkStart_ = 0;
    std::int32_t readType_ = kNoChunk;
    std::int32_t readCompression_ = kCompressionNone;
    std::int64_t readStoredSize_ = 0;
    std::int64_t readRawSize_ = 0;
    std::int32_t compression_ = kCompressionNone;
    std::int64_t rawWritten_ = 0;
    bool chunkOpenForReading_ = false;
    bool headerDone_ = false;
    std::int64_t position_ = 0;
    std::int32_t chunkType_ = kDefaultChunkType;
    DocumentHeader header_;
    std::array<char, kDocumentTypeLength> expectedType_{};
    std::int32_t expectedVersion_ = 0;
    ByteOrder byteOrder_ = ByteOrder::LittleEndian;
};

} // namespace MV::GP
