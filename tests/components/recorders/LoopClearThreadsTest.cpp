// The loop machine's clear on a control thread while the audio thread records, overdubs, stops and switches
// between the two loops: the clear only looks at the take in progress under the machine's lock, which the audio
// thread holds for every block, so the two never touch the same state at once (the thread sanitizer checks it),
// and a clear that waits for an open take always ends.

#include "media/loops/LoopMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace MV::MEDIA {
namespace {

constexpr float kRate = 8000.0f;
constexpr int kBlock = 64;
constexpr int kSmallCache = 64; // pages per channel

TEST(LoopMachineThreads, ClearRunsAlongsideTheAudioThreadAndAlwaysEnds) {
    LoopMachine machine(kSmallCache);
    machine.SetRates(kRate, kRate, kBlock);
    ASSERT_TRUE(machine.Start(true));

    std::atomic<bool> done{false};
    std::thread audio([&] {
        DSP::AudioBlock in(2, kBlock), out(2, kBlock);
        std::int64_t clock = 0;
        // Record, play, overdub, stop, over and over, switching loops now and then: takes open and close all the
        // time under the clears.
        for (int cycle = 0; cycle < 60; ++cycle) {
            for (int block = 0; block < 40; ++block) {
                const int phase = block / 10;
                const bool play = phase == 1 || phase == 2;
                const bool record = phase == 0 || phase == 2;
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < kBlock; ++k)
                        in.Channel(c)[k] = 0.25f * static_cast<float>(std::sin(0.05 * static_cast<double>(clock + k)));
                out.SetLength(kBlock);
                machine.Process(in, out, play, record);
                clock += kBlock;
                // A block's worth of time: the clears fall between and during the blocks.
                if (block % 10 == 0) std::this_thread::sleep_for(std::chrono::microseconds(500));
            }
            if (cycle % 7 == 3) machine.SelectLoop(!machine.IsLoopSelected());
        }
        done = true;
    });
    int clears = 0;
    std::thread control([&] {
        while (!done.load()) {
            machine.Clear();
            ++clears;
            std::this_thread::yield();
        }
    });
    audio.join();
    control.join();
    EXPECT_GT(clears, 0);

    // With no take open any more, a clear empties the current loop.
    machine.Clear();
    {
        GP::MutexLock hold(machine.GetLock());
        EXPECT_EQ(machine.CurrentLoopLength(), 0);
    }
    machine.Stop();
}

} // namespace
} // namespace MV::MEDIA
