// Reads a preset of the sound library as a bank or a sound file would hand it over: the first byte chooses the
// content stream or a sound file's binary payload, the rest is the bytes. A preset that reads is copied, its rack
// components are listed and its state document is looked for, all over the copy's own bytes.
#include "presets/library/Preset.h"
#include "presets/library/PresetRackState.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    MV::GP::MemoryStorage storage;
    storage.OpenReadOnly(data + 1, size - 1);
    MV::GP::Stream stream(&storage);
    MV::PM::MGR::Preset preset;
    const bool read =
        data[0] % 2 == 0 ? preset.ReadContent(stream) : preset.LoadPayload(stream, static_cast<std::int64_t>(size - 1));
    if (!read) return 0;
    MV::PM::MGR::Preset copy;
    preset.CopyTo(copy);
    (void)MV::PM::MGR::ReadPresetRackComponents(copy.GetStateChunk());
    std::string document;
    (void)MV::PM::MGR::ReadPresetRackDocument(copy.GetStateChunk(), document);
    return 0;
}
