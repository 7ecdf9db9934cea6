// Real components in the audio class's rack: a drive pedal on a guitar between the input and output stages, its
// knob turned while it plays, its automation, and the sound carried through the state document into a new instance.

#include "engine/components/DatabaseRackModel.h"
#include "components/effects/distortion/Demon.h"
#include "components/effects/distortion/Distortions.h"
#include "components/effects/distortion/Zaduzuzi.h"
#include "components/framework/Parameter.h"
#include "components/modulators/stages/Stages.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"
#include "gp/threads/MainThread.h"
#include "presets/library/PresetRackState.h"
#include "rack/databases/RealTimeControlDB.h"
#include "rack/databases/UIDatabase.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/FamiliesRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

using namespace MV;
using TAV::AUDIO::DatabaseRackModel;
using TAV::AUDIO::TolvarAudioClassTV;

namespace {

// Besides being the sample rate given to the instruments, this is the phrase's length in samples,
// so a phrase lasts exactly one second.
constexpr double kRate = 48000.0;
// The type id of the drive pedal. It is also written as text into the saved state, where the
// damage test looks for id="44000", so the two must change together.
constexpr int kDemon = 44000;

using Registry = MV::TEST::FamiliesRegistry<TAV::COMP::RegisterDistortions, TAV::COMP::RegisterStages>;

// An instrument with its rack, rendered without a host. Components are inserted and their knobs
// set first, then Start builds the chain from them, then Play renders. A component inserted after
// Start needs another RebuildChain, as the test that adds pedals while playing does.
struct Player {
    TolvarAudioClassTV instrument;
    // Borrowed: the instrument holds the model after SetRackModel, so this pointer is good only as
    // long as the instrument keeps that model.
    DatabaseRackModel* rack;
    std::size_t renderAllocations = 0; // made on the audio thread

    Player() {
        auto r = std::make_unique<DatabaseRackModel>(std::make_unique<Registry>());
        // The address is taken before the move, because r is empty once the instrument has the
        // model.
        rack = r.get();
        instrument.SetRackModel(std::move(r));
        // No host to report to, one input and two outputs. Play must pass pointer arrays of the
        // same sizes, one entry in and two out.
        EXPECT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        instrument.SetSampleRate(kRate);
    }
    // The n-th of the user's components.
    TAV::COMP::ParameterBase& Parameter(int component, std::u16string_view name) {
        // The index starts at 0 and counts only what was inserted: the input and output stages are
        // not among the user's components.
        auto* p = rack->GetUserComponent(component)->GetAudio()->FindParameterByName(name);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The chain has to settle before activation, so that the first block already runs through the
    // components inserted so far.
    void Start() {
        instrument.RebuildChain();
        EXPECT_TRUE(instrument.WaitUntilSettled(5000));
        instrument.Activate();
    }
    // The phrase in blocks of `block`, the right output.
    std::vector<float> Play(const std::vector<float>& phrase, int block,
                            std::span<const AB::InstrumentEvent> firstEvents = {}) {
        // The scratch buffers hold one block and are used again for each one; the left channel is
        // rendered because the instrument has two outputs, but only the right is kept.
        std::vector<float> out(phrase.size()), left(static_cast<std::size_t>(block)),
            right(static_cast<std::size_t>(block));
        DSP::TransportInfo transport;
        for (std::size_t at = 0; at < phrase.size(); at += static_cast<std::size_t>(block)) {
            // The last block may be shorter. 48000 samples in blocks of 37 make 1297 full blocks,
            // 47989 samples, and a last one of 11.
            const int n = static_cast<int>(std::min<std::size_t>(block, phrase.size() - at));
            const float* in[1] = {phrase.data() + at};
            float* outs[2] = {left.data(), right.data()};
            // Only the first block carries the events, so their offsets count from the start of
            // the phrase and must lie inside that block.
            instrument.Render(in, outs, n, at == 0 ? firstEvents : std::span<const AB::InstrumentEvent>{}, transport);
            std::copy_n(right.begin(), n, out.begin() + static_cast<std::ptrdiff_t>(at));
        }
        return out;
    }
};

std::vector<float> Phrase() {
    auto p = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    // Cuts the phrase or pads it with silence to exactly 48000 samples; the tests that take slices
    // at fixed positions count on that length.
    p.resize(static_cast<std::size_t>(kRate));
    return p;
}

// The largest difference between two samples at the same position, in decibels relative to 1.0. A
// difference of 0.1 gives -20 and one of 0.00001 gives -100, so "below -100" means equal but for
// rounding, and "above -20" plainly different. Samples past the end of the shorter vector are not
// compared.
double DifferenceDecibels(const std::vector<float>& a, const std::vector<float>& b) {
    double peak = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        peak = std::max(peak, std::fabs(static_cast<double>(a[i]) - b[i]));
    // Identical signals have a peak of 0, whose logarithm is minus infinity; -400 stands in for it
    // and still passes as "below" any limit used here.
    return peak == 0.0 ? -400.0 : 20.0 * std::log10(peak);
}

// An amplifier and its matched cabinet, made of the drive pedals' units, so that the companion road can be walked
// before the amplifier families exist.
inline constexpr TAV::COMP::ComponentTypeRow kTestAmpType{
    .typeId = 7000, .displayName = u"Test Amp", .category = u"Amps"};
// Takes the type id that Component reserves for the matched cabinet, so that the cabinet an
// inserted amplifier brings along is found in this registry.
inline constexpr TAV::COMP::ComponentTypeRow kTestCabinetType{
    .typeId = TAV::COMP::Component::kMatchedCabinetType, .displayName = u"Test Cabinet", .category = u"Cabinets"};
// ComponentAmp as the last argument is what sets this type apart from the cabinet below, which has
// only an audio unit. Inserting this one adds two components, inserting the cabinet adds one.
class TestAmp final : public TAV::COMP::TypedComponent<kTestAmpType, TAV::COMP::DemonAU, TAV::COMP::ComponentAmp> {};
class TestCabinet final : public TAV::COMP::TypedComponent<kTestCabinetType, TAV::COMP::ZaduzuziAU> {};

// The smallest registry the companion test can use: the two test types and the stages, without the
// drive pedals themselves.
class AmpRegistry final : public TAV::DB::ComponentsDatabase {
public:
    void RegisterComponentTypes() override {
        RegisterDescriptor(TAV::COMP::MakeDescriptor<TestAmp>());
        RegisterDescriptor(TAV::COMP::MakeDescriptor<TestCabinet>());
        // The rack puts an input stage first and an output stage last, so their types must be
        // known here as well.
        TAV::COMP::RegisterStages(*this);
    }
};

class DatabaseRackModelTest : public ::testing::Test {
protected:
    // The state documents are XML, so the library is set up before each test and closed after it.
    // A failed ASSERT here keeps the test's body from running.
    void SetUp() override { ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | 1)); }
    void TearDown() override { GP::ExitXmlLibrary(); }
};

} // namespace

