// The built bundle's factory sounds reach a new user's library: copied once into the user's sounds folder, taken by
// the next instance with their tags, found by tag, loaded and played. A second start copies nothing, a factory sound
// the user deleted stays deleted, and a file of the user's own under a factory sound's name is kept.

#include "host/catalogue/FactorySounds.h"
#include "dsp/synthesis/GuitarPhrase.h"
#include "gp/settings/Registry.h"
#include "host/catalogue/Catalogue.h"
#include "host/command/AudioFiles.h"
#include "host/command/Library.h"
#include "host/command/SoundFiles.h"
#include "host/lv2/PluginKinds.h"
#include "presets/browser/FactoryContent.h"

#include "tests/host/support/LilvRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace MV;

namespace {

namespace fs = std::filesystem;

class FactorySounds : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/tolvar-factory-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        const char* old = std::getenv("XDG_DATA_HOME");
        hadDataHome = old != nullptr;
        if (old) oldDataHome = old;
        ::setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        if (const char* config = std::getenv("XDG_CONFIG_HOME")) oldConfigHome = config;
        ASSERT_TRUE(HOST::StartLibraries());
        ASSERT_TRUE(HOST::OpenApplicationSettings());
        HOST::RegisterCommandFileTypes();
        (void)GP::DeleteRegistryValue(HOST::kFactorySoundsSetting, false);
        sounds = folder / "data" / "Morvane" / "Tolvar" / "Sounds";
        for (const auto& entry : fs::directory_iterator(fs::path(TOLVAR_BUNDLE_DIR) / "Sounds"))
            if (entry.path().extension() == ".vsd") ++shipped;
    }
    void TearDown() override {
        (void)GP::DeleteRegistryValue(HOST::kFactorySoundsSetting, false);
        HOST::StopLibraries();
        if (hadDataHome)
            ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
        if (!oldConfigHome.empty()) ::setenv("XDG_CONFIG_HOME", oldConfigHome.c_str(), 1);
        fs::remove_all(folder);
    }
    std::string Library(HOST::LibraryArguments arguments) {
        std::ostringstream out;
        std::string error;
        EXPECT_TRUE(HOST::RunLibrary(arguments, out, error)) << error;
        return out.str();
    }

    fs::path folder, sounds;
    std::string oldDataHome, oldConfigHome;
    bool hadDataHome = false;
    int shipped = 0;
};

TEST_F(FactorySounds, ANewUsersLibraryListsThemByTagAndEachLoadsAndPlays) {
    ASSERT_GE(shipped, 60) << "the bundle holds the factory sounds";
    // A sound of the user's own under a factory sound's name.
    fs::create_directories(sounds);
    std::ofstream(sounds / "Glass Tweed.vsd") << "mine";

    const HOST::FactorySoundsTaken first = HOST::TakeFactorySounds(TOLVAR_BUNDLE_DIR);
    EXPECT_TRUE(first.taken);
    EXPECT_EQ(first.copied, shipped - 1);
    EXPECT_EQ(first.kept, 1);
    std::ifstream mine(sounds / "Glass Tweed.vsd");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");

    // The next instance takes them in, filed under each of their tag paths.
    const std::string clean = Library({.tag = "Clean/Vintage"});
    EXPECT_NE(clean.find("Delight Clean\tTolvar Factory\t"), std::string::npos) << clean;
    EXPECT_NE(clean.find("Clean/Vintage/Tweed Delight"), std::string::npos) << clean;
    EXPECT_NE(clean.find("Amps/Tweed Delight/Clean"), std::string::npos) << clean;
    EXPECT_EQ(clean.find("Modern Metal"), std::string::npos) << clean;
    const std::string amps = Library({.tag = "Amps"});
    for (const char* name : {"Modern Metal\t", "Bass Pro Clean\t", "Chorus Clean\t"})
        EXPECT_NE(amps.find(name), std::string::npos) << name;
    EXPECT_EQ(amps.find("Frozen Lake"), std::string::npos);
    EXPECT_EQ(amps.find("Glass Tweed"), std::string::npos) << "the user's own file is no sound";

    // Loaded from the library and played, as a user picks it in the browser.
    const std::string in = (folder / "phrase.wav").string(), out = (folder / "out.wav").string();
    HOST::AudioData phrase;
    phrase.sampleRate = 48000.0;
    phrase.channels.push_back(DSP::MakeGuitarPhrase({}));
    phrase.channels[0].resize(48000 * 2);
    std::string error;
    ASSERT_TRUE(HOST::WriteFloatWav(in, phrase, error)) << error;
    for (const char* name : {"Modern Metal", "Wet Dry Wet", "Bass Pro Funk"}) {
        SCOPED_TRACE(name);
        (void)Library({.load = name, .input = in, .output = out});
        HOST::AudioData played;
        ASSERT_TRUE(HOST::ReadAudioFile(out, played, error)) << error;
        double sum = 0;
        for (float v : played.channels[0])
            sum += static_cast<double>(v) * v;
        EXPECT_GT(10.0 * std::log10(sum / static_cast<double>(played.channels[0].size()) + 1e-20), -40.0);
    }

    // A factory sound the user deleted stays deleted at the next start.
    fs::remove(sounds / "Delight Clean.vsd");
    const HOST::FactorySoundsTaken again = HOST::TakeFactorySounds(TOLVAR_BUNDLE_DIR);
    EXPECT_TRUE(again.taken);
    EXPECT_EQ(again.copied, 0);
    EXPECT_FALSE(fs::exists(sounds / "Delight Clean.vsd"));
}

