// The metronome's clicks through the audio class: each beat starts on its own frame of the output, the output is
// silent between the strokes and after a mute (no click of an earlier block is heard again), and the host's block
// size changes no sample.

#include "components/modulators/stages/Stages.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/system/Version.h"
#include "tests/components/modulators/support/HiddenTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace MV;

namespace {

constexpr double kRate = 48000.0;
constexpr int kInterval = 32000; // frames between two beats at 90 BPM
constexpr int kClickedFrames = 3 * kInterval;
constexpr int kMutedFrames = kInterval + 5000;

class Registry final : public TAV::DB::ComponentsDatabase {
public:
    void RegisterComponentTypes() override {
        TAV::COMP::RegisterStages(*this);
        TAV::COMP::RegisterHiddenTools(*this);
    }
};

class MetronomeInTheRackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | 1)); }
    void TearDown() override { GP::ExitXmlLibrary(); }

    // The left output of a free-running metronome at 90 BPM on silence in host blocks of `block` frames: three
    // beats heard, then muted.
    static std::vector<float> Render(int block) {
        TAV::AUDIO::TolvarAudioClassTV instrument;
        auto model = std::make_unique<TAV::AUDIO::DatabaseRackModel>(std::make_unique<Registry>());
        TAV::AUDIO::DatabaseRackModel* rack = model.get();
        instrument.SetRackModel(std::move(model));
        if (!instrument.Initialize(nullptr, {1, 2})) return {};
        instrument.SetSampleRate(kRate);
        TAV::COMP::ComponentAudioBase& metronome = *rack->GetRack().GetMetronome()->GetAudio();
        metronome.FindParameterById(u"Sn")->SetValueBool(false);
        metronome.FindParameterById(u"Tmp")->SetValueFloat(90.0f);
        metronome.FindParameterById(u"Mu")->SetValueBool(false);
        metronome.FindParameterById(u"Vl")->SetValueFloat(0.5f);
        instrument.RebuildChain();
        if (!instrument.WaitUntilSettled(5000)) return {};
        instrument.Activate();

        std::vector<float> in(static_cast<std::size_t>(block), 0.0f), left(in.size()), right(in.size()), out;
        const float* ins[1] = {in.data()};
        float* outs[2] = {left.data(), right.data()};
        const DSP::TransportInfo silentHost;
        while (static_cast<int>(out.size()) < kClickedFrames + kMutedFrames) {
            if (static_cast<int>(out.size()) >= kClickedFrames) metronome.FindParameterById(u"Mu")->SetValueBool(true);
            instrument.Render(ins, outs, block, {}, silentHost);
            out.insert(out.end(), left.begin(), left.end());
        }
        instrument.Deactivate();
        return out;
    }
};

TEST_F(MetronomeInTheRackTest, ClicksFallOnTheirBeatsWithSilenceBetweenAndAfterTheMute) {
    const std::vector<float> x = Render(128);
    ASSERT_GE(static_cast<int>(x.size()), kClickedFrames + kMutedFrames);
    // Where strokes start: a sample after a long silence.
    std::vector<int> onsets;
    int silent = kInterval / 2;
    int last = -1;
    for (int n = 0; n < static_cast<int>(x.size()); ++n) {
        const bool heard = x[static_cast<std::size_t>(n)] != 0.0f;
        if (heard && silent >= kInterval / 2) onsets.push_back(n);
        silent = heard ? 0 : silent + 1;
        if (heard) last = n;
    }
    EXPECT_EQ(onsets, (std::vector<int>{0, kInterval, 2 * kInterval}));
    // Each stroke is short, and nothing is heard after the last one.
    EXPECT_LT(last, 2 * kInterval + kInterval / 2);

    // Another host block size, which cuts the control steps elsewhere, gives the same samples.
    const std::vector<float> y = Render(100);
    ASSERT_GE(y.size(), x.size() - 128);
    EXPECT_TRUE(std::equal(x.begin(), x.begin() + kClickedFrames, y.begin()));
}

} // namespace
