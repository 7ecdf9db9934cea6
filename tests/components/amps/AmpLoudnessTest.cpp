// Each amplifier, dropped into a rack with the cabinet it brings, plays a guitar phrase that peaks at -12 dBFS at a
// usable level without clipping, and all of them play it, and a held 220 Hz tone, within 6 dB of each other at their
// defaults.

#include "support/AmpRig.h"

#include "components/amps/amplifiers/AmpAudio.h"

#include "dsp/synthesis/GuitarPhrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

struct Loudness {
    std::u16string name;
    float rmsDb;
    float peakDb;
    float toneDb; // RMS of the 220 Hz tone at -24 dBFS
};

float ToDb(double v) {
    return static_cast<float>(20.0 * std::log10(std::max(v, 1e-12)));
}

// The usable band of a phrase's RMS level: loud enough to play against, with room below full scale.
constexpr float kQuietestDb = -40.0f;
constexpr float kLoudestDb = -6.0f;
constexpr float kSpreadDb = 6.0f;

TEST(AmpLoudnessTest, EveryAmplifierWithItsCabinetPlaysAPhraseAtAUsableLevel) {
    const std::vector<float> phrase = DSP::MakeGuitarPhrase({.sampleRate = 48000.0f, .peakDecibels = -12.0f});
    std::vector<float> tone(96000);
    for (std::size_t k = 0; k < tone.size(); ++k)
        tone[k] = 0.0630957f *
                  static_cast<float>(std::sin(2.0 * std::numbers::pi * 220.0 * static_cast<double>(k) / 48000.0));
    std::vector<Loudness> table;
    AmpRegistry types;
    types.Setup();
    for (const auto* d : types.GetDescriptorList()) {
        if (d->category != u"Amps") continue;
        AmpInstance instance;
        instance.database.SetSampleRate(48000.0f);
        Component* amp = instance.Rack().InsertNewComponent(d->typeId, {}, false);
        ASSERT_NE(amp, nullptr);
        if (!amp->WantsCompanions() && amp->next == nullptr) continue; // a cabinet: it brings nothing
        if (dynamic_cast<AmpAudioBase*>(amp->GetAudio()) == nullptr) continue;
        const std::vector<float> out = ListRenderer(RackList(instance.Rack())).Run(phrase, phrase);
        double sum = 0.0, peak = 0.0;
        for (float v : out) {
            sum += static_cast<double>(v) * v;
            peak = std::max(peak, static_cast<double>(std::fabs(v)));
        }
        // The tone's level once the amplifier has settled: its second half.
        const std::vector<float> held = ListRenderer(RackList(instance.Rack())).Run(tone, tone);
        double toneSum = 0.0;
        for (std::size_t k = held.size() / 2; k < held.size(); ++k)
            toneSum += static_cast<double>(held[k]) * held[k];
        table.push_back({d->displayName, ToDb(std::sqrt(sum / static_cast<double>(out.size()))), ToDb(peak),
                         ToDb(std::sqrt(toneSum / static_cast<double>(held.size() - held.size() / 2)))});
    }
    EXPECT_EQ(table.size(), 15u) << "every amplifier type with its own cabinet";
    float quietest = 0.0f, loudest = -1000.0f, quietestTone = 0.0f, loudestTone = -1000.0f;
    for (const Loudness& l : table) {
        std::printf("%-16s RMS %6.1f dBFS  peak %6.1f dBFS  tone %6.1f dBFS\n",
                    std::string(l.name.begin(), l.name.end()).c_str(), l.rmsDb, l.peakDb, l.toneDb);
        SCOPED_TRACE(std::string(l.name.begin(), l.name.end()));
        EXPECT_LT(l.peakDb, 0.0f);
        EXPECT_GT(l.rmsDb, kQuietestDb);
        EXPECT_LT(l.rmsDb, kLoudestDb);
        quietest = std::min(quietest, l.rmsDb);
        loudest = std::max(loudest, l.rmsDb);
        quietestTone = std::min(quietestTone, l.toneDb);
        loudestTone = std::max(loudestTone, l.toneDb);
    }
    EXPECT_LE(loudest - quietest, kSpreadDb);
    EXPECT_LE(loudestTone - quietestTone, kSpreadDb) << "on the 220 Hz tone";
}

} // namespace
} // namespace MV::TAV::COMP::Test