TEST_F(FactorySounds, ABundleWithoutThemMarksNothingSoThatTheNextStartTriesAgain) {
    const HOST::FactorySoundsTaken none = HOST::TakeFactorySounds((folder / "no-bundle").string());
    EXPECT_FALSE(none.taken);
    EXPECT_EQ(none.copied, 0);
    EXPECT_EQ(HOST::TakeFactorySounds(TOLVAR_BUNDLE_DIR).copied, shipped);
}

// A restore asked for on the settings page: the next start puts every shipped sound back, over the user's changed
// copy and where the user deleted one, leaves the user's own sounds, and marks the library for the rescan that drops
// the tags left unused. The start after that copies nothing again.
TEST_F(FactorySounds, ARequestedRestorePutsTheShippedSoundsBackOnceAndKeepsTheUsersOwn) {
    ASSERT_TRUE(HOST::TakeFactorySounds(TOLVAR_BUNDLE_DIR).taken);
    std::ofstream(sounds / "Glass Tweed.vsd", std::ios::trunc) << "changed";
    fs::remove(sounds / "Delight Clean.vsd");
    std::ofstream(sounds / "My Own.vsd") << "mine";
    EXPECT_EQ(HOST::TakeFactorySounds(TOLVAR_BUNDLE_DIR).copied, 0) << "no restore asked for yet";

    ASSERT_TRUE(GP::WriteRegistryBool(PM::MGR::kRestoreFactoryContentSetting, true));
    const HOST::FactorySoundsTaken restored = HOST::TakeFactorySounds(TOLVAR_BUNDLE_DIR);
    EXPECT_TRUE(restored.restored);
    EXPECT_EQ(restored.copied, shipped);
    EXPECT_TRUE(fs::exists(sounds / "Delight Clean.vsd"));
    EXPECT_EQ(fs::file_size(sounds / "Glass Tweed.vsd"),
              fs::file_size(fs::path(TOLVAR_BUNDLE_DIR) / "Sounds" / "Glass Tweed.vsd"));
    std::ifstream mine(sounds / "My Own.vsd");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(mine), {}), "mine");
    const auto flag = [](std::string_view name) {
        bool on = false;
        (void)GP::ReadRegistryBool(name, false, on);
        return on;
    };
    EXPECT_FALSE(flag(PM::MGR::kRestoreFactoryContentSetting));
    EXPECT_TRUE(flag(PM::MGR::kFactoryContentRestoredSetting));
    EXPECT_TRUE(flag("RescanDatabase"));
    EXPECT_EQ(HOST::TakeFactorySounds(TOLVAR_BUNDLE_DIR).copied, 0);
    (void)GP::DeleteRegistryValue(PM::MGR::kFactoryContentRestoredSetting, false);
    (void)GP::DeleteRegistryValue("RescanDatabase", false);
}

// The same road through the module as a host loads it: the first instance a new user makes takes them in.
TEST_F(FactorySounds, TheFirstInstanceAHostMakesFilesThemInTheLibrary) {
    // A new user: settings of their own too, which the module reads when it opens.
    ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    {
        MV::TEST::World world;
        MV::TEST::Urids urids;
        const HOST::PluginKind& kind = HOST::kPluginKinds[0];
        MV::TEST::Instance instance(world.Find(kind.uri), kind, urids);
        ASSERT_NE(instance.instance, nullptr);
    }
    int copied = 0;
    for (const auto& entry : fs::directory_iterator(sounds))
        copied += entry.path().extension() == ".vsd" ? 1 : 0;
    EXPECT_EQ(copied, shipped);
    const std::string lead = Library({.tag = "Lead"});
    EXPECT_NE(lead.find("Woman Tone\t"), std::string::npos) << lead;
}

} // namespace
