/*
 * Holds one sound's info and preset tree and connects them to the sound document functions. The
 * file and stream methods pass the object itself as reader or writer, and those functions call
 * back ReadChunk or WriteChunk for the chunks between the start and end records.
 * SetFromInstrumentState fills both parts before a write.
 */
#include "presets/sound/PresetFormatVSD.h"

#include <vector>

namespace MV::PM::PRS {

PresetFormatVSD::PresetFormatVSD() {
    writerRecord = {2, SND::kFileMarker, SND::kCreatorCode, 0};
    readerRecord = {2, 0, 0, 0};
}

bool PresetFormatVSD::SetFromInstrumentState(const GP::XmlDocument& state) {
    // The tree comes first because the info is read out of it; when the copy fails the info is
    // left untouched.
    return presetTree.LoadFromXml(state) && soundInfo.ReadPresetMetadata(presetTree);
}

SND::SoundResult PresetFormatVSD::WriteToFile(const GP::FilePath& path, std::int32_t version) {
    return SND::WriteSoundFile(path, *this, version);
}

SND::SoundResult PresetFormatVSD::WriteToStream(GP::Stream& stream, std::int32_t version) {
    return SND::WriteSoundStream(stream, *this, version);
}

SND::SoundResult PresetFormatVSD::ReadFromFile(const GP::FilePath& path) {
    return SND::ReadSoundFile(path, *this);
}

SND::SoundResult PresetFormatVSD::ReadFromStream(GP::Stream& stream) {
    return SND::ReadSoundStream(stream, *this);
}

SND::ChunkVerdict PresetFormatVSD::ReadChunk(std::int32_t type, GP::Stream& stream, std::int64_t rawSize) {
    if (type == SND::kControlPageChunk) return SND::ChunkVerdict::Skip;
    if (type != SND::kInfoChunk && type != SND::kPresetChunk) return SND::ChunkVerdict::Failed;
    // Each document is parsed from its own chunk's bytes, so that a damaged length inside it cannot reach into the
    // chunks that follow.
    std::vector<unsigned char> bytes;
    if (!SND::ReadChunkBytes(stream, rawSize, bytes)) return SND::ChunkVerdict::Failed;
    GP::MemoryStream memory;
    memory.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    // The bytes alone carry no byte order, so the document's is passed on for multi-byte values to
    // be read alike.
    memory.SetByteOrder(stream.GetByteOrder());
    const bool read = type == SND::kInfoChunk ? soundInfo.Read(memory, static_cast<std::int64_t>(bytes.size()))
                                              : presetTree.ReadTree(memory, static_cast<std::int64_t>(bytes.size()));
    if (!read) return SND::ChunkVerdict::Failed;
    // Stop ends the read as a success, without the preset chunk being looked at.
    return type == SND::kInfoChunk && infoOnly ? SND::ChunkVerdict::Stop : SND::ChunkVerdict::Continue;
}

bool PresetFormatVSD::WriteChunk(std::int32_t type, GP::Stream& stream) {
    if (type == SND::kInfoChunk) return soundInfo.Write(stream);
    if (type == SND::kPresetChunk) return presetTree.WriteTree(stream);
    return false;
}

} // namespace MV::PM::PRS
