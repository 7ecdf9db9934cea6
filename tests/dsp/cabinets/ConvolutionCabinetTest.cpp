// The convolution cabinets: what they render, how a new impulse reaches the audio thread, and the worker and the
// audio thread working side by side.

#include "../support/Measure.h"
#include "dsp/cabinets/CabinetModel.h"
#include "dsp/cabinets/ControlRoom.h"
#include "dsp/cabinets/MatchedCabinet.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

namespace MV::DSP::Test {
namespace {

constexpr float kRate = 48000.0f;
constexpr int kBlock = 128;
// 20 ms are 960 frames or 7.5 blocks, rounded up to whole blocks.
constexpr int kFadeBlocks = 8; // 20 ms at 48 kHz in blocks of 128

// Renders and loads as soon as it is asked, on the caller's thread, unless told to hold back.
struct InlineWorker final : ImpulseWorker {
    ConvolutionCabBase* cab = nullptr;
    // When set, wake-ups are ignored and the request stays pending, so a test can call
    // RenderAndLoadImpulse itself from a thread of its choice.
    bool hold = false;
    void WakeImpulseWorker() override {
        if (hold) return;
        // Repeats while work is pending, because one request may follow another, and stops as soon
        // as a load reports false so that it cannot spin.
        while (cab->RenderPending() && cab->RenderAndLoadImpulse()) {
        }
    }
};

template <class Cab>
struct Fixture {
    Cab cab;
    InlineWorker worker;
    Fixture() {
        EXPECT_TRUE(cab.Initialize());
        // The worker needs its cabinet before it is registered, since a wake-up goes straight
        // through this pointer.
        worker.cab = &cab;
        cab.SetWorker(&worker);
        cab.setParamAir(0.0f);
    }
    // Blocks of silence until any hand-over has finished.
    void Settle() {
        // Four blocks more than a crossfade lasts, so a hand-over that starts a little late also
        // ends within the silence.
        const std::vector<float> silence(kBlock * (kFadeBlocks + 4), 0.0f);
        Render(cab, silence);
    }
};

std::vector<float> Noise(int frames, float level = 0.3f) {
    // The fixed seed gives the same noise on every run, so the peak limits below do not depend on
    // chance.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> u(-level, level);
    std::vector<float> v(static_cast<std::size_t>(frames));
    for (auto& x : v)
        x = u(random);
    return v;
}

std::vector<float> Placement(int cabinet, Cabinets::MicrophonePlacement p) {
    std::vector<float> r(static_cast<std::size_t>(Cabinets::ResponseFrames(kRate)));
    Cabinets::RenderPlacement(cabinet, p, kRate, r.data(), static_cast<int>(r.size()));
    return r;
}

// The largest jump between neighbouring samples, used as the measure of a click. The start is
// raised to at least 1 because each step reads the sample before it; the end must not exceed the
// length.
float MaxStep(const std::vector<float>& v, std::size_t from, std::size_t to) {
    float m = 0.0f;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        m = std::max(m, std::fabs(v[i] - v[i - 1]));
    return m;
}

// The default end is the largest size_t, which the minimum below cuts to the vector's length.
float Peak(const std::vector<float>& v, std::size_t from = 0, std::size_t to = ~std::size_t{}) {
    float m = 0.0f;
    for (std::size_t i = from; i < std::min(to, v.size()); ++i)
        m = std::max(m, std::fabs(v[i]));
    return m;
}

// At 0 dB with flat tone the cabinet is its impulse: (1 - x) A + x B of its two microphones.
TEST(MatchedCabinet, PlaysTheCrossfadeOfItsTwoMicrophones) {
    Fixture<MatchedCabinet> f;
    f.cab.setParamCabinet(6);
    f.cab.setParamCrossfader(0.25f);
    f.cab.setParamVolume(0.7f); // -21 + 30 * 0.7 = 0 dB
    f.cab.Prepare(kRate, kBlock);
    f.cab.SwitchOn(false);
    f.Settle();
    const auto out = Render(f.cab, Impulse(4096));
    const auto& record = Cabinets::FindMatchedCabinet(6);
    const auto a = Placement(record.cabinet, record.microphoneA);
    const auto b = Placement(record.cabinet, record.microphoneB);
    // A crossfader at 0.25 leaves 0.75 of microphone A. The impulse response is compared sample by
    // sample, so a delay of even one frame would fail as well.
    for (std::size_t t = 0; t < a.size(); ++t)
        ASSERT_NEAR(out[t], DbGain(0.0f) * (0.75f * a[t] + 0.25f * b[t]), 2e-5f) << t;
    // The output is twice as long as the response, and its second half must be silent: nothing may
    // wrap around or repeat in the convolution.
    for (std::size_t t = a.size(); t < out.size(); ++t)
        ASSERT_NEAR(out[t], 0.0f, 1e-6f);
    EXPECT_EQ(f.cab.AmpSettingsCode(), record.cabinet);
}

struct Room : Fixture<ControlRoom> {
    explicit Room(int setup) {
        cab.setParamSetup(setup);
        for (int i = 0; i < ControlRoom::kChannels; ++i)
            cab.setParamFader(i, 1.0f);
        cab.setParamVolume(1.0f); // -10 dB
        cab.Prepare(kRate, kBlock);
        cab.SwitchOn(false);
        Settle();
    }
    std::vector<float> Response(int channel = 0) {
        // Each parameter change starts a hand-over. Measuring before it ends would record a
        // mixture of the old and the new impulse.
        Settle();
        return Render(cab, Impulse(2048), channel);
    }
};

TEST(ControlRoom, SoloOverridesMuteAndMutingEverythingIsSilence) {
    // Set-up 2 has seven microphones, so channels 3 and 5 used below both exist.
    Room r(2);
    const auto& setup = Cabinets::FindCabinetSetup(2);
    for (int i = 0; i < setup.microphoneCount; ++i)
        r.cab.setParamMute(i, true);
    // Exactly zero, not merely quiet: with every microphone muted the impulse itself is empty.
    EXPECT_EQ(Peak(r.Response()), 0.0f);

    // A soloed channel plays although it is muted; the others stay out.
    r.cab.setParamSolo(3, true);
    const auto solo = r.Response();
    const auto mic = Placement(setup.cabinet, setup.microphones[3]);
    // Two gains multiply: the volume at its top and the control room's fixed response gain. Each
    // of the channels compared here has its fader at 1.
    const float gain = DbGain(-10.0f) * DbGain(ControlRoom::kResponseGainDb);
    for (std::size_t t = 0; t < mic.size(); ++t)
        ASSERT_NEAR(solo[t], gain * mic[t], 1e-4f) << t;

    // Mute and solo are changed several times before the next measurement, so only the final flags
    // may count, not the intermediate states.
    r.cab.setParamMute(3, false);
    r.cab.setParamSolo(3, false);
    r.cab.setParamMute(3, true);
    r.cab.setParamMute(5, false); // only channel 5 now, by the mute flags
    const auto five = r.Response();
    const auto mic5 = Placement(setup.cabinet, setup.microphones[5]);
    for (std::size_t t = 0; t < mic5.size(); ++t)
        ASSERT_NEAR(five[t], gain * mic5[t], 1e-4f) << t;

    EXPECT_TRUE(r.cab.getParamMute(3));
    r.cab.setParamMute(7, true); // beyond the set-up's seven microphones
    // A channel out of range is ignored by the setter and reads as not muted.
    EXPECT_FALSE(r.cab.getParamMute(7));
    r.cab.setParamMute(99, true);
    EXPECT_FALSE(r.cab.getParamMute(99));
}

TEST(ControlRoom, PanningMakesItStereo) {
    Room r(4);
    // Before any panning both sides must agree bit for bit, so the difference found below comes
    // from the pan alone.
    EXPECT_EQ(r.Response(0), r.Response(1));
    r.cab.setParamPan(2, 0.0f);
    const auto left = r.Response(0);
    const auto right = r.Response(1);
    EXPECT_NE(left, right);
    EXPECT_GT(Peak(left), Peak(right));
}

// Switched off, a new impulse takes over at the next control step, without a crossfade.
TEST(ConvolutionCabBase, SwitchedOffTheNewImpulseIsActiveAtOnce) {
    Fixture<MatchedCabinet> f;
    f.cab.setParamCabinet(2);
    f.cab.Prepare(kRate, kBlock);
    // The inline worker has already rendered and loaded during the calls above, so the impulse
    // waits only for the control step that claims it.
    EXPECT_TRUE(f.cab.HandOverPending());
    f.cab.ProcessControl();
    EXPECT_FALSE(f.cab.HandOverPending());
    // The new impulse was loaded into the other pair, and taking it over only switches which pair
    // is active.
    EXPECT_EQ(f.cab.ActivePair(), 1);
}

TEST(ConvolutionCabBase, ANewImpulseCrossfadesWithoutAClick) {
    Fixture<MatchedCabinet> f;
    f.cab.setParamCabinet(6);
    f.cab.setParamVolume(0.7f);
    f.cab.Prepare(kRate, kBlock);
    f.cab.SwitchOn(false);
    f.Settle();
    const auto in = Sine(196.0, 0.5f, static_cast<int>(kRate), kRate);
    std::vector<float> out(in.size()), other(in.size());
    const std::size_t change = 100 * kBlock;
    for (std::size_t done = 0; done + kBlock <= in.size(); done += kBlock) {
        // The inline worker renders inside this setter, so the new impulse is ready for the
        // control step of the very same block.
        if (done == change) f.cab.setParamCabinet(11);
        const float* ip[2] = {in.data() + done, in.data() + done};
        float* op[2] = {out.data() + done, other.data() + done};
        f.cab.ProcessControl();
        f.cab.Process(ip, op, kBlock);
    }
    // Steady playing is measured on blocks 40 to 100 and 140 to 360, clear of the start and of the
    // change. The larger value counts because the two cabinets may differ in level and brightness.
    const float steady = std::max(MaxStep(out, 40 * kBlock, change), MaxStep(out, change + 40 * kBlock, 360 * kBlock));
    // A hard switch would show up as one large jump between samples. Ten percent is left for the
    // moments when both impulses sound together.
    EXPECT_LE(MaxStep(out, change, change + 40 * kBlock), 1.1f * steady);
    EXPECT_FALSE(f.cab.HandOverPending());
}

TEST(ConvolutionCabBase, LearningSetsThePeakToMinusSixDecibelsAndEnds) {
    Fixture<MatchedCabinet> f;
    f.cab.setParamCabinet(7);
    f.cab.setParamVolume(0.7f);
    f.cab.Prepare(kRate, kBlock);
    f.cab.SwitchOn(false);
    f.Settle();
    f.cab.learnVolume(true);
    EXPECT_TRUE(f.cab.getLearnVolumeButton());
    // Six seconds cover the five of learning and leave one second at the learned volume to
    // measure.
    const auto in = Noise(static_cast<int>(6 * kRate), 0.6f);
    const auto out = Render(f.cab, in);
    EXPECT_FALSE(f.cab.getLearnVolumeButton()) << "learning ends after five seconds";
    EXPECT_LT(f.cab.getVolume(), 1.0f);
    // The loudest peak of the noise that follows lies at or a little under the loudest of the five seconds learned.
    const float after = Peak(out, static_cast<std::size_t>(5.2 * kRate));
    // 0.501 is -6 dB. The peak may lie between about 0.43 and 0.53, with more room below because
    // the final second is unlikely to hold the loudest peak of the whole noise.
    EXPECT_LE(after, 0.501f * 1.06f);
    EXPECT_GE(after, 0.501f * 0.85f);
    f.cab.setParamVolume(0.3f); // the volume is the user's again
    EXPECT_FLOAT_EQ(f.cab.getVolume(), 0.3f);
}

struct Listener final : AmpSettingsListener {
    // -1 is no cabinet's code, so a listener that was not called can be told from one that was.
    int code = -1;
    const CabinetResponseRecord* record = nullptr;
    int calls = 0;
    void ApplySettings(int c, const CabinetResponseRecord* r) override {
        code = c;
        record = r;
        ++calls;
    }
};

TEST(ConvolutionCabBase, AmplifiersFollowTheSelectedCabinet) {
    Fixture<ControlRoom> f;
    Listener amp;
    EXPECT_TRUE(f.cab.AddAmpSettingsListener(&amp));
    f.cab.Prepare(kRate, kBlock);
    f.cab.SwitchOn(false);
    f.cab.setParamSetup(3);
    f.cab.ProcessControl();
    const int cabinet = Cabinets::FindCabinetSetup(3).cabinet;
    EXPECT_EQ(amp.code, cabinet);
    // The listener must receive the table's own record, not a copy, so the addresses are compared.
    EXPECT_EQ(amp.record, &CabinetResponse(cabinet));
    f.cab.SwitchOff(false);
    // Switched off, the amplifiers get code 27 and no record at all, so a listener has to accept a
    // null pointer.
    EXPECT_EQ(amp.code, 27);
    EXPECT_EQ(amp.record, nullptr);
    Listener others[ConvolutionCabBase::kMaxListeners];
    // The count starts at 1 for the amplifier already added. The loop then tries to add as many as
    // the limit allows in total, so exactly one is refused.
    int added = 1;
    for (auto& l : others)
        added += f.cab.AddAmpSettingsListener(&l);
    EXPECT_EQ(added, ConvolutionCabBase::kMaxListeners);
}

// While the audio thread fades one impulse in, the worker waits: the pair being faded in is never written.
TEST(ConvolutionCabBase, ALoadWaitsForTheRunningCrossfadeThreads) {
    Fixture<MatchedCabinet> f;
    f.cab.setParamCabinet(6);
    f.cab.setParamVolume(0.7f);
    f.cab.Prepare(kRate, kBlock);
    f.cab.SwitchOn(false);
    // Set only now, after the first impulse has been loaded; from here on a parameter change
    // leaves its request pending.
    f.worker.hold = true; // the test plays the worker
    const auto noise = Noise(kBlock);
    const float* ip[2] = {noise.data(), noise.data()};
    std::vector<float> l(kBlock), r(kBlock);
    float* op[2] = {l.data(), r.data()};
    f.cab.ProcessControl(); // claims the loaded impulse: the crossfade starts
    f.cab.Process(ip, op, kBlock);
    ASSERT_TRUE(f.cab.HandOverPending());
    // While a crossfade runs, the active pair is still the old one, so this number changes only
    // when the fade is complete.
    const int fadingFrom = f.cab.ActivePair();

    f.cab.setParamCrossfader(1.0f);
    std::atomic<bool> done{false};
    // This call has to block until the audio thread below has played the crossfade to its end.
    std::thread worker([&] {
        (void)f.cab.RenderAndLoadImpulse();
        done = true;
    });
    // Counts the block already processed above.
    int blocks = 1;
    while (!done && blocks < 1000) {
        // Gives the worker time to finish too early if it did not wait; without the pause the fade
        // could be over before the thread had run at all.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool fading = f.cab.HandOverPending() && f.cab.ActivePair() == fadingFrom;
        f.cab.ProcessControl();
        f.cab.Process(ip, op, kBlock);
        ++blocks;
        // The state was read before the block was processed. Leaving out the final block avoids a
        // false alarm when the worker finishes right after the fade ends.
        if (fading && blocks < kFadeBlocks) {
            EXPECT_FALSE(done) << "loaded while the crossfade ran";
        }
    }
    worker.join();
    // The load could not return before all eight blocks of the fade had been played.
    EXPECT_GE(blocks, kFadeBlocks);
    EXPECT_NE(f.cab.ActivePair(), fadingFrom);
    EXPECT_TRUE(f.cab.HandOverPending()) << "the second impulse waits for its own crossfade";
}

// A real worker thread renders while the audio thread plays and the parameters move.
TEST(ConvolutionCabBase, WorkerAndAudioThreadRunTogetherThreads) {
    struct ThreadWorker final : ImpulseWorker {
        GP::SyncEvent wake;
        void WakeImpulseWorker() override { wake.Set(); }
    } worker;
    ASSERT_TRUE(worker.wake.Create());
    ControlRoom cab;
    ASSERT_TRUE(cab.Initialize());
    cab.SetWorker(&worker);
    cab.setParamSetup(1);
    for (int i = 0; i < 7; ++i)
        cab.setParamFader(i, 0.8f);
    cab.Prepare(kRate, kBlock);
    cab.SwitchOn(false);

    std::atomic<bool> stop{false};
    std::atomic<int> renders{0};
    std::thread thread([&] {
        while (!stop) {
            // After a time-out the pending flag is still checked, so a request is picked up even
            // if its wake-up was already used by an earlier pass.
            if (!worker.wake.WaitTimeout(20) && !cab.RenderPending()) continue;
            while (cab.RenderAndLoadImpulse())
                ++renders;
            // Counts the pass as well as the successful loads, so the total shows that the thread
            // was active.
            ++renders;
        }
    });
    const auto noise = Noise(kBlock);
    std::vector<float> l(kBlock), r(kBlock);
    const float* ip[2] = {noise.data(), noise.data()};
    float* op[2] = {l.data(), r.data()};
    bool finite = true;
    for (int block = 0; block < 400; ++block) {
        if (block % 7 == 0) cab.setParamPan(block % 7, static_cast<float>(block % 11) / 10.0f);
        if (block % 13 == 0) cab.setParamMute(block % 6, block % 2 == 0);
        // Walks through set-ups 0 to 7, changing cabinet and microphones while earlier renders may
        // still be running.
        if (block % 50 == 0) cab.setParamSetup(block / 50);
        cab.ProcessControl();
        cab.Process(ip, op, kBlock);
        // One flag gathers the result over all samples, so a bad value gives a single failure
        // instead of thousands.
        for (int n = 0; n < kBlock; ++n)
            finite = finite && std::isfinite(l[static_cast<std::size_t>(n)]) &&
                     std::isfinite(r[static_cast<std::size_t>(n)]);
        // Stretches the run so that renders and audio blocks really overlap.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // The thread must have ended before the cabinet is released, because its loop keeps calling
    // into it.
    stop = true;
    thread.join();
    EXPECT_TRUE(finite);
    EXPECT_GT(renders.load(), 1);
    cab.Release();
}

} // namespace
} // namespace MV::DSP::Test
