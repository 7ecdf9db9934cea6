#include "media/loops/LoopMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <csignal>
#include <numbers>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace MV;
using MEDIA::LoopMachine;

namespace {

constexpr float kRate = 8000.0f;
constexpr int kBlock = 64;
constexpr int kSmallCache = 64; // pages per channel: 2 MiB
constexpr int kFade = LoopMachine::kFadeFrames;
// The record gain at volume 1 and pan 0.5: 1.4142 - 0.2642 / 2 - 1.15 / 4.
const float kCentreGain = 1.4142f - 0.2642f * 0.5f - 1.15f * 0.25f;

// Input signal: each frame told apart, left and right differ.
float Input(std::int64_t i, int channel) {
    return static_cast<float>((i * 37 + channel * 11) % 997) / 997.0f - 0.5f;
}

enum class State { Stopped, Playing, Recording, Overdubbing };

// Drives a machine block by block at one rate, with its worker pass run after every block.
struct Rig {
    LoopMachine machine{kSmallCache};
    DSP::AudioBlock in{2, kBlock};
    DSP::AudioBlock out{2, kBlock};
    std::int64_t clock = 0;      // input frames fed so far
    std::vector<float> heard[2]; // every output frame
    bool silentInput = false;

    Rig() {
        machine.SetRates(kRate, kRate, kBlock);
        EXPECT_TRUE(machine.Start(false));
    }
    void Run(State state, int frames) {
        const bool play = state == State::Playing || state == State::Overdubbing;
        const bool record = state == State::Recording || state == State::Overdubbing;
        for (int done = 0; done < frames; done += kBlock) {
            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < kBlock; ++k)
                    in.Channel(c)[k] = silentInput ? 0.0f : Input(clock + k, c);
            out.SetLength(kBlock);
            machine.Process(in, out, play, record);
            for (int c = 0; c < 2; ++c)
                heard[c].insert(heard[c].end(), out.Channel(c), out.Channel(c) + kBlock);
            clock += kBlock;
            machine.RunWorkerPass();
        }
    }
    // The loop heard from now on, for `frames` frames, with silent input.
    std::vector<float> Listen(State state, int frames, int channel = 0) {
        silentInput = true;
        const std::size_t from = heard[channel].size();
        Run(state, frames);
        silentInput = false;
        return std::vector<float>(heard[channel].begin() + static_cast<std::ptrdiff_t>(from), heard[channel].end());
    }
};

// Records a fresh loop of `frames` frames, starting at the rig's clock, then plays it for a while.
std::int64_t RecordLoop(Rig& rig, int frames) {
    rig.Run(State::Playing, 1024); // pre-roll: an empty loop plays nothing, the input passes
    const std::int64_t start = rig.clock;
    rig.Run(State::Recording, frames);
    return start;
}

} // namespace

TEST(LoopMachine, ARackWithoutALoopStationPaysNothingForItsCache) {
    LoopMachine idle;
    EXPECT_EQ(idle.CacheMemoryBytes(), 0);
    LoopMachine started{kSmallCache};
    ASSERT_TRUE(started.Start(false));
    EXPECT_EQ(started.CacheMemoryBytes(), 4 * kSmallCache * MEDIA::Cache::kPageBytes);
    started.Stop();
}

TEST(LoopMachine, AFreshRecordingLoopsWithItsSeamIntoThePreRoll) {
    Rig rig;
    constexpr int kLength = 3 * 8000; // three seconds
    const std::int64_t start = RecordLoop(rig, kLength);
    rig.Run(State::Playing, kBlock); // record off, play on: the take closes with its seam
    EXPECT_EQ(rig.machine.CurrentLoopLength(), kLength);
    EXPECT_EQ(rig.machine.CountTakes(), 1);

    rig.Run(State::Playing, kLength - kBlock); // past the fades of the first pass
    const int at = rig.machine.GetPosition();
    ASSERT_EQ(at, 0);
    for (int c = 0; c < 2; ++c) {
        const auto loop = rig.Listen(State::Playing, kLength, c);
        for (int p = 0; p < kLength - kFade; p += 97)
            ASSERT_NEAR(loop[static_cast<std::size_t>(p)], kCentreGain * Input(start + p, c), 1e-6f) << p;
        // The last 512 frames: equal-power cross-fade of the recording's end into the frames before its start.
        for (int k = 0; k < kFade; ++k) {
            const double a = std::cos(M_PI * k / 1024.0), b = std::sin(M_PI * k / 1024.0);
            const double want =
                kCentreGain * (a * Input(start + kLength - kFade + k, c) + b * Input(start - kFade + k, c));
            ASSERT_NEAR(loop[static_cast<std::size_t>(kLength - kFade + k)], want, 1e-3) << k; // the recursion's error
        }
    }
}

