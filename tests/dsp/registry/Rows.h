/*
 * Lets tests drive effects with differing setters through one harness interface. FunctionRow keeps
 * the parameter list in a factory, and each harness the factory builds creates and owns a new
 * effect. SetParameter then calls the function at the given index on that effect, so the list's
 * order fixes the indices.
 */
#pragma once
// Registry rows for effects whose parameters are not all float setters: each parameter is a function of the effect
// and a value 0..1 (a switch is on above one half).

#include "../support/EffectRegistry.h"

#include <functional>

namespace MV::DSP::Test {

template <class T>
using ParameterFunction = std::function<void(T&, float)>;

template <class T>
class FunctionHarness final : public EffectHarness {
public:
    explicit FunctionHarness(std::vector<ParameterFunction<T>> p)
        : effect(std::make_unique<T>())
        , parameters(std::move(p)) {}
    EffectBase& Effect() override { return *effect; }
    void Process(const float* const* in, float* const* out, int frames) override { effect->Process(in, out, frames); }
    void ProcessControl() override { effect->ProcessControl(); }
    bool ProcessesInPlace() const override { return DSP::ProcessesInPlace<T>; }
    int ParameterCount() const override { return static_cast<int>(parameters.size()); }
    // The index is used unchecked and must be below ParameterCount().
    void SetParameter(int index, float value) override { parameters[static_cast<std::size_t>(index)](*effect, value); }

private:
    std::unique_ptr<T> effect;
    std::vector<ParameterFunction<T>> parameters;
};

template <class T>
EffectRow FunctionRow(std::string name, std::vector<ParameterFunction<T>> parameters, bool fadesToDry) {
    // Captured by copy, so the factory can run long after this call, and more than once.
    return {std::move(name), [parameters] { return std::make_unique<FunctionHarness<T>>(parameters); }, fadesToDry};
}

// Base is deduced separately from T, so an inherited setter fits too.
template <class T, class Base>
ParameterFunction<T> Switch(void (Base::*setter)(bool)) {
    // On from exactly 0.5, where Toggle in SetterRow.h is still off.
    return [setter](T& t, float x) { (t.*setter)(x >= 0.5f); };
}
template <class T, class Base>
ParameterFunction<T> Knob(void (Base::*setter)(float)) {
    return [setter](T& t, float x) { (t.*setter)(x); };
}

} // namespace MV::DSP::Test
