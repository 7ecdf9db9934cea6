#pragma once
// The drive pedals' four-times oversampled table clipper (TableClipper4x's arithmetic, sample for sample) run over a
// span of samples at a time. The span is laid out across time: each sub-sample phase of consecutive samples shares one
// vector, so that the history is read as shifted loads rather than lane shuffles, four samples at a time on the
// baseline and eight on the wide unit. Each output is the same sum of the same products in the same order as the
// sample-by-sample clipper's, so the baseline gives its samples bit for bit.

#include "dsp/curves/TableBase.h"

namespace MV::DSP {

class SpanClipper4x {
public:
    static constexpr int kLongestSpan = 64;
    static constexpr int kLead = 8; // room for the three samples before a span, keeping the span aligned

    // A span's input: the caller writes its samples at Samples()[0 .. count). The clipper writes the three samples
    // before them and pads them to a multiple of eight.
    struct Span {
        alignas(32) float data[kLead + kLongestSpan];
        float* Samples() { return data + kLead; }
        const float* Samples() const { return data + kLead; }
    };

    SpanClipper4x();
    // Takes the table's working entries and centre; call again whenever the table is rebuilt.
    void Bind(const WaveShapingTables::TableBase& table);
    void Reset();

    // Clips a span of `count` samples (at most kLongestSpan) into out[0 .. count); `out` has room for count rounded
    // up to a multiple of eight.
    void Run(Span& u, float* out, int count);
    // The same on the wide unit, eight samples at a time, within rounding of the fused multiply-add of the baseline's
    // result. Only from code that runs on that unit.
    [[gnu::target("avx2,fma"), gnu::flatten]] void RunWide(Span& u, float* out, int count);

private:
    template <class Vector>
    void RunSpan(Span& u, float* out, int count);

    float interpolation[4][4] = {}; // [history tap, 0 the newest][sub-sample phase]
    float decimation[4][4] = {};    // [input sample, 0 the newest][sub-sample phase]
    const WaveShapingTables::TableEntry* table = nullptr;
    float lo = 0.0f, hi = 0.0f, centreFraction = 0.0f;
    float history[3] = {};   // the last three inputs, oldest first
    float shaped[4][3] = {}; // [phase]: that phase's shaped sub-samples of the last three inputs, oldest first
};

} // namespace MV::DSP
