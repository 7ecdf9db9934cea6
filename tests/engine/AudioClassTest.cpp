// The audio class and its rack driven as the host adapter drives them.

#include "engine/audio/TolvarAudioClassTV.h"
#include "gp/system/Version.h"
#include "gp/xml/XmlDocument.h"
#include "presets/library/Preset.h"
#include "tests/engine/TestRack.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>

using namespace MV;
using TAV::AUDIO::BypassRouting;
using TAV::AUDIO::PlayMode;
using TAV::AUDIO::TolvarAudioClassTV;

namespace {

constexpr double kRate = 48000.0;

// Channel 0 carries 220 Hz and channel 1 330 Hz, so swapped channels show. `n` counts from the
// start of the run, not of the block, which keeps the signal the same however it is cut into
// blocks.
float Sine(std::int64_t n, int channel) {
    return 0.5f * static_cast<float>(std::sin(2.0 * std::numbers::pi * (220.0 + 110.0 * channel) * n / kRate));
}

// Sets up an instrument as a host would and feeds it one continuous test signal. The tests drive
// it through Run or Collect and look into the rack through `model`, whose units count and record
// what reaches them. The transport stays at its defaults unless a test changes it.
struct Harness {
    TolvarAudioClassTV instrument;
    // Not owned: the instrument holds the model. Null when the harness was made without one, and
    // Unit must not be called then.
    TEST::TestModel* model = nullptr;
    AB::InstrumentLayout layout;
    std::vector<float> in[2], out[2];
    std::int64_t position = 0;
    DSP::TransportInfo transport;

    // The model goes in before Initialize, and the chain is settled before Activate, so the first
    // rendered block already runs the units given by `gains`.
    explicit Harness(AB::InstrumentLayout l, std::vector<float> gains = {}, bool withModel = true)
        : layout(l) {
        if (withModel) {
            auto m = std::make_unique<TEST::TestModel>();
            for (float g : gains)
                m->units.push_back(std::make_unique<TEST::GainUnit>(g));
            model = m.get();
            instrument.SetRackModel(std::move(m));
        }
        EXPECT_TRUE(instrument.Initialize(nullptr, layout));
        instrument.SetSampleRate(kRate);
        EXPECT_TRUE(instrument.WaitUntilSettled(5000));
        instrument.Activate();
    }
    ~Harness() { instrument.Deactivate(); }

    // Looks the unit up afresh at each call: reading a state replaces the model's units, so a
    // reference kept across a read would dangle.
    TEST::GainUnit& Unit(int i) { return *model->units[static_cast<std::size_t>(i)]; }

    // One host block of the test signal; outputs in `out`.
    void Run(int frames, std::span<const AB::InstrumentEvent> events = {}) {
        const float* ins[2] = {};
        float* outs[2] = {};
        for (int c = 0; c < 2; ++c) {
            in[c].resize(static_cast<std::size_t>(frames));
            // -9 lies far outside the signal's peak of 0.5, so a sample the instrument leaves
            // unwritten cannot pass for silence or for signal.
            out[c].assign(static_cast<std::size_t>(frames), -9.0f);
            for (int n = 0; n < frames; ++n)
                in[c][static_cast<std::size_t>(n)] = Sine(position + n, c);
            ins[c] = in[c].data();
            outs[c] = out[c].data();
        }
        instrument.Render(ins, outs, frames, events, transport);
        position += frames;
    }

    // Renders `total` frames in blocks of `block`, collecting output channel c.
    std::vector<float> Collect(int total, int block, int c = 0) {
        // The last block is cut to fit, so the result has exactly `total` samples: 9000 in blocks
        // of 4096 runs 4096, 4096 and 808.
        std::vector<float> all;
        while (static_cast<int>(all.size()) < total) {
            Run(std::min(block, total - static_cast<int>(all.size())));
            all.insert(all.end(), out[c].begin(), out[c].end());
        }
        return all;
    }
};

// The largest absolute difference, in decibels against 1.0 and not against the signal's own peak.
// Just the common length is compared, so callers pass renders of equal length. Identical samples
// give -400 in place of the logarithm of zero.
double PeakDecibels(const std::vector<float>& a, const std::vector<float>& b, std::size_t from = 0) {
    double peak = 0.0;
    for (std::size_t i = from; i < std::min(a.size(), b.size()); ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(a[i]) - b[i]));
    return peak == 0.0 ? -400.0 : 20.0 * std::log10(peak);
}