TEST(LoopMachine, OverdubUndoAndRedo) {
    Rig rig;
    constexpr int kLength = 4096;
    const std::int64_t first = RecordLoop(rig, kLength);
    rig.Run(State::Playing, 2 * kLength - (static_cast<int>(rig.clock - first) - kLength) % kLength);
    ASSERT_EQ(rig.machine.GetPosition(), 0);

    // One cycle of overdub from the loop's start; the fades at its edges lie outside the checked range.
    const std::int64_t dub = rig.clock;
    rig.Run(State::Overdubbing, kLength);
    rig.Run(State::Playing, kLength);
    EXPECT_EQ(rig.machine.CountTakes(), 2);
    ASSERT_EQ(rig.machine.GetPosition(), 0);
    auto check = [&](const std::vector<float>& loop, bool withDub) {
        for (int p = kFade; p < kLength - kFade; p += 31) {
            float want = kCentreGain * Input(first + p, 0);
            if (withDub) want += kCentreGain * Input(dub + p, 0);
            ASSERT_NEAR(loop[static_cast<std::size_t>(p)], want, 1e-5f) << p;
        }
    };
    check(rig.Listen(State::Playing, kLength), true);

    rig.machine.Undo();
    EXPECT_EQ(rig.machine.CountTakes(), 1);
    rig.Run(State::Playing, kLength); // the layer cross-fade
    check(rig.Listen(State::Playing, kLength), false);

    rig.machine.Undo();            // past the only take: silence, length 0
    rig.Run(State::Playing, 8000); // beyond the half second between layer changes
    EXPECT_EQ(rig.machine.CurrentLoopLength(), 0);
    const auto silent = rig.Listen(State::Playing, kLength);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0f; }));

    rig.machine.Redo();
    rig.machine.Redo();
    rig.Run(State::Playing, 8000);
    rig.Run(State::Playing, 8000);
    EXPECT_EQ(rig.machine.CurrentLoopLength(), kLength);
    rig.Run(State::Playing, kLength - rig.machine.GetPosition());
    check(rig.Listen(State::Playing, kLength), true);
}

TEST(LoopMachine, MultiplyGrowsTheLoopByWholeLengths) {
    Rig rig;
    constexpr int kLength = 2048;
    const std::int64_t first = RecordLoop(rig, kLength);
    rig.Run(State::Playing, 4 * kLength - (static_cast<int>(rig.clock - first) - kLength) % kLength);
    ASSERT_EQ(rig.machine.GetPosition(), 0);
    rig.machine.SetMultiplyOverdub(true);
    const std::int64_t dub = rig.clock;
    rig.Run(State::Overdubbing, 5 * kLength / 2);
    EXPECT_EQ(rig.machine.CurrentLoopLength(), 3 * kLength);
    rig.Run(State::Playing, kBlock);
    rig.machine.SetMultiplyOverdub(false);
    EXPECT_EQ(rig.machine.CurrentLoopLength(), 3 * kLength);
    rig.Run(State::Playing, 3 * kLength - rig.machine.GetPosition());
    const auto loop = rig.Listen(State::Playing, 3 * kLength);
    // The second length: the old loop under the new material.
    auto inSeam = [](int p) { return p % kLength >= kLength - kFade; }; // the old loop's own cross-fade
    for (int p = kLength + kFade; p < 2 * kLength; p += 17)
        if (!inSeam(p)) {
            ASSERT_NEAR(loop[static_cast<std::size_t>(p)],
                        kCentreGain * (Input(first + p % kLength, 0) + Input(dub + p, 0)), 1e-5f)
                << p;
        }
    // Past the end of the overdub only the old loop plays.
    for (int p = 5 * kLength / 2 + kFade; p < 3 * kLength; p += 17)
        if (!inSeam(p)) {
            ASSERT_NEAR(loop[static_cast<std::size_t>(p)], kCentreGain * Input(first + p % kLength, 0), 1e-5f) << p;
        }
}

