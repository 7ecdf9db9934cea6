// Reads sound files as the library opens them: the compressed storage document, its chunks, the sound info and the
// preset tree documents.
#include "fuzz/FuzzEnvironment.h"
#include "gp/storage/MemoryStorage.h"
#include "presets/sound/PresetFormatVSD.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MV::FUZZ::StartProgramLibraries();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::GP::MemoryStorage storage;
    storage.OpenReadOnly(data, size);
    MV::GP::Stream stream(&storage);
    MV::PM::PRS::PresetFormatVSD sound;
    (void)sound.ReadFromStream(stream);
    return 0;
}
