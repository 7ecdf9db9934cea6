// Each amplifier as the player meets it, without its cabinet: its gain controls turned together to 0.2, 0.5 and 1,
// every other knob at its default, playing a 220 Hz tone at -24 dBFS. The clean ones stay clean at 0.2, the
// high-gain ones distort past 30 % at full gain; the table (amplifier, THD at the three settings) goes to the output.

#include "support/AmpRig.h"

#include "../../dsp/amps/AmpProbe.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

enum class Character { Clean, Crunch, HighGain };

struct CharacterCase {
    int typeId;
    const char* name;
    Character character;
    std::vector<std::u16string> gains; // the controls that set its drive, turned together
    std::u16string boost = {};         // a high-gain switch, on past three quarters of the travel
};

const CharacterCase kCases[] = {
    {81000, "Ultrasonic", Character::HighGain, {u"Gain", u"Volume"}},
    {16000, "Zodivezar", Character::HighGain, {u"Gain"}},
    {91000, "Hot Plex", Character::HighGain, {u"Volume I", u"Volume II"}},
    {56000, "Lead 800", Character::HighGain, {u"Pre-Amp Volume"}, u"High Gain"},
    {101000, "Jump", Character::HighGain, {u"Pre-Amp Volume"}, u"High Gain"},
    {34000, "Plex", Character::Crunch, {u"Volume I", u"Volume II"}},
    {80000, "Citrus", Character::HighGain, {u"Gain"}},
    {38000, "AC Box", Character::Clean, {u"Normal Volume", u"Brilliant Volume"}},
    {62000, "Tweedman", Character::Clean, {u"Normal Volume", u"Bright Volume"}},
    {79000, "Tweed Delight", Character::Clean, {u"Normal Volume", u"Bright Volume"}},
    {30000, "Twang Reverb", Character::Clean, {u"Volume"}},
    {87000, "High White", Character::Clean, {u"Normal Volume", u"Brilliant Volume"}},
    {54000, "Bass Pro", Character::Crunch, {u"Gain", u"Drive"}},
    {96000, "Brandwerk", Character::HighGain, {u"Gain"}},
};

double ThdAt(const CharacterCase& c, float gain) {
    AmpInstance instance;
    instance.database.SetSampleRate(48000.0f);
    std::unique_ptr<Component> amp = instance.Make(c.typeId);
    EXPECT_TRUE(amp);
    if (!amp) return 0.0;
    for (const std::u16string& name : c.gains) {
        ParameterBase* p = amp->GetAudio()->FindParameterByName(name);
        EXPECT_NE(p, nullptr) << std::string(name.begin(), name.end());
        if (p != nullptr) p->SetNormalized(gain);
    }
    if (!c.boost.empty()) {
        ParameterBase* p = amp->GetAudio()->FindParameterByName(c.boost);
        EXPECT_NE(p, nullptr) << std::string(c.boost.begin(), c.boost.end());
        if (p != nullptr) p->SetValueBool(gain > 0.75f);
    }
    const std::vector<float> tone = DSP::Test::Sine(220.0f, 0.0630957f, 48000, 48000.0f);
    const std::vector<float> out = ListRenderer({amp.get()}).Run(tone, tone);
    // The left channel of the interleaved blocks.
    std::vector<float> left;
    for (std::size_t start = 0; start + ListRenderer::kFrames <= out.size(); start += 2 * ListRenderer::kFrames)
        left.insert(left.end(), out.begin() + static_cast<long>(start),
                    out.begin() + static_cast<long>(start + ListRenderer::kFrames));
    return DSP::Test::Thd(left, 220.0, 48000.0);
}

TEST(AmpCharacter, CleanAmplifiersStayCleanAtLowGainAndHighGainOnesDistort) {
    for (const CharacterCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const double low = ThdAt(c, 0.2f), middle = ThdAt(c, 0.5f), full = ThdAt(c, 1.0f);
        std::printf("%-14s THD %6.2f %% at 0.2, %6.2f %% at 0.5, %6.2f %% at 1\n", c.name, 100.0 * low, 100.0 * middle,
                    100.0 * full);
        if (c.character == Character::Clean) {
            EXPECT_LT(low, 0.03);
        }
        if (c.character == Character::HighGain) {
            EXPECT_GT(full, 0.30);
        }
    }
}

} // namespace
} // namespace MV::TAV::COMP::Test
