// Reads bank files as the preset manager does: the whole file into a bank record, each preset's content stream
// with it; a file read whole is written back and read again, and must give the same bytes.
#include "gp/storage/Stream.h"
#include "presets/banks/BankRecord.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

std::string Written(MV::PM::PRS::PresetCollection& record) {
    MV::GP::MemoryStream stream;
    if (!stream.GetMemoryStorage().OpenGrowable(MV::GP::StorageMode::ReadWrite, 4096, 4096) ||
        !record.WriteBank(stream))
        std::abort();
    const auto length = static_cast<std::size_t>(stream.GetMemoryStorage().Tell());
    return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()), length);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(data, size);
    MV::PM::PRS::PresetCollection record;
    if (!record.ReadBank(stream)) return 0;
    const std::string first = Written(record);
    MV::GP::MemoryStream again;
    again.GetMemoryStorage().OpenReadOnly(first.data(), first.size());
    MV::PM::PRS::PresetCollection reread;
    if (!reread.ReadBank(again) || Written(reread) != first) std::abort();
    return 0;
}
