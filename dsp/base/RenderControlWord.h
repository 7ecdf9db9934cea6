#pragma once
// The floating-point control word the audio is rendered under: denormals flushed to zero and read as zero, every
// exception masked. Whoever calls the rack's render (the plug-in, the off-line render, the benchmarks) holds one of
// these around it, so that decaying tails never fall into slow denormal arithmetic and results are the same
// everywhere. The host's own control word comes back when the scope ends.

#include <xmmintrin.h>

namespace MV::DSP {

class RenderControlWordScope {
public:
    static constexpr unsigned kRenderControlWord = 0x9FC0; // FZ | DAZ | all exception masks

    RenderControlWordScope()
        : saved(_mm_getcsr()) {
        _mm_setcsr(kRenderControlWord);
    }
    ~RenderControlWordScope() { _mm_setcsr(saved); }
    RenderControlWordScope(const RenderControlWordScope&) = delete;
    RenderControlWordScope& operator=(const RenderControlWordScope&) = delete;

private:
    unsigned saved;
};

} // namespace MV::DSP
