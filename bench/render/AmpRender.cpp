// Renders a fixed programme through every amplifier model and keeps it, or compares it with a kept rendering: the
// check that a change meant to make a model faster leaves its sound alone.
//
//     tolvar_amp_render render DIR        writes one file of raw floats per model, case and rate into DIR
//     tolvar_amp_render compare DIR       renders again and prints, per model, the largest difference from DIR in dB
//                                         below the kept signal's peak (or "identical")
//
// The programme is the guitar phrase followed by a slow sine sweep, at 44.1 and 96 kHz, under several settings:
// every knob centred, every knob full (full gain), every knob at its lowest, a fixed mixed set, knobs moved while it
// plays (the ramps running), and a cabinet's electrical response.

#include "dsp/amps/JazzAmp.h"
#include "dsp/amps/TavAC30.h"
#include "dsp/amps/TavBassman.h"
#include "dsp/amps/TavFender.h"
#include "dsp/amps/TavHiWatt.h"
#include "dsp/amps/TavJCM.h"
#include "dsp/amps/TavJCMmk2.h"
#include "dsp/amps/TavModPlexi.h"
#include "dsp/amps/TavOrange.h"
#include "dsp/amps/TavPlexi.h"
#include "dsp/amps/TavRectifier.h"
#include "dsp/amps/TavRectifierGrWk.h"
#include "dsp/amps/TavSVT.h"
#include "dsp/amps/TavTweedLux.h"
#include "dsp/amps/TavUeberschall.h"
#include "dsp/base/RenderControlWord.h"
#include "dsp/cabinets/CabinetResponseRecord.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "tests/dsp/support/EffectRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace MV::DSP {
namespace {

constexpr int kBlock = 128;
// How far below a model's peak a rearrangement of its arithmetic may move its render.
constexpr double kLargestChangeDecibels = -100.0;
// A case whose kept peak lies this far (-80 dB) below the model's loudest case counts as silent.
constexpr double kSilentPeak = 1e-4;

// Hands a cabinet's response to the model behind an effect, whichever model it is.
template <class... Models>
bool GiveCabinet(EffectBase& effect, int cabinet) {
    return ((dynamic_cast<Models*>(&effect) != nullptr
                 ? (dynamic_cast<Models*>(&effect)->ApplySettings(cabinet, &CabinetResponse(cabinet)), true)
                 : false) ||
            ...);
}

bool ApplyCabinet(EffectBase& effect, int cabinet) {
    return GiveCabinet<TavBassman, TavJCM, TavPlexi, TavModPlexi, TavAC30, TavHiWatt, TavRectifier, TavOrange,
                       TavJCMmk2, TavUeberschall, JazzAmp, TavSVT, TavRectifierGrWk, TavFender, TavTweedLux>(effect,
                                                                                                             cabinet);
}

bool IsAmplifier(const std::string& name) {
    static const char* const kModels[] = {"TavBassman",       "TavJCM",         "TavPlexi",     "TavModPlexi",
                                          "TavAC30",          "TavHiWatt",      "TavRectifier", "TavOrange",
                                          "TavJCMmk2",        "TavUeberschall", "JazzAmp",      "TavSVT",
                                          "TavRectifierGrWk", "TavFender",      "TavTweedLux"};
    return std::find(std::begin(kModels), std::end(kModels), name) != std::end(kModels);
}

std::vector<float> Programme(float rate) {
    GuitarPhraseOptions options;
    options.sampleRate = rate;
    options.peakDecibels = -6.0f;
    std::vector<float> x = MakeGuitarPhrase(options);
    x.resize(static_cast<std::size_t>(5.0f * rate)); // the riff and the chords
    const int sweep = static_cast<int>(3.0f * rate);
    double phase = 0.0;
    for (int n = 0; n < sweep; ++n) {
        const double hz = 40.0 * std::pow(200.0, static_cast<double>(n) / sweep); // 40 Hz to 8 kHz
        phase += 2.0 * 3.14159265358979 * hz / rate;
        x.push_back(static_cast<float>(0.4 * std::sin(phase)));
    }
    return x;
}

struct Case {
    const char* name;
    float (*setting)(int parameter); // the value of each parameter at the start
    bool moving;                     // the knobs move to their mirror image half way
    int cabinet;                     // -1: none
};

float Centred(int) {
    return 0.5f;
}
float Full(int) {
    return 1.0f;
}
float Lowest(int) {
    return 0.0f;
}
float Mixed(int p) {
    return static_cast<float>((p * 7 + 3) % 10) / 9.0f;
}

const Case kCases[] = {
    {"centred", Centred, false, -1}, {"full", Full, false, -1},   {"lowest", Lowest, false, -1},
    {"mixed", Mixed, false, -1},     {"moving", Mixed, true, -1}, {"cabinet", Full, false, 3},
};

std::vector<float> Render(const Test::EffectRow& row, const Case& c, float rate, const std::vector<float>& x) {
    auto h = row.make();
    h->Initialize();
    h->Effect().Prepare(rate, kBlock);
    for (int p = 0; p < h->ParameterCount(); ++p)
        h->SetParameter(p, c.setting(p));
    if (c.cabinet >= 0) ApplyCabinet(h->Effect(), c.cabinet);
    h->Effect().SwitchOn(false);
    const int half = (static_cast<int>(x.size()) / 2) / kBlock * kBlock;
    return Test::RenderThrough(*h, x, kBlock, [&](int start) {
        if (c.moving && start == half)
            for (int p = 0; p < h->ParameterCount(); ++p)
                h->SetParameter(p, 1.0f - c.setting(p));
    });
}

std::string FileName(const std::string& dir, const std::string& model, const Case& c, float rate) {
    return dir + "/" + model + "-" + c.name + "-" + std::to_string(static_cast<int>(rate)) + ".f32";
}

int Run(bool compare, const std::string& dir) {
    // The control word the host renders with: denormals flushed.
    const RenderControlWordScope controlWord;
    if (!compare) {
        std::error_code error;
        std::filesystem::create_directories(dir, error);
        if (error) return std::fprintf(stderr, "cannot make %s: %s\n", dir.c_str(), error.message().c_str()), 1;
    }
    int failures = 0;
    const float rates[] = {44100.0f, 96000.0f};
    std::vector<float> programme[2] = {Programme(rates[0]), Programme(rates[1])};
    for (const auto& row : Test::RegisteredEffects()) {
        if (!IsAmplifier(row.name)) continue;
        // Each case's largest difference and its kept peak; a case that is silent, or nearly, is judged against the
        // model's loudest case instead, so that its rounding does not read as an endless change.
        struct Measured {
            double difference, peak;
            std::string where;
        };
        std::vector<Measured> measured;
        for (const Case& c : kCases)
            for (int r = 0; r < 2; ++r) {
                const std::vector<float> y = Render(row, c, rates[r], programme[r]);
                const std::string file = FileName(dir, row.name, c, rates[r]);
                if (!compare) {
                    std::ofstream f(file, std::ios::binary);
                    f.write(reinterpret_cast<const char*>(y.data()), static_cast<std::streamsize>(y.size() * 4));
                    if (!f) return std::fprintf(stderr, "cannot write %s\n", file.c_str()), 1;
                    continue;
                }
                std::vector<float> kept(y.size());
                std::ifstream f(file, std::ios::binary);
                f.read(reinterpret_cast<char*>(kept.data()), static_cast<std::streamsize>(kept.size() * 4));
                if (!f) return std::fprintf(stderr, "cannot read %s\n", file.c_str()), 1;
                double peak = 0.0, difference = 0.0;
                for (std::size_t n = 0; n < y.size(); ++n) {
                    peak = std::max(peak, std::fabs(static_cast<double>(kept[n])));
                    const double d = std::fabs(static_cast<double>(y[n]) - kept[n]);
                    if (!(d <= difference)) difference = std::isnan(d) ? 1e30 : d;
                }
                measured.push_back({difference, peak, std::string(c.name) + " " + std::to_string(int(rates[r]))});
            }
        double loudest = 0.0;
        for (const Measured& m : measured)
            loudest = std::max(loudest, m.peak);
        double worst = -1000.0;
        std::string where;
        for (const Measured& m : measured) {
            if (m.difference <= 0.0) continue;
            const double reference = m.peak >= kSilentPeak * loudest ? m.peak : loudest;
            const double db = 20.0 * std::log10(m.difference / std::max(reference, 1e-30));
            if (db > worst) worst = db, where = m.where;
        }
        if (!compare) {
            std::printf("%-18s kept\n", row.name.c_str());
        } else if (worst <= -1000.0) {
            std::printf("%-18s identical\n", row.name.c_str());
        } else {
            std::printf("%-18s %8.1f dB  (%s)%s\n", row.name.c_str(), worst, where.c_str(),
                        worst > kLargestChangeDecibels ? "  CHANGED" : "");
            failures += worst > kLargestChangeDecibels;
        }
    }
    return failures != 0;
}

} // namespace
} // namespace MV::DSP

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "render" && mode != "compare") {
        std::fprintf(stderr, "usage: tolvar_amp_render render|compare DIR\n");
        return 2;
    }
    return MV::DSP::Run(mode == "compare", argv[2]);
}
