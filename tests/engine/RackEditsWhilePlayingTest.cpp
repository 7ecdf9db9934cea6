// The rack document edited while the engine plays it: random inserts, moves, removals, cuts and pastes, knobs
// turned and automation arriving meanwhile, then every edit undone. The audio thread allocates nothing throughout,
// and the instance ends with the document it started from.

#include "components/effects/distortion/Distortions.h"
#include "components/modulators/stages/Stages.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/system/Version.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

using namespace MV;

namespace {

// Plays the instrument on one thread and edits its rack on another, then compares what is left
// with what was there before. The fixture builds an instrument around a rack model; each test
// starts a thread that calls Render in a loop over a guitar phrase, while the test's own thread
// edits and undoes, calling RunPendingWork to pass the changes on. The threads talk through
// atomics: a flag ends the loop, and in the first test a block count shows that rendering has
// moved on. The audio thread is joined before the final checks of the first test.
constexpr double kRate = 48000.0;
constexpr int kBlock = 128;

class Registry final : public TAV::DB::ComponentsDatabase {
public:
    // An insert by id, such as 44000, relies on these two calls having registered that type.
    void RegisterComponentTypes() override {
        TAV::COMP::RegisterDistortions(*this);
        TAV::COMP::RegisterStages(*this);
    }
};

// Writes the model as XML into memory and returns the text, so that two states can be compared as
// strings. Any failure gives an empty string; a caller must rule that out once, or two failures
// would compare as equal documents.
std::string DocumentOf(TAV::AUDIO::DatabaseRackModel& model) {
    GP::XmlDocument document;
    GP::XmlNode root;
    if (!document.Create("state") || !document.GetRootElement(root)) return {};
    model.WriteContent(root);
    GP::MemoryStream stream;
    if (!stream.GetMemoryStorage().OpenGrowable(GP::StorageMode::ReadWrite, 4096, 4096) ||
        !document.Write(stream, false))
        return {};
    // The length is the position after the last write, so the stream must not be rewound first.
    // The bytes are copied, because the buffer goes with the local stream.
    return {reinterpret_cast<const char*>(stream.GetMemoryStorage().GetBuffer()),
            static_cast<std::size_t>(stream.GetMemoryStorage().Tell())};
}

class RackEditsWhilePlaying : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | 1));
        auto owned = std::make_unique<TAV::AUDIO::DatabaseRackModel>(std::make_unique<Registry>());
        // Taken before the move below, which leaves `owned` null; from then on the instrument
        // holds the model.
        model = owned.get();
        player->SetRackModel(std::move(owned));
        ASSERT_TRUE(player->Initialize(nullptr, {1, 2}));
        player->SetSampleRate(kRate);
    }
    void TearDown() override {
        // The instrument, and the model with it, goes while the XML library is still up. `model`
        // dangles from here on.
        player.reset();
        GP::ExitXmlLibrary();
    }

    std::unique_ptr<TAV::AUDIO::TolvarAudioClassTV> player = std::make_unique<TAV::AUDIO::TolvarAudioClassTV>();
    TAV::AUDIO::DatabaseRackModel* model = nullptr;
};

} // namespace

