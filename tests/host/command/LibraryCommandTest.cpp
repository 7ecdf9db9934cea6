// The sound library with the real instrument: a rack stored as a preset, found again, loaded into a new instance as
// one undo step, rendering what the rack it came from rendered; and the command that drives the same from a shell.

#include "dsp/synthesis/GuitarPhrase.h"
#include "engine/components/DatabaseRackModel.h"
#include "gp/text/Convert.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/AudioFiles.h"
#include "host/command/Library.h"
#include "host/command/OfflineRender.h"
#include "host/command/RackRecipe.h"
#include "host/command/SoundFiles.h"
#include "presets/browser/BrowserResults.h"
#include "presets/browser/TV4BrowserManager.h"
#include "presets/store/SoundDatabase.h"
#include "rack/undo/UndoBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace MV;

namespace {

// This is the rate of the phrase, the instruments and the render alike. As a sample count it is
// also one second, which is how SetUp uses it.
constexpr double kRate = 48000.0;

class LibraryCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the six X's, so this has to be a writable
        // array and is read only after the call.
        char pattern[] = "/tmp/tolvar-library-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // The library lives in the user's data folder: a folder of the test's own.
        const char* old = std::getenv("XDG_DATA_HOME");
        // The value is copied because setenv may invalidate the pointer getenv gave. The flag
        // beside it tells a variable that was unset from one that was set but empty.
        if (old) oldDataHome = old;
        hadDataHome = old != nullptr;
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        ASSERT_TRUE(HOST::StartLibraries());
        HOST::RegisterCommandFileTypes();
        phrase = DSP::MakeGuitarPhrase({.sampleRate = static_cast<float>(kRate)});
        phrase.resize(static_cast<std::size_t>(kRate)); // one second is enough to hear the rack
    }
    // The libraries stop while their folder still exists, and the folder goes last. Instances made
    // in a test body are gone by then, since gtest calls this after the body returns.
    void TearDown() override {
        HOST::StopLibraries();
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        std::filesystem::remove_all(folder);
    }

    // The rack model goes in before Initialize. The checks are EXPECT because ASSERT returns
    // without a value and would not compile in a function that returns one.
    static std::unique_ptr<TAV::AUDIO::TolvarAudioClassTV> NewInstance() {
        auto instrument = std::make_unique<TAV::AUDIO::TolvarAudioClassTV>();
        instrument->SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue()));
        EXPECT_TRUE(instrument->Initialize(nullptr, {1, 2}));
        instrument->SetSampleRate(kRate);
        return instrument;
    }
    // The unchecked cast holds because NewInstance gives each instrument a DatabaseRackModel; with
    // another kind of model it would be undefined.
    static TAV::AUDIO::DatabaseRackModel& Model(TAV::AUDIO::TolvarAudioClassTV& instrument) {
        return static_cast<TAV::AUDIO::DatabaseRackModel&>(*instrument.GetRackModel());
    }
    // Plays the phrase as a single input channel and keeps the first output channel. Without any
    // output it gives an empty vector, so a failed render shows up as a wrong size instead of an
    // access out of range.
    std::vector<float> Render(TAV::AUDIO::TolvarAudioClassTV& instrument) {
        std::vector<std::vector<float>> out;
        std::u16string error;
        EXPECT_TRUE(HOST::RenderOffline(instrument, {phrase}, kRate, {}, out, error)) << GP::WStringToUtf8(error);
        return out.empty() ? std::vector<float>{} : out[0];
    }
    // The listing is replaced on each call, refused or not, so a test sees the text of the last
    // command alone.
    bool Run(HOST::LibraryArguments a, std::string& listing, std::string& error) {
        std::ostringstream out;
        const bool ok = HOST::RunLibrary(a, out, error);
        listing = out.str();
        return ok;
    }

    std::filesystem::path folder;
    std::string oldDataHome;
    bool hadDataHome = false;
    std::vector<float> phrase;
};

