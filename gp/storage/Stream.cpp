/*
 * Carries typed values and strings between callers and a storage. The fixed-width numbers pass
 * through one scalar writer and one scalar reader, which swap bytes when the stream's order
 * differs from the host's. Strings put an Int32 length in front through the same scalar code, and
 * their contents come back in pieces. A short read or an impossible length marks the storage as
 * failed, so one check after a run of reads covers them all.
 */
#include "gp/storage/Stream.h"

#include "gp/text/Convert.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace MV::GP {

namespace {
// Long strings are read in pieces of this size, each appended only once it has arrived.
constexpr std::size_t kReadPiece = 65536;

template <class T>
void ReverseBytes(T& value) {
    auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::reverse(bytes, bytes + sizeof(T));
}

// The byte order of the storage is little-endian unless the stream says otherwise.
constexpr bool kHostIsLittle = std::endian::native == std::endian::little;
} // namespace

template <class T>
std::size_t Stream::WriteScalar(T value) {
    // The value is the function's own copy, so swapping it in place leaves the caller's variable
    // alone. On a little-endian host, 0x0102 goes out as 02 01 by default and as 01 02 for a
    // big-endian stream.
    if ((byteOrder_ == ByteOrder::LittleEndian) != kHostIsLittle) ReverseBytes(value);
    return Write(&value, sizeof value);
}

template <class T>
T Stream::ReadScalar() {
    T value{};
    if (Read(&value, sizeof value) != sizeof value) {
        Fail();
        return T{};
    }
    if ((byteOrder_ == ByteOrder::LittleEndian) != kHostIsLittle) ReverseBytes(value);
    return value;
}

// The templates' bodies are visible only here, so each type the header's inline methods use needs
// its instantiation in this list or the program does not link. WriteUInt8 calls Write directly,
// hence no such line for it.
template std::size_t Stream::WriteScalar(std::int16_t);
template std::size_t Stream::WriteScalar(std::uint16_t);
template std::size_t Stream::WriteScalar(std::int32_t);
template std::size_t Stream::WriteScalar(std::uint32_t);
template std::size_t Stream::WriteScalar(float);
template std::size_t Stream::WriteScalar(double);
template std::uint8_t Stream::ReadScalar();
template std::int16_t Stream::ReadScalar();
template std::uint16_t Stream::ReadScalar();
template std::int32_t Stream::ReadScalar();
template std::uint32_t Stream::ReadScalar();
template float Stream::ReadScalar();
template double Stream::ReadScalar();

bool Stream::ReadBounded(std::size_t count, std::string& bytes) {
    bytes.clear();
    while (bytes.size() < count) {
        // A count of 100000 is read as 65536 and then 34464 bytes; a count of 0 skips the loop and
        // succeeds with empty text.
        const std::size_t piece = std::min(kReadPiece, count - bytes.size());
        const std::size_t old = bytes.size();
        bytes.resize(old + piece);
        const std::size_t got = Read(bytes.data() + old, piece);
        if (got != piece) {
            bytes.clear();
            Fail();
            return false;
        }
    }
    return true;
}

std::size_t Stream::WriteString(std::string_view text) {
    // The prefix is a signed 32-bit number, so a longer text is refused before anything is
    // written.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        Fail();
        return 0;
    }
    const std::size_t written = WriteInt32(static_cast<std::int32_t>(text.size()));
    return text.empty() ? written : Write(text.data(), text.size());
}

bool Stream::ReadString(std::string& text) {
    text.clear();
    const std::int32_t length = ReadInt32();
    // A failed ReadInt32 returns 0, which alone would pass for an empty string; the state has to
    // be tested as well.
    if (HasFailed() || length < 0) {
        Fail();
        return false;
    }
    return ReadBounded(static_cast<std::size_t>(length), text);
}

std::size_t Stream::WriteWString(std::u16string_view text) {
    // Half the Int32 range, so that the byte count also fits in 31 bits. ReadWString applies the
    // same limit.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2)) {
        Fail();
        return 0;
    }
    const std::size_t written = WriteInt32(static_cast<std::int32_t>(text.size()));
    if (text.empty()) return written;
    std::string bytes(text.size() * 2, '\0');
    const bool little = byteOrder_ == ByteOrder::LittleEndian;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<std::uint16_t>(text[i]);
        // The unit 0x20AC becomes AC 20 in little-endian order and 20 AC in big-endian order,
        // whatever the host is.
        bytes[2 * i + (little ? 0 : 1)] = static_cast<char>(unit & 0xFF);
        bytes[2 * i + (little ? 1 : 0)] = static_cast<char>(unit >> 8);
    }
    return Write(bytes.data(), bytes.size());
}

bool Stream::ReadWString(std::u16string& text) {
    text.clear();
    const std::int32_t count = ReadInt32();
    if (HasFailed() || count < 0 || count > std::numeric_limits<std::int32_t>::max() / 2) {
        Fail();
        return false;
    }
    std::string bytes;
    if (!ReadBounded(static_cast<std::size_t>(count) * 2, bytes)) return false;
    const bool little = byteOrder_ == ByteOrder::LittleEndian;
    text.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Going through unsigned char keeps a byte such as 0xAC from being sign-extended and
        // filling the upper bits of the unit.
        const auto lo = static_cast<unsigned char>(bytes[2 * i + (little ? 0 : 1)]);
        const auto hi = static_cast<unsigned char>(bytes[2 * i + (little ? 1 : 0)]);
        text[i] = static_cast<char16_t>(lo | hi << 8);
    }
    return true;
}

std::size_t Stream::WriteUtf8String(std::u16string_view text) {
    // The prefix counts UTF-8 bytes, not UTF-16 units: the single unit 0x00E9 gets a prefix of 2.
    return WriteString(WStringToUtf8(text));
}

bool Stream::ReadUtf8String(std::u16string& text) {
    text.clear();
    std::string bytes;
    if (!ReadString(bytes)) return false;
    text = Utf8ToWString(bytes);
    return true;
}

std::unique_ptr<char[]> Stream::ReadPascalString() {
    const std::uint8_t length = ReadUInt8();
    if (HasFailed()) return nullptr;
    // The length is one byte, so the buffer never exceeds 256 bytes, terminator included.
    auto text = std::make_unique<char[]>(static_cast<std::size_t>(length) + 1);
    if (Read(text.get(), length) != length) {
        Fail();
        return nullptr;
    }
    text[length] = '\0';
    return text;
}

bool CompressedStream::Open(std::string_view documentType, std::int32_t version, IStorage* base) {
    if (!base) return false;
    compressed_.Attach(base, documentType, version, false);
    if (base->GetMode() == StorageMode::Read) SetByteOrder(compressed_.GetByteOrder());
    return compressed_.IsUsable();
}

bool CompressedStream::OpenOnStream(Stream& other, std::string_view documentType, std::int32_t version) {
    if (!Open(documentType, version, other.GetStorage())) return false;
    // Open takes over the document's byte order only for a base in Read mode; here it is taken
    // over in the other modes too.
    SetByteOrder(compressed_.GetByteOrder());
    return true;
}

} // namespace MV::GP
