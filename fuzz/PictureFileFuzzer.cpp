// Reads picture files as the skin loader does: PNG, then JPEG, then TGA from the same stream, alpha detected.
#include "gp/storage/MemoryStorage.h"
#include "gp/storage/Stream.h"
#include "uia/picture/Picture.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::GP::MemoryStorage storage;
    storage.OpenReadOnly(data, size);
    MV::GP::Stream stream(&storage);
    MV::UIA::Picture picture;
    (void)picture.Load(stream, 0, true);
    return 0;
}
