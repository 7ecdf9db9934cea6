// Reads component preset files as the preset store does and applies what it reads to a new component: every
// preset file layout, the component's binary state and its XML preset document. The first byte picks the type from
// the catalogue; the rest is the file.
#include "fuzz/FuzzEnvironment.h"
#include "gp/files/FilePath.h"
#include "gp/text/Convert.h"
#include "presets/components/ComponentPresetAdapters.h"
#include "presets/components/LocalPresetsDB.h"
#include "rack/database/Database.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

namespace {

MV::TAV::DB::Database* gDatabase = nullptr;
std::string gFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    MV::FUZZ::StartProgramLibraries();
    gDatabase = new MV::TAV::DB::Database;
    gDatabase->Setup(MV::HOST::MakeCatalogue());
    gFile = std::string(getenv("XDG_DATA_HOME")) + "/input.tps";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const auto& types = gDatabase->GetComponentsDatabase()->GetDescriptorList();
    if (types.empty()) return 0;
    const int typeId = types[data[0] % types.size()]->typeId;
    {
        std::ofstream out(gFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    MV::TAV::DB::ComponentPresetRecord record;
    if (!MV::TAV::DB::ReadPresetFile(MV::GP::FilePath(MV::GP::Utf8ToWString(gFile)), typeId, record)) return 0;
    std::unique_ptr<MV::TAV::COMP::Component> component = gDatabase->GetComponentsDatabase()->CreateComponent(typeId);
    if (!component) return 0;
    MV::FUZZ::ConfigureNewComponent(*component, *gDatabase);
    MV::TAV::DB::ComponentPresetTarget target(*component);
    (void)target.ApplyPreset(record);
    return 0;
}