TEST_F(RackEditsWhilePlaying, RandomEditsAllUndoneGiveBackTheFirstDocumentWithoutAllocatingOnTheAudioThreadThreads) {
    constexpr int kTypes[] = {44000, 15000, 42000}; // Demon, Zaduzuzi, Cat
    TAV::AUDIO::TolvarAudioClassTV& instrument = *player;
    TAV::AUDIO::DatabaseRackModel& model = *this->model;
    TAV::DB::Rack& rack = model.GetRack();
    PM::UndoBuffer& undo = *model.GetDatabase().GetUndoBuffer();
    ASSERT_NE(model.InsertComponent(44000), nullptr);
    ASSERT_NE(model.InsertComponent(15000), nullptr);
    // Forgets the two inserts above, so that undoing everything later stops at a rack of two units
    // and not at an empty one.
    undo.Reset();
    TAV::COMP::ParameterBase* knob = model.GetUserComponent(0)->GetAudio()->FindParameterByName(u"Gain");
    const float knobAtStart = knob->GetNormalized();
    const std::string first = DocumentOf(model);
    ASSERT_FALSE(first.empty());
    // The host automates the same knob.
    int slot = -1;
    for (int s = 0; s < instrument.GetAutomationSlotCount(); ++s)
        if (instrument.GetAutomationSlotName(s) == u"Gain") slot = s;
    // The slot is still -1 if no name matched, and must not reach the automation event as a
    // parameter.
    ASSERT_GE(slot, 0);

    auto phrase = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    phrase.resize(static_cast<std::size_t>(kRate));
    instrument.Activate();
    std::atomic<bool> done{false};
    std::atomic<bool> automating{true};
    std::atomic<std::size_t> allocations{0};
    std::atomic<long> blocks{0};
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        DSP::TransportInfo transport;
        AB::InstrumentEvent automation;
        automation.type = AB::InstrumentEventType::Automation;
        automation.parameter = slot;
        AB::InstrumentEvent controller;
        controller.midi[0] = 0xB0;
        controller.midi[1] = 7;
        std::size_t at = 0;
        while (!done.load()) {
            automation.value = static_cast<float>(at % 100) / 100.0f;
            controller.midi[2] = static_cast<std::uint8_t>(at % 128);
            // The controller comes first, so that a span of one event leaves out just the
            // automation.
            const AB::InstrumentEvent events[] = {controller, automation};
            const float* in[1] = {phrase.data() + at};
            float* outs[2] = {left.data(), right.data()};
            // Made after the events and read right after Render, so the count covers the rendering
            // and not the test's own set-up.
            const TEST::AllocationGuard guard;
            instrument.Render(in, outs, kBlock, std::span(events, automating.load() ? 2 : 1), transport);
            allocations += guard.Count();
            blocks.fetch_add(1);
            // Wraps early enough for a whole block to be read: with 48000 samples the last start
            // is 47744, which reads up to 47872, and the next is 0.
            at = (at + kBlock) % (phrase.size() - kBlock);
        }
    });

    // Picks a random user component, or null when the rack has none, which edits may bring about.
    auto user = [&](std::mt19937& random) -> TAV::COMP::Component* {
        const int users = rack.CountUserComponents();
        return users > 0 ? model.GetUserComponent(static_cast<int>(random() % static_cast<unsigned>(users))) : nullptr;
    };
    // A fixed seed draws the same numbers on each run, so a failing series of edits can be
    // repeated.
    std::mt19937 random(7);
    int steps = 0;
    // Undoing back to the start needs the first step still in the history, so the edits stay two
    // below its limit.
    for (int edit = 0; edit < PM::UndoBuffer::kMaxSteps - 2; ++edit) {
        const int before = undo.UndoStepCount();
        switch (random() % 5) {
        case 0:
            rack.ClearSelection();
            (void)rack.InsertNewComponent(kTypes[random() % 3], {}, false);
            break;
        case 1:
            if (TAV::COMP::Component* c = user(random)) (void)rack.RemoveComponent(*c);
            break;
        case 2:
            // The target is drawn from the same components, so it may be the moved one itself.
            if (TAV::COMP::Component* c = user(random)) rack.MoveComponent(*c, user(random), random() % 2 == 0);
            break;
        case 3:
            if (TAV::COMP::Component* c = user(random)) {
                rack.SelectComponent(*c, false);
                rack.CutComponents();
            }
            break;
        default:
            if (TAV::COMP::Component* c = user(random)) rack.SelectComponent(*c, false);
            rack.CopyComponents();
            rack.PasteComponents();
            break;
        }
        // Counts the steps really recorded, since an edit may do nothing: a removal drawn on an
        // empty rack adds 0.
        steps += undo.UndoStepCount() - before;
        // Knobs turn between the edits; the first component's stays the same object through all of them.
        for (int turn = 0; turn < 20; ++turn)
            knob->SetNormalized(static_cast<float>(random() % 100) / 100.0f);
        instrument.RunPendingWork();
        // Waits for two blocks because one may already be under way: if 10 are finished, the 11th
        // may have begun before the edit, but the 12th began after it.
        const long seen = blocks.load();
        while (blocks.load() < seen + 2)
            std::this_thread::yield();
    }
    for (int i = 0; i < steps; ++i) {
        ASSERT_TRUE(undo.Undo()) << i;
        instrument.RunPendingWork();
    }
    auto waitBlocks = [&](long n) {
        const long seen = blocks.load();
        while (blocks.load() < seen + n)
            std::this_thread::yield();
    };
    // Automation stops first, and the blocks waited for let a Render that still carries it finish;
    // otherwise it could overwrite the knob's restored value. The knob is put back by hand because
    // its turns are not counted in `steps`.
    automating.store(false);
    waitBlocks(4);
    knob->SetNormalized(knobAtStart);
    ASSERT_TRUE(instrument.WaitUntilSettled(5000));
    waitBlocks(4);
    done.store(true);
    audio.join();
    EXPECT_EQ(allocations.load(), 0u);
    EXPECT_EQ(DocumentOf(model), first);
    EXPECT_EQ(rack.CountUserComponents(), 2);
}