// The first pass, in blocks of 128, becomes the reference for the other two. Neither 1000 nor 37
// is a multiple of the 128 frame control step, so their blocks end in the middle of steps and the
// state must carry over from one block to the next.
TEST_F(DatabaseRackModelTest, ADrivePedalShapesTheGuitarTheSameWayWhateverTheHostsBlock) {
    const auto phrase = Phrase();
    std::vector<float> reference;
    for (int block : {128, 1000, 37}) {
        Player p;
        ASSERT_NE(p.rack->InsertComponent(kDemon), nullptr);
        // An id that no registered type has gives null, and the pedal inserted before it stays
        // where it was, as the next line relies on.
        EXPECT_EQ(p.rack->InsertComponent(12345), nullptr);
        p.Parameter(0, u"Gain").SetNormalized(0.8f);
        p.Start();
        const auto out = p.Play(phrase, block);
        for (float x : out)
            ASSERT_TRUE(std::isfinite(x));
        // Still empty only on the first pass. The meters are read there too, since one block size
        // is enough to check them.
        if (reference.empty()) {
            reference = out;
            EXPECT_GT(DifferenceDecibels(out, phrase), -20.0); // it is heard
            // The meters hold the output's peaks.
            float peaks[TAV::DB::UIDatabase::kPeakCount];
            // Entries 2 and 3 are the left and right output peaks. Reading takes them, so a second
            // read would not return the same measurement.
            p.rack->GetDatabase().GetUIDatabase()->TakePeaks(peaks);
            EXPECT_GT(peaks[3], 0.01f);
            EXPECT_EQ(peaks[2], peaks[3]); // the left input feeds both channels
        } else {
            // Not compared bit by bit: a peak difference under 0.00001 is accepted.
            EXPECT_LT(DifferenceDecibels(out, reference), -100.0) << "block " << block;
        }
    }
}

// Measuring depends on being read: without a reader it pauses, and TakePeaks both returns what is
// held and sets it going again. The test plays the same phrase on either side of one read, so only
// that read can explain why the first is missed and the second measured.
TEST_F(DatabaseRackModelTest, TheOutputPeaksAreMeasuredOnlyWhileAMeterReadsThem) {
    Player p;
    p.Start();
    TAV::DB::UIDatabase& ui = *p.rack->GetDatabase().GetUIDatabase();
    float peaks[TAV::DB::UIDatabase::kPeakCount];
    // Two seconds of silence that no meter reads: the measuring stops, and a phrase played then is not measured.
    (void)p.Play(std::vector<float>(static_cast<std::size_t>(2 * kRate), 0.0f), 128);
    const auto phrase = Phrase();
    (void)p.Play(phrase, 128);
    // The phrase just played was loud, yet the peaks are 0, because only the silence before the
    // pause had been measured.
    ui.TakePeaks(peaks); // what was held until the pause
    EXPECT_EQ(peaks[2], 0.0f);
    EXPECT_EQ(peaks[3], 0.0f);
    // The read starts it again: the same phrase is measured.
    (void)p.Play(phrase, 128);
    // The level is the same as in the first playing; what changed is the read in between.
    ui.TakePeaks(peaks);
    EXPECT_GT(peaks[2], 0.01f);
    EXPECT_EQ(peaks[2], peaks[3]);
}

