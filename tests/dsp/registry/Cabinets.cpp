// The filter cabinet and the two convolution cabinets. The convolution cabinets render and load their impulses
// when the rate is set (the harness plays the rack's worker and loads at once); their rows list only the setters
// that do not ask for a new impulse, since a render allocates and belongs to the worker.

#include "../support/EffectRegistry.h"
#include "dsp/cabinets/ControlRoom.h"
#include "dsp/cabinets/MatchedCabinet.h"
#include "dsp/cabinets/TavCabinet.h"

#include <cmath>
#include <functional>
#include <vector>

namespace MV::DSP::Test {
namespace {

// Adapts the slot-based cabinet to the harness's flat list of indexed parameters. The setters
// capture this, so a harness has to stay where it was built; a copy's setters would still drive
// the first object.
class TavCabinetHarness final : public EffectHarness {
public:
    bool Initialize() override {
        if (!cabinet.Initialize()) return false;
        // Two slots are switched on with different cabinets, so that the rendering covers a mix.
        // Only slot 1 gets a microphone, pan and distance here; slot 0 keeps its defaults for
        // those.
        cabinet.SetSlotOn(0, true);
        cabinet.SetSlotCabinet(0, 11);
        cabinet.SetSlotVolume(0, 0.5f);
        cabinet.SetSlotOn(1, true);
        cabinet.SetSlotCabinet(1, 2);
        cabinet.SetSlotMicrophone(1, 2);
        cabinet.SetSlotVolume(1, 0.5f);
        cabinet.SetSlotPan(1, 0.8f);
        cabinet.SetSlotDistance(1, 0.5f);
        return true;
    }
    EffectBase& Effect() override { return cabinet; }
    void Process(const float* const* in, float* const* out, int frames) override { cabinet.Process(in, out, frames); }
    void ProcessControl() override { cabinet.ProcessControl(); }
    int ParameterCount() const override { return static_cast<int>(setters.size()); }
    // The index is not checked, so callers must keep it within 0 and ParameterCount() - 1.
    void SetParameter(int index, float value) override { setters[static_cast<std::size_t>(index)](value); }

private:
    TavCabinet cabinet;
    // The position in this list is the parameter index. Stepped controls round to the nearest
    // step: 27 * 0.5 = 13.5 selects cabinet 14, and 1 selects 27. The phase switch turns on only
    // above 0.5, so exactly 0.5 leaves it off.
    const std::vector<std::function<void(float)>> setters = {
        [this](float x) { cabinet.SetMasterVolume(x); },
        [this](float x) { cabinet.SetSlotVolume(0, x); },
        [this](float x) { cabinet.SetSlotPan(0, x); },
        [this](float x) { cabinet.SetSlotRoom(0, x); },
        [this](float x) { cabinet.SetSlotDistance(0, x); },
        [this](float x) { cabinet.SetSlotBass(0, x); },
        [this](float x) { cabinet.SetSlotTreble(0, x); },
        [this](float x) { cabinet.SetSlotSize(0, x); },
        [this](float x) { cabinet.SetSlotPhase(1, x > 0.5f); },
        [this](float x) { cabinet.SetSlotCabinet(1, static_cast<int>(std::lround(27.0f * x))); },
        [this](float x) { cabinet.SetSlotMicrophone(1, static_cast<int>(std::lround(4.0f * x))); },
        [this](float x) { cabinet.SetSlotMicPosition(1, static_cast<int>(std::lround(4.0f * x))); },
    };
};

// Plays the rack's worker: every request is rendered and loaded at once, on the caller's thread.
template <class Cab>
class ConvolutionHarness final : public EffectHarness, private ImpulseWorker {
public:
    // The selection is only stored here; it runs in Initialize, once the cabinet itself has
    // initialised.
    explicit ConvolutionHarness(std::function<void(Cab&)> select)
        : choose(std::move(select)) {}
    bool Initialize() override {
        if (!cab.Initialize()) return false;
        // The worker is attached before the selection, so a request raised by choose finds someone
        // to serve it.
        cab.SetWorker(this);
        choose(cab);
        cab.setParamVolume(0.7f);
        return true;
    }
    EffectBase& Effect() override { return cab; }
    void Process(const float* const* in, float* const* out, int frames) override { cab.Process(in, out, frames); }
    void ProcessControl() override { cab.ProcessControl(); }
    int ParameterCount() const override { return static_cast<int>(setters.size()); }
    void SetParameter(int index, float value) override { setters[static_cast<std::size_t>(index)](value); }

private:
    void WakeImpulseWorker() override {
        // Goes on while requests remain, as serving one may leave another pending. A failed render
        // ends the loop, so a request that cannot be met does not spin forever.
        while (cab.RenderPending() && cab.RenderAndLoadImpulse()) {
        }
    }
    Cab cab;
    std::function<void(Cab&)> choose;
    // Volume is squeezed into 0.5..0.8, so no value from 0 to 1 mutes the cabinet.
    const std::vector<std::function<void(float)>> setters = {
        [this](float x) { cab.setParamVolume(0.5f + 0.3f * x); },
        [this](float x) { cab.setParamBass(x); },
        [this](float x) { cab.setParamTreble(x); },
        [this](float x) { cab.setParamAir(x); },
        [this](float x) { cab.setParamStereo(x > 0.5f); },
    };
};

// One lambda, called at once, registers the three rows in order; its result serves only to
// initialise the constant.
const bool registered = [] {
    RegisterEffect({"TavCabinet", [] { return std::make_unique<TavCabinetHarness>(); }, true});
    RegisterEffect({"ControlRoom",
                    [] {
                        // Each call of the factory builds a fresh harness. All seven faders are
                        // raised to the same level and one channel is panned away from the others'
                        // default.
                        return std::make_unique<ConvolutionHarness<ControlRoom>>([](ControlRoom& c) {
                            c.setParamSetup(2);
                            for (int i = 0; i < 7; ++i)
                                c.setParamFader(i, 0.7f);
                            c.setParamPan(4, 0.2f);
                        });
                    },
                    true});
    RegisterEffect({"MatchedCabinet",
                    [] {
                        return std::make_unique<ConvolutionHarness<MatchedCabinet>>(
                            [](MatchedCabinet& c) { c.setParamCabinet(6); });
                    },
                    true});
    return true;
}();

} // namespace
} // namespace MV::DSP::Test
