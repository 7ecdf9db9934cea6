// The convolver, with a 4,096-tap decaying noise response: a typical cabinet.

#include "../support/EffectRegistry.h"
#include "dsp/convolution/Convolver.h"

#include <cmath>
#include <random>
#include <vector>

namespace MV::DSP::Test {
namespace {

class ConvolverHarness final : public EffectHarness {
public:
    bool Initialize() override {
        if (!convolver.Initialize()) return false;
        // The fixed seed gives the same response on each run, which keeps results comparable.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        std::vector<float> h(4096);
        for (std::size_t t = 0; t < h.size(); ++t)
            h[t] = 0.1f * u(random) * std::exp(-static_cast<float>(t) / 600.0f);
        return convolver.LoadImpulse(h.data(), static_cast<int>(h.size()));
    }
    EffectBase& Effect() override { return convolver; }
    void Process(const float* const* in, float* const* out, int frames) override {
        // The convolver takes a single input, so the right channel is ignored.
        convolver.Process(in[0], out, frames);
    }
    void ProcessControl() override {}
    int ParameterCount() const override { return 0; }
    void SetParameter(int, float) override {}

private:
    Convolver convolver;
};

const bool registered =
    RegisterEffect({"Convolver4096", [] { return std::make_unique<ConvolverHarness>(); }, false, false});

} // namespace
} // namespace MV::DSP::Test
