/*
 * Writes and checks the header in front of typed data: two single bytes, readable under either
 * byte order, then the version, the type length and the type text in the order that the second
 * byte names.
 */
#include "media/loops/StreamHeader.h"

#include "gp/storage/IStorage.h"

namespace MV::MEDIA {

StreamHeaderWriter::StreamHeaderWriter(GP::Stream& stream, std::string_view type, std::int32_t version,
                                       GP::ByteOrder order) {
    type_ = std::string(type);
    version_ = version;
    byteOrder_ = order;
    stream.SetByteOrder(order);
    bool ok = stream.WriteUInt8(kMarker) == 1;
    // The write stands before "&& ok", so an earlier failure does not keep the later fields from
    // being attempted.
    ok = stream.WriteUInt8(order == GP::ByteOrder::LittleEndian ? 0 : 1) == 1 && ok;
    ok = stream.WriteInt32(version) == 4 && ok;
    ok = stream.WriteInt32(static_cast<std::int32_t>(type.size())) == 4 && ok;
    ok = stream.Write(type.data(), type.size()) == type.size() && ok;
    ok_ = ok && stream.IsGood();
}

StreamHeaderReader::StreamHeaderReader(GP::Stream& stream, std::string_view expectedType, std::int32_t maximumVersion) {
    GP::IStorage* storage = stream.GetStorage();
    if (storage == nullptr || !stream.IsGood()) throw StreamHeaderException();
    const std::int64_t start = storage->Tell();
    const GP::ByteOrder oldOrder = stream.GetByteOrder();
    // Undoes both effects on the stream before throwing, so a caller can try another header type
    // at the same position.
    auto fail = [&] {
        (void)storage->Seek(start, GP::SeekOrigin::Begin);
        stream.SetByteOrder(oldOrder);
        throw StreamHeaderException();
    };
    std::uint8_t bytes[2] = {};
    if (stream.Read(bytes, 2) != 2 || bytes[0] != kMarker) fail();
    stream.SetByteOrder(bytes[1] == 0 ? GP::ByteOrder::LittleEndian : GP::ByteOrder::BigEndian);
    const std::int32_t version = stream.ReadInt32();
    const std::int32_t length = stream.ReadInt32();
    // The length is checked before the text is allocated, so a damaged count such as 257 or -1
    // fails here.
    if (!stream.IsGood() || length < 0 || length > kMaxTypeLength) fail();
    std::string type(static_cast<std::size_t>(length), '\0');
    if (stream.Read(type.data(), type.size()) != type.size()) fail();
    if (!expectedType.empty() && type != expectedType) fail();
    if (maximumVersion != 0 && (version <= 0 || version > maximumVersion)) fail();
    type_ = std::move(type);
    version_ = version;
    byteOrder_ = stream.GetByteOrder();
}

} // namespace MV::MEDIA
