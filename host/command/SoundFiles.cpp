/*
 * Moves sounds between files and an instrument, with the preset format object as the step between.
 * Loading reads the file into a document and hands that to the instrument; saving has the
 * instrument write its state, converts it and stores it under the sound file type. That type comes
 * from the registration here, which therefore has to run before a save.
 */
#include "host/command/SoundFiles.h"

#include "gp/files/FilePath.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/text/Convert.h"
#include "presets/components/LocalPresetsDB.h"
#include "presets/sound/PresetFormatVSD.h"

namespace MV::HOST {

namespace {

// "dir/a.b.vsd" gives "a.b", as only the last extension goes. A name whose only dot comes first,
// such as ".vsd", is kept whole.
std::u16string StemOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    std::string stem = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (const auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    return GP::Utf8ToWString(stem);
}

} // namespace

void RegisterCommandFileTypes() {
    // Repeated calls do nothing once both types exist.
    if (SND::GetSoundFileType() != nullptr && TAV::DB::GetLocalPresetsFileType() != nullptr) return;
    const GP::FileTypeBatch batch = GP::BeginFileTypeBatch();
    (void)SND::RegisterSoundFileType();
    (void)TAV::DB::RegisterLocalPresetsFileType();
    (void)GP::EndFileTypeBatch(batch);
}

bool LoadSound(TAV::AUDIO::TolvarAudioClassTV& instrument, const std::string& path, std::string& error) {
    PM::PRS::PresetFormatVSD sound;
    // A file that reads without error but holds an empty document is refused here, before the
    // instrument is touched.
    if (sound.ReadFromFile(GP::FilePath(GP::Utf8ToWString(path))) != SND::SoundResult::Ok ||
        sound.presetTree.document.IsEmpty()) {
        error = "--sound \"" + path + "\": not a sound file, or a damaged one";
        return false;
    }
    std::u16string message;
    if (!instrument.ReadStateChunk(sound.presetTree.document, message)) {
        error = "--sound \"" + path + "\": " + GP::WStringToUtf8(message);
        return false;
    }
    return true;
}

bool SaveSound(TAV::AUDIO::TolvarAudioClassTV& instrument, const std::string& path, std::string& error) {
    // The sound is named for its file while the command has no browser to name it.
    PM::MGR::CurrentPreset current = instrument.GetCurrentPreset();
    // The name has to be set before WriteStateChunk takes the state. It stays on the instrument
    // even if the save then fails.
    current.name = StemOf(path);
    instrument.SetCurrentPreset(std::move(current));
    GP::XmlDocument state;
    const bool written = instrument.WriteStateChunk(state);
    PM::PRS::PresetFormatVSD sound;
    GP::FilePath file(GP::Utf8ToWString(path));
    file.SetFileType(SND::GetSoundFileType());
    // The order matters: a failed state write or conversion stops the chain before SaveToFile can
    // touch the disk.
    if (!written || !sound.SetFromInstrumentState(state) || sound.SaveToFile(file) != SND::SoundResult::Ok) {
        error = "--save \"" + path + "\": the sound could not be saved; the old file, if any, is unchanged";
        return false;
    }
    return true;
}

} // namespace MV::HOST
