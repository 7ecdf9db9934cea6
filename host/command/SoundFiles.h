#pragma once
// The command's sound files: a sound loaded into an instrument, and the instrument's sound saved.

#include "engine/audio/TolvarAudioClassTV.h"

#include <string>

namespace MV::HOST {

// Registers the sound file type, once for the process, after the libraries started.
void RegisterCommandFileTypes();
// False, with a message naming the file, for a file that is not a sound or a sound the rack refuses; the
// instrument is then as it was.
[[nodiscard]] bool LoadSound(TAV::AUDIO::TolvarAudioClassTV& instrument, const std::string& path, std::string& error);
// The sound is named after the file. Saved safely: the old file stays unless every byte was written.
[[nodiscard]] bool SaveSound(TAV::AUDIO::TolvarAudioClassTV& instrument, const std::string& path, std::string& error);

} // namespace MV::HOST
