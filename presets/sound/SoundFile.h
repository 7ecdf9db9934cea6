#pragma once
// Sound documents: a compressed storage document of type "#MV#SoundCrate#Sound#" whose chunks hold one sound,
// opened by a start chunk ('ssnd'), then 'info', then the sound's own chunks, and closed by the start chunk's
// upper-case twin ('SSND'). The same bytes are a sound file on disk and the plug-in's state in the host's project.
// A reader and a writer interface let each kind of sound handle its own chunks; the functions below run them over
// a file or over a stream at its current position.

#include "gp/files/FilePath.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/storage/CompressedStorage.h"
#include "gp/storage/Stream.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace MV::SND {

using GP::FourCC;

constexpr std::string_view kSoundDocumentType = "#MV#SoundCrate#Sound#";
constexpr std::int32_t kSoundDocumentVersion = 321;
constexpr std::int32_t kNewestReadableVersion = 324;

constexpr std::int32_t kSoundStartChunk = FourCC('s', 's', 'n', 'd');
constexpr std::int32_t kSoundEndChunk = FourCC('S', 'S', 'N', 'D');
constexpr std::int32_t kInfoChunk = FourCC('i', 'n', 'f', 'o');
constexpr std::int32_t kPresetChunk = FourCC('p', 'r', 's', 't');
constexpr std::int32_t kControlPageChunk = FourCC('c', 't', 'p', 'g');
constexpr std::int32_t kFileMarker = 0x2D4D562D; // "-MV-"
constexpr std::int32_t kCreatorCode = FourCC('M', 'v', 'T', '4');

// Results of the file and stream operations; every value but Ok is a failure.
enum class SoundResult : int {
    Ok = 0,
    CannotOpen = 1,  // reading: not a compressed storage document; writing: the file cannot be created
    TooNew = 2,      // the document's version is newer than this reader knows
    NotASound = 3,   // another header, magic or document type, or no 'info' after the start chunk
    BadChunk = 4,    // the first chunk was refused, a chunk could not be handled, or the storage failed
    WriteFailed = 5, // a version out of range, or the body could not be written
};

// What a reader's chunk handler asks for next.
enum class ChunkVerdict : int { Failed = 0, Continue = 1, Skip = 2, Stop = 3 };

struct SoundStartRecord {
    std::int32_t version = 2;
    std::int32_t marker = 0;
    std::int32_t creator = 0;
    std::int32_t reserved = 0; // stored from record version 2 on

    bool operator==(const SoundStartRecord&) const = default;
};

// The end chunk of a start chunk type; 0 when the sound then runs to the end of the document.
[[nodiscard]] std::int32_t GetEndChunkType(std::int32_t startType);

class ReaderWriterBase {
public:
    virtual ~ReaderWriterBase() = default;
};

class ISoundFileReader : public virtual ReaderWriterBase {
public:
    // True when the sound may start with this chunk, which the reader has read.
    [[nodiscard]] virtual bool AcceptFirstChunk(std::int32_t type, GP::Stream& stream, std::int32_t version) = 0;
    virtual void BeginRead(std::int32_t /*version*/) {}
    [[nodiscard]] virtual ChunkVerdict ReadChunk(std::int32_t type, GP::Stream& stream, std::int64_t rawSize) = 0;
    virtual void EndRead(bool /*success*/) {}
};

class ISoundFileWriter : public virtual ReaderWriterBase {
public:
    [[nodiscard]] virtual bool CanWrite() const { return true; }
    [[nodiscard]] virtual bool WriteStartChunk(GP::CompressedStorage& storage, GP::Stream& stream) = 0;
    // The chunk types written after 'info', in order.
    virtual void CollectChunkTypes(std::vector<std::int32_t>& types) const = 0;
    [[nodiscard]] virtual bool WriteChunk(std::int32_t type, GP::Stream& stream) = 0;
    [[nodiscard]] virtual bool WriteEndChunk(GP::CompressedStorage& storage, GP::Stream& stream) = 0;
};

// A sound that starts with 'ssnd' and ends with 'SSND', each holding a start record.
class SingleSoundReader : public ISoundFileReader {
public:
    // Only 'ssnd', with a record version below 3 and a storage still readable after it.
    [[nodiscard]] bool AcceptFirstChunk(std::int32_t type, GP::Stream& stream, std::int32_t version) override;

    SoundStartRecord readerRecord;
};

class SingleSoundWriter : public ISoundFileWriter {
public:
    [[nodiscard]] bool WriteStartChunk(GP::CompressedStorage& storage, GP::Stream& stream) override;
    [[nodiscard]] bool WriteEndChunk(GP::CompressedStorage& storage, GP::Stream& stream) override;
    // Appends the sound's own chunk types after 'info': 'prst', and 'ctpg' when the sound has one.
    void CollectChunkTypes(std::vector<std::int32_t>& types) const override;
    [[nodiscard]] virtual bool HasCtpgChunk() const = 0;

    SoundStartRecord writerRecord;
};

// The body of a document over an opened storage and its stream.
[[nodiscard]] SoundResult ReadSoundDocument(GP::CompressedStorage& storage, GP::Stream& stream, std::int32_t version,
                                            ISoundFileReader& reader);
[[nodiscard]] SoundResult WriteSoundDocument(GP::CompressedStorage& storage, GP::Stream& stream,
                                             ISoundFileWriter& writer);

[[nodiscard]] SoundResult ReadSoundFile(const GP::FilePath& path, ISoundFileReader& reader);
// At the stream's position; the stream is left behind the sound's end chunk.
[[nodiscard]] SoundResult ReadSoundStream(GP::Stream& stream, ISoundFileReader& reader);
// Saved safely: an existing file is replaced only by a complete document and stays as it was on any failure.
// Version 0 writes the current version; 322 and above, and negative ones, are refused before any file is touched.
[[nodiscard]] SoundResult WriteSoundFile(const GP::FilePath& path, ISoundFileWriter& writer, std::int32_t version);
[[nodiscard]] SoundResult WriteSoundStream(GP::Stream& stream, ISoundFileWriter& writer, std::int32_t version);

// Registers "Tolvar 4 Sound" (extension "vsd") in the application's open file-type batch and keeps it.
const GP::FileType* RegisterSoundFileType();
// Null before RegisterSoundFileType.
[[nodiscard]] const GP::FileType* GetSoundFileType();

// The chunk's raw bytes, read in pieces so that memory follows the bytes that arrive. False when fewer arrive.
[[nodiscard]] bool ReadChunkBytes(GP::Stream& stream, std::int64_t rawSize, std::vector<unsigned char>& bytes);

} // namespace MV::SND
