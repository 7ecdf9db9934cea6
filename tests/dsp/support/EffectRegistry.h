#pragma once
// The registry of DSP effects that the shared effect tests and the benchmarks walk. Each family registers its
// effects in tests/dsp/registry/, one row per effect:
//   const bool registered = RegisterEffect(EffectRow::Of<Zaduzuzi>("Zaduzuzi", {&Zaduzuzi::setParamVolume, ...}));
// A row knows how to create the effect, run it, and set each of its parameters with a value 0..1.

#include "dsp/base/EffectBase.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace MV::DSP::Test {

class EffectHarness {
public:
    virtual ~EffectHarness() = default;
    virtual EffectBase& Effect() = 0;
    // Initialises the effect; a harness whose effect needs data loaded first (an impulse) does it here.
    virtual bool Initialize() { return Effect().Initialize(); }
    // Four channel pointers each way (two channel groups); mono effects read and write the first two.
    virtual void Process(const float* const* in, float* const* out, int frames) = 0;
    virtual void ProcessControl() = 0;
    // Whether the effect declares that in and out may be the same buffers.
    virtual bool ProcessesInPlace() const { return false; }
    virtual int ParameterCount() const = 0;
    virtual void SetParameter(int index, float value) = 0;
};

struct EffectRow {
    std::string name;
    std::function<std::unique_ptr<EffectHarness>()> make;
    // The switch-off fade goes to the dry signal rather than to silence.
    bool fadesToDry = false;
    // False for effects whose owner does the fading (they ignore SwitchOn and SwitchOff).
    bool fadesItself = true;
    // The output level no setting may reach with the test signal: past it an effect is taken to run away.
    float outputCeiling = 100.0f;

    template <class T>
    using Setter = void (T::*)(float);

    template <class T>
    static EffectRow Of(std::string name, std::vector<Setter<T>> setters, bool fadesToDry = false);
};

bool RegisterEffect(EffectRow row);

// Renders `x` through the harness in blocks of `block`, ProcessControl before each, the same signal on every input;
// returns the first output. `beforeBlock(start)`, where given, runs before each block (a knob moved mid-render).
std::vector<float> RenderThrough(EffectHarness& h, const std::vector<float>& x, int block,
                                 const std::function<void(int start)>& beforeBlock = {});
inline void PrintTo(const EffectRow& row, std::ostream* os) {
    *os << row.name;
}
const std::vector<EffectRow>& RegisteredEffects();

template <class T>
class TypedHarness final : public EffectHarness {
public:
    explicit TypedHarness(std::vector<EffectRow::Setter<T>> s)
        : effect(std::make_unique<T>())
        , setters(std::move(s)) {}
    EffectBase& Effect() override { return *effect; }
    void Process(const float* const* in, float* const* out, int frames) override { effect->Process(in, out, frames); }
    void ProcessControl() override { effect->ProcessControl(); }
    bool ProcessesInPlace() const override { return DSP::ProcessesInPlace<T>; }
    int ParameterCount() const override { return static_cast<int>(setters.size()); }
    void SetParameter(int index, float value) override { ((*effect).*setters[static_cast<std::size_t>(index)])(value); }

private:
    std::unique_ptr<T> effect;
    std::vector<EffectRow::Setter<T>> setters;
};

template <class T>
EffectRow EffectRow::Of(std::string name, std::vector<Setter<T>> setters, bool fadesToDry) {
    return {std::move(name), [setters] { return std::make_unique<TypedHarness<T>>(setters); }, fadesToDry};
}

} // namespace MV::DSP::Test