TEST(LoopMachine, ReversePlaysTheLoopBackwards) {
    Rig rig;
    constexpr int kLength = 4096;
    const std::int64_t first = RecordLoop(rig, kLength);
    rig.Run(State::Playing, 2 * kLength);
    rig.machine.SetReverse(true);
    const auto heard = rig.Listen(State::Playing, 2 * kLength);
    // Find where the sequence runs down: frame j+1 holds the position before frame j's.
    int matched = 0;
    for (std::size_t j = 0; j + 1 < heard.size(); ++j) {
        for (int p = kFade + 1; p < kLength - kFade; ++p) {
            if (std::fabs(heard[j] - kCentreGain * Input(first + p, 0)) < 1e-6f &&
                std::fabs(heard[j + 1] - kCentreGain * Input(first + p - 1, 0)) < 1e-6f && j + 2 < heard.size() &&
                std::fabs(heard[j + 2] - kCentreGain * Input(first + p - 2, 0)) < 1e-6f) {
                ++matched;
                break;
            }
        }
        if (matched > 20) break;
    }
    EXPECT_GT(matched, 20);
}

TEST(LoopMachine, AnOverdubRecordedBackwardsPlaysForwardsInPlace) {
    Rig rig;
    constexpr int kLength = 4096;
    const std::int64_t first = RecordLoop(rig, kLength);
    rig.Run(State::Playing, 2 * kLength - (static_cast<int>(rig.clock - first) - kLength) % kLength);
    ASSERT_EQ(rig.machine.GetPosition(), 0);
    rig.machine.SetReverse(true);
    const std::int64_t dub = rig.clock; // frame j lands on position (-j) mod L
    rig.Run(State::Overdubbing, kLength);
    rig.Run(State::Playing, kLength);
    rig.machine.SetReverse(false);
    rig.Run(State::Playing, kLength - rig.machine.GetPosition());
    ASSERT_EQ(rig.machine.GetPosition(), 0);
    const auto loop = rig.Listen(State::Playing, kLength);
    for (int p = kFade; p < kLength - kFade; p += 29) {
        const float want = kCentreGain * (Input(first + p, 0) + Input(dub + (kLength - p) % kLength, 0));
        ASSERT_NEAR(loop[static_cast<std::size_t>(p)], want, 1e-5f) << p;
    }
}

TEST(LoopMachine, SwitchingLoops) {
    Rig rig;
    constexpr int kLength = 2048;
    const std::int64_t a = RecordLoop(rig, kLength);
    rig.Run(State::Stopped, kBlock);
    rig.Run(State::Stopped, 1024);
    rig.machine.SelectLoop(true); // stopped: at once
    EXPECT_TRUE(rig.machine.IsLoopSelected());
    EXPECT_EQ(rig.machine.CurrentLoopLength(), 0);
    const std::int64_t b = RecordLoop(rig, kLength);
    rig.Run(State::Playing, 3 * kLength);
    EXPECT_EQ(rig.machine.CurrentLoopLength(), kLength);

    // While playing, after a cross-fade of 512 frames, then loop A is heard at the same position.
    rig.machine.SelectLoop(false);
    EXPECT_FALSE(rig.machine.IsLoopSelected());
    rig.Run(State::Playing, 1024);
    const int position = rig.machine.GetPosition();
    const auto heard = rig.Listen(State::Playing, 1024);
    for (int k = 0; k < 1024; k += 7) {
        const int p = (position + k) % kLength;
        if (p >= kLength - kFade) continue;
        ASSERT_NEAR(heard[static_cast<std::size_t>(k)], kCentreGain * Input(a + p, 0), 1e-5f) << k;
    }
    (void)b;
}

TEST(LoopMachine, ATakeClosesInTheLoopThatHoldsIt) {
    Rig rig;
    rig.Run(State::Stopped, 1024);
    rig.Run(State::Recording, 2944);
    rig.machine.SelectLoop(true); // a fresh recording does not play: the selector flips at once
    rig.Run(State::Recording, 1152);
    rig.Run(State::Playing, kBlock);
    EXPECT_TRUE(rig.machine.IsLoopSelected());
    EXPECT_EQ(rig.machine.CountTakes(), 0);
    rig.machine.SelectLoop(false);
    rig.Run(State::Stopped, kBlock);
    rig.Run(State::Stopped, kBlock);
    EXPECT_EQ(rig.machine.CountTakes(), 1);
    EXPECT_EQ(rig.machine.CurrentLoopLength(), 4096);
}

