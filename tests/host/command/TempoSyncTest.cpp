// The host's tempo reaching the effects in the running chain: a Twin Delay synced to a quarter note puts its echo
// one beat after the click at whatever tempo the transport gives, and follows a tempo change while it plays.

#include "components/framework/Component.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/OfflineRender.h"
#include "host/command/RackRecipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace MV;
using namespace MV::TAV;

namespace {

constexpr double kRate = 48000.0;

// The normalised time whose text is `note` while the delay is synced: the middle of the values that show it.
float NoteValue(const COMP::ParameterBase& time, std::u16string_view note) {
    constexpr int kSteps = 2048;
    int first = -1, last = -1;
    std::u16string text;
    for (int i = 0; i <= kSteps; ++i) {
        const float x = static_cast<float>(i) / kSteps;
        text.clear();
        time.GetTextFunction()(x, text, time.GetOwner());
        if (text != note) continue;
        if (first < 0) first = i;
        last = i;
    }
    EXPECT_GE(first, 0) << "no value shows the note";
    return static_cast<float>(first + last) / (2.0f * kSteps);
}

// An instrument with one Twin Delay: main delays synced to a quarter note, no pre-delay, no feedback, all wet. The
// input gate is off: it would hold back a lone click after silence.
struct SyncedDelay {
    SyncedDelay() {
        auto model = std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue());
        TAV::AUDIO::DatabaseRackModel& rack = *model;
        instrument.SetRackModel(std::move(model));
        EXPECT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        instrument.SetSampleRate(kRate);
        std::string error;
        EXPECT_TRUE(HOST::ApplyRecipe(rack, {{"Twin Delay"}, {"Twin Delay/Sync Main-Delays=1"}}, error)) << error;
        const COMP::ComponentAudioBase& unit = *rack.GetUserComponent(0)->GetAudio();
        const std::string quarter = std::to_string(NoteValue(*unit.FindParameterByName(u"Time Left"), u"1/4"));
        const HOST::RackRecipe settings{{},
                                        {"Twin Delay/Time Left=" + quarter, "Twin Delay/Time Right=" + quarter,
                                         "Twin Delay/PreDelay Left=0", "Twin Delay/PreDelay Right=0",
                                         "Twin Delay/Feedback Left=0", "Twin Delay/Feedback Right=0",
                                         "Twin Delay/Mix=1", "Audio In/Gate On/Off=0"}};
        EXPECT_TRUE(HOST::ApplyRecipe(rack, settings, error)) << error;
    }
    TAV::AUDIO::TolvarAudioClassTV instrument;
};

// The frame of the loudest output sample in [from, to).
std::size_t LoudestFrame(const std::vector<float>& out, std::size_t from, std::size_t to) {
    std::size_t at = from;
    for (std::size_t i = from; i < to && i < out.size(); ++i)
        if (std::fabs(out[i]) > std::fabs(out[at])) at = i;
    return at;
}

std::size_t BeatFrames(double beatsPerMinute) {
    return static_cast<std::size_t>(std::lround(kRate * 60.0 / beatsPerMinute));
}

} // namespace

TEST(TempoSync, TheEchoFallsOneBeatAfterTheClickAtTheHostsTempo) {
    constexpr std::size_t kClick = 12000; // after the delay time has glided to the host's tempo
    for (double tempo : {120.0, 90.0, 150.0}) {
        SyncedDelay delay;
        std::vector<float> input(kClick + 2 * BeatFrames(tempo), 0.0f);
        input[kClick] = 1.0f;
        HOST::OfflineRenderOptions options;
        options.blockSize = 256;
        options.tempo = static_cast<float>(tempo);
        std::vector<std::vector<float>> out;
        std::u16string error;
        ASSERT_TRUE(HOST::RenderOffline(delay.instrument, {input}, kRate, options, out, error));
        const std::size_t echo = LoudestFrame(out[0], kClick + 100, out[0].size());
        EXPECT_NEAR(static_cast<double>(echo), static_cast<double>(kClick + BeatFrames(tempo)), 2.0) << tempo;
        EXPECT_GT(std::fabs(out[0][echo]), 0.1f) << tempo;
    }
}

TEST(TempoSync, ATempoChangeReachesTheRunningDelay) {
    SyncedDelay delay;
    TAV::AUDIO::TolvarAudioClassTV& instrument = delay.instrument;
    ASSERT_TRUE(instrument.WaitUntilSettled(5000));
    constexpr int kBlock = 128;
    constexpr std::size_t kFirstClick = 12032, kChange = 48000, kSecondClick = 60032;
    const std::size_t total = kSecondClick + BeatFrames(150.0) + 4800;
    std::vector<float> in(kBlock), left(kBlock), right(kBlock), out(total);
    const float* inputs[1] = {in.data()};
    float* outputs[2] = {left.data(), right.data()};
    DSP::TransportInfo transport;
    transport.flags = DSP::TransportInfo::kPlaying | DSP::TransportInfo::kTempoValid;
    instrument.Activate();
    for (std::size_t at = 0; at + kBlock <= total; at += kBlock) {
        for (std::size_t i = 0; i < kBlock; ++i)
            in[i] = at + i == kFirstClick || at + i == kSecondClick ? 1.0f : 0.0f;
        transport.tempo = at < kChange ? 120.0f : 150.0f;
        instrument.Render(inputs, outputs, kBlock, {}, transport);
        std::copy(left.begin(), left.end(), out.begin() + static_cast<std::ptrdiff_t>(at));
    }
    instrument.Deactivate();
    const std::size_t first = LoudestFrame(out, kFirstClick + 100, kChange);
    const std::size_t second = LoudestFrame(out, kSecondClick + 100, total);
    EXPECT_NEAR(static_cast<double>(first - kFirstClick), static_cast<double>(BeatFrames(120.0)), 2.0);
    EXPECT_NEAR(static_cast<double>(second - kSecondClick), static_cast<double>(BeatFrames(150.0)), 2.0);
}
