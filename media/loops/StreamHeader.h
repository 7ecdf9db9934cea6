#pragma once
// The typed header that frames a loop file and each loop record inside it: a marker, the byte order of what follows,
// a version and a type text. The reader checks all three and leaves the stream as it found it when they do not fit.

#include "gp/storage/Stream.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace MV::MEDIA {

class StreamHeader {
public:
    // Thrown by the reader on a header that is missing or not the expected one. Derives from no standard exception.
    class StreamHeaderException {};

    static constexpr std::uint8_t kMarker = 1;
    static constexpr std::int32_t kMaxTypeLength = 256;

    virtual ~StreamHeader() = default;
    [[nodiscard]] const std::string& GetType() const noexcept { return type_; }
    [[nodiscard]] std::int32_t GetVersion() const noexcept { return version_; }
    [[nodiscard]] GP::ByteOrder GetByteOrder() const noexcept { return byteOrder_; }

protected:
    std::string type_ = "???";
    std::int32_t version_ = -1;
    GP::ByteOrder byteOrder_ = GP::ByteOrder::LittleEndian;
};

class StreamHeaderWriter final : public StreamHeader {
public:
    // Writes the header and sets the stream's byte order. False when the stream failed.
    StreamHeaderWriter(GP::Stream& stream, std::string_view type, std::int32_t version,
                       GP::ByteOrder order = GP::ByteOrder::LittleEndian);
    [[nodiscard]] bool Succeeded() const noexcept { return ok_; }

private:
    bool ok_ = false;
};

class StreamHeaderReader final : public StreamHeader {
public:
    // Accepts the header when the marker is right, the type is the expected one (any, when empty) and the version
    // lies in 1..maximumVersion (any, with 0). Otherwise restores the position and byte order and throws.
    StreamHeaderReader(GP::Stream& stream, std::string_view expectedType, std::int32_t maximumVersion);
};

} // namespace MV::MEDIA