// The slots are looked up by name after Start, since they depend on what is in the rack.
TEST_F(DatabaseRackModelTest, AutomationSlotsFollowTheRackAndMoveTheirParameterAtTheirFrame) {
    Player p;
    ASSERT_NE(p.rack->InsertComponent(kDemon), nullptr);
    p.Start();
    const int slots = p.instrument.GetAutomationSlotCount();
    ASSERT_GT(slots, 2);
    int gain = -1;
    for (int s = 0; s < slots; ++s)
        if (p.instrument.GetAutomationSlotName(s) == u"Gain") gain = s;
    ASSERT_GE(gain, 0);
    AB::InstrumentEvent e;
    e.type = AB::InstrumentEventType::Automation;
    // Frame 100 of a block of 256, so the change falls inside the block and not on its edge.
    e.offset = 100;
    e.parameter = gain;
    // A normalized value, and one that a float holds exactly.
    e.value = 0.125f;
    const auto phrase = Phrase();
    const AB::InstrumentEvent events[] = {e};
    (void)p.Play(std::vector<float>(phrase.begin(), phrase.begin() + 256), 256, events);
    EXPECT_NEAR(p.Parameter(0, u"Gain").GetNormalized(), 0.125f, 1e-6f);
    EXPECT_EQ(p.renderAllocations, 0u); // automation reaches the pedal without allocating
}

// First a round trip: a's state read into b and written again must give the same bytes. Then two
// instances loaded from that state must sound alike, and last, two damaged copies must be refused
// without touching the rack that is already there.
TEST_F(DatabaseRackModelTest, TheSoundCarriesIntoANewInstanceAndADamagedOneIsRefused) {
    const auto phrase = Phrase();
    Player a;
    ASSERT_NE(a.rack->InsertComponent(kDemon), nullptr);
    ASSERT_NE(a.rack->InsertComponent(kDemon), nullptr);
    a.Parameter(0, u"Gain").SetNormalized(0.9f);
    a.Parameter(1, u"Treble").SetNormalized(0.2f);
    a.Start();
    std::vector<std::byte> state;
    ASSERT_TRUE(a.instrument.WriteState(state));

    Player b;
    // b is already running when it reads the state, so the sound replaces a live chain; c and d
    // below read it before they start.
    b.Start();
    std::u16string error;
    ASSERT_TRUE(b.instrument.ReadState(state, error)) << std::string(error.begin(), error.end());
    ASSERT_EQ(b.rack->GetRack().CountUserComponents(), 2);
    EXPECT_NEAR(b.Parameter(1, u"Treble").GetNormalized(), 0.2f, 1e-6f);
    std::vector<std::byte> again;
    ASSERT_TRUE(b.instrument.WriteState(again));
    // Equal bytes mean that the order, the knob values and the components' uuids all come through
    // the reading unchanged.
    EXPECT_EQ(again, state);
    ASSERT_TRUE(b.instrument.WaitUntilSettled(5000));
    // A fresh instance of each plays the same; b's rack swapped in with a fade, so it starts anew too.
    Player c;
    ASSERT_TRUE(c.instrument.ReadState(state, error));
    c.Start();
    Player d;
    ASSERT_TRUE(d.instrument.ReadState(state, error));
    d.Start();
    // Different block sizes as well, so this covers both the state and the independence from the
    // host's block.
    EXPECT_LT(DifferenceDecibels(c.Play(phrase, 256), d.Play(phrase, 500)), -100.0);

    std::string text(reinterpret_cast<const char*>(state.data()), state.size());
    const auto at = text.find("id=\"44000\"");
    ASSERT_NE(at, std::string::npos);
    // The text replaced and the new one are both 10 characters long, so nothing after them moves.
    // The first Demon now names type 44001, which makes the whole document unacceptable.
    text.replace(at, 10, "id=\"44001\"");
    // Two components of one identity: the second Demon takes the first one's uuid.
    std::string twins(reinterpret_cast<const char*>(state.data()), state.size());
    // The search starts at the list of the user's components, which skips any uuid written earlier
    // in the document.
    const auto first = twins.find("uuid=\"", twins.find("non-fix-components"));
    const auto second = twins.find("uuid=\"", first + 1);
    ASSERT_NE(second, std::string::npos);
    const auto end = twins.find('"', first + 6);
    // The 6 added to each position is the length of uuid=" and leads to the value's first
    // character. The value between the quotes of the second is replaced by that of the first.
    twins.replace(second + 6, twins.find('"', second + 6) - (second + 6), twins.substr(first + 6, end - (first + 6)));
    for (const std::string& bad : {text, twins}) {
        const std::vector<std::byte> damaged(reinterpret_cast<const std::byte*>(bad.data()),
                                             reinterpret_cast<const std::byte*>(bad.data()) + bad.size());
        // Emptied for each document, so that a message left by the previous one can't pass for
        // this one's.
        error.clear();
        EXPECT_FALSE(a.instrument.ReadState(damaged, error));
        EXPECT_FALSE(error.empty());
        // A refused document must not be applied in part: both pedals are still there and the
        // first one's gain is still the 0.9 set at the start.
        EXPECT_EQ(a.rack->GetRack().CountUserComponents(), 2);
        EXPECT_NEAR(a.Parameter(0, u"Gain").GetNormalized(), 0.9f, 1e-6f);
    }
}

