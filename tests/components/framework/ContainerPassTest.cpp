// A container whose chain holds nothing runs one pass step on its outer pair in place of copying the pair into its
// chain's pair and mixing that back: the pass must give the same bits as the copy and the mix, -0, infinities and
// NaN included, while the mix is settled on, while it ramps in or out, and while it is off.

#include "components/framework/ContainerComponent.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cstdint>
#include <limits>
#include <vector>

namespace MV::TAV::COMP {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 64;

// Two containers in the same state, one run the long way round, one by its pass step, block after block.
class PassPair {
public:
    PassPair() {
        for (ContainerAudioData* d : {&full, &pass}) {
            EXPECT_TRUE(d->Initialize());
            d->Prepare(kRate, kBlock);
        }
    }
    void Switch(bool on, bool ramp) {
        for (ContainerAudioData* d : {&full, &pass}) {
            if (on)
                d->SwitchOn(ramp);
            else
                d->SwitchOff(ramp);
        }
    }
    // One block of `samples` on both channels (the right one reversed); false at the first bit that differs.
    bool Block(const std::vector<float>& samples) {
        std::vector<float> outer[2] = {samples, {samples.rbegin(), samples.rend()}};
        std::vector<float> inner[2] = {std::vector<float>(kBlock), std::vector<float>(kBlock)};
        std::vector<float> alone[2] = {outer[0], outer[1]};
        float* io[4] = {outer[0].data(), outer[1].data(), inner[0].data(), inner[1].data()};
        full.ProcessControl();
        if (!full.IsOff()) full.Process(io, io, kBlock);
        full.Close(io, kBlock);
        float* two[2] = {alone[0].data(), alone[1].data()};
        pass.ProcessControl();
        pass.PassThrough(two, kBlock);
        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < kBlock; ++n)
                if (std::bit_cast<std::uint32_t>(outer[c][n]) != std::bit_cast<std::uint32_t>(alone[c][n])) {
                    ADD_FAILURE() << "channel " << c << " frame " << n << ": " << outer[c][n] << " against "
                                  << alone[c][n];
                    return false;
                }
        return true;
    }

private:
    ContainerAudioData full;
    ContainerAudioData pass;
};

TEST(ContainerPass, AnEmptyChainsPassGivesTheSameBitsAsItsCopyAndMix) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    std::vector<float> samples(kBlock);
    const float special[] = {-0.0f,          0.0f,     inf,   -inf, std::numeric_limits<float>::quiet_NaN(),
                             FLT_MIN / 4.0f, -FLT_MAX, 0.75f, -0.3f};
    for (int n = 0; n < kBlock; ++n)
        samples[static_cast<std::size_t>(n)] =
            n % 3 == 0 ? special[(n / 3) % std::size(special)] : 0.01f * static_cast<float>(n - 30);

    PassPair pair;
    // A ramp lasts 20 ms: sixteen blocks see it through.
    const struct {
        bool on;
        bool ramp;
    } steps[] = {{true, false}, {false, true}, {true, true}, {false, false}};
    for (const auto& step : steps) {
        pair.Switch(step.on, step.ramp);
        for (int b = 0; b < 24; ++b)
            ASSERT_TRUE(pair.Block(samples)) << "switched " << (step.on ? "on" : "off")
                                             << (step.ramp ? " with" : " without") << " a ramp, block " << b;
    }
}

} // namespace
} // namespace MV::TAV::COMP
