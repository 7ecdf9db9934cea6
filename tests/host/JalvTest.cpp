// The built bundle in a live host: Debian's jalv loads each plug-in on a dummy JACK server, runs it in the
// server's cycles, answers its console, plays a signal through it, takes a sound from a preset, follows a control
// and exits cleanly.

#include "host/command/AudioFiles.h"
#include "host/lv2/PluginKinds.h"
#include "tests/host/support/HostTools.h"
#include "tests/host/support/SoundPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

using MV::TEST::OnPath;

namespace {

constexpr bool kSanitized = MV::TEST::kSanitizedModule;

// The scripts' wait for their dummy server, exit 10 when it never answers. It is waited for again while it fails at
// once: a server that starts beside another may turn the first client away.
constexpr const char* kWaitForServer = R"(up=""
for i in $(seq 6); do
    jack_wait -w -t 10 >/dev/null 2>&1 && { up=1; break; }
    sleep 0.2
done
[ -n "$up" ] || exit 10
)";

double Rms(const std::vector<float>& x) {
    double sum = 0.0;
    for (float v : x)
        sum += static_cast<double>(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

} // namespace

TEST(Jalv, RunsEachPluginOnADummyJackServer) {
    for (const char* tool : {"jalv", "jackd", "jack_wait", "jack_lsp"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup installs jalv and jackd2)";
    if (kSanitized) GTEST_SKIP() << "a sanitized module does not load into an uninstrumented host";

    char pattern[] = "/tmp/tolvar-jalv-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // The server and each player are ended by their own process ids; the server's name is this run's alone.
    std::ofstream(folder + "/run.sh") << R"(set -u
folder="$1"
export LV2_PATH="$2"
export JACK_DEFAULT_SERVER="tolvar-test-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$folder/jackd.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT
)" << kWaitForServer << R"(shift 2
for uri in "$@"; do
    log="$folder/$(echo "$uri" | tr ':' '_').log"
    # jalv's console stays open until its ports were seen, however long a busy machine takes to get there.
    rm -f "$folder/seen"
    (sleep 1; echo controls; for i in $(seq 300); do [ -e "$folder/seen" ] && break; sleep 0.1; done; sleep 0.5) |
        timeout 60 jalv -n tolvar "$uri" >"$log" 2>&1 &
    player=$!
    ports=""
    for i in $(seq 300); do
        ports=$(jack_lsp 2>/dev/null | grep '^tolvar:out' || true)
        [ -n "$ports" ] && break
        sleep 0.1
    done
    touch "$folder/seen"
    [ -n "$ports" ] || exit 11
    wait $player || exit 12
    grep -q 'enabled = 1' "$log" || exit 13
done
exit 0
)";
    std::string command =
        "bash " + folder + "/run.sh " + folder + " " + std::filesystem::path(TOLVAR_BUNDLE_DIR).parent_path().string();
    for (const auto& kind : MV::HOST::kPluginKinds)
        command += std::string(" ") + kind.uri;
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string logs = MV::TEST::ReadLogs(folder);
    EXPECT_EQ(code, 0) << "10: no server, 11: no ports, 12: jalv failed, 13: no controls\n" << logs;
    std::filesystem::remove_all(folder);
}

TEST(Jalv, ShowsTheEditorOfEachPluginInItsWindow) {
    for (const char* tool : {"jalv.gtk3", "jackd", "jack_wait", "Xvfb", "xwininfo"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    if (kSanitized) GTEST_SKIP() << "a sanitized module does not load into an uninstrumented host";

    char pattern[] = "/tmp/tolvar-jalv-ui-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // A display server and a sound server of this run's own; each player is ended by its process id once the
    // editor's window (a child of the player's window, at the editor's size) is on the screen.
    std::ofstream(folder + "/run.sh") << R"SH(set -u
folder="$1"
export LV2_PATH="$2"
export JACK_DEFAULT_SERVER="tolvar-ui-test-$$"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$folder/display" 2>"$folder/xvfb.log" &
xserver=$!
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$folder/jackd.log" 2>&1 &
server=$!
trap 'kill $server $xserver 2>/dev/null; wait $server $xserver 2>/dev/null' EXIT
for i in $(seq 100); do [ -s "$folder/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$folder/display")"
)SH" << kWaitForServer << R"SH(shift 2
for uri in "$@"; do
    log="$folder/$(echo "$uri" | tr ':' '_').log"
    jalv.gtk3 -n tolvar "$uri" >"$log" 2>&1 &
    player=$!
    shown=""
    for i in $(seq 100); do
        shown=$(xwininfo -root -tree 2>/dev/null | grep -E '\(has no name\): \(\)  1003x(6[3-9][0-9]|7[0-9][0-9])' || true)
        [ -n "$shown" ] && break
        sleep 0.1
    done
    kill $player 2>/dev/null
    wait $player
    status=$?
    [ -n "$shown" ] || exit 11
    grep -q "UI: *urn:morvane:tolvar4:editor" "$log" || exit 12
    [ $status -eq 0 ] || [ $status -eq 143 ] || exit 13
done
exit 0
)SH";
    std::string command =
        "bash " + folder + "/run.sh " + folder + " " + std::filesystem::path(TOLVAR_BUNDLE_DIR).parent_path().string();
    for (const auto& kind : MV::HOST::kPluginKinds)
        command += std::string(" ") + kind.uri;
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    const std::string logs = MV::TEST::ReadLogs(folder);
    EXPECT_EQ(code, 0) << "10: no server, 11: no editor window, 12: jalv took another UI, 13: jalv failed\n" << logs;
    std::filesystem::remove_all(folder);
}

TEST(Jalv, PlaysASignalThroughEachPluginTakesAPresetAndFollowsItsKnob) {
    for (const char* tool : {"jalv", "jackd", "jack_wait", "jack_lsp", "jack_connect", "jack_metro", "jack_rec"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup installs jalv and jackd2)";
    if (kSanitized) GTEST_SKIP() << "a sanitized module does not load into an uninstrumented host";
    const MV::TEST::HostLibraries libraries;
    ASSERT_TRUE(libraries.started);
    MV::TEST::ScratchFolder scratch("tolvar-jalv-audio");
    const std::string& folder = scratch.path;
    MV::TEST::SoundPresets presets;
    std::string error;
    ASSERT_TRUE(MV::TEST::MakeSoundPresets(folder, presets, error)) << error;

    // A click track from the server's metronome into every input. Each take is a second of the outputs: the empty
    // rack, then the preset's drive pedal (jalv reads a preset's data once it has listed the presets), then the
    // pedal with its Volume, automation port 2, turned up from the console. The player reads its console from a
    // pipe held open until the takes are done, and is ended by its process id.
    std::ofstream(folder + "/run.sh")
        << R"SH(set -u
folder="$1"
export LV2_PATH="$2"
prefix="$3"
export JACK_DEFAULT_SERVER="tolvar-audio-test-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$folder/jackd.log" 2>&1 &
server=$!
pids=""
# The clients go first, and for good: one still closing when its server has gone would wait for it for ever.
trap 'kill $pids 2>/dev/null; sleep 0.2; kill -9 $pids 2>/dev/null; kill $server 2>/dev/null; wait $pids $server 2>/dev/null' EXIT
)SH" << kWaitForServer
        << R"SH(# The server's ports; a busy server does not always take a new client at once, so a failed listing is asked again.
ports() {
    for i in $(seq 50); do
        if list=$(jack_lsp 2>/dev/null); then
            printf '%s\n' "$list"
            return 0
        fi
        sleep 0.1
    done
    return 1
}
jack_metro -n click -b 300 -f 330 -A 0.25 -D 150 >"$folder/click.log" 2>&1 &
pids="$pids $!"
shift 3
for kind in "$@"; do
    uri="${kind%=*}"
    symbol="${kind#*=}"
    console="$folder/$symbol.console"
    mkfifo "$console"
    sleep 60 >"$console" &
    holder=$!
    jalv -n tolvar "$uri" <"$console" >"$folder/$symbol.log" 2>&1 &
    player=$!
    pids="$pids $holder $player"
    outputs=""
    for i in $(seq 50); do
        outputs=$(ports | grep '^tolvar:out' || true)
        [ -n "$outputs" ] && ports | grep -q '^click:' && break
        sleep 0.1
    done
    [ -n "$outputs" ] || exit 11
    inputs=$(ports | grep '^tolvar:in' || true)
    source=$(ports | grep '^click:' | head -n1 || true)
    [ -n "$inputs" ] && [ -n "$source" ] || exit 12
    for input in $inputs; do
        connected=""
        for i in $(seq 20); do
            jack_connect "$source" "$input" 2>/dev/null && { connected=1; break; }
            sleep 0.1
        done
        [ -n "$connected" ] || exit 12
    done
    take() {
        timeout 10 jack_rec -f "$folder/$symbol-$1.wav" -d 1 -b 32 $outputs >"$folder/$symbol-$1.rec" 2>&1 || exit 13
    }
    sleep 0.5
    take dry
    echo presets >"$console"
    sleep 0.3
    echo "preset $prefix$symbol" >"$console"
    sleep 1
    take preset
    echo "automation_2 = 1.0" >"$console"
    sleep 0.5
    take knob
    kill $holder
    wait $player || exit 14
done
exit 0
)SH";
    std::string command = "bash " + folder + "/run.sh " + folder + " " +
                          std::filesystem::path(TOLVAR_BUNDLE_DIR).parent_path().string() + ":" + presets.lv2Folder +
                          " " + presets.uriPrefix;
    for (const auto& kind : MV::HOST::kPluginKinds)
        command += std::string(" ") + kind.uri + "=" + kind.symbol;
    const int code = MV::TEST::RunShell(command);
    ASSERT_EQ(code, 0) << "10: no server, 11: no ports, 12: no connection, 13: no take, 14: jalv failed\n"
                       << MV::TEST::ReadLogs(folder);

    for (const auto& kind : MV::HOST::kPluginKinds) {
        SCOPED_TRACE(kind.uri);
        auto take = [&](const char* name) {
            MV::HOST::AudioData data;
            const std::string path = folder + "/" + kind.symbol + "-" + name + ".wav";
            EXPECT_TRUE(MV::HOST::ReadAudioFile(path, data, error)) << error;
            EXPECT_EQ(data.channels.size(), static_cast<std::size_t>(kind.outputs)) << path;
            return data;
        };
        const auto dry = take("dry"), preset = take("preset"), knob = take("knob");
        for (std::size_t c = 0; c < dry.channels.size() && c < preset.channels.size() && c < knob.channels.size();
             ++c) {
            // The click comes through the empty rack at unity (jack_metro's tone is a sine of amplitude 0.25, on
            // for three quarters of each beat), the pedal changes it, and its Volume knob raises it by 6 dB and more.
            EXPECT_NEAR(Rms(dry.channels[c]), 0.25 / std::sqrt(2.0) * std::sqrt(0.75), 0.02) << "channel " << c;
            EXPECT_GT(std::abs(20.0 * std::log10(Rms(preset.channels[c]) / Rms(dry.channels[c]))), 1.0)
                << "channel " << c << ": the preset is not heard";
            EXPECT_GT(Rms(knob.channels[c]), 2.0 * Rms(preset.channels[c]))
                << "channel " << c << ": the knob is not heard";
        }
    }
}