// A rack saved as a preset lists its components for the library and plays the same once loaded elsewhere.
TEST_F(DatabaseRackModelTest, ARackSavedAsAPresetListsItsComponentsAndPlaysTheSameWhenLoaded) {
    const auto phrase = Phrase();
    Player a;
    ASSERT_NE(a.rack->InsertComponent(kDemon), nullptr);
    a.Parameter(0, u"Gain").SetNormalized(0.8f);
    a.Start();
    PM::MGR::Preset preset;
    preset.SetName(u"Hot");
    GP::MemoryStream stream;
    ASSERT_TRUE(stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
    // One call fills both targets: the preset gets the state chunk read just below, and the stream
    // gets the bytes that b loads.
    ASSERT_TRUE(a.instrument.WriteState(stream, preset));
    const auto components = PM::MGR::ReadPresetRackComponents(preset.GetStateChunk());
    // Only the inserted pedal is listed, not the stages around it.
    ASSERT_EQ(components.size(), 1u);
    EXPECT_EQ(components[0].typeId, kDemon);
    EXPECT_EQ(components[0].name, a.rack->GetUserComponent(0)->GetName());

    (void)stream.GetMemoryStorage().Seek(0, GP::SeekOrigin::Begin);
    Player b;
    b.Start();
    ASSERT_TRUE(b.instrument.ReadState(stream))
        << std::string(b.instrument.GetLastLoadError().begin(), b.instrument.GetLastLoadError().end());
    ASSERT_EQ(b.rack->GetRack().CountUserComponents(), 1);
    EXPECT_NEAR(b.Parameter(0, u"Gain").GetNormalized(), 0.8f, 1e-6f);
    Player c;
    PM::MGR::Preset copy;
    preset.CopyTo(copy);
    // The preset that was passed in comes back when the load succeeds, so comparing addresses is
    // the check for success.
    ASSERT_EQ(c.instrument.LoadPreset(copy), &copy);
    c.Start();
    // The same as the rack carried in the host's state.
    std::vector<std::byte> state;
    ASSERT_TRUE(a.instrument.WriteState(state));
    Player d;
    std::u16string error;
    ASSERT_TRUE(d.instrument.ReadState(state, error));
    d.Start();
    EXPECT_LT(DifferenceDecibels(c.Play(phrase, 256), d.Play(phrase, 500)), -100.0);
}

// The main thread writes the knob while a second thread renders without a pause. Every block is
// checked for two things: that the output isn't wholly silent while the input has sound, and that
// rendering took no memory.
TEST_F(DatabaseRackModelTest, TurningAKnobWhileItPlaysNeverCostsABlockNorAllocatesThreads) {
    Player p;
    ASSERT_NE(p.rack->InsertComponent(kDemon), nullptr);
    p.Start();
    const auto phrase = Phrase();
    std::atomic<bool> done{false};
    std::atomic<int> silent{0};
    std::atomic<std::size_t> allocations{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        DSP::TransportInfo transport;
        std::size_t at = 0;
        while (!done.load()) {
            const float* in[1] = {phrase.data() + at};
            float* outs[2] = {left.data(), right.data()};
            // Made after the buffers and read right after Render, so that only what Render
            // allocates is counted.
            const TEST::AllocationGuard guard;
            p.instrument.Render(in, outs, 256, {}, transport);
            allocations += guard.Count();
            bool any = false;
            for (float x : right)
                any = any || x != 0.0f;
            bool input = false;
            for (int n = 0; n < 256; ++n)
                input = input || phrase[at + static_cast<std::size_t>(n)] != 0.0f;
            // Silence counts as a lost block only when the input had something to say; the phrase
            // may have silent stretches of its own.
            if (input && !any) silent.fetch_add(1);
            // The wrap keeps a whole block inside the phrase: the position stays below 48000 - 256
            // = 47744. After 47616 the sum is 47872, which wraps to 128 and not to 0, so later
            // rounds cut the phrase at other places.
            at = (at + 256) % (phrase.size() - 256);
        }
    });
    auto& gain = p.Parameter(0, u"Gain");
    for (int i = 0; i < 3000; ++i) {
        gain.SetNormalized(static_cast<float>(i % 100) / 100.0f);
        // A short sleep after each 50 writes, 60 in all, gives the audio thread time to render
        // between bursts of changes.
        if (i % 50 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(silent.load(), 0);
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_EQ(p.instrument.GetRack().GetBusyBlocks(), 0u);
}

// The rack grows six times during playback, and each new chain is built and waited for by the main
// thread while the audio thread goes on rendering.
TEST_F(DatabaseRackModelTest, PedalsAddedWhileTheRackPlaysArriveWithoutAllocatingOnTheAudioThreadThreads) {
    Player p;
    p.Start();
    const auto phrase = Phrase();
    std::atomic<bool> done{false};
    std::atomic<std::size_t> allocations{0};
    std::thread audio([&] {
        std::vector<float> left(128), right(128);
        DSP::TransportInfo transport;
        AB::InstrumentEvent e;
        e.type = AB::InstrumentEventType::Automation;
        // The same automation event goes with each block, so the audio thread also takes the
        // automation path while the slots change with the rack.
        const AB::InstrumentEvent events[] = {e};
        std::size_t at = 0;
        while (!done.load()) {
            const float* in[1] = {phrase.data() + at};
            float* outs[2] = {left.data(), right.data()};
            const TEST::AllocationGuard guard;
            p.instrument.Render(in, outs, 128, events, transport);
            allocations += guard.Count();
            at = (at + 128) % (phrase.size() - 128);
        }
    });
    for (int i = 0; i < 6; ++i) {
        // Alternates two pedal types, three of each, and each chain settles before the next pedal
        // comes.
        ASSERT_NE(p.rack->InsertComponent(i % 2 == 0 ? kDemon : 15000), nullptr);
        p.instrument.RebuildChain();
        ASSERT_TRUE(p.instrument.WaitUntilSettled(5000));
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(p.rack->GetRack().CountUserComponents(), 6);
    EXPECT_EQ(allocations.load(), 0u);
}

TEST_F(DatabaseRackModelTest, AnAmplifierBringsItsCabinet) {
    DatabaseRackModel rack(std::make_unique<AmpRegistry>());
    TAV::COMP::Component* amp = rack.InsertComponent(kTestAmpType.typeId);
    ASSERT_NE(amp, nullptr);
    ASSERT_EQ(rack.GetRack().CountUserComponents(), 2);
    // The pointer returned is the component asked for, not its companion, and the cabinet stands
    // right after it.
    EXPECT_EQ(rack.GetUserComponent(0), amp);
    EXPECT_EQ(rack.GetUserComponent(1)->GetTypeId(), TAV::COMP::Component::kMatchedCabinetType);
    ASSERT_NE(rack.InsertComponent(kTestCabinetType.typeId), nullptr); // a cabinet alone brings nothing
    EXPECT_EQ(rack.GetRack().CountUserComponents(), 3);
    // The stages frame them: the input first, the output last.
    EXPECT_EQ(rack.GetRack().GetFirst()->GetTypeId(), 2000);
    EXPECT_EQ(rack.GetRack().GetLast()->GetTypeId(), 3000);
}

TEST_F(DatabaseRackModelTest, TheHostsBypassFreezesTheComponentsOffAndBackOn) {
    Player p;
    ASSERT_NE(p.rack->InsertComponent(kDemon), nullptr);
    p.Parameter(0, u"Gain").SetNormalized(0.9f);
    p.Start();
    const auto phrase = Phrase();
    // 4000 frames, starting 2000 into the phrase; the same slice is played in all three states so
    // that the results can be compared.
    const std::vector<float> part(phrase.begin() + 2000, phrase.begin() + 6000);
    const auto playing = p.Play(part, 256);
    EXPECT_GT(DifferenceDecibels(playing, part), -20.0);
    p.instrument.EnterBypass();
    // Compared from the first frame on, right after the bypass is entered, so a fade in which the
    // pedal is still heard would fail here.
    EXPECT_LT(DifferenceDecibels(p.Play(part, 256), part), -100.0); // the pedal is off: the guitar passes
    EXPECT_TRUE(p.Parameter(0, u"On/Off").GetValueBool());          // its own switch is untouched
    p.instrument.LeaveBypass();
    const auto back = p.Play(part, 256);
    // The first 2000 frames are left out to give the pedal time to come back; after them it must
    // be heard as clearly as before.
    EXPECT_GT(DifferenceDecibels(std::vector<float>(back.begin() + 2000, back.end()),
                                 std::vector<float>(part.begin() + 2000, part.end())),
              -20.0);
}

// Two jobs that the audio thread leaves to others, learning a controller and deleting a removed
// component, must get done by RunPendingWork alone.
TEST_F(DatabaseRackModelTest, PendingWorkLearnsControllersAndDeletesRemovedComponentsWithoutAnEditor) {
    Player p;
    ASSERT_NE(p.rack->InsertComponent(kDemon), nullptr);
    p.Start();
    TAV::DB::AELayer& layer = p.rack->GetDatabase().GetRealTimeControlDB()->GetLayer();
    TAV::COMP::ParameterBase& gain = p.Parameter(0, u"Gain");
    const auto phrase = Phrase();
    const std::vector<float> part(phrase.begin(), phrase.begin() + 256);
    AB::InstrumentEvent controller;
    controller.type = AB::InstrumentEventType::Midi;
    // A MIDI control change on the first channel, for controller 21 with the value 127.
    controller.midi[0] = 0xB0;
    controller.midi[1] = 21;
    controller.midi[2] = 127;
    layer.SetLearnTarget(&gain);
    // The audio thread only notes the controller; the pending work makes it an assignment.
    (void)p.Play(part, 256, std::span(&controller, 1));
    EXPECT_EQ(layer.GetAssignmentCount(), 0u);
    ASSERT_TRUE(p.instrument.HasPendingWork());
    p.instrument.RunPendingWork();
    ASSERT_EQ(layer.GetAssignmentCount(), 1u);
    // The controller is now assigned, so its value reaches the knob during the block itself: 0 of
    // 127 turns the gain to 0.
    controller.midi[2] = 0;
    (void)p.Play(part, 256, std::span(&controller, 1));
    EXPECT_EQ(gain.GetNormalized(), 0.0f);

    // A removal that can no longer be undone leaves its component to the pending work, which deletes it once the
    // chain without it runs.
    (void)p.rack->GetRack().RemoveComponent(*p.rack->GetUserComponent(0));
    // Until here the undo buffer could bring the pedal back; the reset gives that up.
    p.rack->GetDatabase().GetUndoBuffer()->Reset();
    EXPECT_TRUE(p.instrument.HasPendingWork());
    // The chain without the pedal must be in place before the work runs, since the old chain still
    // refers to the component.
    ASSERT_TRUE(p.instrument.WaitUntilSettled(5000));
    p.instrument.RunPendingWork();
    EXPECT_FALSE(p.instrument.HasPendingWork());
    EXPECT_EQ(p.rack->GetRack().CountUserComponents(), 0);
}

TEST_F(DatabaseRackModelTest, ASingleHostOutputTakesTheRightChannelOfTheOutputStage) {
    TolvarAudioClassTV instrument;
    auto owned = std::make_unique<DatabaseRackModel>(std::make_unique<Registry>());
    DatabaseRackModel& model = *owned;
    instrument.SetRackModel(std::move(owned));
    // Two inputs and one output, the reverse of Player, which is why this test builds its
    // instrument by hand.
    ASSERT_TRUE(instrument.Initialize(nullptr, {2, 1}));
    instrument.SetSampleRate(kRate);
    TAV::COMP::ComponentAudioBase* in = model.GetRack().GetFirst()->GetAudio();
    in->FindParameterById(u"RC")->SetValueBool(true); // each input to its own channel
    in->FindParameterById(u"G")->SetValueBool(false); // the gate would close on a constant input
    ASSERT_TRUE(instrument.WaitUntilSettled(5000));
    instrument.Activate();
    // Two different constants, so the value that comes out tells which channel was taken.
    std::vector<float> left(256, 0.5f), right(256, -0.25f), out(256);
    const float* inputs[2] = {left.data(), right.data()};
    float* outputs[1] = {out.data()};
    const DSP::TransportInfo transport;
    // 20 blocks of 256 are 5120 frames, about 107 ms at 48 kHz.
    for (int block = 0; block < 20; ++block) // past the input's 20 ms glide
        instrument.Render(inputs, outputs, 256, {}, transport);
    EXPECT_EQ(out.back(), -0.25f);
}

TEST_F(DatabaseRackModelTest, ReadingASoundWhileItPlaysNeverLetsTheDryInputThroughThreads) {
    // A sound whose master volume is 0: whatever chain runs, the output of the stages is silence, and only a chain
    // without them lets the guitar through.
    Player p;
    ASSERT_NE(p.rack->InsertComponent(kDemon), nullptr);
    p.rack->GetRack().GetAudioOut()->GetAudio()->FindParameterById(u"MV")->SetValueFloat(0.0f);
    p.Start();
    GP::XmlDocument sound;
    ASSERT_TRUE(p.instrument.WriteStateChunk(sound));
    const auto phrase = Phrase();
    (void)p.Play(std::vector<float>(phrase.begin(), phrase.begin() + 4800), 256); // the volume glides down first
    std::atomic<bool> done{false};
    std::atomic<float> loudest{0.0f};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        DSP::TransportInfo transport;
        std::size_t at = 0;
        while (!done.load()) {
            const float* in[1] = {phrase.data() + at};
            float* outs[2] = {left.data(), right.data()};
            p.instrument.Render(in, outs, 256, {}, transport);
            for (std::size_t n = 0; n < right.size(); ++n)
                loudest.store(std::max({loudest.load(), std::fabs(left[n]), std::fabs(right[n])}));
            at = (at + 256) % (phrase.size() - 256);
        }
    });
    // Each round replaces the running sound with an identical one, so the volume stays 0
    // throughout and any sample other than 0 must come from the changeover.
    for (int i = 0; i < 5; ++i) {
        std::u16string error;
        EXPECT_TRUE(p.instrument.ReadStateChunk(sound, error)) << GP::WStringToUtf8(error);
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(loudest.load(), 0.0f);
}

// Presets loaded by the host's worker while the audio plays and the main thread saves the project: the audio
// thread allocates nothing and the loads and saves keep out of each other's way.
TEST_F(DatabaseRackModelTest, PresetsLoadedByTheWorkerWhileTheHostSavesNeverAllocateOnTheAudioThreadThreads) {
    Player source;
    ASSERT_NE(source.rack->InsertComponent(kDemon), nullptr);
    // Two pedals here against one in p below, so the count at the end shows that the loaded preset
    // has replaced p's own rack.
    ASSERT_NE(source.rack->InsertComponent(kDemon), nullptr);
    source.Start();
    PM::MGR::Preset preset;
    preset.SetName(u"Two Demons");
    GP::MemoryStream bytes;
    ASSERT_TRUE(bytes.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096));
    ASSERT_TRUE(source.instrument.WriteState(bytes, preset));

    Player p;
    ASSERT_NE(p.rack->InsertComponent(kDemon), nullptr);
    p.Start();
    const auto phrase = Phrase();
    std::atomic<bool> done{false};
    std::atomic<std::size_t> allocations{0};
    std::thread audio([&] {
        std::vector<float> left(256), right(256);
        DSP::TransportInfo transport;
        std::size_t at = 0;
        while (!done.load()) {
            const float* in[1] = {phrase.data() + at};
            float* outs[2] = {left.data(), right.data()};
            const TEST::AllocationGuard guard;
            p.instrument.Render(in, outs, 256, {}, transport);
            allocations += guard.Count();
            at = (at + 256) % (phrase.size() - 256);
        }
    });
    std::thread worker([&] {
        for (int i = 0; i < 4; ++i) {
            // A new copy for each round, because the request takes the preset over.
            auto load = std::make_unique<PM::MGR::Preset>();
            preset.CopyTo(*load);
            p.instrument.RequestPresetLoad(std::move(load));
            // The load requested just above is carried out here, on the worker's thread, while the
            // main thread writes states.
            p.instrument.RunPendingWork();
        }
    });
    for (int i = 0; i < 4; ++i) {
        std::vector<std::byte> state;
        EXPECT_TRUE(p.instrument.WriteState(state));
    }
    worker.join();
    // The audio thread is still rendering here and stops only once the last load has settled.
    EXPECT_TRUE(p.instrument.WaitUntilSettled(5000));
    done.store(true);
    audio.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_TRUE(p.instrument.GetLastLoadError().empty());
    EXPECT_EQ(p.rack->GetRack().CountUserComponents(), 2);
    EXPECT_EQ(p.instrument.GetCurrentPreset().name, u"Two Demons");
}

namespace {
// The host side of the instrument, recording what it is told.
struct EditRecorder final : AB::InterfaceBase {
    std::vector<std::string> calls;
    void ParameterInfoChanged(long, AB::ParameterInfoChange) override { calls.push_back("info"); }
    void BeginEdit(int slot) override { calls.push_back("touch " + std::to_string(slot)); }
    void SetEditValue(int slot, float v) override {
        // The value is written in rounded thousandths, which spares the tests a comparison of
        // floats: 0.25 gives 250.5, cut to 250.
        calls.push_back("set " + std::to_string(slot) + " " + std::to_string(static_cast<int>(v * 1000.0f + 0.5f)));
    }
    void EndEdit(int slot) override { calls.push_back("release " + std::to_string(slot)); }
    void LatencyChanged(int) override {}
    void ReportMessage(const std::u16string&) override {}
};
} // namespace

// A knob turned in the editor is told to the host as touch, value and release of its slot, so that the host records
// the automation; a value the host wrote itself, at its frame or from another road, is not told back.
TEST_F(DatabaseRackModelTest, EditorEditsOfAnAutomatedKnobReachTheHostAndItsOwnWritesDoNot) {
    // Remembered so that the end of the test undoes the setup only if it was made here.
    const bool madeMainThread = GP::InitMainThread();
    EditRecorder host;
    TolvarAudioClassTV instrument;
    auto owned = std::make_unique<DatabaseRackModel>(std::make_unique<Registry>());
    DatabaseRackModel& model = *owned;
    instrument.SetRackModel(std::move(owned));
    ASSERT_TRUE(instrument.Initialize(&host, {1, 2}));
    instrument.SetSampleRate(kRate);
    ASSERT_NE(model.InsertComponent(kDemon), nullptr);
    instrument.RebuildChain();
    ASSERT_TRUE(instrument.WaitUntilSettled(5000));
    instrument.Activate();

    auto& gain = *model.GetUserComponent(0)->GetAudio()->FindParameterByName(u"Gain");
    auto& automation = model.GetDatabase().GetRealTimeControlDB()->GetHostAutomation();
    const int slot = automation.GetAutomationIndex(gain);
    ASSERT_GE(slot, 0);
    const std::string s = std::to_string(slot);

    // Drops whatever was recorded while the rack was built, such as "info" calls.
    host.calls.clear();
    // The order matters: touch first, then the change, then the notice, after which the host has
    // the whole gesture.
    automation.BeginTouch(gain);
    gain.SetNormalized(0.25f);
    automation.NotifyHost(gain);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"touch " + s, "set " + s + " 250", "release " + s}));

    host.calls.clear();
    // The other road: the host's value goes straight to the model, outside any block. The block
    // below then writes 0.5 over this 0.75.
    model.HandleEvent(TAV::AUDIO::AutomationEvent{slot, 0.75f});
    AB::InstrumentEvent e;
    e.type = AB::InstrumentEventType::Automation;
    e.parameter = slot;
    e.value = 0.5f;
    std::vector<float> in(128, 0.0f), left(128), right(128);
    const float* ins[1] = {in.data()};
    float* outs[2] = {left.data(), right.data()};
    const AB::InstrumentEvent events[] = {e};
    instrument.Render(ins, outs, 128, events, DSP::TransportInfo{});
    EXPECT_NEAR(gain.GetNormalized(), 0.5f, 1e-6f);
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(host.calls.empty()) << host.calls.front();
    instrument.Deactivate();
    if (madeMainThread) GP::ExitMainThread();
}

