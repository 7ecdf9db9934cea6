#pragma once
// One sound in memory: its sound info and its preset tree, read from and written to a sound document. Short-lived:
// the operation that reads or writes a sound makes one and drops it afterwards.

#include "presets/sound/PresetTreeDocument.h"
#include "presets/sound/SoundFile.h"
#include "presets/sound/SoundInfo.h"

namespace MV::PM::PRS {

class PresetFormatVSD final : public SND::SingleSoundReader, public SND::SingleSoundWriter {
public:
    PresetFormatVSD();

    // The tree becomes a copy of the instrument's state document and the info takes its metadata and components.
    // False when the document cannot be copied or has no metadata.
    [[nodiscard]] bool SetFromInstrumentState(const GP::XmlDocument& state);

    [[nodiscard]] SND::SoundResult SaveToFile(const GP::FilePath& path) { return WriteToFile(path, 0); }
    [[nodiscard]] SND::SoundResult WriteToFile(const GP::FilePath& path, std::int32_t version);
    [[nodiscard]] SND::SoundResult WriteToStream(GP::Stream& stream, std::int32_t version);
    // On failure the object holds what was read before it; callers drop it.
    [[nodiscard]] SND::SoundResult ReadFromFile(const GP::FilePath& path);
    [[nodiscard]] SND::SoundResult ReadFromStream(GP::Stream& stream);

    [[nodiscard]] SND::ChunkVerdict ReadChunk(std::int32_t type, GP::Stream& stream, std::int64_t rawSize) override;
    [[nodiscard]] bool WriteChunk(std::int32_t type, GP::Stream& stream) override;
    [[nodiscard]] bool HasCtpgChunk() const override { return false; }

    TVSoundInfo soundInfo;
    PresetTreeDocument presetTree;
    // Set before a read, reading ends after the sound info (the first chunk): what a caller needs to decide whether
    // the rest of the file is worth reading. The preset tree then stays empty.
    bool infoOnly = false;
};

} // namespace MV::PM::PRS
