/*
 * Runs eight peaking bands in series on a stereo signal and supplies the matching response curve.
 * Setters end in DesignBand, which sends K, w and G to the ramp and rebuilds the band's analog
 * prototype, so the curve shows the final setting while the sound still glides. ProcessControl
 * ticks the ramp and arms `recompute`; Process then redesigns the stages on each sample until the
 * ramp has stopped. DoSetup has to come before audio, since it configures the ramp and fills the
 * band frequencies.
 */
#include "dsp/filters/EQ_Graphic.h"

#include "dsp/base/GainTable.h"

#include <cmath>
#include <numbers>

namespace MV::DSP {

namespace {
constexpr float kSeventh = 0.14285715f;
constexpr float kAxisLowestNote = 15.4868f;
constexpr float kAxisScale = 0.00836194f; // 1 / 119.5894 notes across the axis
} // namespace

bool EQ_Graphic::DoInit() {
    coefficientsValid = layoutChanged = true;
    recompute = false;
    lowestNote = 40.0f;
    highestNote = 100.0f;
    range = 10.0f;
    for (float& v : values)
        v = 0.0f;
    ratio = 1.0f;
    ramp.Reset();
    ramp.SetCurrent(kFade, 1.0f);
    ramp.SetTarget(kFade, 1.0f);
    // Zero is the bottom of the control, -20 dB or a gain of 0.1, not unity. The call follows
    // ramp.Reset() so that its request is kept.
    setVolume(0.0f);
    DoReset();
    return true;
}

void EQ_Graphic::DoSetup() {
    ramp.Configure(sampleRate, blockSize);
    UpdateLayout();
}

void EQ_Graphic::DoReset() {
    pipeline = Float4(0.0f);
    for (auto& s : stages)
        s.Reset();
}

void EQ_Graphic::DoSwitchOn(bool smooth) {
    ramp.Request(kFade, 1.0f);
    if (!smooth) ramp.JumpToTarget();
}

void EQ_Graphic::DoSwitchOff(bool smooth) {
    ramp.Request(kFade, 0.0f);
    if (!smooth) ramp.JumpToTarget();
}

void EQ_Graphic::setVolume(float v) {
    volume = DbGain(40.0f * v - 20.0f);
    ramp.Request(kVolumeLeft, volume, IsOff());
    ramp.Request(kVolumeRight, volume, IsOff());
}

void EQ_Graphic::SetBand(int band, float v) {
    if (band < 0 || band >= kBands) return;
    // The stored value is relative to the range: v = 0.75 gives 0.5, which is +5 dB at a range of
    // 10 dB. Hence a new range redesigns every band.
    values[band] = 2.0f * v - 1.0f;
    DesignBand(band);
    coefficientsValid = true;
}

void EQ_Graphic::setGainRange(float x) {
    range = 1.0f + 29.0f * x;
    for (int b = 0; b < kBands; ++b)
        DesignBand(b);
}

void EQ_Graphic::setPitchMin(float x) {
    // With controls in 0..1 the lowest note ends at 75 and the highest starts at 85, so the band
    // spacing stays positive, at least 10/7 notes.
    lowestNote = 20.0f + 55.0f * x;
    UpdateLayout();
}

void EQ_Graphic::setPitchMax(float x) {
    highestNote = 85.0f + 45.0f * x;
    UpdateLayout();
}

void EQ_Graphic::UpdateLayout() {
    // Notes 40 to 100 give a spacing of 8.571 and a ratio near 1.281; the upper edge of one band
    // is then the lower edge of the next.
    const float spacing = (highestNote - lowestNote) * kSeventh;
    for (int b = 0; b < kBands; ++b)
        frequencies[b] = NoteHz(lowestNote + static_cast<float>(b) * spacing);
    // Half a band spacing as a frequency ratio, 2^(spacing / 24), read from the table (1/60 octave per step).
    ratio = ExpTableLookup(1200.0f + 2.5f * spacing);
    for (int b = 0; b < kBands; ++b)
        DesignBand(b);
    layoutChanged = true;
}

void EQ_Graphic::DesignBand(int band) {
    const float gain = DbGain(values[band] * range);
    const float hz = LimitBandFrequency(frequencies[band], sampleRate);
    const bool jump = IsOff();
    // Lanes count through the vectors: band 5 has its K in lane 5, which is vector 1, lane 1, and
    // its G in lane 21, vector 5, lane 1.
    ramp.Request(kK + band, std::numbers::pi_v<float> * hz / sampleRate, jump);
    ramp.Request(kW + band, PeakingWidth(ratio, gain), jump);
    ramp.Request(kG + band, gain, jump);
    prototypes[band] = PeakingPrototype(hz, gain, ratio);
}

float EQ_Graphic::ResponseMagnitude(float hz) const {
    float magnitude = volume;
    for (const auto& p : prototypes)
        magnitude *= p.Magnitude(hz);
    return magnitude;
}

void EQ_Graphic::ComputeResponse(int* out, int n, int height, bool clear) {
    if (clear) coefficientsValid = false;
    for (int k = 0; k < n; ++k)
        out[k] = ResponseRow(ResponseMagnitude(NoteHz(ResponseNote(k, n))), height);
}

void EQ_Graphic::GetBandEdges(int* edges, int width, bool clear) {
    const float spacing = (highestNote - lowestNote) / 7.0f;
    for (int i = 0; i <= kBands; ++i) {
        // Edge i lies half a spacing below band i, so `edges` needs room for nine entries. With
        // notes 40 to 100 and width 600, edge 0 is 20.23 notes up the axis, at x = 101. Results
        // are not clamped and can fall outside 0..width.
        const float note = (static_cast<float>(i) - 0.5f) * spacing + lowestNote - kAxisLowestNote;
        edges[i] = static_cast<int>(std::lround(note * static_cast<float>(width) * kAxisScale));
    }
    if (clear) layoutChanged = false;
}

void EQ_Graphic::ProcessControl() {
    // Read before Tick can change it, so that a newly requested ramp also starts the per-sample
    // redesign.
    const bool started = ramp.pending;
    ramp.Tick();
    if (started) recompute = true;
    CompleteSwitchOffIfFinished(ramp);
}

void EQ_Graphic::Process(const float* const* in, float* const* out, int frames) {
    PeakingStage4 s0 = stages[0], s1 = stages[1], s2 = stages[2], s3 = stages[3];
    Float4 e = pipeline;
    for (int n = 0; n < frames; ++n) {
        if (recompute) {
            // Volume and fade sit in the same ramp as the bands, so they too advance only while
            // `recompute` is set.
            ramp.Advance();
            const Float4* c = ramp.current;
            Float4 gain = c[6];
            // Stage s holds bands s (lanes 0, 1) and s + 4 (lanes 2, 3).
            auto design = [&](PeakingStage4& st, Float4 K, Float4 w, Float4 G) {
                const Float4 g = st.Design(K, w, G);
                // Folds the upper lanes onto the lower, so lanes 0 and 1 collect the volume times
                // the section gains of all eight bands.
                gain *= g * HighHalves(g, g);
            };
            design(s0, PairBroadcast<0>(c[0], c[1]), PairBroadcast<0>(c[2], c[3]), PairBroadcast<0>(c[4], c[5]));
            design(s1, PairBroadcast<1>(c[0], c[1]), PairBroadcast<1>(c[2], c[3]), PairBroadcast<1>(c[4], c[5]));
            design(s2, PairBroadcast<2>(c[0], c[1]), PairBroadcast<2>(c[2], c[3]), PairBroadcast<2>(c[4], c[5]));
            design(s3, PairBroadcast<3>(c[0], c[1]), PairBroadcast<3>(c[2], c[3]), PairBroadcast<3>(c[4], c[5]));
            overallGain = gain;
        }
        const Float4 x(in[0][n], in[1][n], 0.0f, 0.0f);
        // Lanes 0 and 1 keep last sample's result of bands 4-7, now due for bands 0-3; the new
        // input takes lanes 2 and 3.
        e = LowHalves(e, x);
        e = s3.Process(s2.Process(s1.Process(s0.Process(e))));
        const Float4 y = x + ramp.current[6].Broadcast<2>() * (e * overallGain - x);
        // Must follow y, which still needs the finished samples in lanes 0 and 1 that this
        // overwrites.
        e = HighHalves(e, e);
        out[0][n] = y.Get<0>();
        out[1][n] = y.Get<1>();
    }
    if (recompute) recompute = ramp.running;
    stages[0] = s0, stages[1] = s1, stages[2] = s2, stages[3] = s3;
    pipeline = e;
}

} // namespace MV::DSP