TEST(LoopMachine, UndoAfterClearBringsTheLoopBack) {
    Rig rig;
    constexpr int kLength = 2048;
    RecordLoop(rig, kLength);
    rig.Run(State::Playing, 2 * kLength);
    rig.machine.Clear();
    EXPECT_EQ(rig.machine.CurrentLoopLength(), 0);
    const auto silent = rig.Listen(State::Playing, kLength);
    EXPECT_TRUE(std::all_of(silent.begin(), silent.end(), [](float v) { return v == 0.0f; }));
    rig.machine.Undo();
    rig.Run(State::Playing, 8000);
    EXPECT_EQ(rig.machine.CurrentLoopLength(), kLength);
    const auto back = rig.Listen(State::Playing, kLength);
    EXPECT_GT(*std::max_element(back.begin(), back.end()), 0.1f);
}

TEST(LoopMachine, EstimatedBeatLength) {
    // A two-second loop is one bar at 120 beats per minute: a beat of half a second.
    Rig rig;
    RecordLoop(rig, 16000);
    rig.Run(State::Playing, kBlock);
    EXPECT_EQ(rig.machine.EstimateBeatLength(), 4000);
}

TEST(LoopMachine, AFailedTryLockGivesOneSilentBlockAndKeepsThePosition) {
    Rig rig;
    RecordLoop(rig, 2048);
    rig.Run(State::Playing, 1024);
    const int position = rig.machine.GetPosition();
    std::atomic<bool> held{false}, release{false};
    std::thread holder([&] {
        GP::MutexLock hold(rig.machine.GetLock());
        held.store(true);
        while (!release.load())
            std::this_thread::yield();
    });
    while (!held.load())
        std::this_thread::yield();
    const auto heard = rig.Listen(State::Playing, kBlock);
    release.store(true);
    holder.join();
    EXPECT_TRUE(std::all_of(heard.begin(), heard.end(), [](float v) { return v == 0.0f; }));
    EXPECT_EQ(rig.machine.GetPosition(), position);
}

TEST(LoopMachine, ATenMinuteLoopRecordsInConstantMemory) {
    Rig rig;
    constexpr int kMinutes = 10;
    constexpr int kFrames = kMinutes * 60 * 8000;
    rig.Run(State::Stopped, 1024);
    const std::int64_t start = rig.clock;
    std::uint32_t requestsAfterAMinute = 0;
    for (int minute = 0; minute < kMinutes; ++minute) {
        rig.Run(State::Recording, 60 * 8000);
        if (minute == 0) requestsAfterAMinute = rig.machine.GetLoop(false).LeftCache().WriteRequestsMade();
    }
    rig.Run(State::Playing, kBlock);
    EXPECT_EQ(rig.machine.CurrentLoopLength(), kFrames);
    EXPECT_EQ(rig.machine.GetLoop(false).LeftCache().WriteRequestsMade(), requestsAfterAMinute);
    EXPECT_LE(requestsAfterAMinute, 512u);
    // Far more audio than page memory: the beginning is read back from the file.
    MEDIA::Cache& cache = rig.machine.GetLoop(false).LeftCache();
    std::vector<float> got(1000);
    GP::MutexLock hold(rig.machine.GetLock());
    cache.Read(4000, got.data(), 4000, false);
    for (int k = 0; k < 1000; ++k)
        ASSERT_NEAR(got[static_cast<std::size_t>(k)], kCentreGain * Input(start + 1000 + k, 0), 1e-6f);
}

