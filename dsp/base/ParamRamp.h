#pragma once
// Linear parameter smoothing in groups of four-lane vectors. The owner writes targets from its setters, ticks the
// group once per control block, and adds the per-sample step to the current values while it processes. The
// on/off crossfade of an effect is one of its lanes; the finished state completes a smooth switch-off.

#include "dsp/base/Float4.h"

#include <cmath>

namespace MV::DSP {

enum class RampState : int { Idle = 0, Requested = 1, Started = 2, Running = 3, Finished = 4 };

// Ramp length in blocks for a ramp of `seconds` (at least one block), as every owner computes it in its Setup.
inline int RampBlockCount(float sampleRate, int blockSize, float seconds = 0.02f) {
    const int n = static_cast<int>(sampleRate * seconds / static_cast<float>(blockSize) + 0.5f);
    return n < 1 ? 1 : n;
}

template <int N>
struct ParamRampGroup {
    static constexpr int kVectors = N;
    static constexpr int kLanes = 4 * N;

    Float4 current[N];
    Float4 step[N];
    Float4 target[N];
    bool pending = false;
    bool running = false;
    int countdown = 0;
    int blockCount = 0;
    float rate = 0.0f;
    RampState state = RampState::Idle;

    void Reset() { *this = ParamRampGroup{}; }

    // Length and per-sample rate for ramps of `seconds`; `subSamples` divides the rate for owners that advance the
    // ramp once per oversampled sub-sample.
    void Configure(float sampleRate, int blockSize, float seconds = 0.02f, int subSamples = 1) {
        blockCount = RampBlockCount(sampleRate, blockSize, seconds);
        rate = 1.0f / (static_cast<float>(blockSize) * static_cast<float>(blockCount) * static_cast<float>(subSamples));
    }

    // Lane access by flat index 0 .. 4N-1.
    float Current(int lane) const { return current[lane >> 2][lane & 3]; }
    float Target(int lane) const { return target[lane >> 2][lane & 3]; }
    void SetTarget(int lane, float value) { target[lane >> 2].Set(lane & 3, value); }
    void SetCurrent(int lane, float value) { current[lane >> 2].Set(lane & 3, value); }

    // Writes a target and requests a ramp; `jump` (the owner is off) moves the current value there at once.
    void Request(int lane, float value, bool jump = false) {
        SetTarget(lane, value);
        if (jump) SetCurrent(lane, value);
        MarkPending();
    }
    void MarkPending() {
        pending = true;
        state = RampState::Requested;
    }

    // Per-sample advance of every lane.
    void Advance() {
        for (int v = 0; v < N; ++v)
            current[v] += step[v];
    }
    void Advance(float frames) {
        for (int v = 0; v < N; ++v)
            current[v] += step[v] * Float4(frames);
    }

    float ComputeStep(int v) {
        const Float4 s = (target[v] - current[v]) * Float4(rate);
        const Float4 moving = s * s >= Float4(1e-15f);
        step[v] = Select(moving, s, Float4(0.0f));
        current[v] = Select(moving, current[v], target[v]);
        return HorizontalSum(step[v] * step[v]);
    }

    void ComputeSteps() {
        float sum = 0.0f;
        for (int v = 0; v < N; ++v)
            sum += ComputeStep(v);
        if (sum > 0.0f) {
            countdown = blockCount;
            running = true;
        } else {
            state = RampState::Finished;
        }
    }

    void JumpToTarget() {
        for (int v = 0; v < N; ++v) {
            current[v] = target[v];
            step[v] = Float4(0.0f);
        }
        running = false;
    }

    // Moves every lane to its target and requests a ramp, so that the next Tick finds nothing to move and reports
    // Finished: for owners that act on that state (coefficient refreshes, a pending switch-off).
    void JumpToTargetAndReport() {
        JumpToTarget();
        MarkPending();
    }

    // Once per control block. The countdown only runs while a ramp does, so an idle group never wraps it.
    void Tick() {
        if (pending) {
            pending = false;
            state = RampState::Started;
            ComputeSteps();
            return;
        }
        if (running && --countdown <= 0) {
            countdown = 0;
            JumpToTarget();
            state = RampState::Finished;
            return;
        }
        if (state == RampState::Finished)
            state = RampState::Idle;
        else if (state == RampState::Started)
            state = RampState::Running;
    }

    bool Finished() const { return state == RampState::Finished; }
};

using ParamRamp = ParamRampGroup<1>;
using ParamRampGroup2 = ParamRampGroup<2>;
using ParamRampGroup3 = ParamRampGroup<3>;
using ParamRampGroup5 = ParamRampGroup<5>;
using ParamRampGroup6 = ParamRampGroup<6>;
using ParamRampGroup7 = ParamRampGroup<7>;

} // namespace MV::DSP
