// The built bundle in a digital audio workstation: Ardour's headless Lua shell, on its dummy backend, puts each
// plug-in on a track with a sound from a preset, automates one of its knobs through an automation port, bounces the
// plug-in's output, saves the project, reopens it and bounces it again. Both bounces must be the same audio, and the
// automated swell must be heard in them.

#include "host/command/AudioFiles.h"
#include "host/lv2/PluginKinds.h"
#include "tests/host/support/HostTools.h"
#include "tests/host/support/SoundPresets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace MV;

namespace {

constexpr double kRate = 48000.0;
// The preset's Volume, the knob the project automates: automation port 2, Ardour's parameter 3 (its first two are
// the enable switch and the latency report). The rack's fixed stages take no automation slots; the pedal's
// automatable knobs take them in order, from its power switch on.
constexpr int kVolumeParameter = 3;
constexpr float kStoredVolume = 0.5f;
constexpr double kSettleSeconds = 0.1;

// What the script printed after a tag, a line each.
std::vector<std::string> Printed(const std::string& log, const std::string& tag) {
    std::ifstream in(log);
    std::vector<std::string> values;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(tag + " ", 0) == 0) values.push_back(line.substr(tag.size() + 1));
    return values;
}

double Rms(const std::vector<float>& x, double fromSeconds, double toSeconds) {
    const auto from = static_cast<std::size_t>(fromSeconds * kRate);
    const auto to = std::min(x.size(), static_cast<std::size_t>(toSeconds * kRate));
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

class Ardour : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TEST::OnPath("ardour7-lua"))
            GTEST_SKIP() << "ardour7-lua is not installed (tools/setup installs Debian's ardour)";
        if (TEST::kSanitizedModule) GTEST_SKIP() << "a sanitized module does not load into an uninstrumented host";
        ASSERT_TRUE(libraries.started);
    }
    const TEST::HostLibraries libraries;
};

} // namespace

TEST_F(Ardour, AnAutomatedProjectSoundsTheSameAfterItIsSavedAndReopened) {
    TEST::ScratchFolder folder("tolvar-ardour");
    TEST::SoundPresets presets;
    std::string error;
    ASSERT_TRUE(TEST::MakeSoundPresets(folder.path, presets, error)) << error;

    // Ardour keeps its configuration, caches and data in the scratch folder (the instances it runs would otherwise
    // fill the test process's sound library with their factory sounds), and finds the bundle and the presets by path.
    const std::string environment =
        "env HOME=" + folder.path + " XDG_CONFIG_HOME=" + folder.path + "/config" + " XDG_CACHE_HOME=" + folder.path +
        "/cache XDG_DATA_HOME=" + folder.path +
        "/data LV2_PATH=" + std::filesystem::path(TOLVAR_BUNDLE_DIR).parent_path().string() + ":" + presets.lv2Folder +
        " ";
    const std::string script = std::string(TOLVAR_SOURCE_DIR) + "/tests/host/ardour/project.lua";

    for (const auto& kind : HOST::kPluginKinds) {
        SCOPED_TRACE(kind.uri);
        const std::string project = folder.path + "/project-" + kind.symbol;
        const std::string make = folder.path + "/" + kind.symbol + "-make.log";
        const std::string reopen = folder.path + "/" + kind.symbol + "-reopen.log";
        std::ostringstream command;
        command << environment << "timeout 120 ardour7-lua " << script << " make " << project << " " << kind.uri << " "
                << kind.inputs << " " << presets.label << " " << kVolumeParameter << " " << kStoredVolume << " >"
                << make << " 2>&1";
        ASSERT_EQ(TEST::RunShell(command.str()), 0) << TEST::ReadLogs(folder.path);
        ASSERT_EQ(TEST::RunShell(environment + "timeout 120 ardour7-lua " + script + " reopen " + project + " >" +
                                 reopen + " 2>&1"),
                  0)
            << TEST::ReadLogs(folder.path);

        // The bounces, a file per channel.
        struct Take {
            std::string what;
            std::vector<float> before, after;
        };
        std::vector<Take> takes;
        const auto before = Printed(make, "RENDER render-a");
        const auto after = Printed(reopen, "RENDER render-b");
        ASSERT_EQ(before.size(), static_cast<std::size_t>(kind.outputs)) << TEST::ReadLogs(folder.path);
        ASSERT_EQ(after.size(), before.size()) << TEST::ReadLogs(folder.path);
        for (std::size_t c = 0; c < before.size(); ++c) {
            HOST::AudioData a, b;
            ASSERT_TRUE(HOST::ReadAudioFile(before[c], a, error)) << error;
            ASSERT_TRUE(HOST::ReadAudioFile(after[c], b, error)) << error;
            ASSERT_EQ(a.channels.size(), 1u);
            ASSERT_EQ(b.channels.size(), 1u);
            takes.push_back({"bounce, channel " + std::to_string(c), a.channels[0], b.channels[0]});
        }

        for (const Take& take : takes) {
            SCOPED_TRACE(take.what);
            const auto& x = take.before;
            const auto& y = take.after;
            ASSERT_EQ(x.size(), static_cast<std::size_t>(2 * kRate));
            ASSERT_EQ(y.size(), x.size());
            // Each render starts as the input gate, which starts on, opens on the signal. Between renders the
            // engine runs the plug-in on silence for as long as the wall clock says, and the gate's detector falls
            // all that while, so the gate may open a little otherwise; from then on the renders are the same to
            // the sample.
            const auto settled = static_cast<std::size_t>(kSettleSeconds * kRate);
            float early = 0.0f, late = 0.0f;
            for (std::size_t i = 0; i < x.size(); ++i) {
                float& worst = i < settled ? early : late;
                worst = std::max(worst, std::abs(x[i] - y[i]));
            }
            EXPECT_LT(early, 1e-2f) << "the reopened project starts otherwise";
            EXPECT_LT(late, 1e-6f) << "the reopened project sounds otherwise";
            // The lane swells the Volume from half to near full and back: the pedal plays it, 6 dB and more.
            const double flat = Rms(x, 0.1, 0.4);
            EXPECT_GT(flat, 1e-3) << "silent";
            EXPECT_GT(Rms(x, 0.9, 1.1), 2.0 * flat) << "the automation is not heard";
            EXPECT_NEAR(Rms(x, 1.6, 1.9), flat, 0.1 * flat) << "the knob did not come back";
        }
    }
}
