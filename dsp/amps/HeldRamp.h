#pragma once
// A ramp group held still for one block. While no lane of a model's group glides (the usual case: between knob
// turns), its oversampled loop can read the current values as constants, so that what the loop derives from them
// is computed once per block rather than once per sub-sample. The result is the same as advancing by zero steps.

#include "dsp/base/Float4.h"
#include "dsp/base/ParamRamp.h"

namespace MV::DSP {

template <int N>
struct HeldRamp {
    Float4 current[N];
    bool running;

    explicit HeldRamp(const ParamRampGroup<N>& r)
        : running(r.running) {
        for (int v = 0; v < N; ++v)
            current[v] = r.current[v];
    }
    void Advance() {}
    float Current(int lane) const { return current[lane >> 2][lane & 3]; }
};

// True when every step of the group is zero: advancing it would leave every value where it is.
template <int N>
bool IsHeld(const ParamRampGroup<N>& r) {
    for (int v = 0; v < N; ++v)
        if (LaneBits(Abs(r.step[v]) > Float4(0.0f)) != 0) return false;
    return true;
}

// Runs `block(ramp)` with the group itself while it glides, else with a held copy of it.
template <int N, class Block>
inline void WithRamp(ParamRampGroup<N>& r, Block&& block) {
    if (IsHeld(r)) {
        HeldRamp<N> held(r);
        block(held);
    } else {
        block(r);
    }
}

} // namespace MV::DSP
