// The loop station in a rendering instance: a double press of Stop/New on the audio thread clears the loop through
// the instance's pending work; and the audio thread's look for pending work after every block stays apart from an
// editing thread that adds, removes and brings back the station all the while (the thread sanitizer checks it).

#include "components/framework/Parameter.h"
#include "components/modulators/stages/Stages.h"
#include "components/recorders/loopstation/LoopStation.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/system/Version.h"
#include "rack/model/Rack.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/FamiliesRegistry.h"
#include "tests/support/XmlLibrarySuite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace MV::TAV::COMP {
namespace {

using AUDIO::DatabaseRackModel;
using AUDIO::TolvarAudioClassTV;

constexpr double kRate = 48000.0;
constexpr int kBlock = 256;

using Registry = MV::TEST::FamiliesRegistry<RegisterStages, RegisterLoopStation>;

class LoopStationThreads : public MV::TEST::XmlLibrarySuite {
protected:
    void SetUp() override {
        auto r = std::make_unique<DatabaseRackModel>(std::make_unique<Registry>());
        model = r.get();
        instrument.SetRackModel(std::move(r));
        ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        instrument.SetSampleRate(kRate);
    }
    void Start() {
        instrument.RebuildChain();
        ASSERT_TRUE(instrument.WaitUntilSettled(5000));
        instrument.Activate();
    }
    void TearDown() override { instrument.Deactivate(); }

    // One block of a tone (0 peak: silence), rendered as the host renders it, then the host's look for pending
    // work; gives whether work was pending.
    bool Block(float peak) {
        for (int n = 0; n < kBlock; ++n)
            in[static_cast<std::size_t>(n)] =
                peak * static_cast<float>(std::sin(0.0288 * static_cast<double>(frame + n)));
        const float* inputs[1] = {in.data()};
        float* outputs[2] = {left.data(), right.data()};
        instrument.Render(inputs, outputs, kBlock, {}, transport);
        frame += kBlock;
        return instrument.HasPendingWork();
    }
    // Blocks at the pace a sound card asks for them, so that the loop's worker thread keeps up.
    void Play(double seconds, float peak) {
        const auto start = std::chrono::steady_clock::now();
        const int blocks = static_cast<int>(seconds * kRate / kBlock);
        for (int n = 0; n < blocks; ++n) {
            (void)Block(peak);
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>((n + 1) * kBlock / kRate)));
        }
    }
    static void Press(Component& c, std::u16string_view id) {
        c.GetAudio()->FindParameterById(id)->SetValueBool(true);
        c.GetAudio()->FindParameterById(id)->SetValueBool(false);
    }

    TolvarAudioClassTV instrument;
    DatabaseRackModel* model = nullptr;
    std::vector<float> in = std::vector<float>(kBlock), left = std::vector<float>(kBlock),
                       right = std::vector<float>(kBlock);
    DSP::TransportInfo transport;
    long frame = 0;
};

TEST_F(LoopStationThreads, ADoublePressOfStopOnARenderingInstanceClearsThroughThePendingWork) {
    auto* station = static_cast<LoopStation*>(model->InsertComponent(kLoopStationType.typeId));
    ASSERT_NE(station, nullptr);
    Start();
    LoopStationAudioData& data = *station->GetStationData();
    Press(*station, u"rpd");
    Play(0.5, 0.5f);
    Press(*station, u"rpd");
    Play(0.1, 0.0f);
    ASSERT_EQ(data.GetState(), LoopStationAudioData::State::Playing);
    ASSERT_GT(data.LoopLength(), LoopStationAudioData::kEmptyFrames);
    EXPECT_FALSE(Block(0.0f));

    // Both presses reach the unit on the audio thread before its next block; the clear is left to the pending work.
    Press(*station, u"sN");
    Press(*station, u"sN");
    ASSERT_TRUE(Block(0.0f));
    EXPECT_EQ(data.GetState(), LoopStationAudioData::State::Stopped);
    EXPECT_GT(data.LoopLength(), 0);
    bool pending = true;
    for (int round = 0; round < 100 && pending; ++round) {
        instrument.RunPendingWork();
        pending = Block(0.0f);
    }
    EXPECT_FALSE(pending);
    EXPECT_EQ(data.LoopLength(), 0);
}

TEST_F(LoopStationThreads, TheAudioThreadsLookForPendingWorkRacesNoStationEdit) {
    Start();
    std::mutex lock;
    std::condition_variable rendered;
    long blocks = 0;
    bool done = false;
    std::thread audio([&] {
        for (;;) {
            (void)Block(0.1f);
            const std::lock_guard<std::mutex> hold(lock);
            ++blocks;
            rendered.notify_all();
            if (done) return;
        }
    });
    // Each edit lets the audio thread run a few blocks (and so swap in the chain the edit built) before the next.
    auto afterBlocks = [&](long count) {
        std::unique_lock<std::mutex> hold(lock);
        const long until = blocks + count;
        rendered.wait(hold, [&] { return blocks >= until; });
    };
    PM::UndoBuffer& undo = *model->GetUndoBuffer();
    DB::Rack& document = model->GetRack();
    constexpr int kRounds = 12;
    for (int round = 0; round < kRounds; ++round) {
        Component* station = model->InsertComponent(kLoopStationType.typeId);
        ASSERT_NE(station, nullptr);
        afterBlocks(2);
        (void)document.RemoveComponent(*station);
        afterBlocks(1);
        ASSERT_TRUE(undo.Undo()); // the station comes back
        EXPECT_EQ(document.GetLoopStation(), station);
        afterBlocks(2);
        (void)document.RemoveComponent(*station);
        // Every other round the removal can no longer be undone: the pending work deletes the station once the
        // chain without it runs.
        if (round % 2 == 1) undo.Reset();
        afterBlocks(2);
        instrument.RunPendingWork();
    }
    {
        const std::lock_guard<std::mutex> hold(lock);
        done = true;
    }
    audio.join();
    EXPECT_EQ(document.GetLoopStation(), nullptr);
    undo.Reset();
    ASSERT_TRUE(instrument.WaitUntilSettled(5000));
    instrument.RunPendingWork();
    EXPECT_FALSE(instrument.HasPendingWork());
}

} // namespace
} // namespace MV::TAV::COMP
