// The command's banks: a sound stored as a preset into a bank file, listed, and the bank deleted.

#include "engine/components/DatabaseRackModel.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/Banks.h"
#include "host/command/SoundFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

using namespace MV;

namespace {

// Each test gets a scratch folder holding one sound file, Warm Lead.vsd, saved from an instrument
// built in SetUp, and an empty banks folder beside it. The tests go through Run, which points
// RunBanks at that folder and hands back its printed text and error. Nothing but the bank files
// carries over from one Run to the next, so a test's later calls depend on what its earlier ones
// stored or removed.
class BanksCommand : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(HOST::StartLibraries());
        HOST::RegisterCommandFileTypes();
        char pattern[] = "/tmp/tolvar-banks-command-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        std::filesystem::create_directory(folder / "banks");
        TAV::AUDIO::TolvarAudioClassTV instrument;
        instrument.SetRackModel(std::make_unique<TAV::AUDIO::DatabaseRackModel>(HOST::MakeCatalogue()));
        ASSERT_TRUE(instrument.Initialize(nullptr, {1, 2}));
        std::string error;
        ASSERT_TRUE(HOST::SaveSound(instrument, (folder / "Warm Lead.vsd").string(), error)) << error;
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        HOST::StopLibraries();
    }
    // The arguments come by value, so setting the folder leaves the caller's copy alone and one
    // const set can be run twice. The listing is replaced on every call, also when the command
    // fails.
    bool Run(HOST::BankArguments a, std::string& listing, std::string& error) {
        a.folder = (folder / "banks").string();
        std::ostringstream out;
        const bool ok = HOST::RunBanks(a, out, error);
        listing = out.str();
        return ok;
    }
    std::filesystem::path folder;
};

} // namespace

TEST_F(BanksCommand, StoredSoundsFillTheBankFileInOrderAndGoWithIt) {
    std::string listing, error;
    const HOST::BankArguments store{.sound = (folder / "Warm Lead.vsd").string(), .bank = "Live: Set"};
    ASSERT_TRUE(Run(store, listing, error)) << error;
    // Storing the same sound again appends: the listing below shows it at positions 0 and 1.
    ASSERT_TRUE(Run(store, listing, error)) << error;
    // The colon becomes a space in the file name, next to the space already there, hence two.
    EXPECT_TRUE(std::filesystem::exists(folder / "banks" / "Live  Set.bnk"));
    ASSERT_TRUE(Run({}, listing, error)) << error;
    EXPECT_EQ(listing, "Live  Set\n    0  Warm Lead\n    1  Warm Lead\n");

    ASSERT_TRUE(Run({.find = "WARM"}, listing, error)) << error;
    EXPECT_EQ(listing, "Live  Set / 0: Warm Lead\nLive  Set / 1: Warm Lead\n");
    // A search without a match still succeeds, with an empty listing.
    ASSERT_TRUE(Run({.find = "nothing like it"}, listing, error)) << error;
    EXPECT_EQ(listing, "");

    // Removal takes the name as it was given when storing, colon included.
    ASSERT_TRUE(Run({.remove = "Live: Set"}, listing, error)) << error;
    EXPECT_EQ(listing, "");
    EXPECT_FALSE(std::filesystem::exists(folder / "banks" / "Live  Set.bnk"));
}

TEST_F(BanksCommand, RefusesWhatItCannotDoAndWritesNothing) {
    std::string listing, error;
    EXPECT_FALSE(Run({.sound = (folder / "Warm Lead.vsd").string(), .bank = ".."}, listing, error));
    EXPECT_NE(error.find("cannot be the name"), std::string::npos);
    EXPECT_FALSE(Run({.sound = (folder / "missing.vsd").string()}, listing, error));
    EXPECT_FALSE(Run({.remove = "None"}, listing, error));
    // Holds only because the sound file lies outside the banks folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder / "banks"));
}