// A unit taken out of the playing rack gives up its data once the chain that ran it lets it go, and undo brings it
// back playing. Put back before that chain let it go (removed and undone at once), it keeps what it plays with.
TEST_F(RackEditsWhilePlaying, ARemovedUnitGivesUpItsDataAndUndoBringsItBackThreads) {
    TAV::AUDIO::TolvarAudioClassTV& instrument = *player;
    TAV::AUDIO::DatabaseRackModel& model = *this->model;
    TAV::DB::Rack& rack = model.GetRack();
    PM::UndoBuffer& undo = *model.GetDatabase().GetUndoBuffer();
    TAV::COMP::Component* drive = model.InsertComponent(15000); // Zaduzuzi
    ASSERT_NE(drive, nullptr);
    // Both `drive` and this reference are used after the removal, so the test relies on the
    // removed component staying alive and on undo putting that same object back.
    const DSP::EffectBase& data = drive->GetAudio()->GetEmbeddedData();

    auto phrase = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    phrase.resize(static_cast<std::size_t>(kRate));
    instrument.Activate();
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> left(kBlock), right(kBlock);
        DSP::TransportInfo transport;
        std::size_t at = 0;
        while (!done.load()) {
            const float* in[1] = {phrase.data() + at};
            float* outs[2] = {left.data(), right.data()};
            instrument.Render(in, outs, kBlock, {}, transport);
            at = (at + kBlock) % (phrase.size() - kBlock);
        }
    });
    // Passes the edits on, then waits for the engine to take them up; false means it did not
    // settle in time.
    auto settle = [&] {
        instrument.RunPendingWork();
        return instrument.WaitUntilSettled(5000);
    };
    ASSERT_TRUE(settle());
    ASSERT_TRUE(drive->IsAttached());

    for (int round = 0; round < 20; ++round) {
        (void)rack.RemoveComponent(*drive);
        // Nothing is settled between the removal and the undo, so the unit returns while the old
        // chain may still be running it. Repeating this meets the audio thread at different
        // moments.
        ASSERT_TRUE(undo.Undo());
        ASSERT_TRUE(settle());
        ASSERT_EQ(data.GetLifecycle(), DSP::Lifecycle::Prepared) << round;
        ASSERT_TRUE(drive->IsAttached()) << round;
        ASSERT_FALSE(drive->IsAudioOff()) << round;
    }

    (void)rack.RemoveComponent(*drive);
    // Settling before the undo this time lets the old chain go, so the unit has to lose its data
    // here and be prepared afresh below.
    ASSERT_TRUE(settle());
    EXPECT_FALSE(drive->IsAttached());
    EXPECT_EQ(data.GetLifecycle(), DSP::Lifecycle::None);
    ASSERT_TRUE(undo.Undo());
    ASSERT_TRUE(settle());
    EXPECT_EQ(data.GetLifecycle(), DSP::Lifecycle::Prepared);
    EXPECT_TRUE(drive->IsAttached());
    EXPECT_FALSE(drive->IsAudioOff());
    done.store(true);
    audio.join();
    EXPECT_EQ(rack.CountUserComponents(), 1);
}
