#pragma once
// Stored records of forms, controls and items are described once, as a list of fields visited by a field walker:
// the reader fills the record from a stream, the writer puts the same fields back in the same order. A describe
// function takes the walker and the record version, so older versions and the newest share one list.
//
//   template <class Io> void Describe(Io& io, MyRecord& r, std::uint32_t version) {
//       io.Int32(r.left);
//       if (version >= 7) io.Text(r.hint);
//   }
//
// Every field is little-endian. A string is a uint32 byte count and the bytes; a text is such a string in UTF-8.

#include "gp/storage/Stream.h"

#include <cstdint>
#include <string>

namespace MV::MGL::DETAIL {

// The result of a record read or write: the stream is usable (open, not failed). A read that ran past the end of
// the bytes leaves the stream failed, so a truncated record never tests good.
[[nodiscard]] inline bool StreamTest(const GP::Stream& stream) {
    return stream.IsGood();
}

class RecordReader {
public:
    explicit RecordReader(GP::Stream& stream)
        : stream_(stream) {}
    static constexpr bool kReading = true;

    void UInt32(std::uint32_t& v) { v = stream_.ReadUInt32(); }
    void Int32(std::int32_t& v) { v = stream_.ReadInt32(); }
    void UInt8(std::uint8_t& v) { v = stream_.ReadUInt8(); }
    void Float32(float& v) { v = stream_.ReadFloat32(); }
    void Float64(double& v) { v = stream_.ReadFloat64(); }
    // A flag stored as one byte: nonzero is true.
    void Flag8(bool& v) { v = stream_.ReadUInt8() != 0; }
    // A flag stored as a uint32: nonzero is true.
    void Flag32(bool& v) { v = stream_.ReadUInt32() != 0; }
    void String(std::string& v) { (void)stream_.ReadString(v); }
    void Text(std::u16string& v) { (void)stream_.ReadUtf8String(v); }
    // Fields kept only by older versions: read and dropped.
    void SkipUInt32() { (void)stream_.ReadUInt32(); }
    void SkipByteLengthString() { (void)stream_.ReadPascalString(); }

    [[nodiscard]] bool Good() const { return StreamTest(stream_); }
    [[nodiscard]] GP::Stream& GetStream() { return stream_; }

private:
    GP::Stream& stream_;
};

class RecordWriter {
public:
    explicit RecordWriter(GP::Stream& stream)
        : stream_(stream) {}
    static constexpr bool kReading = false;

    void UInt32(const std::uint32_t& v) { stream_.WriteUInt32(v); }
    void Int32(const std::int32_t& v) { stream_.WriteInt32(v); }
    void UInt8(const std::uint8_t& v) { stream_.WriteUInt8(v); }
    void Float32(const float& v) { stream_.WriteFloat32(v); }
    void Float64(const double& v) { stream_.WriteFloat64(v); }
    void Flag8(const bool& v) { stream_.WriteBool(v); }
    void Flag32(const bool& v) { stream_.WriteUInt32(v ? 1 : 0); }
    void String(const std::string& v) { stream_.WriteString(v); }
    void Text(const std::u16string& v) { stream_.WriteUtf8String(v); }
    void SkipUInt32() { stream_.WriteUInt32(0); }
    void SkipByteLengthString() { stream_.WriteUInt8(0); }

    [[nodiscard]] bool Good() const { return StreamTest(stream_); }
    [[nodiscard]] GP::Stream& GetStream() { return stream_; }

private:
    GP::Stream& stream_;
};

} // namespace MV::MGL::DETAIL
