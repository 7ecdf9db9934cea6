#pragma once
// Registry rows for effects whose setters are not all `void (float)`: each parameter is a small function that maps
// the test's 0..1 value onto the effect's own setter (a switch, a count, a mode).

#include "../support/EffectRegistry.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace MV::DSP::Test {

template <class T>
using SetterFn = std::function<void(T&, float)>;

template <class T>
class SetterHarness final : public EffectHarness {
public:
    explicit SetterHarness(std::vector<SetterFn<T>> s)
        : effect(std::make_unique<T>())
        , setters(std::move(s)) {}
    EffectBase& Effect() override { return *effect; }
    void Process(const float* const* in, float* const* out, int frames) override { effect->Process(in, out, frames); }
    void ProcessControl() override { effect->ProcessControl(); }
    bool ProcessesInPlace() const override { return DSP::ProcessesInPlace<T>; }
    int ParameterCount() const override { return static_cast<int>(setters.size()); }
    void SetParameter(int index, float value) override { setters[static_cast<std::size_t>(index)](*effect, value); }

private:
    std::unique_ptr<T> effect;
    std::vector<SetterFn<T>> setters;
};

template <class T>
EffectRow SetterRowOf(std::string name, std::vector<SetterFn<T>> setters, bool fadesToDry) {
    return {std::move(name), [setters] { return std::make_unique<SetterHarness<T>>(setters); }, fadesToDry};
}

// A float setter as it stands.
template <class T>
SetterFn<T> Knob(void (T::*setter)(float)) {
    return [setter](T& t, float x) { (t.*setter)(x); };
}
// A switch: on above one half.
template <class T, class B>
SetterFn<T> Toggle(void (T::*setter)(B)) {
    return [setter](T& t, float x) { (t.*setter)(static_cast<B>(x > 0.5f)); };
}
// A count or mode first .. last, spread evenly over 0..1.
template <class T>
SetterFn<T> Choice(void (T::*setter)(int), int first, int last) {
    return [setter, first, last](T& t, float x) {
        (t.*setter)(first + static_cast<int>(x * static_cast<float>(last - first) + 0.5f));
    };
}

} // namespace MV::DSP::Test
