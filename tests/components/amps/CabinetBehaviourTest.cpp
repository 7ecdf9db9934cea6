// What the convolution cabinets do beyond the shared properties: the control room starts with one microphone up, and
// a learning volume settles the level and shows it on its knob.

#include "support/AmpRig.h"

#include "components/amps/cabinets/ControlRoom.h"
#include "components/amps/cabinets/OriginalCabinet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MV::TAV::COMP::Test {
namespace {

double TailEnergy(const std::vector<float>& out, std::size_t frames) {
    double sum = 0.0;
    for (std::size_t i = out.size() - frames; i < out.size(); ++i)
        sum += static_cast<double>(out[i]) * out[i];
    return sum;
}

std::vector<float> Sine(std::size_t frames, float level) {
    std::vector<float> x(frames);
    for (std::size_t n = 0; n < frames; ++n)
        x[n] = level * std::sin(0.05f * static_cast<float>(n));
    return x;
}

TEST(ControlRoomTest, StartsWithTheFirstMicrophoneUpAndMixesWhatIsHeard) {
    AmpInstance instance;
    auto play = [&](auto&& set) {
        std::unique_ptr<Component> room = instance.Make(kControlRoomType.typeId);
        set(*room->GetAudio());
        const std::vector<float> in = Sine(25600, 0.5f);
        return TailEnergy(ListRenderer({room.get()}).Run(in, in), 6400);
    };
    const double first = play([](ComponentAudioBase&) {});
    EXPECT_GT(first, 1e-6);
    // Silent means 60 dB below the first microphone (a fader at the bottom leaves a trace of the gain law).
    const double silent = first * 1e-6;
    EXPECT_LT(play([](ComponentAudioBase& u) { u.FindParameterById(u"F1")->SetValueFloat(0.0f); }), silent);
    EXPECT_LT(play([](ComponentAudioBase& u) { u.FindParameterById(u"M1")->SetValueBool(true); }), silent);
    // A solo makes only the soloed channels heard, whatever is muted.
    EXPECT_LT(play([](ComponentAudioBase& u) { u.FindParameterById(u"S2")->SetValueBool(true); }), silent);
    EXPECT_NEAR(play([](ComponentAudioBase& u) {
                    u.FindParameterById(u"M1")->SetValueBool(true);
                    u.FindParameterById(u"S1")->SetValueBool(true);
                }),
                first, first * 1e-3);
}

TEST(MatchedCabinetTest, LearningTheVolumeLowersItAndTheKnobFollows) {
    AmpInstance instance;
    instance.database.SetSampleRate(48000.0f);
    std::unique_ptr<Component> cabinet = instance.Make(kOriginalCabinetType.typeId);
    ComponentAudioBase& unit = *cabinet->GetAudio();
    ParameterBase& volume = *unit.FindParameterById(u"MV");
    ParameterBase& learn = *unit.FindParameterById(u"LL");
    EXPECT_FALSE(learn.HasFlag(ParameterFlag::kStored));
    // Learning starts from the top of the range, and only while the cabinet plays.
    cabinet->SwitchOnAudio(false);
    learn.SetValueBool(true);
    EXPECT_FLOAT_EQ(volume.GetValueFloat(), 1.0f);
    // Six seconds of a loud signal: learning ends after five by itself.
    const std::vector<float> in = Sine(48000 * 6, 0.9f);
    const std::vector<float> out = ListRenderer({cabinet.get()}).Run(in, in);
    volume.Poll();
    learn.Poll();
    EXPECT_LT(volume.GetValueFloat(), 1.0f);
    EXPECT_FALSE(learn.GetValueBool());
    float peak = 0.0f;
    for (std::size_t i = out.size() - 48000; i < out.size(); ++i)
        peak = std::max(peak, std::fabs(out[i]));
    EXPECT_LT(peak, 0.6f);
    EXPECT_GT(peak, 0.3f);
}

} // namespace
} // namespace MV::TAV::COMP::Test
