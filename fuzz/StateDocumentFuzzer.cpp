// Reads the instrument's state document as a host restores a project into a running instance of the plug-in: the
// settings, the rack with every component of the catalogue, their parameters, modulation and assignments. One
// instance takes every input, as one takes every state a host hands it; what a state replaced is deleted by the
// pending work before the next.
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "fuzz/FuzzEnvironment.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

MV::TAV::AUDIO::TolvarAudioClassTV* gInstrument = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    using namespace MV::TAV::AUDIO;
    MV::FUZZ::StartProgramLibraries();
    gInstrument = new TolvarAudioClassTV;
    gInstrument->SetRackModel(std::make_unique<DatabaseRackModel>(MV::HOST::MakeCatalogue()));
    if (!gInstrument->Initialize(nullptr, {1, 2})) std::abort();
    gInstrument->SetSampleRate(48000.0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MV::TAV::AUDIO::TolvarAudioClassTV& instrument = *gInstrument;
    std::u16string error;
    const auto bytes = std::as_bytes(std::span(data, size));
    if (instrument.ReadState(bytes, error)) {
        // What was read is written again, as the host saves the project after loading it.
        std::vector<std::byte> saved;
        (void)instrument.WriteState(saved);
    }
    for (int i = 0; i < 8 && instrument.HasPendingWork(); ++i)
        instrument.RunPendingWork();
    return 0;
}
