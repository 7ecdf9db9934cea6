#pragma once
// A stereo reverb built as a feedback delay network of 28 lines, run as seven groups of four lanes. Each line's
// output passes a low shelf ("Basstrap") and a high shelf ("Damp") whose corner and depth vary slightly from line
// to line; the outputs are coupled through a scaled Householder reflection and fed back with the input. Line
// lengths, shelf spreads, decay range, level and modulation come from one of eight presets. Reads are swept by a
// slow quadrature LFO and interpolated with a four-point cubic.

#include "dsp/base/EffectBase.h"
#include "dsp/base/FrameRing.h"

#include <memory>

namespace MV::DSP {

class FDN28Reverb : public GP::SIMD::SIMDImplClient<1, EffectBase> {
public:
    static constexpr int kLines = 28;
    static constexpr int kGroups = 7;
    static constexpr int kPresets = 8;

    void setSize(float x);
    void setBasstrap(float x);
    void setDamp(float x);
    void setEq(float x);
    void setWidth(float x);
    void setDryWet(float x);
    void setWetLevel(float x);
    void setSource(float x);
    void setMute(bool on);
    void setFreeze(bool on);
    // Preset 0..7; other numbers are limited to that range.
    void selectPreset(int index);

    static const char* PresetName(int index);
    float DecayGain() const { return decayGain; }
    float LoopGain() const { return loopGain.First(); }
    // Length of line k (0..27) of the current preset, in ms.
    static float LineMs(int preset, int line);

    // in and out: two channel pointers each, may be the same buffers.
    int Process(const float* const* in, float* const* out, int frames);
    void ProcessControl() { FinishSwitchOffAfterRamp(ramp); }

protected:
    bool DoInit() override;
    void DoRelease() override {}
    void DoSetup() override;
    void DoReset() override;
    void DoSwitchOn(bool smooth) override;
    void DoSwitchOff(bool smooth) override;

private:
    // One-pole shelf coefficients: (t - 1), 1 / (t + 1), t and (A - 1), per lane.
    struct Shelf4 {
        Float4 tm1, inv, t, gainMinusOne;
    };

    void UpdateLowShelves();
    void UpdateHighShelves();
    void UpdateOutputShelf();
    void UpdateWetLevel();
    void UpdateTaps();
    void UpdateInputTarget();
    void SetGain(int which, float target);

    // The loop's states and coefficients, copied into locals for a block: the line writes go through a float pointer
    // that may alias any member.
    struct Block {
        Float4 switchGain, switchStep;
        float phase, depth, step;
        int countdown;
        bool frozen;
        float g[3], targets[3];
        float c, dryLeft, dryRight;
        Float4 a, couplingGain, tapsL, tapsR;
        Shelf4 tilt;
        bool tiltIsHigh;
        Float4 outMemory;
        int w, mask, ringLength;
        float* memory;
        Float4 last[kGroups], lowState[kGroups], highState[kGroups], lengths[kGroups], longestRead[kGroups];
        Shelf4 lows[kGroups], highs[kGroups];
        Float4 lowGain[kGroups]; // the low shelf's (gain - 1) t
        Int4 lineStart[kGroups]; // each lane's line, as an offset into the memory
        float* lines[kGroups][4];
    };
    Block LoadBlock();
    void StoreBlock(const Block& b);
    // The stages of one frame, in the order of the loop.
    void FollowFreeze(Block& b);
    static Float4 Sweep(Block& b);
    static Float4 Shelves(Block& b, Float4* y);
    static Float4 OutputTilt(Block& b, Float4 sums);
    static void WriteLine(Block& b, int k, Float4 input, int copy);
    static Float4 ReadLine(const Block& b, int k, Float4 sweep, Int4 nextFrame);

    // Parameter values as last set.
    float eq = 0.5f, basstrap = 0.5f, damp = 0.5f, size = 0.5f, dryWet = 0.5f, source = 0.5f, width = 0.5f;
    float wetLevel = 0.5f;
    int preset = 0;
    bool freeze = false, latchedFreeze = false, mute = false;

    ParamRamp ramp;
    float decayGain = 0.0f, coupling = 0.0f;
    Float4 loopGain;
    int freezeCountdown = -1;
    int fiveMs = 0, hundredMs = 0;
    float lfoDepth = 0.0f, lfoStep = 0.0f, lfoPhase = 0.0f;
    Float4 lastOut[kGroups];
    Float4 lowMemory[kGroups], highMemory[kGroups];
    Shelf4 lowShelf[kGroups], highShelf[kGroups];
    Float4 leftTaps, rightTaps;
    float pattern[4] = {1.0f, -1.0f, 1.0f, -1.0f};
    // Output shelf: both channels in lanes 0, 1.
    Shelf4 outputShelf;
    bool outputShelfIsHigh = true;
    Float4 outputMemory;
    float wetShare = 1.0f, wetFactor = 0.0f;
    float gains[3] = {}, gainTargets[3] = {}; // input, dry, wet
    float gainCoefficient = 1.0f;
    float balanceLeft = 1.0f, balanceRight = 1.0f;
    Float4 length[kGroups]; // samples, per line
    Float4 longest[kGroups];
    // One ring per line, a power of two long with a copy of its first three samples after its end, so that four
    // consecutive samples are always one unaligned load. Line k starts at k * lineStride. Until the rate is known
    // every line is one sample long, with its stride and memory to match, so a reset or a block before then stays
    // inside the memory.
    static constexpr int kRingPad = 4;
    int lineLength = 1, lineStride = 1 + kRingPad;
    std::unique_ptr<float[]> lineMemory = std::make_unique<float[]>(static_cast<std::size_t>(lineStride) * kLines);
    int write = 0;
};

} // namespace MV::DSP
