// Reads loop files into a started loop machine, as the loop station's Load does: both loops, every take, the
// samples into the machine's cache. Either layout, either byte order.
#include "gp/filetypes/FileTypes.h"
#include "gp/storage/MemoryStorage.h"
#include "gp/storage/Stream.h"
#include "media/loops/LoopMachine.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)MV::GP::InitStandardFileTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr float kRate = 8000.0f;
    constexpr int kBlock = 64;
    MV::MEDIA::LoopMachine machine(64);
    machine.SetRates(kRate, kRate, kBlock);
    if (!machine.Start(false)) return 0;
    MV::GP::MemoryStorage storage;
    storage.OpenReadOnly(data, size);
    MV::GP::Stream stream(&storage);
    if (machine.Load(stream)) {
        // What was loaded plays: a block of each loop through the worker's prefetch.
        MV::DSP::AudioBlock in(2, kBlock), out(2, kBlock);
        for (const bool loopB : {false, true}) {
            machine.SelectLoop(loopB);
            machine.RunWorkerPass();
            out.SetLength(kBlock);
            machine.Process(in, out, true, false);
        }
    }
    machine.Stop();
    return 0;
}
