#pragma once
// The typed reader and writer over a storage: fixed-width integers and floats in a chosen byte order, and
// length-prefixed strings. A stream owns no bytes; the stream classes below bundle one with its storages.
//
// Reads return what they assembled (0 for a value the storage could not deliver whole); callers test the stream
// afterwards with HasFailed or IsGood. A length read from the storage is trusted only as far as bytes arrive.

#include "gp/storage/CompressedStorage.h"
#include "gp/storage/MemoryStorage.h"
#include "gp/storage/ResourceStorage.h"

#include <memory>
#include <string>

namespace MV::GP {

class Stream {
public:
    Stream() = default;
    explicit Stream(IStorage* storage)
        : storage_(storage) {}
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;
    virtual ~Stream() = default;

    [[nodiscard]] IStorage* GetStorage() const { return storage_; }
    void SetByteOrder(ByteOrder order) { byteOrder_ = order; }
    [[nodiscard]] ByteOrder GetByteOrder() const { return byteOrder_; }

    [[nodiscard]] StorageState GetState() const { return storage_ ? storage_->GetState() : StorageState::Closed; }
    [[nodiscard]] bool IsGood() const { return storage_ && storage_->IsUsable(); }
    [[nodiscard]] bool HasFailed() const { return !IsGood(); }
    [[nodiscard]] bool IsAtEnd() const { return storage_ && storage_->GetState() == StorageState::AtEnd; }

    std::size_t Read(void* buffer, std::size_t count) { return storage_ ? storage_->Read(buffer, count) : 0; }
    std::size_t Write(const void* buffer, std::size_t count) { return storage_ ? storage_->Write(buffer, count) : 0; }

    std::size_t WriteUInt8(std::uint8_t value) { return Write(&value, 1); }
    std::size_t WriteBool(bool value) { return WriteUInt8(value ? 1 : 0); }
    std::size_t WriteInt16(std::int16_t value) { return WriteScalar(value); }
    std::size_t WriteUInt16(std::uint16_t value) { return WriteScalar(value); }
    std::size_t WriteInt32(std::int32_t value) { return WriteScalar(value); }
    std::size_t WriteUInt32(std::uint32_t value) { return WriteScalar(value); }
    // The 32-bit pattern of the float, as WriteInt32 of its bits would write it.
    std::size_t WriteFloat32(float value) { return WriteScalar(value); }
    std::size_t WriteFloat64(double value) { return WriteScalar(value); }

    std::uint8_t ReadUInt8() { return ReadScalar<std::uint8_t>(); }
    std::int16_t ReadInt16() { return ReadScalar<std::int16_t>(); }
    std::uint16_t ReadUInt16() { return ReadScalar<std::uint16_t>(); }
    std::int32_t ReadInt32() { return ReadScalar<std::int32_t>(); }
    std::uint32_t ReadUInt32() { return ReadScalar<std::uint32_t>(); }
    float ReadFloat32() { return ReadScalar<float>(); }
    double ReadFloat64() { return ReadScalar<double>(); }

    // Int32 byte count, then the bytes, no terminator. Returns the count of the last write.
    std::size_t WriteString(std::string_view text);
    // False, an empty text and a failed stream when the count is negative or the bytes are not all there.
    bool ReadString(std::string& text);
    // Int32 count of UTF-16 units, then the units in the stream's byte order.
    std::size_t WriteWString(std::u16string_view text);
    bool ReadWString(std::u16string& text);
    // Int32 byte count, then UTF-8 bytes; the text is converted from and to UTF-16.
    std::size_t WriteUtf8String(std::u16string_view text);
    bool ReadUtf8String(std::u16string& text);
    // One length byte, then that many bytes; the result is zero-terminated. Null when the stream fails.
    std::unique_ptr<char[]> ReadPascalString();

protected:
    // A chunk block gathers its bytes in memory while it is written and hands them on when it closes.
    friend class ChunkBlockWrite;
    void SetStorage(IStorage* storage) { storage_ = storage; }

private:
    // The end of the innermost chunk block being read, -1 outside every block: a nested block may not reach past it.
    friend class ChunkBlockRead;
    std::int64_t readBlockEnd_ = -1;

private:
    template <class T>
    std::size_t WriteScalar(T value);
    template <class T>
    T ReadScalar();
    // Reads count bytes in pieces, so that a damaged count allocates no more than the bytes that arrive.
    bool ReadBounded(std::size_t count, std::string& bytes);
    void Fail() {
        if (storage_) storage_->MarkFailed();
    }

    IStorage* storage_ = nullptr;
    ByteOrder byteOrder_ = ByteOrder::LittleEndian;
};

// A stream over its own memory storage; the owner opens the storage.
template <class T>
class MemoryStreamBase : public T {
public:
    MemoryStorage& GetMemoryStorage() { return memory_; }

protected:
    MemoryStorage memory_;
};

class MemoryStream : public MemoryStreamBase<Stream> {
public:
    MemoryStream() { SetStorage(&memory_); }
    ~MemoryStream() override { memory_.Close(); }
};

class ResourceStream final : public Stream {
public:
    ResourceStream()
        : Stream(&resource_) {}
    ~ResourceStream() override { resource_.Close(); }
    [[nodiscard]] bool OpenById(const ResourceTable& module, int id, std::string_view type) {
        return resource_.OpenById(module, id, type);
    }
    [[nodiscard]] bool OpenByName(const ResourceTable& module, std::string_view name, std::string_view type) {
        return resource_.OpenByName(module, name, type);
    }

private:
    ResourceStorage resource_;
};

// A stream whose storage is a compressed document over another storage.
class CompressedStream : public Stream {
public:
    CompressedStream()
        : Stream(&compressed_) {}
    ~CompressedStream() override { (void)compressed_.Close(); }

    // Attaches at the base's current position; for a base opened for reading, the byte order is the document's.
    [[nodiscard]] bool Open(std::string_view documentType, std::int32_t version, IStorage* base);
    [[nodiscard]] bool OpenOnStream(Stream& other, std::string_view documentType, std::int32_t version);
    CompressedStorage& GetCompressedStorage() { return compressed_; }

protected:
    CompressedStorage compressed_;
};

class CompressedMemoryStream final : public MemoryStreamBase<CompressedStream> {
public:
    ~CompressedMemoryStream() override {
        (void)compressed_.Close();
        memory_.Close();
    }
    // Opens the document over the memory storage, which the owner has opened first.
    [[nodiscard]] bool Open(std::string_view documentType, std::int32_t version) {
        return CompressedStream::Open(documentType, version, &memory_);
    }
    // Completes the chunk being written; false when that failed. The memory stays for the owner to read.
    [[nodiscard]] bool Finish() { return compressed_.Close(); }
};

} // namespace MV::GP
