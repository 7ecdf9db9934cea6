/*
 * Turns the instrument's state document into the bytes of a sound document and back, wholly in
 * memory. Encode loads the XML into a preset tree and writes that as a sound; Decode reads a sound
 * and hands its tree on as XML. Both return false at the first step that fails.
 */
#include "host/catalogue/SoundState.h"

#include "gp/storage/MemoryStorage.h"
#include "presets/sound/PresetFormatVSD.h"

namespace MV::HOST {

namespace {
constexpr std::size_t kInitialBytes = 16384;
}

bool SoundDocumentState::Encode(const GP::XmlDocument& state, std::vector<std::byte>& bytes) {
    PM::PRS::PresetFormatVSD sound;
    if (!sound.presetTree.LoadFromXml(state)) return false;
    // A sound without metadata (nothing named it yet) keeps an empty sound info.
    (void)sound.soundInfo.ReadPresetMetadata(sound.presetTree);
    GP::MemoryStorage storage;
    if (!storage.OpenGrowable(GP::StorageMode::Write, kInitialBytes, kInitialBytes)) return false;
    GP::Stream stream(&storage);
    if (sound.WriteToStream(stream, SND::kSoundDocumentVersion) != SND::SoundResult::Ok) return false;
    const auto* data = reinterpret_cast<const std::byte*>(storage.GetBuffer());
    // Tell marks the end of what was written, so just those bytes are taken and not the storage's
    // spare room. Until here the caller's vector is untouched.
    bytes.assign(data, data + static_cast<std::size_t>(storage.Tell()));
    return true;
}

bool SoundDocumentState::Decode(std::span<const std::byte> bytes, GP::XmlDocument& state) {
    GP::MemoryStorage storage;
    storage.OpenReadOnly(bytes.data(), bytes.size());
    GP::Stream stream(&storage);
    PM::PRS::PresetFormatVSD sound;
    if (sound.ReadFromStream(stream) != SND::SoundResult::Ok || sound.presetTree.document.IsEmpty()) return false;
    // The tree passes to the caller's document through its framed text.
    GP::MemoryStorage copy;
    if (!copy.OpenGrowable(GP::StorageMode::ReadWrite, kInitialBytes, kInitialBytes)) return false;
    GP::Stream through(&copy);
    // Writing leaves the position at the end; Parse needs the seek below to start at the first
    // byte.
    if (!sound.presetTree.document.Write(through, true)) return false;
    (void)copy.Seek(0, GP::SeekOrigin::Begin);
    return state.Parse(through, 0);
}

} // namespace MV::HOST
