// A sound saved over and over by a process that is killed at random moments in the middle of it: after every kill
// the file reads back as one of the two sounds, whole, and the temporary file the dead save left goes with the next
// save of the same file.

#include "presets/sound/PresetFormatVSD.h"
#include "tests/presets/PresetsTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace MV;
using MV::PM::PRS::PresetFormatVSD;
using MV::SND::SoundResult;

namespace {

// A sound whose preset tree carries `bulk` components, so that its save takes long enough to be caught in it.
void Fill(PresetFormatVSD& sound, const std::string& name, int bulk) {
    std::string components;
    std::uint32_t seed = static_cast<std::uint32_t>(bulk) * 2654435761u;
    for (int i = 0; i < bulk; ++i) {
        seed = seed * 1664525u + 1013904223u;
        components += "<component id=\"" + std::to_string(seed >> 8) + "\"/>";
    }
    GP::XmlDocument state;
    ASSERT_TRUE(PresetsTest::ParseText(state, "<tv-instrument-chunk version=\"4\"><rack><non-fix-components>" +
                                                  components + "</non-fix-components></rack><metadata preset-name=\"" +
                                                  name + "\"/></tv-instrument-chunk>"));
    ASSERT_TRUE(sound.SetFromInstrumentState(state));
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

} // namespace

TEST(SoundSaveKilled, TheFileIsAlwaysTheOldOrTheNewSoundAndDeadTemporariesAreCleared) {
    char pattern[] = "/tmp/presets-killed-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const GP::FilePath path(PresetsTest::U(folder + "/Gig.vsd"));

    PresetFormatVSD small, large;
    Fill(small, "Small", 20);
    Fill(large, "Large", 20000);
    // Each sound's tree as a save that nothing interrupted gives it back.
    auto savedTree = [&](PresetFormatVSD& sound) {
        PresetFormatVSD back;
        EXPECT_EQ(sound.SaveToFile(path), SoundResult::Ok);
        EXPECT_EQ(back.ReadFromFile(path), SoundResult::Ok);
        return PresetsTest::Text(back.presetTree.document);
    };
    const std::string largeTree = savedTree(large);
    const std::string smallTree = savedTree(small);

    std::mt19937 random(2026);
    constexpr int kKills = 60;
    int caughtInASave = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            alarm(30); // never outlives a parent that died
            for (;;) {
                if (large.SaveToFile(path) != SoundResult::Ok || small.SaveToFile(path) != SoundResult::Ok) _exit(3);
            }
        }
        usleep(1000 + random() % 40000);
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child failed on its own, status " << status;

        PresetFormatVSD back;
        ASSERT_EQ(back.ReadFromFile(path), SoundResult::Ok) << "kill " << kill;
        const std::string tree = PresetsTest::Text(back.presetTree.document);
        if (back.soundInfo.name == u"Small")
            EXPECT_EQ(tree, smallTree) << "kill " << kill;
        else if (back.soundInfo.name == u"Large")
            EXPECT_EQ(tree, largeTree) << "kill " << kill;
        else
            ADD_FAILURE() << "kill " << kill << ": neither sound";
        // The dead save's temporary file at most, beside the sound.
        const std::vector<std::string> names = Entries(folder);
        EXPECT_LE(names.size(), 2u) << "kill " << kill;
        if (names.size() == 2) ++caughtInASave;
    }
    EXPECT_GT(caughtInASave, kKills / 4) << "the kills should land inside saves";

    // The next save clears what the last dead one left.
    ASSERT_EQ(small.SaveToFile(path), SoundResult::Ok);
    EXPECT_EQ(Entries(folder), std::vector<std::string>{"Gig.vsd"});
    std::filesystem::remove_all(folder);
}
