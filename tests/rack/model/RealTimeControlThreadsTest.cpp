// The audio thread's share of real-time control, beside a GUI thread that edits connections, ranges and
// assignments: the modulation pass and the controller path take their locks by try-lock only and allocate
// nothing. Run under the thread sanitizer too.

#include "rack/databases/RealTimeControlDB.h"

#include "gp/system/Version.h"
#include "support/RackRig.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace MV::TAV::DB::Test {
namespace {

TEST(RealTimeControlThreads, ModulationAndControllersNeitherAllocateNorWait) {
    ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | GP::kPlugInBuildNumber));
    {
        Instance in;
        // The downcasts here and two lines on hold because the rig registers type 31000 as Source,
        // whose audio unit is a SourceAU.
        auto* source = static_cast<Source*>(in.rack().InsertNewComponent(31000, {}, false));
        COMP::Component* drive = in.rack().InsertNewComponent(44000, {}, false);
        auto& modulator = static_cast<SourceAU*>(source->GetAudio())->output;
        COMP::ParameterBase& volume = in.Parameter(*drive, u"V");
        COMP::ParameterBase& gain = in.Parameter(*drive, u"G");
        COMP::ParameterBase& scoop = in.Parameter(*drive, u"S");
        ModulationDatabase& modulation = in.realTime().GetModulation();
        AELayer& layer = in.realTime().GetLayer();
        // The edit loop below addresses these two by position, 0 for gain and 1 for scoop, so they
        // are added in this order and ahead of the learned one.
        ASSERT_TRUE(layer.AddAssignment(7, gain, 0.0f, 1.0f, false));
        ASSERT_TRUE(layer.AddAssignment(64, scoop, 0.0f, 1.0f, true));
        for (COMP::Component* c : {static_cast<COMP::Component*>(source), drive}) {
            c->GetAudio()->SetupData(44100.0f, 128);
            c->SwitchOnAudio(false);
            c->GetAudio()->OnChainAttached();
        }

        std::atomic<bool> running{true};
        std::atomic<std::size_t> audioThreadAllocations{0};
        std::atomic<long> passes{0};
        std::thread audio([&] {
            COMP::AudioThread::Scope scope;
            // Made inside the thread, after the scope, so the work of starting the thread lies
            // outside the guarded stretch.
            const MV::TEST::AllocationGuard guard;
            float phase = 0.0f;
            while (running.load(std::memory_order_relaxed)) {
                source->GetAudio()->RunControl();
                drive->GetAudio()->RunControl();
                // Climbs in steps of 1/64 to exactly 1 and then restarts at 0, with no rounding on
                // the way. The modulator therefore sweeps from -1 to 1, and controller 64 flips
                // once the phase passes the middle.
                phase = phase >= 1.0f ? 0.0f : phase + 1.0f / 64.0f;
                modulator.value.store(2.0f * phase - 1.0f, std::memory_order_relaxed);
                modulation.ApplyModulation();
                layer.HandleController(7, phase, false);
                layer.HandleController(64, phase > 0.5f ? 1.0f : 0.0f, false);
                layer.HandleController(21, phase, false); // the learned one, once it exists
                passes.fetch_add(1, std::memory_order_relaxed);
            }
            audioThreadAllocations = guard.Count();
        });

        for (int round = 0; round < 200; ++round) {
            // Alternates zero and nonzero amounts: round 3 gives 0, round 5 gives 0.5, and round 7
            // gives 0 again through its remainder.
            modulation.SetConnection(modulator, volume, round % 3 == 0 ? 0.0f : 0.1f * static_cast<float>(round % 7));
            layer.SetAssignmentRange(0, 0.1f * static_cast<float>(round % 4), 1.0f);
            layer.SetAssignmentHold(1, round % 2 == 0);
            if (round % 50 == 0) layer.SetLearnTarget(&volume);
            (void)layer.ProcessPending();
            // The first pass counted from here may have begun before these edits, but the second
            // began after them. Two passes for each of 200 rounds make at least 400.
            const long seen = passes.load();
            while (passes.load() < seen + 2)
                std::this_thread::yield();
        }
        running = false;
        // The join puts the thread's last store before the reads below, and the units are released
        // only when nothing runs them any more.
        audio.join();
        EXPECT_GT(passes.load(), 400);
        EXPECT_EQ(audioThreadAllocations.load(), 0u);
        EXPECT_GE(layer.GetAssignmentCount(), 3u); // the learned controller joined
        const float gainNow = gain.GetNormalized();
        EXPECT_GE(gainNow, 0.0f);
        EXPECT_LE(gainNow, 1.0f);
        for (COMP::Component* c : {static_cast<COMP::Component*>(source), drive})
            c->GetAudio()->ReleaseFromChain();
    }
    GP::ExitXmlLibrary();
}

} // namespace
} // namespace MV::TAV::DB::Test
