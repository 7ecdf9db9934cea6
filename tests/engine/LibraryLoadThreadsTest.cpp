// Presets of the sound library loaded into a playing rack by a thread of the library while the host saves its
// project: the audio thread neither allocates nor waits, each load is one step of the history, and the rack ends
// as the preset it loaded.

#include "components/effects/distortion/Distortions.h"
#include "components/modulators/stages/Stages.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/audio/TolvarAudioClassTV.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/filetypes/FileTypes.h"
#include "gp/system/Version.h"
#include "gp/text/Convert.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/sound/SoundFile.h"
#include "presets/store/SoundDatabase.h"
#include "presets/store/TagHierarchy.h"
#include "rack/undo/UndoBuffer.h"
#include "tests/support/AllocationGuard.h"
#include "tests/support/FamiliesRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

using namespace MV;

namespace {

constexpr double kRate = 48000.0;
constexpr int kDemon = 44000;

using Registry = MV::TEST::FamiliesRegistry<TAV::COMP::RegisterDistortions, TAV::COMP::RegisterStages>;

// Gives each test its own sound database in a fresh temporary folder, so presets saved by one run
// can't meet those of another. SetUp brings up the XML library and the file types first, then
// opens the database, and only then sets up item types and tag levels; a fatal assertion on the
// way ends it early.
class LibraryLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(GP::InitXmlLibrary(GP::kXmlLibraryVersion, GP::kBuildSeries | 1));
        ASSERT_TRUE(GP::InitStandardFileTypes());
        const GP::FileTypeBatch batch = GP::BeginFileTypeBatch();
        (void)SND::RegisterSoundFileType();
        (void)GP::EndFileTypeBatch(batch);
        // A writable array, because mkdtemp replaces the six X characters in place with the name
        // it created.
        char pattern[] = "/tmp/tolvar-library-load-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directories(folder / "Db");
        GP::FilePath db;
        db.SetDirectory(GP::Utf8ToWString((folder / "Db").string() + "/"), true);
        (void)DB::InitSoundDatabase(DB::kSoundDatabaseOwner,
                                    GP::FilePath(GP::Utf8ToWString((folder / "Db/tv4db").string())), db, db, false);
        DB::InitItemTypes();
        DB::EnsureTagLevelSets();
    }
    void TearDown() override {
        // The database is closed before its folder is deleted.
        DB::ExitSoundDatabase();
        std::filesystem::remove_all(folder);
        GP::ExitXmlLibrary();
    }
    std::filesystem::path folder;
};

} // namespace

TEST_F(LibraryLoad, PresetsLoadedByALibraryThreadWhileTheAudioRunsNeitherAllocateNorWaitThreads) {
    // Declared before the manager that is handed it, so it is destroyed after the manager.
    TAV::AUDIO::TolvarAudioClassTV instrument;
    auto owned = std::make_unique<TAV::AUDIO::DatabaseRackModel>(std::make_unique<Registry>());
    // Taken before the move below: moving the unique_ptr hands over ownership but leaves the model
    // at the same address.
    TAV::AUDIO::DatabaseRackModel& rack = *owned;
    instrument.SetRackModel(std::move(owned));
    ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
    instrument.SetSampleRate(kRate);
    const std::u16string db = GP::Utf8ToWString((folder / "Db/").string());
    PM::MGR::TV4BrowserManager manager(db + u"tv4db", db, db, GP::Utf8ToWString((folder / "Sounds/").string()),
                                       GP::Utf8ToWString((folder / "Component Presets/").string()));
    manager.CreateController(instrument);
    manager.SetDatabase(&rack.GetDatabase());

    ASSERT_NE(rack.InsertComponent(kDemon), nullptr);
    ASSERT_NE(rack.InsertComponent(kDemon), nullptr);
    // Saved with two components in the rack; a third goes in before the next save, so the
    // component count alone tells which preset is loaded.
    const DB::Item twoDemons = manager.SaveRackAsNewPreset(u"Two Demons", nullptr);
    ASSERT_TRUE(twoDemons.IsValid()) << GP::WStringToUtf8(manager.GetLastError());
    ASSERT_NE(rack.InsertComponent(kDemon), nullptr);
    const DB::Item threeDemons = manager.SaveRackAsNewPreset(u"Three Demons", nullptr);
    ASSERT_TRUE(threeDemons.IsValid());
    instrument.RebuildChain();
    ASSERT_TRUE(instrument.WaitUntilSettled(5000));
    instrument.Activate();

    auto phrase = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
    // Exactly one second, 48000 samples, whatever length the phrase came in.
    phrase.resize(static_cast<std::size_t>(kRate));
    std::atomic<bool> done{false};
    std::atomic<std::size_t> allocations{0};
    std::atomic<long> longestBlockMicros{0};
    std::thread audio([&] {
        // Allocated before the loop, outside the guard's scope, so that they don't count.
        std::vector<float> left(256), right(256);
        DSP::TransportInfo transport;
        std::size_t at = 0;
        // No pause between blocks: rendering runs back to back, so the loads meet as many blocks
        // as possible.
        while (!done.load()) {
            const float* in[1] = {phrase.data() + at};
            float* outs[2] = {left.data(), right.data()};
            const auto start = std::chrono::steady_clock::now();
            {
                const TEST::AllocationGuard guard;
                instrument.Render(in, outs, 256, {}, transport);
                // Read while the guard is still alive, and added up over the blocks.
                allocations += guard.Count();
            }
            const long took = static_cast<long>(
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
                    .count());
            // Separate load and store are enough, as this thread is the sole writer.
            if (took > longestBlockMicros.load()) longestBlockMicros.store(took);
            // Keeps a whole block readable from any position: after 47616 comes 47872 % 47744 =
            // 128, and the highest possible start, 47743, ends at sample 47998.
            at = (at + 256) % (phrase.size() - 256);
        }
    });
    std::atomic<int> loaded{0};
    std::thread library([&] {
        // Even rounds load two demons, odd ones three, so the last round, i = 5, leaves three and
        // the one before it two.
        for (int i = 0; i < 6; ++i)
            if (manager.LoadPresetItem(i % 2 == 0 ? twoDemons : threeDemons)) ++loaded;
    });
    for (int i = 0; i < 4; ++i) {
        std::vector<std::byte> state;
        // A non-fatal check: returning here with both threads still joinable would terminate the
        // program.
        EXPECT_TRUE(instrument.WriteState(state));
    }
    // The audio thread is stopped last, so it is still rendering while the final load settles.
    library.join();
    EXPECT_TRUE(instrument.WaitUntilSettled(5000));
    done.store(true);
    audio.join();

    EXPECT_EQ(loaded.load(), 6);
    EXPECT_EQ(allocations.load(), 0u);
    // The audio thread never waited for a load: a block takes what a block takes (a loose bound for loaded CI).
    EXPECT_LT(longestBlockMicros.load(), 200000);
    EXPECT_EQ(rack.GetRack().CountUserComponents(), 3);
    EXPECT_EQ(instrument.GetCurrentPreset().name, u"Three Demons");
    // The history holds the last load alone; undoing it gives the rack before it.
    PM::UndoBuffer& history = *rack.GetUndoBuffer();
    // One step, although three insertions and five other loads came before.
    EXPECT_EQ(history.UndoStepCount(), 1);
    ASSERT_TRUE(history.Undo());
    // Two components are what round i = 4 had loaded.
    EXPECT_EQ(rack.GetRack().CountUserComponents(), 2);
}