// The low four bits of `status` are the channel counted from 0: 0x91 is a note-on for what
// SetMidiChannel calls channel 2.
AB::InstrumentEvent Midi(int offset, std::uint8_t status, std::uint8_t a = 60, std::uint8_t b = 100) {
    AB::InstrumentEvent e;
    e.type = AB::InstrumentEventType::Midi;
    e.offset = offset;
    e.midi[0] = status;
    e.midi[1] = a;
    e.midi[2] = b;
    return e;
}

class AudioClass : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running without the XML library. The
    // harnesses are locals of that body, so their instruments are gone before TearDown closes the
    // library.
    void SetUp() override { ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | 1)); }
    void TearDown() override { GP::ExitXmlLibrary(); }
};

} // namespace

TEST_F(AudioClass, AnEmptyRackPassesTheSignalAtUnityInEveryLayout) {
    for (const AB::InstrumentLayout layout : {AB::InstrumentLayout{1, 1}, {1, 2}, {2, 2}}) {
        Harness h(layout, {}, false);
        h.Run(1000);
        // A mono input feeds both outputs: c % 1 is 0 for either. The comparison is exact, so not
        // even a rounding error is allowed at unity.
        for (int c = 0; c < layout.outputChannels; ++c)
            for (int n = 0; n < 1000; ++n)
                ASSERT_EQ(h.out[c][static_cast<std::size_t>(n)],
                          h.in[c % layout.inputChannels][static_cast<std::size_t>(n)])
                    << layout.inputChannels << "x" << layout.outputChannels << " channel " << c;
    }
}

TEST_F(AudioClass, ControlStepsFallEvery128FramesWhateverTheHostsBlock) {
    // The unit's gain moves at each control step, so any shift of a step shows in the output.
    std::vector<float> reference;
    for (int block : {128, 1, 37, 500, 4096}) {
        Harness h({1, 2}, {1.0f});
        h.Unit(0).stepPerControl = -0.001f;
        const auto out = h.Collect(9000, block, 1);
        // A step falls on frame 0 and then on each 128th, so an unfinished one counts too: 9000 /
        // 128 is 70.3, which makes 71 whatever the block.
        EXPECT_EQ(h.Unit(0).controls.load(), (9000 + 127) / 128) << block;
        // The first size, 128, puts one step in each block and serves as the reference for the
        // sizes that cut or straddle steps.
        if (reference.empty())
            reference = out;
        else
            EXPECT_LT(PeakDecibels(reference, out), -100.0) << "block " << block;
    }
}

TEST_F(AudioClass, TheModulationStepFollowsTheUnitsControlAndProcessesNoAudio) {
    Harness h({1, 1}, {1.0f});
    h.model->modulation = std::make_unique<TEST::GainUnit>(0.0f);
    // The harness built its chain before the modulation stage was put in, so the chain must be
    // built again and settled before the counts below mean anything.
    h.instrument.RebuildChain();
    ASSERT_TRUE(h.instrument.WaitUntilSettled(5000));
    // A gain unit of gain 0 as the modulation stage: it runs its control step and touches no audio.
    h.Run(128);
    EXPECT_EQ(h.model->modulation->controls.load(), 1);
    EXPECT_EQ(h.model->modulation->processed.load(), 0);
    EXPECT_EQ(h.out[0][64], h.in[0][64]); // a gain of 0 would have silenced it
}

TEST_F(AudioClass, HostEventsSplitTheBlockAtTheirFramesAndMidiFollowsTheChannel) {
    Harness h({1, 1}, {1.0f});
    h.instrument.SetMidiChannel(2);
    AB::InstrumentEvent automation;
    automation.type = AB::InstrumentEventType::Automation;
    automation.offset = 300;
    automation.parameter = 4;
    automation.value = 1.5f;
    const AB::InstrumentEvent events[] = {Midi(10, 0x91), Midi(10, 0x90), automation, Midi(700, 0xB1, 7, 1)};
    h.Run(1024, events);
    // Channel 1 (status 0x90) is filtered out; the others arrive after exactly their offset's frames.
    EXPECT_EQ(h.Unit(0).midiAt, (std::vector<std::int64_t>{10, 700}));
    ASSERT_EQ(h.model->automation.size(), 1u);
    EXPECT_EQ(h.model->automation[0].slot, 4);
    // Automation values are held to at most 1: 1.5 was sent.
    EXPECT_EQ(h.model->automation[0].value, 1.0f);
    ASSERT_EQ(h.model->others.size(), 2u);
    EXPECT_EQ(std::get<TAV::AUDIO::MidiEvent>(h.model->others[1]).data1, 7);
}

