#include "gp/storage/CompressedStorage.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace MV::GP {

namespace {

constexpr std::int32_t kDocumentMarker = FourCC('-', 'm', 'v', '-');
constexpr std::int32_t kChunkMarker = FourCC('d', 'a', 't', 'a');
constexpr std::int32_t kOldChunkMarker = FourCC('-', 'M', 'V', '-');
constexpr std::int32_t kDocumentHeaderKind = 2;
constexpr std::int32_t kOldDocumentHeaderKind = 1;
constexpr std::int32_t kChunkHeaderVersion = 2;
constexpr std::int32_t kOldChunkHeaderVersion = 1;
constexpr std::int64_t kDocumentHeaderSize = 60;
constexpr std::int64_t kChunkHeaderSize = 24;
constexpr std::int64_t kOldChunkHeaderSize = 20;
constexpr char kMagic[16] = {'#', 'M', 'V', '#', 'C', 'S', '#', 'D', 'o', 'c', 'u', 'm', 'e', 'n', 't', '#'};

std::int32_t LoadLittle(const unsigned char* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

void StoreLittle(unsigned char* p, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

} // namespace

CompressedStorage::CompressedStorage() = default;

CompressedStorage::~CompressedStorage() {
    (void)Close();
}

std::int32_t CompressedStorage::Swapped(std::int32_t value) const {
    SwapInt32ForByteOrder(byteOrder_, value);
    return value;
}

bool CompressedStorage::ReadInt32(std::int32_t& value) {
    unsigned char bytes[4];
    if (base_->Read(bytes, 4) != 4) return false;
    value = Swapped(LoadLittle(bytes));
    return true;
}

bool CompressedStorage::Attach(IStorage* base, std::string_view documentType, std::int32_t version, bool ownsBase) {
    (void)Close();
    base_ = base;
    ownsBase_ = ownsBase;
    chunkBeingWritten_ = false;
    chunkOpenForReading_ = false;
    rawWritten_ = 0;
    position_ = 0;
    baseStart_ = base ? std::max<std::int64_t>(base->Tell(), 0) : 0;
    header_ = {};
    header_.kind = kDocumentHeaderKind;
    std::memcpy(header_.magic.data(), kMagic, sizeof kMagic);
    const std::size_t typeLength = std::min(documentType.size(), kDocumentTypeLength);
    std::memcpy(header_.type.data(), documentType.data(), typeLength);
    header_.version = version;
    expectedType_ = header_.type;
    expectedVersion_ = version;
    headerDone_ = false;
    compression_ = kCompressionZlib;
    chunkType_ = kDefaultChunkType;
    byteOrder_ = ByteOrder::LittleEndian;
    mode_ = base ? base->GetMode() : StorageMode::None;
    state_ = base ? base->GetState() : StorageState::Closed;
    return true;
}

bool CompressedStorage::Close() {
    const bool ok = CompleteChunk();
    CloseChunk();
    chunkOpenForReading_ = false;
    if (ownsBase_) delete base_;
    base_ = nullptr;
    ownsBase_ = false;
    mode_ = StorageMode::None;
    state_ = StorageState::Closed;
    return ok;
}

bool CompressedStorage::OpenChunk(std::int64_t storedSize, std::int32_t compression) {
    CloseChunk();
    if (!window_.Open(base_->Tell(), storedSize, base_, false)) return false;
    if (compression == kCompressionNone) {
        chunk_ = &window_;
        return true;
    }
    if (compression == kCompressionZlib) {
        auto zlib = std::make_unique<ZLibStorage>();
        if (!zlib->Open(&window_)) {
            window_.Close();
            return false;
        }
        zlib_ = std::move(zlib);
        chunk_ = zlib_.get();
        return true;
    }
    window_.Close();
    return false;
}

bool CompressedStorage::FinishReadChunk() {
    CloseChunk();
    chunkOpenForReading_ = false;
    // The next header follows the stored bytes, wherever reading the data left the base.
    base_->Seek(chunkHeaderPosition_ + chunkHeaderLength_ + readStoredSize_, SeekOrigin::Begin);
    if (base_->IsUsable()) return true;
    state_ = StorageState::Error;
    return false;
}

void CompressedStorage::CloseChunk() {
    if (zlib_) {
        (void)zlib_->Close();
        zlib_.reset();
    }
    window_.Close();
    chunk_ = nullptr;
}

bool CompressedStorage::StartChunk() {
    if (!BaseIsUsable()) return false;
    if (!headerDone_) {
        unsigned char bytes[kDocumentHeaderSize];
        StoreLittle(bytes, Swapped(kDocumentMarker));
        StoreLittle(bytes + 4, Swapped(header_.kind));
        std::memcpy(bytes + 8, header_.magic.data(), 16);
        std::memcpy(bytes + 24, header_.type.data(), kDocumentTypeLength);
        StoreLittle(bytes + 56, Swapped(header_.version));
        if (base_->Write(bytes, sizeof bytes) != sizeof bytes) return false;
        headerDone_ = true;
    }
    chunkHeaderPosition_ = base_->Tell();
    chunkStart_ = position_;
    const unsigned char placeholder[kChunkHeaderSize] = {};
    if (base_->Write(placeholder, sizeof placeholder) != sizeof placeholder) return false;
    chunkBeingWritten_ = true;
    rawWritten_ = 0;
    if (!OpenChunk(0, compression_)) {
        chunkBeingWritten_ = false;
        return false;
    }
    return true;
}

bool CompressedStorage::CompleteChunk() {
    if (!chunkBeingWritten_) return true;
    chunkBeingWritten_ = false;
    bool ok = true;
    if (zlib_) ok = zlib_->Close();
    CloseChunk();
    if (!ok || !base_) return false;
    const std::int64_t end = base_->Tell();
    if (end < chunkHeaderPosition_ + kChunkHeaderSize) return false;
    const std::int64_t stored = end - chunkHeaderPosition_ - kChunkHeaderSize;
    if (stored > INT32_MAX || rawWritten_ > INT32_MAX) return false;
    base_->Seek(chunkHeaderPosition_, SeekOrigin::Begin);
    if (!base_->IsUsable()) return false;
    unsigned char bytes[kChunkHeaderSize];
    StoreLittle(bytes, Swapped(kChunkMarker));
    StoreLittle(bytes + 4, Swapped(kChunkHeaderVersion));
    StoreLittle(bytes + 8, Swapped(chunkType_));
    StoreLittle(bytes + 12, Swapped(compression_));
    StoreLittle(bytes + 16, Swapped(static_cast<std::int32_t>(stored)));
    StoreLittle(bytes + 20, Swapped(static_cast<std::int32_t>(rawWritten_)));
    if (base_->Write(bytes, sizeof bytes) != sizeof bytes) return false;
    base_->Seek(end, SeekOrigin::Begin);
    return base_->IsUsable();
}

CompressedStorage::HeaderRead CompressedStorage::ReadMarker(std::int32_t& marker, std::int32_t& version) {
    unsigned char bytes[4];
    const std::size_t got = base_->Read(bytes, 4);
    if (got == 0) return HeaderRead::End;
    if (got != 4) return HeaderRead::Damaged;
    const std::int32_t little = LoadLittle(bytes);
    std::int32_t swapped = little;
    SwapInt32ForByteOrder(ByteOrder::BigEndian, swapped);
    ByteOrder order = ByteOrder::LittleEndian;
    marker = 0;
    for (const std::int32_t candidate : {kDocumentMarker, kChunkMarker, kOldChunkMarker}) {
        if (little == candidate) {
            marker = candidate;
        } else if (swapped == candidate) {
            marker = candidate;
            order = ByteOrder::BigEndian;
        }
    }
    if (marker == 0) return HeaderRead::Damaged;
    byteOrder_ = order;
    if (marker == kOldChunkMarker) {
        unsigned char oldVersion = 0;
        if (base_->Read(&oldVersion, 1) != 1) return HeaderRead::Damaged;
        base_->Seek(3, SeekOrigin::Current);
        if (!base_->IsUsable()) return HeaderRead::Damaged;
        version = oldVersion;
        return HeaderRead::Ok;
    }
    if (base_->Read(bytes, 4) != 4) return HeaderRead::Damaged;
    version = LoadLittle(bytes);
    // A big-endian version that already reads 1 is left alone.
    if (byteOrder_ == ByteOrder::BigEndian && version != 1) SwapInt32ForByteOrder(byteOrder_, version);
    return HeaderRead::Ok;
}

CompressedStorage::HeaderRead CompressedStorage::ReadChunkHeader() {
    chunkStart_ = position_;
    chunkHeaderPosition_ = base_->Tell();
    std::int32_t marker = 0;
    std::int32_t version = 0;
    HeaderRead result = ReadMarker(marker, version);
    if (result != HeaderRead::Ok) return result;
    if (marker == kDocumentMarker) {
        unsigned char rest[kDocumentHeaderSize - 8];
        if (base_->Read(rest, sizeof rest) != sizeof rest) return HeaderRead::Damaged;
        header_.kind = version;
        std::memcpy(header_.magic.data(), rest, 16);
        std::memcpy(header_.type.data(), rest + 16, kDocumentTypeLength);
        header_.version = Swapped(LoadLittle(rest + 48));
        headerDone_ = true;
        chunkHeaderPosition_ = base_->Tell();
        result = ReadMarker(marker, version);
        if (result == HeaderRead::End) return HeaderRead::End;
        if (result != HeaderRead::Ok || marker == kDocumentMarker) return HeaderRead::Damaged;
    }
    std::int32_t stored = 0;
    std::int32_t raw = 0;
    if (version == kOldChunkHeaderVersion) {
        unsigned char bytes[12];
        if (base_->Read(bytes, sizeof bytes) != sizeof bytes || !base_->IsUsable()) return HeaderRead::Damaged;
        if (bytes[0] > 1) return HeaderRead::Damaged;
        readCompression_ = bytes[0] == 0 ? kCompressionNone : kCompressionZlib;
        readType_ = kDefaultChunkType;
        stored = Swapped(LoadLittle(bytes + 4));
        raw = Swapped(LoadLittle(bytes + 8));
        chunkHeaderLength_ = kOldChunkHeaderSize;
    } else if (version == kChunkHeaderVersion) {
        unsigned char bytes[16];
        if (base_->Read(bytes, sizeof bytes) != sizeof bytes || !base_->IsUsable()) return HeaderRead::Damaged;
        readType_ = Swapped(LoadLittle(bytes));
        readCompression_ = Swapped(LoadLittle(bytes + 4));
        stored = Swapped(LoadLittle(bytes + 8));
        raw = Swapped(LoadLittle(bytes + 12));
        if (readCompression_ != kCompressionNone && readCompression_ != kCompressionZlib) return HeaderRead::Damaged;
        chunkHeaderLength_ = kChunkHeaderSize;
    } else {
        return HeaderRead::Damaged;
    }
    // A plain chunk cannot hold more bytes than are stored.
    if (stored < 0 || raw < 0 || (readCompression_ == kCompressionNone && raw > stored)) return HeaderRead::Damaged;
    readStoredSize_ = stored;
    readRawSize_ = raw;
    // A document without a document header counts as read once its first chunk header is.
    headerDone_ = true;
    chunkOpenForReading_ = true;
    return HeaderRead::Ok;
}

bool CompressedStorage::ReadFirstHeaderIfNeeded() {
    if (headerDone_) return true;
    if (!base_ || !base_->IsUsable()) return false;
    const HeaderRead result = ReadChunkHeader();
    if (result != HeaderRead::Ok) {
        if (result == HeaderRead::Damaged) state_ = StorageState::Error;
        return false;
    }
    if (!OpenChunk(readStoredSize_, readCompression_)) {
        chunkOpenForReading_ = false;
        state_ = StorageState::Error;
        return false;
    }
    return true;
}

std::size_t CompressedStorage::Write(const void* buffer, std::size_t count) {
    if (!IsUsable()) return 0;
    if (chunkOpenForReading_) {
        CloseChunk();
        chunkOpenForReading_ = false;
    }
    if (!chunkBeingWritten_ && !StartChunk()) {
        state_ = StorageState::Error;
        return 0;
    }
    const std::size_t written = chunk_->Write(buffer, count);
    rawWritten_ += static_cast<std::int64_t>(written);
    position_ += static_cast<std::int64_t>(written);
    if (written != count) state_ = StorageState::Error;
    return written;
}

std::size_t CompressedStorage::Read(void* buffer, std::size_t count) {
    if (!IsUsable()) return 0;
    if (!CompleteChunk()) {
        state_ = StorageState::Error;
        return 0;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t delivered = 0;
    while (delivered < count) {
        if (!chunkOpenForReading_) {
            if (!BaseIsUsable()) break;
            const HeaderRead result = ReadChunkHeader();
            if (result == HeaderRead::End) break;
            if (result == HeaderRead::Damaged) {
                state_ = StorageState::Error;
                break;
            }
            if (!OpenChunk(readStoredSize_, readCompression_)) {
                chunkOpenForReading_ = false;
                state_ = StorageState::Error;
                break;
            }
        }
        const std::int64_t left = chunkStart_ + readRawSize_ - position_;
        const auto take = static_cast<std::size_t>(std::min<std::int64_t>(left, count - delivered));
        const std::size_t got = take ? chunk_->Read(out + delivered, take) : 0;
        delivered += got;
        position_ += static_cast<std::int64_t>(got);
        if (got != take) {
            // The chunk's data end before its raw size: the document is damaged.
            state_ = StorageState::Error;
            break;
        }
        if (static_cast<std::int64_t>(got) == left && !FinishReadChunk()) break;
    }
    return delivered;
}

std::int64_t CompressedStorage::Tell() {
    return IsOpen() ? position_ : -1;
}

std::int64_t CompressedStorage::Seek(std::int64_t offset, SeekOrigin origin) {
    if (origin == SeekOrigin::Current && !IsUsable()) return Tell();
    if (!IsOpen() || !base_) return -1;
    if (!CompleteChunk()) {
        state_ = StorageState::Error;
        return Tell();
    }
    std::int64_t target = 0;
    switch (origin) {
    case SeekOrigin::Begin:
        target = offset;
        break;
    case SeekOrigin::Current:
        target = position_ + offset;
        break;
    case SeekOrigin::End:
        return Tell();
    }
    if (target < 0) {
        state_ = StorageState::Error;
        return Tell();
    }
    if (target == position_) return Tell();
    if (chunkOpenForReading_ && chunk_ && target > position_ && target < chunkStart_ + readRawSize_) {
        chunk_->Seek(target - position_, SeekOrigin::Current);
        if (!chunk_->IsUsable()) {
            state_ = StorageState::Error;
            return Tell();
        }
        position_ = target;
        return Tell();
    }
    CloseChunk();
    chunkOpenForReading_ = false;
    base_->Seek(baseStart_, SeekOrigin::Begin);
    position_ = 0;
    if (!base_->IsUsable()) {
        state_ = StorageState::Error;
        return Tell();
    }
    state_ = StorageState::Ok;
    while (position_ < target) {
        if (ReadChunkHeader() != HeaderRead::Ok) {
            chunkOpenForReading_ = false;
            state_ = StorageState::Error;
            return Tell();
        }
        if (position_ + readRawSize_ > target) {
            if (!OpenChunk(readStoredSize_, readCompression_)) {
                chunkOpenForReading_ = false;
                state_ = StorageState::Error;
                return Tell();
            }
            chunk_->Seek(target - position_, SeekOrigin::Begin);
            if (!chunk_->IsUsable()) {
                state_ = StorageState::Error;
                return Tell();
            }
            position_ = target;
        } else {
            base_->Seek(readStoredSize_, SeekOrigin::Current);
            position_ += readRawSize_;
            chunkOpenForReading_ = false;
            if (!base_->IsUsable()) {
                state_ = StorageState::Error;
                return Tell();
            }
        }
    }
    return Tell();
}

void CompressedStorage::SetChunkType(std::int32_t type) {
    if (!CompleteChunk()) state_ = StorageState::Error;
    chunkType_ = type;
}

std::int32_t CompressedStorage::SetCompression(std::int32_t compression) {
    if (compression == compression_) return compression_;
    if (!CompleteChunk()) {
        state_ = StorageState::Error;
        return compression_;
    }
    compression_ = compression;
    return compression_;
}

std::int32_t CompressedStorage::GetChunkType() {
    if (!chunkOpenForReading_) {
        if (!IsOpen() || !base_ || state_ != StorageState::Ok) return kNoChunk;
        if (base_->GetMode() != StorageMode::Read && base_->GetMode() != StorageMode::ReadWrite) return kNoChunk;
        if (!CompleteChunk()) {
            state_ = StorageState::Error;
            return kNoChunk;
        }
        if (!BaseIsUsable()) return kNoChunk;
        const HeaderRead result = ReadChunkHeader();
        if (result != HeaderRead::Ok) {
            if (result == HeaderRead::Damaged) state_ = StorageState::Error;
            return kNoChunk;
        }
        if (!OpenChunk(readStoredSize_, readCompression_)) {
            chunkOpenForReading_ = false;
            state_ = StorageState::Error;
            return kNoChunk;
        }
    }
    return readType_;
}

std::int64_t CompressedStorage::GetChunkSize() {
    return GetChunkType() == kNoChunk ? 0 : readRawSize_;
}

void CompressedStorage::SkipChunk() {
    if (!base_ || (base_->GetMode() != StorageMode::Read && base_->GetMode() != StorageMode::ReadWrite)) return;
    if (!chunkOpenForReading_) {
        if (!BaseIsUsable()) return;
        const HeaderRead result = ReadChunkHeader();
        if (result != HeaderRead::Ok) {
            if (result == HeaderRead::Damaged) state_ = StorageState::Error;
            return;
        }
    }
    base_->Seek(chunkHeaderPosition_ + chunkHeaderLength_ + readStoredSize_, SeekOrigin::Begin);
    position_ = chunkStart_ + readRawSize_;
    CloseChunk();
    chunkOpenForReading_ = false;
}

ByteOrder CompressedStorage::GetByteOrder() {
    if (IsOpen() && !headerDone_ && base_ && base_->GetMode() == StorageMode::Read) (void)ReadFirstHeaderIfNeeded();
    return byteOrder_;
}

DocumentCheck CompressedStorage::CheckDocumentHeader(std::int32_t& version) {
    version = 0;
    if (!headerDone_ && !ReadFirstHeaderIfNeeded()) return DocumentCheck::Unreadable;
    if (header_.kind == kOldDocumentHeaderKind) return DocumentCheck::OldHeaderKind;
    if (std::memcmp(header_.magic.data(), kMagic, sizeof kMagic) != 0) return DocumentCheck::Unreadable;
    if (header_.kind != kDocumentHeaderKind) return DocumentCheck::OtherHeaderKind;
    version = header_.version;
    if (header_.type != expectedType_) return DocumentCheck::OtherDocumentType;
    if (header_.version > expectedVersion_) return DocumentCheck::TooNew;
    return DocumentCheck::Valid;
}

} // namespace MV::GP