// Keeps the order of the results, which is what the tests compare. An item whose name cannot be
// read still takes its place in the list, so the comparison notices it.
std::vector<std::u16string> Names(PM::MGR::TV4BrowserManager& manager, const PM::MGR::TV4BrowserQueryResults& r) {
    std::vector<std::u16string> names;
    for (const auto& entry : r.Entries()) {
        std::u16string name;
        (void)manager.GetItemString(entry.item, PM::MGR::ItemKey::Name, name);
        names.push_back(name);
    }
    return names;
}

} // namespace

TEST_F(LibraryCommand, ARackStoredFoundAndLoadedIntoANewInstanceSoundsTheSame) {
    DB::InitSoundDatabaseForApp();
    std::vector<float> original;
    {
        // The inner scope destroys this instance before the database is closed; only the rendered
        // samples outlive it.
        auto source = NewInstance();
        std::string error;
        ASSERT_TRUE(HOST::ApplyRecipe(Model(*source), {.add = {"Lead 800"}, .set = {}}, error)) << error;
        original = Render(*source);
        PM::MGR::TV4BrowserManager* manager = source->GetBrowserManager();
        ASSERT_NE(manager, nullptr);
        DB::TagPath lead;
        lead.SetRoot(DB::kRackPresetRoot);
        lead.SetFirstLevel(u"Amps");
        lead.SetSecondLevel(u"Lead");
        ASSERT_TRUE(manager->SaveRackAsNewPreset(u"Scream", &lead).IsValid())
            << GP::WStringToUtf8(manager->GetLastError());
        // Saved second although it sorts first by name, so that sorting by name and by preset
        // order must give different lists below.
        ASSERT_TRUE(manager->SaveRackAsNewPreset(u"Another", &lead).IsValid());
        EXPECT_EQ(source->IsRackModified(), 0);
    }
    DB::ExitSoundDatabaseForApp();

    // The library is opened again, as by the next start of the host.
    DB::InitSoundDatabaseForApp();
    auto target = NewInstance();
    PM::MGR::TV4BrowserManager& manager = *target->GetBrowserManager();
    DB::TagPath lead;
    lead.SetRoot(DB::kRackPresetRoot);
    lead.SetFirstLevel(u"Amps");
    lead.SetSecondLevel(u"Lead");
    PM::MGR::TV4BrowserQueryResults byName;
    EXPECT_EQ(PM::MGR::QueryTagPath(lead, byName, PM::MGR::ResultSort::NameAscending), 2);
    EXPECT_EQ(Names(manager, byName), (std::vector<std::u16string>{u"Another", u"Scream"}));
    PM::MGR::TV4BrowserQueryResults byOrder;
    (void)PM::MGR::QueryTagPath(lead, byOrder, PM::MGR::ResultSort::PresetOrder);
    EXPECT_EQ(Names(manager, byOrder), (std::vector<std::u16string>{u"Scream", u"Another"}));
    EXPECT_TRUE(manager.RackPresetNameExists(u"Scream"));

    // Rendered before anything is loaded. It proves that the preset changes the sound, and it is
    // what undo has to bring back.
    const std::vector<float> empty = Render(*target);
    // Entry 0 in preset order is Scream, the first one saved, and the current preset's name is
    // checked against that.
    ASSERT_TRUE(manager.LoadPresetItem(byOrder[0].item)) << GP::WStringToUtf8(manager.GetLastError());
    const std::vector<float> loaded = Render(*target);
    ASSERT_EQ(loaded.size(), original.size());
    // Samples are compared exactly, without a tolerance: a stored and reloaded rack must compute
    // the same values.
    EXPECT_EQ(loaded, original);
    EXPECT_NE(loaded, empty);
    EXPECT_EQ(target->GetCurrentPreset().name, u"Scream");

    // The load is one step of the history, and undoing it brings the empty rack back.
    PM::UndoBuffer& history = *Model(*target).GetUndoBuffer();
    EXPECT_EQ(history.UndoStepCount(), 1);
    EXPECT_EQ(history.UndoName(), u"Load Preset");
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Render(*target), empty);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Render(*target), original);

    // The host's project state carries the current preset: an instance restored from it shows the same one.
    std::vector<std::byte> project;
    // Written after the redo, so the state holds the loaded preset and not the empty rack.
    ASSERT_TRUE(target->WriteState(project));
    auto restored = NewInstance();
    std::u16string error;
    ASSERT_TRUE(restored->ReadState(project, error)) << GP::WStringToUtf8(error);
    EXPECT_EQ(restored->GetCurrentPreset().name, u"Scream");
    EXPECT_EQ(Render(*restored), original);
    // Both instances go before the database closes. The references to the browser manager and the
    // history point into target and are not used after this.
    restored.reset();
    target.reset();
    DB::ExitSoundDatabaseForApp();
}

