/*
 * Reads and writes sound documents: a compressed storage of typed chunks made of a start record,
 * the info chunk, further chunks and an end record. The file and stream functions open the storage
 * and go through ReadSoundDocument or WriteSoundDocument, which rule the chunk order and leave the
 * content to the reader or writer passed in. SingleSoundReader and SingleSoundWriter supply the
 * handling of the start and end records for a document with one sound. Reading needs the header
 * check first, since it gives the version and comes before the byte order is taken.
 */
#include "presets/sound/SoundFile.h"

#include "gp/files/FileStorage.h"

#include <algorithm>
#include <array>
#include <utility>

namespace MV::SND {

namespace {

constexpr std::array<std::pair<std::int32_t, std::int32_t>, 8> kEndChunks = {{
    {FourCC('c', 'h', 'a', 'n'), FourCC('C', 'H', 'A', 'N')},
    {FourCC('c', 'l', 'b', 'd'), FourCC('C', 'L', 'B', 'D')},
    {FourCC('v', 'i', 'f', 'x'), FourCC('V', 'I', 'F', 'X')},
    {FourCC('v', 'm', 'i', 'd'), FourCC('V', 'M', 'I', 'D')},
    {FourCC('v', 's', 'n', 'd'), FourCC('V', 'S', 'N', 'D')},
    {FourCC('v', 's', 'p', ' '), FourCC('V', 'S', 'P', ' ')},
    {FourCC('s', 'l', 'o', 't'), FourCC('S', 'L', 'O', 'T')},
    {kSoundStartChunk, kSoundEndChunk},
}};

constexpr std::size_t kReadPiece = 4096;
// The start record with its reserved field: 16 bytes.
constexpr std::int32_t kRecordVersionWithReserved = 2;
constexpr std::int32_t kFirstUnknownRecordVersion = 3;

// The sound files' extension, by which their registered type is found.
constexpr const char16_t* kSoundExtension = u"vsd";

bool WriteRecord(GP::CompressedStorage& storage, GP::Stream& stream, std::int32_t type,
                 const SoundStartRecord& record) {
    // Sets the chunk that the following writes belong to. The version comes from the constant, not
    // from the record, because the reserved field is always written.
    storage.SetChunkType(type);
    stream.WriteInt32(kRecordVersionWithReserved);
    stream.WriteInt32(record.marker);
    stream.WriteInt32(record.creator);
    stream.WriteInt32(record.reserved);
    return stream.IsGood();
}

// Turns 0 into the current version in the caller's variable; negative and newer versions are
// refused.
bool ValidVersion(std::int32_t& version) {
    if (version == 0) version = kSoundDocumentVersion;
    return version > 0 && version <= kSoundDocumentVersion;
}

SoundResult OpenedRead(GP::CompressedStream& stream, ISoundFileReader& reader) {
    GP::CompressedStorage& storage = stream.GetCompressedStorage();
    std::int32_t version = 0;
    const GP::DocumentCheck check = storage.CheckDocumentHeader(version);
    if (check == GP::DocumentCheck::TooNew) return SoundResult::TooNew;
    if (check != GP::DocumentCheck::Valid) return SoundResult::NotASound;
    // Set before the first chunk is read, because the start record's integers already depend on
    // it.
    if (storage.IsUsable()) stream.SetByteOrder(storage.GetByteOrder());
    return ReadSoundDocument(storage, stream, version, reader);
}

} // namespace

// Gives 0 for a start type not in the table; ReadSoundDocument then tracks no nesting and reads
// until the chunks run out.
std::int32_t GetEndChunkType(std::int32_t startType) {
    for (const auto& [start, end] : kEndChunks)
        if (start == startType) return end;
    return 0;
}

bool SingleSoundReader::AcceptFirstChunk(std::int32_t type, GP::Stream& stream, std::int32_t /*version*/) {
    if (type != kSoundStartChunk) return false;
    SoundStartRecord record;
    record.version = stream.ReadInt32();
    if (stream.HasFailed() || record.version >= kFirstUnknownRecordVersion) return false;
    record.marker = stream.ReadInt32();
    record.creator = stream.ReadInt32();
    // Version 1 is 12 bytes: version, marker and creator. Version 2 adds the reserved field, 16 in
    // all. From 3 on the record is refused after its version.
    if (record.version >= kRecordVersionWithReserved) record.reserved = stream.ReadInt32();
    if (stream.HasFailed()) return false;
    readerRecord = record;
    return true;
}

bool SingleSoundWriter::WriteStartChunk(GP::CompressedStorage& storage, GP::Stream& stream) {
    return WriteRecord(storage, stream, kSoundStartChunk, writerRecord);
}

bool SingleSoundWriter::WriteEndChunk(GP::CompressedStorage& storage, GP::Stream& stream) {
    return WriteRecord(storage, stream, kSoundEndChunk, writerRecord);
}

void SingleSoundWriter::CollectChunkTypes(std::vector<std::int32_t>& types) const {
    // The info chunk is not listed: WriteSoundDocument writes it itself, ahead of these.
    types.push_back(kPresetChunk);
    if (HasCtpgChunk()) types.push_back(kControlPageChunk);
}

SoundResult ReadSoundDocument(GP::CompressedStorage& storage, GP::Stream& stream, std::int32_t version,
                              ISoundFileReader& reader) {
    const std::int32_t startType = storage.GetChunkType();
    if (!reader.AcceptFirstChunk(startType, stream, version) || stream.HasFailed()) return SoundResult::BadChunk;
    // Accepting the first chunk has to use it up, so that the storage now reports the second one,
    // which must be the info chunk.
    if (storage.GetChunkType() != kInfoChunk) return SoundResult::NotASound;
    const std::int32_t endType = GetEndChunkType(startType);
    // No return lies between here and EndRead, so the two calls pair up; the refusals above call
    // neither.
    reader.BeginRead(version);
    int depth = 1;
    SoundResult result = SoundResult::Ok;
    // Every round consumes or skips one chunk, so the loop ends with the data.
    while (stream.IsGood()) {
        const std::int32_t type = storage.GetChunkType();
        if (type == GP::kNoChunk) break;
        // Start types may nest. For start, start, end, end the first start gives depth 1, the
        // second raises it to 2, the first end lowers it to 1, and the last end is skipped and
        // ends the loop. The inner start and end still go to ReadChunk.
        if (endType != 0) {
            if (type == endType) {
                if (depth == 1) {
                    storage.SkipChunk();
                    break;
                }
                --depth;
            }
            if (type == startType) ++depth;
        }
        const ChunkVerdict verdict = reader.ReadChunk(type, stream, storage.GetChunkSize());
        // Continue means the reader has used up the chunk itself; nothing is skipped here.
        if (verdict == ChunkVerdict::Continue) continue;
        if (verdict == ChunkVerdict::Skip) {
            storage.SkipChunk();
            if (stream.HasFailed()) {
                result = SoundResult::BadChunk;
                break;
            }
            continue;
        }
        if (verdict != ChunkVerdict::Stop) result = SoundResult::BadChunk;
        break;
    }
    // The loop also ends when the stream goes bad, with the result still Ok; the storage's error
    // state turns that into a failure.
    if (result == SoundResult::Ok && storage.GetState() == GP::StorageState::Error) result = SoundResult::BadChunk;
    reader.EndRead(result == SoundResult::Ok);
    return result;
}

SoundResult WriteSoundDocument(GP::CompressedStorage& storage, GP::Stream& stream, ISoundFileWriter& writer) {
    if (!writer.CanWrite() || !writer.WriteStartChunk(storage, stream)) return SoundResult::WriteFailed;
    std::vector<std::int32_t> types;
    writer.CollectChunkTypes(types);
    // Info goes second because ReadSoundDocument refuses a document with anything else there, and
    // a reader that wants only the info can stop after it.
    storage.SetChunkType(kInfoChunk);
    if (!writer.WriteChunk(kInfoChunk, stream)) return SoundResult::WriteFailed;
    for (const std::int32_t type : types) {
        storage.SetChunkType(type);
        if (!writer.WriteChunk(type, stream)) return SoundResult::WriteFailed;
    }
    if (!writer.WriteEndChunk(storage, stream) || !stream.IsGood()) return SoundResult::WriteFailed;
    return SoundResult::Ok;
}

SoundResult ReadSoundFile(const GP::FilePath& path, ISoundFileReader& reader) {
    GP::CompressedFileStream file;
    // A file that opens but holds no compressed document is judged by its header.
    if (!file.Open(path, GP::StorageMode::Read, kSoundDocumentType, kNewestReadableVersion) &&
        file.GetFileStorage().GetMode() == GP::StorageMode::None)
        return SoundResult::CannotOpen;
    const SoundResult result = OpenedRead(file, reader);
    (void)file.Close();
    return result;
}

SoundResult ReadSoundStream(GP::Stream& stream, ISoundFileReader& reader) {
    if (!stream.IsGood()) return SoundResult::CannotOpen;
    GP::CompressedStream compressed;
    (void)compressed.OpenOnStream(stream, kSoundDocumentType, kNewestReadableVersion);
    // Whether the open succeeded is not asked; the header check in OpenedRead gives the answer.
    const SoundResult result = OpenedRead(compressed, reader);
    (void)compressed.GetCompressedStorage().Close();
    return result;
}

SoundResult WriteSoundFile(const GP::FilePath& path, ISoundFileWriter& writer, std::int32_t version) {
    if (!ValidVersion(version)) return SoundResult::WriteFailed;
    GP::FilePath target = path;
    if (!target.GetFileType()) target.SetFileType(GetSoundFileType());
    GP::CompressedFileStream file;
    if (!file.Open(target, GP::StorageMode::Write, kSoundDocumentType, version)) return SoundResult::CannotOpen;
    file.GetCompressedStorage().SetCompression(GP::kCompressionZlib);
    const SoundResult result = WriteSoundDocument(file.GetCompressedStorage(), file, writer);
    if (result != SoundResult::Ok) {
        // Nothing of the failed document replaces the old file.
        file.GetCompressedStorage().MarkFailed();
        (void)file.Close();
        return result;
    }
    // The sound counts as written only once the close succeeds too.
    return file.Close() ? SoundResult::Ok : SoundResult::WriteFailed;
}

SoundResult WriteSoundStream(GP::Stream& stream, ISoundFileWriter& writer, std::int32_t version) {
    if (!ValidVersion(version)) return SoundResult::WriteFailed;
    GP::CompressedStream compressed;
    if (!compressed.Open(kSoundDocumentType, version, stream.GetStorage())) return SoundResult::CannotOpen;
    compressed.GetCompressedStorage().SetCompression(GP::kCompressionZlib);
    const SoundResult result = WriteSoundDocument(compressed.GetCompressedStorage(), compressed, writer);
    const bool completed = compressed.GetCompressedStorage().Close();
    // The storage is closed in either case, and a failure of the document is reported ahead of one
    // of the close.
    if (result != SoundResult::Ok) return result;
    return completed && stream.IsGood() ? SoundResult::Ok : SoundResult::WriteFailed;
}

bool ReadChunkBytes(GP::Stream& stream, std::int64_t rawSize, std::vector<unsigned char>& bytes) {
    bytes.clear();
    if (rawSize < 0) return false;
    unsigned char piece[kReadPiece];
    // Memory grows with the bytes that arrive, not with the size claimed: 10000 is read as 4096,
    // 4096 and 1808, while a claim of 1000000 over 5000 real bytes stops in the second piece with
    // 5000 held. Size 0 succeeds with no bytes.
    for (std::int64_t left = rawSize; left > 0;) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(left, kReadPiece));
        const std::size_t got = stream.Read(piece, want);
        bytes.insert(bytes.end(), piece, piece + got);
        if (got < want) return false;
        left -= static_cast<std::int64_t>(got);
    }
    return true;
}

const GP::FileType* RegisterSoundFileType() {
    if (const GP::FileType* type = GetSoundFileType()) return type;
    return GP::RegisterFileType(u"Tolvar 4 Sound", u"Tolvar 4 Sound", kSoundExtension,
                                static_cast<std::uint32_t>(FourCC('M', 'v', 'S', 'h')));
}

const GP::FileType* GetSoundFileType() {
    // Looked up rather than kept: the registered types go when the libraries stop, and a later start registers
    // them again.
    const GP::FileType* type = GP::FindFileTypeByExtension(kSoundExtension);
    // The AllFiles type counts as not found; passed on, it would keep RegisterSoundFileType from
    // registering the sound type.
    return type == GP::GetStandardFileType(GP::StandardFileType::AllFiles) ? nullptr : type;
}

} // namespace MV::SND