// A switched-off pedal rests once it has faded out: the rack leaves it out of its blocks. Switched on half way through
// a control step, by the editor between two blocks or by the host's automation inside one, it runs again from that
// frame, so both play the same samples; from the next control step, where its fade-in starts, it is heard.
TEST_F(DatabaseRackModelTest, ARestingPedalSwitchedOnRunsFromItsFrameWhoeverSwitchesIt) {
    // 4096 is 32 control steps of 128 frames; the 64 more put the switch in the middle of the
    // 33rd.
    constexpr std::size_t kSwitch = 4096 + 64; // long after the fade-out, half way through a control step
    const auto phrase = Phrase();
    const std::vector<float> part(phrase.begin() + 2000, phrase.begin() + 2000 + 8192);
    // Switched off before Start, so all three players begin in the same state. The lambda returns
    // nothing because ASSERT_NE needs a plain return.
    auto offPedal = [](Player& p) {
        ASSERT_NE(p.rack->InsertComponent(kDemon), nullptr);
        p.Parameter(0, u"Gain").SetNormalized(0.9f);
        p.Parameter(0, u"On/Off").SetValueBool(false);
        p.Start();
    };
    auto span = [](const std::vector<float>& v, std::size_t from, std::size_t to) {
        return std::vector<float>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                  v.begin() + static_cast<std::ptrdiff_t>(to));
    };
    Player dry;
    offPedal(dry);
    // The pedal stays off throughout; this shows what the other two should give until the fade-in.
    const auto reference = dry.Play(part, 64);

    // The editor's switch between two blocks of 64 frames.
    Player edited;
    offPedal(edited);
    auto out = edited.Play(span(part, 0, kSwitch), 64);
    EXPECT_TRUE(edited.rack->GetUserComponent(0)->GetAudio()->RestingWord());
    edited.Parameter(0, u"On/Off").SetValueBool(true);
    // Play starts a new block at frame 4160, so a switch made between the two calls takes effect
    // exactly there.
    const auto rest = edited.Play(span(part, kSwitch, part.size()), 64);
    out.insert(out.end(), rest.begin(), rest.end());

    // The host's automation at frame 64 of a block of 128 frames.
    Player automated;
    offPedal(automated);
    int power = -1;
    for (int s = 0; s < automated.instrument.GetAutomationSlotCount(); ++s)
        if (automated.instrument.GetAutomationSlotName(s) == u"On/Off") power = s;
    ASSERT_GE(power, 0);
    auto played = automated.Play(span(part, 0, kSwitch - 64), 128);
    AB::InstrumentEvent e;
    e.type = AB::InstrumentEventType::Automation;
    // The second part starts at 4160 - 64 = 4096, so offset 64 is frame 4160 of the whole, the
    // same frame as the editor's switch.
    e.offset = 64;
    e.parameter = power;
    e.value = 1.0f;
    const AB::InstrumentEvent events[] = {e};
    const auto after = automated.Play(span(part, kSwitch - 64, part.size()), 128, events);
    played.insert(played.end(), after.begin(), after.end());

    // Exact equality: the two ways of switching must agree in each sample, even with blocks of 64
    // and of 128 frames.
    EXPECT_EQ(played, out);
    // Up to frame 4224, where the next control step starts, the output still equals that of the
    // pedal left off.
    EXPECT_EQ(span(out, 0, kSwitch + 64), span(reference, 0, kSwitch + 64));
    // Measured from 1024 frames after the switch, well into the fade-in, where a peak difference
    // above 0.01 shows that the pedal is heard.
    EXPECT_GT(DifferenceDecibels(span(out, kSwitch + 1024, part.size()), span(reference, kSwitch + 1024, part.size())),
              -40.0);
}