// A program change goes to the preset browser as a number, from the audio thread, without an allocation; the
// model does not see it. Without a browser the model gets it as any other MIDI event.
TEST_F(AudioClass, ProgramChangesGoToThePresetBrowserAsANumber) {
    struct Sink final : TAV::AUDIO::PresetSelectionSink {
        std::vector<int> programs;
        void PostProgramChange(int program) noexcept override { programs.push_back(program); }
    } sink;
    // The room is taken in advance because the sink's push_back runs on the rendering thread under
    // the allocation guard below.
    sink.programs.reserve(4);
    // The sink is declared before the harness, so it outlives the instrument that points to it.
    Harness h({1, 1}, {1.0f});
    h.instrument.SetMidiChannel(2);
    const AB::InstrumentEvent events[] = {Midi(5, 0xC1, 7), Midi(9, 0xC0, 3), Midi(20, 0xC1, 12)};
    h.instrument.SetPresetSelection(&sink);
    h.Run(256); // the harness's buffers
    {
        const TEST::AllocationGuard guard;
        h.Run(256, events);
        EXPECT_EQ(guard.Count(), 0);
    }
    EXPECT_EQ(sink.programs, (std::vector<int>{7, 12})) << "channel 1 is filtered out";
    EXPECT_TRUE(h.model->others.empty());
    // The same events without a sink: both channel 2 program changes now reach the model, and the
    // sink keeps its two.
    h.instrument.SetPresetSelection(nullptr);
    h.Run(256, events);
    EXPECT_EQ(sink.programs.size(), 2u);
    EXPECT_EQ(h.model->others.size(), 2u);
}

TEST_F(AudioClass, QueuedEventsArriveAfterTheBlockInOrderAndTheStackHas256Nodes) {
    Harness h({1, 1}, {1.0f});
    int accepted = 0;
    for (int i = 0; i < 300; ++i)
        accepted += h.instrument.QueueEvent(TAV::AUDIO::RemoteEvent{i, 0.5f}) ? 1 : 0;
    // A full stack refuses the newest events and keeps the queued ones: 256 of the 300 are
    // accepted, the last 44 are turned away.
    EXPECT_EQ(accepted, TolvarAudioClassTV::kEventStackNodes);
    EXPECT_TRUE(h.model->others.empty());
    h.Run(64);
    ASSERT_EQ(h.model->others.size(), 256u);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(std::get<TAV::AUDIO::RemoteEvent>(h.model->others[static_cast<std::size_t>(i)]).control, i);
    EXPECT_TRUE(h.instrument.QueueEvent(TAV::AUDIO::KeyboardEvent{32, true})); // the nodes came back
}

