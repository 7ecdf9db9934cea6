#pragma once
// The two edges of the rack where numbers from outside, or from a unit gone wrong, are held to what the rest can
// take. At the input a sample that is not a finite number (a host's or a driver's fault) is silence and a huge one
// is held at kInputCeiling, so that no filter state, feedback loop or curve index is driven out of its range; at the
// output, after the output stage's limiter, the host is handed finite samples within full scale whatever a unit did.
//
// Threads: any; the audio thread calls both on every block.

#include <algorithm>
#include <cmath>

namespace MV::TAV::AUDIO {

// 18 dB over full scale: room for a host that raises its track before the plug-in, far below what overflows a
// unit's arithmetic.
inline constexpr float kInputCeiling = 8.0f;
inline constexpr float kOutputCeiling = 1.0f;

inline float BoundSample(float x, float ceiling) {
    return std::isfinite(x) ? std::clamp(x, -ceiling, ceiling) : 0.0f;
}

// `to` may be `from`.
inline void TakeInput(float* to, const float* from, int frames) {
    for (int n = 0; n < frames; ++n)
        to[n] = BoundSample(from[n], kInputCeiling);
}

inline void BoundOutput(float* samples, int frames) {
    for (int n = 0; n < frames; ++n)
        samples[n] = BoundSample(samples[n], kOutputCeiling);
}

} // namespace MV::TAV::AUDIO