// Each command works on what the ones before it left in the library, so their order matters.
TEST_F(LibraryCommand, TheCommandStoresListsRenamesAndPlaysPresets) {
    {
        auto instrument = NewInstance();
        std::string error;
        ASSERT_TRUE(HOST::ApplyRecipe(Model(*instrument), {.add = {"Tape Echo"}, .set = {}}, error)) << error;
        ASSERT_TRUE(HOST::SaveSound(*instrument, (folder / "echo.vsd").string(), error)) << error;
    }
    std::string listing, error;
    ASSERT_TRUE(Run({.tag = "FX/Echo", .sound = (folder / "echo.vsd").string(), .storeAs = "Slap"}, listing, error))
        << error;
    // Finds Slap by a part of its name in another case.
    ASSERT_TRUE(Run({.find = "sla"}, listing, error)) << error;
    // The second column is empty here. The last one names the tag and its parent, which is why
    // asking for FX alone finds the preset too.
    EXPECT_EQ(listing, "Slap\t\tFX, FX/Echo\n");
    ASSERT_TRUE(Run({.tag = "FX", .byOrder = true}, listing, error)) << error;
    EXPECT_EQ(listing, "Slap\t\tFX, FX/Echo\n");
    // A tag without presets is no error: the command succeeds and lists nothing.
    ASSERT_TRUE(Run({.tag = "Amps"}, listing, error)) << error;
    EXPECT_EQ(listing, "");

    // Refused: a name taken, a name that is no file name, a preset the library does not have, a bad tag.
    EXPECT_FALSE(Run({.sound = (folder / "echo.vsd").string(), .storeAs = "Slap"}, listing, error));
    EXPECT_NE(error.find("exists already"), std::string::npos) << error;
    // The hex escape ends before the n, which is no hex digit, so the name contains one control
    // character.
    EXPECT_FALSE(Run({.renameFrom = "Slap", .renameTo = "bad\x01name"}, listing, error));
    EXPECT_FALSE(Run({.renameFrom = "Nobody", .renameTo = "Else"}, listing, error));
    EXPECT_FALSE(Run({.tag = "a/b/c/d"}, listing, error));

    ASSERT_TRUE(Run({.renameFrom = "Slap", .renameTo = "Slap Back"}, listing, error)) << error;
    EXPECT_EQ(listing, "Slap Back\t\tFX, FX/Echo\n");

    const std::filesystem::path in = folder / "in.wav";
    HOST::AudioData data;
    data.sampleRate = kRate;
    data.channels = {phrase};
    ASSERT_TRUE(HOST::WriteFloatWav(in.string(), data, error)) << error;
    ASSERT_TRUE(
        Run({.load = "Slap Back", .input = in.string(), .output = (folder / "out.wav").string()}, listing, error))
        << error;
    EXPECT_TRUE(std::filesystem::exists(folder / "out.wav"));

    // A folder of sound files taken in, once.
    std::filesystem::create_directory(folder / "pack");
    // The preset takes its name from the file. The content equals that of the preset stored above,
    // yet it counts as new.
    std::filesystem::copy_file(folder / "echo.vsd", folder / "pack" / "Echo Pack.vsd");
    ASSERT_TRUE(Run({.importFrom = (folder / "pack").string()}, listing, error)) << error;
    EXPECT_EQ(listing, "imported 1, left 0\nEcho Pack\t\tImport\nSlap Back\t\tFX, FX/Echo\n");
    ASSERT_TRUE(Run({.importFrom = (folder / "pack").string()}, listing, error)) << error;
    EXPECT_EQ(listing.substr(0, listing.find('\n')), "imported 0, left 1");
}
