// The built bundle in a live host: Debian's jalv loads each plug-in on a dummy JACK server, runs it in the
// server's cycles, answers its console and exits cleanly.

#include "host/lv2/PluginKinds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (std::size_t start = 0; start <= folders.size();) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Runs a shell script in a fresh folder under /tmp as `bash run.sh FOLDER LV2_PATH URI...`, with the URI of every
// plug-in of the bundle; gives its exit code (-1: it did not exit) and the text of every .log it left there.
struct ScriptRun {
    int code = -1;
    std::string logs;
};

ScriptRun RunForEachPlugin(const std::string& script) {
    ScriptRun run;
    char pattern[] = "/tmp/tolvar-jalv-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        run.logs = "no temporary folder";
        return run;
    }
    const std::string folder = pattern;
    std::ofstream(folder + "/run.sh") << script;
    std::string command =
        "bash " + folder + "/run.sh " + folder + " " + std::filesystem::path(TOLVAR_BUNDLE_DIR).parent_path().string();
    for (const auto& kind : MV::HOST::kPluginKinds)
        command += std::string(" ") + kind.uri;
    const int status = std::system(command.c_str());
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path());
            run.logs +=
                "--- " + entry.path().filename().string() + "\n" + std::string(std::istreambuf_iterator<char>(in), {});
        }
    std::filesystem::remove_all(folder);
    return run;
}

} // namespace

TEST(Jalv, RunsEachPluginOnADummyJackServer) {
    for (const char* tool : {"jalv", "jackd", "jack_wait", "jack_lsp"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (tools/setup installs jalv and jackd2)";
    if (kSanitized) GTEST_SKIP() << "a sanitized module does not load into an uninstrumented host";

    // The server and each player are ended by their own process ids; the server's name is this run's alone.
    const ScriptRun run = RunForEachPlugin(R"(set -u
folder="$1"
export LV2_PATH="$2"
export JACK_DEFAULT_SERVER="tolvar-test-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >"$folder/jackd.log" 2>&1 &
server=$!
trap 'kill $server 2>/dev/null; wait $server 2>/dev/null' EXIT
jack_wait -w -t 10 >/dev/null 2>&1 || exit 10
shift 2
for uri in "$@"; do
    log="$folder/$(echo "$uri" | tr ':' '_').log"
    (sleep 1; echo controls; sleep 1) | timeout 30 jalv -n tolvar "$uri" >"$log" 2>&1 &
    player=$!
    ports=""
    for i in $(seq 50); do
        ports=$(jack_lsp 2>/dev/null | grep '^tolvar:out' || true)
        [ -n "$ports" ] && break
        sleep 0.1
    done
    [ -n "$ports" ] || exit 11
    wait $player || exit 12
    grep -q 'enabled = 1' "$log" || exit 13
done
exit 0
)");
    EXPECT_EQ(run.code, 0) << "10: no server, 11: no ports, 12: jalv failed, 13: no controls\n" << run.logs;
}

TEST(Jalv, ShowsTheEditorOfEachPluginInItsWindow) {
    for (const char* tool : {"jalv.gtk3", "jackd", "jack_wait", "Xvfb", "xwininfo"})
        if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed";
    if (kSanitized) GTEST_SKIP() << "a sanitized module does not load into an uninstrumented host";

    // A display server and a sound server of this run's own; each player is ended by its process id once the
    // editor's window (a child of the player's window, at the editor's size) is on the screen.
    const ScriptRun run = RunForEachPlugin(R"SH(set -u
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
jack_wait -w -t 10 >/dev/null 2>&1 || exit 10
shift 2
for uri in "$@"; do
    log="$folder/$(echo "$uri" | tr ':' '_').log"
    jalv.gtk3 -n tolvar "$uri" >"$log" 2>&1 &
    player=$!
    shown=""
    for i in $(seq 100); do
        shown=$(xwininfo -root -tree 2>/dev/null | grep '(has no name): ()  1003x600' || true)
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
)SH");
    EXPECT_EQ(run.code, 0) << "10: no server, 11: no editor window, 12: jalv took another UI, 13: jalv failed\n"
                           << run.logs;
}
