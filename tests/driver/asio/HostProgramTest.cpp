// The host program streams a file through both builds at once for 30 s on the device's free-running clock: no
// buffer is lost or repeated, and what the inputs recorded is the file played back, delayed by the latency the
// driver reports.

#include "tests/driver/asio/DriverTestSupport.h"

#include "driver/asiohost/WaveFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <random>

namespace MV::ASIO::TEST {
namespace {

constexpr const char* kHost = TOLVAR_ASIO_HOST;

std::string Folder() {
    // Made on the first call and kept, so the played file and both recordings share one folder.
    static const std::string folder = [] {
        char pattern[] = "/tmp/tolvar-host-test-XXXXXX";
        return std::string(::mkdtemp(pattern) != nullptr ? pattern : "/tmp");
    }();
    return folder;
}

// The number the program printed after the label, or -1.
int Number(const std::string& output, const std::string& label) {
    // Takes the first place where the label occurs; atoi then stops after the digits, so "2108
    // samples" would give 2108. A missing label gives -1, which cannot pass for an expected 0.
    const std::size_t at = output.find(label);
    if (at == std::string::npos) return -1;
    return std::atoi(output.c_str() + at + label.size());
}

TEST(HostProgram, ListsWhatTheDriverOffersAndTellsWhenNothingIsRegisteredOrConnected) {
    // The order of the steps matters: 2 is the answer with nothing registered, 3 with a
    // registration but no device, and 0 once the service runs. An earlier registration of this
    // driver in the same settings would spoil the first check.
    EXPECT_EQ(RunProgram({kHost, "list", "Stompel 3"}, std::chrono::seconds(20)).exitCode, 2);
    ASSERT_EQ(RunProgram({kHost, "register", kStompelLibrary}, std::chrono::seconds(20)).exitCode, 0);
    const auto alone = RunProgram({kHost, "list", "Stompel 3"}, std::chrono::seconds(20));
    EXPECT_EQ(alone.exitCode, 3);
    EXPECT_NE(alone.output.find("No sound device is connected to the PC."), std::string::npos) << alone.output;
    EXPECT_EQ(RunProgram({kHost, "panel", "Stompel 3"}, std::chrono::seconds(20)).exitCode, 0)
        << "the control panel is started without a device, and its absence is not an error";

    // Started only now, as the checks above need the device to be absent; it ends with the scope,
    // so the next test can start its own.
    ServiceProcess service;
    ASSERT_TRUE(service.IsReady());
    const auto listed = RunProgram({kHost, "list", "Stompel 3"}, std::chrono::seconds(20));
    EXPECT_EQ(listed.exitCode, 0) << listed.output;
    EXPECT_NE(listed.output.find("rates: 44100 48000 88200 96000 (now 48000)"), std::string::npos) << listed.output;
    // The program counts channels from 0 while the device's names count from 1.
    EXPECT_NE(listed.output.find("input 1: Input 2"), std::string::npos) << listed.output;
}

TEST(HostProgram, StreamsAFileThroughBothBuildsForThirtySecondsThreads) {
    constexpr double kSeconds = 30;
    // A buffer of 21 ms: a shared, loaded machine may stall a real-time thread for a few milliseconds, which the
    // device would rightly count as lost at its default 5 ms.
    constexpr int kBuffer = 1024;
    // One service process serves both devices, so the buffer size given here holds for both
    // streams.
    ServiceProcess service({"--buffer", std::to_string(kBuffer)});
    ASSERT_TRUE(service.IsReady());
    ASSERT_EQ(RunProgram({kHost, "register", kStompelLibrary}, std::chrono::seconds(20)).exitCode, 0);
    ASSERT_EQ(RunProgram({kHost, "register", kBrindleLibrary}, std::chrono::seconds(20)).exitCode, 0);

    // Two channels of noise, different in each, a little longer than the stream.
    ASIOHOST::WaveData played{48000, 2, {}};
    // A fixed seed makes each run the same. Noise over the full 32-bit range lets a shift by even
    // one frame show up as wrong samples almost everywhere.
    std::mt19937 noise(34);
    // 31 s * 48000 frames * 2 channels = 2,976,000 samples. The extra second keeps the file from
    // running out before the stream stops.
    played.samples.resize(static_cast<std::size_t>((kSeconds + 1) * 48000) * 2);
    for (auto& sample : played.samples)
        sample = static_cast<std::int32_t>(noise());
    const std::string file = Folder() + "/played.wav";
    ASSERT_TRUE(ASIOHOST::WriteWaveFile(file, played));

    auto stream = [&](const char* driver, const std::string& record) {
        // The "30" here must stay equal to kSeconds, from which the expected counts are worked
        // out.
        return RunProgram({kHost, "stream", driver, "--play", file, "--record", record, "--seconds", "30"},
                          std::chrono::seconds(90));
    };
    const std::string records[] = {Folder() + "/stompel.wav", Folder() + "/brindle.wav"};
    // The async policy gives each run a thread of its own; a deferred one would wait for get and
    // stream the builds one after the other.
    auto first = std::async(std::launch::async, stream, "Stompel 3", records[0]);
    auto second = std::async(std::launch::async, stream, "Brindle I/O", records[1]);
    const ProgramResult results[] = {first.get(), second.get()};

    // In the same order as records and results, because one index picks from all three.
    const std::string_view interfaces[] = {DEVICE::kStompelInterface, DEVICE::kBrindleInterface};
    for (int build = 0; build < 2; ++build) {
        const ProgramResult& result = results[build];
        ASSERT_EQ(result.exitCode, 0) << result.output;
        const int switches = Number(result.output, "switches: ");
        // 30 * 48000 / 1024 = 1406.25 switches, so 1397 to 1416 are accepted; starting and
        // stopping do not fall exactly on a buffer.
        EXPECT_NEAR(switches, kSeconds * 48000 / kBuffer, 10) << result.output;
        EXPECT_EQ(Number(result.output, "position gaps: "), 0) << result.output;
        EXPECT_EQ(Number(result.output, "resets: "), 0) << result.output;
        const int roundTrip = Number(result.output, "round trip ");
        // 2 * 1024 + 24 + 36 = 2108 frames, which is also the delay used for the sample comparison
        // below.
        EXPECT_EQ(roundTrip, 2 * kBuffer + 24 + 36) << result.output;

        // The service is still running, so the device's own counts can be read after the host
        // program has ended and checked against what that program printed.
        DeviceClient device(interfaces[build]);
        const auto statistics = device.Statistics();
        ASSERT_TRUE(statistics);
        EXPECT_EQ(statistics->lostBuffers, 0u);
        EXPECT_EQ(statistics->repeatedBuffers, 0u);
        EXPECT_GE(statistics->switches, static_cast<std::uint64_t>(switches - 2));

        std::string error;
        const auto recorded = ASIOHOST::ReadWaveFile(records[build], error);
        ASSERT_TRUE(recorded) << error;
        ASSERT_EQ(recorded->channels, 2u);
        // More than 1,425,600 of 1,440,000 frames, so a recording cut short cannot pass merely
        // because its few samples are right.
        ASSERT_GT(recorded->Frames(), static_cast<std::size_t>(kSeconds * 48000 * 0.99));
        // Counted and checked once, as a check per sample could print millions of failures.
        std::size_t wrong = 0;
        for (std::size_t frame = 0; frame < recorded->Frames(); ++frame) {
            for (std::size_t channel = 0; channel < 2; ++channel) {
                // Frames 0 to 2107 must be silent; frame 2108 must hold the file's frame 0, frame
                // 2109 its frame 1, and so on. The test on frame comes first because the
                // subtraction would wrap below the delay.
                const std::int32_t expected =
                    frame < static_cast<std::size_t>(roundTrip) ? 0 : played.samples[(frame - roundTrip) * 2 + channel];
                wrong += recorded->samples[frame * 2 + channel] != expected;
            }
        }
        EXPECT_EQ(wrong, 0u) << "build " << build;
    }
    // A failed ASSERT above leaves the test before this line, so the wave files then remain on
    // disk.
    std::filesystem::remove_all(Folder());
}

} // namespace
} // namespace MV::ASIO::TEST
