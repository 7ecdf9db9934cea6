#pragma once
// A synthesised control tone for the first-generation remote's decoder: a base tone and partials at the frequencies
// its resonators settle on, with the switch and pedal levels the tone is meant to carry.

#include <array>
#include <cmath>
#include <cstdint>

namespace MV::TAV::COMP::RemoteTone {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 128;
// A base tone of a whole period in samples, so that its measured frequency is exact.
constexpr double kBase = 44100.0 / 384.0;
constexpr double kPi = 3.14159265358979;
constexpr float kBaseAmplitude = 0.1f;
constexpr float kGuitarAmplitude = 0.3f;

// The frequency of resonator k (0 the top one) once the bank follows the base tone: the coupled form with
// coefficient c rings at 2·asin(c/2) radians per sample.
inline double ResonatorHz(int k) {
    const double w = 2.0 * kPi * 32.0 * kBase / kRate;
    const double q = 880.0 / kRate;
    const double c[6] = {(1 - q) * w, (1 - 0.3 * q) * w * 0.5, w / 4, w / 8, w / 16, w / 32};
    return 2.0 * std::asin(c[k] / 2.0) * kRate / (2.0 * kPi);
}

class ToneSynth {
public:
    std::array<bool, 4> switches{};
    float pedalRatio = 0.5f; // pedal partial over base tone
    bool toneOn = true;

    float Next() {
        const double t = static_cast<double>(n_++) / kRate;
        if (!toneOn) return 0.0f;
        double v = std::sin(2 * kPi * kBase * t) + pedalRatio * std::sin(2 * kPi * ResonatorHz(4) * t);
        for (int k = 0; k < 4; ++k) {
            if (switches[k]) v += std::sin(2 * kPi * ResonatorHz(k) * t);
        }
        return static_cast<float>(v * kBaseAmplitude);
    }
    float Guitar() const { return kGuitarAmplitude * static_cast<float>(std::sin(2 * kPi * 440.0 * n_ / kRate)); }

private:
    std::int64_t n_ = 0;
};

} // namespace MV::TAV::COMP::RemoteTone