TEST_F(AudioClass, OverloadRecoversSilencesAndRetriesTwice) {
    Harness h({1, 1}, {1.0f});
    const int second = static_cast<int>(kRate);
    // A block of 480 frames lasts 10 ms, so second / 480 + 1 = 101 blocks are just over a second.
    // The load is set again before each block.
    auto blocks = [&](int count, float load) {
        for (int i = 0; i < count; ++i) {
            h.instrument.SetLoad(load);
            h.Run(480);
        }
    };
    // One overloaded block is enough to leave Process, but Recovering still renders; a second of
    // low load leads back.
    blocks(1, 99.0f);
    EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Recovering);
    EXPECT_NE(h.out[0][100], 0.0f); // still processing
    blocks(second / 480 + 1, 10.0f);
    EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Process);

    // From Process, ten overloaded blocks in a row are tolerated and the eleventh silences the
    // output, which takes one retry from the allowance of two. A calm second then leads from
    // Silent to Recovering and another one back to Process, so each round starts from the same
    // mode.
    for (int retry = 1; retry <= 2; ++retry) {
        blocks(10, 99.0f);
        EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Recovering);
        blocks(1, 99.0f); // the eleventh in a row
        EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Silent);
        EXPECT_EQ(h.out[0][100], 0.0f);
        EXPECT_EQ(h.instrument.GetOverloadRetries(), 2 - retry);
        blocks(second / 480 + 1, 10.0f);
        EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Recovering) << retry;
        blocks(second / 480 + 1, 10.0f);
        EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Process);
    }
    // No retry left: it stays silent until the allowance is given back.
    blocks(11, 99.0f);
    blocks(3 * second / 480, 10.0f);
    EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Silent);
    h.instrument.ResetOverloadRetries();
    blocks(second / 480 + 1, 10.0f);
    EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Recovering);

    // Nor does it stay silent once the host activates it again, a sound is read or the host free-wheels.
    auto silenced = [&](Harness& x) {
        x.instrument.SetPlayMode(PlayMode::Process);
        // Each round is eleven overloaded blocks and 101 calm ones. The allowance covers at most
        // two recoveries, so after the third round the instrument is still Silent with no retry
        // left, wherever it started.
        for (int n = 0; n < 3; ++n) {
            for (int b = 0; b < 11; ++b) {
                x.instrument.SetLoad(99.0f);
                x.Run(480);
            }
            for (int b = 0; b <= second / 480; ++b) {
                x.instrument.SetLoad(10.0f);
                x.Run(480);
            }
        }
        ASSERT_EQ(x.instrument.GetOverloadRetries(), 0);
        ASSERT_EQ(x.instrument.GetPlayMode(), PlayMode::Silent);
    };
    silenced(h);
    h.instrument.Deactivate();
    h.instrument.Activate();
    EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Process);
    EXPECT_EQ(h.instrument.GetOverloadRetries(), TolvarAudioClassTV::kOverloadRetries);
    silenced(h);
    h.instrument.SetFreeWheeling(true);
    // Free-wheeling lifts the silence and ignores the load: fifty blocks at 100 would otherwise
    // have silenced it after eleven.
    blocks(50, 100.0f);
    EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Process);
    EXPECT_NE(h.out[0][100], 0.0f);
    h.instrument.SetFreeWheeling(false);
    {
        // A rack without units: the test model replaces its units on a read.
        Harness r({1, 1});
        silenced(r);
        std::vector<std::byte> sound;
        std::u16string error;
        ASSERT_TRUE(r.instrument.WriteState(sound));
        ASSERT_TRUE(r.instrument.ReadState(sound, error));
        // A sound that was read starts in Recovering, not in Process, though with the full
        // allowance.
        EXPECT_EQ(r.instrument.GetPlayMode(), PlayMode::Recovering);
        EXPECT_EQ(r.instrument.GetOverloadRetries(), TolvarAudioClassTV::kOverloadRetries);
    }

    // Without the protection (rendering a file) the load changes nothing.
    h.instrument.SetPlayMode(PlayMode::Process);
    h.instrument.SetOverloadProtection(false);
    blocks(50, 100.0f);
    EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Process);
}

TEST_F(AudioClass, RoutingModeSendsInputsToOutputsUnprocessed) {
    Harness h({2, 2}, {0.25f});
    // Gain 0.25 makes the rack's work visible: an output equal to its input proves that the unit
    // was passed by.
    h.instrument.SetPlayMode(PlayMode::Route);
    struct Case {
        BypassRouting routing;
        int left, right; // input of each output, -1 silence
    };
    for (const Case c : {Case{BypassRouting::Silence, -1, -1}, Case{BypassRouting::FirstInput, 0, 0},
                         Case{BypassRouting::SecondInput, 1, 1}, Case{BypassRouting::ChannelByChannel, 0, 1}}) {
        h.instrument.SetBypassRouting(c.routing);
        h.instrument.SetLoad(100.0f); // routing is never overload-protected
        h.Run(256);
        for (int o = 0; o < 2; ++o) {
            const int source = o == 0 ? c.left : c.right;
            EXPECT_EQ(h.out[o][50], source < 0 ? 0.0f : h.in[source][50]) << static_cast<int>(c.routing);
        }
    }
    EXPECT_EQ(h.instrument.GetPlayMode(), PlayMode::Route);
}

