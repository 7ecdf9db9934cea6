// An amplifier and its cabinet in a running chain while the editor changes the cabinet and switches it: the
// responses reach the amplifier on the audio thread, in order, and the last one is the one it keeps.

#include "support/AmpRig.h"

#include "components/amps/amplifiers/AmpAudio.h"
#include "components/amps/amplifiers/Lead800.h"
#include "dsp/cabinets/CabinetSetups.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

TEST(AmpLinkThreadsTest, CabinetChangesReachARunningAmplifier) {
    AmpInstance instance;
    Component* amp = instance.Rack().InsertNewComponent(kLead800Type.typeId, {}, false);
    ASSERT_NE(amp, nullptr);
    Component* cabinet = amp->next;
    ASSERT_NE(cabinet, nullptr);
    ListRenderer(RackList(instance.Rack())).Run(std::vector<float>(256), std::vector<float>(256));
    ComponentAudioBase& ampUnit = *amp->GetAudio();
    ComponentAudioBase& cabinetUnit = *cabinet->GetAudio();
    DSP::ConvolutionCabBase& convolution = *Convolution(*cabinet);

    ampUnit.OnChainAttached();
    cabinetUnit.OnChainAttached();
    std::atomic<bool> running{true};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        AudioThread::Scope scope;
        std::vector<float> l(128, 0.1f), r(128, 0.1f), store(4 * 128);
        AudioBufferSet scratch;
        for (int i = 0; i < 4; ++i)
            scratch.buffers.push_back(store.data() + i * 128);
        while (running.load()) {
            float* io[2] = {l.data(), r.data()};
            for (ComponentAudioBase* u : {&ampUnit, &cabinetUnit}) {
                u->RunControl();
                u->RunProcess(io, 2, 128, scratch);
            }
            blocks.fetch_add(1);
        }
    });
    auto waitBlocks = [&](long n) {
        const long target = blocks.load() + n;
        while (blocks.load() < target)
            std::this_thread::yield();
    };
    ParameterBase& number = *cabinetUnit.FindParameterById(u"Cab");
    ParameterBase& power = *cabinetUnit.FindParameterById(u"Pwr");
    for (int k = 0; k < 40; ++k) {
        number.SetValueInt(k % DSP::Cabinets::kMatchedCabinetCount);
        if (k % 5 == 0) power.SetValueBool(false);
        if (k % 5 == 2) power.SetValueBool(true);
        // The background thread's share: the impulse the cabinet asked for.
        while (convolution.RenderPending())
            (void)convolution.RenderAndLoadImpulse();
        waitBlocks(2);
    }
    power.SetValueBool(true);
    number.SetValueInt(3);
    waitBlocks(4);
    running = false;
    audio.join();
    cabinetUnit.ReleaseFromChain();
    ampUnit.ReleaseFromChain();
    EXPECT_EQ(dynamic_cast<AmpAudioBase&>(ampUnit).GetCabinetCode(), DSP::Cabinets::FindMatchedCabinet(3).cabinet);
}

} // namespace
} // namespace MV::TAV::COMP::Test