TEST(LoopMachine, AFullDiskGivesAMessageAndKeepsWhatWasRecorded) {
    struct Host final : MEDIA::LoopMachineHost {
        std::string GetTemporaryFolder() override { return "/tmp"; }
        void ShowMessage(std::u16string_view text) override { messages.emplace_back(text); }
        std::vector<std::u16string> messages;
    } host;
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    auto* previous = std::signal(SIGXFSZ, SIG_IGN);
    Rig rig;
    rig.machine.SetHost(&host);
    rlimit small = old;
    small.rlim_cur = 8192; // bytes per sample file: a disk that fills after a quarter second
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    constexpr int kLength = 8000;
    const std::int64_t start = RecordLoop(rig, kLength);
    rig.Run(State::Playing, kLength);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, previous);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0], LoopMachine::kWriteFailed);
    EXPECT_EQ(rig.machine.CurrentLoopLength(), kLength);
    rig.Run(State::Playing, kLength - rig.machine.GetPosition());
    const auto loop = rig.Listen(State::Playing, kLength);
    for (int p = 0; p < kLength - kFade; p += 41)
        ASSERT_NEAR(loop[static_cast<std::size_t>(p)], kCentreGain * Input(start + p, 0), 1e-6f) << p;
}

TEST(LoopMachineThreads, TransportHammeredWhileTheWorkerRuns) {
    LoopMachine machine{kSmallCache};
    machine.SetRates(kRate, kRate, kBlock);
    ASSERT_TRUE(machine.Start(true));
    std::atomic<bool> done{false};
    std::atomic<int> state{0};
    std::thread control([&] {
        for (int i = 0; !done.load(); ++i) {
            switch (i % 7) {
            case 0:
                machine.SelectLoop(i % 2 == 0);
                break;
            case 1:
                machine.Undo();
                break;
            case 2:
                machine.Redo();
                break;
            case 3:
                machine.SetReverse(i % 3 == 0);
                break;
            case 4:
                machine.SetMultiplyOverdub(i % 5 == 0);
                break;
            case 5:
                state.store((i / 7) % 4);
                break;
            default:
                if (i % 49 == 6) machine.Clear();
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    DSP::AudioBlock in{2, kBlock}, out{2, kBlock};
    for (int block = 0; block < 6000; ++block) {
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < kBlock; ++k)
                in.Channel(c)[k] = Input(block * kBlock + k, c);
        const int s = state.load();
        out.SetLength(kBlock);
        machine.Process(in, out, s == 1 || s == 3, s >= 2);
        for (int k = 0; k < kBlock; ++k)
            ASSERT_TRUE(std::isfinite(out.Channel(0)[k]));
    }
    // Recording stops so that a Clear in progress can end.
    for (int block = 0; block < 50; ++block) {
        out.SetLength(kBlock);
        machine.Process(in, out, true, false);
    }
    done.store(true);
    control.join();
    machine.Stop();
}

// The machine runs at its own rate (the loop station's setting) whatever the host's. The round trip between the two
// gives a block a frame more or fewer now and then; every host block still leaves whole and continuous, never with
// a gap or a cleared block.
TEST(LoopMachine, AtARateOfItsOwnEveryHostBlockComesOutWhole) {
    for (auto [host, internal] : {std::pair{48000.0f, 44100.0f}, std::pair{44100.0f, 48000.0f}}) {
        for (int block : {128, 100}) {
            LoopMachine machine{kSmallCache};
            machine.SetRates(host, internal, block);
            ASSERT_TRUE(machine.Start(false));
            DSP::AudioBlock io{2, block};
            constexpr double kHz = 441.0;
            const double step = 2.0 * std::numbers::pi * kHz / host;
            std::vector<float> heard;
            for (std::int64_t clock = 0; clock < static_cast<std::int64_t>(host); clock += block) {
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < block; ++k)
                        io.Channel(c)[k] = 0.5f * static_cast<float>(std::sin(step * static_cast<double>(clock + k)));
                io.SetLength(block);
                machine.Process(io, io, true, false); // in place, as the loop station runs it
                heard.insert(heard.end(), io.Channel(0), io.Channel(0) + block);
                machine.RunWorkerPass();
            }
            // Past the filters' start, each frame follows the last as the sine does: a dropped or doubled frame
            // would jump by a whole step, a cleared one by the signal's height.
            const float slope = 0.5f * static_cast<float>(step);
            float loudest = 0.0f;
            for (std::size_t i = 2048; i < heard.size(); ++i) {
                ASSERT_LE(std::fabs(heard[i] - heard[i - 1]), 1.3f * slope)
                    << host << " -> " << internal << ", blocks of " << block << ", frame " << i;
                loudest = std::max(loudest, std::fabs(heard[i]));
            }
            EXPECT_NEAR(loudest, 0.5f, 0.02f);
        }
    }
}