TEST_F(AudioClass, ANewChainFadesOutAndInAndTheOldUnitsAreReleased) {
    Harness h({1, 1}, {1.0f});
    // The old unit lives on here until the swap is complete, as a removed component does in the undo history.
    std::unique_ptr<TEST::GainUnit> keep(h.model->units.front().release());
    TEST::GainUnit* old = keep.get();
    const int releasedBefore = old->released.load(); // set-up rebuilt the chain already
    // The slot was emptied by release() above, so it is filled again before the rebuild reads the
    // model.
    h.model->units.front() = std::make_unique<TEST::GainUnit>(0.5f);
    h.instrument.RebuildChain();
    std::vector<float> out, in;
    auto run = [&] {
        h.Run(64);
        out.insert(out.end(), h.out[0].begin(), h.out[0].end());
        in.insert(in.end(), h.in[0].begin(), h.in[0].end());
    };
    // The fade can be seen only if blocks are rendered during the swap, so the loop polls with a
    // wait of 0 between them in place of one long wait. The count bounds a hang: 20000 turns of
    // 200 microseconds are at least four seconds.
    for (int i = 0; i < 20000 && !h.instrument.WaitUntilSettled(0); ++i) {
        run();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_TRUE(h.instrument.WaitUntilSettled(0));
    for (int i = 0; i < 20; ++i)
        run();
    EXPECT_EQ(old->released.load(), releasedBefore + 1);
    EXPECT_EQ(h.Unit(0).attached.load(), 1);
    // The gain goes from 1 down to 0 and up to 0.5 without a step larger than one fade step allows.
    const float fadeStep = 1.0f / (static_cast<float>(kRate) * 0.01f);
    float lowest = 1.0f;
    for (std::size_t n = 1; n < out.size(); ++n) {
        // Near a zero crossing the quotient is mostly rounding error, so these frames say nothing
        // about the gain.
        if (std::fabs(in[n]) < 1e-3f) continue;
        const float g = out[n] / in[n];
        lowest = std::min(lowest, g);
        EXPECT_LE(g, 1.0f + 1e-5f);
    }
    // Twice a fade step of 1 / 480 is about 0.0042: the gain did come down to practically zero
    // between the two chains.
    EXPECT_LT(lowest, 2 * fadeStep);
    EXPECT_NEAR(out.back(), 0.5f * in.back(), 1e-6f);
    keep.reset();
}

TEST_F(AudioClass, ABusyRackClearsTheOutputAndBypassReachesTheUnits) {
    Harness h({1, 2}, {1.0f});
    // A handshake between two threads: 1 means the editor holds the rack, 2 means the block is
    // rendered and the lock may go. Render must return without waiting for the lock; if it waited,
    // the editor would never see 2 and the test would hang.
    std::atomic<int> stage{0};
    std::thread editor([&] {
        h.instrument.GetRack().Lock();
        stage.store(1);
        while (stage.load() != 2)
            std::this_thread::yield();
        h.instrument.GetRack().Unlock();
    });
    while (stage.load() != 1)
        std::this_thread::yield();
    h.Run(128);
    stage.store(2);
    editor.join();
    // Zero and not the -9 the buffer was filled with: the block that found the rack busy was
    // cleared, not left as it was.
    EXPECT_EQ(h.out[0][5], 0.0f);
    EXPECT_EQ(h.out[1][5], 0.0f);
    EXPECT_EQ(h.instrument.GetRack().GetBusyBlocks(), 1u);
    h.instrument.EnterBypass();
    EXPECT_TRUE(h.Unit(0).bypassed.load());
    h.instrument.LeaveBypass();
    EXPECT_FALSE(h.Unit(0).bypassed.load());
}

TEST_F(AudioClass, TheDoubledRateRunsTheRackAtTwiceTheRateAndStillPassesAtUnity) {
    std::vector<float> reference;
    for (int block : {256, 100, 1, 3000}) {
        Harness h({1, 1}, {1.0f}, true);
        h.instrument.SetHiRes(true);
        ASSERT_TRUE(h.instrument.WaitUntilSettled(5000));
        EXPECT_EQ(h.model->sampleRate, 2 * kRate);
        const int latency = h.instrument.GetLatency();
        ASSERT_GT(latency, 0);
        const auto out = h.Collect(12000, block);
        // Two control steps of 128 rack frames per 128 host frames.
        EXPECT_NEAR(h.Unit(0).controls.load(), 2 * 12000 / 128, 2);
        if (reference.empty()) {
            reference = out;
            // A 1 kHz-range sine comes back delayed by the reported latency, within the filters' ripple.
            double worst = 0.0;
            // The expected sine is shifted by the latency; starting at 2000 leaves out the
            // beginning, where no input from before frame 0 exists to come back.
            for (int n = 2000; n < 12000; ++n)
                worst = std::max(worst, std::fabs(double(out[static_cast<std::size_t>(n)]) - Sine(n - latency, 0)));
            EXPECT_LT(worst, 0.01);
        } else {
            EXPECT_LT(PeakDecibels(reference, out), -100.0) << "block " << block;
        }
    }
}

TEST_F(AudioClass, StateIsTheSameBytesForTheSameRackAndADamagedStateChangesNothing) {
    Harness h({1, 2}, {0.5f, 0.25f});
    h.instrument.SetMidiChannel(3);
    std::vector<std::byte> first, second;
    ASSERT_TRUE(h.instrument.WriteState(first));
    ASSERT_TRUE(h.instrument.WriteState(second));
    EXPECT_EQ(first, second);
    // The state holds its XML as plain text behind a short binary header, so attributes can be
    // searched for and exchanged in the bytes.
    const std::string text(reinterpret_cast<const char*>(first.data()), first.size());
    EXPECT_NE(text.find("<tv-instrument-chunk"), std::string::npos);
    EXPECT_NE(text.find("version-major=\"4\""), std::string::npos);

    Harness other({1, 2});
    std::u16string error;
    ASSERT_TRUE(other.instrument.ReadState(first, error));
    ASSERT_EQ(other.model->units.size(), 2u);
    EXPECT_EQ(other.Unit(1).knob.load(), 0.25f);
    EXPECT_EQ(other.instrument.GetMidiChannel(), 3);
    std::vector<std::byte> again;
    ASSERT_TRUE(other.instrument.WriteState(again));
    EXPECT_EQ(again, first);
    ASSERT_TRUE(other.instrument.WaitUntilSettled(5000));
    other.Run(256);
    // The two units work in series, 0.5 * 0.25 = 0.125, and output 1 of this layout comes from
    // input 0.
    EXPECT_NEAR(other.out[1][200], 0.125f * other.in[0][200], 1e-6f);

    auto damaged = [&](std::string replace, std::string with) {
        std::string t = text;
        const auto at = t.find(replace);
        EXPECT_NE(at, std::string::npos) << replace;
        t.replace(at, replace.size(), with);
        std::vector<std::byte> b(reinterpret_cast<const std::byte*>(t.data()),
                                 reinterpret_cast<const std::byte*>(t.data()) + t.size());
        // The frame's length still counts the old text: keep it consistent so the XML itself is judged.
        const auto length = static_cast<std::int32_t>(t.size() - 12);
        // The frame has 12 bytes before the text, and bytes 8 to 11 hold the number of bytes that
        // follow.
        std::memcpy(b.data() + 8, &length, 4);
        return b;
    };
    // One kind of damage each: no bytes, a cut-off frame, a wrong root element, another major
    // version, an attribute that is no number and a rack element under the wrong name.
    const std::vector<std::vector<std::byte>> bad = {
        {},
        std::vector<std::byte>(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(first.size() / 2)),
        damaged("<tv-instrument-chunk", "<tv-other-chunk0000000"),
        damaged("version-major=\"4\"", "version-major=\"9\""),
        damaged("midi-channel=\"3\"", "midi-channel=\"x\""),
        damaged("<tv-rack>", "<tv-rock>"),
    };
    // Each refusal must give an error text and leave units, gains and channel as they were, so the
    // same harness can serve for the whole list and still render 0.125 at the end.
    for (const auto& b : bad) {
        error.clear();
        EXPECT_FALSE(h.instrument.ReadState(b, error));
        EXPECT_FALSE(error.empty());
        ASSERT_EQ(h.model->units.size(), 2u);
        EXPECT_EQ(h.Unit(0).knob.load(), 0.5f);
        EXPECT_EQ(h.instrument.GetMidiChannel(), 3);
    }
    ASSERT_TRUE(h.instrument.WaitUntilSettled(5000));
    h.Run(256);
    EXPECT_NEAR(h.out[0][200], 0.125f * h.in[0][200], 1e-6f);
}

TEST_F(AudioClass, EditsAndKnobsFromAnotherThreadNeitherAllocateOnTheAudioThreadNorDropABlockThreads) {
    Harness h({1, 2}, {1.0f, 1.0f});
    // Room for all 2000 events, so recording them does not allocate under the audio thread's
    // guard.
    h.model->others.reserve(4096); // the test model records what it receives
    std::atomic<bool> done{false};
    std::atomic<int> silentBlocks{0};
    std::atomic<std::size_t> allocations{0};
    std::thread audio([&] {
        // The buffers are made before the first guard, and the constant input of 0.5 has no zero
        // crossing, so a last sample of zero means a silent block.
        std::vector<float> in(256), l(256), r(256);
        for (int n = 0; n < 256; ++n)
            in[static_cast<std::size_t>(n)] = 0.5f;
        const float* ins[1] = {in.data()};
        float* outs[2] = {l.data(), r.data()};
        DSP::TransportInfo transport;
        while (!done.load()) {
            const TEST::AllocationGuard guard;
            h.instrument.Render(ins, outs, 256, {}, transport);
            allocations += guard.Count();
            if (l[255] == 0.0f) silentBlocks.fetch_add(1);
        }
    });
    // Knobs and queued events: never a silent block.
    for (int i = 0; i < 2000; ++i) {
        // The gains move between 0.5, 0.75 and 1.0 and never reach 0, so no knob can look like a
        // silent block.
        h.Unit(i % 2).knob.store(0.5f + 0.25f * static_cast<float>(i % 3));
        (void)h.instrument.QueueEvent(TAV::AUDIO::Stompel3Event{i, 0.5f});
        if (i % 100 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Read before the rebuilds start, since a chain swap fades through zero and could count as
    // silence.
    EXPECT_EQ(silentBlocks.load(), 0);
    // Rebuilds meanwhile: the chain swaps under the running audio.
    for (int i = 0; i < 20; ++i) {
        // Just one rebuild in five is waited for, so the others may be asked for while the one
        // before is still under way.
        h.instrument.RebuildChain();
        if (i % 5 == 0) (void)h.instrument.WaitUntilSettled(5000);
    }
    EXPECT_TRUE(h.instrument.WaitUntilSettled(5000));
    done.store(true);
    audio.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_EQ(h.instrument.GetRack().GetBusyBlocks(), 0u);
}

namespace {

// The preset content stream the instrument writes for its current rack, under the preset's properties.
std::string SaveAsPreset(TolvarAudioClassTV& instrument, PM::MGR::Preset& preset) {
    GP::MemoryStream stream;
    EXPECT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
    EXPECT_TRUE(instrument.WriteState(stream, preset));
    // Tell is the write position and so the length written; the growable buffer behind it may be
    // larger.
    return std::string(reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
                       static_cast<std::size_t>(stream.GetMemoryStorage().Tell()));
}

std::unique_ptr<PM::MGR::Preset> ReadPreset(const std::string& bytes) {
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    auto preset = std::make_unique<PM::MGR::Preset>();
    EXPECT_TRUE(preset->ReadContent(stream));
    return preset;
}

} // namespace

TEST_F(AudioClass, ARackSavedAsAPresetLoadsIntoANewInstanceAndRendersTheSame) {
    Harness h({1, 2}, {0.5f, 0.25f});
    PM::MGR::Preset preset;
    preset.SetName(u"Glass");
    preset.SetAttribute(PM::MGR::Preset::kAuthorAttribute, u"Mara");
    const std::string bytes = SaveAsPreset(h.instrument, preset);
    EXPECT_EQ(h.instrument.GetCurrentPreset().name, u"Glass");

    const auto read = ReadPreset(bytes);
    EXPECT_EQ(read->GetName(), u"Glass");
    EXPECT_EQ(read->GetStateChunk().rackIndex.rackName, u"Glass");
    Harness other({1, 2});
    ASSERT_EQ(other.instrument.LoadPreset(*read), read.get());
    EXPECT_TRUE(other.instrument.GetLastLoadError().empty());
    ASSERT_EQ(other.model->units.size(), 2u);
    EXPECT_EQ(other.instrument.GetCurrentPreset().name, u"Glass");
    EXPECT_EQ(other.instrument.GetCurrentPreset().author, u"Mara");
    ASSERT_TRUE(other.instrument.WaitUntilSettled(5000));
    // Neither harness has rendered yet, so both start at position 0 and receive the same input.
    const auto expected = h.Collect(2048, 256, 1);
    const auto got = other.Collect(2048, 256, 1);
    EXPECT_LT(PeakDecibels(expected, got), -120.0);

    // The content stream through the Synth's own reader; a preset without a rack of ours changes nothing.
    GP::MemoryStream stream;
    stream.GetMemoryStorage().OpenReadOnly(bytes.data(), bytes.size());
    Harness third({1, 2}, {1.0f});
    ASSERT_TRUE(third.instrument.ReadState(stream));
    EXPECT_EQ(third.model->units.size(), 2u);
    PM::MGR::Preset empty;
    empty.SetName(u"Empty");
    EXPECT_EQ(third.instrument.LoadPreset(empty), nullptr);
    EXPECT_FALSE(third.instrument.GetLastLoadError().empty());
    EXPECT_EQ(third.model->units.size(), 2u);
    EXPECT_EQ(third.instrument.GetCurrentPreset().name, u"Glass");
}

TEST_F(AudioClass, TheHostStateCarriesTheCurrentPresetAndTheActiveTagPath) {
    Harness h({1, 2}, {0.5f});
    PM::MGR::CurrentPreset current;
    current.name = u"Night Drive";
    current.author = u"Mara";
    current.comment = u"for the bridge";
    current.ordering = {{u"RP://Rock\tLead", 7}};
    current.activeTagPath = DB::TagPath::Parse(u"RP://Rock\tLead");
    h.instrument.SetCurrentPreset(current);
    std::vector<std::byte> state;
    ASSERT_TRUE(h.instrument.WriteState(state));
    const std::string text(reinterpret_cast<const char*>(state.data()), state.size());
    EXPECT_NE(text.find("preset-name=\"Night Drive\""), std::string::npos);
    EXPECT_NE(text.find("<active-tag-path"), std::string::npos);

    // The browser hears of the restore once the kept path is in place; a state that is refused tells it nothing.
    struct Sink final : TAV::AUDIO::PresetSelectionSink {
        TolvarAudioClassTV* instrument = nullptr;
        std::vector<std::optional<DB::TagPath>> restored;
        void PostProgramChange(int) noexcept override {}
        // The path is copied inside the callback, so the check further down sees what a listener
        // could read at that moment, not what was set afterwards.
        void OnStateRestored() override { restored.push_back(instrument->GetCurrentPreset().activeTagPath); }
    } sink;
    Harness other({1, 2});
    sink.instrument = &other.instrument;
    other.instrument.SetPresetSelection(&sink);
    std::u16string error;
    ASSERT_TRUE(other.instrument.ReadState(state, error));
    EXPECT_EQ(other.instrument.GetCurrentPreset(), current);
    ASSERT_EQ(sink.restored.size(), 1u);
    EXPECT_EQ(sink.restored.front(), current.activeTagPath);
    const std::byte damaged[] = {std::byte{1}, std::byte{2}};
    EXPECT_FALSE(other.instrument.ReadState(damaged, error));
    EXPECT_EQ(sink.restored.size(), 1u);
    GP::XmlDocument step;
    ASSERT_TRUE(other.instrument.WriteStateChunk(step));
    ASSERT_TRUE(other.instrument.ReadStateChunk(step, error));
    EXPECT_EQ(sink.restored.size(), 1u) << "a sound the undo history puts back is no restore";
    other.instrument.SetPresetSelection(nullptr);
}

// A load asked while the audio runs reaches the rack through the pending work, between blocks: the audio thread
// neither allocates nor waits for it.
TEST_F(AudioClass, APresetLoadWhileTheAudioRunsIsAppliedBetweenBlocksThreads) {
    Harness h({1, 2}, {1.0f});
    PM::MGR::Preset preset;
    preset.SetName(u"Half");
    // A second instrument supplies the preset: two units of 0.5 where the running rack has one of
    // 1.0, so a load that had no effect would show in the unit count.
    Harness source({1, 2}, {0.5f, 0.5f});
    const std::string bytes = SaveAsPreset(source.instrument, preset);

    std::atomic<bool> done{false};
    std::atomic<std::size_t> allocations{0};
    std::thread audio([&] {
        std::vector<float> in(256, 0.5f), l(256), r(256);
        const float* ins[1] = {in.data()};
        float* outs[2] = {l.data(), r.data()};
        DSP::TransportInfo transport;
        while (!done.load()) {
            const TEST::AllocationGuard guard;
            h.instrument.Render(ins, outs, 256, {}, transport);
            allocations += guard.Count();
        }
    });
    for (int i = 0; i < 5; ++i) {
        // The request only leaves the preset as pending work; RunPendingWork then loads it on this
        // thread while the other one goes on rendering.
        h.instrument.RequestPresetLoad(ReadPreset(bytes));
        EXPECT_TRUE(h.instrument.HasPendingWork());
        // Bounded only against a hang: how long the load takes depends on the machine, not on this contract.
        const auto start = std::chrono::steady_clock::now();
        h.instrument.RunPendingWork();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_LT(std::chrono::duration_cast<std::chrono::seconds>(took).count(), 30);
        EXPECT_TRUE(h.instrument.GetLastLoadError().empty());
    }
    EXPECT_TRUE(h.instrument.WaitUntilSettled(5000));
    done.store(true);
    audio.join();
    EXPECT_EQ(allocations.load(), 0u);
    ASSERT_EQ(h.model->units.size(), 2u);
    EXPECT_EQ(h.instrument.GetCurrentPreset().name, u"Half");
}
