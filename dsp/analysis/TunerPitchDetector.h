#pragma once
// The tuner's fundamental-frequency estimator, one sample at a time. The input is conditioned (8 Hz high-pass,
// -18 dB high shelf above 1 kHz, 4 kHz low-pass), normalised by a peak follower, and eight detectors time the
// crossings of eight levels. A level proposes a frequency when its last intervals agree (one interval, or two
// alternating ones for a waveform that crosses twice per period); six of eight levels must agree to accept a
// proposal, six of the eight last accepted values to confirm one, and a 100 ms smoother gives the frequency.
// A separate 25 ms follower on the raw input decides whether a signal is present (above -40 dB).
// A plain record: no allocation, scalar arithmetic only; the owner writes `input` and calls ProcessSample.

namespace MV::DSP {

struct TunerPitchDetector {
    static constexpr int kLevels = 8;
    static constexpr int kHistory = 7;

    void Init();
    void SetSampleRate(double fs);
    void Reset();
    void Recompute();
    void ProcessSample();

    // Outputs.
    float frequency = 10.0f; // Hz, held while no signal is present
    float signalPresent = 0.0f;
    float smoothed = 0.0f;
    // The sample for the next step, written by the owner.
    float input = 0.0f;

private:
    struct OnePoleSection {
        float a0 = 0.0f, a1 = 0.0f, feedback = 0.0f;
        float x1 = 0.0f, y1 = 0.0f;
    };
    struct Shelf {
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
        float x1 = 0.0f, x2 = 0.0f, y1 = 0.0f, y2 = 0.0f;
    };
    struct Level {
        float previous = 0.0f;
        float running = 0.0f;
        float increment = 0.0f;
        float p1 = 0.0f, p2 = 0.0f;
        float minimum = 0.0f;
        float replacement[3] = {};
        float tolerance = 0.0f;
        float low = 0.0f, high = 0.0f;
    };
    struct Window {
        float low = 0.0f, high = 0.0f;
        bool Holds(float v) const { return low < v && v <= high; }
    };

    void Clear(double fs);

    double rate = 44100.0;
    double keptRate = 44100.0;
    float levelFloor = -40.0f;
    float thresholdChanged = 1.0f;
    float threshold = 0.0f;
    float level = 0.0f;
    float levelRelease = 0.0f;
    OnePoleSection highPass, lowPass;
    Shelf shelf;
    float follower = 0.0f;
    float followerRelease = 0.0f;
    Level levels[kLevels];
    int newProposal = 0;
    float proposal = 0.0f;
    int accepted = 0;
    float underTest = 0.0f;
    float history[kHistory] = {};
    Window windows[kLevels];
    float confirmed = 0.0f;
    float smoothing = 0.0f;
};

} // namespace MV::DSP
