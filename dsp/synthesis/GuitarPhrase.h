#pragma once
// A dry electric-guitar phrase for listening tests, demos and the tests that need a guitar: plucked strings
// (a delay-line string with a loss filter, a pick position and a pickup), a short riff of single notes, power chords
// and a let-ring chord. Deterministic: the same rate gives the same samples.

#include <vector>

namespace MV::DSP {

struct GuitarPhraseOptions {
    float sampleRate = 48000.0f;
    float peakDecibels = -12.0f; // the loudest sample
    float tempo = 100.0f;        // beats per minute
};

// Mono samples of the whole phrase (about 9.6 s at 100 bpm, with its last chord ringing out).
std::vector<float> MakeGuitarPhrase(const GuitarPhraseOptions& options = {});

} // namespace MV::DSP
